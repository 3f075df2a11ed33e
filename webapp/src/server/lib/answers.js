// The answers of a device connection matched to their askers. The device
// answers a read with a {"path","value"} frame for that path, and sends the
// same frame to every client for each change; it answers what it cannot
// take at once with an error frame that names no request. So:
// - a read is answered by the first frame of its path that comes after it
//   was sent (the device's answer, or a change of that path, as recent);
// - a frame that answers none of our reads (they are counted by path) is a
//   change, for the pages;
// - a batch sent with a token (a read of a path the tree does not have,
//   whose step is a number of our own) gets the token's error back, only to
//   us, in the same frame as the errors of the batch's requests, once the
//   device has read the batch;
// - a replace is answered by the first frame of each leaf it writes that
//   comes after its token's error.
// Nothing another client sends or makes the device send can give a request
// an answer for another path.

import { PATH_ERROR } from './errors.js';

/**
 * @typedef {import('./errors.js').ErrorEntry} ErrorEntry
 * @typedef {import('./frames.js').Frame} Frame
 * @typedef {import('./window.js').Entry} Entry
 * @typedef {import('./window.js').Batch} Batch
 */

const TOKEN_PATH = 'DeviceObject/~';
const TOKEN = /: ~(\d+)$/;

/**
 * The paths whose frames answer a request: a read's, a replace's leaves.
 * @param {Entry} entry
 */
function leavesOf(entry) {
  return entry.op === 'get' ? [entry.path] : entry.readBack;
}

class Answers {
  constructor() {
    this.tokens = 0;
    /** @type {Map<string, number>} path -> answers still owed for our reads of it */
    this.owed = new Map();
    /** @type {Map<string, Set<Entry>>} path -> requests that take its next frame */
    this.waiting = new Map();
    /** @type {Map<number, Batch>} token -> batch */
    this.batches = new Map();
  }

  // A new token, and the read that carries it.
  nextToken() {
    this.tokens += 1;
    return this.tokens;
  }

  /**
   * Registers a batch as sent: its token, the answers its reads owe and the
   * requests that wait for them.
   * @param {Batch} batch
   */
  record(batch) {
    if (batch.token !== null) this.batches.set(batch.token, batch);
    for (const entry of batch.entries) {
      if (entry.op === 'get') {
        this.owe(entry.path);
        this.wait(entry.path, entry);
      } else {
        for (const leaf of entry.readBack) this.owe(leaf);
      }
    }
  }

  /** @param {string} path */
  owes(path) {
    return this.owed.has(path);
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
    if (entry.op === 'get') this.unwaitOne(entry.path, entry);
    else for (const path of entry.readBack) this.unwaitOne(path, entry);
  }

  /**
   * @param {string} path
   * @param {Entry} entry
   */
  unwaitOne(path, entry) {
    const set = this.waiting.get(path);
    if (set && set.delete(entry) && set.size === 0) this.waiting.delete(path);
  }

  /**
   * Settles (with `settle`) the requests a frame answers; the answers that
   * were owed for its path (0: the frame is a change).
   * @param {Frame} frame
   * @param {(entry: Entry, error: null, value: Frame | Map<string, Frame>) => void} settle
   */
  answer(frame, settle) {
    const path = frame.path;
    const owed = this.owed.get(path) || 0;
    if (owed > 0) this.unowe(path);
    const set = this.waiting.get(path);
    if (set) {
      // Settling takes an entry off the set (the one the loop is at) and adds none.
      for (const entry of set) {
        if (entry.op === 'get') {
          settle(entry, null, frame);
        } else if (entry.armed && entry.frames && !entry.frames.has(path)) {
          entry.frames.set(path, frame);
          set.delete(entry);
          if (entry.frames.size === entry.readBack.length) settle(entry, null, entry.frames);
        }
      }
      if (set.size === 0) this.waiting.delete(path);
    }
    return owed;
  }

  /**
   * The batch whose token an error list holds (taken off the book), and the
   * list's other errors: those of its requests.
   * @param {ErrorEntry[]} errors
   * @returns {{ batch: Batch | null, others: ErrorEntry[] }}
   */
  tokenOf(errors) {
    /** @type {Batch | null} */
    let batch = null;
    /** @type {ErrorEntry[]} */
    const others = [];
    for (const e of errors) {
      const found = e.code === PATH_ERROR && typeof e.message === 'string' ? TOKEN.exec(e.message) : null;
      const token = found ? Number(found[1]) : NaN;
      if (batch === null && this.batches.has(token)) {
        batch = /** @type {Batch} */ (this.batches.get(token));
        this.batches.delete(token);
      } else {
        others.push(e);
      }
    }
    return { batch, others };
  }

  // The reads unanswered that were sent without a token: one of them was
  // refused by an error frame that came without one.
  untokenedReads() {
    /** @type {Set<Entry>} */
    const pending = new Set();
    for (const set of this.waiting.values()) {
      for (const entry of set) if (entry.op === 'get' && !entry.tokened && !entry.done) pending.add(entry);
    }
    return [...pending];
  }

  /**
   * The reads of `path` waiting for its frame.
   * @param {string} path
   */
  readsOf(path) {
    return [...(this.waiting.get(path) || [])].filter((entry) => entry.op === 'get');
  }

  // Forgets everything; the requests it held, to be settled.
  clear() {
    /** @type {Set<Entry>} */
    const pending = new Set();
    for (const batch of this.batches.values()) for (const entry of batch.entries) pending.add(entry);
    for (const set of this.waiting.values()) for (const entry of set) pending.add(entry);
    this.owed = new Map();
    this.waiting = new Map();
    this.batches = new Map();
    return pending;
  }
}

export { Answers, leavesOf, TOKEN_PATH };
