// The device explorer: the device-object tree, a search over its names and
// paths, and the leaves of the selected item with their live values and an
// editor for each, made from the schema. "#/explorer/<path>" selects <path>.

import { editorFor } from './editors.js';
import { element } from '../../app/dom.js';

const STYLE = new URL('./explorer.css', import.meta.url).href;
const SEARCH_LIMIT = 200;
const CHANGED_FLASH = [{ backgroundColor: 'var(--blue-darker)' }, { backgroundColor: 'transparent' }];

let ctx = null;
let device = null;
let tree = null;
let root = null;
let treeBox = null;
let searchBox = null;
let resultsBox = null;
let detail = null;
let selected = null;
let unsubscribe = null;
let rows = new Map();
let loadToken = 0;

// ---------------------------------------------------------------- tree

function kindOf(path) {
  const found = device.describeIn(tree, path);
  if (!found) return null;
  if (found.element) return 'element';
  return found.item.kind;
}

// A tree item: its row, and its children's group once opened. The item is
// what the keyboard moves through (a tree view's keys, see treeKeys).
function treeRow(path, name, depth) {
  const kind = kindOf(path);
  const expandable = kind !== 'leaf';
  const row = element('div', { class: `tree-row kind-${kind}`, dataset: { path } },
    element('span', { class: 'caret', 'aria-hidden': 'true' }, expandable ? '▸' : ''),
    element('span', { class: 'name' }, name));
  row.style.paddingLeft = 6 + depth * 14 + 'px';
  const item = element('div', { class: 'tree-item', role: 'treeitem', tabindex: '-1', 'aria-level': String(depth + 1),
    'aria-selected': 'false', dataset: { path, depth: String(depth) } }, row);
  if (expandable) item.setAttribute('aria-expanded', 'false');
  row.addEventListener('click', (event) => {
    if (expandable && (event.target.classList.contains('caret') || row.classList.contains('selected'))) {
      toggle(item, path, depth);
    } else {
      select(path);
    }
  });
  row.addEventListener('dblclick', () => { if (expandable) toggle(item, path, depth); });
  return item;
}

function toggle(item, path, depth, open) {
  let box = item.querySelector(':scope > .tree-children');
  const wanted = open === undefined ? !box : open;
  const caret = item.querySelector(':scope > .tree-row .caret');
  if (!wanted) {
    if (box) box.remove();
    if (caret && caret.textContent) caret.textContent = '▸';
    if (item.hasAttribute('aria-expanded')) item.setAttribute('aria-expanded', 'false');
    return null;
  }
  if (box) return box;
  box = element('div', { class: 'tree-children', role: 'group' });
  for (const child of device.childrenIn(tree, path)) {
    box.append(treeRow(path + '/' + child, child, depth + 1));
  }
  item.append(box);
  if (caret && caret.textContent) caret.textContent = '▾';
  if (item.hasAttribute('aria-expanded')) item.setAttribute('aria-expanded', 'true');
  return box;
}

// ---------------------------------------------------------------- keyboard

const items = () => [...treeBox.querySelectorAll('.tree-item')];

// The one item the Tab key reaches (roving focus), focused when Focus.
function makeCurrent(item, focus = true) {
  if (!item) return;
  for (const other of treeBox.querySelectorAll('.tree-item[tabindex="0"]')) other.tabIndex = -1;
  item.tabIndex = 0;
  if (focus) {
    item.focus({ preventScroll: true });
    item.firstChild.scrollIntoView({ block: 'nearest' });
  }
}

function parentItem(item) {
  const group = item.parentElement;
  return group && group.classList.contains('tree-children') ? group.parentElement : null;
}

// Up and Down move through the visible items, Right opens an item or goes
// to its first child, Left closes it or goes to its parent, Home and End go
// to the first and last item, Enter and Space show it.
function treeKeys(event) {
  const item = event.target.closest('.tree-item');
  if (!item || !treeBox.contains(item)) return;
  const all = items();
  const at = all.indexOf(item);
  const path = item.dataset.path;
  const depth = Number(item.dataset.depth);
  const open = item.getAttribute('aria-expanded') === 'true';
  const keys = {
    ArrowDown: () => makeCurrent(all[at + 1]),
    ArrowUp: () => makeCurrent(all[at - 1]),
    Home: () => makeCurrent(all[0]),
    End: () => makeCurrent(all[all.length - 1]),
    ArrowRight: () => {
      if (!item.hasAttribute('aria-expanded')) return;
      if (!open) toggle(item, path, depth, true);
      else makeCurrent(item.querySelector(':scope > .tree-children > .tree-item'));
    },
    ArrowLeft: () => (open ? toggle(item, path, depth, false) : makeCurrent(parentItem(item))),
    Enter: () => select(path),
    ' ': () => select(path),
  };
  if (!keys[event.key]) return;
  event.preventDefault();
  keys[event.key]();
}

// Opens the tree down to `path` and marks its row.
function reveal(path) {
  const steps = path.split('/');
  let item = treeBox.querySelector(':scope > .tree-item');
  for (let i = 1; i < steps.length && item; i++) {
    const box = toggle(item, steps.slice(0, i).join('/'), i - 1, true);
    const target = steps.slice(0, i + 1).join('/');
    item = [...box.children].find((child) => child.firstChild.dataset.path === target) || null;
  }
  for (const row of treeBox.querySelectorAll('.tree-row.selected')) row.classList.remove('selected');
  for (const other of treeBox.querySelectorAll('.tree-item[aria-selected="true"]')) other.setAttribute('aria-selected', 'false');
  if (item) {
    item.firstChild.classList.add('selected');
    item.setAttribute('aria-selected', 'true');
    item.firstChild.scrollIntoView({ block: 'nearest' });
    // The keyboard stays where it was when the tree has the focus.
    makeCurrent(item, treeBox.contains(document.activeElement));
  }
}

// ---------------------------------------------------------------- search

// The concrete path of a schema key: each dimension at its first item.
function firstConcrete(key) {
  const steps = key.split('/');
  let path = steps[0];
  let generic = steps[0];
  for (let i = 1; i < steps.length; i++) {
    const item = tree.items[generic];
    if (item && item.kind === 'dim') {
      path += '/' + device.dimensionLabels(tree, item.dimension)[0];
    }
    generic += '/' + steps[i];
    path += '/' + steps[i];
  }
  return path;
}

function search(text) {
  resultsBox.textContent = '';
  const words = text.trim().toLowerCase().split(/\s+/).filter(Boolean);
  if (words.length === 0) {
    resultsBox.hidden = true;
    treeBox.hidden = false;
    // The tree shows the selected item again, the keyboard on it.
    if (selected) reveal(selected);
    return;
  }
  const found = [];
  for (const [key, item] of Object.entries(tree.items)) {
    const hay = (key + ' ' + (item.variable || '')).toLowerCase();
    if (words.every((w) => hay.includes(w))) {
      found.push(key);
      if (found.length > SEARCH_LIMIT) break;
    }
  }
  for (const key of found.slice(0, SEARCH_LIMIT)) {
    const item = tree.items[key];
    const path = firstConcrete(key);
    resultsBox.append(element('div', {
      class: `result kind-${item.kind}`,
      dataset: { path },
      role: 'button',
      tabindex: '0',
      onclick: () => select(path),
      onkeydown: (e) => { if (e.key === 'Enter' || e.key === ' ') { e.preventDefault(); select(path); } },
    }, element('span', { class: 'name' }, key.split('/').pop()), element('span', { class: 'path' }, key)));
  }
  if (found.length > SEARCH_LIMIT) resultsBox.append(element('div', { class: 'more' }, `more than ${SEARCH_LIMIT} found: refine the search`));
  if (found.length === 0) resultsBox.append(element('div', { class: 'more' }, 'nothing found'));
  resultsBox.hidden = false;
  treeBox.hidden = true;
}

// ---------------------------------------------------------------- detail

// The leaves the detail table shows for `path`: the leaf itself, or the
// leaves among its children and its "@props" child's children.
function leavesOf(path) {
  const found = device.describeIn(tree, path);
  if (!found) return [];
  if (found.item.kind === 'leaf') return [path];
  const leaves = [];
  for (const child of device.childrenIn(tree, path)) {
    const childPath = path + '/' + child;
    const kind = kindOf(childPath);
    if (kind === 'leaf') leaves.push(childPath);
    else if (child === '@props') leaves.push(...leavesOf(childPath).filter((p) => kindOf(p) === 'leaf'));
  }
  return leaves;
}

function breadcrumb(path) {
  const steps = path.split('/');
  const box = element('div', { class: 'crumbs' });
  steps.forEach((step, i) => {
    const target = steps.slice(0, i + 1).join('/');
    if (i > 0) box.append(element('span', { class: 'sep' }, '/'));
    box.append(element('a', { href: ctx.pageHref('explorer', target) }, step));
  });
  return box;
}

function limitsText(item) {
  const parts = [];
  if (item.literals) parts.push(`${item.literals.length} literals`);
  if (item.min !== undefined || item.max !== undefined) parts.push(`${item.min ?? ''} … ${item.max ?? ''}`);
  if (item.maxLength) parts.push(`≤ ${item.maxLength} chars`);
  return parts.join(', ');
}

function showValue(path, value, { flash = false } = {}) {
  const row = rows.get(path);
  if (!row) return;
  row.editor.set(value);
  row.tr.dataset.value = JSON.stringify(value);
  // Highlighted briefly, without forcing a layout now.
  if (flash) row.tr.animate(CHANGED_FLASH, { duration: 1200, easing: 'ease-out' });
}

function showAnswer(path, text) {
  const row = rows.get(path);
  if (!row) return;
  row.answer.textContent = text || '';
  row.tr.dataset.refused = text ? 'true' : '';
}

async function write(path, value) {
  const row = rows.get(path);
  showAnswer(path, '');
  try {
    const echo = await device.replace(path, value);
    if (echo.refused) {
      showAnswer(path, `refused: the device keeps ${JSON.stringify(echo.value)}`);
    }
    if ('value' in echo && !echo.changes) showValue(path, echo.value);
  } catch (error) {
    showAnswer(path, (error.status ? 'the device refused: ' : '') + error.message);
    try {
      showValue(path, await device.get(path));
    } catch {
      if (row) row.editor.reset();
    }
  }
}

async function loadValues(paths, token) {
  // A "@props" node is read in one request; other leaves one by one.
  const groups = new Map();
  for (const path of paths) {
    const parent = path.slice(0, path.lastIndexOf('/'));
    const key = parent.endsWith('/@props') ? parent : path;
    if (!groups.has(key)) groups.set(key, []);
    groups.get(key).push(path);
  }
  await Promise.all([...groups].map(async ([key, members]) => {
    try {
      const value = await device.get(key);
      if (token !== loadToken) return;
      if (members.length === 1 && members[0] === key) {
        showValue(key, value);
      } else {
        for (const path of members) showValue(path, value ? value[path.slice(key.length + 1)] : undefined);
      }
    } catch (error) {
      if (token !== loadToken) return;
      for (const path of members) showAnswer(path, error.message);
    }
  }));
}

async function showDetail(path) {
  const token = ++loadToken;
  if (unsubscribe) unsubscribe();
  unsubscribe = null;
  rows = new Map();
  detail.textContent = '';
  detail.dataset.ready = '';
  const found = device.describeIn(tree, path);
  if (!found) {
    detail.append(element('p', { class: 'refusal' }, `${path}: no such item`));
    detail.dataset.ready = 'true';
    return;
  }
  const title = found.element ? `${found.dims[found.dims.length - 1].value}` : path.split('/').pop();
  detail.append(element('h2', {}, title), breadcrumb(path));
  const leaves = leavesOf(path);
  if (leaves.length === 0) {
    detail.append(element('p', { class: 'hint' }, 'No leaf here: open an item of the tree.'));
    const list = element('ul', { class: 'children' });
    for (const child of device.childrenIn(tree, path).slice(0, 300)) {
      list.append(element('li', {}, element('a', { href: ctx.pageHref('explorer', path + '/' + child) }, child)));
    }
    detail.append(list);
    detail.dataset.ready = 'true';
    return;
  }
  const body = element('tbody');
  const table = element('table', { class: 'grid leaves' },
    element('thead', {}, element('tr', {}, ...['Name', 'Value', 'Type', 'Limits', 'Access'].map((h) => element('th', {}, h)))),
    body);
  for (const leaf of leaves) {
    const item = device.describeIn(tree, leaf).item;
    const editor = editorFor(item, (value) => write(leaf, value), leaf.split('/').pop());
    const answer = element('div', { class: 'refusal answer' });
    const tr = element('tr', { dataset: { path: leaf, type: item.type } },
      element('td', { class: 'leaf-name', title: leaf }, leaf.split('/').pop()),
      element('td', { class: 'leaf-value' }, editor.element, answer),
      element('td', { class: 'leaf-type' }, item.type === 'ENUM' ? item.enum : item.type),
      element('td', { class: 'leaf-limits' }, limitsText(item)),
      element('td', { class: 'leaf-access' }, item.writable ? 'read/write' : element('span', { class: 'readonly' }, 'read-only')));
    rows.set(leaf, { tr, editor, answer });
    body.append(tr);
  }
  detail.append(table);
  const prefix = leaves.length === 1 ? leaves[0] : path;
  unsubscribe = device.subscribe([prefix], (frame) => {
    if (rows.has(frame.path)) {
      showValue(frame.path, frame.value, { flash: true });
    } else if (frame.value && typeof frame.value === 'object' && !Array.isArray(frame.value)) {
      // An answer for an inner item: its leaves' values.
      for (const [leaf] of rows) {
        if (leaf.startsWith(frame.path + '/')) {
          const steps = leaf.slice(frame.path.length + 1).split('/');
          let value = frame.value;
          for (const step of steps) value = value && typeof value === 'object' ? value[step] : undefined;
          if (value !== undefined) showValue(leaf, value);
        }
      }
    }
  });
  await loadValues(leaves, token);
  if (token === loadToken) detail.dataset.ready = 'true';
}

function select(path) {
  const clean = path.replace(/\/+$/, '');
  selected = clean;
  ctx.setRest(clean);
  if (!searchBox.value) reveal(clean);
  return showDetail(clean);
}

// ---------------------------------------------------------------- page

export default {
  title: 'Explorer',
  order: 900,

  async mount(container, context) {
    ctx = context;
    device = context.device;
    root = container;
    root.classList.add('explorer');
    document.head.append(element('link', { rel: 'stylesheet', href: STYLE }));
    searchBox = element('input', { type: 'search', class: 'search', placeholder: 'Search names and paths', 'aria-label': 'Search' });
    resultsBox = element('div', { class: 'results' });
    resultsBox.hidden = true;
    treeBox = element('div', { class: 'tree', role: 'tree', 'aria-label': 'Device tree' });
    treeBox.addEventListener('keydown', treeKeys);
    detail = element('div', { class: 'detail' });
    root.append(element('div', { class: 'side' }, searchBox, resultsBox, treeBox), detail);
    tree = await device.schema();
    treeBox.append(treeRow(tree.root, tree.root, 0));
    toggle(treeBox.firstChild, tree.root, 0, true);
    makeCurrent(treeBox.firstChild, false);
    let timer = null;
    searchBox.addEventListener('input', () => {
      clearTimeout(timer);
      timer = setTimeout(() => search(searchBox.value), 120);
    });
    // Values are read again when the device comes back.
    let wasUp = true;
    device.onDeviceState((state) => {
      if (state === 'up' && !wasUp && selected && !root.hidden) showDetail(selected);
      wasUp = state === 'up';
    });
  },

  async show(rest) {
    const path = rest || tree.root + '/system';
    if (path !== selected) await select(path);
  },
};
