// The lane for large reads: a second connection to the device, opened when
// a large read comes and closed once unused for a while, so that large
// answers do not hold up the small ones behind them. It takes another
// client's place at the device, or none: refused (every place taken), the
// reads go over the main connection, and no lane is tried for a while.
// At most `limit` large reads are at the device at once; the others wait
// their turn, a connection's after another's (each connection in turn, the
// reads of one in the order it asked), for `waitMs` at most: then 503.

import { Link } from './link.js';
import { BridgeError, errorFrame } from './errors.js';
import { LIMITS } from './limits.js';

// No lane is tried for this long after the device refused one.
const REFUSED_MS = 5000;

/**
 * @typedef {object} LaneOptions
 * @property {import('./link.js').LinkOptions} link the connection's options (window and retry are the lane's)
 * @property {number} limit large reads at the device at once at most
 * @property {number} [waitMs] a read waits this long at most for its turn (503 after it)
 * @property {number} idleMs closed after this long unused
 * @property {(error: unknown) => void} fault
 * @property {() => void} changed opened or closed
 */

/** @typedef {{ go: () => void, gone: () => void }} Turn a read waiting for its turn */

class Lane {
  /** @param {LaneOptions} options */
  constructor({ link, limit, waitMs = LIMITS.placeWaitMs, idleMs, fault, changed }) {
    this.options = link;
    this.limit = limit;
    this.waitMs = waitMs;
    /** @type {Map<unknown, Turn[]>} by connection, the one longest without a turn first: the reads waiting */
    this.turns = new Map();
    this.waiting = 0;
    this.idleMs = idleMs;
    this.fault = fault;
    this.changed = changed;
    /** @type {Link | null} */
    this.link = null;
    this.users = 0;
    /** @type {ReturnType<typeof setTimeout> | undefined} */
    this.timer = undefined;
    this.refusedUntil = 0;
  }

  // The lane's connection, opened when needed; null while the device refused it lately.
  open() {
    if (this.link) return this.link;
    if (Date.now() < this.refusedUntil) return null;
    const lane = new Link({ ...this.options, window: 1, queueLimit: this.limit, retry: false, name: 'lane' });
    lane.ready = new Promise((resolve) => {
      lane.once('up', resolve);
      lane.once('closed', resolve);
    });
    lane.on('closed', (wasUp) => {
      if (!wasUp) this.refusedUntil = Date.now() + REFUSED_MS;
      if (this.link === lane) {
        this.link = null;
        clearTimeout(this.timer);
        this.changed();
      }
    });
    lane.on('fault', this.fault);
    this.link = lane;
    lane.start();
    this.changed();
    return lane;
  }

  /**
   * A large read on `lane` (over `main` when the device refused the lane).
   * @param {Link} lane
   * @param {import('./window.js').Request} request
   * @param {Link} main
   * @param {unknown} [who] the connection the read is for (turns go round the connections)
   * @returns {Promise<import('./frames.js').Frame>}
   */
  async read(lane, request, main, who = null) {
    // A turn at once, unless others wait for theirs (next() counts the read it lets go).
    if (this.users < this.limit && this.waiting === 0) this.users += 1;
    else await this.turn(who);
    clearTimeout(this.timer);
    try {
      await lane.ready;
      // Refused (the device's clients are all taken): the main connection.
      if (!lane.up) return await main.submit(request);
      return await lane.submit(request);
    } finally {
      this.users -= 1;
      this.next();
      if (lane === this.link && this.users === 0) this.timer = setTimeout(() => this.close(), this.idleMs);
    }
  }

  /**
   * Waits for a turn at the device for a read of `who` (a connection; null: none named).
   * @param {unknown} who
   * @returns {Promise<void>}
   */
  turn(who) {
    return new Promise((resolve, reject) => {
      let queue = this.turns.get(who);
      if (!queue) {
        queue = [];
        this.turns.set(who, queue);
      }
      const mine = queue;
      this.waiting += 1;
      const timer = setTimeout(() => {
        const at = mine.indexOf(go);
        if (at < 0) return;
        mine.splice(at, 1);
        this.waiting -= 1;
        if (mine.length === 0 && this.turns.get(who) === mine) this.turns.delete(who);
        reject(new BridgeError(503, errorFrame(`no turn at the device within ${this.waitMs / 1000} s: `
          + `${this.limit} large reads were at the device and ${this.waiting} more waiting`)));
      }, this.waitMs);
      /** @type {Turn} */
      const go = {
        go: () => {
          clearTimeout(timer);
          resolve(undefined);
        },
        gone: () => {
          clearTimeout(timer);
          reject(new BridgeError(503, errorFrame('the connection closed')));
        },
      };
      mine.push(go);
      this.next();
    });
  }

  // A read left the device: the next connection's turn (it goes to the back of the line).
  next() {
    while (this.users < this.limit) {
      const first = this.turns.entries().next();
      if (first.done) return;
      const [who, queue] = first.value;
      this.turns.delete(who);
      const turn = /** @type {Turn} */ (queue.shift());
      if (queue.length > 0) this.turns.set(who, queue);
      this.waiting -= 1;
      // A read for a connection that has closed is not asked.
      if (who && /** @type {{ destroyed?: boolean }} */ (who).destroyed) {
        turn.gone();
        continue;
      }
      // Its place is taken now, before another read can come between.
      this.users += 1;
      turn.go();
    }
  }

  close() {
    clearTimeout(this.timer);
    const lane = this.link;
    if (!lane) return;
    this.link = null;
    lane.close();
    this.changed();
  }
}

export { Lane };
