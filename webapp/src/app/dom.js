// Small DOM helpers shared by the operator's pages.

export function h(tag, attrs, ...children) {
  const el = document.createElement(tag);
  setAttrs(el, scrollable(attrs));
  append(el, children);
  if (tag === 'tr' && attrs && typeof attrs.onclick === 'function') keyboardRow(el);
  return el;
}

// A table row chosen by a click is chosen from the keyboard too: it takes
// the focus, and Enter or Space choose it.
function keyboardRow(row) {
  row.tabIndex = 0;
  row.addEventListener('keydown', (e) => {
    if (e.target !== row || (e.key !== 'Enter' && e.key !== ' ')) return;
    e.preventDefault();
    row.click();
    refocus(row);
  });
}

// The table is often drawn again after a choice: the keyboard goes on from
// the new row of the same data (looked for during one second).
function refocus(row) {
  const attrs = Object.entries(row.dataset)
    .map(([k, v]) => `[data-${k.replace(/[A-Z]/g, (c) => '-' + c.toLowerCase())}="${CSS.escape(v)}"]`).join('');
  const scope = row.closest('.page') || document;
  let tries = 0;
  const again = () => {
    const next = row.isConnected ? null : scope.querySelector('tr' + attrs);
    if (next) { next.focus(); return; }
    if (++tries < 40) setTimeout(again, 25);
  };
  setTimeout(again, 0);
}

const SVG_NS = 'http://www.w3.org/2000/svg';

// A scrolled box is reached with the keyboard too (it scrolls with the
// arrows once focused) and named for a screen reader.
function scrollable(attrs) {
  if (!attrs || !/\bop-scroll\b/.test(attrs.class || '') || attrs.tabindex !== undefined) return attrs;
  return { tabindex: 0, role: 'region', 'aria-label': 'Scrolled list', ...attrs };
}

export function s(tag, attrs, ...children) {
  const el = document.createElementNS(SVG_NS, tag);
  setAttrs(el, attrs);
  append(el, children);
  return el;
}

function setAttrs(el, attrs) {
  if (!attrs) return;
  for (const [k, v] of Object.entries(attrs)) {
    if (v === undefined || v === null || v === false) continue;
    if (k.startsWith('on') && typeof v === 'function') el.addEventListener(k.slice(2), v);
    else if (k === 'dataset') Object.assign(el.dataset, v);
    else if (k === 'value' && 'value' in el) el.value = v;
    else if (k === 'checked' && 'checked' in el) el.checked = v;
    else el.setAttribute(k, v === true ? '' : String(v));
  }
}

function append(el, children) {
  for (const c of children.flat(Infinity)) {
    if (c === undefined || c === null || c === false) continue;
    el.append(c instanceof Node ? c : document.createTextNode(String(c)));
  }
}

export function clear(el) {
  while (el.firstChild) el.removeChild(el.firstChild);
  return el;
}

// A select of Options (strings or [value, text]) with Value selected.
export function select(options, value, onchange, attrs = {}) {
  const el = h('select', { ...attrs, onchange: () => onchange(el.value) },
    options.map((o) => {
      const [v, t] = Array.isArray(o) ? o : [o, o];
      return h('option', { value: v, selected: String(v) === String(value) }, t);
    }));
  el.value = value;
  return el;
}

// A status line that shows one message at a time ("ok", "error" or "info").
export function message(el, text, kind = 'info') {
  el.textContent = text;
  el.className = 'op-message op-' + kind;
}

// Runs an async action and reports a failure in the status element.
export async function attempt(statusEl, fn) {
  try {
    return await fn();
  } catch (e) {
    if (statusEl) message(statusEl, e.message || String(e), 'error');
    return undefined;
  }
}

// A scheduler of redraws: later(fn) runs fn at the next animation frame,
// once however many changes asked for it meanwhile.
export function redrawer() {
  const queued = new Set();
  return (fn) => {
    if (queued.has(fn)) return;
    queued.add(fn);
    requestAnimationFrame(() => { queued.delete(fn); fn(); });
  };
}
