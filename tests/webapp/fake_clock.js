// A clock and its timers that a test moves: timers run in the order they
// fall due, each at its time.

class FakeClock {
  /** @param {number} [at] */
  constructor(at = 1e6) {
    this.at = at;
    /** @type {Set<{ due: number, run: () => void }>} */
    this.timers = new Set();
    this.now = () => this.at;
    /**
     * @param {() => void} run
     * @param {number} ms
     */
    this.set = (run, ms) => {
      const timer = { due: this.at + Math.max(0, ms), run };
      this.timers.add(timer);
      return timer;
    };
    /** @param {unknown} timer */
    this.clear = (timer) => { this.timers.delete(/** @type {any} */ (timer)); };
  }

  /** @param {number} ms */
  advance(ms) {
    const end = this.at + ms;
    for (;;) {
      let next = null;
      for (const timer of this.timers) if (timer.due <= end && (!next || timer.due < next.due)) next = timer;
      if (!next) break;
      this.timers.delete(next);
      this.at = Math.max(this.at, next.due);
      next.run();
    }
    this.at = end;
  }
}

export { FakeClock };
