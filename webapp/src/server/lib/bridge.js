// The web server's connections to the device's internal QVJ port.
//
// The device answers a read with a {"path","value"} frame for that path, and
// sends the same frame to every client for each change; it answers what it
// cannot take at once, with an error frame that names no request. So:
// - a read is answered by the first frame of its path that comes after it
//   was sent (the device's answer, or a change of that path, as recent);
// - every frame the device sends us goes out to the pages as a change,
//   except the ones that answer our own reads (counted by path);
// - reads (of paths the schema has, which the device takes) go in batches,
//   one JSON array each, as they come; an error frame that comes anyway is
//   one read's: every read still unanswered is then asked again alone,
//   followed by a token (below), so that the error goes to its own;
// - a replace goes alone in its batch with a token: a read of a path the
//   tree does not have whose step is a number of our own. Its error comes
//   back, only to us, in the same frame as the errors of the batch's
//   requests, as soon as the device has read the batch. The replace is
//   followed by reads of the leaves it writes: the first frame of each leaf
//   after the token is the device's value after the write (so it is sent
//   once no answer for those leaves is owed).
// Nothing another client sends or makes the device send can give a request
// an answer for another path.
//
// Reads whose answer is large go over a second connection (the lane), opened
// when needed and closed when idle, so that they do not hold up the small
// ones behind them; reads whose answer would be over the frame limit are
// refused before the device is asked. An answer's size is the schema's
// estimate until the device has answered a read of that item: then its real
// size (while the first read of an item that may be large is on its way, the
// others of the item wait for its size).

import net from 'node:net';
import { EventEmitter } from 'node:events';
import { FrameReader, encode, framePath } from './frames.js';
import { HttpError, errorFrame } from './errors.js';
import { Schema, SchemaError } from './schema.js';

/**
 * @typedef {import('./errors.js').ErrorEntry} ErrorEntry
 * @typedef {import('./errors.js').ErrorFrame} ErrorFrame
 */

/**
 * A request as the bridge takes it: a read of a path, or a replace followed
 * by reads of the leaves it writes.
 * @typedef {{ op: 'get', path: string } | { op: 'replace', path: string, value: unknown, readBack: string[] }} Request
 */

/**
 * A request on its way: what it waits for and how it ends.
 * @typedef {object} Entry
 * @property {'get' | 'replace'} op
 * @property {string} path
 * @property {unknown} value the value written (a replace)
 * @property {string[]} readBack the leaves read after the write (a replace)
 * @property {(answer: any) => void} resolve a read's Frame, a replace's frames by leaf
 * @property {(error: BridgeError) => void} reject
 * @property {ReturnType<typeof setTimeout> | undefined} timer
 * @property {boolean} done
 * @property {number} sends times sent
 * @property {boolean} counted counted in the window
 * @property {boolean} armed a replace the device has read: its leaves' next frames are its answer
 * @property {Map<string, Frame> | null} frames a replace's read-back frames so far
 * @property {boolean} alone sent alone in a batch with a token
 * @property {boolean} tokened last sent in a batch with a token
 */

/**
 * A batch sent to the device: its requests and, unless token is null, its token.
 * @typedef {object} Batch
 * @property {number | null} token
 * @property {'reads' | 'replace' | 'probe'} kind
 * @property {Entry[]} entries
 * @property {Buffer} bytes
 * @property {net.Socket} [socket] the connection a probe went on
 */

const HOST = '127.0.0.1';
// The largest answer the web server takes in (the whole tree is ~100 MB:
// a read of an item that big is refused, a deeper path is to be read).
const FRAME_LIMIT = 16 << 20;
// Reads whose answer is above this go over the lane.
const LANE_FROM = 32 << 10;
// The first read of an item estimated from this size on tells the others its real size.
const PROBE_FROM = 8 << 10;
// Large reads waiting for the device at most: they are answered one after the
// other, and the last must come within the time-out. The server's workers
// share them out, as they share one device.
const LANE_QUEUE_LIMIT = 8;
const TOKEN = /: ~(\d+)$/;
// Bytes of batches sent and not yet read by the device at most (it drops
// what exceeds its reception buffer of 1 MiB).
const SEND_LIMIT = 768 << 10;
const READS_PER_BATCH = 64;

// A request the device or the bridge refused: its answer is `frame`.
class BridgeError extends HttpError {
  /**
   * @param {number} status
   * @param {ErrorFrame} frame
   */
  constructor(status, frame) {
    super(status, frame && frame.error && frame.error[0] ? frame.error[0].message : 'bridge error', null, { frame });
  }
}

/**
 * The device's refusal of a request.
 * @param {ErrorEntry[]} errors
 */
function deviceRefusal(errors) {
  const code = errors[0] && errors[0].code;
  return new BridgeError(code === 'E12' ? 404 : 400, { error: errors });
}

// A {"path","value"} frame of the device, as its bytes.
class Frame {
  /**
   * @param {string} path
   * @param {Buffer} bytes
   */
  constructor(path, bytes) {
    this.path = path;
    this.bytes = bytes;
  }

  /** @returns {unknown} */
  get value() {
    return JSON.parse(this.bytes.toString('utf8')).value;
  }

  toJSON() {
    return { path: this.path, value: this.value };
  }
}

/**
 * A batch of `entries`, with `token` unless null.
 * @param {number | null} token
 * @param {Batch['kind']} kind
 * @param {Entry[]} entries
 * @returns {Batch}
 */
function makeBatch(token, kind, entries) {
  const messages = [];
  for (const entry of entries) {
    if (entry.op === 'get') {
      messages.push({ op: 'get', path: entry.path });
    } else {
      messages.push({ op: 'replace', path: entry.path, value: entry.value });
      for (const leaf of entry.readBack) messages.push({ op: 'get', path: leaf });
    }
  }
  if (token !== null) messages.push({ op: 'get', path: `DeviceObject/~${token}` });
  return { token, kind, entries, bytes: encode(messages) };
}

/**
 * The paths whose frames answer a request: a read's, a replace's leaves.
 * @param {Entry} entry
 */
function leavesOf(entry) {
  return entry.op === 'get' ? [entry.path] : entry.readBack;
}

// One connection to the device with its requests.
/**
 * @typedef {object} LinkOptions
 * @property {number} port
 * @property {string} [host]
 * @property {number} [timeoutMs] a request's answer waited for at most
 * @property {number} [minDelayMs] the reconnection's back-off
 * @property {number} [maxDelayMs]
 * @property {number} [frameLimit] the largest frame taken in
 * @property {number} [window] requests sent and not answered at most
 * @property {number} [queueLimit] requests waiting at most (503 above)
 * @property {boolean} [retry] connect again once closed
 * @property {string} [name]
 * @property {Buffer | null} [pass] sent first on every connection (the device keeps places for it)
 */

class Link extends EventEmitter {
  /** @param {LinkOptions} options */
  constructor({ port, host = HOST, timeoutMs = 10000, minDelayMs = 100, maxDelayMs = 2000, frameLimit = FRAME_LIMIT,
    window = 256, queueLimit = 1024, retry = true, name = 'bridge', pass = null }) {
    super();
    this.pass = pass;
    this.port = port;
    this.host = host;
    this.timeoutMs = timeoutMs;
    this.minDelayMs = minDelayMs;
    this.maxDelayMs = maxDelayMs;
    this.frameLimit = frameLimit;
    this.window = window;
    this.queueLimit = queueLimit;
    this.retry = retry;
    this.name = name;
    this.delayMs = minDelayMs;
    /** @type {net.Socket | null} */
    this.socket = null;
    this.up = false;
    this.closed = false;
    /** @type {ReturnType<typeof setTimeout> | undefined} */
    this.retryTimer = undefined;
    /** @type {Entry[]} */
    this.queue = [];
    this.inflight = 0;
    this.flushQueued = false;
    this.tokens = 0;
    /** @type {Promise<unknown>} Settled once the link is up or closed (a lane's). */
    this.ready = Promise.resolve();
    /** @type {Map<string, number>} path -> answers still owed for our reads of it */
    this.owed = new Map();
    /** @type {Map<string, Set<Entry>>} path -> requests that take its next frame */
    this.waiting = new Map();
    /** @type {Map<number, Batch>} token -> batch */
    this.batches = new Map();
    // bytes sent whose batch the device has not read yet
    this.unacked = 0;
  }

  resetState() {
    this.owed = new Map();
    this.waiting = new Map();
    this.batches = new Map();
    this.unacked = 0;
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
    const reader = new FrameReader((frame) => this.onBytes(frame), this.frameLimit, (head) => this.onOversize(head));
    socket.setNoDelay(true);
    socket.on('connect', () => {
      this.delayMs = this.minDelayMs;
      if (this.pass) socket.write(this.pass);
      // 'up' once the device has answered on the new connection: one still
      // waiting in the device's accept queue gets no change frames.
      this.sendProbe(socket);
    });
    socket.on('data', (chunk) => {
      try {
        reader.push(chunk);
      } catch (e) {
        this.emit('fault', e);
      }
    });
    socket.on('error', () => {});
    socket.on('close', () => {
      if (this.socket !== socket) return;
      this.socket = null;
      const wasUp = this.up;
      this.up = false;
      this.failAll(503, 'device not connected');
      this.emit('closed', wasUp);
      if (wasUp) this.emit('down');
      if (!this.closed && this.retry) {
        this.retryTimer = setTimeout(() => this.connect(), this.delayMs);
        this.delayMs = Math.min(this.delayMs * 2, this.maxDelayMs);
      }
    });
  }

  /**
   * @param {number} status
   * @param {string} message
   */
  failAll(status, message) {
    const error = new BridgeError(status, errorFrame(message));
    const pending = new Set(this.queue);
    for (const batch of this.batches.values()) for (const entry of batch.entries) pending.add(entry);
    for (const set of this.waiting.values()) for (const entry of set) pending.add(entry);
    this.queue = [];
    this.resetState();
    for (const entry of pending) this.settle(entry, error);
    this.inflight = 0;
  }

  /**
   * Takes a request; resolves with a read's Frame or a replace's frames by leaf.
   * @param {Request} request
   * @returns {Promise<any>}
   */
  submit(request) {
    return new Promise((resolve, reject) => {
      if (!this.up) {
        reject(new BridgeError(503, errorFrame('device not connected')));
        return;
      }
      if (this.inflight + this.queue.length >= this.queueLimit) {
        reject(new BridgeError(503, errorFrame('too many requests waiting for the device')));
        return;
      }
      /** @type {Entry} */
      const entry = { value: undefined, readBack: [], ...request, resolve, reject, timer: undefined, done: false,
        sends: 0, counted: false, armed: false, frames: null, alone: false, tokened: false };
      entry.timer = setTimeout(() => this.settle(entry, new BridgeError(504, errorFrame('the device did not answer'))),
        this.timeoutMs);
      this.queue.push(entry);
      this.scheduleFlush();
    });
  }

  get busy() {
    return this.inflight + this.queue.length;
  }

  scheduleFlush() {
    if (this.flushQueued) return;
    this.flushQueued = true;
    setImmediate(() => {
      this.flushQueued = false;
      this.flush();
    });
  }

  // Sends what the window allows: reads together, each replace alone, and
  // never more bytes than the device takes in before it has read them. A
  // write waits while answers for its leaves are owed (a write or a read of
  // them on the way: the first frame of a leaf after its token must be the
  // device's value after it), and what names its leaves behind it waits too.
  flush() {
    if (!this.up || !this.socket) return;
    /** @type {Buffer[]} */
    const out = [];
    /** @type {Entry[]} */
    let reads = [];
    /** @type {Entry[]} */
    const held = [];
    /** @type {Set<string>} */
    const heldLeaves = new Set();
    /** @param {Entry} entry */
    const hold = (entry) => {
      this.queue.shift();
      held.push(entry);
      for (const leaf of leavesOf(entry)) heldLeaves.add(leaf);
    };
    /** @param {Batch} batch */
    const send = (batch) => {
      this.commit(batch);
      out.push(batch.bytes);
    };
    // Reads are small and bounded by the window: no token, no byte count.
    const endReads = () => {
      if (reads.length === 0) return true;
      send(makeBatch(null, 'reads', reads));
      reads = [];
      return true;
    };
    while (this.queue.length > 0 && this.inflight + reads.length < this.window) {
      const entry = this.queue[0];
      if (entry.done) {
        this.queue.shift();
        continue;
      }
      if (this.takes(entry, heldLeaves) === 'read') {
        reads.push(entry);
        this.queue.shift();
        if (reads.length === READS_PER_BATCH) endReads();
        continue;
      }
      // The reads before it sent first: what they owe counts.
      endReads();
      if (this.takes(entry, heldLeaves) === 'hold') {
        hold(entry);
        continue;
      }
      const batch = makeBatch(++this.tokens, entry.op === 'get' ? 'reads' : 'replace', [entry]);
      if (this.unacked > 0 && this.unacked + batch.bytes.length > SEND_LIMIT) break;
      this.queue.shift();
      send(batch);
    }
    endReads();
    if (held.length > 0) this.queue.unshift(...held);
    if (out.length > 0) this.socket.write(out.length === 1 ? out[0] : Buffer.concat(out));
  }

  /**
   * How a flush takes `entry`: in the batch of reads, alone in a batch of
   * its own, or not yet (it waits).
   * @param {Entry} entry
   * @param {Set<string>} heldLeaves the leaves of the requests waiting before it
   * @returns {'read' | 'alone' | 'hold'}
   */
  takes(entry, heldLeaves) {
    const behindHeld = heldLeaves.size > 0 && leavesOf(entry).some((leaf) => heldLeaves.has(leaf));
    if (behindHeld) return 'hold';
    if (entry.op === 'get') return entry.alone ? 'alone' : 'read';
    return entry.readBack.some((leaf) => this.owed.has(leaf)) ? 'hold' : 'alone';
  }

  /** @param {net.Socket} socket */
  sendProbe(socket) {
    const batch = makeBatch(++this.tokens, 'probe', []);
    batch.socket = socket;
    this.commit(batch);
    socket.write(batch.bytes);
  }

  /**
   * Registers a batch as sent: its token, the answers its reads owe and the
   * requests that wait for them.
   * @param {Batch} batch
   */
  commit(batch) {
    if (batch.token !== null) {
      this.batches.set(batch.token, batch);
      this.unacked += batch.bytes.length;
    }
    for (const entry of batch.entries) {
      entry.sends += 1;
      entry.tokened = batch.token !== null;
      if (!entry.counted) {
        entry.counted = true;
        this.inflight += 1;
      }
      if (entry.op === 'get') {
        this.owe(entry.path);
        this.wait(entry.path, entry);
      } else {
        for (const leaf of entry.readBack) this.owe(leaf);
      }
    }
  }

  /** @param {string} path */
  owe(path) {
    this.owed.set(path, (this.owed.get(path) || 0) + 1);
  }

  /**
   * @param {string} path
   * @param {number} [count]
   */
  unowe(path, count = 1) {
    const left = (this.owed.get(path) || 0) - count;
    if (left > 0) this.owed.set(path, left);
    else this.owed.delete(path);
  }

  /**
   * @param {string} path
   * @param {Entry} entry
   */
  wait(path, entry) {
    let set = this.waiting.get(path);
    if (!set) {
      set = new Set();
      this.waiting.set(path, set);
    }
    set.add(entry);
  }

  /** @param {Entry} entry */
  unwait(entry) {
    const paths = leavesOf(entry);
    for (const path of paths) {
      const set = this.waiting.get(path);
      if (set && set.delete(entry) && set.size === 0) this.waiting.delete(path);
    }
  }

  /**
   * @param {Entry} entry
   * @param {BridgeError | null} error
   * @param {Frame | Map<string, Frame>} [value]
   */
  settle(entry, error, value) {
    if (entry.done) return;
    entry.done = true;
    clearTimeout(entry.timer);
    this.unwait(entry);
    if (entry.counted) {
      entry.counted = false;
      this.inflight = Math.max(0, this.inflight - 1);
      this.scheduleFlush();
    }
    if (error) entry.reject(error);
    else entry.resolve(value);
  }

  // A frame of the device. Answers and changes are kept as the device sent
  // them (compact JSON, the path first): the pages get the same text, and a
  // large answer is never parsed here.
  /** @param {Buffer} bytes */
  onBytes(bytes) {
    if (bytes.length > 10 && bytes[0] === 0x7b && bytes.subarray(0, 8).toString('latin1') === '{"path":'
      && bytes.indexOf(0x0a) < 0 && bytes.indexOf(0x0d) < 0) {
      const path = framePath(bytes);
      if (path !== null) {
        this.onFrame(new Frame(path, bytes));
        return;
      }
    }
    /** @type {unknown} */
    let message;
    try {
      message = JSON.parse(bytes.toString('utf8'));
    } catch {
      return;
    }
    const messages = Array.isArray(message) ? message : [message];
    for (const m of messages) {
      if (!m || typeof m !== 'object') continue;
      if (Array.isArray(m.error)) {
        this.onErrors(m.error.filter((/** @type {unknown} */ e) => e && typeof e === 'object'));
      } else if (typeof m.path === 'string' && 'value' in m) {
        this.onFrame(new Frame(m.path, Buffer.from(JSON.stringify({ path: m.path, value: m.value }))));
      }
    }
  }

  /** @param {Frame} frame */
  onFrame(frame) {
    const path = frame.path;
    const owed = this.owed.get(path) || 0;
    if (owed > 0) this.unowe(path);
    // A write held for this leaf may go now.
    if (owed === 1 && this.queue.length > 0) this.scheduleFlush();
    const set = this.waiting.get(path);
    if (set) {
      for (const entry of [...set]) {
        if (entry.op === 'get') {
          this.settle(entry, null, frame);
        } else if (entry.armed && entry.frames && !entry.frames.has(path)) {
          entry.frames.set(path, frame);
          set.delete(entry);
          if (entry.frames.size === entry.readBack.length) this.settle(entry, null, entry.frames);
        }
      }
      if (set.size === 0) this.waiting.delete(path);
    }
    if (owed === 0) this.emit('frame', frame);
  }

  /** @param {ErrorEntry[]} errors */
  onErrors(errors) {
    /** @type {number | null} */
    let token = null;
    /** @type {ErrorEntry[]} */
    const others = [];
    for (const e of errors) {
      const found = e.code === 'E12' && typeof e.message === 'string' ? TOKEN.exec(e.message) : null;
      if (found && token === null && this.batches.has(Number(found[1]))) token = Number(found[1]);
      else others.push(e);
    }
    if (token === null) {
      this.onUntokened(others);
      return;
    }
    const batch = /** @type {Batch} */ (this.batches.get(token));
    this.batches.delete(token);
    this.unacked = Math.max(0, this.unacked - batch.bytes.length);
    this.closeBatch(batch, others);
    this.scheduleFlush();
  }

  // An error frame without a token: a read sent in a batch without one was
  // refused. Each read still unanswered from such a batch is asked again
  // alone with a token; one sent with a token already (its refusal would
  // have come with it) is left to its answer or its time-out.
  /** @param {ErrorEntry[]} errors */
  onUntokened(errors) {
    /** @type {Set<Entry>} */
    const pending = new Set();
    for (const set of this.waiting.values()) {
      for (const entry of set) if (entry.op === 'get' && !entry.tokened && !entry.done) pending.add(entry);
    }
    if (pending.size === 0) {
      this.emit('stray', errors);
      return;
    }
    this.again([...pending]);
  }

  // Sends reads again, each alone in a batch with a token.
  /** @param {Entry[]} entries */
  again(entries) {
    for (const entry of entries) {
      entry.alone = true;
      entry.counted = false;
      this.inflight = Math.max(0, this.inflight - 1);
      this.unwait(entry);
    }
    this.queue.unshift(...entries);
    this.scheduleFlush();
  }

  /**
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
    if (batch.kind === 'replace') {
      const entry = batch.entries[0];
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
      for (const leaf of entry.readBack) this.wait(leaf, entry);
      return;
    }
    if (errors.length === 0) return;
    const pending = batch.entries.filter((e) => !e.done);
    if (batch.entries.length === 1) {
      if (pending.length === 1) {
        // A read the device refuses owes no answer, nor did its earlier sends.
        this.unowe(pending[0].path, pending[0].sends);
        this.settle(pending[0], deviceRefusal(errors));
      }
      return;
    }
    // One of these reads was refused: each is asked again alone.
    this.again(pending);
  }

  /** @param {Buffer} head */
  onOversize(head) {
    const path = framePath(head);
    if (path === null) return;
    this.unowe(path);
    const error = new BridgeError(413, errorFrame(
      `the answer is larger than ${this.frameLimit} bytes: read the items under this path`));
    for (const entry of [...(this.waiting.get(path) || [])]) if (entry.op === 'get') this.settle(entry, error);
  }
}

// The bridge: the main connection, whose changes go to the pages, and the
// lane for large reads.
/**
 * @typedef {object} BridgeOptions
 * @property {number} port
 * @property {string} [host]
 * @property {Schema} [schema] the tree whose paths are resolved before the device is asked
 * @property {number} [timeoutMs]
 * @property {number} [minDelayMs]
 * @property {number} [maxDelayMs]
 * @property {number} [frameLimit]
 * @property {number} [laneFrom] reads whose answer is above this go over the lane
 * @property {number} [probeFrom] the first read of an item estimated from this size on tells the others its size
 * @property {number} [laneIdleMs] the lane closes after this long unused
 * @property {number} [window]
 * @property {number} [queueLimit]
 * @property {number} [laneQueueLimit] large reads waiting at most
 * @property {string} [token] the device's pass for its kept places, presented on the main connection
 */

class Bridge extends EventEmitter {
  /** @param {BridgeOptions} options */
  constructor({ port, host = HOST, schema = new Schema(null), timeoutMs = 10000, minDelayMs = 100, maxDelayMs = 2000,
    frameLimit = FRAME_LIMIT, laneFrom = LANE_FROM, probeFrom = PROBE_FROM, laneIdleMs = 5000, window = 256,
    queueLimit = 1024, laneQueueLimit = LANE_QUEUE_LIMIT, token = '' }) {
    super();
    this.schema = schema;
    this.frameLimit = frameLimit;
    this.laneFrom = laneFrom;
    this.probeFrom = probeFrom;
    /** @type {Map<string, number>} The device's last answer's size, by schema item (as many as the schema has). */
    this.sizes = new Map();
    /** @type {Map<string, Promise<unknown>>} Items whose first read is on its way, settled once it is answered. */
    this.probes = new Map();
    this.laneIdleMs = laneIdleMs;
    this.laneQueueLimit = laneQueueLimit;
    this.options = { port, host, timeoutMs, minDelayMs, maxDelayMs, frameLimit };
    // The device keeps a place for each worker's main connection: one that
    // opens with its pass. The lane takes another client's place, or none.
    const pass = /^[0-9a-f]{16,128}$/.test(token) ? Buffer.from(`${JSON.stringify({ op: 'token', value: token })}\x04`) : null;
    this.main = new Link({ ...this.options, window, queueLimit, pass });
    this.main.on('up', () => this.emit('up'));
    this.main.on('down', () => this.emit('down'));
    this.main.on('fault', (e) => this.emit('fault', e));
    this.main.on('frame', (frame) => {
      if (this.schema.isLeaf(frame.path)) this.emit('change', frame);
    });
    /** @type {Link | null} */
    this.lane = null;
    this.laneUsers = 0;
    /** @type {ReturnType<typeof setTimeout> | undefined} */
    this.laneTimer = undefined;
    this.laneRefusedUntil = 0;
  }

  get up() {
    return this.main.up;
  }

  // Device connections held: the main one, and the lane while it is open.
  get connections() {
    return (this.main.socket ? 1 : 0) + (this.lane ? 1 : 0);
  }

  start() {
    this.main.start();
    return this;
  }

  close() {
    this.main.close();
    this.closeLane();
  }

  // Drops the main connection; it is made again at once.
  reset() {
    if (this.main.socket) this.main.socket.destroy();
  }

  /** @param {string} path */
  resolvePath(path) {
    try {
      return this.schema.resolve(path);
    } catch (e) {
      if (e instanceof SchemaError) throw new BridgeError(e.code === 'E12' ? 404 : 400, errorFrame(e.message, e.code));
      throw e;
    }
  }

  /**
   * The device's {"path","value"} frame for `path` (a Frame: its bytes).
   * @param {string} path
   * @returns {Promise<Frame>}
   */
  async get(path) {
    const found = this.resolvePath(path);
    const estimate = this.schema.estimate(found);
    if (estimate > this.frameLimit) {
      throw new BridgeError(413, errorFrame(`the answer would be about ${estimate} bytes, more than `
        + `${this.frameLimit}: read the items under this path`));
    }
    const key = found.key === null ? null : found.key + (found.element ? '/' : '');
    let size = key === null ? estimate : this.sizes.get(key);
    if (size === undefined && key !== null) {
      if (estimate < this.probeFrom || estimate > this.laneFrom) {
        size = estimate;
      } else {
        const probe = this.probes.get(key);
        if (!probe) {
          const read = this.read(found.path, estimate, key);
          this.probes.set(key, read.catch(() => {}).finally(() => this.probes.delete(key)));
          return read;
        }
        await probe;
        size = this.sizes.get(key);
        if (size === undefined) size = estimate;
      }
    }
    return this.read(found.path, size === undefined ? estimate : size, key);
  }

  /**
   * A read over the lane when its answer is large, else over the main
   * connection; the answer's size kept for the next ones of its item.
   * @param {string} path canonical
   * @param {number} size
   * @param {string | null} key the item's
   * @returns {Promise<Frame>}
   */
  async read(path, size, key) {
    /** @type {Frame} */
    let frame;
    const lane = size > this.laneFrom && this.main.up ? this.openLane() : null;
    if (lane) frame = await this.onLane(lane, { op: 'get', path });
    else frame = await this.main.submit({ op: 'get', path });
    if (key !== null) this.sizes.set(key, frame.bytes.length);
    return frame;
  }

  /**
   * @param {Link} lane
   * @param {Request} entry
   * @returns {Promise<Frame>}
   */
  async onLane(lane, entry) {
    if (this.laneUsers >= this.laneQueueLimit) {
      throw new BridgeError(503, errorFrame('too many large reads waiting for the device'));
    }
    this.laneUsers += 1;
    clearTimeout(this.laneTimer);
    try {
      await lane.ready;
      // Refused (the device's clients are all taken): the main connection.
      if (!lane.up) return await this.main.submit(entry);
      return await lane.submit(entry);
    } finally {
      this.laneUsers -= 1;
      if (lane === this.lane && this.laneUsers === 0) {
        this.laneTimer = setTimeout(() => this.closeLane(), this.laneIdleMs);
      }
    }
  }

  // The lane, opened when needed; null while the device refused it lately.
  openLane() {
    if (this.lane) return this.lane;
    if (Date.now() < this.laneRefusedUntil) return null;
    const lane = new Link({ ...this.options, window: 1, queueLimit: this.laneQueueLimit, retry: false, name: 'lane' });
    lane.ready = new Promise((resolve) => {
      lane.once('up', resolve);
      lane.once('closed', resolve);
    });
    lane.on('closed', (wasUp) => {
      if (!wasUp) this.laneRefusedUntil = Date.now() + 5000;
      if (this.lane === lane) {
        this.lane = null;
        clearTimeout(this.laneTimer);
        this.emit('connections', this.connections);
      }
    });
    lane.on('fault', (e) => this.emit('fault', e));
    this.lane = lane;
    lane.start();
    this.emit('connections', this.connections);
    return lane;
  }

  closeLane() {
    clearTimeout(this.laneTimer);
    const lane = this.lane;
    if (!lane) return;
    this.lane = null;
    lane.close();
    this.emit('connections', this.connections);
  }

  /**
   * A replace: the device's value of the path after the write (refused when
   * it differs from the value asked for) or, for an inner item, the values
   * of the leaves it wrote.
   * @param {string} path
   * @param {unknown} value
   * @returns {Promise<{ path: string, value: unknown, refused?: true, changes?: unknown[] }>}
   */
  async replace(path, value) {
    const found = this.resolvePath(path);
    // Without a schema, a value that is no object is taken for a leaf's.
    const leaf = found.item ? found.item.kind === 'leaf' : !(value && typeof value === 'object' && !Array.isArray(value));
    /** @type {string[]} */
    let readBack = [];
    if (leaf) readBack = [found.path];
    else if (found.item) readBack = this.schema.leavesOf(found, value) || [];
    if (JSON.stringify(value).length > SEND_LIMIT - 64 * (readBack.length + 2)) {
      throw new BridgeError(413, errorFrame('the value is larger than the device takes in one request'));
    }
    /** @type {Map<string, Frame>} */
    const frames = await this.main.submit({ op: 'replace', path: found.path, value, readBack });
    if (leaf) {
      const kept = /** @type {Frame} */ (frames.get(found.path)).value;
      /** @type {{ path: string, value: unknown, refused?: true }} */
      const answer = { path: found.path, value: kept };
      if (!sameValue(kept, value)) answer.refused = true;
      return answer;
    }
    return { path: found.path, value, changes: [...frames.values()].map((f) => f.toJSON()) };
  }
}

/**
 * Whether the device kept `b` (numbers within its precision).
 * @param {any} a
 * @param {any} b
 * @returns {boolean}
 */
function sameValue(a, b) {
  if (a === b) return true;
  if (typeof a === 'number' && typeof b === 'number') return Math.abs(a - b) <= 1e-6 * Math.max(1, Math.abs(b));
  if (a && b && typeof a === 'object' && typeof b === 'object') {
    if (Array.isArray(a) !== Array.isArray(b)) return false;
    const keys = Object.keys(b);
    if (Array.isArray(a) && a.length !== b.length) return false;
    return keys.every((k) => Object.prototype.hasOwnProperty.call(a, k) && sameValue(a[k], b[k]));
  }
  return false;
}

export { Bridge, BridgeError, Link, Frame, errorFrame, sameValue, FRAME_LIMIT, LANE_FROM, LANE_QUEUE_LIMIT };
