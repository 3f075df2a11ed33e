// QVJ framing: compact JSON documents, each followed by the byte 0x04; the
// device's {"path","value"} frames kept as their bytes, and what else a
// frame of the device holds.

const EOT = 0x04;
// What of a frame too long to be kept is handed to onOversize: its start,
// where the device's answer names its path.
const HEAD_BYTES = 1024;

// Cuts a byte stream into frames. A frame longer than `limit` bytes is
// skipped up to its terminator and reported to onOversize(head) with its
// first bytes.
class FrameReader {
  /**
   * @param {(frame: Buffer) => void} onFrame
   * @param {number} [limit]
   * @param {(head: Buffer) => void} [onOversize]
   */
  constructor(onFrame, limit = 1 << 20, onOversize = () => {}) {
    this.onFrame = onFrame;
    this.onOversize = onOversize;
    this.limit = limit;
    /** @type {Buffer[]} */
    this.chunks = [];
    this.held = 0;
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
      if (this.held > 0) {
        if (this.held + frame.length > this.limit) {
          this.oversize(Buffer.concat([...this.chunks, frame.subarray(0, HEAD_BYTES)]));
          this.chunks = [];
          this.held = 0;
          continue;
        }
        frame = Buffer.concat([...this.chunks, frame]);
        this.chunks = [];
        this.held = 0;
      }
      if (frame.length > this.limit) {
        this.oversize(frame);
        continue;
      }
      if (frame.length > 0) this.onFrame(frame);
    }
    if (start < chunk.length && !this.skipping) {
      const rest = chunk.subarray(start);
      if (this.held + rest.length > this.limit) {
        const head = Buffer.concat([...this.chunks, rest.subarray(0, HEAD_BYTES)]);
        this.chunks = [];
        this.held = 0;
        this.skipping = true;
        this.oversize(head);
        return;
      }
      this.chunks.push(rest);
      this.held += rest.length;
    }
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
  if (bytes.length > 10 && bytes.compare(PATH_FIRST, 0, PATH_FIRST.length, 0, PATH_FIRST.length) === 0
    && bytes.indexOf(0x0a) < 0 && bytes.indexOf(0x0d) < 0) {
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
