// A worker of the web server (started by its primary, lib/primary.js): the
// pages, the API and a bridge connection to the device. It listens on the
// HTTP port's socket its primary handed it (draxim's, as descriptor 4), or
// serves the connections its primary accepted (one a message), once the primary has sent it the pass of the
// device's kept places; it ends with its primary, and what it cannot handle ends it (the
// primary starts another, the port keeping its connections meanwhile).
//   node worker.js --BRIDGE_PORT=<port> --WORKER=<index> --WORKERS=<count> [--QVP_PORT=<port>]

import net from 'node:net';
import path from 'node:path';
import { createApp } from './app.js';
import { LANE_QUEUE_LIMIT } from './bridge.js';
import { errorCode } from './errors.js';
import { mountLogs } from './logs.js';
import { mountActions } from './actions.js';
import { mountTimers } from './timers.js';
import { qvpPortFromSettings } from './qvp.js';
import { DEFAULT_BRIDGE_PORT, parseArgs, folders } from './options.js';
import { LIMITS } from './limits.js';

// The HTTP port's listening socket, when the primary hands down draxim's.
const HTTP_FD = 4;
// How long a stopping worker gives the requests it has read (the device
// stopping does not answer them; its stop waits for this process).
const DRAIN_MS = LIMITS.drainMs;

/**
 * The messages of the primary to a worker, and back.
 * @typedef {{ type: 'start', pass: string, fd?: boolean, port?: number } | { type: 'connection', id: number }
 *   | { type: 'ping' } | { type: 'stats' } | { type: 'stop' }
 *   | { type: 'reserved', id: number, granted: boolean } | { type: 'grown', id: number, ask: number, bytes: number }} ToWorker
 * @typedef {{ type: 'loaded' } | { type: 'listening', port: number } | { type: 'failed', reason: string } | { type: 'pong' }
 *   | { type: 'taken', id: number }
 *   | { type: 'connections', count: number } | { type: 'reserve', id: number }
 *   | { type: 'grow', id: number, ask: number, want: number, need: number }
 *   | { type: 'unreserve', id: number, stored: number | null } | { type: 'stats', stats: object }} FromWorker
 */

/**
 * @param {string} pass the device's pass for its kept places ('' for none)
 * @param {boolean} fd whether the port's socket is its descriptor HTTP_FD
 * @param {number} port else the port whose connections the primary hands over
 */
function start(pass, fd, port) {
  const opts = parseArgs(process.argv.slice(2));
  const { distDir, bundleDir, sessionDir } = folders();
  // The device's large reads shared out between the workers.
  const laneQueueLimit = Math.max(1, Math.floor(LANE_QUEUE_LIMIT / (opts.WORKERS || 1)));
  // Its primary starts it with --expose-gc: the memory of large answers given back once they have gone.
  const collect = typeof globalThis.gc === 'function' ? globalThis.gc : null;
  const app = createApp({ httpPort: 0, bridgePort: opts.BRIDGE_PORT || DEFAULT_BRIDGE_PORT, distDir, bundleDir,
    sessionDir, announce: !opts.WORKER, collect, bridgeOptions: { laneQueueLimit, token: pass },
    uploadOptions: { reserve: () => places.reserve() } });
  // Log export, trace marking and the operator actions outside the device tree
  // go over the device's internal QVP port.
  const qvpPort = opts.QVP_PORT || qvpPortFromSettings(path.join(sessionDir, 'settings.ini'));
  mountLogs(app, { bundleDir, sessionDir, qvpPort });
  mountActions(app, { qvpPort });
  mountTimers(app);
  app.bridge.on('connections', (count) => send({ type: 'connections', count }));
  if (fd) app.listen(HTTP_FD).then(listening, failed);
  else listening(app.serveHanded(port));
  return app;
}

/** @param {number} port */
function listening(port) {
  send({ type: 'listening', port });
}

/** @param {unknown} error */
function failed(error) {
  // Said to the primary, which says it: nothing more of this worker.
  if (!process.send) process.exit(2);
  else process.send({ type: 'failed', reason: errorCode(error) }, undefined, undefined, () => process.exit(2));
}

/** @type {import('./app.js').WebApp | null} */
let app = null;

process.on('message', (/** @type {ToWorker | null} */ message, /** @type {any} */ handle) => {
  if (!message || typeof message !== 'object') return;
  if (message.type === 'start' && app === null) {
    app = start(typeof message.pass === 'string' ? message.pass : '', message.fd === true, Number(message.port) || 0);
  } else if (message.type === 'connection') {
    // The primary lets its descriptor go once told.
    send({ type: 'taken', id: message.id });
    handed(handle);
  } else if (message.type === 'ping') {
    send({ type: 'pong' });
  } else if (message.type === 'reserved' || message.type === 'grown') {
    places.answered(message);
  } else if (message.type === 'stats' && app) {
    send({ type: 'stats', stats: { ...app.stats(), pid: process.pid } });
  } else if (message.type === 'stop') {
    // The requests it has read answered, it ends.
    const end = () => process.exit(0);
    if (app) app.drain(DRAIN_MS).then(end, end);
    else end();
  }
});

/**
 * A connection its primary accepted.
 * @param {unknown} handle
 */
function handed(handle) {
  if (!(handle instanceof net.Socket)) return;
  if (app) app.take(handle);
  else handle.destroy();
}

// Upload places, asked of the primary (one ledger for every worker).
const places = {
  next: 0,
  /** @type {Map<number, (message: { granted?: boolean, bytes?: number }) => void>} answers awaited, by question */
  waiting: new Map(),
  /**
   * Asks the primary; its answer (null once the primary is gone).
   * @param {(id: number) => FromWorker} question
   * @returns {Promise<{ granted?: boolean, bytes?: number } | null>}
   */
  ask(question) {
    if (!process.connected) return Promise.resolve(null);
    const id = ++places.next;
    return new Promise((resolve) => {
      places.waiting.set(id, resolve);
      send(question(id));
    });
  },
  /** @returns {Promise<import('./upload.js').Place | null>} */
  async reserve() {
    const id = places.next + 1;
    const answer = await places.ask((ask) => ({ type: 'reserve', id: ask }));
    if (!answer || !answer.granted) return null;
    return {
      grow: async (want, need) => {
        const grown = await places.ask((ask) => ({ type: 'grow', id, ask, want, need }));
        return grown ? Number(grown.bytes) || 0 : 0;
      },
      release: (stored) => send({ type: 'unreserve', id, stored }),
    };
  },
  /** @param {{ id: number, ask?: number, granted?: boolean, bytes?: number }} message */
  answered(message) {
    const key = message.ask === undefined ? message.id : message.ask;
    const resolve = places.waiting.get(key);
    if (!resolve) return;
    places.waiting.delete(key);
    resolve(message);
  },
};

/** @param {FromWorker} message */
function send(message) {
  if (process.connected && process.send) {
    process.send(message, undefined, undefined, (error) => { if (error) process.exit(0); });
  }
}

/** @param {unknown} error */
function stopped(error) {
  console.error(`web server: worker stopped by an error (${error instanceof Error ? error.message : error}); a new one starts`);
  process.exit(70);
}

// The primary gone, so is the worker; also when it went while the worker's
// modules were loading, before anything listened for it.
process.on('disconnect', () => process.exit(0));
if (!process.connected) process.exit(0);
process.on('uncaughtException', stopped);
process.on('unhandledRejection', stopped);
// Its modules loaded and its messages listened for: the primary sends the pass.
send({ type: 'loaded' });
