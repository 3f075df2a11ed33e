// Server-sent event streams: each browser stream names path prefixes and gets
// the device's change frames under them, and the device's up/down state.
//
// Bounds: at most `streamLimit` streams, `prefixLimit` prefixes a stream; a
// stream holds at most `backlogLimit` bytes its browser has not taken: past
// that it is ended (its browser opens it again and reads what it shows
// anew). Prefixes are indexed, so a change costs the depth of its path.
// With every place taken, a new stream takes the place held longest, once
// it has been held for `tenureMs` (a browser's stream so ended opens again
// by itself); a place's time runs until it is given to a newcomer so, so
// that streams closed and opened again, or replaced (after=), keep theirs:
// a stream is ended for another at most once a tenure, and streams that
// hold every place cannot keep them young. A newcomer that finds none past
// it is refused, 503 saying when one will be, and the refusals are logged at
// most once a minute with their count.
//
// A page whose subscriptions change opens a new stream naming the one it
// replaces (after=<id>): the old one then gets "handover" and ends, so every
// change goes out on exactly one of the two, in order.
//
// Every stream has a beat, `event: beat` with the server's time, each
// `beatMs`: a page that hears nothing for `lateMs` says the device cannot be
// reached. A write sent with the last beat its page heard (X-Beat) runs
// only while that beat is fresh: one whose body is in `lateMs` or more after
// the beat was sent is refused (409), never run late (the page said by then
// it could not be sent). An X-Beat that is not a beat this server sent (not
// a plain decimal, in the future, one it never sent) or that comes twice is
// refused, 400 with what is wrong.

import crypto from 'node:crypto';
import { HttpError, Refusals } from './errors.js';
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
 * @property {number} openedAt when it took its place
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
   *   prefixLimit?: number, tenureMs?: number, log?: (line: string) => void }} [options]
   */
  constructor({ beatMs = LIMITS.beatMs, lateMs = LIMITS.lateMs, clock = REAL_CLOCK, backlogLimit = LIMITS.streamBacklog,
    streamLimit = LIMITS.streams, prefixLimit = LIMITS.streamPaths, tenureMs = LIMITS.streamTenureMs, log = () => {} } = {}) {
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
    this.tenureMs = tenureMs;
    // Since the start: streams ended for a newcomer's place, newcomers refused.
    this.counts = { given: 0, refused: 0 };
    this.refusals = new Refusals('event stream', log, () => clock.now());
    // The times of the places streams left, oldest first: a newcomer that takes a free place keeps the oldest.
    /** @type {number[]} */
    this.freed = [];
    // The beats sent, newest last: those a write may name without being late.
    /** @type {number[]} */
    this.beats = [];
    /** @type {unknown} */
    this.beating = null;
    this.beat();
    // None came before it: a beat older names none this server sent.
    this.firstBeat = this.beats[0];
  }

  // The beat of every stream, and the next one.
  beat() {
    this.beating = this.clock.set(() => this.beat(), this.beatMs);
    const t = this.clock.now();
    this.beats.push(t);
    // Those older than lateMs can only be late: the first kept is one of them.
    while (this.beats.length > 2 && t - this.beats[1] >= this.lateMs) this.beats.shift();
    if (this.streams.size > 0) this.broadcast(`event: beat\ndata: ${JSON.stringify({ t })}\n\n`);
  }

  /**
   * The beat a write names (its X-Beat header), or null without one (a
   * script's, run); throws the refusal of one that is no beat of this
   * server's, given twice (400), or sent `lateMs` or more ago (409).
   * @param {Request} req
   * @returns {number | null}
   */
  beatOf(req) {
    let given = 0;
    for (let n = 0; n < req.rawHeaders.length; n += 2) if (req.rawHeaders[n].toLowerCase() === 'x-beat') given += 1;
    if (given === 0) return null;
    if (given > 1) throw new HttpError(400, 'X-Beat given twice: a write names the one beat its page heard last');
    const header = String(req.headers['x-beat']);
    if (!/^\d{1,16}$/.test(header)) throw new HttpError(400, 'X-Beat is not a beat: the server\'s time of one, a whole number of milliseconds');
    const sent = Number(header);
    const now = this.clock.now();
    if (sent > now) throw new HttpError(400, 'X-Beat is in the future: the server sent no such beat');
    if (sent < this.firstBeat) throw new HttpError(400, 'X-Beat names no beat this server sent');
    this.refuseLate(sent);
    if (!this.beats.includes(sent)) throw new HttpError(400, 'X-Beat names no beat this server sent');
    return sent;
  }

  /**
   * Throws the refusal of a write whose beat was sent `lateMs` or more ago.
   * @param {number | null} sent the beat it names (null: none, run)
   */
  refuseLate(sent) {
    if (sent === null) return;
    const late = this.clock.now() - sent;
    if (late >= this.lateMs) {
      throw new HttpError(409, `it came ${Math.round(late / 1000)} s after the page last heard from the device (the link was lost): nothing was done`);
    }
  }

  get count() {
    return this.streams.size;
  }

  /**
   * Checks a stream's request; throws the HttpError that refuses it. With
   * every place taken, the stream whose place it takes (else none).
   * @param {string[]} prefixes
   * @param {string | null} [after] the stream it replaces
   * @returns {Stream | null}
   */
  check(prefixes, after = null) {
    if (prefixes.length === 0) throw new HttpError(400, 'path missing');
    if (prefixes.length > this.prefixLimit) throw new HttpError(400, `at most ${this.prefixLimit} paths a stream`);
    // A stream that replaces another takes its place.
    const freed = after !== null && this.streams.has(after) ? 1 : 0;
    if (this.streams.size - freed < this.streamLimit) return null;
    // The one that took its place longest ago.
    /** @type {Stream | null} */
    let oldest = null;
    for (const stream of this.streams.values()) if (!oldest || stream.openedAt < oldest.openedAt) oldest = stream;
    const now = this.clock.now();
    if (oldest && now - oldest.openedAt >= this.tenureMs) return oldest;
    const wait = Math.max(1, Math.ceil((this.tenureMs - (oldest ? now - oldest.openedAt : 0)) / 1000));
    const words = `too many event streams: all ${this.streamLimit} took their places within the last ${this.tenureMs / 1000} s; `
      + `the one that came first gives way to a new one in ${wait} s`;
    this.counts.refused += 1;
    this.refusals.add(words);
    throw new HttpError(503, words, { 'Retry-After': String(wait) });
  }

  /**
   * Keeps `res` open as an event stream for the given prefixes.
   * @param {Request} req
   * @param {Response} res
   * @param {string[]} prefixes
   * @param {{ after?: string | null }} [options] the stream it replaces
   */
  open(req, res, prefixes, { after = null } = {}) {
    const giver = this.check(prefixes, after);
    const list = [...new Set(prefixes.map(canonicalPrefix))].filter((p) => p !== '');
    if (list.length === 0) throw new HttpError(400, 'path missing');
    if (giver) {
      // Its browser opens it again by itself, as after any end.
      this.counts.given += 1;
      this.unregister(giver);
      giver.ended = true;
      if (giver.pending.length === 0) giver.res.end();
    }
    res.writeHead(200, {
      'Content-Type': 'text/event-stream; charset=utf-8',
      'Cache-Control': 'no-store',
      Connection: 'keep-alive',
      'X-Accel-Buffering': 'no',
      'X-Content-Type-Options': 'nosniff',
    });
    if (res.socket) res.socket.setNoDelay(true);
    const id = crypto.randomBytes(12).toString('hex');
    const previous = after ? this.streams.get(after) : null;
    // A place keeps its time until it is given to a newcomer: one that
    // replaces another keeps the other's, one that takes a place another
    // left keeps the oldest of those left. No stream renews its place by
    // closing and opening again.
    const openedAt = previous ? previous.openedAt : giver || this.freed.length === 0 ? this.clock.now() : this.freed.shift();
    /** @type {Stream} */
    const stream = { id, res, prefixes: list, pending: [], pendingBytes: 0, ended: false, openedAt: /** @type {number} */ (openedAt) };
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
      + `event: beat\ndata: ${JSON.stringify({ t: this.beats[this.beats.length - 1] })}\n\n`
      + `event: device\ndata: ${JSON.stringify({ state: this.state })}\n\n`);
    return stream;
  }

  /**
   * Whether it still held its place.
   * @param {Stream} stream
   */
  unregister(stream) {
    if (this.streams.get(stream.id) !== stream) return false;
    this.streams.delete(stream.id);
    for (const prefix of stream.prefixes) {
      const set = this.index.get(prefix);
      if (set && set.delete(stream) && set.size === 0) this.index.delete(prefix);
    }
    return true;
  }

  // A stream that ended: its place is left with its time (the oldest kept first, a place's each at most).
  /** @param {Stream} stream */
  remove(stream) {
    if (this.unregister(stream)) {
      const at = this.freed.findIndex((time) => time > stream.openedAt);
      this.freed.splice(at < 0 ? this.freed.length : at, 0, stream.openedAt);
      if (this.freed.length > this.streamLimit) this.freed.pop();
    }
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
