// The requests of a device connection waiting to be sent, and the window of
// those in flight. Reads go in batches, one JSON array each, as they come; a
// replace goes alone in its batch with a token (answers.js), followed by
// reads of the leaves it writes, and waits while answers for its leaves are
// owed (a write or a read of them on the way: the first frame of a leaf
// after its token must be the device's value after it), what names its
// leaves behind it waiting too. A read that was refused with others is sent
// again alone with a token, so that the error goes to its own. Batches with
// a token never hold more bytes than the device takes in before it has read
// them; the reads are bounded by the window.

import { encode } from './frames.js';
import { TOKEN_PATH, leavesOf } from './answers.js';
import { LIMITS } from './limits.js';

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
 * @property {(error: import('./errors.js').BridgeError) => void} reject
 * @property {number} deadline when it times out (performance.now())
 * @property {boolean} done
 * @property {number} sends times sent
 * @property {boolean} counted counted in the window
 * @property {boolean} armed a replace the device has read: its leaves' next frames are its answer
 * @property {Map<string, import('./frames.js').Frame> | null} frames a replace's read-back frames so far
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
 * @property {import('node:net').Socket} [socket] the connection a probe went on
 */

// Bytes of batches sent and not yet read by the device at most (it drops
// what exceeds its reception buffer of 1 MiB).
const SEND_LIMIT = LIMITS.sendBytes;
const READS_PER_BATCH = 64;

/**
 * A batch of `entries`, with `token` unless null.
 * @param {number | null} token
 * @param {Batch['kind']} kind
 * @param {Entry[]} entries
 * @returns {Batch}
 */
function makeBatch(token, kind, entries) {
  if (kind === 'reads' && token === null) return { token, kind, entries, bytes: readsBytes(entries) };
  const messages = [];
  for (const entry of entries) {
    if (entry.op === 'get') {
      messages.push({ op: 'get', path: entry.path });
    } else {
      messages.push({ op: 'replace', path: entry.path, value: entry.value });
      for (const leaf of entry.readBack) messages.push({ op: 'get', path: leaf });
    }
  }
  if (token !== null) messages.push({ op: 'get', path: `${TOKEN_PATH}${token}` });
  return { token, kind, entries, bytes: encode(messages) };
}

// Batches of one read by path, made once: the pages read the same leaves over and over.
// The device answers a request alone as it answers an array holding it.
/** @type {Map<string, Buffer>} */
const oneRead = new Map();
const ONE_READ_LIMIT = 1024;

/**
 * The bytes of a batch of reads without a token: the JSON text of their
 * messages, written out (the batch a GET makes).
 * @param {Entry[]} entries
 */
function readsBytes(entries) {
  if (entries.length === 1) {
    const { path } = entries[0];
    let bytes = oneRead.get(path);
    if (bytes === undefined) {
      // A lone request, not an array of one: the device reads that shape without its JSON parser.
      bytes = Buffer.from(`{"op":"get","path":${JSON.stringify(path)}}\x04`, 'utf8');
      if (oneRead.size >= ONE_READ_LIMIT) oneRead.clear();
      oneRead.set(path, bytes);
    }
    return bytes;
  }
  let text = '[';
  for (let i = 0; i < entries.length; i++) {
    text += `${i === 0 ? '' : ','}{"op":"get","path":${JSON.stringify(entries[i].path)}}`;
  }
  return Buffer.from(text + ']\x04', 'utf8');
}

class RequestWindow {
  /** @param {number} size requests sent and not answered at most */
  constructor(size) {
    this.size = size;
    /** @type {Entry[]} */
    this.queue = [];
    this.inflight = 0;
    // bytes sent whose batch the device has not read yet
    this.unacked = 0;
  }

  // Requests waiting or in flight.
  get busy() {
    return this.inflight + this.queue.length;
  }

  /** @param {Entry} entry */
  push(entry) {
    this.queue.push(entry);
  }

  /**
   * Requests to be sent again, alone with a token, before the others.
   * @param {Entry[]} entries
   */
  again(entries) {
    for (const entry of entries) {
      entry.alone = true;
      this.release(entry);
    }
    this.queue.unshift(...entries);
  }

  /**
   * A request no longer in flight; whether it was counted.
   * @param {Entry} entry
   */
  release(entry) {
    if (!entry.counted) return false;
    entry.counted = false;
    this.inflight = Math.max(0, this.inflight - 1);
    return true;
  }

  /**
   * Counts a batch as sent.
   * @param {Batch} batch
   */
  count(batch) {
    if (batch.token !== null) this.unacked += batch.bytes.length;
    for (const entry of batch.entries) {
      entry.sends += 1;
      entry.tokened = batch.token !== null;
      if (!entry.counted) {
        entry.counted = true;
        this.inflight += 1;
      }
    }
  }

  /**
   * A batch with a token the device has read.
   * @param {Batch} batch
   */
  acked(batch) {
    this.unacked = Math.max(0, this.unacked - batch.bytes.length);
  }

  // Forgets every request; those that waited, to be settled.
  clear() {
    const queued = this.queue;
    this.queue = [];
    this.unacked = 0;
    return queued;
  }

  /**
   * Takes what the window allows into batches, each counted and recorded in
   * `book` as it is made (what the reads before a write owe counts for it);
   * their bytes, or null when nothing goes.
   * @param {import('./answers.js').Answers} book
   * @returns {Buffer | null}
   */
  take(book) {
    /** @type {Buffer[]} */
    const out = [];
    /** @type {Entry[]} */
    let reads = [];
    /** @type {Entry[]} */
    const held = [];
    /** @type {Set<string>} */
    const heldLeaves = new Set();
    /** @param {Batch} batch */
    const send = (batch) => {
      this.count(batch);
      book.record(batch);
      out.push(batch.bytes);
    };
    // Reads are small and bounded by the window: no token, no byte count.
    const endReads = () => {
      if (reads.length === 0) return;
      send(makeBatch(null, 'reads', reads));
      reads = [];
    };
    while (this.queue.length > 0 && this.inflight + reads.length < this.size) {
      const entry = this.queue[0];
      if (entry.done) {
        this.queue.shift();
        continue;
      }
      if (this.takes(entry, heldLeaves, book) === 'read') {
        reads.push(entry);
        this.queue.shift();
        if (reads.length === READS_PER_BATCH) endReads();
        continue;
      }
      // The reads before it sent first: what they owe counts.
      endReads();
      if (this.takes(entry, heldLeaves, book) === 'hold') {
        this.queue.shift();
        held.push(entry);
        for (const leaf of leavesOf(entry)) heldLeaves.add(leaf);
        continue;
      }
      const batch = makeBatch(book.nextToken(), entry.op === 'get' ? 'reads' : 'replace', [entry]);
      if (this.unacked > 0 && this.unacked + batch.bytes.length > SEND_LIMIT) break;
      this.queue.shift();
      send(batch);
    }
    endReads();
    if (held.length > 0) this.queue.unshift(...held);
    if (out.length === 0) return null;
    return out.length === 1 ? out[0] : Buffer.concat(out);
  }

  /**
   * How a flush takes `entry`: in the batch of reads, alone in a batch of
   * its own, or not yet (it waits).
   * @param {Entry} entry
   * @param {Set<string>} heldLeaves the leaves of the requests waiting before it
   * @param {import('./answers.js').Answers} book
   * @returns {'read' | 'alone' | 'hold'}
   */
  takes(entry, heldLeaves, book) {
    const behindHeld = heldLeaves.size > 0 && leavesOf(entry).some((leaf) => heldLeaves.has(leaf));
    if (behindHeld) return 'hold';
    if (entry.op === 'get') return entry.alone ? 'alone' : 'read';
    return entry.readBack.some((leaf) => book.owes(leaf)) ? 'hold' : 'alone';
  }
}

export { RequestWindow, makeBatch, SEND_LIMIT };
