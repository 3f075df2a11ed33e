// A canvas drawn as scaled SVG: rectangles (layers, widgets) over a frame,
// with borders (outputs, slices) on top. Editable rectangles are dragged and
// resized with the pointer; the change is reported once, on release.

import { s, clear } from './dom.js';

// Fractions of the size that the anchor point lies at, by anchor name.
const ANCHORS = {
  TOP_LEFT: [0, 0], TOP_CENTER: [0.5, 0], TOP_RIGHT: [1, 0],
  MIDDLE_LEFT: [0, 0.5], MIDDLE_CENTER: [0.5, 0.5], MIDDLE_RIGHT: [1, 0.5],
  BOTTOM_LEFT: [0, 1], BOTTOM_CENTER: [0.5, 1], BOTTOM_RIGHT: [1, 1],
};

export function anchorFraction(anchor) {
  return ANCHORS[anchor] || ANCHORS.TOP_LEFT;
}

// Top-left corner of a rectangle placed by its anchor point.
export function anchoredBox(anchor, posH, posV, sizeH, sizeV) {
  const [fx, fy] = anchorFraction(anchor);
  return { x: posH - sizeH * fx, y: posV - sizeV * fy, w: sizeH, h: sizeV };
}

// The anchor point of a box, back from its top-left corner.
export function anchorPoint(anchor, box) {
  const [fx, fy] = anchorFraction(anchor);
  return { posH: box.x + box.w * fx, posV: box.y + box.h * fy };
}

export class CanvasView {
  // Options: width, height (canvas units), editable, onSelect(id), onChange(id, box, tag);
  // tag: the owner's `tag` property when the drag began.
  constructor(options = {}) {
    this.options = options;
    this.width = options.width || 1920;
    this.height = options.height || 1080;
    this.rects = [];
    this.borders = [];
    this.selected = null;
    this.drag = null;
    this.svg = s('svg', { class: 'op-canvas', preserveAspectRatio: 'xMidYMid meet' });
    this.svg.addEventListener('pointermove', (e) => this.move(e));
    this.svg.addEventListener('pointerup', (e) => this.release(e));
    this.svg.addEventListener('pointercancel', () => this.cancel());
    this.render();
  }

  get element() { return this.svg; }

  setSize(width, height) {
    if (width > 0 && height > 0) { this.width = width; this.height = height; }
    this.render();
  }

  // Rects: {id, x, y, w, h, label, sub, color, dim}; drawn in list order.
  setRects(rects) { this.rects = rects; if (!this.drag) this.render(); }

  // Borders: {x, y, w, h, label, kind: "output"|"slice"}.
  setBorders(borders) { this.borders = borders; if (!this.drag) this.render(); }

  select(id) { this.selected = id; if (!this.drag) this.render(); }

  render() {
    const svg = this.svg;
    // Nothing redrawn when nothing changed: live updates come often.
    const key = JSON.stringify([this.width, this.height, this.selected, this.borders,
      this.rects.map(({ node, ...r }) => r)]);
    if (key === this.drawn) return;
    this.drawn = key;
    clear(svg);
    const W = this.width, H = this.height;
    const pad = Math.max(W, H) * 0.02;
    svg.setAttribute('viewBox', `${-pad} ${-pad} ${W + 2 * pad} ${H + 2 * pad}`);
    this.unit = Math.max(W, H) / 400; // one screen pixel at about 400 px of drawing
    svg.append(s('rect', { class: 'op-canvas-frame', x: 0, y: 0, width: W, height: H }));
    for (const r of this.rects) svg.append(this.drawRect(r));
    for (const b of this.borders) {
      svg.append(s('rect', {
        class: 'op-border op-border-' + (b.kind || 'output'),
        x: b.x, y: b.y, width: b.w, height: b.h, 'stroke-width': this.unit * (b.kind === 'slice' ? 1 : 1.5),
      }));
      if (b.label) {
        svg.append(s('text', {
          class: 'op-border-label', x: b.x + this.unit * 3, y: b.y + b.h - this.unit * 3,
          'font-size': this.unit * 9,
        }, b.label));
      }
    }
  }

  drawRect(r) {
    const u = this.unit;
    const g = s('g', {
      class: 'op-rect' + (r.id === this.selected ? ' op-selected' : '') + (r.dim ? ' op-dim' : ''),
      dataset: { id: String(r.id) },
    });
    const body = s('rect', {
      x: r.x, y: r.y, width: Math.max(r.w, 0), height: Math.max(r.h, 0),
      fill: r.color || '#3d5a80', 'fill-opacity': 0.55, stroke: r.color || '#3d5a80',
      'stroke-width': u * (r.id === this.selected ? 3 : 1.2),
    });
    g.append(body);
    // Text scaled down in small rectangles, so that labels stay inside them.
    const fs = Math.max(u * 4, Math.min(u * 11, r.h / 4, r.w / 9));
    g.append(s('text', { x: r.x + fs * 0.4, y: r.y + fs * 1.2, 'font-size': fs, class: 'op-rect-label' }, r.label || ''));
    if (r.sub) g.append(s('text', { x: r.x + fs * 0.4, y: r.y + fs * 2.3, 'font-size': fs * 0.8, class: 'op-rect-sub' }, r.sub));
    if (this.options.editable) {
      const hs = u * 10;
      const handle = s('rect', {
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

  toCanvas(e) {
    const pt = this.svg.createSVGPoint();
    pt.x = e.clientX; pt.y = e.clientY;
    const m = this.svg.getScreenCTM();
    const p = m ? pt.matrixTransform(m.inverse()) : pt;
    return { x: p.x, y: p.y };
  }

  grab(e, r, mode) {
    e.preventDefault();
    e.stopPropagation();
    if (this.selected !== r.id) {
      this.selected = r.id;
      if (this.options.onSelect) this.options.onSelect(r.id);
    }
    this.svg.setPointerCapture && this.svg.setPointerCapture(e.pointerId);
    // The owner's tag of what is drawn (a buffer) as it was when the drag began.
    this.drag = { r, mode, start: this.toCanvas(e), box: { x: r.x, y: r.y, w: r.w, h: r.h }, moved: false, tag: this.tag };
  }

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
    const body = d.r.node.firstChild;
    body.setAttribute('x', nb.x); body.setAttribute('y', nb.y);
    body.setAttribute('width', nb.w); body.setAttribute('height', nb.h);
    d.r.node.setAttribute('transform', '');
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

// Fill colour of a source by its kind, from its QVJ literal.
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
