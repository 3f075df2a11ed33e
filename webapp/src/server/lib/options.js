// The options draxim gives the web server, its folders, and its listening
// sockets (127.0.0.1 only).

import path from 'node:path';
import { fileURLToPath } from 'node:url';

const HOST = '127.0.0.1';
// The device's internal QVJ port unless draxim names another.
const DEFAULT_BRIDGE_PORT = 10506;

/**
 * The ports draxim passes, by name: HTTP_PORT, QVJ_PORT, BRIDGE_PORT,
 * QVP_PORT, TK880_<n>_PORT.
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
 * Listens on `port` of 127.0.0.1 (0: any free one); resolves with the port.
 * @param {import('node:net').Server} server
 * @param {number} port
 * @returns {Promise<number>}
 */
function listen(server, port) {
  return new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(port, HOST, () => resolve(listenedPort(server)));
  });
}

export { parseArgs, folders, listen, listenedPort, HOST, DEFAULT_BRIDGE_PORT };
