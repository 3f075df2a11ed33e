// What the frame says while the device or its web server is away, and for
// how long it waits before it says the device has stopped. The device tells
// a restart or a shutdown before it goes (its shutdown status); anything
// else (a crash, the device stopped from its terminal) is only seen as the
// web server gone: past `unknownMs` without it the device is taken as
// stopped, past `restartMs` also when it said it restarts. Whatever was
// said, the page comes back by itself once the device is there again.

/**
 * @typedef {import('./types.js').StreamState} StreamState
 * @typedef {'REBOOT' | 'SHUTDOWN' | null} Leaving what the device said it does as it goes
 * @typedef {{ text: string, kind: 'away' | 'stopped' } | null} Said the banner's text (null: none)
 */

// Tests shorten them.
export const timing = { unknownMs: 30000, restartMs: 180000 };

export class Absence {
  /**
   * @param {(said: Said) => void} show
   * @param {{ setTimer?: (fn: () => void, ms: number) => unknown, clearTimer?: (timer: unknown) => void }} [clock]
   */
  constructor(show, { setTimer = (fn, ms) => setTimeout(fn, ms), clearTimer = (t) => clearTimeout(/** @type {number} */ (t)) } = {}) {
    this.show = show;
    this.setTimer = setTimer;
    this.clearTimer = clearTimer;
    /** @type {StreamState} */
    this.state = { server: 'down', device: 'down' };
    /** @type {Leaving} */
    this.leaving = null;
    /** @type {{ request: Leaving, status: Leaving, load: Leaving }} what the device's request, its status and a configuration load said */
    this.told = { request: null, status: null, load: null };
    /** @type {unknown} */
    this.timer = null;
    this.stopped = false;
    // Nothing is said before the page first reached the device.
    this.seen = false;
  }

  /**
   * The device's shutdown status, or the shutdown request it took, as it
   * changes ("NONE", "REBOOT", "SHUTDOWN", ...): the status says it when
   * it has it, the request until then.
   * @param {unknown} status
   * @param {'status' | 'request' | 'load'} [from]
   */
  said(status, from = 'status') {
    this.told[from] = status === 'REBOOT' || status === 'SHUTDOWN' ? status : null;
    this.leaving = this.told.status || this.told.request || this.told.load;
    if (this.away()) this.tell();
  }

  /** @param {StreamState} state */
  update(state) {
    // A read anew: nothing went, and what the device said still holds.
    if (state.again) return;
    const wasAway = this.away();
    this.state = state;
    if (!this.away()) {
      this.seen = true;
      this.leaving = null;
      this.told = { request: null, status: null, load: null };
      this.stopped = false;
      this.clearTimer(this.timer);
      this.timer = null;
    } else if (!wasAway) {
      this.timer = this.setTimer(() => { this.stopped = true; this.tell(); },
        this.leaving === 'REBOOT' ? timing.restartMs : timing.unknownMs);
    }
    this.tell();
  }

  away() {
    return this.state.server !== 'up' || this.state.device !== 'up';
  }

  tell() {
    this.show(this.text());
  }

  /** @returns {Said} */
  text() {
    if (!this.away()) return null;
    const back = 'The page is read-only until it is back, and comes back by itself.';
    if (!this.seen) return { text: 'Reaching the device…', kind: 'away' };
    // A lost link says nothing of the device itself: it is never taken as stopped.
    if (this.leaving === 'SHUTDOWN' || (this.stopped && !this.state.silentMs)) {
      return { text: `The device has ${this.leaving === 'SHUTDOWN' ? 'shut down' : 'stopped'}: nothing answers here any more. `
        + 'Start it again (scripts/run or the launcher); this page comes back by itself.', kind: 'stopped' };
    }
    if (this.leaving === 'REBOOT') return { text: `The device is restarting. ${back}`, kind: 'away' };
    if (this.state.silentMs) {
      return { text: `The device cannot be reached: nothing came from it for ${Math.round(this.state.silentMs / 1000)} s. ${back}`, kind: 'away' };
    }
    if (this.state.server !== 'up') return { text: `The web server is not reachable. ${back}`, kind: 'away' };
    return { text: `The device is not connected to its web server. ${back}`, kind: 'away' };
  }
}
