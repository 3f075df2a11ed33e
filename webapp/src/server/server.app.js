// Web interface of the simulated device, started by draxim with
//   --HTTP_PORT=<port> --QVJ_PORT=<external QVJ port> --BRIDGE_PORT=<internal QVJ port> [--TK880_n_PORT=...]
// This process holds the listening ports: the HTTP port, whose connections
// it hands in turn to its workers (lib/worker.js: the pages, the API and a
// bridge connection to the device each; two unless DRX_WEB_WORKERS names
// one to four), and the external QVJ port,
// forwarded to the bridge port. A worker that ends or stops answering is
// replaced at once; connections go to the others or wait for the new one. Node.js standard
// library only; ends when its parent process ends. With DRX_WEB_STATS=<file>
// in its environment, it writes its counts and its workers' there every
// second (for tests and soaks).

import net from 'node:net';
import path from 'node:path';
import { forward } from './lib/forward.js';
import { DEFAULT_BRIDGE_PORT, HOST, listen, listenedPort, parseArgs, folders } from './lib/options.js';
import { errorCode } from './lib/errors.js';
import { UploadLedger, Uploads } from './lib/upload.js';
import { sweepArchives, EXPORT_FOLDER } from './lib/logs.js';
import { Supervisor, workersOf } from './lib/supervisor.js';

// Exits once the process that started this one is gone.
function exitWithParent() {
  const parent = process.ppid;
  setInterval(() => {
    let alive = process.ppid === parent;
    if (alive) {
      try {
        process.kill(parent, 0);
      } catch (e) {
        alive = errorCode(e) === 'EPERM';
      }
    }
    if (!alive) process.exit(0);
  }, 500).unref();
  // The interval alone does not hold the process; the servers do.
}

async function main() {
  const opts = parseArgs(process.argv.slice(2));
  const { bundleDir } = folders();
  const bridgePort = opts.BRIDGE_PORT || DEFAULT_BRIDGE_PORT;
  // What an earlier run left waits for nothing now.
  const uploads = new Uploads(bundleDir);
  await uploads.clear();
  await sweepArchives(path.join(bundleDir, EXPORT_FOLDER), { all: true });
  const supervisor = new Supervisor({ httpPort: 0, bridgePort, qvpPort: opts.QVP_PORT, workers: workersOf(process.env),
    uploads: new UploadLedger({ list: () => uploads.sweep() }) });
  const http = net.createServer({ pauseOnConnect: true }, (socket) => supervisor.accept(socket));
  const httpPort = await listen(http, opts.HTTP_PORT === undefined ? 3000 : opts.HTTP_PORT);
  supervisor.httpPort = httpPort;
  let qvjText = '';
  /** @type {net.Server | null} */
  let qvj = null;
  if (opts.QVJ_PORT !== undefined) {
    qvj = forward({ port: opts.QVJ_PORT, bridgePort, limit: () => supervisor.qvjLimit });
    const server = qvj;
    await new Promise((resolve) => server.once('listening', resolve).once('error', resolve));
    if (qvj.listening) qvjText = `, QVJ port ${listenedPort(qvj)}`;
  }
  // The start line first: the workers' own lines (the device's coming) follow it.
  console.log(`web server: http://${HOST}:${httpPort}/ (device bridge port ${bridgePort}${qvjText})`);
  supervisor.startWorkers();
  supervisor.watch();
  const statsFile = process.env.DRX_WEB_STATS;
  if (statsFile && path.isAbsolute(statsFile)) supervisor.writeStats(statsFile);
  exitWithParent();
  // A stop answers what the workers have read first; a second signal ends at once.
  let stopping = false;
  for (const signal of ['SIGTERM', 'SIGINT', 'SIGHUP']) {
    process.on(signal, () => {
      if (stopping) {
        supervisor.stop();
        process.exit(0);
      }
      stopping = true;
      http.close();
      if (qvj) qvj.close();
      supervisor.drain().then(() => process.exit(0));
    });
  }
  process.on('exit', () => supervisor.stop());
}

main().catch((error) => {
  console.log(`web server: cannot start (${error instanceof Error ? error.message : error})`);
  process.exit(1);
});
