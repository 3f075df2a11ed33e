// The room of the device's large answers a worker holds. Its rules, their
// thresholds and what each protects are rows of the server's limits table
// (lib/limits.js: answerRoom, answerSmall, answerStall, answerWaitMs). A
// client is its connection, and nothing here names one otherwise. An answer
// makes room for another once it has stood still for the stall, whatever
// its client took of it before: the connections' rule for places too
// (lib/connections.js). Reads of one item that wait for room together are
// answered together: one read of the device, one answer held, handed on to
// one a turn.

import { HttpError } from './errors.js';

/**
 * @typedef {import('node:net').Socket} Socket
 * @typedef {import('./frames.js').Frame} Frame
 * @typedef {object} RoomConnections what the room asks of the connections
 * @property {(socket: Socket) => number | null} stillFor how long the system has taken none of a
 *   connection's answer while some of it waited (null: the connection is not served)
 * @property {(socket: Socket) => void} crowdOut ends a connection for another's answer
 * @typedef {object} Timers
 * @property {(run: () => void, ms: number) => unknown} set
 * @property {(timer: unknown) => void} clear
 * @typedef {object} RoomOptions
 * @property {number} limit bytes of large answers held at most
 * @property {number} small an answer expected at most this large takes no room
 * @property {number} stallMs an answer standing still this long makes room
 * @property {number} waitMs a read that finds no room waits this long at most
 * @property {Timers} [timers]
 * @typedef {object} Share a connection's part in an answer held
 * @property {() => void} give its connection is done with the answer (once)
 * @property {(bytes: number) => void} atLeast the answer came this large: it holds that
 * @typedef {{ share: Share, frame: Frame }} Answered
 * @typedef {object} Hold an answer held: its bytes, the connections it is written to
 * @property {number} size
 * @property {Set<Socket>} sockets
 * @typedef {object} Member a read waiting for room
 * @property {Socket} socket
 * @property {unknown} timer
 * @property {() => void} gone
 * @property {(answered: Answered) => void} resolve
 * @property {(e: unknown) => void} reject
 * @typedef {object} Group the reads of one item waiting for room, in the order they came
 * @property {string | null} key
 * @property {number} bytes
 * @property {() => Promise<Frame>} fetch
 * @property {Member[]} members
 */

const FULL = 'too many answers waiting to be sent';

// A look runs once the loop has taken the I/O that waited: after the worker
// itself stood still on a loaded machine, an answer its client took meanwhile
// is seen moving, never ended as still.
/** @typedef {{ timeout: ReturnType<typeof setTimeout>, immediate: ReturnType<typeof setImmediate> | null }} RealTimer */
/** @type {Timers} */
const REAL_TIMERS = {
  set: (run, ms) => {
    /** @type {RealTimer} */
    const timer = { timeout: setTimeout(() => { timer.immediate = setImmediate(run).unref(); }, ms).unref(), immediate: null };
    return timer;
  },
  clear: (timer) => {
    if (!timer) return;
    const { timeout, immediate } = /** @type {RealTimer} */ (timer);
    clearTimeout(timeout);
    if (immediate) clearImmediate(immediate);
  },
};

class AnswerRoom {
  /**
   * @param {RoomConnections} connections
   * @param {RoomOptions} options
   */
  constructor(connections, { limit, small, stallMs, waitMs, timers = REAL_TIMERS }) {
    this.connections = connections;
    this.limit = limit;
    this.small = small;
    this.stallMs = stallMs;
    this.waitMs = waitMs;
    this.timers = timers;
    this.used = 0;
    // The most held at once since the last look at it (the collection's threshold).
    this.peak = 0;
    /** @type {Set<Hold>} */
    this.holding = new Set();
    /** @type {Group[]} in the order they came */
    this.waiting = [];
    /** @type {unknown} the next look at the answers standing still, while a read waits */
    this.look = null;
    // Whether that look is the one at once after a pump that was no look.
    this.soon = false;
    // Since the start: reads given room after a wait, refused after it, answers ended to make room.
    this.counts = { waited: 0, refused: 0, ended: 0 };
    /** @type {() => void} called once no byte is held */
    this.onEmpty = () => {};
  }

  // Reads waiting for room.
  get waiters() {
    return this.waiting.reduce((n, group) => n + group.members.length, 0);
  }

  /**
   * `socket`'s read of `bytes` expected: `fetch` asks the device once its
   * answer has room (once for the reads of one `key` that wait together).
   * Resolves with its share of the answer held and the device's frame, or
   * rejects: 503 when no room came in time, or what `fetch` rejected with.
   * @param {number} bytes
   * @param {Socket} socket
   * @param {string | null} key the item read: reads of one key waiting together are answered together
   * @param {() => Promise<Frame>} fetch
   * @returns {Promise<Answered>}
   */
  read(bytes, socket, key, fetch) {
    if (bytes <= this.small) {
      const hold = { size: 0, sockets: new Set([socket]) };
      const share = this.share(hold, socket);
      return fetch().then((frame) => ({ share, frame }), (e) => { share.give(); throw e; });
    }
    return new Promise((resolve, reject) => {
      if (this.waiting.length === 0 && this.fits(bytes)) {
        this.admit({ key, bytes, fetch, members: [] }, [{ socket, resolve, reject }]);
        return;
      }
      let group = key === null ? undefined : this.waiting.find((g) => g.key === key);
      if (!group) {
        group = { key, bytes, fetch, members: [] };
        this.waiting.push(group);
      }
      const joined = group;
      /** @type {Member} */
      const member = { socket, resolve, reject, timer: null,
        gone: () => this.leave(joined, member, new HttpError(503, 'the connection closed')) };
      member.timer = this.timers.set(() => {
        this.counts.refused += 1;
        this.leave(joined, member, new HttpError(503, FULL, { 'Retry-After': String(Math.ceil(this.waitMs / 1000)) }));
      }, this.waitMs);
      socket.once('close', member.gone);
      group.members.push(member);
      this.pump();
    });
  }

  /** @param {number} bytes */
  fits(bytes) {
    // One larger than the whole room goes alone.
    return this.used + bytes <= this.limit || this.used === 0;
  }

  /**
   * Holds a group's answer for its members and asks the device; the
   * members get their shares once the answer has come, a few a turn.
   * @param {Group} group
   * @param {{ socket: Socket, resolve: (answered: Answered) => void, reject: (e: unknown) => void }[]} members
   */
  admit(group, members) {
    /** @type {Hold} */
    const hold = { size: group.bytes, sockets: new Set(members.map((m) => m.socket)) };
    this.used += hold.size;
    this.peak = Math.max(this.peak, this.used);
    this.holding.add(hold);
    const shares = members.map((m) => this.share(hold, m.socket));
    group.fetch().then((frame) => {
      let next = 0;
      // An answer shared by many reads is handed on to one a turn of the
      // loop: its first writes go out at the end of the turn that handed it
      // on, so hundreds in one turn (as a time budget over the hand-out let
      // through) held every other client 14-19 ms.
      const one = () => {
        members[next].resolve({ share: shares[next], frame });
        next += 1;
        if (next < members.length) setImmediate(one);
      };
      if (members.length > 0) one();
    }, (e) => {
      members.forEach((m, n) => {
        shares[n].give();
        m.reject(e);
      });
    });
  }

  /**
   * @param {Hold} hold
   * @param {Socket} socket
   * @returns {Share}
   */
  share(hold, socket) {
    let given = false;
    return {
      give: () => {
        if (given) return;
        given = true;
        hold.sockets.delete(socket);
        if (hold.sockets.size === 0 && this.release(hold)) {
          this.pump();
          if (this.used === 0) this.onEmpty();
        }
      },
      atLeast: (bytes) => {
        // A small answer that came large holds what it is.
        if (given || bytes <= hold.size || (hold.size === 0 && bytes <= this.small)) return;
        if (hold.size === 0) this.holding.add(hold);
        else if (!this.holding.has(hold)) return;
        this.used += bytes - hold.size;
        hold.size = bytes;
        this.peak = Math.max(this.peak, this.used);
      },
    };
  }

  /**
   * Gives a hold's bytes back; whether it still held them.
   * @param {Hold} hold
   */
  release(hold) {
    if (!this.holding.delete(hold)) return false;
    this.used -= hold.size;
    return true;
  }

  // The groups waiting, in the order they came, as far as the room goes.
  // Answers are ended for room only at a look (`looking`), never in the
  // midst of the I/O that brought a read or a release: there a client's
  // takes may not all be seen yet.
  pump(looking = false) {
    if (looking) this.soon = false;
    // A look at once already coming stays: reads and releases that follow it
    // never put it off (a steady stream of them would, for ever).
    if (!this.soon) {
      this.timers.clear(this.look);
      this.look = null;
    }
    while (this.waiting.length > 0) {
      const next = this.waiting[0];
      if (!this.fits(next.bytes) && !(looking && this.makeRoom(next.bytes))) break;
      this.waiting.shift();
      for (const member of next.members) {
        this.timers.clear(member.timer);
        member.socket.off('close', member.gone);
      }
      this.counts.waited += next.members.length;
      this.admit(next, next.members);
    }
    if (this.waiting.length > 0) this.lookAgain(looking);
  }

  /**
   * How long the answer has stood still for every connection it is written
   * to (0 while one takes it or has nothing of it waiting); null when one
   * is not served.
   * @param {Hold} hold
   */
  stillFor(hold) {
    let still = Infinity;
    for (const socket of hold.sockets) {
      const stillMs = this.connections.stillFor(socket);
      if (stillMs === null) return null;
      still = Math.min(still, stillMs);
    }
    return still === Infinity ? null : still;
  }

  /**
   * Ends the answers that have stood still longest, of those past the
   * stall, as many as make room for `bytes`; whether that did.
   * @param {number} bytes
   */
  makeRoom(bytes) {
    /** @type {{ hold: Hold, stillMs: number }[]} */
    const still = [];
    let freed = 0;
    for (const hold of this.holding) {
      const stillMs = this.stillFor(hold);
      if (stillMs !== null && stillMs >= this.stallMs) {
        still.push({ hold, stillMs });
        freed += hold.size;
      }
    }
    if (this.used - freed + bytes > this.limit && this.used - freed > 0) return false;
    still.sort((a, b) => b.stillMs - a.stillMs);
    for (const { hold } of still) {
      if (this.fits(bytes)) break;
      this.release(hold);
      this.counts.ended += 1;
      for (const socket of hold.sockets) this.connections.crowdOut(socket);
    }
    return true;
  }

  // While a read waits: a look at once after a pump that was no look, else
  // once the next answer standing still may have stood its time (after a stall
  // at the latest: one the device was still answering may be written by then).
  /** @param {boolean} looked */
  lookAgain(looked) {
    if (!looked) {
      if (!this.soon) {
        this.soon = true;
        this.look = this.timers.set(() => this.pump(true), 0);
      }
      return;
    }
    let soonest = this.stallMs;
    for (const hold of this.holding) {
      const stillMs = this.stillFor(hold);
      if (stillMs !== null && stillMs < this.stallMs) soonest = Math.min(soonest, this.stallMs - stillMs);
    }
    this.look = this.timers.set(() => this.pump(true), soonest);
  }

  /**
   * @param {Group} group
   * @param {Member} member
   * @param {Error} why
   */
  leave(group, member, why) {
    const at = group.members.indexOf(member);
    if (at < 0) return;
    group.members.splice(at, 1);
    this.timers.clear(member.timer);
    member.socket.off('close', member.gone);
    member.reject(why);
    if (group.members.length === 0) {
      const index = this.waiting.indexOf(group);
      if (index >= 0) this.waiting.splice(index, 1);
      // The group behind it may fit.
      if (index === 0) this.pump();
    }
    if (this.waiting.length === 0) {
      this.timers.clear(this.look);
      this.look = null;
      this.soon = false;
    }
  }

  stats() {
    return { bytes: this.used, answers: this.holding.size, waiting: this.waiters, ...this.counts };
  }
}

export { AnswerRoom, FULL, REAL_TIMERS };
