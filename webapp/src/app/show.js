// The pictures of the show: what a layer or a multiviewer widget shows,
// drawn in SVG from the device's values. An input is a test card made here
// (its name, format and rate over colour bars of its own order), a still
// slot its library still's thumbnail, a colour layer its colour, a
// background or a screen a card of its own.

import { svgElement } from './dom.js';
import { path, under } from './live.js';
import { sourceLabel, inputName, stillName } from './labels.js';
import { STILL_THUMBNAILS, TIMER_PICTURES } from './pictures.js';

/**
 * @typedef {import('./live.js').Live} Live
 * @typedef {import('./types.js').Path} Path
 * @typedef {import('./device-paths.js').Under} Under
 * @typedef {import('./types.js').Value} Value
 * @typedef {{ x: number, y: number, w: number, h: number }} Box
 * @typedef {{ top: number, bottom: number, left: number, right: number }} Crop fractions of the box
 * @typedef {{ w: number, h: number, color: string, opacity: number, rounded: number }} Edge
 * @typedef {{ opacity: number, crop: Crop, border: Edge | null, shadow: Edge | null }} Look
 * What a source shows:
 * @typedef {{ kind: 'input', number: number, name: string, valid: boolean, format: string }
 *   | { kind: 'still', name: string, href: string, version: number }
 *   | { kind: 'colour', color: string }
 *   | { kind: 'none' }
 *   | { kind: 'card', name: string, note?: string }
 *   | { kind: 'timer', name: string, href: string, version: number }} Picture
 */

// A timer's picture changes every second: its version is the second.
export const pictureClock = { second: () => Math.floor(Date.now() / 1000) };

/**
 * The device's picture of a timer (TIMER_n), on a card naming it until the
 * device has painted it.
 * @param {string} name
 * @param {Value} timer
 * @returns {Picture}
 */
function timerPicture(name, timer) {
  return { kind: 'timer', name, href: `${TIMER_PICTURES}${timer}.png`, version: pictureClock.second() };
}

/**
 * Whether a picture changes by itself (a timer's): its drawing is renewed.
 * @param {Picture | undefined} p
 */
export const picturesRun = (p) => !!p && p.kind === 'timer';

// Colour bars at 75 %; each input starts them at its own bar.
const BARS = ['#bfbfbf', '#bfbf00', '#00bfbf', '#00bf00', '#bf00bf', '#bf0000', '#0000bf'];
// The bars of an input's test card over this part of it, a dark band under
// them for its name and format.
const BAR_PART = 0.68;

/** @param {string} n @param {import('./device-paths.js').Under['$input/@items/#']} rest */
const input = (n, rest) => under('$input/@items/#', ['IN_' + n])(rest);
/** @param {string} n */
const plugSignal = (n) => input(n, '$plug/@items/1/status/signal/@props');
/** @param {string} n */
const stillSlot = (n) => path(`$still/@items/${n}/control/@props`);
/** @param {Value} k */
const libraryStill = (k) => path(`$still/library/$bank/@items/${k}/status/@props`);

/**
 * The paths a picture of Source needs, to read before it is drawn.
 * @param {Live} live
 * @param {Value} source
 * @returns {Path[]}
 */
export function picturePaths(live, source) {
  const text = String(source || '');
  let m = /^(?:LIVE|IN)_(\d+)$/.exec(text);
  if (m) return [input(m[1], 'control/@props'), plugSignal(m[1])];
  m = /^STILL_(\d+)$/.exec(text);
  if (m) {
    const k = live.value(path(`$still/@items/${m[1]}/control/@props/source`));
    return [stillSlot(m[1]), ...(k ? [libraryStill(k)] : [])];
  }
  return [];
}

/**
 * What Source shows, from the values Live holds.
 * @param {Live} live
 * @param {Value} source
 * @param {string} [color] a colour layer's colour
 * @returns {Picture}
 */
export function pictureOf(live, source, color) {
  /** @param {Path} p */
  const v = (p) => live.value(p);
  const text = String(source || 'NONE');
  let m = /^(?:LIVE|IN)_(\d+)$/.exec(text);
  if (m) {
    const n = m[1];
    /** @param {Under['$input/@items/#/$plug/@items/#/status/signal/@props']} k */
    const sig = (k) => v(input(n, `$plug/@items/1/status/signal/@props/${k}`));
    const rate = sig('fieldFrequency');
    return {
      kind: 'input', number: Number(n), name: inputName(n, v(input(n, 'control/@props/label'))),
      valid: sig('isValid') !== false,
      format: sig('isValid') ? formatText(sig('formatName'), rate) : 'no signal',
    };
  }
  m = /^STILL_(\d+)$/.exec(text);
  if (m) return stillPicture(live, m[1]);
  if (text === 'COLOR') return { kind: 'colour', color: color || '#000000' };
  if (text === 'NONE') return { kind: 'none' };
  if (/^TIMER_\d+$/.test(text)) return timerPicture(sourceLabel(text), text);
  return { kind: 'card', name: sourceLabel(text) };
}

/**
 * @param {Live} live
 * @param {string} n
 * @returns {Picture}
 */
function stillPicture(live, n) {
  /** @param {Under['$still/@items/#/control/@props']} k */
  const c = (k) => live.value(under('$still/@items/#/control/@props', [n])(k));
  const name = stillName(n, c('label'));
  if (c('mode') === 'TIMER') return timerPicture(`${name} · ${sourceLabel(c('timer'))}`, c('timer'));
  const k = c('source');
  if (c('mode') !== 'IMAGE' || !k || !live.value(under('$still/library/$bank/@items/#/status/@props', [k])('isValid'))) return { kind: 'card', name, note: 'empty slot' };
  const version = live.value(under('$still/library/$bank/@items/#/status/@props', [k])('newSnaphot')) || 0;
  return { kind: 'still', name, href: `${STILL_THUMBNAILS}${k}.png`, version };
}

// An input's format as its card says it: the device's name of it, with the
// rate when the name has none.
/**
 * @param {Value} name
 * @param {Value} rate
 * @returns {string}
 */
function formatText(name, rate) {
  const hz = rate ? `${(rate / 1000).toFixed(2).replace(/\.00$/, '')} Hz` : '';
  if (!name) return hz;
  return /hz/i.test(name) || !hz ? name : `${name} · ${hz}`;
}

// The SVG of picture P in box B ({x, y, w, h}); Unit: one screen pixel.
// FileUrl(relative) -> URL of a device file.
/**
 * @param {Picture} p
 * @param {Box} b
 * @param {number} unit
 * @param {(relative: string) => string} fileUrl
 */
export function drawPicture(p, b, unit, fileUrl) {
  const g = svgElement('g', { class: 'op-picture op-picture-' + p.kind });
  if (b.w <= 0 || b.h <= 0) return g;
  if (p.kind === 'input') drawBars(g, p, b);
  else if (p.kind === 'still') {
    g.append(svgElement('rect', { x: b.x, y: b.y, width: b.w, height: b.h, fill: '#000' }),
      svgElement('image', { href: `${fileUrl(p.href)}?v=${p.version}`, x: b.x, y: b.y, width: b.w, height: b.h, preserveAspectRatio: 'none' }));
  } else if (p.kind === 'colour') g.append(svgElement('rect', { x: b.x, y: b.y, width: b.w, height: b.h, fill: p.color }));
  else if (p.kind === 'card') g.append(svgElement('rect', { x: b.x, y: b.y, width: b.w, height: b.h, fill: '#26313a' }));
  else if (p.kind === 'timer') {
    // The device's picture of the time, its name below (the picture is
    // plain until the device paints it).
    g.append(svgElement('rect', { x: b.x, y: b.y, width: b.w, height: b.h, fill: '#26313a' }),
      svgElement('image', { href: `${fileUrl(p.href)}?v=${p.version}`, x: b.x, y: b.y, width: b.w, height: b.h, preserveAspectRatio: 'none' }));
  }
  for (const t of pictureTexts(p, b, unit)) {
    g.append(svgElement('text', { x: t.x, y: t.y, 'font-size': t.size, 'text-anchor': 'middle', class: t.cls }, t.text));
  }
  return g;
}

/**
 * @typedef {{ x: number, y: number, size: number, text: string, cls: string }} PictureText
 *   a line a picture writes, centred on x, its baseline at y
 */

/**
 * The lines of text picture P writes in box B: an input's name and format
 * under its bars, a card's name and note, a timer's name.
 * @param {Picture} p
 * @param {Box} b
 * @param {number} unit
 * @returns {PictureText[]}
 */
export function pictureTexts(p, b, unit) {
  if (b.w <= 0 || b.h <= 0) return [];
  const cx = b.x + b.w / 2;
  if (p.kind === 'input') {
    const barH = b.h * BAR_PART;
    const size = Math.max(unit * 3, Math.min((b.h - barH) * 0.36, b.w / 14));
    return [{ x: cx, y: b.y + barH + size * 1.25, size, text: p.name, cls: 'op-card-title' },
      { x: cx, y: b.y + barH + size * 2.35, size: size * 0.72, text: p.format, cls: 'op-card-sub' }];
  }
  if (p.kind === 'card') {
    const size = Math.max(unit * 3, Math.min(b.h / 7, b.w / 14));
    return [{ x: cx, y: b.y + b.h / 2, size, text: p.name, cls: 'op-card-title' },
      ...(p.note ? [{ x: cx, y: b.y + b.h / 2 + size * 1.2, size: size * 0.7, text: p.note, cls: 'op-card-sub' }] : [])];
  }
  if (p.kind === 'timer') {
    const size = Math.max(unit * 3, Math.min(b.h / 10, b.w / 20));
    return [{ x: cx, y: b.y + b.h - size * 0.6, size, text: p.name, cls: 'op-card-sub' }];
  }
  return [];
}

/**
 * The box a line of a picture's text covers, from an estimate of the
 * font's letters (nothing is measured in a drawing not shown).
 * @param {PictureText} t
 * @returns {Box}
 */
export function textBox(t) {
  const w = t.text.length * t.size * 0.56;
  return { x: t.x - w / 2, y: t.y - t.size * 0.8, w, h: t.size * 1.05 };
}

/**
 * @param {SVGGElement} g
 * @param {Extract<Picture, { kind: 'input' }>} p
 * @param {Box} b
 */
function drawBars(g, p, b) {
  const barH = b.h * BAR_PART;
  const w = b.w / BARS.length;
  for (let i = 0; i < BARS.length; i++) {
    const fill = p.valid ? BARS[(i + p.number - 1) % BARS.length] : '#202428';
    g.append(svgElement('rect', { x: b.x + i * w, y: b.y, width: w + 0.5, height: barH, fill }));
  }
  g.append(svgElement('rect', { x: b.x, y: b.y + barH, width: b.w, height: b.h - barH, fill: '#101418' }));
}

// A layer's look from its leaves: opacity 0..1, the crop as fractions of
// its box, its border and shadow (when their style shows an edge).
/**
 * @param {(rest: Under['$screen/@items/#/$preset/@items/#/$layer/@items/#']) => Value} lp a leaf of the layer by its path under the layer
 * @returns {Look}
 */
export function layerLook(lp) {
  /** @param {Under['$screen/@items/#/$preset/@items/#/$layer/@items/#/cropping/classic/@props']} k */
  const crop = (k) => Math.min(1, Math.max(0, (lp(`cropping/classic/@props/${k}`) || 0) / 65535));
  /**
   * @param {'edge' | 'shadow'} part
   * @returns {Edge | null}
   */
  const edge = (part) => {
    const style = lp(`border/${part}/@props/style`) || [];
    if (!Array.isArray(style) || !style.includes('EDGE')) return null;
    /** @param {'red' | 'green' | 'blue'} k */
    const c = (k) => lp(`border/${part}/color/@props/${k}`) || 0;
    return {
      w: lp(`border/${part}/@props/sizeH`) || 0, h: lp(`border/${part}/@props/sizeV`) || 0,
      color: rgbText(c('red'), c('green'), c('blue')), opacity: (lp(`border/${part}/@props/opacity`) ?? 255) / 255,
      rounded: style.includes('ROUNDED') ? (lp(`border/${part}/@props/radius`) || 0) : 0,
    };
  };
  const opacity = lp('opacity/@props/opacity');
  return {
    opacity: opacity === undefined ? 1 : Math.min(1, Math.max(0, opacity / 256)),
    crop: { top: crop('top'), bottom: crop('bottom'), left: crop('left'), right: crop('right') },
    border: edge('edge'), shadow: edge('shadow'),
  };
}

/**
 * The part of box B a crop leaves visible.
 * @param {Box} b
 * @param {Crop | null | undefined} crop
 * @returns {Box}
 */
export function croppedBox(b, crop) {
  if (!crop) return b;
  const x = b.x + b.w * crop.left, y = b.y + b.h * crop.top;
  return { x, y, w: Math.max(0, b.w * (1 - crop.left - crop.right)), h: Math.max(0, b.h * (1 - crop.top - crop.bottom)) };
}

/**
 * @param {number} r
 * @param {number} g
 * @param {number} b
 */
export function rgbText(r, g, b) {
  const c = (/** @type {number} */ x) => Math.max(0, Math.min(255, x | 0)).toString(16).padStart(2, '0');
  return '#' + c(r) + c(g) + c(b);
}
