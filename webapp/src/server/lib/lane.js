// The lane for large reads: a second connection to the device, opened when
// a large read comes and closed once unused for a while, so that large
// answers do not hold up the small ones behind them. It takes another
// client's place at the device, or none: refused (every place taken), the
// reads go over the main connection, and no lane is tried for a while.

import { Link } from './link.js';
import { BridgeError, errorFrame } from './errors.js';

// No lane is tried for this long after the device refused one.
const REFUSED_MS = 5000;

/**
 * @typedef {object} LaneOptions
 * @property {import('./link.js').LinkOptions} link the connection's options (window and retry are the lane's)
 * @property {number} limit large reads waiting at most (503 above)
 * @property {number} idleMs closed after this long unused
 * @property {(error: unknown) => void} fault
 * @property {() => void} changed opened or closed
 */

class Lane {
  /** @param {LaneOptions} options */
  constructor({ link, limit, idleMs, fault, changed }) {
    this.options = link;
    this.limit = limit;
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
   * @returns {Promise<import('./frames.js').Frame>}
   */
  async read(lane, request, main) {
    if (this.users >= this.limit) {
      throw new BridgeError(503, errorFrame('too many large reads waiting for the device'));
    }
    this.users += 1;
    clearTimeout(this.timer);
    try {
      await lane.ready;
      // Refused (the device's clients are all taken): the main connection.
      if (!lane.up) return await main.submit(request);
      return await lane.submit(request);
    } finally {
      this.users -= 1;
      if (lane === this.link && this.users === 0) this.timer = setTimeout(() => this.close(), this.idleMs);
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
