// The web server's worker: the pages, the API and the bridge to the device,
// serving the HTTP connections its supervisor (server.app.js) accepts and
// hands over. It ends with its supervisor; what it cannot handle ends it
// (the supervisor starts another at once, keeping the ports).
//   node worker.js --HTTP_PORT=<listened port> --BRIDGE_PORT=<port> --WORKER=<index> --WORKERS=<count>
//     [--QVP_PORT=<port>]

import net from 'node:net';
import path from 'node:path';
import { createApp } from './app.js';
import { LANE_QUEUE_LIMIT } from './bridge.js';
import { HttpError } from './errors.js';
import { mountLogs } from './logs.js';
import { mountActions } from './actions.js';
import { mountTimers } from './timers.js';
import { qvpPortFromSettings } from './qvp.js';
import { DEFAULT_BRIDGE_PORT, parseArgs, folders } from './options.js';

/**
 * The messages of the supervisor to a worker, and back.
 * @typedef {{ type: 'replace', id: number, from: number, path: string, text: string }} Relayed a write of
 *   another worker (its value as JSON text)
 * @typedef {{ status: number, message: string, frame?: unknown }} RelayedError
 * @typedef {{ type: 'replaced', id: number, from: number, answer?: unknown, error?: RelayedError }} Answered
 * @typedef {{ type: 'reserved', id: number, granted: boolean }} Reserved an upload's place, or none
 * @typedef {{ type: 'http', id: number, head?: string } | { type: 'ping' } | { type: 'stats' } | { type: 'stop' } | Relayed
 *   | Answered | Reserved} ToWorker
 * @typedef {{ type: 'ready' } | { type: 'took', id: number } | { type: 'pong' } | { type: 'drained' }
 *   | { type: 'connections', count: number } | { type: 'device', up: boolean }
 *   | { type: 'stream', head: string } | { type: 'replace', id: number, path: string, text: string }
 *   | { type: 'reserve', id: number, bytes: number } | { type: 'unreserve', id: number, stored: number | null }
 *   | { type: 'stats', stats: object } | Answered} FromWorker (a `stream` comes with its connection)
 */

function main() {
  const opts = parseArgs(process.argv.slice(2));
  const { distDir, bundleDir, sessionDir } = folders();
  const first = !opts.WORKER;
  // Event streams are all the first worker's, so that one that replaces
  // another hands over in one process: the others move such a request's
  // connection to it (through the supervisor, the request's head with it).
  // Once sent, this process's copy goes (its close uncounts nothing more).
  const moveStream = first ? null : (/** @type {import('node:http').IncomingMessage} */ req) => {
    const socket = req.socket;
    const head = requestHead(req);
    if (!process.connected || !process.send) {
      socket.destroy();
      return;
    }
    process.send({ type: 'stream', head }, socket, {}, () => socket.destroy());
  };
  // Writes go out on the first worker's device connection too: the device
  // sends the statuses a write sets off (an export's progress) to the
  // client that wrote alone, and the first worker holds the event streams.
  const replaceElsewhere = first ? null : (/** @type {string} */ leaf, /** @type {unknown} */ value) => relay.ask(leaf, value);
  // The device's large reads shared out between the workers.
  const laneQueueLimit = Math.max(1, Math.floor(LANE_QUEUE_LIMIT / (opts.WORKERS || 1)));
  // The pass of the device's kept places, from the environment draxim gave (never logged).
  const token = process.env.DRX_BRIDGE_TOKEN || '';
  delete process.env.DRX_BRIDGE_TOKEN;
  const app = createApp({ httpPort: opts.HTTP_PORT, bridgePort: opts.BRIDGE_PORT || DEFAULT_BRIDGE_PORT, distDir,
    bundleDir, sessionDir, moveStream, replaceElsewhere, announce: first, bridgeOptions: { laneQueueLimit, token },
    uploadOptions: { reserve: (bytes) => places.reserve(bytes) } });
  // Log export, trace marking and the operator actions outside the device tree
  // go over the device's internal QVP port.
  const qvpPort = opts.QVP_PORT || qvpPortFromSettings(path.join(sessionDir, 'settings.ini'));
  mountLogs(app, { bundleDir, sessionDir, qvpPort });
  mountActions(app, { qvpPort });
  mountTimers(app);
  app.bridge.on('connections', (count) => send({ type: 'connections', count }));
  app.bridge.on('up', () => send({ type: 'device', up: true }));
  app.bridge.on('down', () => send({ type: 'device', up: false }));
  process.on('message', (/** @type {ToWorker | null} */ message, handle) => {
    if (!message || typeof message !== 'object') return;
    if (message.type === 'http' && handle instanceof net.Socket) {
      send({ type: 'took', id: message.id });
      // A request another worker read: parsed here as if it came now.
      if (typeof message.head === 'string') handle.unshift(Buffer.from(message.head, 'latin1'));
      app.accept(handle);
    } else if (message.type === 'ping') {
      send({ type: 'pong' });
    } else if (message.type === 'replace' && first) {
      replaceRelayed(app, message);
    } else if (message.type === 'replaced') {
      relay.answered(message);
    } else if (message.type === 'reserved') {
      places.answered(message);
    } else if (message.type === 'stats') {
      send({ type: 'stats', stats: { ...app.stats(), relayWaiting: relay.waiting.size, pid: process.pid } });
    } else if (message.type === 'stop') {
      // Drained, nothing of it is left to write: its supervisor may end it.
      const drained = () => {
        send({ type: 'drained' });
        process.exit(0);
      };
      app.drain(DRAIN_MS).then(drained, drained);
    }
  });
  app.start();
  send({ type: 'ready' });
}

/**
 * A write another worker relayed: on this worker's device connection, its
 * bytes held in the writes' budget until answered.
 * @param {import('./app.js').WebApp} app
 * @param {Relayed} message
 */
function replaceRelayed(app, message) {
  const { id, from, text } = message;
  const bytes = typeof text === 'string' ? text.length : 0;
  /** @param {unknown} error */
  const failed = (error) => send({ type: 'replaced', id, from, error: relayedError(error) });
  if (!app.writes.take(bytes)) {
    failed(new HttpError(503, 'too many writes waiting'));
    return;
  }
  let value;
  try {
    value = JSON.parse(text);
  } catch {
    app.writes.give(bytes);
    failed(new HttpError(400, 'body is not JSON'));
    return;
  }
  app.bridge.replace(message.path, value).then((answer) => send({ type: 'replaced', id, from, answer }), failed)
    .finally(() => app.writes.give(bytes));
}

// Upload places, asked of the supervisor (one ledger for every worker).
const places = {
  next: 0,
  /** @type {Map<number, (release: import('./upload.js').Release | null) => void>} */
  waiting: new Map(),
  /**
   * @param {number} bytes
   * @returns {Promise<import('./upload.js').Release | null>}
   */
  reserve(bytes) {
    if (!process.connected) return Promise.resolve(null);
    const id = ++places.next;
    return new Promise((resolve) => {
      places.waiting.set(id, resolve);
      send({ type: 'reserve', id, bytes });
    });
  },
  /** @param {Reserved} message */
  answered({ id, granted }) {
    const resolve = places.waiting.get(id);
    if (!resolve) return;
    places.waiting.delete(id);
    resolve(granted ? (stored) => send({ type: 'unreserve', id, stored }) : null);
  },
};

// Writes sent to the first worker, waiting for its answer.
const relay = {
  next: 0,
  /** @type {Map<number, { resolve: (answer: unknown) => void, reject: (error: Error) => void }>} */
  waiting: new Map(),
  /**
   * @param {string} leaf
   * @param {unknown} value
   * @returns {Promise<unknown>}
   */
  ask(leaf, value) {
    if (relay.waiting.size >= RELAY_LIMIT) return Promise.reject(new HttpError(503, 'too many writes waiting'));
    const id = ++relay.next;
    const text = JSON.stringify(value);
    return new Promise((resolve, reject) => {
      relay.waiting.set(id, { resolve, reject });
      send({ type: 'replace', id, path: leaf, text });
    });
  },
  /** @param {Answered} message */
  answered(message) {
    const waiting = relay.waiting.get(message.id);
    if (!waiting) return;
    relay.waiting.delete(message.id);
    const { error } = message;
    if (!error) waiting.resolve(message.answer);
    else waiting.reject(new HttpError(error.status, error.message, null, { frame: /** @type {any} */ (error.frame) }));
  },
};
// Writes waiting for the first worker at most.
const RELAY_LIMIT = 1024;
// How long a stopping worker gives the requests it has read (the device
// stopping does not answer them; its stop waits for this process).
const DRAIN_MS = 1000;

/**
 * A write's failure as it crosses to another process.
 * @param {unknown} error
 * @returns {RelayedError}
 */
function relayedError(error) {
  if (error instanceof HttpError) return { status: error.status, message: error.message, frame: error.frame };
  return { status: 500, message: 'the web server failed on this request' };
}

// A request's head as it came (its body, if any, is still on the connection).
/** @param {import('node:http').IncomingMessage} req */
function requestHead(req) {
  let head = `${req.method} ${req.url} HTTP/${req.httpVersion}\r\n`;
  for (let i = 0; i + 1 < req.rawHeaders.length; i += 2) head += `${req.rawHeaders[i]}: ${req.rawHeaders[i + 1]}\r\n`;
  return head + '\r\n';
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
