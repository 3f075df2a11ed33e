'use strict';
// The one connection of the web server to the device's internal QVJ port.
//
// Every {"path","value"} frame the device sends is emitted as 'change'. The
// device answers errors at once and leaf reads and writes later, in request
// order, and an error frame names no request: requests are therefore sent one
// at a time, each followed by a read of a fixed leaf (the marker) whose answer
// closes the request's window. Errors and frames seen in the window are the
// request's answer. 'up' and 'down' follow the connection, which is retried
// with a growing delay while the device is away.

const net = require('net');
const { EventEmitter } = require('events');
const { FrameReader, encode } = require('./frames');

const MARKER_PATH = 'DeviceObject/system/@props/platformId';
const HOST = '127.0.0.1';
// The largest answer the web server takes in (the whole tree is ~100 MB:
// a read of an item that big is refused, a deeper path is to be read).
const FRAME_LIMIT = 16 << 20;

class BridgeError extends Error {
  constructor(status, frame) {
    super(frame && frame.error && frame.error[0] ? frame.error[0].message : 'bridge error');
    this.status = status;
    this.frame = frame;
  }
}

function errorFrame(message, code = '') {
  return { error: [{ code, message }] };
}

class Bridge extends EventEmitter {
  constructor({ port, host = HOST, timeoutMs = 10000, minDelayMs = 100, maxDelayMs = 2000,
    frameLimit = FRAME_LIMIT } = {}) {
    super();
    this.frameLimit = frameLimit;
    this.port = port;
    this.host = host;
    this.timeoutMs = timeoutMs;
    this.minDelayMs = minDelayMs;
    this.maxDelayMs = maxDelayMs;
    this.delayMs = minDelayMs;
    this.socket = null;
    this.up = false;
    // Connected, the device's first answer not yet seen.
    this.linked = false;
    this.closed = false;
    this.queue = [];
    this.current = null;
    this.retryTimer = null;
  }

  start() {
    this.connect();
    return this;
  }

  close() {
    this.closed = true;
    clearTimeout(this.retryTimer);
    if (this.socket) this.socket.destroy();
    this.failAll(503, 'web server closing');
  }

  connect() {
    if (this.closed) return;
    const socket = net.connect(this.port, this.host);
    this.socket = socket;
    const reader = new FrameReader((frame) => this.onFrame(frame), this.frameLimit, () => {
      if (this.current) this.current.tooLarge = true;
    });
    socket.setNoDelay(true);
    socket.on('connect', () => {
      this.delayMs = this.minDelayMs;
      this.linked = true;
      this.probe(socket);
    });
    socket.on('data', (chunk) => reader.push(chunk));
    socket.on('error', () => {});
    socket.on('close', () => {
      if (this.socket !== socket) return;
      this.socket = null;
      const wasUp = this.up;
      this.up = false;
      this.linked = false;
      this.failAll(503, 'device not connected');
      if (wasUp) this.emit('down');
      if (!this.closed) {
        this.retryTimer = setTimeout(() => this.connect(), this.delayMs);
        this.delayMs = Math.min(this.delayMs * 2, this.maxDelayMs);
      }
    });
  }

  // 'up' once the device has answered on the new connection: a connection
  // still waiting in the device's accept queue gets no change frames, and
  // changes made then would never reach the pages.
  probe(socket) {
    this.queue.unshift({
      message: { op: 'get', path: MARKER_PATH }, frames: [], errors: [], markerOwed: 1, answered: false,
      tooLarge: false, timer: null,
      resolve: () => {
        if (this.socket !== socket) return;
        this.up = true;
        this.emit('up');
        this.pump();
      },
      reject: () => {},
    });
    this.pump();
  }

  // Drops the connection (a lost answer leaves the window unknown); it is
  // made again at once.
  reset() {
    if (this.socket) this.socket.destroy();
  }

  failAll(status, message) {
    const pending = this.current ? [this.current, ...this.queue] : this.queue;
    this.current = null;
    this.queue = [];
    for (const request of pending) {
      clearTimeout(request.timer);
      request.reject(new BridgeError(status, errorFrame(message)));
    }
  }

  onFrame(bytes) {
    let message;
    try {
      message = JSON.parse(bytes.toString('utf8'));
    } catch (e) {
      return;
    }
    const messages = Array.isArray(message) ? message : [message];
    for (const m of messages) {
      if (!m || typeof m !== 'object') continue;
      if (Array.isArray(m.error)) {
        if (this.current) this.current.errors.push(...m.error);
        continue;
      }
      if (typeof m.path !== 'string' || !('value' in m)) continue;
      const request = this.current;
      if (request && m.path === MARKER_PATH) {
        if (request.markerOwed > 0) {
          request.markerOwed -= 1;
        } else {
          this.finish(request);
          continue;
        }
      }
      if (request) {
        request.frames.push(m);
        // A read's answer is no change: it goes to the asker alone.
        if (request.message.op === 'get' && !request.answered && m.path === request.message.path) {
          request.answered = true;
          continue;
        }
      }
      this.emit('change', m);
    }
  }

  finish(request) {
    clearTimeout(request.timer);
    this.current = null;
    if (request.tooLarge) {
      request.reject(new BridgeError(413, errorFrame(
        `the answer is larger than ${this.frameLimit} bytes: read the items under this path`)));
    } else if (request.errors.length > 0) {
      const code = request.errors[0].code;
      request.reject(new BridgeError(code === 'E12' ? 404 : 400, { error: request.errors }));
    } else {
      request.resolve(request.frames);
    }
    this.pump();
  }

  pump() {
    if (this.current || !this.linked || this.queue.length === 0) return;
    const request = this.queue.shift();
    this.current = request;
    request.timer = setTimeout(() => {
      if (this.current !== request) return;
      this.current = null;
      request.reject(new BridgeError(504, errorFrame('the device did not answer')));
      this.reset();
    }, this.timeoutMs);
    this.socket.write(Buffer.concat([encode(request.message), encode({ op: 'get', path: MARKER_PATH })]));
  }

  // Sends one request; resolves with the {"path","value"} frames of its window.
  request(message) {
    return new Promise((resolve, reject) => {
      if (!this.up) {
        reject(new BridgeError(503, errorFrame('device not connected')));
        return;
      }
      const markerOwed = message.path === MARKER_PATH ? 1 : 0;
      this.queue.push({ message, resolve, reject, frames: [], errors: [], markerOwed, answered: false, tooLarge: false, timer: null });
      this.pump();
    });
  }

  // The device's answer for `path`: the frame naming it, else the only one.
  static pick(frames, path) {
    const exact = frames.filter((f) => f.path === path);
    if (exact.length > 0) return exact[exact.length - 1];
    return frames.length === 1 ? frames[0] : null;
  }

  async get(path) {
    const frames = await this.request({ op: 'get', path });
    const frame = Bridge.pick(frames, path);
    if (!frame) throw new BridgeError(502, errorFrame('no answer for ' + path));
    return frame;
  }

  // A replace: the echo of the path (refused when it differs from the value
  // asked for) or, for an inner item, every echo under it.
  async replace(path, value) {
    const frames = await this.request({ op: 'replace', path, value });
    const frame = frames.find((f) => f.path === path);
    if (frame) {
      const answer = { path, value: frame.value };
      if (!sameValue(frame.value, value)) answer.refused = true;
      return answer;
    }
    const under = frames.filter((f) => f.path.startsWith(path + '/'));
    return { path, value, changes: under };
  }
}

function sameValue(a, b) {
  if (a === b) return true;
  if (typeof a === 'number' && typeof b === 'number') return Math.abs(a - b) <= 1e-6 * Math.max(1, Math.abs(b));
  if (a && b && typeof a === 'object' && typeof b === 'object') {
    if (Array.isArray(a) !== Array.isArray(b)) return false;
    const keys = Object.keys(b);
    if (Array.isArray(a) && a.length !== b.length) return false;
    return keys.every((k) => sameValue(a[k], b[k]));
  }
  return false;
}

module.exports = { Bridge, BridgeError, errorFrame, sameValue, MARKER_PATH };
