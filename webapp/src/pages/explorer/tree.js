// The explorer's tree view of the device-object tree: items opened on
// demand, the keys of a tree view, and the selected item revealed.

import { element } from '../../app/dom.js';

/**
 * @typedef {import('../../app/types.js').Path} Path
 * @typedef {import('../../app/types.js').SchemaTree} SchemaTree
 * @typedef {typeof import('../../app/device.js')} Device
 */

/**
 * What `path` is: 'element' (an item of a dimension), the schema item's
 * kind, or null when the schema has no such path.
 * @param {Device} device
 * @param {SchemaTree} schema
 * @param {Path} path
 */
export function kindOf(device, schema, path) {
  const found = device.describeIn(schema, path);
  if (!found || !found.item) return null;
  if (found.element) return 'element';
  return found.item.kind;
}

/** @param {Element} item */
function parentItem(item) {
  const group = item.parentElement;
  return group && group.classList.contains('tree-children') ? group.parentElement : null;
}

/** @param {Element} item a tree item, whose first child is its row */
const rowOf = (item) => /** @type {HTMLElement} */ (item.firstChild);

export class TreeView {
  /**
   * @param {Device} device
   * @param {SchemaTree} schema
   * @param {HTMLElement} box the tree's element, of role "tree"
   * @param {(path: Path) => void} onSelect
   */
  constructor(device, schema, box, onSelect) {
    this.device = device;
    this.schema = schema;
    this.onSelect = onSelect;
    this.box = box;
    this.box.addEventListener('keydown', (event) => this.keys(event));
  }

  // The root item, opened; the keyboard's place.
  start() {
    const root = this.schema.root;
    const item = this.item(root, root, 0);
    this.box.append(item);
    this.toggle(item, root, 0, true);
    this.makeCurrent(item, false);
  }

  /**
   * A tree item: its row, and its children's group once opened. The item is
   * what the keyboard moves through (a tree view's keys, see keys()).
   * @param {Path} path
   * @param {string} name
   * @param {number} depth
   */
  item(path, name, depth) {
    const kind = kindOf(this.device, this.schema, path);
    const expandable = kind !== 'leaf';
    const row = element('div', { class: `tree-row kind-${kind}`, dataset: { path } },
      element('span', { class: 'caret', 'aria-hidden': 'true' }, expandable ? '▸' : ''),
      element('span', { class: 'name' }, name));
    row.style.paddingLeft = 6 + depth * 14 + 'px';
    const item = element('div', { class: 'tree-item', role: 'treeitem', tabindex: '-1', 'aria-level': String(depth + 1),
      'aria-selected': 'false', dataset: { path, depth: String(depth) } }, row);
    if (expandable) item.setAttribute('aria-expanded', 'false');
    row.addEventListener('click', (event) => {
      const target = /** @type {Element} */ (event.target);
      if (expandable && (target.classList.contains('caret') || row.classList.contains('selected'))) {
        this.toggle(item, path, depth);
      } else {
        this.onSelect(path);
      }
    });
    row.addEventListener('dblclick', () => { if (expandable) this.toggle(item, path, depth); });
    return item;
  }

  /**
   * Opens or closes an item (`open` undefined: the other way); its group.
   * @param {Element} item
   * @param {Path} path
   * @param {number} depth
   * @param {boolean} [open]
   * @returns {Element | null}
   */
  toggle(item, path, depth, open) {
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
    for (const child of this.device.childrenIn(this.schema, path)) {
      box.append(this.item(path + '/' + child, child, depth + 1));
    }
    item.append(box);
    if (caret && caret.textContent) caret.textContent = '▾';
    if (item.hasAttribute('aria-expanded')) item.setAttribute('aria-expanded', 'true');
    return box;
  }

  /** @returns {HTMLElement[]} */
  items() {
    return [...this.box.querySelectorAll('.tree-item')].map((item) => /** @type {HTMLElement} */ (item));
  }

  /**
   * The one item the Tab key reaches (roving focus), focused when `focus`.
   * @param {Element | null | undefined} item
   * @param {boolean} [focus]
   */
  makeCurrent(item, focus = true) {
    if (!item) return;
    for (const other of this.box.querySelectorAll('.tree-item[tabindex="0"]')) /** @type {HTMLElement} */ (other).tabIndex = -1;
    const current = /** @type {HTMLElement} */ (item);
    current.tabIndex = 0;
    if (focus) {
      current.focus({ preventScroll: true });
      rowOf(current).scrollIntoView({ block: 'nearest' });
    }
  }

  /**
   * Up and Down move through the visible items, Right opens an item or goes
   * to its first child, Left closes it or goes to its parent, Home and End go
   * to the first and last item, Enter and Space show it.
   * @param {KeyboardEvent} event
   */
  keys(event) {
    const item = /** @type {HTMLElement | null} */ (/** @type {Element} */ (event.target).closest('.tree-item'));
    if (!item || !this.box.contains(item)) return;
    const all = this.items();
    const at = all.indexOf(item);
    const path = item.dataset.path || '';
    const depth = Number(item.dataset.depth);
    const open = item.getAttribute('aria-expanded') === 'true';
    /** @type {{ [key: string]: () => void }} */
    const keys = {
      ArrowDown: () => this.makeCurrent(all[at + 1]),
      ArrowUp: () => this.makeCurrent(all[at - 1]),
      Home: () => this.makeCurrent(all[0]),
      End: () => this.makeCurrent(all[all.length - 1]),
      ArrowRight: () => {
        if (!item.hasAttribute('aria-expanded')) return;
        if (!open) this.toggle(item, path, depth, true);
        else this.makeCurrent(item.querySelector(':scope > .tree-children > .tree-item'));
      },
      ArrowLeft: () => (open ? this.toggle(item, path, depth, false) : this.makeCurrent(parentItem(item))),
      Enter: () => this.onSelect(path),
      ' ': () => this.onSelect(path),
    };
    if (!keys[event.key]) return;
    event.preventDefault();
    keys[event.key]();
  }

  /**
   * Opens the tree down to `path` and marks its row.
   * @param {Path} path
   */
  reveal(path) {
    const steps = path.split('/');
    let item = this.box.querySelector(':scope > .tree-item');
    for (let i = 1; i < steps.length && item; i++) {
      const box = /** @type {Element} */ (this.toggle(item, steps.slice(0, i).join('/'), i - 1, true));
      const target = steps.slice(0, i + 1).join('/');
      item = [...box.children].find((child) => rowOf(child).dataset.path === target) || null;
    }
    for (const row of this.box.querySelectorAll('.tree-row.selected')) row.classList.remove('selected');
    for (const other of this.box.querySelectorAll('.tree-item[aria-selected="true"]')) other.setAttribute('aria-selected', 'false');
    if (item) {
      rowOf(item).classList.add('selected');
      item.setAttribute('aria-selected', 'true');
      rowOf(item).scrollIntoView({ block: 'nearest' });
      // The keyboard stays where it was when the tree has the focus.
      this.makeCurrent(item, this.box.contains(document.activeElement));
    }
  }
}
