// One connection at a time to the device's internal QVJ port: it opens with
// the pass of the places the device keeps (when there is one), cuts what
// comes into frames, and unless told otherwise is made again once it has
// closed, waiting longer after each try that failed. Its errors are logged.

import net from 'node:net';
import { FrameReader } from './frames.js';

/**
 * What a DeviceSocket tells its owner.
 * @typedef {object} DeviceSocketHandlers
 * @property {(socket: net.Socket) => void} opened connected (the pass sent)
 * @property {(bytes: Buffer, lineBreaks: boolean) => void} frame a frame of the device, and whether it holds a line break
 * @property {(head: Buffer) => void} oversize the start of a frame over the limit (skipped)
 * @property {(error: unknown) => void} fault what handling a frame threw
 * @property {() => void} closed the connection closed (another is made after, unless closed for good)
 */

/**
 * @typedef {object} DeviceSocketOptions
 * @property {number} port
 * @property {string} host
 * @property {number} frameLimit the largest frame taken in
 * @property {number} minDelayMs the reconnection's back-off
 * @property {number} maxDelayMs
 * @property {boolean} retry connect again once closed
 * @property {string} name which of the server's device connections it is
 * @property {Buffer | null} pass sent first on every connection
 * @property {import('./errors.js').SocketLog} socketLog
 */

class DeviceSocket {
  /**
   * @param {DeviceSocketOptions} options
   * @param {DeviceSocketHandlers} handlers
   */
  constructor({ port, host, frameLimit, minDelayMs, maxDelayMs, retry, name, pass, socketLog }, handlers) {
    this.port = port;
    this.host = host;
    this.frameLimit = frameLimit;
    this.minDelayMs = minDelayMs;
    this.maxDelayMs = maxDelayMs;
    this.retry = retry;
    this.name = name;
    this.pass = pass;
    this.socketLog = socketLog;
    this.handlers = handlers;
    this.delayMs = minDelayMs;
    /** @type {net.Socket | null} */
    this.socket = null;
    this.closed = false;
    /** @type {ReturnType<typeof setTimeout> | undefined} */
    this.retryTimer = undefined;
  }

  connect() {
    if (this.closed) return;
    const socket = net.connect(this.port, this.host);
    this.socket = socket;
    const { handlers } = this;
    const reader = new FrameReader(handlers.frame, this.frameLimit, handlers.oversize);
    socket.setNoDelay(true);
    this.socketLog.watch(socket, 'device connection', `(${this.name}) to port ${this.port}`);
    socket.on('connect', () => {
      this.delayMs = this.minDelayMs;
      if (this.pass) socket.write(this.pass);
      handlers.opened(socket);
    });
    socket.on('data', (chunk) => {
      try {
        reader.push(chunk);
      } catch (e) {
        handlers.fault(e);
      }
    });
    socket.on('close', () => {
      if (this.socket !== socket) return;
      this.socket = null;
      handlers.closed();
      if (!this.closed && this.retry) {
        this.retryTimer = setTimeout(() => this.connect(), this.delayMs);
        this.delayMs = Math.min(this.delayMs * 2, this.maxDelayMs);
      }
    });
  }

  // Whether a connection is made again once this one has closed.
  get retrying() {
    return this.retry && !this.closed;
  }

  // Drops the connection (made again when it retries).
  reset() {
    if (this.socket) this.socket.destroy();
  }

  // Closes it for good.
  close() {
    this.closed = true;
    clearTimeout(this.retryTimer);
    this.reset();
  }
}

export { DeviceSocket };
