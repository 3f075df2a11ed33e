// The pages' DOM builder: element() and svgElement() make an element with
// its properties and children; and the small helpers every page uses.

import { LIVE } from './outcomes.js';

/**
 * What element() and svgElement() take besides the tag: attributes by name
 * (true: present; undefined, null, false: left out), `on<event>` listeners,
 * `dataset`, `value` and `checked` set as properties, and `cannot`: why a
 * control can do nothing now (see disable(); '' or absent: it can).
 * @typedef {{ [name: string]: any }} Props
 */
/**
 * Children: nodes, or texts (numbers too); arrays flattened; null, undefined
 * and false left out.
 * @typedef {Node | string | number | boolean | null | undefined | any[]} Child an array: its children
 */

/**
 * An HTML element. A table row with an `onclick` is chosen from the keyboard
 * too; an element of class `op-scroll` is focusable and named, one of class
 * `op-message` a live region.
 * @template {keyof HTMLElementTagNameMap} K
 * @param {K} tag
 * @param {Props | null} [props]
 * @param {...Child} children
 * @returns {HTMLElementTagNameMap[K]}
 */
export function element(tag, props, ...children) {
  const el = document.createElement(tag);
  setProps(el, scrollable(props));
  append(el, children);
  if (el instanceof HTMLTableRowElement && props && typeof props.onclick === 'function') keyboardRow(el);
  return el;
}

// A table row chosen by a click is chosen from the keyboard too: it takes
// the focus, and Enter or Space choose it.
/** @param {HTMLTableRowElement} row */
function keyboardRow(row) {
  row.tabIndex = 0;
  row.addEventListener('keydown', (e) => {
    if (e.target !== row || (e.key !== 'Enter' && e.key !== ' ')) return;
    e.preventDefault();
    row.click();
    keepFocus(row);
  });
}

// A table whose rows take one stop of the keyboard (a list of a thousand
// slots is not a thousand stops): Tab reaches one row, the chosen one (the
// first when it is not drawn); the arrows, Home, End and the page keys go
// from row to row, Enter chooses the row and Space ticks it; the rows' own
// controls are left to the pointer. Rows are named by Key; stops(current)
// after each drawing of the rows (a row that had the focus keeps the stop).
/**
 * @param {HTMLTableElement} table
 * @param {{ key: (row: HTMLTableRowElement) => string, choose: (row: HTMLTableRowElement) => void,
 *   tick?: (row: HTMLTableRowElement) => void }} actions
 * @returns {{ stops: (current: string | null) => void }}
 */
export function rowList(table, { key, choose, tick }) {
  const rows = () => (table.tBodies[0] ? [...table.tBodies[0].rows] : []);
  /** @param {HTMLTableRowElement | undefined} stop */
  const mark = (stop) => {
    for (const row of rows()) {
      row.tabIndex = row === stop ? 0 : -1;
      for (const c of row.querySelectorAll('input, button, select, a')) /** @type {HTMLElement} */ (c).tabIndex = -1;
    }
  };
  table.addEventListener('keydown', (e) => {
    const row = e.target;
    const all = rows();
    if (!(row instanceof HTMLTableRowElement) || !all.includes(row)) return;
    const at = all.indexOf(row);
    const steps = /** @type {{ [key: string]: number }} */ ({ ArrowDown: 1, ArrowUp: -1, PageDown: 10, PageUp: -10 })[e.key];
    const to = e.key === 'Home' ? 0 : e.key === 'End' ? all.length - 1 : steps ? Math.max(0, Math.min(all.length - 1, at + steps)) : -1;
    if (to >= 0) {
      e.preventDefault();
      mark(all[to]);
      all[to].focus();
    } else if (e.key === 'Enter') {
      e.preventDefault();
      choose(row);
    } else if (e.key === ' ' && tick) {
      e.preventDefault();
      tick(row);
    }
  });
  return {
    stops(current) {
      const all = rows();
      // The row focused before this drawing (now gone, or still there).
      const was = document.activeElement;
      const held = was instanceof HTMLTableRowElement && (!was.isConnected || table.contains(was)) ? key(was) : null;
      mark(all.find((r) => key(r) === held) || all.find((r) => key(r) === current) || all[0]);
    },
  };
}

// The table is often drawn again after a choice, at once or when the device
// answers, and more than once: until the focus goes elsewhere, a drawing that
// leaves it nowhere gives it to the new row of the same data.
/** @type {{ selector: string, scope: ParentNode } | null} */
let chosen = null;
/** @type {MutationObserver | null} */
let watcher = null;

/**
 * An element's data attributes as a selector ('[data-layer="2"]').
 * @param {HTMLElement} el
 */
function dataSelector(el) {
  return Object.entries(el.dataset)
    .map(([k, v]) => `[data-${k.replace(/[A-Z]/g, (c) => '-' + c.toLowerCase())}="${CSS.escape(v || '')}"]`).join('');
}

/** @param {HTMLTableRowElement} row */
function keepFocus(row) {
  const attrs = dataSelector(row);
  if (!attrs) return;
  if (!watcher) {
    watcher = new MutationObserver(refocus);
    document.addEventListener('focusin', (e) => {
      if (chosen && !(e.target instanceof Element && e.target.matches(chosen.selector))) forget();
    });
  }
  forget();
  chosen = { selector: 'tr' + attrs, scope: row.closest('.page') || document };
  watcher.observe(chosen.scope, { childList: true, subtree: true });
  refocus();
}

function refocus() {
  if (!chosen) return;
  const active = document.activeElement;
  if (active && active !== document.body && active.isConnected) return;
  const next = chosen.scope.querySelector(chosen.selector);
  if (next instanceof HTMLElement) next.focus();
}

function forget() {
  chosen = null;
  if (watcher) watcher.disconnect();
}

// Draws a part of the page again (Draw) and gives the focus back to the
// element of the same place in the new drawing when the old one held it:
// the same tag and data, under the nearest parent inside Box that has data.
/**
 * @param {HTMLElement} box
 * @param {() => void} draw
 */
export function keepingFocus(box, draw) {
  const active = document.activeElement;
  let key = null;
  if (active instanceof HTMLElement && active !== box && box.contains(active)) {
    key = active.tagName.toLowerCase() + dataSelector(active) + (active.classList[0] ? '.' + CSS.escape(active.classList[0]) : '');
    const parent = active.parentElement && active.parentElement.closest('[data-layer], [data-input], [data-slot], [data-id]');
    if (!dataSelector(active) && parent instanceof HTMLElement && box.contains(parent)) key = `${parent.tagName.toLowerCase()}${dataSelector(parent)} ${key}`;
  }
  draw();
  const next = key ? box.querySelector(key) : null;
  if (next instanceof HTMLElement && document.activeElement !== next) next.focus({ preventScroll: true });
}

const SVG_NS = 'http://www.w3.org/2000/svg';

// A scrolled box is reached with the keyboard too (it scrolls with the
// arrows once focused) and named for a screen reader. A page's line of
// outcomes (app/outcomes.js) is a live region from the start: what it
// first says is announced too.
/**
 * @param {Props | null | undefined} props
 * @returns {Props | null | undefined}
 */
function scrollable(props) {
  if (props && /\bop-message\b/.test(props.class || '')) return { ...LIVE, ...props };
  if (!props || !/\bop-scroll\b/.test(props.class || '') || props.tabindex !== undefined) return props;
  return { tabindex: 0, role: 'region', 'aria-label': 'Scrolled list', ...props };
}

/**
 * An SVG element, as element() makes an HTML one.
 * @template {keyof SVGElementTagNameMap} K
 * @param {K} tag
 * @param {Props | null} [props]
 * @param {...Child} children
 * @returns {SVGElementTagNameMap[K]}
 */
export function svgElement(tag, props, ...children) {
  const el = /** @type {SVGElementTagNameMap[K]} */ (document.createElementNS(SVG_NS, tag));
  setProps(el, props);
  append(el, children);
  return el;
}

/**
 * @param {HTMLElement | SVGElement} el
 * @param {Props | null | undefined} props
 */
function setProps(el, props) {
  if (!props) return;
  for (const [k, v] of Object.entries(props)) {
    if (v === undefined || v === null || v === false) continue;
    if (k.startsWith('on') && typeof v === 'function') el.addEventListener(k.slice(2), v);
    else if (k === 'dataset') Object.assign(el.dataset, v);
    else if (k === 'value' && 'value' in el) /** @type {HTMLInputElement} */ (el).value = v;
    else if (k === 'checked' && 'checked' in el) /** @type {HTMLInputElement} */ (el).checked = v;
    else if (k === 'cannot') disable(/** @type {HTMLButtonElement} */ (el), String(v));
    else el.setAttribute(k, v === true ? '' : String(v));
  }
}

/**
 * @param {Element} el
 * @param {Child[]} children
 */
function append(el, children) {
  for (const c of children.flat(Infinity)) {
    if (c === undefined || c === null || c === false) continue;
    el.append(c instanceof Node ? c : document.createTextNode(String(c)));
  }
}

/**
 * Removes every child of `el`.
 * @template {Element} E
 * @param {E} el
 * @returns {E}
 */
export function clear(el) {
  while (el.firstChild) el.removeChild(el.firstChild);
  return el;
}

/**
 * A select of Options (strings or [value, text]) with Value selected.
 * @param {(string | number | [string | number, string])[]} options
 * @param {string | number} value
 * @param {(value: string) => void} onchange
 * @param {Props} [attrs]
 */
export function select(options, value, onchange, attrs = {}) {
  const el = element('select', { ...attrs, onchange: () => onchange(el.value) },
    options.map((o) => {
      const [v, t] = Array.isArray(o) ? o : [o, o];
      return element('option', { value: v, selected: String(v) === String(value) }, t);
    }));
  el.value = String(value);
  return el;
}

// Sent to the focused control of a page the operator leaves, and to every
// field as the page goes read-only: an edit not sent is dropped there, as
// Escape drops it; the event's detail, if any, says why in its note.
export const LEAVING = 'op-leave';
// Sent to every field as the window is about to unload (a reload, a
// close): a field holding what was typed and not sent counts itself in
// the event's detail ({ count }), so that the browser asks first.
export const UNSENT = 'op-unsent';
// Sent on window by a page with the shutdown request it asks ("SHUTDOWN",
// "REBOOT", or null once the device refused it): the frame says it.
export const LEAVING_ASKED = 'op-leaving-asked';

// A scheduler of redraws: later(fn) runs fn at the next animation frame,
// once however many changes asked for it meanwhile.
export function redrawer() {
  /** @type {Set<() => void>} */
  const queued = new Set();
  /** @param {() => void} fn */
  return (fn) => {
    if (queued.has(fn)) return;
    queued.add(fn);
    requestAnimationFrame(() => { queued.delete(fn); fn(); });
  };
}

// Ids given to the notes that say why a control cannot act.
let whyIds = 0;

/**
 * A control that can do nothing now, and Why ('' once it can): disabled,
 * marked so to assistive technology, with the reason as its description:
 * Note's text (a line beside it), else its title (its own title back once
 * it can act).
 * @param {HTMLButtonElement | HTMLSelectElement | HTMLInputElement} control
 * @param {string} why
 * @param {HTMLElement | null} [note]
 */
export function disable(control, why, note = null) {
  const off = why !== '';
  control.disabled = off;
  // Another mark of its own (a TAKE busy) is not taken off.
  if (off) {
    control.setAttribute('aria-disabled', 'true');
    control.dataset.cannot = 'true';
  } else if (control.dataset.cannot) {
    control.removeAttribute('aria-disabled');
    delete control.dataset.cannot;
  }
  if (note) {
    note.textContent = why;
    note.hidden = !off;
    if (!note.id) note.id = `op-why-${++whyIds}`;
    const ids = (control.getAttribute('aria-describedby') || '').split(' ').filter((id) => id && id !== note.id);
    if (off) ids.push(note.id);
    if (ids.length) control.setAttribute('aria-describedby', ids.join(' '));
    else control.removeAttribute('aria-describedby');
    return;
  }
  if (off && !('ownTitle' in control.dataset)) control.dataset.ownTitle = control.title;
  if (off) control.title = why;
  else if ('ownTitle' in control.dataset) {
    control.title = control.dataset.ownTitle || '';
    delete control.dataset.ownTitle;
  }
}
