// The device's timers followed from the device's start: the device does not
// publish the time a timer shows, only what sets it (its kind, countdown
// duration, start, pause and stop requests, and state), which every QVJ
// client receives. The server follows it the whole time the device runs, so
// that a page opened or reloaded at any time tells how long a countdown has
// left (app/timercount.js counts as the device does).
//
//   GET /api/timers   {"timers":{"TIMER_1":{"type","keptMs","runMs","known"}, ...}}
//     keptMs: a countdown's rest at its last pause or start, a stopwatch's
//     time before; runMs: how long it has run since its last start (null
//     when stopped); known: false for a timer that ran before the server
//     could follow it.

import { TimerCount } from '../../app/timercount.js';
import { HttpError } from './errors.js';
import { sendJson } from './files.js';
import { LIMITS } from './limits.js';

const ROOT = 'DeviceObject/$timer';
const LEAF = /^DeviceObject\/\$timer\/@items\/(TIMER_\d+)\/(?:status\/@props\/(state)|control\/@props\/(type|countdownDuration|xStart|xPause|xStop))$/;
// The device's timers followed at most (it has no more).
const TIMERS_LIMIT = LIMITS.timersFollowed;

/** @typedef {import('./bridge.js').Bridge} Bridge */

/**
 * The leaves of an item's part ("control" -> its "@props").
 * @param {any} item
 * @param {string} part
 * @returns {{ [name: string]: any }}
 */
function props(item, part) {
  return (item && item[part] && item[part]['@props']) || {};
}

export class Timers {
  /**
   * @param {Bridge} bridge
   * @param {() => number} [now] a monotonic clock, ms
   */
  constructor(bridge, now = () => performance.now()) {
    this.bridge = bridge;
    this.now = now;
    /** @type {Map<string, TimerCount>} */
    this.counts = new Map();
    /** @type {Map<string, number>} the changes of each timer seen, so that a read older than one keeps off it */
    this.changes = new Map();
    bridge.on('change', (frame) => this.change(frame));
    // A read the device drops is made again at its next 'up'.
    bridge.on('up', () => { this.read().catch(() => {}); });
  }

  /** @param {{ path: string, bytes: Buffer }} frame */
  change(frame) {
    const m = LEAF.exec(frame.path);
    if (!m) return;
    let value;
    try {
      value = JSON.parse(frame.bytes.toString('utf8')).value;
    } catch {
      return;
    }
    const [, timer, state, name] = m;
    this.changes.set(timer, (this.changes.get(timer) || 0) + 1);
    const now = this.now();
    const count = this.counts.get(timer);
    if (name === 'type' && (count || this.counts.size < TIMERS_LIMIT)) this.counts.set(timer, new TimerCount(value, count ? count.duration : 0));
    if (!count) return;
    if (state) count.state(value, now);
    else if (name === 'countdownDuration') count.setDuration(value, now);
    else if (name !== 'type' && value === true) count.request(name, now);
  }

  // What the device holds now (at its start, or again after the device
  // connection was lost): a timer found running that was not followed
  // meanwhile has an unknown time.
  async read() {
    const before = new Map(this.changes);
    const frame = await this.bridge.get(ROOT);
    const items = (JSON.parse(frame.bytes.toString('utf8')).value || {})['@items'] || {};
    const now = this.now();
    for (const [timer, item] of Object.entries(items).slice(0, TIMERS_LIMIT)) {
      // A change that came while the read was on its way is newer than it.
      if ((this.changes.get(timer) || 0) !== (before.get(timer) || 0)) continue;
      const control = props(item, 'control');
      const state = props(item, 'status').state;
      const old = this.counts.get(timer);
      if (old && old.type === control.type && old.stopped === (state !== 'RUNNING')) continue;
      const count = new TimerCount(control.type, control.countdownDuration);
      if (state === 'RUNNING' || state === 'PAUSED') {
        count.known = false;
        if (state === 'RUNNING') count.run(now);
      }
      this.counts.set(timer, count);
    }
  }

  answer() {
    const now = this.now();
    /** @type {{ [timer: string]: ReturnType<TimerCount['answer']> }} */
    const timers = {};
    for (const [timer, count] of this.counts) timers[timer] = count.answer(now);
    return { timers };
  }
}

/**
 * Serves GET /api/timers on `app`.
 * @param {import('./app.js').WebApp} app
 */
export function mountTimers(app) {
  const timers = new Timers(app.bridge);
  app.route((route) => route === '/api/timers', async (req, res) => {
    if (req.method !== 'GET' && req.method !== 'HEAD') throw new HttpError(405, 'method not allowed', { Allow: 'GET, HEAD' });
    sendJson(res, 200, timers.answer());
  });
  return timers;
}
