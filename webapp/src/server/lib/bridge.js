// The web server's bridge to the device's internal QVJ port: the main
// connection (link.js), whose changes go to the pages and on which reads and
// writes go, and the lane for large reads (lane.js).
//
// A read's path is resolved by the schema first, refused as the device
// would refuse it; one whose answer would be over the frame limit is refused
// before the device is asked. An answer's size is the schema's estimate
// until the device has answered a read of that item: then its real size
// (while the first read of an item that may be large is on its way, the
// others of the item wait for its size). Reads whose answer is large go over
// the lane, so that they do not hold up the small ones behind them.

import { EventEmitter } from 'node:events';
import { BridgeError, SocketLog, deviceRefusal, errorFrame } from './errors.js';
import { Frame } from './frames.js';
import { Lane } from './lane.js';
import { FRAME_LIMIT, HOST, Link } from './link.js';
import { Schema, SchemaError } from './schema.js';
import { SEND_LIMIT } from './window.js';
import { LIMITS } from './limits.js';

// Reads whose answer is above this go over the lane.
const LANE_FROM = LIMITS.laneFrom;
// The first read of an item estimated from this size on tells the others its real size.
const PROBE_FROM = 8 << 10;
// Large reads waiting for the device at most: they are answered one after the
// other, and the last must come within the time-out. The server's workers
// share them out, as they share one device.
const LANE_QUEUE_LIMIT = LIMITS.laneQueue;

/**
 * @typedef {object} BridgeOptions
 * @property {number} port
 * @property {string} [host]
 * @property {Schema} [schema] the tree whose paths are resolved before the device is asked
 * @property {number} [timeoutMs]
 * @property {number} [minDelayMs] the first try again after a drop waits this long, each next one twice as long
 * @property {number} [maxDelayMs] up to this (a device back is reached within it)
 * @property {number} [frameLimit]
 * @property {number} [laneFrom] reads whose answer is above this go over the lane
 * @property {number} [probeFrom] the first read of an item estimated from this size on tells the others its size
 * @property {number} [laneIdleMs] the lane closes after this long unused
 * @property {number} [window]
 * @property {number} [queueLimit]
 * @property {number} [laneQueueLimit] large reads waiting at most
 * @property {string} [token] the device's pass for its kept places, presented on the main connection
 * @property {(line: string) => void} [log] where the errors of its connections go
 */

// Events: 'up', 'down', 'change' (a leaf's frame), 'fault', 'connections' (the count of device connections).
class Bridge extends EventEmitter {
  /** @param {BridgeOptions} options */
  constructor({ port, host = HOST, schema = new Schema(null), timeoutMs = LIMITS.deviceTimeoutMs, minDelayMs = 100, maxDelayMs = 500,
    frameLimit = FRAME_LIMIT, laneFrom = LANE_FROM, probeFrom = PROBE_FROM, laneIdleMs = 5000, window = LIMITS.deviceSent,
    queueLimit = LIMITS.deviceQueue, laneQueueLimit = LANE_QUEUE_LIMIT, token = '', log = console.log }) {
    super();
    this.schema = schema;
    this.frameLimit = frameLimit;
    this.laneFrom = laneFrom;
    this.probeFrom = probeFrom;
    /** @type {Map<string, number>} The device's last answer's size, by schema item (as many as the schema has). */
    this.sizes = new Map();
    /** @type {Map<string, Promise<unknown>>} Items whose first read is on its way, settled once it is answered. */
    this.probes = new Map();
    const socketLog = new SocketLog(log);
    const options = { port, host, timeoutMs, minDelayMs, maxDelayMs, frameLimit, socketLog };
    this.main = new Link({ ...options, window, queueLimit, pass: passOf(token) });
    this.main.on('up', () => this.emit('up'));
    this.main.on('down', () => this.emit('down'));
    this.main.on('fault', (e) => this.emit('fault', e));
    this.main.on('frame', (frame) => {
      if (this.schema.isLeaf(frame.path)) this.emit('change', frame);
    });
    this.lanes = new Lane({ link: options, limit: laneQueueLimit, idleMs: laneIdleMs,
      fault: (e) => this.emit('fault', e), changed: () => this.emit('connections', this.connections) });
  }

  get up() {
    return this.main.up;
  }

  // The lane's connection while it is open, else null.
  get lane() {
    return this.lanes.link;
  }

  // Device connections held: the main one, and the lane while it is open.
  get connections() {
    return (this.main.socket ? 1 : 0) + (this.lanes.link ? 1 : 0);
  }

  start() {
    this.main.start();
    return this;
  }

  close() {
    this.main.close();
    this.lanes.close();
  }

  // Drops the main connection; it is made again at once.
  reset() {
    this.main.reset();
  }

  /** @param {string} path */
  resolvePath(path) {
    try {
      return this.schema.resolve(path);
    } catch (e) {
      if (e instanceof SchemaError) throw deviceRefusal([{ code: e.code, message: e.message }]);
      throw e;
    }
  }

  /**
   * The device's {"path","value"} frame for `path` (a Frame: its bytes).
   * @param {string} path
   * @returns {Promise<Frame>}
   */
  get(path) {
    try {
      return this.getResolved(this.resolvePath(path));
    } catch (e) {
      return Promise.reject(e);
    }
  }

  /**
   * The bytes the device's answer to a read of `path` is expected to take:
   * its last answer's for that item, else the schema's estimate. Throws the
   * refusal of a read too large to answer.
   * @param {import('./schema.js').Resolved} found
   */
  answerSize(found) {
    const estimate = this.estimate(found);
    const key = itemKey(found);
    return (key !== null && this.sizes.get(key)) || estimate;
  }

  /**
   * The schema's estimate of a read's answer; 413 past the frame limit.
   * @param {import('./schema.js').Resolved} found
   */
  estimate(found) {
    const estimate = this.schema.estimate(found);
    if (estimate > this.frameLimit) {
      throw new BridgeError(413, errorFrame(`the answer would be about ${estimate} bytes, more than `
        + `${this.frameLimit}: read the items under this path`));
    }
    return estimate;
  }

  /**
   * @param {import('./schema.js').Resolved} found
   * @param {unknown} [who] the connection it is read for (large reads take turns by connection)
   * @returns {Promise<Frame>}
   */
  getResolved(found, who = null) {
    const estimate = this.estimate(found);
    const key = itemKey(found);
    let size = key === null ? estimate : this.sizes.get(key);
    if (size === undefined && key !== null) {
      if (estimate < this.probeFrom || estimate > this.laneFrom) {
        size = estimate;
      } else {
        const probe = this.probes.get(key);
        if (!probe) {
          const read = this.read(found.path, estimate, key, who);
          // The others wait for it to settle either way; its refusal is its own asker's.
          this.probes.set(key, read.catch(() => {}).finally(() => this.probes.delete(key)));
          return read;
        }
        return probe.then(() => this.read(found.path, this.sizes.get(key) ?? estimate, key, who));
      }
    }
    return this.read(found.path, size === undefined ? estimate : size, key, who);
  }

  /**
   * A read over the lane when its answer is large, else over the main
   * connection; the answer's size kept for the next ones of its item.
   * @param {string} path canonical
   * @param {number} size
   * @param {string | null} key the item's
   * @param {unknown} [who] the connection it is read for
   * @returns {Promise<Frame>}
   */
  read(path, size, key, who = null) {
    const lane = size > this.laneFrom && this.main.up ? this.lanes.open() : null;
    /** @type {Promise<Frame>} */
    const read = lane ? this.lanes.read(lane, { op: 'get', path }, this.main, who) : this.main.submit({ op: 'get', path });
    if (key === null) return read;
    return read.then((frame) => {
      this.sizes.set(key, frame.bytes.length);
      return frame;
    });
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
 * What the main connection opens with: the device keeps a place for each
 * worker's main connection, one that opens with its pass (the lane takes
 * another client's place, or none); nothing for a token not of its form.
 * @param {string} token
 */
function passOf(token) {
  return /^[0-9a-f]{16,128}$/.test(token) ? Buffer.from(`${JSON.stringify({ op: 'token', value: token })}\x04`) : null;
}

/**
 * The key the sizes of a read's answers are kept under (its item, and
 * whether it names one element of it); null for the tree's root.
 * @param {import('./schema.js').Resolved} found
 */
function itemKey(found) {
  return found.key === null ? null : found.key + (found.element ? '/' : '');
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
