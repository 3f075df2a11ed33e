// The bytes of the device's answers a worker holds, from a read's start
// until its client has taken the answer, shared between the clients
// (peers.js says who one is) when they contest it: a client under its share
// (the room over the clients holding or waiting) makes room by ending the
// answers of one over its share that its client has not begun to take, and
// waits for them a bounded time (those of the clients holding least first,
// then, of one client, the latest first). Past half the room, a client
// over its share, beside another that has asked within SEEN_MS, waits for
// room within it: what it leaves is there for the other's next read.
// Whoever asks, an answer that stands still makes room too, those never
// read first. An answer whose client reads is never ended for another's. A
// request that finds no room and has no one over their share to wait for
// is refused at once.

import { Budget } from './guard.js';
import { HttpError } from './errors.js';

/**
 * @typedef {import('./connections.js').Connections} Connections
 * @typedef {import('node:net').Socket} Socket
 * @typedef {object} RoomOptions
 * @property {number} limit bytes held at most
 * @property {number} stillMs an answer standing still this long makes room
 * @property {number} waitMs a request that may wait for room waits this long at most, then 503
 * @property {number} waiters requests waiting at most; past it, the longest waiting of those of the client holding most: 503
 * @property {{ of: (sockets: Socket[], open?: Iterable<Socket>) => Map<Socket, string> }} peers who the clients are
 * @typedef {{ size: number, give: () => void, grow: (more: number) => void }} Hold what an answer holds:
 *   give gives it back (once), grow holds more bytes it turned out to need
 * @typedef {{ bytes: number, socket: Socket, since: number, turn: number, gone: () => void,
 *   resolve: (hold: Hold) => void, reject: (e: Error) => void }} Waiter
 * @typedef {{ hold: Hold, socket: Socket, peer: string, stillMs: number, read: boolean }} Held
 */

const FULL = 'too many answers waiting to be sent';
// An answer of a client over its share, never read and standing still this
// long, makes room for one under its share (a client that reads takes its
// first bytes within milliseconds).
const OVER_STILL_MS = 100;
// A client that has contested the room within this long still has its
// share kept (a reader's next read follows its last at once).
const SEEN_MS = 3000;

class AnswerRoom {
  /**
   * @param {Connections} connections
   * @param {RoomOptions} options
   */
  constructor(connections, { limit, stillMs, waitMs, waiters, peers }) {
    this.connections = connections;
    this.budget = new Budget(limit);
    this.stillMs = stillMs;
    this.waitMs = waitMs;
    this.maxWaiters = waiters;
    this.peers = peers;
    /** @type {Map<Hold, Socket>} the answers holding bytes, and their connections */
    this.holding = new Map();
    /** @type {Waiter[]} */
    this.waiting = [];
    this.turns = 0;
    /** @type {Map<string, number>} the clients seen contesting, and when last */
    this.seen = new Map();
    /** @type {() => void} called once no byte is held */
    this.onEmpty = () => {};
  }

  get used() {
    return this.budget.used;
  }

  get limit() {
    return this.budget.limit;
  }

  /**
   * Room for `bytes` of `socket`'s answer: resolves with its hold, or
   * rejects with 503.
   * @param {number} bytes
   * @param {Socket} socket
   * @returns {Promise<Hold>}
   */
  take(bytes, socket) {
    const room = this.fits(bytes, socket);
    if (room.fits && this.waiting.length === 0) return Promise.resolve(this.hold(bytes, socket));
    if (!room.fits && !room.mayWait) return Promise.reject(new HttpError(503, FULL));
    return new Promise((resolve, reject) => {
      const gone = () => this.leave(waiter, new HttpError(503, 'the connection closed'));
      /** @type {Waiter} */
      const waiter = { bytes, socket, since: this.connections.now(), turn: this.turns++, gone,
        resolve: (hold) => { socket.off('close', gone); resolve(hold); }, reject };
      this.waiting.push(waiter);
      socket.once('close', gone);
      if (this.waiting.length > this.maxWaiters) {
        const [last] = this.inTurn().slice(-1);
        this.leave(last, new HttpError(503, FULL));
      }
      this.pump();
    });
  }

  /**
   * @param {number} bytes
   * @param {Socket} socket
   * @returns {Hold}
   */
  hold(bytes, socket) {
    this.budget.force(bytes);
    /** @type {Hold} */
    const hold = {
      size: bytes,
      give: () => {
        if (!this.release(hold)) return;
        this.pump();
        if (this.budget.used === 0) this.onEmpty();
      },
      grow: (more) => {
        if (!this.holding.has(hold)) return;
        hold.size += more;
        this.budget.force(more);
      },
    };
    this.holding.set(hold, socket);
    return hold;
  }

  /**
   * Gives a hold's bytes back; whether it still held them.
   * @param {Hold} hold
   */
  release(hold) {
    if (!this.holding.delete(hold)) return false;
    this.budget.give(hold.size);
    return true;
  }

  /**
   * The clients of the answers held and of the requests waiting, and what
   * each holds.
   * @param {Socket[]} more sockets to know the clients of too
   */
  contest(more) {
    const sockets = [...new Set([...this.holding.values(), ...this.waiting.map((w) => w.socket), ...more])];
    const peerOf = this.peers.of(sockets, this.connections.open.keys());
    /** @type {Map<string, number>} */
    const heldBy = new Map();
    const now = this.connections.now();
    for (const peer of peerOf.values()) {
      heldBy.set(peer, 0);
      this.seen.set(peer, now);
    }
    for (const [peer, at] of this.seen) {
      if (now - at >= SEEN_MS) this.seen.delete(peer);
      else if (!heldBy.has(peer)) heldBy.set(peer, 0);
    }
    for (const [hold, socket] of this.holding) {
      const peer = /** @type {string} */ (peerOf.get(socket));
      heldBy.set(peer, /** @type {number} */ (heldBy.get(peer)) + hold.size);
    }
    return { peerOf, heldBy, share: this.budget.limit / heldBy.size };
  }

  /**
   * Whether `bytes` of `socket`'s answer fit, after ending the answers that
   * may make room for it.
   * @param {number} bytes
   * @param {Socket} socket
   */
  fits(bytes, socket) {
    const room = () => this.budget.used + bytes <= this.budget.limit;
    if (this.budget.used + bytes <= this.budget.limit / 2) return { fits: true, mayWait: true };
    const { peerOf, heldBy, share } = this.contest([socket]);
    const mine = /** @type {string} */ (peerOf.get(socket));
    const under = /** @type {number} */ (heldBy.get(mine)) + bytes <= share;
    if (room()) return { fits: under || heldBy.size === 1, mayWait: true };
    // It may wait for another client's answers over its share.
    const mayWait = under && [...heldBy].some(([peer, held]) => peer !== mine && held > share);
    /** @type {Held[]} */
    const ends = [];
    for (const [hold, held] of this.holding) {
      const peer = /** @type {string} */ (peerOf.get(held));
      const over = under && peer !== mine && /** @type {number} */ (heldBy.get(peer)) > share;
      const end = this.ending(hold, held, peer, over);
      if (end) ends.push(end);
    }
    // The client most over its share first, never read first, longest still first.
    ends.sort((a, b) => /** @type {number} */ (heldBy.get(b.peer)) - /** @type {number} */ (heldBy.get(a.peer))
      || Number(a.read) - Number(b.read) || b.stillMs - a.stillMs);
    for (const end of ends) {
      if (room()) break;
      this.release(end.hold);
      heldBy.set(end.peer, /** @type {number} */ (heldBy.get(end.peer)) - end.hold.size);
      this.connections.crowdOut(end.socket);
    }
    return { fits: room(), mayWait };
  }

  /**
   * Whether an answer makes room: when its client is not reading it, after
   * its time, or after OVER_STILL_MS for a client over its share (`over`).
   * @param {Hold} hold
   * @param {Socket} socket
   * @param {string} peer
   * @param {boolean} over
   * @returns {Held | null}
   */
  ending(hold, socket, peer, over) {
    const standing = this.connections.standing(socket);
    const stillMs = standing ? standing.stillMs : 0;
    const read = standing ? standing.read : false;
    const due = !!standing && stillMs >= this.stillMs;
    const idle = !!standing && !read && stillMs >= OVER_STILL_MS;
    return (over && idle) || due ? { hold, socket, peer, stillMs, read } : null;
  }

  /**
   * The requests waiting in their turn: of the clients holding least first,
   * then the latest first.
   */
  inTurn() {
    if (this.waiting.length < 2) return [...this.waiting];
    const { peerOf, heldBy } = this.contest([]);
    const held = (/** @type {Waiter} */ w) => /** @type {number} */ (heldBy.get(/** @type {string} */ (peerOf.get(w.socket))));
    return [...this.waiting].sort((a, b) => held(a) - held(b) || b.turn - a.turn);
  }

  // The waiting requests in their turn, as far as the room goes; those past their wait: 503.
  pump() {
    for (let next = this.inTurn()[0]; next; next = this.inTurn()[0]) {
      const room = this.fits(next.bytes, next.socket);
      if (room.fits) {
        this.waiting.splice(this.waiting.indexOf(next), 1);
        next.resolve(this.hold(next.bytes, next.socket));
      } else if (!room.mayWait) {
        // Known now, and with no one over their share to wait for.
        this.leave(next, new HttpError(503, FULL));
      } else {
        break;
      }
    }
    const now = this.connections.now();
    for (const waiter of [...this.waiting]) {
      if (now - waiter.since >= this.waitMs) this.leave(waiter, new HttpError(503, FULL));
    }
  }

  /**
   * @param {Waiter} waiter
   * @param {Error} why
   */
  leave(waiter, why) {
    const at = this.waiting.indexOf(waiter);
    if (at < 0) return;
    this.waiting.splice(at, 1);
    waiter.socket.off('close', waiter.gone);
    waiter.reject(why);
  }
}

export { AnswerRoom, FULL };
