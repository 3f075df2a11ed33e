// Timers: the device's four timers, each with the picture the device paints
// (refreshed while it runs and after every change), its kind, label,
// colours, countdown duration and the start, pause and stop requests.

import { Live, path } from '../operator/live.js';
import { h, clear, message, attempt, redrawer } from '../operator/dom.js';
import { labels, field, release, format } from '../operator/forms.js';

const PICTURES = 'dist/storage/tmp_ram/TimerThumbnails/';
const REFRESH_MS = 1000;

export function hexColor(r, g, b) {
  return '#' + [r, g, b].map((c) => Math.max(0, Math.min(255, Number(c) || 0)).toString(16).padStart(2, '0')).join('');
}

export function rgbOf(hex) {
  const m = /^#?([0-9a-f]{2})([0-9a-f]{2})([0-9a-f]{2})$/i.exec(hex || '');
  return m ? m.slice(1).map((x) => parseInt(x, 16)) : [0, 0, 0];
}

// "h:mm:ss" of a number of seconds.
export function clock(seconds) {
  const s = Math.max(0, Math.floor(Number(seconds) || 0));
  return `${Math.floor(s / 3600)}:${String(Math.floor(s / 60) % 60).padStart(2, '0')}:${String(s % 60).padStart(2, '0')}`;
}

export async function mountTimers(root, device) {
  const live = new Live(device);
  const schema = await device.schema();
  const timers = labels(schema, 'DIM_TIMER');
  const v = (p) => live.value(p);
  const t = (n, rest) => path(`$timer/@items/${n}/${rest}`);
  const status = h('div', { class: 'op-message', dataset: { role: 'status' } });
  const grid = h('div', { class: 'op-timers' });
  clear(root).append(h('div', { class: 'op-page op-column' }, status, grid));

  const pictures = new Map();
  // Loads the device's current picture of timer N off screen, then shows it.
  function refresh(n) {
    const img = pictures.get(n);
    if (!img) return;
    const next = new Image();
    next.onload = () => { img.src = next.src; delete img.dataset.missing; img.dataset.loaded = String(Number(img.dataset.loaded || 0) + 1); };
    // No picture yet: the device draws none while its timer pictures are
    // inhibited (xSNAPSHOT_GLOBAL_INHIBIT, which the API does not reach).
    next.onerror = () => { img.dataset.missing = 'true'; };
    next.src = device.fileUrl(PICTURES + n + '.png') + '?t=' + Date.now();
  }

  function colour(n, part, title) {
    const base = (k) => t(n, `control/${part}/color/@props/${k}`);
    const input = h('input', { type: 'color', dataset: { role: part + 'Color' }, value: hexColor(v(base('red')), v(base('green')), v(base('blue'))) });
    input.addEventListener('change', () => attempt(status, async () => {
      const [r, g, b] = rgbOf(input.value);
      for (const [k, x] of [['red', r], ['green', g], ['blue', b]]) if (v(base(k)) !== x) await live.set(base(k), x);
    }));
    return h('div', { class: 'op-field' }, h('span', { class: 'op-field-name' }, title), input,
      field(live, schema, base('alpha'), { label: 'Opacity' }));
  }

  function card(n) {
    const c = (k) => t(n, 'control/@props/' + k);
    const state = v(t(n, 'status/@props/state'));
    const type = v(c('type'));
    const img = h('img', { class: 'op-timer-picture', alt: `picture of ${n}`, dataset: { timer: n } });
    pictures.set(n, img);
    const act = (k, text, cls = '') => h('button', { type: 'button', class: 'op-button ' + cls, dataset: { cmd: k },
      onclick: () => attempt(status, async () => { await live.set(c(k), false); await live.set(c(k), true); }) }, text);
    const box = h('div', { class: 'op-panel op-timer', dataset: { timer: n, state } },
      h('div', { class: 'op-row' }, h('h3', {}, `${n.replace('TIMER_', 'Timer ')}${v(c('label')) ? ' · ' + v(c('label')) : ''}`),
        h('span', { class: 'op-badge op-state-' + String(state).toLowerCase(), dataset: { role: 'state' } }, format(state))),
      img, h('div', { class: 'op-timer-nopicture op-muted' }, 'No picture from the device yet: it paints timer pictures once its snapshot inhibition is lifted (QVP SNgin).'),
      h('div', { class: 'op-row' }, act('xStart', 'Start', 'op-primary'), act('xPause', 'Pause'), act('xStop', 'Stop')),
      field(live, schema, c('type'), { label: 'Kind' }),
      field(live, schema, c('label')),
      type === 'COUNTDOWN' ? h('div', {}, field(live, schema, c('countdownDuration'), { label: 'Countdown (s)' }),
        h('div', { class: 'op-muted' }, clock(v(c('countdownDuration'))))) : null,
      type === 'CURRENTTIME' ? field(live, schema, c('currentTimeMode'), { label: 'Clock' }) : field(live, schema, c('unitMode'), { label: 'Units' }),
      type === 'CURRENTTIME' ? field(live, schema, c('timeOffset'), { label: 'Offset (s)' }) : null,
      colour(n, 'text', 'Text colour'),
      colour(n, 'background', 'Background'));
    refresh(n);
    return box;
  }

  function draw() {
    release(grid);
    pictures.clear();
    grid.append(...timers.map(card));
  }

  async function loadAll() {
    await live.loadAll([path('$timer')]);
    draw();
  }

  const later = redrawer();
  // A value change redraws the card; the picture follows once the device painted it.
  live.watch(path('$timer'), (p) => {
    later(draw);
    const n = timers.find((x) => p.includes(`/@items/${x}/`));
    if (n) setTimeout(() => refresh(n), 300);
  });
  live.listen([path('$timer')], () => attempt(status, loadAll));
  const ticker = setInterval(() => {
    if (!root.isConnected) { clearInterval(ticker); return; }
    // A clock's picture changes every second too.
    for (const n of timers) if (v(t(n, 'status/@props/state')) === 'RUNNING' || v(t(n, 'control/@props/type')) === 'CURRENTTIME') refresh(n);
  }, REFRESH_MS);
  await attempt(status, loadAll);
  message(status, '', 'info');
  return { live };
}
