// The room of the device's large answers a worker holds. Its rules, their
// thresholds and what each protects are rows of the server's limits table
// (lib/limits.js: answerRoom, answerSmall, answerStall, answerLongMs,
// answerWaitMs). A client is its connection, and nothing here names one
// otherwise. An answer makes room for a read that waits once it has stood
// still for the stall, whatever its client took of it before, and, when
// those are not enough, once it has been under way past answerLongMs (its
// client reads it slowly): the connections' rule for places too
// (lib/connections.js). A crowd that reads slowly holds the room no longer
// than that; one that reads fast gives it back as fast. Reads of one item
// that wait for room together are answered together: one read of the
// device, one answer held, handed on to one a turn. Refusals are logged at
// most once a minute with their count.
//
// An answer's bytes stay counted after its last byte went out, until the
// worker collects its garbage (collect): a large buffer the loop drops is
// given back only by a collection, and a worker that allocates little else
// between reads makes none by itself (8 readers of a compressed 10.9 MiB
// answer held gigabytes of dropped buffers). A read that finds no room has
// the garbage collected first when that makes its room, then, at the look
// that follows, the forms kept for others (keep()) dropped.

import { HttpError, Refusals } from './errors.js';

/**
 * @typedef {import('node:net').Socket} Socket
 * @typedef {import('./frames.js').Frame} Frame
 * @typedef {object} RoomConnections what the room asks of the connections
 * @property {(socket: Socket) => number | null} stillFor how long the system has taken none of a
 *   connection's answer while some of it waited (null: the connection is not served)
 * @property {(socket: Socket) => number | null} underWayFor how long a connection's answer has been
 *   under way (null: not served, or its answer not begun)
 * @property {(socket: Socket, rule?: 'crowded' | 'outlasted') => void} crowdOut ends a connection for another's answer
 * @typedef {object} Timers
 * @property {(run: () => void, ms: number) => unknown} set
 * @property {(timer: unknown) => void} clear
 * @typedef {object} RoomOptions
 * @property {number} limit bytes of large answers held at most
 * @property {number} small an answer expected at most this large takes no room
 * @property {number} stallMs an answer standing still this long makes room
 * @property {number} longMs an answer under way this long makes room when those standing still do not
 * @property {number} waitMs a read that finds no room waits this long at most
 * @property {Timers} [timers]
 * @property {() => number} [now] the clock of the refusals' log
 * @property {(line: string) => void} [log]
 * @property {(() => void) | null} [collect] collects the garbage now (null: a dropped answer is given back at once)
 * @typedef {object} Share a connection's part in an answer held
 * @property {() => void} give its connection is done with the answer (once)
 * @property {(bytes: number) => void} atLeast the answer came this large: it holds that
 * @property {(bytes: number) => void} add the answer made this many bytes more (its compression): it holds them too
 * @property {(bytes: number) => void} only its connection is sent this many bytes of it instead (a form kept for
 *   others): the rest is dropped, unless another connection is sent the same answer
 * @typedef {object} Kept bytes kept for later reads, no connection's: dropped when a read needs their room
 * @property {(bytes: number) => void} add
 * @property {() => void} give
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
 * @property {number} since when the first of them came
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
  constructor(connections, { limit, small, stallMs, longMs, waitMs, timers = REAL_TIMERS, now = () => Date.now(), log = () => {},
    collect = null }) {
    this.connections = connections;
    this.limit = limit;
    this.small = small;
    this.stallMs = stallMs;
    this.longMs = longMs;
    this.waitMs = waitMs;
    this.timers = timers;
    this.refusals = new Refusals('large read', log, now);
    this.now = now;
    this.used = 0;
    this.collect = collect;
    // Of those, the bytes dropped since the last collection, and those kept for later reads.
    this.litter = 0;
    this.keptBytes = 0;
    /** @type {Map<{ size: number }, () => void>} what is kept, in the order it came, and how to drop it */
    this.kept = new Map();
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
    // Since the start: reads given room after a wait, refused after it, answers ended to make room
    // (those standing still, and those under way past longMs).
    this.counts = { waited: 0, refused: 0, ended: 0, outlasted: 0, collected: 0 };
    /** @type {() => void} called once no answer is held (what was dropped or kept may still be counted) */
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
        this.admit({ key, bytes, fetch, members: [], since: 0 }, [{ socket, resolve, reject }]);
        return;
      }
      let group = key === null ? undefined : this.waiting.find((g) => g.key === key);
      if (!group) {
        group = { key, bytes, fetch, members: [], since: this.now() };
        this.waiting.push(group);
      }
      const joined = group;
      /** @type {Member} */
      const member = { socket, resolve, reject, timer: null,
        gone: () => this.leave(joined, member, new HttpError(503, 'the connection closed')) };
      member.timer = this.timers.set(() => {
        this.counts.refused += 1;
        const words = `${FULL}: the answers held fill the room (${this.used} bytes of ${this.limit}) `
          + `and none stood still for ${this.stallMs / 1000} s nor was under way for ${this.longMs / 1000} s within the ${this.waitMs / 1000} s it waited`;
        this.refusals.add(words);
        this.leave(joined, member, new HttpError(503, words, { 'Retry-After': String(Math.ceil(this.waitMs / 1000)) }));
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
   * Makes room for `bytes` without ending an answer: the garbage collected,
   * and at a look (`looking`) once the read has waited for the stall, what
   * is kept dropped, the oldest first; whether it fits. What is kept stays
   * while the answers under way may still give room back (their forms made,
   * they hold only what they send).
   * @param {number} bytes
   * @param {boolean} looking
   * @param {number} since when the read began to wait
   */
  clear(bytes, looking, since) {
    if (this.fits(bytes)) return true;
    if (looking && this.now() - since >= this.stallMs) {
      for (const [item, drop] of this.kept) {
        if (this.used - this.litter + bytes <= this.limit) break;
        this.unkeep(item);
        drop();
      }
    }
    if (this.used - this.litter + bytes <= this.limit || this.used === this.litter) this.sweep();
    return this.fits(bytes);
  }

  // Collects the garbage, and gives its bytes back; whether there was any.
  sweep() {
    if (this.litter === 0) return false;
    if (this.collect) this.collect();
    this.counts.collected += 1;
    this.used -= this.litter;
    this.litter = 0;
    return true;
  }

  // Gives the garbage's bytes back uncollected (left to the collector's own pace).
  forget() {
    this.used -= this.litter;
    this.litter = 0;
  }

  /**
   * Bytes kept for later reads (a compressed form), counted until given
   * back or dropped for a read's room (`drop` is told so).
   * @param {number} bytes
   * @param {() => void} drop
   * @returns {Kept}
   */
  keep(bytes, drop) {
    const item = { size: 0 };
    this.kept.set(item, drop);
    const kept = {
      add: (/** @type {number} */ more) => {
        if (!this.kept.has(item)) return;
        item.size += more;
        this.keptBytes += more;
        this.used += more;
        this.peak = Math.max(this.peak, this.used);
      },
      give: () => this.unkeep(item),
    };
    kept.add(bytes);
    return kept;
  }

  /** @param {{ size: number }} item */
  unkeep(item) {
    if (!this.kept.delete(item)) return;
    this.keptBytes -= item.size;
    this.drop(item.size);
  }

  // Drops whatever is kept (once no answer has been asked for a while).
  dropKept() {
    for (const [item, drop] of this.kept) {
      this.unkeep(item);
      drop();
    }
  }

  /**
   * Bytes no longer used: counted until the next collection, or given back
   * at once without one.
   * @param {number} bytes
   */
  drop(bytes) {
    if (this.collect) this.litter += bytes;
    else this.used -= bytes;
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
        if (hold.sockets.size > 0 || hold.size === 0) return;
        if (this.release(hold)) this.pump();
        // The last of a large answer gone (given now, or ended for room before): none may be held.
        if (this.holding.size === 0) this.onEmpty();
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
      only: (bytes) => {
        if (given || hold.sockets.size !== 1 || !this.holding.has(hold) || bytes >= hold.size) return;
        this.drop(hold.size - bytes);
        hold.size = bytes;
      },
      add: (bytes) => {
        if (given || bytes <= 0) return;
        if (hold.size === 0) this.holding.add(hold);
        else if (!this.holding.has(hold)) return;
        this.used += bytes;
        hold.size += bytes;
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
    this.drop(hold.size);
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
      if (!this.clear(next.bytes, looking, next.since) && !(looking && this.makeRoom(next.bytes))) break;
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
   * How long the answer has been under way for every connection it is
   * written to (the least of them); null when one is not served or has not begun it.
   * @param {Hold} hold
   */
  underWayFor(hold) {
    let least = Infinity;
    for (const socket of hold.sockets) {
      const ms = this.connections.underWayFor(socket);
      if (ms === null) return null;
      least = Math.min(least, ms);
    }
    return least === Infinity ? null : least;
  }

  /**
   * Ends the answers that have stood still longest, of those past the
   * stall, then those under way longest, of those past longMs, as many as
   * make room for `bytes`; whether that did.
   * @param {number} bytes
   */
  makeRoom(bytes) {
    /** @type {{ hold: Hold, ms: number }[]} */
    const still = [];
    /** @type {{ hold: Hold, ms: number }[]} */
    const long = [];
    let freed = 0;
    for (const hold of this.holding) {
      const stillMs = this.stillFor(hold);
      if (stillMs !== null && stillMs >= this.stallMs) {
        still.push({ hold, ms: stillMs });
        freed += hold.size;
        continue;
      }
      const underWay = this.underWayFor(hold);
      if (underWay !== null && underWay >= this.longMs) {
        long.push({ hold, ms: underWay });
        freed += hold.size;
      }
    }
    freed += this.litter;
    if (this.used - freed + bytes > this.limit && this.used - freed > 0) return false;
    const order = (/** @type {{ hold: Hold, ms: number }[]} */ list) => list.sort((a, b) => b.ms - a.ms);
    for (const [list, rule] of /** @type {const} */ ([[order(still), 'crowded'], [order(long), 'outlasted']])) {
      for (const { hold } of list) {
        if (this.used - this.litter + bytes <= this.limit) break;
        this.release(hold);
        this.counts.ended += 1;
        if (rule === 'outlasted') this.counts.outlasted += 1;
        for (const socket of hold.sockets) this.connections.crowdOut(socket, rule);
      }
    }
    this.sweep();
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
      const underWay = this.underWayFor(hold);
      if (underWay !== null && underWay < this.longMs) soonest = Math.min(soonest, this.longMs - underWay);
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
    const { collected, ...counts } = this.counts;
    return { bytes: this.used, answers: this.holding.size, waiting: this.waiters, ...counts };
  }

  // Of the bytes counted, those dropped since the last collection and those kept; the collections it asked.
  memory() {
    return { dropped: this.litter, kept: this.keptBytes, collected: this.counts.collected };
  }
}

export { AnswerRoom, FULL, REAL_TIMERS };
