// The options draxim gives the web server, its folders, and its listening
// sockets (127.0.0.1 only).

import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { errorCode } from './errors.js';

const HOST = '127.0.0.1';
// The device's internal QVJ port unless draxim names another.
const DEFAULT_BRIDGE_PORT = 10506;

/**
 * The ports draxim passes, by name: HTTP_PORT, QVJ_PORT, BRIDGE_PORT,
 * QVP_PORT, TK880_<n>_PORT; and the listening sockets it hands down, by
 * descriptor: HTTP_FD, QVJ_EXT_FD.
 * @typedef {{ [name: string]: number | undefined }} Options
 */

/**
 * "--NAME=<number>" arguments as {NAME: number}.
 * @param {string[]} argv
 * @returns {Options}
 */
function parseArgs(argv) {
  /** @type {Options} */
  const opts = {};
  for (const arg of argv) {
    const m = /^--([A-Z0-9_]+)=(\d{1,5})$/.exec(arg);
    if (m && Number(m[2]) < 65536) opts[m[1]] = Number(m[2]);
  }
  return opts;
}

/**
 * @typedef {object} Folders
 * @property {string} distDir the served pages (<session>/QV_APPS/webapp-bundle/dist)
 * @property {string} bundleDir the folder /files/ and uploads use
 * @property {string} sessionDir where file links may lead
 */

/** @returns {Folders} */
function folders() {
  const distDir = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..', '..');
  const bundleDir = path.resolve(distDir, '..');
  const sessionDir = path.resolve(bundleDir, '..', '..');
  return { distDir, bundleDir, sessionDir };
}

/**
 * The port a listening server took (0 while it listens on none).
 * @param {import('node:net').Server} server
 */
function listenedPort(server) {
  const address = server.address();
  return address && typeof address === 'object' ? address.port : 0;
}

/**
 * Listens on `port` of 127.0.0.1 (0: any free one), or on the socket
 * `{ fd }` names; resolves with the port.
 * @param {import('node:net').Server} server
 * @param {number | { fd: number }} port
 * @returns {Promise<number>}
 */
function listen(server, port) {
  return new Promise((resolve, reject) => {
    const listening = () => {
      server.off('error', failed);
      resolve(listenedPort(server));
    };
    const failed = (/** @type {Error} */ error) => {
      server.off('listening', listening);
      reject(error);
    };
    server.once('error', failed);
    server.once('listening', listening);
    if (typeof port === 'number') server.listen(port, HOST);
    else server.listen(port);
  });
}

// A port in use is tried again this often, for this long at most (the
// server of a device that has just ended may still hold it).
const IN_USE_RETRY_MS = 100;
const IN_USE_FOR_MS = 3000;

/**
 * What `attempt` makes, tried again while it fails with EADDRINUSE, within
 * the bound; its last error past it, or any other at once.
 * @template T
 * @param {() => T | Promise<T>} attempt
 * @param {{ everyMs?: number, forMs?: number }} [bound]
 * @returns {Promise<T>}
 */
async function retryInUse(attempt, { everyMs = IN_USE_RETRY_MS, forMs = IN_USE_FOR_MS } = {}) {
  const end = Date.now() + forMs;
  for (;;) {
    try {
      return await attempt();
    } catch (e) {
      if (errorCode(e) !== 'EADDRINUSE' || Date.now() + everyMs > end) throw e;
    }
    await new Promise((resolve) => setTimeout(resolve, everyMs));
  }
}

// Words for the errors of a listening socket.
const LISTEN_ERRORS = new Map([['EADDRINUSE', 'address already in use'], ['EACCES', 'permission denied'],
  ['EADDRNOTAVAIL', 'address not available'], ['EMFILE', 'too many open files']]);

/**
 * "<name> <port>: <reason>" of a port that could not be listened on.
 * @param {string} name
 * @param {number} port
 * @param {unknown} error
 */
function portFailure(name, port, error) {
  const code = errorCode(error);
  return `${name} ${port}: ${LISTEN_ERRORS.get(code) || code}`;
}

export { parseArgs, folders, listen, listenedPort, retryInUse, portFailure, HOST, DEFAULT_BRIDGE_PORT,
  IN_USE_RETRY_MS, IN_USE_FOR_MS };
