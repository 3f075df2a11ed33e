// The device's internal QVP port, for the few variables outside the QVJ
// device tree: one connection per call.

import fs from 'node:fs';
import net from 'node:net';
import { HttpError, SocketLog, lineRefusal } from './errors.js';
import { LIMITS } from './limits.js';

const HOST = '127.0.0.1';
const DEFAULT_QVP_PORT = 10500;
const ANSWER_TIMEOUT_MS = LIMITS.qvpTimeoutMs;

/**
 * The QVP port from the session's settings.ini ("QVP_INT_PORT" outside any
 * group, or in [General]); the device's default when absent.
 * @param {string} file
 */
function qvpPortFromSettings(file) {
  let text;
  try {
    text = fs.readFileSync(file, 'utf8');
  } catch {
    return DEFAULT_QVP_PORT;
  }
  let group = '';
  for (const raw of text.split(/\r?\n/)) {
    const line = raw.trim();
    const section = /^\[(.*)\]$/.exec(line);
    if (section) {
      group = section[1];
      continue;
    }
    const m = /^QVP_INT_PORT\s*=\s*(\d+)$/.exec(line);
    if (m && (group === '' || group === 'General')) {
      const port = Number(m[1]);
      if (port > 0 && port < 65536) return port;
    }
  }
  return DEFAULT_QVP_PORT;
}

// One connection to the device's QVP port. The device also sends every
// change to each client, so lines are kept and a wait names the line it needs.
class QvpLink {
  /**
   * @param {number} port
   * @param {SocketLog} [socketLog] where its socket's errors go
   */
  constructor(port, socketLog = new SocketLog(console.log)) {
    /** @type {string[]} */
    this.lines = [];
    /** @type {Set<() => void>} */
    this.waiters = new Set();
    /** @type {HttpError | null} */
    this.failure = null;
    this.socket = net.connect(port, HOST);
    // The device writes its text in Latin-1 (it reads UTF-8).
    this.socket.setEncoding('latin1');
    socketLog.watch(this.socket, 'device connection', `(QVP) to port ${port}`);
    let buffer = '';
    this.socket.on('data', (chunk) => {
      buffer += chunk;
      let cut;
      while ((cut = buffer.indexOf('\n')) >= 0) {
        this.lines.push(buffer.slice(0, cut).trim());
        buffer = buffer.slice(cut + 1);
      }
      if (buffer.length > 65536) this.fail(new HttpError(502, 'answer too long'));
      this.check();
    });
    this.socket.on('error', () => this.fail(new HttpError(503, 'device not connected')));
    this.socket.on('close', () => this.fail(new HttpError(503, 'device not connected')));
  }

  /** @param {HttpError} error */
  fail(error) {
    if (!this.failure) this.failure = error;
    this.check();
  }

  check() {
    for (const waiter of [...this.waiters]) waiter();
  }

  // The position of the next line to come.
  mark() {
    return this.lines.length;
  }

  /**
   * The value text of the first line from `from` on that starts with `code`;
   * with `answer`, an error line "E<n>" there is thrown as the device's refusal.
   * @param {string} code
   * @param {number} from
   * @param {{ answer?: boolean, timeoutMs?: number }} [options]
   * @returns {Promise<string>}
   */
  wait(code, from, { answer = false, timeoutMs = ANSWER_TIMEOUT_MS } = {}) {
    return new Promise((resolve, reject) => {
      const timer = setTimeout(() => done(new HttpError(504, 'device did not answer')), timeoutMs);
      /**
       * @param {HttpError | null} error
       * @param {string} [value]
       */
      const done = (error, value = '') => {
        clearTimeout(timer);
        this.waiters.delete(waiter);
        if (error) reject(error); else resolve(value);
      };
      let next = from;
      const waiter = () => {
        for (; next < this.lines.length; next += 1) {
          const line = this.lines[next];
          if (line.startsWith(code)) return done(null, line.slice(code.length));
          if (answer && /^E\d+$/.test(line)) return done(lineRefusal(line));
        }
        if (this.failure) done(this.failure);
      };
      this.waiters.add(waiter);
      waiter();
    });
  }

  /**
   * Sends one line and waits for its answer.
   * @param {string} line
   * @param {string} code the variable whose line answers
   */
  ask(line, code) {
    if (/[\r\n\0]/.test(line)) return Promise.reject(new HttpError(400, 'bad request line'));
    const from = this.mark();
    this.socket.write(line + '\n');
    return this.wait(code, from, { answer: true });
  }

  close() {
    this.socket.destroy();
  }
}

/**
 * Runs `use` on a connection of its own, closed after.
 * @template T
 * @param {number} port
 * @param {(link: QvpLink) => Promise<T>} use
 * @param {SocketLog} [socketLog]
 * @returns {Promise<T>}
 */
async function withLink(port, use, socketLog) {
  const link = new QvpLink(port, socketLog);
  try {
    return await use(link);
  } finally {
    link.close();
  }
}

/**
 * The QVP port now: a number, or a function giving it at each call.
 * @typedef {number | (() => number)} QvpPort
 */

/**
 * @param {QvpPort} qvpPort
 * @returns {() => number}
 */
function portGetter(qvpPort) {
  return typeof qvpPort === 'function' ? qvpPort : () => qvpPort;
}

export { QvpLink, withLink, qvpPortFromSettings, portGetter, DEFAULT_QVP_PORT };
