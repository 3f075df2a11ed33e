// Server-sent event streams: each browser stream names path prefixes and gets
// the device's change frames under them, and the device's up/down state.
//
// Bounds: at most `streamLimit` streams (503 above), `prefixLimit` prefixes a
// stream; a stream holds at most `backlogLimit` bytes its browser has not
// taken: past that it is ended (its browser opens it again and reads what it
// shows anew). Prefixes are indexed, so a change costs the depth of its path.
//
// A page whose subscriptions change opens a new stream naming the one it
// replaces (after=<id>): the old one then gets "handover" and ends, so every
// change goes out on exactly one of the two, in order.
//
// Every stream has a beat, `event: beat` with the server's time, each
// `beatMs`: a page that hears nothing for `lateMs` says the device cannot be
// reached. A write sent with the time of the last beat its page heard
// (X-Beat) that comes `lateMs` or more after that beat was sent is refused
// (409), never run late: the page said by then it could not be sent.

import crypto from 'node:crypto';
import { HttpError } from './errors.js';
import { LIMITS } from './limits.js';

/**
 * @typedef {import('node:http').IncomingMessage} Request
 * @typedef {import('node:http').ServerResponse} Response
 * @typedef {object} Stream
 * @property {string} id
 * @property {Response} res
 * @property {string[]} prefixes canonical, without repeats
 * @property {string[]} pending what its browser has not taken yet
 * @property {number} pendingBytes
 * @property {boolean} ended handed over: it ends once its pending text is sent
 */

/** @param {string} prefix */
function canonicalPrefix(prefix) {
  return String(prefix).split('/').filter((s) => s !== '').join('/');
}

/**
 * Whether `prefix` covers `path` (both canonical).
 * @param {string} prefix
 * @param {string} path
 */
function covers(prefix, path) {
  return path === prefix || prefix === '' || path.startsWith(prefix + '/');
}

/**
 * The hub's clock: the server's time and its timers (a test's own).
 * @typedef {{ now: () => number, set: (fn: () => void, ms: number) => unknown, clear: (timer: unknown) => void }} Clock
 */
/** @type {Clock} */
const REAL_CLOCK = {
  now: () => Date.now(),
  set: (fn, ms) => {
    const timer = setTimeout(fn, ms);
    timer.unref();
    return timer;
  },
  clear: (timer) => clearTimeout(/** @type {NodeJS.Timeout} */ (timer)),
};

class EventHub {
  /**
   * @param {{ beatMs?: number, lateMs?: number, clock?: Clock, backlogLimit?: number, streamLimit?: number,
   *   prefixLimit?: number }} [options]
   */
  constructor({ beatMs = LIMITS.beatMs, lateMs = LIMITS.lateMs, clock = REAL_CLOCK, backlogLimit = LIMITS.streamBacklog,
    streamLimit = LIMITS.streams, prefixLimit = LIMITS.streamPaths } = {}) {
    /** @type {Map<string, Stream>} */
    this.streams = new Map();
    /** @type {Map<string, Set<Stream>>} prefix -> streams holding it */
    this.index = new Map();
    this.backlogLimit = backlogLimit;
    this.streamLimit = streamLimit;
    this.prefixLimit = prefixLimit;
    this.state = 'down';
    this.dropped = 0;
    this.beatMs = beatMs;
    this.lateMs = lateMs;
    this.clock = clock;
    /** @type {unknown} */
    this.beating = null;
    this.beat();
  }

  // The beat of every stream, and the next one.
  beat() {
    this.beating = this.clock.set(() => this.beat(), this.beatMs);
    if (this.streams.size > 0) this.broadcast(`event: beat\ndata: ${JSON.stringify({ t: this.clock.now() })}\n\n`);
  }

  /**
   * Throws the refusal of a write that comes `lateMs` or more after the beat
   * its page last heard (its X-Beat header; none: not its page's, run).
   * @param {Request} req
   */
  refuseLate(req) {
    const header = req.headers['x-beat'];
    const sent = typeof header === 'string' && /^\d{1,16}$/.test(header) ? Number(header) : NaN;
    if (!Number.isFinite(sent)) return;
    const late = this.clock.now() - sent;
    if (late >= this.lateMs) {
      throw new HttpError(409, `it came ${Math.round(late / 1000)} s after the page last heard from the device (the link was lost): nothing was done`);
    }
  }

  get count() {
    return this.streams.size;
  }

  /**
   * Checks a stream's request; throws the HttpError that refuses it.
   * @param {string[]} prefixes
   * @param {string | null} [after] the stream it replaces
   */
  check(prefixes, after = null) {
    if (prefixes.length === 0) throw new HttpError(400, 'path missing');
    if (prefixes.length > this.prefixLimit) throw new HttpError(400, `at most ${this.prefixLimit} paths a stream`);
    // A stream that replaces another takes its place.
    const freed = after !== null && this.streams.has(after) ? 1 : 0;
    if (this.streams.size - freed >= this.streamLimit) throw new HttpError(503, 'too many event streams');
  }

  /**
   * Keeps `res` open as an event stream for the given prefixes.
   * @param {Request} req
   * @param {Response} res
   * @param {string[]} prefixes
   * @param {{ after?: string | null }} [options] the stream it replaces
   */
  open(req, res, prefixes, { after = null } = {}) {
    this.check(prefixes, after);
    const list = [...new Set(prefixes.map(canonicalPrefix))].filter((p) => p !== '');
    if (list.length === 0) throw new HttpError(400, 'path missing');
    res.writeHead(200, {
      'Content-Type': 'text/event-stream; charset=utf-8',
      'Cache-Control': 'no-store',
      Connection: 'keep-alive',
      'X-Accel-Buffering': 'no',
      'X-Content-Type-Options': 'nosniff',
    });
    if (res.socket) res.socket.setNoDelay(true);
    const id = crypto.randomBytes(12).toString('hex');
    /** @type {Stream} */
    const stream = { id, res, prefixes: list, pending: [], pendingBytes: 0, ended: false };
    const previous = after ? this.streams.get(after) : null;
    if (previous) this.handOver(previous);
    this.streams.set(id, stream);
    for (const prefix of list) {
      let set = this.index.get(prefix);
      if (!set) {
        set = new Set();
        this.index.set(prefix, set);
      }
      set.add(stream);
    }
    res.on('drain', () => this.drain(stream));
    const drop = () => this.remove(stream);
    req.on('close', drop);
    res.on('close', drop);
    res.on('error', drop);
    this.send(stream, `retry: 1000\n\nevent: hello\ndata: ${JSON.stringify({ id, beatMs: this.beatMs, lateMs: this.lateMs })}\n\n`
      + `event: beat\ndata: ${JSON.stringify({ t: this.clock.now() })}\n\n`
      + `event: device\ndata: ${JSON.stringify({ state: this.state })}\n\n`);
    return stream;
  }

  /** @param {Stream} stream */
  unregister(stream) {
    if (this.streams.get(stream.id) !== stream) return;
    this.streams.delete(stream.id);
    for (const prefix of stream.prefixes) {
      const set = this.index.get(prefix);
      if (set && set.delete(stream) && set.size === 0) this.index.delete(prefix);
    }
  }

  /** @param {Stream} stream */
  remove(stream) {
    this.unregister(stream);
    stream.pending = [];
    stream.pendingBytes = 0;
  }

  // The stream a new one replaces: it takes no more changes, and ends once
  // what it still holds has gone with "handover" last.
  /** @param {Stream} stream */
  handOver(stream) {
    this.unregister(stream);
    stream.ended = true;
    this.write(stream, 'event: handover\ndata: {}\n\n');
    if (stream.pending.length === 0) stream.res.end();
  }

  /**
   * A change of the device: to the streams whose prefixes cover its path.
   * @param {{ path: string, bytes?: Buffer }} frame
   */
  change(frame) {
    const path = frame.path;
    /** @type {Set<Stream>} */
    const targets = new Set();
    let prefix = path;
    for (;;) {
      const set = this.index.get(prefix);
      if (set) for (const stream of set) targets.add(stream);
      const cut = prefix.lastIndexOf('/');
      if (cut < 0) break;
      prefix = prefix.slice(0, cut);
    }
    if (targets.size === 0) return;
    // A frame's bytes are one line of compact JSON.
    const data = frame.bytes ? frame.bytes.toString('utf8') : JSON.stringify(frame);
    const text = `event: change\ndata: ${data}\n\n`;
    for (const stream of targets) this.send(stream, text);
  }

  /**
   * @param {Stream} stream
   * @param {string} text
   */
  send(stream, text) {
    if (this.streams.get(stream.id) !== stream) return;
    this.write(stream, text);
  }

  // Writes to the socket while it takes them; behind that, one queue whose
  // size is bounded, written as one piece when the socket drains.
  /**
   * @param {Stream} stream
   * @param {string} text
   */
  write(stream, text) {
    const res = stream.res;
    if (res.destroyed || res.writableEnded) return;
    if (stream.pending.length === 0 && !res.writableNeedDrain) {
      res.write(text);
      return;
    }
    stream.pending.push(text);
    stream.pendingBytes += text.length;
    if (stream.pendingBytes > this.backlogLimit) {
      this.dropped += 1;
      this.remove(stream);
      res.destroy();
    }
  }

  /** @param {Stream} stream */
  drain(stream) {
    if (stream.pending.length === 0 || stream.res.destroyed) return;
    const text = stream.pending.join('');
    stream.pending = [];
    stream.pendingBytes = 0;
    stream.res.write(text);
    if (stream.ended) stream.res.end();
  }

  /** @param {'up' | 'down'} state */
  device(state) {
    this.state = state;
    this.broadcast(`event: device\ndata: ${JSON.stringify({ state })}\n\n`);
  }

  /** @param {string} text */
  broadcast(text) {
    for (const stream of [...this.streams.values()]) this.send(stream, text);
  }

  close() {
    this.clock.clear(this.beating);
    for (const stream of this.streams.values()) stream.res.end();
    this.streams.clear();
    this.index.clear();
  }
}

export { EventHub, covers, canonicalPrefix };
