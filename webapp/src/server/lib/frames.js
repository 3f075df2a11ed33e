// QVJ framing: compact JSON documents, each followed by the byte 0x04; the
// device's {"path","value"} frames kept as their bytes, and what else a
// frame of the device holds.

const EOT = 0x04;
// What of a frame too long to be kept is handed to onOversize: its start,
// where the device's answer names its path.
const HEAD_BYTES = 1024;

// A frame longer than this is copied as its chunks come into one buffer as
// long as the longest of the last long frames: its end then makes no copy of
// it whole, which held the worker's loop up to 12 ms for a 10.9 MiB answer
// (bench/webui/frame_turns.mjs: its last push 1.0-11.6 ms, now 0.01-0.06 ms).
const GATHER_FROM = 1 << 20;
const LONG_FRAMES_KEPT = 8;
// The lengths of the last long frames of the process's device connections: a
// lane made anew reads the same items.
/** @type {number[]} */
const LONG_FRAMES = [];

// Cuts a byte stream into frames. A frame longer than `limit` bytes is
// skipped up to its terminator and reported to onOversize(head) with its
// first bytes. onFrame also learns whether the frame holds a line break.
class FrameReader {
  /**
   * @param {(frame: Buffer, lineBreaks: boolean) => void} onFrame
   * @param {number} [limit]
   * @param {(head: Buffer) => void} [onOversize]
   * @param {number[]} [longFrames] the lengths of the last long frames (the process's, unless given)
   */
  constructor(onFrame, limit = 1 << 20, onOversize = () => {}, longFrames = LONG_FRAMES) {
    this.onFrame = onFrame;
    this.onOversize = onOversize;
    this.limit = limit;
    this.longFrames = longFrames;
    /** @type {Buffer[]} */
    this.chunks = [];
    this.held = 0;
    /** @type {Buffer | null} the frame's bytes so far, when gathered */
    this.gathered = null;
    // Whether to gather the frame is decided (once it is long): a frame
    // not gathered, or grown past its buffer, is joined at its end.
    this.decided = false;
    this.lineBreaks = false;
    this.skipping = false;
  }

  /** @param {Buffer} chunk */
  push(chunk) {
    let start = 0;
    let end;
    while ((end = chunk.indexOf(EOT, start)) >= 0) {
      let frame = chunk.subarray(start, end);
      start = end + 1;
      if (this.skipping) {
        this.skipping = false;
        continue;
      }
      if (this.held + frame.length > this.limit) {
        this.oversize(this.head(frame));
        this.reset();
        continue;
      }
      const lineBreaks = this.lineBreaks || hasLineBreak(frame);
      if (this.held > 0) frame = this.whole(frame);
      this.reset();
      if (frame.length >= GATHER_FROM) {
        this.longFrames.push(frame.length);
        if (this.longFrames.length > LONG_FRAMES_KEPT) this.longFrames.shift();
      }
      if (frame.length > 0) this.onFrame(frame, lineBreaks);
    }
    if (start < chunk.length && !this.skipping) {
      const rest = chunk.subarray(start);
      if (this.held + rest.length > this.limit) {
        const head = this.head(rest);
        this.reset();
        this.skipping = true;
        this.oversize(head);
        return;
      }
      this.lineBreaks ||= hasLineBreak(rest);
      this.keep(rest);
    }
  }

  /** @param {Buffer} rest a part of the frame, not its end */
  keep(rest) {
    const { gathered } = this;
    if (gathered) {
      if (this.held + rest.length <= gathered.length) {
        rest.copy(gathered, this.held);
        this.held += rest.length;
        return;
      }
      this.chunks = [gathered.subarray(0, this.held)];
      this.gathered = null;
    }
    this.chunks.push(rest);
    this.held += rest.length;
    if (this.decided || this.held < GATHER_FROM) return;
    // Decided once a frame: gathered, or joined at its end.
    this.decided = true;
    const expected = Math.max(0, ...this.longFrames);
    if (expected <= this.held) return;
    // A little more than the longest of late: an item's answer may grow.
    const into = Buffer.allocUnsafe(Math.min(this.limit, expected + (expected >> 4)));
    let at = 0;
    for (const c of this.chunks) at += c.copy(into, at);
    this.gathered = into;
    this.chunks = [];
  }

  /**
   * The frame whole, with its last part.
   * @param {Buffer} last
   */
  whole(last) {
    const { gathered, held } = this;
    if (gathered && held + last.length <= gathered.length) {
      last.copy(gathered, held);
      return gathered.subarray(0, held + last.length);
    }
    return Buffer.concat([...(gathered ? [gathered.subarray(0, held)] : this.chunks), last]);
  }

  /**
   * The first bytes of the frame so far and `more`.
   * @param {Buffer} more
   */
  head(more) {
    const first = this.gathered ? [this.gathered.subarray(0, Math.min(this.held, HEAD_BYTES))] : this.chunks;
    return Buffer.concat([...first, more.subarray(0, HEAD_BYTES)]).subarray(0, HEAD_BYTES);
  }

  reset() {
    this.chunks = [];
    this.held = 0;
    this.gathered = null;
    this.decided = false;
    this.lineBreaks = false;
  }

  /** @param {Buffer} bytes */
  oversize(bytes) {
    this.onOversize(Buffer.from(bytes.subarray(0, HEAD_BYTES)));
  }
}

/** @param {Buffer} bytes */
function hasLineBreak(bytes) {
  return bytes.indexOf(0x0a) >= 0 || bytes.indexOf(0x0d) >= 0;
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
 * What a frame of the device holds, in its order: its {"path","value"}
 * frames and its error lists. A compact one-line frame that starts with its
 * path (how the device writes answers and changes) is kept as it came: the
 * pages get the same text, and a large answer is never parsed here; another
 * is parsed, and its frames written anew. What is not JSON is dropped.
 * @param {Buffer} bytes
 * @param {(frame: Frame) => void} onFrame
 * @param {(errors: import('./errors.js').ErrorEntry[]) => void} onErrors
 * @param {boolean} [lineBreaks] whether the frame holds one, when its reader has seen
 */
function readDeviceFrame(bytes, onFrame, onErrors, lineBreaks = hasLineBreak(bytes)) {
  if (bytes.length > 10 && bytes.compare(PATH_FIRST, 0, PATH_FIRST.length, 0, PATH_FIRST.length) === 0
    && !lineBreaks) {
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

export { FrameReader, Frame, encode, framePath, readDeviceFrame, EOT };
