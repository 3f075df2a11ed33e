// A canvas drawn as scaled SVG: rectangles (layers, widgets) over a frame,
// with borders (outputs, slices) on top. Editable rectangles are dragged and
// resized with the pointer; the change is reported once, on release.

import { svgElement, clear } from './dom.js';
import { drawPicture, croppedBox, picturesRun, pictureTexts, textBox } from './show.js';

/**
 * @typedef {import('./show.js').Box} Box
 * @typedef {import('./show.js').Picture} Picture
 * @typedef {import('./show.js').Look} Look
 * @typedef {string | number} RectId
 * A rectangle drawn (a layer, a widget): its box, names, colour, picture and look.
 * @typedef {{ id: RectId, x: number, y: number, w: number, h: number, label?: string, sub?: string, color?: string,
 *   dim?: boolean, picture?: Picture, look?: Look, node?: SVGGElement, content?: SVGGElement }} Rect
 * @typedef {{ x: number, y: number, w: number, h: number, label?: string, kind?: 'output' | 'slice' }} Border
 * @typedef {object} CanvasOptions
 * @property {number} [width] canvas units
 * @property {number} [height]
 * @property {boolean} [editable]
 * @property {(id: RectId) => void} [onSelect]
 * @property {(id: RectId, box: Box, tag: unknown) => void} [onChange]
 * @property {(relative: string) => string} [fileUrl] for pictures
 * @property {number} [labelSize] of the names, in drawing pixels
 * @typedef {{ r: Rect, mode: 'move' | 'resize', start: { x: number, y: number }, box: Box, moved: boolean,
 *   tag: unknown, now?: Box }} Drag
 */

/**
 * @param {number} x
 * @param {number} lo
 * @param {number} hi
 */
const clamp = (x, lo, hi) => Math.max(lo, Math.min(hi, x));

/**
 * Whether two boxes overlap.
 * @param {Box} a
 * @param {Box} b
 */
const overlap = (a, b) => a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;

/**
 * Text cut to Room characters, with an ellipsis.
 * @param {string} text
 * @param {number} room
 */
function fitText(text, room) {
  return text.length <= room ? text : text.slice(0, Math.max(1, room - 1)).trimEnd() + '…';
}

// Fractions of the size that the anchor point lies at, by anchor name.
/** @type {{ [anchor: string]: [number, number] }} */
const ANCHORS = {
  TOP_LEFT: [0, 0], TOP_CENTER: [0.5, 0], TOP_RIGHT: [1, 0],
  MIDDLE_LEFT: [0, 0.5], MIDDLE_CENTER: [0.5, 0.5], MIDDLE_RIGHT: [1, 0.5],
  BOTTOM_LEFT: [0, 1], BOTTOM_CENTER: [0.5, 1], BOTTOM_RIGHT: [1, 1],
};

/** @param {string} anchor */
export function anchorFraction(anchor) {
  return ANCHORS[anchor] || ANCHORS.TOP_LEFT;
}

/**
 * Top-left corner of a rectangle placed by its anchor point.
 * @param {string} anchor
 * @param {number} posH
 * @param {number} posV
 * @param {number} sizeH
 * @param {number} sizeV
 * @returns {Box}
 */
export function anchoredBox(anchor, posH, posV, sizeH, sizeV) {
  const [fx, fy] = anchorFraction(anchor);
  return { x: posH - sizeH * fx, y: posV - sizeV * fy, w: sizeH, h: sizeV };
}

/**
 * The anchor point of a box, back from its top-left corner, in whole
 * pixels (the centre of an odd size is not half a pixel).
 * @param {string} anchor
 * @param {Box} box
 */
export function anchorPoint(anchor, box) {
  const [fx, fy] = anchorFraction(anchor);
  return { posH: Math.round(box.x + box.w * fx), posV: Math.round(box.y + box.h * fy) };
}

export class CanvasView {
  // Options: width, height (canvas units), editable, onSelect(id), onChange(id, box, tag),
  // fileUrl(relative) for pictures, labelSize (of the names, in drawing pixels);
  // tag: the owner's `tag` property when the drag began.
  /** @param {CanvasOptions} [options] */
  constructor(options = {}) {
    this.options = options;
    this.width = options.width || 1920;
    this.height = options.height || 1080;
    /** @type {Rect[]} */
    this.rects = [];
    /** @type {Border[]} */
    this.borders = [];
    /** @type {RectId | null} */
    this.selected = null;
    /** @type {Drag | null} */
    this.drag = null;
    /** @type {unknown} the owner's tag of what is drawn (a buffer) */
    this.tag = undefined;
    /** @type {string | null} */
    this.drawn = null;
    this.unit = 1;
    this.svg = svgElement('svg', { class: 'op-canvas', preserveAspectRatio: 'xMidYMid meet' });
    this.svg.addEventListener('pointermove', (e) => this.move(e));
    this.svg.addEventListener('pointerup', () => this.release());
    this.svg.addEventListener('pointercancel', () => this.cancel());
    this.render();
  }

  get element() { return this.svg; }

  /**
   * @param {number} width
   * @param {number} height
   */
  setSize(width, height) {
    if (width > 0 && height > 0) { this.width = width; this.height = height; }
    this.render();
  }

  // Rects: {id, x, y, w, h, label, sub, color, dim, picture, look}; drawn in list
  // order (picture: show.js's pictureOf, look: its layerLook).
  /** @param {Rect[]} rects */
  setRects(rects) { this.rects = rects; if (!this.drag) this.render(); }

  // Borders: {x, y, w, h, label, kind: "output"|"slice"}.
  /** @param {Border[]} borders */
  setBorders(borders) { this.borders = borders; if (!this.drag) this.render(); }

  /** @param {RectId | null} id */
  select(id) { this.selected = id; if (!this.drag) this.render(); }

  render() {
    const svg = this.svg;
    // Nothing redrawn when nothing changed: live updates come often.
    const key = JSON.stringify([this.width, this.height, this.selected, this.borders,
      this.rects.map(({ node, content, ...r }) => r)]);
    if (key === this.drawn) return;
    this.drawn = key;
    clear(svg);
    const W = this.width, H = this.height;
    const pad = Math.max(W, H) * 0.02;
    svg.setAttribute('viewBox', `${-pad} ${-pad} ${W + 2 * pad} ${H + 2 * pad}`);
    this.unit = Math.max(W, H) / 400; // one screen pixel at about 400 px of drawing
    svg.append(svgElement('rect', { class: 'op-canvas-frame', x: 0, y: 0, width: W, height: H }));
    // What the screen shows, cut at its edges.
    const show = svgElement('svg', { x: 0, y: 0, width: W, height: H, viewBox: `0 0 ${W} ${H}`, class: 'op-canvas-show' });
    for (const r of this.rects) show.append(this.drawContent(r));
    svg.append(show);
    for (const b of this.borders) this.drawBorder(b);
    const labels = this.drawLabels();
    svg.append(labels);
    fitLabels(labels);
    // The outlines cut at the screen's edges too: one placed mostly off it
    // is not drawn over what is around the drawing.
    const outlines = svgElement('svg', { x: 0, y: 0, width: W, height: H, viewBox: `0 0 ${W} ${H}`, class: 'op-canvas-outlines' });
    for (const r of this.rects) outlines.append(this.drawRect(r));
    svg.append(outlines);
  }

  /** @param {Border} b */
  drawBorder(b) {
    this.svg.append(svgElement('rect', {
      class: 'op-border op-border-' + (b.kind || 'output'),
      x: b.x, y: b.y, width: b.w, height: b.h, 'stroke-width': this.unit * (b.kind === 'slice' ? 1 : 1.5),
    }));
    if (b.label) {
      this.svg.append(svgElement('text', {
        class: 'op-border-label', x: b.x + this.unit * 3, y: b.y + b.h - this.unit * 3, 'font-size': this.unit * 8,
      }, b.label));
    }
  }

  // A rectangle's picture (when it has one) with its opacity, crop, border
  // and shadow; a plain box otherwise.
  /** @param {Rect} r */
  drawContent(r) {
    /** @type {Partial<Look>} */
    const look = r.look || {};
    const g = svgElement('g', { class: 'op-content', opacity: look.opacity ?? 1, dataset: { id: String(r.id) } });
    const box = { x: r.x, y: r.y, w: Math.max(r.w, 0), h: Math.max(r.h, 0) };
    const vis = croppedBox(box, look.crop);
    if (!r.picture) {
      g.append(svgElement('rect', { x: box.x, y: box.y, width: box.w, height: box.h, fill: r.color || '#3d5a80', 'fill-opacity': r.dim ? 0.15 : 0.55 }));
    } else if (r.picture.kind !== 'none' && vis.w > 0 && vis.h > 0) {
      if (look.shadow) {
        g.append(svgElement('rect', { x: vis.x + look.shadow.w, y: vis.y + look.shadow.h, width: vis.w, height: vis.h, rx: look.shadow.rounded,
          fill: look.shadow.color, 'fill-opacity': look.shadow.opacity }));
      }
      const cut = svgElement('svg', { x: vis.x, y: vis.y, width: vis.w, height: vis.h, viewBox: `${vis.x} ${vis.y} ${vis.w} ${vis.h}`, preserveAspectRatio: 'none' });
      cut.append(drawPicture(r.picture, box, this.unit, this.options.fileUrl || ((u) => u)));
      g.append(cut);
      if (look.border && (look.border.w || look.border.h)) {
        const bw = Math.max(look.border.w, look.border.h);
        g.append(svgElement('rect', { x: vis.x + bw / 2, y: vis.y + bw / 2, width: Math.max(0, vis.w - bw), height: Math.max(0, vis.h - bw),
          rx: look.border.rounded, fill: 'none', stroke: look.border.color, 'stroke-opacity': look.border.opacity, 'stroke-width': bw }));
      }
    }
    r.content = g;
    return g;
  }

  // The rectangles' names, each inside the screen and none over another.
  // A name starts at its rectangle's corner and may run past it where that
  // covers nothing drawn above the rectangle and no text of a picture below
  // it; elsewhere it is cut to its rectangle.
  drawLabels() {
    const g = svgElement('g', { class: 'op-labels' });
    const fs = this.unit * (this.options.labelSize || 8), lh = fs * 1.45, gap = this.unit;
    /** @type {Box[]} */
    const placed = [];
    /** @type {(b: Box, boxes: Box[]) => boolean} */
    const hitsAny = (b, boxes) => boxes.some((p) => overlap(b, p));
    const charW = fs * 0.56;
    const visible = this.rects.map((r) => croppedBox({ x: r.x, y: r.y, w: r.w, h: r.h }, r.look && r.look.crop));
    this.rects.forEach((r, i) => {
      const vis = visible[i];
      const left = clamp(vis.x + gap, 0, this.width);
      /** @type {(width: number) => { text: string, b: Box } | null} a name in Width drawing pixels at most */
      const fitted = (width) => {
        const room = Math.max(3, Math.floor((width - fs - 2 * gap) / charW));
        // The name with its second line where both fit, else the name alone.
        const full = [r.label, r.sub].filter(Boolean).join(' · ');
        const text = fitText(full.length <= room || !r.label ? full : r.label, room);
        if (!text) return null;
        const w = Math.min(this.width, text.length * charW + fs);
        return { text, b: { x: clamp(vis.x + gap, 0, this.width - w), y: clamp(vis.y + gap, 0, this.height - lh), w, h: lh } };
      };
      let name = fitted(Math.max(Math.min(vis.w, this.width), this.width - left));
      if (!name) return;
      // What the part past the rectangle may not cover.
      const past = { x: vis.x + vis.w, y: name.b.y, w: Math.max(0, name.b.x + name.b.w - vis.x - vis.w), h: lh };
      if (past.w > 0 && hitsAny(past, this.coveredBy(i, visible))) name = fitted(Math.min(vis.w, this.width)) || name;
      const { text, b } = name;
      for (let tries = 0; hitsAny(b, placed) && tries < 40; tries++) b.y = b.y + lh + gap > this.height - lh ? 0 : b.y + lh + gap;
      placed.push(b);
      g.append(svgElement('g', { class: 'op-label' + (r.id === this.selected ? ' op-selected' : ''), dataset: { id: String(r.id) } },
        svgElement('rect', { x: b.x, y: b.y, width: b.w, height: b.h, rx: fs * 0.25 }),
        svgElement('text', { x: b.x + fs * 0.5, y: b.y + fs * 1.1, 'font-size': fs }, text)));
    });
    return g;
  }

  /**
   * What a name of rectangle I may not cover past it: the rectangles drawn
   * above it, and the texts of the pictures below it.
   * @param {number} i
   * @param {Box[]} visible the rectangles' visible boxes
   * @returns {Box[]}
   */
  coveredBy(i, visible) {
    /** @type {Box[]} */
    const boxes = [];
    this.rects.forEach((r, k) => {
      if (k > i) boxes.push(visible[k]);
      else if (k < i && r.picture) {
        const box = { x: r.x, y: r.y, w: Math.max(r.w, 0), h: Math.max(r.h, 0) };
        boxes.push(...pictureTexts(r.picture, box, this.unit).map(textBox).filter((t) => overlap(t, visible[k])));
      }
    });
    return boxes;
  }

  // The rectangle's outline, where it is grabbed and selected.
  /** @param {Rect} r */
  drawRect(r) {
    const u = this.unit;
    const g = svgElement('g', {
      class: 'op-rect' + (r.id === this.selected ? ' op-selected' : '') + (r.dim ? ' op-dim' : ''),
      dataset: { id: String(r.id) },
    });
    const body = svgElement('rect', {
      x: r.x, y: r.y, width: Math.max(r.w, 0), height: Math.max(r.h, 0),
      class: 'op-rect-outline', 'stroke-width': u * (r.id === this.selected ? 2.5 : 1),
    });
    g.append(body);
    // The whole name on hover (the one drawn may be cut to the rectangle).
    g.append(svgElement('title', {}, [r.label, r.sub].filter(Boolean).join(' · ')));
    // The name is kept for a reader of the drawing (tests, screen readers).
    g.append(svgElement('text', { class: 'op-rect-label', x: r.x, y: r.y, 'font-size': u }, r.label || ''));
    if (r.sub) g.append(svgElement('text', { class: 'op-rect-sub', x: r.x, y: r.y, 'font-size': u }, r.sub));
    if (this.options.editable) {
      const hs = u * 10;
      const handle = svgElement('rect', {
        class: 'op-handle', x: r.x + r.w - hs, y: r.y + r.h - hs, width: hs, height: hs,
      });
      handle.addEventListener('pointerdown', (e) => this.grab(e, r, 'resize'));
      g.append(handle);
      body.addEventListener('pointerdown', (e) => this.grab(e, r, 'move'));
    } else {
      body.addEventListener('pointerdown', () => this.options.onSelect && this.options.onSelect(r.id));
    }
    r.node = g;
    return g;
  }

  /** @param {PointerEvent} e */
  toCanvas(e) {
    const pt = this.svg.createSVGPoint();
    pt.x = e.clientX; pt.y = e.clientY;
    const m = this.svg.getScreenCTM();
    const p = m ? pt.matrixTransform(m.inverse()) : pt;
    return { x: p.x, y: p.y };
  }

  /**
   * @param {PointerEvent} e
   * @param {Rect} r
   * @param {'move' | 'resize'} mode
   */
  grab(e, r, mode) {
    e.preventDefault();
    e.stopPropagation();
    if (this.selected !== r.id) {
      this.selected = r.id;
      if (this.options.onSelect) this.options.onSelect(r.id);
    }
    if (this.svg.setPointerCapture) this.svg.setPointerCapture(e.pointerId);
    // The owner's tag of what is drawn (a buffer) as it was when the drag began.
    this.drag = { r, mode, start: this.toCanvas(e), box: { x: r.x, y: r.y, w: r.w, h: r.h }, moved: false, tag: this.tag };
  }

  /** @param {PointerEvent} e */
  move(e) {
    const d = this.drag;
    if (!d) return;
    const p = this.toCanvas(e);
    const dx = p.x - d.start.x, dy = p.y - d.start.y;
    const b = d.box;
    const nb = d.mode === 'move'
      ? { x: Math.round(b.x + dx), y: Math.round(b.y + dy), w: b.w, h: b.h }
      : { x: b.x, y: b.y, w: Math.max(1, Math.round(b.w + dx)), h: Math.max(1, Math.round(b.h + dy)) };
    d.moved = d.moved || dx !== 0 || dy !== 0;
    d.now = nb;
    // The picture and its outline follow the pointer until the release.
    const sx = b.w ? nb.w / b.w : 1, sy = b.h ? nb.h / b.h : 1;
    const transform = `translate(${nb.x} ${nb.y}) scale(${sx} ${sy}) translate(${-b.x} ${-b.y})`;
    for (const node of [d.r.node, d.r.content]) if (node) node.setAttribute('transform', transform);
  }

  release() {
    const d = this.drag;
    this.drag = null;
    if (!d) return;
    if (d.moved && d.now && this.options.onChange) {
      Object.assign(d.r, d.now);
      this.options.onChange(d.r.id, d.now, d.tag);
    }
    this.drawn = null;
    this.render();
  }

  cancel() { this.drag = null; this.drawn = null; this.render(); }
}

/**
 * Keeps each drawn name inside its box: the box's width comes from an
 * estimate of the font's letters, and a name the font draws wider is
 * narrowed to it (not run over the next name). Nothing is measured in a
 * drawing not shown.
 * @param {SVGGElement} labels
 */
function fitLabels(labels) {
  for (const g of labels.querySelectorAll('g.op-label')) {
    const box = /** @type {SVGRectElement} */ (g.querySelector('rect'));
    const text = /** @type {SVGTextElement} */ (g.querySelector('text'));
    const pad = Number(text.getAttribute('x')) - Number(box.getAttribute('x'));
    const room = Number(box.getAttribute('width')) - 2 * pad;
    if (room > 0 && text.getComputedTextLength() > room) {
      text.setAttribute('textLength', String(room));
      text.setAttribute('lengthAdjust', 'spacingAndGlyphs');
    }
  }
}

/**
 * Draws Views again each second (Redraw) while one shows a picture that
 * changes by itself (a timer's) and Root is shown; ends with Root.
 * @param {HTMLElement} root
 * @param {CanvasView[]} views
 * @param {() => void} redraw
 */
export function renewWhileRunning(root, views, redraw) {
  const ticker = setInterval(() => {
    if (!root.isConnected) { clearInterval(ticker); return; }
    // Nothing renewed while the device is away (the frame's state).
    if (document.body.dataset.device === 'down') return;
    if (root.offsetParent !== null && views.some((v) => v.rects.some((r) => picturesRun(r.picture)))) redraw();
  }, 1000);
}

// Fill colour of a source by its kind, from its QVJ literal.
/** @param {import('./types.js').Value} source */
export function sourceColor(source) {
  const name = String(source || '');
  if (/^(LIVE|IN)_/.test(name)) return '#2185d0';
  if (/^STILL_/.test(name)) return '#a333c8';
  if (/^(SCREEN|PROGRAM|PREVIEW)_/.test(name)) return '#21ba45';
  if (/^NATIVE_/.test(name)) return '#6b7b8c';
  if (/^TIMER_/.test(name)) return '#f2711c';
  if (name === 'COLOR') return '#fbbd08';
  return '#4a5863';
}
