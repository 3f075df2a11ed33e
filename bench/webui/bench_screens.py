#!/usr/bin/env python3
"""Benchmarks of the Screens page.

1. Render: the page mounted on 48 screens of 8 layers each (synthetic device
   answers, served at once, so only the page's own work is timed): the time
   from the first answer to the drawn page, and the time to draw each screen
   when it is selected (program and preview, 16 layer rectangles, the layer
   list and the transition controls).
2. Take: a TAKE written on QVP to the real draxim (take times 0) until the
   page shows the group's new status; the wall clocks of this process and of
   the browser are the same machine clock.

    bench_screens.py [takes]        (default 200)

Prints p50, p99 and max of each figure in milliseconds. Uses the harness of
tests/webapp (python3-selenium, chromium-driver) and the built tree
(DRX_DRAXIM, DRX_WEBAPP_DIST, or build/ of the source tree).
"""

import os
import statistics
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "tests", "webapp"))

from operator_setup import configure_screen  # noqa: E402
from webui import Device, Session, browser, wait_until  # noqa: E402

SYNTHETIC = r"""
const done = arguments[arguments.length - 1];
const screens = [...Array(24).keys()].map((i) => 'S' + (i + 1)).concat([...Array(24).keys()].map((i) => 'A' + (i + 1)));
const layer = (l) => ({ position: { '@props': { anchor: 'TOP_LEFT', posH: 40 + l * 200, posV: 30 + l * 110, sizeH: 640, sizeV: 360 } },
  source: { '@props': { inputNum: 'LIVE_' + l }, color: { '@props': { red: 0, green: 0, blue: 0 } } } });
const screen = (s) => {
  const layers = {};
  const status = {};
  for (let l = 0; l <= 128; l++) status[String(l === 0 ? 'NATIVE' : l)] = { status: { '@props': { capability: l >= 1 && l <= 8 ? '4K' : 'OFF' } } };
  for (let l = 1; l <= 8; l++) layers[String(l)] = layer(l);
  return {
    status: { '@props': { mode: 'FREESTYLE', layerCount: 8, transitionGroup: s }, size: { '@props': { sizeH: 1920, sizeV: 1080 } } },
    control: { '@props': { label: 'Screen ' + s } },
    $layer: { '@items': status },
    $preset: { '@items': { A: { $layer: { '@items': layers }, presetId: { status: { '@props': { id: 0, isNotModified: false } } } },
      B: { $layer: { '@items': layers }, presetId: { status: { '@props': { id: 0, isNotModified: false } } } },
      C: { presetId: { status: { '@props': { id: 0, isNotModified: false } } } } } },
  };
};
const tree = { $screen: { '@items': {} }, $screenGroup: { '@items': {} }, $output: { '@items': {} }, $input: { '@items': {} } };
for (const s of screens) {
  tree.$screen['@items'][s] = screen(s);
  tree.$screenGroup['@items'][s] = { control: { '@props': { presetUp: 'B', presetDown: 'A', tbarPosition: 0, takeUpTime: 10, takeDownTime: 10 } },
    status: { '@props': { transition: 'AT_DOWN', take: 'OFF', tbarPosition: 0 } } };
}
const real = (await import('/app/device.js'));
const schema = await real.schema();
let firstAnswer = null;
const fake = {
  schema: () => Promise.resolve(schema),
  getFrame(p) {
    if (firstAnswer === null) firstAnswer = performance.now();
    const steps = p.split('/').slice(1);
    let node = tree;
    for (const st of steps) node = node && node[st];
    const last = steps[steps.length - 1];
    const value = node === undefined ? {} : (steps[steps.length - 2] === '@items' ? { [last]: node } : node);
    return Promise.resolve({ path: p, value });
  },
  replace: (p, value) => Promise.resolve({ path: p, value }),
  subscribe: () => () => {},
  onDeviceState: (fn) => { fn('up'); return () => {}; },
  isUp: () => true,
};
const { mountScreens } = await import('/pages/screens/screens.js');
const root = document.createElement('div');
root.style.width = '1280px';
document.getElementById('frame-main').append(root);
const start = performance.now();
const view = await mountScreens(root, fake, { screen: 'S1' });
await new Promise((r) => requestAnimationFrame(() => r()));
const mount = performance.now() - firstAnswer;
const rects = root.querySelectorAll('.op-rect').length;
const perScreen = [];
for (const s of screens) {
  const t = performance.now();
  await view.choose(s);
  root.getBoundingClientRect();
  perScreen.push(performance.now() - t);
}
done({ mount, total: performance.now() - start, rects, perScreen, listed: root.querySelectorAll('.op-list-item').length });
"""


def percentiles(values):
    values = sorted(values)
    p = lambda q: values[min(len(values) - 1, int(round(q * (len(values) - 1))))]
    return "p50 %.1f ms, p99 %.1f ms, max %.1f ms (n=%d)" % (p(0.5), p(0.99), values[-1], len(values))


def main(argv):
    takes = int(argv[1]) if len(argv) > 1 else 200
    session = Session()
    device = Device(session)
    driver = None
    try:
        device.start()
        driver = browser(session)
        base = "http://127.0.0.1:%d/" % session.http_port
        driver.set_script_timeout(120)

        # 1. Render of 48 screens of 8 layers.
        driver.get(base + "#/device")
        wait_until(lambda: driver.execute_script("return document.body.dataset.frame === 'ready'"), 60, "frame")
        result = driver.execute_async_script("(async () => {" + SYNTHETIC + "})()")
        print("screens page, 48 screens x 8 layers: first render %.1f ms after the first answer (%d rectangles, %d screens listed)"
              % (result["mount"], result["rects"], result["listed"]))
        print("screens page, selecting each of the 48 screens: " + percentiles(result["perScreen"]))

        # 2. Take status to the page.
        configure_screen(session, screen=1, outputs=("1",), layers=1)
        device.send("0,0SGtdn")
        device.send("0,0SGtup")
        driver.get(base + "#/screens/S1")
        wait_until(lambda: driver.execute_script(
            "const p = document.getElementById('page-screens'); return p && p.dataset.ready === 'true' && document.querySelector('#page-screens .op-take-text')"), 60, "screens page")
        driver.execute_script("""
            window.marks = [];
            const el = document.querySelector('#page-screens .op-take-text');
            new MutationObserver(() => window.marks.push([el.dataset.transition, performance.timeOrigin + performance.now()]))
              .observe(el, { attributes: true, attributeFilter: ['data-transition'] });""")
        latencies = []
        for n in range(takes):
            before = driver.execute_script("return window.marks.length")
            current = driver.execute_script("return document.querySelector('#page-screens .op-take-text').dataset.transition")
            target = "AT_UP" if current == "AT_DOWN" else "AT_DOWN"
            sent = time.time() * 1000.0
            device.send("0,1SGtke")
            mark = wait_until(lambda: next((m for m in driver.execute_script("return window.marks.slice(arguments[0])", before)
                                            if m[0] == target), None), 30, "take %d" % n)
            latencies.append(mark[1] - sent)
        print("take on QVP to the new status in the page: " + percentiles(latencies))
        return 0
    finally:
        if driver is not None:
            driver.quit()
        device.stop()
        session.cleanup()


if __name__ == "__main__":
    sys.exit(main(sys.argv))
