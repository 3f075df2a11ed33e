// Timers: the device's four timers, each with the time it shows (the
// remaining time of a countdown, the elapsed time of a stopwatch, the time
// of day of a clock), the picture the device paints of it, its kind, label,
// colours, countdown duration and the start, pause and stop requests.
//
// The device publishes what sets a timer's count, not the time it shows:
// the web server follows every timer from the device's start and tells a
// page opened at any time where each count is (app/timercount.js counts as
// the device does); the page follows the changes from there, with its own
// clock.

import { Live, path, under } from '../../app/live.js';
import { element, clear, redrawer } from '../../app/dom.js';
import { act, attempt, note } from '../../app/outcomes.js';
import { labels, field, release, shown } from '../../app/forms.js';
import { clockText } from '../../app/labels.js';
import { TIMER_PICTURES, allowTimerPictures, loadPicture, plainPicture } from '../../app/pictures.js';
import { TimerCount } from '../../app/timercount.js';

/**
 * @typedef {import('../../app/types.js').Path} Path
 * @typedef {import('../../app/device-paths.js').Under} Under
 * @typedef {Extract<Under['$timer/@items/#/control/text/color/@props'], Under['$timer/@items/#/control/background/color/@props']>} ColourLeaf
 * @typedef {import('../../app/types.js').Value} Value
 * @typedef {import('../../app/types.js').SchemaTree} SchemaTree
 * @typedef {typeof import('../../app/device.js')} Device
 */

/**
 * The page's state: the timers, the counts the page follows, the pictures
 * shown and the parts of the page.
 * @typedef {object} TimersPage
 * @property {HTMLElement} root
 * @property {Live} live
 * @property {Device} device
 * @property {SchemaTree} schema
 * @property {string[]} timers
 * @property {(p: Path) => Value} v a leaf's value
 * @property {HTMLDivElement} status
 * @property {HTMLDivElement} grid
 * @property {Map<string, TimerCount>} counts by timer
 * @property {Map<string, HTMLImageElement>} pictures the cards' pictures, by timer
 * @property {Map<string, number>} tries a missing picture's tries, by timer
 * @property {Map<string, string>} shownPictures the URL of the picture shown, by timer
 * @property {Set<string>} asking the timers whose picture is on its way
 * @property {Map<string, boolean>} plain whether that picture is the web application's plain one, by timer
 * @property {Map<string, number>} loads how many of the device's pictures were loaded, by timer
 * @property {boolean} following whether the device's changes move the counts (once the first read is in)
 * @property {Map<string, string> | null} running while the device is away: the time each timer running as it went had left, by timer
 * @property {Map<string, string>} interrupted what is said of a timer a restart of the device stopped, by timer
 * @property {(fn: () => void) => void} later
 * @property {() => void} draw
 */

const TICK_MS = 250;
// Tries of a picture the device may not have painted yet, a second apart.
const PICTURE_TRIES = 3;

// The page's clocks: monotonic milliseconds and the time of day; tests
// replace them.
export const clock = { now: () => performance.now(), wall: () => new Date() };

/**
 * @param {Value} r
 * @param {Value} g
 * @param {Value} b
 */
export function hexColor(r, g, b) {
  return '#' + [r, g, b].map((c) => Math.max(0, Math.min(255, Number(c) || 0)).toString(16).padStart(2, '0')).join('');
}

/**
 * @param {string | null | undefined} hex
 * @returns {number[]}
 */
export function rgbOf(hex) {
  const m = /^#?([0-9a-f]{2})([0-9a-f]{2})([0-9a-f]{2})$/i.exec(hex || '');
  return m ? m.slice(1).map((x) => parseInt(x, 16)) : [0, 0, 0];
}

// A count's time as the page says it: "1:05 left", "0:12 elapsed".
/**
 * @param {TimerCount} count
 * @returns {string}
 */
export function countText(count) {
  if (!count.known) return 'running since before the device\'s web server could follow it';
  const time = clockText(count.shownMs(clock.now()) / 1000);
  return count.countdown ? `${time} left` : `${time} elapsed`;
}

// The time of day a clock timer shows: the page's time plus the offset.
/**
 * @param {number} offsetSeconds
 * @param {string} mode
 */
export function clockTimeText(offsetSeconds, mode) {
  const t = new Date(clock.wall().getTime() + (offsetSeconds || 0) * 1000);
  /** @param {number} x */
  const two = (x) => String(x).padStart(2, '0');
  const hh = t.getHours();
  if (mode === '12H_AM_PM') return `${(hh % 12) || 12}:${two(t.getMinutes())}:${two(t.getSeconds())} ${hh < 12 ? 'am' : 'pm'}`;
  return `${two(hh)}:${two(t.getMinutes())}:${two(t.getSeconds())}`;
}

/** @type {(n: string, rest: Under['$timer/@items/#']) => Path} */
const timerPath = (n, rest) => under('$timer/@items/#', [n])(rest);

/**
 * @param {HTMLElement} root
 * @param {Device} device
 */
export async function mountTimers(root, device) {
  const pg = await timersPage(root, device);
  watchTimers(pg);
  tickTimers(pg);
  // The pictures' permission asked beside the values (the cards wait for both).
  const allowed = attempt(pg.status, () => allowTimerPictures(device));
  await attempt(pg.status, () => loadAll(pg, allowed));
  pg.following = true;
  note(pg.status, '');
  return { live: pg.live, counts: pg.counts };
}

/**
 * @param {HTMLElement} root
 * @param {Device} device
 * @returns {Promise<TimersPage>}
 */
async function timersPage(root, device) {
  const live = new Live(device);
  const schema = await device.schema();
  /** @type {TimersPage} */
  const pg = {
    root, live, device, schema,
    timers: labels(schema, 'DIM_TIMER'),
    v: (p) => live.value(p),
    status: element('div', { class: 'op-message', dataset: { role: 'status' } }),
    grid: element('div', { class: 'op-timers' }),
    counts: new Map(),
    pictures: new Map(),
    tries: new Map(),
    shownPictures: new Map(),
    asking: new Set(),
    plain: new Map(),
    loads: new Map(),
    // Whether the device's changes move the counts (once the first read is in).
    following: false,
    running: null,
    interrupted: new Map(),
    later: redrawer(),
    draw: () => draw(pg),
  };
  clear(root).append(element('div', { class: 'op-page op-column' }, pg.status, pg.grid));
  return pg;
}

/**
 * @param {TimersPage} pg
 * @param {string} n
 */
function countOf(pg, n) {
  const { counts, v } = pg;
  if (!counts.has(n)) counts.set(n, new TimerCount(v(timerPath(n, 'control/@props/type')), v(timerPath(n, 'control/@props/countdownDuration'))));
  return /** @type {TimerCount} */ (counts.get(n));
}

/**
 * Shows the device's current picture of timer N once it has one; a
 * missing one is asked for again a few times only.
 * @param {TimersPage} pg
 * @param {string} n
 */
function refresh(pg, n) {
  const { tries, asking } = pg;
  // One picture of a timer on its way at a time: on a slow link a picture
  // asked every second would otherwise take every connection the page's
  // own requests wait for.
  if (!pg.pictures.get(n) || asking.has(n)) return;
  asking.add(n);
  loadPicture(pg.device.fileUrl(TIMER_PICTURES + n + '.png') + '?t=' + Date.now(), (ok, next) => {
    asking.delete(n);
    if (ok) {
      pg.shownPictures.set(n, next.src);
      pg.plain.set(n, plainPicture(next));
      pg.loads.set(n, (pg.loads.get(n) || 0) + 1);
      tries.delete(n);
    } else {
      tries.set(n, (tries.get(n) || 0) + 1);
    }
    // The card's picture as it is now: a change meanwhile drew the card again.
    const img = pg.pictures.get(n);
    if (img) showPicture(pg, n, img, ok);
  });
}

// Timer N's picture in Img: the one loaded last, or none.
/**
 * @param {TimersPage} pg
 * @param {string} n
 * @param {HTMLImageElement} img
 * @param {boolean} [ok] whether the last load found it
 */
function showPicture(pg, n, img, ok = true) {
  const src = pg.shownPictures.get(n);
  if (!ok || !src) { img.dataset.missing = 'true'; return; }
  img.src = src;
  delete img.dataset.missing;
  img.dataset.plain = String(!!pg.plain.get(n));
  img.dataset.loaded = String(pg.loads.get(n) || 0);
}

/** @type {(pg: TimersPage, n: string) => boolean} */
const wantsPicture = (pg, n) => (pg.tries.get(n) || 0) < PICTURE_TRIES;

/**
 * @param {TimersPage} pg
 * @param {string} n
 * @param {'text' | 'background'} part
 * @param {string} title
 */
function colour(pg, n, part, title) {
  const { v } = pg;
  /** @param {ColourLeaf} k */
  const base = (k) => timerPath(n, `control/${part}/color/@props/${k}`);
  const input = element('input', { type: 'color', dataset: { role: part + 'Color' }, value: hexColor(v(base('red')), v(base('green')), v(base('blue'))) });
  input.addEventListener('change', () => act(pg.status, `${n.replace('TIMER_', 'Timer ')} ${title.toLowerCase()}`, async () => {
    const [r, g, b] = rgbOf(input.value);
    for (const [k, x] of /** @type {[ColourLeaf, number][]} */ ([['red', r], ['green', g], ['blue', b]])) if (v(base(k)) !== x) await pg.live.set(base(k), x);
  }));
  return element('div', {}, element('label', { class: 'op-field' }, element('span', { class: 'op-field-name' }, title), input),
    field(pg.live, pg.schema, base('alpha'), { label: `${title}: opacity` }));
}

/**
 * @param {TimersPage} pg
 * @param {string} n
 */
function timeText(pg, n) {
  /** @param {Under['$timer/@items/#/control/@props']} k */
  const c = (k) => pg.v(timerPath(n, `control/@props/${k}`));
  if (c('type') === 'CURRENTTIME') return clockTimeText(c('timeOffset'), c('currentTimeMode'));
  return countText(countOf(pg, n));
}

// The text the device paints in timer N's picture: a count's whole
// seconds as its unit mode says, a clock's time as its clock mode says.
/**
 * @param {TimersPage} pg
 * @param {string} n
 */
function pictureText(pg, n) {
  /** @param {Under['$timer/@items/#/control/@props']} k */
  const c = (k) => pg.v(timerPath(n, `control/@props/${k}`));
  /** @param {number} x */
  const two = (x) => String(x).padStart(2, '0');
  if (c('type') === 'CURRENTTIME') return clockTimeText(c('timeOffset'), c('currentTimeMode'));
  const count = countOf(pg, n);
  if (!count.known) return '';
  const s = Math.floor(count.shownMs(clock.now()) / 1000);
  if (c('unitMode') === 'IN_SECONDS') return String(s);
  if (c('unitMode') === 'IN_MINUTES') return `${Math.floor(s / 60)}:${two(s % 60)}`;
  return `${two(Math.floor(s / 3600) % 24)}:${two(Math.floor(s / 60) % 60)}:${two(s % 60)}`;
}

// A colour of timer N as CSS: its text's or its background's, with its opacity.
/**
 * @param {TimersPage} pg
 * @param {string} n
 * @param {'text' | 'background'} part
 */
function rgbaText(pg, n, part) {
  /** @param {ColourLeaf} k */
  const c = (k) => Number(pg.v(timerPath(n, `control/${part}/color/@props/${k}`))) || 0;
  return `rgba(${c('red')}, ${c('green')}, ${c('blue')}, ${(c('alpha') / 255).toFixed(3)})`;
}

/**
 * @param {TimersPage} pg
 * @param {string} n
 */
function card(pg, n) {
  const { live, schema, v, status } = pg;
  /** @param {Under['$timer/@items/#/control/@props']} k */
  const c = (k) => timerPath(n, `control/@props/${k}`);
  const state = v(timerPath(n, 'status/@props/state'));
  const type = v(c('type'));
  const img = element('img', { class: 'op-timer-picture', alt: `The device's picture of timer ${n.replace('TIMER_', '')}`, dataset: { timer: n, missing: 'true' } });
  pg.pictures.set(n, img);
  // Until the device paints its own, its picture as it will paint it.
  const standin = element('div', { class: 'op-timer-standin', dataset: { role: 'standin' } },
    element('span', { dataset: { role: 'standinTime' } }, pictureText(pg, n)),
    element('small', {}, 'drawn by the page until the device paints its picture'));
  standin.style.background = rgbaText(pg, n, 'background');
  standin.style.color = rgbaText(pg, n, 'text');
  /** @type {(k: Under['$timer/@items/#/control/@props'], text: string, cls?: string) => HTMLButtonElement} */
  const command = (k, text, cls = '') => element('button', { type: 'button', class: 'op-button ' + cls, dataset: { cmd: k },
    onclick: () => act(status, `${text} ${n.replace('TIMER_', 'timer ')}`, async () => { await live.set(c(k), false); await live.set(c(k), true); }) }, text);
  const box = element('div', { class: 'op-panel op-timer', dataset: { timer: n, state } },
    element('div', { class: 'op-row' }, element('h3', {}, `${n.replace('TIMER_', 'Timer ')}${v(c('label')) ? ' · ' + v(c('label')) : ''}`),
      element('span', { class: 'op-badge op-state-' + String(state).toLowerCase(), dataset: { role: 'state' } }, shown(schema, timerPath(n, 'status/@props/state'), state))),
    element('div', { class: 'op-timer-time', dataset: { role: 'time' } }, timeText(pg, n)),
    pg.interrupted.has(n) ? element('p', { class: 'op-warn-text', dataset: { role: 'interrupted' } }, pg.interrupted.get(n)) : null,
    img, standin,
    element('div', { class: 'op-row' }, command('xStart', 'Start', 'op-primary'), command('xPause', 'Pause'), command('xStop', 'Stop')),
    field(live, schema, c('type'), { label: 'Kind' }),
    field(live, schema, c('label')),
    type === 'COUNTDOWN' ? field(live, schema, c('countdownDuration'), { label: 'Duration', clock: true }) : null,
    type === 'CURRENTTIME' ? field(live, schema, c('currentTimeMode'), { label: 'Clock' }) : field(live, schema, c('unitMode'), { label: 'Shown as' }),
    type === 'CURRENTTIME' ? field(live, schema, c('timeOffset'), { label: 'Offset', clock: true }) : null,
    colour(pg, n, 'text', 'Text colour'),
    colour(pg, n, 'background', 'Background'));
  // A redrawn card keeps the picture already shown.
  if (pg.shownPictures.has(n)) showPicture(pg, n, img);
  return box;
}

/** @param {TimersPage} pg */
function draw(pg) {
  release(pg.grid);
  pg.pictures.clear();
  pg.grid.append(...pg.timers.map((n) => card(pg, n)));
}

/** @param {TimersPage} pg */
function tick(pg) {
  if (pg.root.offsetParent === null) return; // the page is hidden
  for (const n of pg.timers) {
    const el = pg.grid.querySelector(`.op-timer[data-timer='${n}'] [data-role='time']`);
    if (el) el.textContent = timeText(pg, n);
    const drawn = pg.grid.querySelector(`.op-timer[data-timer='${n}'] [data-role='standinTime']`);
    if (drawn) drawn.textContent = pictureText(pg, n);
  }
}

/**
 * The device's changes of timer N: its count follows them as the device's does.
 * @param {TimersPage} pg
 * @param {string} n
 * @param {Path} p
 * @param {Value} value
 */
function follow(pg, n, p, value) {
  const now = clock.now();
  const name = p.split('/').pop() || '';
  if (name === 'type') pg.counts.delete(n);
  // What a restart interrupted is past once the timer is set again.
  if (/^(type|countdownDuration|xStart|xPause|xStop)$/.test(name)) pg.interrupted.delete(n);
  const count = countOf(pg, n);
  if (p.endsWith('/status/@props/state')) count.state(value, now);
  else if (name === 'countdownDuration') count.setDuration(value, now);
  else if (/^x(Start|Pause|Stop)$/.test(name) && value === true) count.request(name, now);
  pg.tries.delete(n);
}

// The counts where the web server, which follows the timers from the
// device's start, has them; the page's own when it cannot say.
/**
 * @param {TimersPage} pg
 * @param {Promise<any>} [asked] the server's counts, asked already
 */
async function loadCounts(pg, asked = attempt(null, () => pg.device.timers())) {
  pg.counts.clear();
  /** @type {{ timers?: { [timer: string]: any } } | undefined} */
  const answer = await asked;
  const now = clock.now();
  for (const n of pg.timers) {
    const given = answer && answer.timers && answer.timers[n];
    if (given && given.type === pg.v(timerPath(n, 'control/@props/type'))) {
      pg.counts.set(n, TimerCount.from(given, pg.v(timerPath(n, 'control/@props/countdownDuration')), now));
    } else {
      countOf(pg, n).state(pg.v(timerPath(n, 'status/@props/state')), now);
    }
  }
}

/**
 * @param {TimersPage} pg
 * @param {Promise<unknown>} [before] what the cards wait for besides (the pictures' permission)
 */
async function loadAll(pg, before) {
  const { timers } = pg;
  // The timers' values and the server's counts side by side.
  const counts = attempt(null, () => pg.device.timers());
  await pg.live.loadAll([path('$timer')]);
  await loadCounts(pg, counts);
  await before;
  draw(pg);
  for (const n of timers) refresh(pg, n);
}

// The device's changes move the counts and redraw the cards.
/** @param {TimersPage} pg */
function watchTimers(pg) {
  const { live } = pg;
  live.watch(path('$timer'), (p, value) => {
    const n = pg.timers.find((x) => p.includes(`/@items/${x}/`));
    if (pg.following && n) follow(pg, n, p, value);
    pg.later(pg.draw);
    // The device paints at its next tick after the change.
    if (pg.following && n) setTimeout(() => refresh(pg, n), 400);
  });
  live.listen([path('$timer')], () => attempt(pg.status, async () => {
    await allowTimerPictures(pg.device);
    await loadAll(pg);
    noteInterrupted(pg);
  }));
  // The device does not keep a running timer over its restart: what each
  // had left as it went is kept, to say so when it comes back stopped.
  live.onDevice = (state) => {
    if (state === 'up' || pg.running) return;
    pg.running = new Map();
    for (const n of pg.timers) {
      const count = pg.counts.get(n);
      if (count && !count.stopped && count.known && pg.v(timerPath(n, 'control/@props/type')) !== 'CURRENTTIME') pg.running.set(n, countText(count));
    }
  };
}

/**
 * The timers that ran as the device went and are stopped now it is back.
 * @param {TimersPage} pg
 */
function noteInterrupted(pg) {
  const { running } = pg;
  pg.running = null;
  if (!running) return;
  for (const [n, left] of running) {
    if (pg.v(timerPath(n, 'status/@props/state')) === 'RUNNING') continue;
    pg.interrupted.set(n, `Interrupted: the device restarted while it ran (${left}). Start it again if it is still wanted.`);
  }
  if (running.size) draw(pg);
}

// The times shown go on with the page's clock; a running timer's picture
// changes every second.
/** @param {TimersPage} pg */
function tickTimers(pg) {
  const { root, v } = pg;
  const ticker = setInterval(() => {
    if (!root.isConnected) { clearInterval(ticker); return; }
    tick(pg);
  }, TICK_MS);
  const pictureTicker = setInterval(() => {
    if (!root.isConnected) { clearInterval(pictureTicker); return; }
    // Nothing to ask while the page is hidden or the device away.
    if (root.offsetParent === null || !pg.device.isUp()) return;
    for (const n of pg.timers) {
      const running = v(timerPath(n, 'status/@props/state')) === 'RUNNING' || v(timerPath(n, 'control/@props/type')) === 'CURRENTTIME';
      if (running && wantsPicture(pg, n)) refresh(pg, n);
    }
  }, 1000);
}
