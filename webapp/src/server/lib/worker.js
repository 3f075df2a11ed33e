// The web server's worker: the pages, the API and the bridge to the device,
// serving the HTTP connections its supervisor (server.app.js) accepts and
// hands over. It ends with its supervisor; what it cannot handle ends it
// (the supervisor starts another at once, keeping the ports).
//   node worker.js --HTTP_PORT=<listened port> --BRIDGE_PORT=<port> --WORKER=<index> --WORKERS=<count>
//     [--QVP_PORT=<port>]

import net from 'node:net';
import path from 'node:path';
import { createApp } from './app.js';
import { STREAM_LIMIT } from './events.js';
import { mountLogs } from './logs.js';
import { mountActions } from './actions.js';
import { qvpPortFromSettings } from './qvp.js';
import { DEFAULT_BRIDGE_PORT, parseArgs, folders } from './options.js';

/**
 * The messages of the supervisor to a worker, and back.
 * @typedef {{ type: 'http', id: number } | { type: 'ping' } | { type: 'handover', stream: string }} ToWorker
 * @typedef {{ type: 'ready' } | { type: 'took', id: number } | { type: 'pong' }
 *   | { type: 'connections', count: number } | { type: 'handover', stream: string }
 *   | { type: 'device', up: boolean }} FromWorker
 */

function main() {
  const opts = parseArgs(process.argv.slice(2));
  const { distDir, bundleDir, sessionDir } = folders();
  const index = opts.WORKER || 0;
  const workers = Math.max(1, opts.WORKERS || 1);
  // The streams' limit is the server's: shared between its workers. A stream
  // that replaces one of another worker has that worker hand it over.
  const hubOptions = { streamLimit: Math.ceil(STREAM_LIMIT / workers),
    elsewhere: (/** @type {string} */ stream) => send({ type: 'handover', stream }) };
  const app = createApp({ httpPort: opts.HTTP_PORT, bridgePort: opts.BRIDGE_PORT || DEFAULT_BRIDGE_PORT, distDir,
    bundleDir, sessionDir, hubOptions, announce: index === 0 });
  // Log export, trace marking and the operator actions outside the device tree
  // go over the device's internal QVP port.
  const qvpPort = opts.QVP_PORT || qvpPortFromSettings(path.join(sessionDir, 'settings.ini'));
  mountLogs(app, { bundleDir, sessionDir, qvpPort });
  mountActions(app, { qvpPort });
  app.bridge.on('connections', (count) => send({ type: 'connections', count }));
  app.bridge.on('up', () => send({ type: 'device', up: true }));
  app.bridge.on('down', () => send({ type: 'device', up: false }));
  process.on('message', (/** @type {ToWorker | null} */ message, handle) => {
    if (!message || typeof message !== 'object') return;
    if (message.type === 'http' && handle instanceof net.Socket) {
      send({ type: 'took', id: message.id });
      app.accept(handle);
    } else if (message.type === 'ping') {
      send({ type: 'pong' });
    } else if (message.type === 'handover' && typeof message.stream === 'string') {
      app.hub.handOverElsewhere(message.stream);
    }
  });
  app.start();
  send({ type: 'ready' });
}

/** @param {FromWorker} message */
function send(message) {
  if (process.connected && process.send) {
    process.send(message, undefined, undefined, (error) => { if (error) process.exit(0); });
  }
}

/**
 * @param {unknown} error
 */
function stopped(error) {
  console.log(`web server: worker stopped by an error (${error instanceof Error ? error.message : error}); a new one starts`);
  process.exit(70);
}

// The supervisor gone, so is the worker; also when it went while the
// worker's modules were loading, before anything listened for it.
process.on('disconnect', () => process.exit(0));
if (!process.connected) process.exit(0);
process.on('uncaughtException', stopped);
process.on('unhandledRejection', stopped);

main();
