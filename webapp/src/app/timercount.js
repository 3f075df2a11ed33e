// A timer's count as the device keeps it, followed from what the device
// publishes: the timer's kind, its countdown duration, the start, pause and
// stop requests it takes and the state it reports. The device does not
// publish the time it shows (it stays inside it, drawn in the timer's
// picture); it counts as here: a countdown's rest at its last pause less
// the whole seconds run since its last start, a stopwatch's time at its last
// pause plus the whole seconds run since. The web server follows every timer
// from the device's start (GET /api/timers), the pages from what they see.
// Times are milliseconds of a monotonic clock given by the caller.

/** @typedef {import('./types.js').Value} Value */

const COUNTDOWN = 'COUNTDOWN';

export class TimerCount {
  /**
   * @param {Value} type the timer's kind
   * @param {Value} duration a countdown's duration, in seconds
   */
  constructor(type, duration) {
    this.type = String(type || '');
    this.duration = Number(duration) || 0;
    this.stopped = true;
    this.start = 0;
    /** the rest at the last pause (a countdown), the time run before it (a stopwatch), ms */
    this.kept = this.type === COUNTDOWN ? this.duration * 1000 : 0;
    // False while it runs since before it was followed: its time is unknown.
    this.known = true;
  }

  get countdown() { return this.type === COUNTDOWN; }

  /** @param {number} now */
  run(now) {
    this.start = now;
    this.stopped = false;
  }

  /** @param {number} now */
  pause(now) {
    if (this.stopped) return;
    this.stopped = true;
    const gone = now - this.start;
    this.kept = this.countdown ? Math.max(0, this.kept - gone) : this.kept + gone;
  }

  reset() {
    this.stopped = true;
    this.kept = this.countdown ? this.duration * 1000 : 0;
    this.known = true;
  }

  // A new duration sets the countdown back to it, running on if it ran.
  /**
   * @param {Value} seconds
   * @param {number} now
   */
  setDuration(seconds, now) {
    this.duration = Number(seconds) || 0;
    if (!this.countdown) return;
    const running = !this.stopped;
    this.stopped = true;
    this.kept = this.duration * 1000;
    this.known = true;
    if (running) this.run(now);
  }

  // A request the device took (its value turned true).
  /**
   * @param {string} name "xStart", "xPause" or "xStop"
   * @param {number} now
   */
  request(name, now) {
    if (name === 'xStart') this.run(now);
    else if (name === 'xPause') this.pause(now);
    else if (name === 'xStop') this.reset();
  }

  // The state the device reports; it sets right a request not seen.
  /**
   * @param {Value} state
   * @param {number} now
   */
  state(state, now) {
    if (state === 'RUNNING' && this.stopped) this.run(now);
    else if (state === 'PAUSED') this.pause(now);
    else if (state === 'IDLE') this.reset();
    else if (state === 'ELAPSED') { this.stopped = true; this.kept = 0; this.known = true; }
  }

  /**
   * The time the device shows now, in whole seconds' milliseconds.
   * @param {number} now
   */
  shownMs(now) {
    const kept = Math.floor(this.kept / 1000);
    const gone = this.stopped ? 0 : Math.floor((now - this.start) / 1000);
    return (this.countdown ? Math.max(0, kept - gone) : kept + gone) * 1000;
  }

  // The count as the web server gives it.
  /** @param {number} now */
  answer(now) {
    return { type: this.type, keptMs: Math.round(this.kept), runMs: this.stopped ? null : Math.round(now - this.start), known: this.known };
  }

  // A count taken from the web server's answer, at `now`.
  /**
   * @param {import('./types.js').TimerAnswer} given
   * @param {Value} duration
   * @param {number} now
   */
  static from(given, duration, now) {
    const count = new TimerCount(given.type, duration);
    count.kept = Number(given.keptMs) || 0;
    count.known = given.known !== false;
    if (typeof given.runMs === 'number') count.run(now - given.runMs);
    return count;
  }
}
