// How long each web server process's event loop was held, from inside it:
// loaded with NODE_OPTIONS="--require <this file>" (draxim passes its
// environment on to the web server), it writes one JSON line a second to
// $LOOP_DELAY_DIR/<pid>.loop: {t, samples, p50, p99, max}, the loop's delay
// in ms over that second (perf_hooks' monitor, 1 ms resolution). A delay is
// how long the turn before it took: what every client of that process waited.
const { monitorEventLoopDelay } = require('node:perf_hooks');
const fs = require('node:fs');
const path = require('node:path');

const dir = process.env.LOOP_DELAY_DIR;
if (dir) {
  const file = path.join(dir, `${process.pid}.loop`);
  const delay = monitorEventLoopDelay({ resolution: 1 });
  delay.enable();
  const ms = (ns) => Math.round(ns / 1e4) / 100;
  setInterval(() => {
    fs.appendFileSync(file, JSON.stringify({ t: Date.now(), samples: delay.count, p50: ms(delay.percentile(50)),
      p99: ms(delay.percentile(99)), max: ms(delay.max) }) + '\n');
    delay.reset();
  }, 1000).unref();
}
