// Timers: the device's four timers, each with the time it shows (the
// remaining time of a countdown, the elapsed time of a stopwatch, the time
// of day of a clock), the picture the device paints of it, its kind, label,
// colours, countdown duration and the start, pause and stop requests.
//
// The device publishes a timer's state, not its running value: the page
// counts from the state changes it sees, with its own clock.

import { Live, path } from '../../app/live.js';
import { element, clear, message, attempt, redrawer } from '../../app/dom.js';
import { labels, field, release, shown } from '../../app/forms.js';
import { clockText } from '../../app/labels.js';
import { TIMER_PICTURES, allowTimerPictures, loadPicture } from '../../app/pictures.js';

const TICK_MS = 250;
// Tries of a picture the device may not have painted yet, a second apart.
const PICTURE_TRIES = 3;

// The page's clocks: monotonic milliseconds and the time of day; tests
// replace them.
export const clock = { now: () => performance.now(), wall: () => new Date() };

export function hexColor(r, g, b) {
  return '#' + [r, g, b].map((c) => Math.max(0, Math.min(255, Number(c) || 0)).toString(16).padStart(2, '0')).join('');
}

export function rgbOf(hex) {
  const m = /^#?([0-9a-f]{2})([0-9a-f]{2})([0-9a-f]{2})$/i.exec(hex || '');
  return m ? m.slice(1).map((x) => parseInt(x, 16)) : [0, 0, 0];
}

// A timer's count as the page follows it: Value seconds (left for a
// countdown, gone for a stopwatch) at clock time At, running or not; Known
// false when it ran before the page saw it start.
export class TimerCount {
  constructor(type, state, duration) {
    this.type = type;
    this.duration = duration || 0;
    this.running = false;
    this.at = clock.now();
    this.known = state === 'IDLE' || state === 'ELAPSED';
    this.value = state === 'ELAPSED' ? 0 : this.rest();
  }

  rest() { return this.type === 'COUNTDOWN' ? this.duration : 0; }

  current() {
    if (!this.running) return this.value;
    const gone = (clock.now() - this.at) / 1000;
    return this.type === 'COUNTDOWN' ? Math.max(0, this.value - gone) : this.value + gone;
  }

  // The device's new state, from Old.
  state(next, old) {
    const now = clock.now();
    if (next === 'RUNNING') {
      if (old !== 'PAUSED' && old !== 'RUNNING') { this.value = this.rest(); this.known = true; }
      else this.value = this.current();
      this.running = true;
    } else if (next === 'PAUSED') {
      this.value = this.current();
      this.running = false;
    } else {
      this.value = next === 'ELAPSED' ? 0 : this.rest();
      this.running = false;
      this.known = true;
    }
    this.at = now;
  }

  // A new countdown duration restarts a running countdown from it.
  setDuration(seconds) {
    this.duration = seconds || 0;
    if (this.type !== 'COUNTDOWN') return;
    this.value = this.duration;
    this.at = clock.now();
  }

  text() {
    if (!this.known) return 'started before this page opened';
    const v = this.current();
    return this.type === 'COUNTDOWN' ? `${clockText(Math.ceil(v - 1e-6))} left` : `${clockText(Math.floor(v))} elapsed`;
  }
}

// The time of day a clock timer shows: the page's time plus the offset.
export function clockTimeText(offsetSeconds, mode) {
  const t = new Date(clock.wall().getTime() + (offsetSeconds || 0) * 1000);
  const two = (x) => String(x).padStart(2, '0');
  const hh = t.getHours();
  if (mode === '12H_AM_PM') return `${(hh % 12) || 12}:${two(t.getMinutes())}:${two(t.getSeconds())} ${hh < 12 ? 'am' : 'pm'}`;
  return `${two(hh)}:${two(t.getMinutes())}:${two(t.getSeconds())}`;
}

const timerPath = (n, rest) => path(`$timer/@items/${n}/${rest}`);

export async function mountTimers(root, device) {
  const pg = await timersPage(root, device);
  watchTimers(pg);
  tickTimers(pg);
  await attempt(pg.status, () => allowTimerPictures(device));
  await attempt(pg.status, () => loadAll(pg));
  pg.following = true;
  message(pg.status, '', 'info');
  return { live: pg.live, counts: pg.counts };
}

// The page's state: the timers, the counts the page follows, the pictures
// shown and the parts of the page.
async function timersPage(root, device) {
  const live = new Live(device);
  const schema = await device.schema();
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
    // Whether the device's changes move the counts (once the first read is in).
    following: false,
    later: redrawer(),
  };
  pg.draw = () => draw(pg);
  clear(root).append(element('div', { class: 'op-page op-column' }, pg.status, pg.grid));
  return pg;
}

function countOf(pg, n) {
  const { counts, v } = pg;
  if (!counts.has(n)) counts.set(n, new TimerCount(v(timerPath(n, 'control/@props/type')), v(timerPath(n, 'status/@props/state')), v(timerPath(n, 'control/@props/countdownDuration'))));
  return counts.get(n);
}

// Shows the device's current picture of timer N once it has one; a
// missing one is asked for again a few times only.
function refresh(pg, n) {
  const { tries } = pg;
  const img = pg.pictures.get(n);
  if (!img) return;
  loadPicture(pg.device.fileUrl(TIMER_PICTURES + n + '.png') + '?t=' + Date.now(), (ok, next) => {
    if (ok) {
      img.src = next.src;
      pg.shownPictures.set(n, next.src);
      delete img.dataset.missing;
      img.dataset.loaded = String(Number(img.dataset.loaded || 0) + 1);
      tries.delete(n);
    } else {
      img.dataset.missing = 'true';
      tries.set(n, (tries.get(n) || 0) + 1);
    }
  });
}

const wantsPicture = (pg, n) => (pg.tries.get(n) || 0) < PICTURE_TRIES;

function colour(pg, n, part, title) {
  const { v } = pg;
  const base = (k) => timerPath(n, `control/${part}/color/@props/${k}`);
  const input = element('input', { type: 'color', dataset: { role: part + 'Color' }, value: hexColor(v(base('red')), v(base('green')), v(base('blue'))) });
  input.addEventListener('change', () => attempt(pg.status, async () => {
    const [r, g, b] = rgbOf(input.value);
    for (const [k, x] of [['red', r], ['green', g], ['blue', b]]) if (v(base(k)) !== x) await pg.live.set(base(k), x);
  }));
  return element('div', {}, element('label', { class: 'op-field' }, element('span', { class: 'op-field-name' }, title), input),
    field(pg.live, pg.schema, base('alpha'), { label: `${title}: opacity` }));
}

function timeText(pg, n) {
  const c = (k) => pg.v(timerPath(n, 'control/@props/' + k));
  if (c('type') === 'CURRENTTIME') return clockTimeText(c('timeOffset'), c('currentTimeMode'));
  return countOf(pg, n).text();
}

function card(pg, n) {
  const { live, schema, v, status } = pg;
  const c = (k) => timerPath(n, 'control/@props/' + k);
  const state = v(timerPath(n, 'status/@props/state'));
  const type = v(c('type'));
  const img = element('img', { class: 'op-timer-picture', alt: `The device's picture of timer ${n.replace('TIMER_', '')}`, dataset: { timer: n, missing: 'true' } });
  pg.pictures.set(n, img);
  const act = (k, text, cls = '') => element('button', { type: 'button', class: 'op-button ' + cls, dataset: { cmd: k },
    onclick: () => attempt(status, async () => { await live.set(c(k), false); await live.set(c(k), true); }) }, text);
  const box = element('div', { class: 'op-panel op-timer', dataset: { timer: n, state } },
    element('div', { class: 'op-row' }, element('h3', {}, `${n.replace('TIMER_', 'Timer ')}${v(c('label')) ? ' · ' + v(c('label')) : ''}`),
      element('span', { class: 'op-badge op-state-' + String(state).toLowerCase(), dataset: { role: 'state' } }, shown(schema, timerPath(n, 'status/@props/state'), state))),
    element('div', { class: 'op-timer-time', dataset: { role: 'time' } }, timeText(pg, n)),
    img,
    element('div', { class: 'op-row' }, act('xStart', 'Start', 'op-primary'), act('xPause', 'Pause'), act('xStop', 'Stop')),
    field(live, schema, c('type'), { label: 'Kind' }),
    field(live, schema, c('label')),
    type === 'COUNTDOWN' ? field(live, schema, c('countdownDuration'), { label: 'Duration', unit: ['s', 1] }) : null,
    type === 'CURRENTTIME' ? field(live, schema, c('currentTimeMode'), { label: 'Clock' }) : field(live, schema, c('unitMode'), { label: 'Shown as' }),
    type === 'CURRENTTIME' ? field(live, schema, c('timeOffset'), { label: 'Offset', unit: ['s', 1] }) : null,
    colour(pg, n, 'text', 'Text colour'),
    colour(pg, n, 'background', 'Background'));
  // A redrawn card keeps the picture already shown.
  const shownBefore = pg.shownPictures.get(n);
  if (shownBefore) { img.src = shownBefore; delete img.dataset.missing; }
  return box;
}

function draw(pg) {
  release(pg.grid);
  pg.pictures.clear();
  pg.grid.append(...pg.timers.map((n) => card(pg, n)));
}

function tick(pg) {
  if (pg.root.offsetParent === null) return; // the page is hidden
  for (const n of pg.timers) {
    const el = pg.grid.querySelector(`.op-timer[data-timer='${n}'] [data-role='time']`);
    if (el) el.textContent = timeText(pg, n);
  }
}

// The device's changes of timer N: its count follows them.
function follow(pg, n, p, value) {
  const count = countOf(pg, n);
  if (p.endsWith('/status/@props/state')) count.state(value, count.lastState);
  else if (p.endsWith('/control/@props/countdownDuration')) count.setDuration(value);
  else if (p.endsWith('/control/@props/type')) pg.counts.delete(n);
  countOf(pg, n).lastState = pg.v(timerPath(n, 'status/@props/state'));
  pg.tries.delete(n);
}

async function loadAll(pg) {
  const { timers } = pg;
  await pg.live.loadAll([path('$timer')]);
  pg.counts.clear();
  for (const n of timers) countOf(pg, n).lastState = pg.v(timerPath(n, 'status/@props/state'));
  draw(pg);
  for (const n of timers) refresh(pg, n);
}

// The device's changes move the counts and redraw the cards.
function watchTimers(pg) {
  const { live } = pg;
  live.watch(path('$timer'), (p, value) => {
    const n = pg.timers.find((x) => p.includes(`/@items/${x}/`));
    if (pg.following && n) follow(pg, n, p, value);
    pg.later(pg.draw);
    // The device paints at its next tick after the change.
    if (pg.following && n) setTimeout(() => refresh(pg, n), 400);
  });
  live.listen([path('$timer')], () => attempt(pg.status, async () => { await allowTimerPictures(pg.device); await loadAll(pg); }));
}

// The times shown go on with the page's clock; a running timer's picture
// changes every second.
function tickTimers(pg) {
  const { root, v } = pg;
  const ticker = setInterval(() => {
    if (!root.isConnected) { clearInterval(ticker); return; }
    tick(pg);
  }, TICK_MS);
  const pictureTicker = setInterval(() => {
    if (!root.isConnected) { clearInterval(pictureTicker); return; }
    if (root.offsetParent === null) return;
    for (const n of pg.timers) {
      const running = v(timerPath(n, 'status/@props/state')) === 'RUNNING' || v(timerPath(n, 'control/@props/type')) === 'CURRENTTIME';
      if (running && wantsPicture(pg, n)) refresh(pg, n);
    }
  }, 1000);
}
