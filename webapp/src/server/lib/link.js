// One connection to the device with its requests: the connection itself
// (devicesocket.js: the pass, the reconnection), the requests waiting and in
// flight (window.js) and the answers matched to them (answers.js). It is up
// once the device has answered on the new connection: one still waiting in
// the device's accept queue gets no change frames. Every frame that answers
// none of its requests is a change ('frame'). While the connection is coming
// (at the start, after a drop) requests wait for it, each within its time-out:
// refused at once only by a link that does not connect again.

import { EventEmitter } from 'node:events';
import { Answers } from './answers.js';
import { DeviceSocket } from './devicesocket.js';
import { BridgeError, SocketLog, deviceRefusal, errorFrame } from './errors.js';
import { framePath, readDeviceFrame } from './frames.js';
import { RequestWindow, makeBatch } from './window.js';
import { LIMITS } from './limits.js';

/**
 * @typedef {import('./errors.js').ErrorEntry} ErrorEntry
 * @typedef {import('./frames.js').Frame} Frame
 * @typedef {import('./window.js').Entry} Entry
 * @typedef {import('./window.js').Batch} Batch
 * @typedef {import('./window.js').Request} Request
 */

const HOST = '127.0.0.1';
// The largest answer the web server takes in (the whole tree is ~100 MB:
// a read of an item that big is refused, a deeper path is to be read).
const FRAME_LIMIT = LIMITS.readLimit;

/**
 * @typedef {object} LinkOptions
 * @property {number} port
 * @property {string} [host]
 * @property {number} [timeoutMs] a request's answer waited for at most
 * @property {number} [minDelayMs] the first try again after a drop waits this long, each next one twice as long
 * @property {number} [maxDelayMs] up to this (a device back is reached within it)
 * @property {number} [frameLimit] the largest frame taken in
 * @property {number} [window] requests sent and not answered at most
 * @property {number} [queueLimit] requests waiting at most (503 above)
 * @property {boolean} [retry] connect again once closed
 * @property {string} [name]
 * @property {Buffer | null} [pass] sent first on every connection (the device keeps places for it)
 * @property {SocketLog} [socketLog] where its socket errors go
 */

// A get's leaves to read back: none (never written to).
const NO_LEAVES = /** @type {string[]} */ (/** @type {unknown} */ (Object.freeze([])));

// The requests' time-outs, on one timer: all have the same, so their
// deadlines come in the order the requests came, and the timer waits for
// the first one not settled. Settled ones leave from the front; those
// behind one that waits long are dropped once they are most of the list.
class Deadlines {
  /**
   * @param {number} ms
   * @param {(entry: Entry) => void} expire
   */
  constructor(ms, expire) {
    this.ms = ms;
    this.expire = expire;
    /** @type {Entry[]} */
    this.entries = [];
    this.head = 0;
    /** @type {ReturnType<typeof setTimeout> | undefined} */
    this.timer = undefined;
    // The list's length at which the settled ones behind the front are dropped.
    this.compactAt = COMPACT_FROM;
  }

  /** @param {Entry} entry */
  add(entry) {
    entry.deadline = performance.now() + this.ms;
    this.entries.push(entry);
    if (this.entries.length - this.head >= this.compactAt) {
      this.entries = this.entries.filter((e, i) => i >= this.head && !e.done);
      this.head = 0;
      this.compactAt = 2 * this.entries.length + COMPACT_FROM;
    }
    if (this.timer === undefined) this.arm(this.ms);
  }

  // An entry was settled: those settled at the front leave.
  settled() {
    const { entries } = this;
    while (this.head < entries.length && entries[this.head].done) this.head += 1;
    if (this.head === entries.length) {
      entries.length = 0;
      this.head = 0;
    } else if (this.head >= COMPACT_FROM && 2 * this.head > entries.length) {
      this.entries = entries.slice(this.head);
      this.head = 0;
    }
  }

  /** @param {number} ms */
  arm(ms) {
    // Never what keeps the process on: a request waits on a connection or its retry.
    this.timer = setTimeout(() => this.fire(), Math.max(1, ms));
    this.timer.unref();
  }

  fire() {
    this.timer = undefined;
    const now = performance.now();
    while (this.head < this.entries.length) {
      const entry = this.entries[this.head];
      if (!entry.done && entry.deadline > now) {
        this.arm(entry.deadline - now);
        return;
      }
      this.head += 1;
      if (!entry.done) this.expire(entry);
    }
    this.entries.length = 0;
    this.head = 0;
  }
}
// Entries kept in the list before it is compacted.
const COMPACT_FROM = 1024;
// What a settled entry answers with, again: nothing.
const SETTLED = () => {};

// Events: 'up', 'down' (after an up), 'closed' (wasUp), 'frame' (a change),
// 'stray' (an error frame that no request owns), 'fault' (a frame not handled).
class Link extends EventEmitter {
  /** @param {LinkOptions} options */
  constructor({ port, host = HOST, timeoutMs = LIMITS.deviceTimeoutMs, minDelayMs = 100, maxDelayMs = 500, frameLimit = FRAME_LIMIT,
    window = LIMITS.deviceSent, queueLimit = LIMITS.deviceQueue, retry = true, name = 'bridge', pass = null,
    socketLog = new SocketLog(console.log) }) {
    super();
    this.timeoutMs = timeoutMs;
    this.frameLimit = frameLimit;
    this.queueLimit = queueLimit;
    this.name = name;
    this.up = false;
    this.flushQueued = false;
    /** @type {Promise<unknown>} Settled once the link is up or closed (a lane's). */
    this.ready = Promise.resolve();
    this.window = new RequestWindow(window);
    // One never sent waited for a connection that did not come.
    this.deadlines = new Deadlines(timeoutMs, (entry) => this.settle(entry, entry.sends === 0
      ? new BridgeError(503, errorFrame('device not connected'))
      : new BridgeError(504, errorFrame('the device did not answer'))));
    this.book = new Answers();
    this.device = new DeviceSocket({ port, host, frameLimit, minDelayMs, maxDelayMs, retry, name, pass, socketLog }, {
      opened: (socket) => this.sendProbe(socket),
      frame: (bytes, lineBreaks) => readDeviceFrame(bytes, (frame) => this.onFrame(frame), (errors) => this.onErrors(errors),
        lineBreaks),
      oversize: (head) => this.onOversize(head),
      fault: (e) => this.emit('fault', e),
      closed: () => this.onClosed(),
    });
  }

  // The connection now, or null.
  get socket() {
    return this.device.socket;
  }

  // Requests waiting or in flight.
  get busy() {
    return this.window.busy;
  }

  start() {
    this.device.connect();
    return this;
  }

  close() {
    this.device.close();
    this.failAll(503, 'web server closing');
  }

  // Drops the connection; it is made again at once (unless it does not retry).
  reset() {
    this.device.reset();
  }

  onClosed() {
    const wasUp = this.up;
    this.up = false;
    if (this.device.retrying) {
      // Those sent may or may not have reached the device; the others wait for the next connection.
      const error = new BridgeError(503, errorFrame('device not connected'));
      for (const entry of this.book.clear()) this.settle(entry, error);
      this.window.inflight = 0;
      this.window.unacked = 0;
    } else {
      this.failAll(503, 'device not connected');
    }
    this.emit('closed', wasUp);
    if (wasUp) this.emit('down');
  }

  /**
   * @param {number} status
   * @param {string} message
   */
  failAll(status, message) {
    const error = new BridgeError(status, errorFrame(message));
    const pending = new Set([...this.window.clear(), ...this.book.clear()]);
    for (const entry of pending) this.settle(entry, error);
    this.window.inflight = 0;
  }

  /**
   * Takes a request; resolves with a read's Frame or a replace's frames by leaf.
   * @param {Request} request
   * @returns {Promise<any>}
   */
  submit(request) {
    return new Promise((resolve, reject) => {
      if (!this.up && !this.device.retrying) {
        reject(new BridgeError(503, errorFrame('device not connected')));
        return;
      }
      if (this.window.busy >= this.queueLimit) {
        reject(new BridgeError(503, errorFrame('too many requests waiting for the device')));
        return;
      }
      const replace = request.op === 'replace';
      /** @type {Entry} */
      const entry = { op: request.op, path: request.path, value: replace ? request.value : undefined,
        readBack: replace ? request.readBack : NO_LEAVES, resolve, reject, deadline: 0, done: false, sends: 0,
        counted: false, armed: false, frames: null, alone: false, tokened: false };
      this.deadlines.add(entry);
      this.window.push(entry);
      this.scheduleFlush();
    });
  }

  scheduleFlush() {
    if (this.flushQueued) return;
    this.flushQueued = true;
    setImmediate(() => {
      this.flushQueued = false;
      this.flush();
    });
  }

  // Sends what the window allows.
  flush() {
    const socket = this.socket;
    if (!this.up || !socket) return;
    const bytes = this.window.take(this.book);
    if (bytes) socket.write(bytes);
  }

  /** @param {import('node:net').Socket} socket */
  sendProbe(socket) {
    const batch = makeBatch(this.book.nextToken(), 'probe', []);
    batch.socket = socket;
    this.window.count(batch);
    this.book.record(batch);
    socket.write(batch.bytes);
  }

  /**
   * @param {Entry} entry
   * @param {BridgeError | null} error
   * @param {Frame | Map<string, Frame>} [value]
   */
  settle(entry, error, value) {
    if (entry.done) return;
    entry.done = true;
    this.deadlines.settled();
    this.book.unwait(entry);
    // A place in the window for what waits (nothing to send: no turn of the loop more).
    if (this.window.release(entry) && this.window.queue.length > 0) this.scheduleFlush();
    const { resolve, reject } = entry;
    // A settled entry may wait in the deadlines' list behind one that is not:
    // it keeps nothing of its answer (there, 8 readers of a 10.9 MiB item kept gigabytes).
    entry.resolve = SETTLED;
    entry.reject = SETTLED;
    entry.frames = null;
    if (error) reject(error);
    else resolve(value);
  }

  /**
   * Sends reads again, each alone in a batch with a token.
   * @param {Entry[]} entries
   */
  again(entries) {
    for (const entry of entries) this.book.unwait(entry);
    this.window.again(entries);
    this.scheduleFlush();
  }

  /** @param {Frame} frame */
  onFrame(frame) {
    const owed = this.book.answer(frame, (entry, error, value) => this.settle(entry, error, value));
    // A write held for this leaf may go now.
    if (owed === 1 && this.window.queue.length > 0) this.scheduleFlush();
    if (owed === 0) this.emit('frame', frame);
  }

  /** @param {ErrorEntry[]} errors */
  onErrors(errors) {
    const { batch, others } = this.book.tokenOf(errors);
    if (batch === null) {
      this.onUntokened(others);
      return;
    }
    this.window.acked(batch);
    this.closeBatch(batch, others);
    this.scheduleFlush();
  }

  // An error frame without a token: a read sent in a batch without one was
  // refused. Each read still unanswered from such a batch is asked again
  // alone with a token; one sent with a token already (its refusal would
  // have come with it) is left to its answer or its time-out.
  /** @param {ErrorEntry[]} errors */
  onUntokened(errors) {
    const pending = this.book.untokenedReads();
    if (pending.length === 0) {
      this.emit('stray', errors);
      return;
    }
    this.again(pending);
  }

  /**
   * A batch with a token the device has read, with the errors of its request.
   * @param {Batch} batch
   * @param {ErrorEntry[]} errors
   */
  closeBatch(batch, errors) {
    if (batch.kind === 'probe') {
      if (this.socket !== batch.socket || this.up) return;
      this.up = true;
      this.emit('up');
      this.flush();
      return;
    }
    // A batch with a token holds one request.
    const entry = batch.entries[0];
    if (!entry || entry.done) return;
    if (batch.kind === 'replace') {
      if (errors.length > 0) {
        this.settle(entry, deviceRefusal(errors));
        return;
      }
      entry.armed = true;
      entry.frames = new Map();
      if (entry.readBack.length === 0) {
        this.settle(entry, null, entry.frames);
        return;
      }
      for (const leaf of entry.readBack) this.book.wait(leaf, entry);
      return;
    }
    if (errors.length === 0) return;
    // A read the device refuses owes no answer, nor did its earlier sends.
    this.book.unowe(entry.path, entry.sends);
    this.settle(entry, deviceRefusal(errors));
  }

  /** @param {Buffer} head */
  onOversize(head) {
    const path = framePath(head);
    if (path === null) return;
    this.book.unowe(path);
    const error = new BridgeError(413, errorFrame(
      `the answer is larger than ${this.frameLimit} bytes: read the items under this path`));
    for (const entry of this.book.readsOf(path)) this.settle(entry, error);
  }
}

export { Link, FRAME_LIMIT, HOST };
