'use strict';
// Web interface of the simulated device, started by draxim with
//   --HTTP_PORT=<port> --QVJ_PORT=<external QVJ port> --BRIDGE_PORT=<internal QVJ port> [--TK880_n_PORT=...]
// Serves the pages and the API on 127.0.0.1:<HTTP_PORT> over one bridge
// connection to the device, and forwards connections accepted on the external
// QVJ port to the bridge port. Node.js standard library only; ends when its
// parent process ends.

const net = require('net');
const path = require('path');
const { createApp } = require('./lib/app');
const { mountLogs } = require('./lib/logs');
const { mountActions } = require('./lib/actions');
const { qvpPortFromSettings } = require('./lib/qvp');

const HOST = '127.0.0.1';

function parseArgs(argv) {
  const opts = {};
  for (const arg of argv) {
    const m = /^--([A-Z0-9_]+)=(\d+)$/.exec(arg);
    if (m) opts[m[1]] = Number(m[2]);
  }
  return opts;
}

// Pipes each client of `port` to a fresh connection to the bridge port.
function forward(port, bridgePort) {
  const server = net.createServer((client) => {
    const bridge = net.connect(bridgePort, HOST);
    client.pipe(bridge);
    bridge.pipe(client);
    const close = () => { client.destroy(); bridge.destroy(); };
    for (const socket of [client, bridge]) {
      socket.on('error', close);
      socket.on('close', close);
    }
  });
  server.on('error', (e) => console.log(`web server: QVJ port ${port} not served (${e.code})`));
  server.listen(port, HOST);
  return server;
}

// Exits once the process that started this one is gone.
function exitWithParent() {
  const parent = process.ppid;
  setInterval(() => {
    let alive = process.ppid === parent;
    if (alive) {
      try {
        process.kill(parent, 0);
      } catch (e) {
        alive = e.code === 'EPERM';
      }
    }
    if (!alive) process.exit(0);
  }, 500).unref();
  // The interval alone does not hold the process; the servers do.
}

async function main() {
  const opts = parseArgs(process.argv.slice(2));
  const distDir = path.resolve(__dirname, '..');
  const bundleDir = path.resolve(distDir, '..');
  // <session>/QV_APPS/webapp-bundle/dist/server/server.app.js
  const sessionDir = path.resolve(bundleDir, '..', '..');
  const app = createApp({
    httpPort: opts.HTTP_PORT || 3000,
    bridgePort: opts.BRIDGE_PORT || 10506,
    distDir,
    bundleDir,
    sessionDir,
  });
  // Log export, trace marking and the operator actions outside the device tree
  // go over the device's internal QVP port.
  const qvpPort = opts.QVP_PORT || qvpPortFromSettings(path.join(sessionDir, 'settings.ini'));
  mountLogs(app, { bundleDir, sessionDir, qvpPort });
  mountActions(app, { qvpPort });
  const port = await app.listen();
  if (opts.QVJ_PORT) forward(opts.QVJ_PORT, opts.BRIDGE_PORT || 10506);
  console.log(`web server: http://${HOST}:${port}/ (device bridge port ${opts.BRIDGE_PORT || 10506})`);
  exitWithParent();
  for (const signal of ['SIGTERM', 'SIGINT', 'SIGHUP']) process.on(signal, () => process.exit(0));
}

main().catch((error) => {
  console.log(`web server: cannot start (${error.message})`);
  process.exit(1);
});
