// Work for many connections at once (an answer handed out to its reads,
// its parts passed on to them, connections ended for room), a few a turn:
// each turn of the event loop spends about LIMITS.turnMs on it, and the
// rest waits for the next turns, after the I/O that came meanwhile.

import { LIMITS } from './limits.js';

class Turns {
  /**
   * @param {() => number} [now] milliseconds
   * @param {(run: () => void) => void} [later] runs `run` on the next turn
   * @param {number} [ms]
   */
  constructor(now = () => performance.now(), later = (run) => { setImmediate(run); }, ms = LIMITS.turnMs) {
    this.now = now;
    this.later = later;
    this.ms = ms;
    /** @type {Set<() => void>} in the order given; one given again before its turn runs once */
    this.jobs = new Set();
    this.running = false;
  }

  /**
   * Runs `job` in its turn (never at once: in a microtask at the soonest).
   * @param {() => void} job
   */
  add(job) {
    this.jobs.add(job);
    if (this.running) return;
    this.running = true;
    queueMicrotask(() => this.turn());
  }

  // Each job runs in a microtask after the one before: what a job starts
  // in its own microtasks (a read's first writes) counts in its turn.
  turn() {
    const until = this.now() + this.ms;
    /** @param {boolean} first */
    const next = (first) => {
      const [job] = this.jobs;
      if (job === undefined) {
        this.running = false;
        return;
      }
      if (!first && this.now() >= until) {
        this.later(() => this.turn());
        return;
      }
      this.jobs.delete(job);
      job();
      queueMicrotask(() => next(false));
    };
    next(true);
  }
}

// The worker's own, for what has no clock of its own.
const TURNS = new Turns();

export { Turns, TURNS };
