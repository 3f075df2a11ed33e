// QVJ framing: compact JSON documents, each followed by the byte 0x04; the
// device's {"path","value"} frames kept as their bytes (a long one passed
// on as it comes), and what else a frame of the device holds.

import { TURNS } from './turns.js';

/** @typedef {import('./turns.js').Turns} Turns */

const EOT = 0x04;
// What of a frame too long to be kept is handed to onOversize: its start,
// where the device's answer names its path.
const HEAD_BYTES = 1024;

// Cuts a byte stream into frames. A frame longer than `limit` bytes is
// skipped up to its terminator and reported to onOversize(head) with its
// first bytes. With `long`, a frame not ended once `long.from` bytes of it
// have come is offered to `long.begin(parts)`: a sink it returns takes
// those parts and the rest as it comes (never held here); null keeps the
// frame whole.
/**
 * @typedef {object} FrameSink where a long frame's bytes go as they come
 * @property {(chunk: Buffer) => void} more
 * @property {() => void} end
 * @property {(why: string) => void} fail the frame will not be whole
 * @typedef {{ from: number, begin: (parts: Buffer[]) => FrameSink | null }} LongFrames
 */
class FrameReader {
  /**
   * @param {(frame: Buffer) => void} onFrame
   * @param {number} [limit]
   * @param {(head: Buffer) => void} [onOversize]
   * @param {LongFrames | null} [long]
   */
  constructor(onFrame, limit = 1 << 20, onOversize = () => {}, long = null) {
    this.onFrame = onFrame;
    this.onOversize = onOversize;
    this.limit = limit;
    this.long = long;
    /** @type {Buffer[]} */
    this.chunks = [];
    this.held = 0;
    this.skipping = false;
    /** @type {FrameSink | null} the frame being passed on */
    this.sink = null;
    // Whether the frame under way was offered to `long` already.
    this.offered = false;
  }

  /** @param {Buffer} chunk */
  push(chunk) {
    let start = 0;
    let end;
    while ((end = chunk.indexOf(EOT, start)) >= 0) {
      this.ends(chunk.subarray(start, end));
      start = end + 1;
    }
    if (start < chunk.length && !this.skipping) this.holds(chunk.subarray(start));
  }

  /**
   * The last bytes of a frame.
   * @param {Buffer} last
   */
  ends(last) {
    this.offered = false;
    if (this.skipping) {
      this.skipping = false;
      return;
    }
    if (this.sink) {
      const sink = this.sink;
      const over = this.held + last.length > this.limit;
      this.sink = null;
      this.held = 0;
      if (over) {
        sink.fail(`larger than ${this.limit} bytes`);
        return;
      }
      if (last.length > 0) sink.more(last);
      sink.end();
      return;
    }
    let frame = last;
    if (this.held > 0) {
      const over = this.held + frame.length > this.limit;
      frame = Buffer.concat([...this.chunks, over ? frame.subarray(0, HEAD_BYTES) : frame]);
      this.chunks = [];
      this.held = 0;
      if (over) {
        this.oversize(frame);
        return;
      }
    }
    if (frame.length > this.limit) this.oversize(frame);
    else if (frame.length > 0) this.onFrame(frame);
  }

  /**
   * Bytes of a frame not ended yet.
   * @param {Buffer} rest
   */
  holds(rest) {
    if (this.held + rest.length > this.limit) {
      this.skipping = true;
      const sink = this.sink;
      const head = sink ? null : Buffer.concat([...this.chunks, rest.subarray(0, HEAD_BYTES)]);
      this.sink = null;
      this.chunks = [];
      this.held = 0;
      if (sink) sink.fail(`larger than ${this.limit} bytes`);
      else if (head) this.oversize(head);
      return;
    }
    this.held += rest.length;
    if (this.sink) {
      this.sink.more(rest);
      return;
    }
    this.chunks.push(rest);
    if (this.long && !this.offered && this.held >= this.long.from) {
      this.offered = true;
      const sink = this.long.begin(this.chunks);
      if (sink) {
        this.sink = sink;
        this.chunks = [];
      }
    }
  }

  // The stream ended: a frame under way will not be whole.
  abort() {
    const sink = this.sink;
    this.sink = null;
    this.chunks = [];
    this.held = 0;
    if (sink) sink.fail('the device connection closed');
  }

  /** @param {Buffer} bytes */
  oversize(bytes) {
    this.onOversize(Buffer.from(bytes.subarray(0, HEAD_BYTES)));
  }
}

/**
 * A message as one frame's bytes.
 * @param {unknown} message
 */
function encode(message) {
  // One buffer, written once (JSON text never holds a raw EOT).
  return Buffer.from(JSON.stringify(message) + '\x04', 'utf8');
}

// How a compact answer frame starts.
const PATH_FIRST = Buffer.from('{"path":', 'latin1');
// The bytes of a frame its path is looked for in.
const PATH_HEAD = 4096;

/**
 * The path an answer frame starts with ({"path":"..."), or null.
 * @param {Buffer} bytes
 * @returns {string | null}
 */
function framePath(bytes) {
  // The compact form without escapes in the path, read without a string of the frame's head.
  if (bytes.length > PATH_FIRST.length + 1 && bytes[PATH_FIRST.length] === 0x22
    && bytes.compare(PATH_FIRST, 0, PATH_FIRST.length, 0, PATH_FIRST.length) === 0) {
    const from = PATH_FIRST.length + 1;
    const end = bytes.indexOf(0x22, from);
    if (end > 0 && end < PATH_HEAD) {
      let plain = true;
      for (let i = from; i < end && plain; i++) plain = bytes[i] >= 0x20 && bytes[i] !== 0x5c;
      if (plain) return bytes.toString('utf8', from, end);
    }
  }
  const m = /^\s*\{\s*"path"\s*:\s*("(?:[^"\\]|\\.)*")/.exec(bytes.subarray(0, PATH_HEAD).toString('utf8'));
  if (!m) return null;
  try {
    return JSON.parse(m[1]);
  } catch {
    return null;
  }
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
 * Whether `bytes` start as the device writes an answer or a change: the
 * compact {"path":... form.
 * @param {Buffer} bytes
 */
function startsCompact(bytes) {
  return bytes.length > 10 && bytes.compare(PATH_FIRST, 0, PATH_FIRST.length, 0, PATH_FIRST.length) === 0;
}

/**
 * A line end in `bytes` (a compact frame has none).
 * @param {Buffer} bytes
 */
function hasLineEnd(bytes) {
  return bytes.indexOf(0x0a) >= 0 || bytes.indexOf(0x0d) >= 0;
}

// Bytes that come a part at a time, then end whole or fail, watched as
// they come: an answer passed on while it is still coming. Its watchers are
// called a few a turn (`turns`), once for whatever came before their turn.
// The parts are copied into one buffer as they come (made for the size
// expected, grown when passed): the socket's chunks die young, and the
// garbage collector sees the answer as the one large block it is (kept as
// the chunks, abandoned answers outgrew the collector's pace: 2.4 GB in
// 25 s under room.py's steady readers).
class Growing {
  /**
   * @param {number} [expected] bytes it is expected to take
   * @param {Turns} [turns]
   */
  constructor(expected = 64 << 10, turns = TURNS) {
    this.turns = turns;
    this.buffer = Buffer.allocUnsafe(expected);
    this.size = 0;
    /** @type {'open' | 'ended' | 'failed'} */
    this.state = 'open';
    this.why = '';
    /** @type {Set<() => void>} called on each part, at the end and on failing */
    this.watchers = new Set();
    /** @type {(size: number) => void} */
    let whole = () => {};
    /** @type {(e: Error) => void} */
    let failed = () => {};
    /** @type {Promise<number>} its size once whole; rejects once it failed */
    this.finished = new Promise((resolve, reject) => { whole = resolve; failed = reject; });
    this.finished.catch(() => {});
    this.whole = whole;
    this.failed = failed;
  }

  /** @param {Buffer} part */
  add(part) {
    const need = this.size + part.length;
    if (need > this.buffer.length) {
      const grown = Buffer.allocUnsafe(Math.max(need, 2 * this.buffer.length));
      this.buffer.copy(grown, 0, 0, this.size);
      this.buffer = grown;
    }
    part.copy(this.buffer, this.size);
    this.size = need;
  }

  /**
   * What came of it from `from`, up to `bytes` of it.
   * @param {number} from
   * @param {number} bytes
   */
  view(from, bytes) {
    return this.buffer.subarray(from, Math.min(this.size, from + bytes));
  }

  /** @param {Buffer} chunk */
  more(chunk) {
    if (this.state !== 'open') return;
    this.add(chunk);
    if (this.state === 'open') this.notify();
  }

  end() {
    if (this.state !== 'open') return;
    this.state = 'ended';
    this.whole(this.size);
    this.notify();
    this.watchers.clear();
  }

  /** @param {string} why */
  fail(why) {
    if (this.state !== 'open') return;
    this.state = 'failed';
    this.why = why;
    this.buffer = Buffer.alloc(0);
    this.size = 0;
    this.failed(new Error(why));
    this.notify();
    this.watchers.clear();
  }

  /**
   * Calls `fn` on each part that comes, at the end and on failing; the
   * function that stops it.
   * @param {() => void} fn
   */
  watch(fn) {
    if (this.state !== 'open') return () => {};
    this.watchers.add(fn);
    return () => { this.watchers.delete(fn); };
  }

  notify() {
    for (const fn of this.watchers) this.turns.add(fn);
  }
}

// A {"path","value"} frame of the device passed on as it comes: the
// device's compact text as it came; one with a line end fails (a frame the
// device did not write so). Its readers are counted: once every read it
// was handed to has let it go before it is whole, what still comes is not
// kept (the clients that asked it have gone).
class FrameStream extends Growing {
  /**
   * @param {string} path
   * @param {Buffer[]} parts
   * @param {number} [expected]
   */
  constructor(path, parts, expected) {
    super(expected);
    this.path = path;
    // Reads it is handed to that have not taken it yet, and those that hold it.
    this.handed = 0;
    this.readers = 0;
    this.dropped = false;
    for (const part of parts) this.add(part);
  }

  /**
   * It is handed to `count` more reads, each of which takes it or lets it go.
   * @param {number} count
   */
  expect(count) {
    this.handed += count;
  }

  // A read it was handed to takes it: the function that lets it go (once).
  take() {
    this.handed = Math.max(0, this.handed - 1);
    this.readers += 1;
    let held = true;
    return () => {
      if (!held) return;
      held = false;
      this.readers -= 1;
      if (this.readers === 0 && this.handed === 0 && this.state === 'open') this.drop();
    };
  }

  // Nobody reads it: what came and what comes is not kept.
  drop() {
    this.dropped = true;
    this.buffer = Buffer.alloc(0);
  }

  /**
   * The path of the compact answer frame `parts` begin, and what makes the
   * frame of them for the bytes it is expected to take (null when a line
   * end shows it is not compact); null when they begin none.
   * @param {Buffer[]} parts
   */
  static of(parts) {
    const head = parts.length === 1 ? parts[0] : Buffer.concat(parts);
    const path = startsCompact(head) ? framePath(head) : null;
    if (path === null) return null;
    return { path, begin: (/** @type {number} */ expected) => {
      const frame = new FrameStream(path, parts, expected);
      return frame.state === 'open' ? frame : null;
    } };
  }

  /**
   * @override
   * @param {Buffer} part
   */
  add(part) {
    if (this.dropped) this.size += part.length;
    else if (hasLineEnd(part)) this.fail('the device\'s answer is not one compact frame');
    else super.add(part);
  }
}

/**
 * What a frame of the device holds, in its order: its {"path","value"}
 * frames and its error lists. A compact one-line frame that starts with its
 * path (how the device writes answers and changes) is kept as it came: the
 * pages get the same text, and a large answer is never parsed here; another
 * is parsed, and its frames written anew. What is not JSON is dropped.
 * @param {Buffer} bytes
 * @param {(frame: Frame) => void} onFrame
 * @param {(errors: import('./errors.js').ErrorEntry[]) => void} onErrors
 */
function readDeviceFrame(bytes, onFrame, onErrors) {
  if (startsCompact(bytes) && !hasLineEnd(bytes)) {
    const path = framePath(bytes);
    if (path !== null) {
      onFrame(new Frame(path, bytes));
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
      onErrors(m.error.filter((/** @type {unknown} */ e) => e && typeof e === 'object'));
    } else if (typeof m.path === 'string' && 'value' in m) {
      onFrame(new Frame(m.path, Buffer.from(JSON.stringify({ path: m.path, value: m.value }))));
    }
  }
}

export { FrameReader, Frame, FrameStream, Growing, encode, framePath, readDeviceFrame, EOT };
