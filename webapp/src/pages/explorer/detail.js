// The explorer's detail of the selected item: its leaves with their live
// values, an editor for each, their type, limits and access. A write's
// outcome is said at its row (outcomes.js, keyed by the leaf's path), a
// failed read on the detail's line.

import { element } from '../../app/dom.js';
import { act, answered, attempt, keepLine, notSent, refuse, resumeLine } from '../../app/outcomes.js';
import { editorFor } from './editors.js';
import { kindOf } from './tree.js';
import { Live } from '../../app/live.js';

/**
 * @typedef {import('../../app/types.js').Path} Path
 * @typedef {import('../../app/types.js').Value} Value
 * @typedef {import('../../app/types.js').Frame} Frame
 * @typedef {import('../../app/types.js').Leaf} Leaf
 * @typedef {import('../../app/types.js').SchemaTree} SchemaTree
 * @typedef {import('../../app/types.js').PageContext} PageContext
 * @typedef {{ tr: HTMLElement, editor: ReturnType<typeof editorFor>, answer: HTMLElement, name: string, kept?: string }} Row
 *   answer: the row's line; kept: the value a failure said there left (it goes once the value is another)
 */

const CHANGED_FLASH = [{ backgroundColor: 'var(--blue-darker)' }, { backgroundColor: 'transparent' }];

/** @param {Leaf} item */
function limitsText(item) {
  const parts = [];
  if (item.literals) parts.push(`${item.literals.length} literals`);
  if (item.min !== undefined || item.max !== undefined) parts.push(`${item.min ?? ''} … ${item.max ?? ''}`);
  if (item.maxLength) parts.push(`≤ ${item.maxLength} chars`);
  return parts.join(', ');
}

/**
 * A value in an action's name, cut short.
 * @param {string} text
 */
const short = (text) => (text.length > 24 ? text.slice(0, 23) + '…' : text);

/**
 * The leaf at `steps` under an inner item's value.
 * @param {Value} value
 * @param {string[]} steps
 */
function valueAt(value, steps) {
  for (const step of steps) value = value && typeof value === 'object' ? value[step] : undefined;
  return value;
}

export class DetailView {
  /**
   * @param {PageContext} ctx
   * @param {SchemaTree} schema
   * @param {HTMLElement} box the detail's element
   */
  constructor(ctx, schema, box) {
    this.ctx = ctx;
    this.device = ctx.device;
    // A "@props" node another part of the page follows is read once for both.
    this.live = new Live(ctx.device);
    this.schema = schema;
    this.box = box;
    /** @type {Map<Path, Row>} */
    this.rows = new Map();
    /** @type {Map<Path, string>} the values the failures said at the rows drawn before kept */
    this.keptValues = new Map();
    /** @type {(() => void) | null} */
    this.unsubscribe = null;
    // The detail shown last: answers for an earlier one are dropped.
    this.loadToken = 0;
    // What the detail's reads came to.
    this.status = element('div', { class: 'op-message status' });
  }

  /**
   * The leaves the detail table shows for `path`: the leaf itself, or the
   * leaves among its children and its "@props" child's children.
   * @param {Path} path
   * @returns {Path[]}
   */
  leavesOf(path) {
    const found = this.device.describeIn(this.schema, path);
    if (!found || !found.item) return [];
    if (found.item.kind === 'leaf') return [path];
    const leaves = [];
    for (const child of this.device.childrenIn(this.schema, path)) {
      const childPath = path + '/' + child;
      const kind = kindOf(this.device, this.schema, childPath);
      if (kind === 'leaf') leaves.push(childPath);
      else if (child === '@props') leaves.push(...this.leavesOf(childPath).filter((p) => kindOf(this.device, this.schema, p) === 'leaf'));
    }
    return leaves;
  }

  /** @param {Path} path */
  breadcrumb(path) {
    const steps = path.split('/');
    const box = element('div', { class: 'crumbs' });
    steps.forEach((step, i) => {
      const target = steps.slice(0, i + 1).join('/');
      if (i > 0) box.append(element('span', { class: 'sep' }, '/'));
      box.append(element('a', { href: this.ctx.pageHref('explorer', target) }, step));
    });
    return box;
  }

  /**
   * @param {Path} path
   * @param {Value} value
   * @param {{ flash?: boolean }} [options]
   */
  showValue(path, value, { flash = false } = {}) {
    const row = this.rows.get(path);
    if (!row) return;
    row.editor.set(value);
    row.tr.dataset.value = JSON.stringify(value);
    if (row.kept !== undefined && row.kept !== row.tr.dataset.value) {
      row.kept = undefined;
      answered(row.answer, path);
    }
    // Highlighted briefly, without forcing a layout now.
    if (flash) row.tr.animate(CHANGED_FLASH, { duration: 1200, easing: 'ease-out' });
  }

  /**
   * What was typed at a row, refused before anything was sent.
   * @param {Path} path
   * @param {string} typed
   * @param {string} why
   */
  refused(path, typed, why) {
    const row = this.rows.get(path);
    if (!row) return;
    row.kept = row.tr.dataset.value;
    const name = `${row.name} ${short(typed.trim() || '(empty)')}`;
    refuse(row.answer, name, notSent(name, why), { key: path });
  }

  /**
   * Writes Value at the leaf Path; its outcome is said at the row.
   * @param {Path} path
   * @param {Value} value
   */
  async write(path, value) {
    const row = this.rows.get(path);
    if (!row) return;
    row.kept = undefined;
    const name = `${row.name} ${short(JSON.stringify(value))}`;
    const done = await act(row.answer, name, async (say) => {
      try {
        const echo = await this.device.replace(path, value);
        if (echo.refused) {
          row.kept = JSON.stringify(echo.value);
          say(`${name} was refused: the device keeps ${row.kept}.`, 'error');
        }
        if ('value' in echo && !echo.changes) this.showValue(path, echo.value);
        return true;
      } catch (error) {
        // The editor shows the device's value again.
        this.device.get(path).then((v) => this.showValue(path, v), () => row.editor.reset());
        throw error;
      }
    }, { key: path });
    if (!done) row.kept = row.tr.dataset.value;
  }

  /**
   * Reads the leaves' values: a "@props" node in one request, other leaves
   * one by one.
   * @param {Path[]} paths
   * @param {number} token
   */
  loadValues(paths, token) {
    /** @type {Map<Path, Path[]>} */
    const groups = new Map();
    for (const path of paths) {
      const parent = path.slice(0, path.lastIndexOf('/'));
      const key = parent.endsWith('/@props') ? parent : path;
      const members = groups.get(key) || [];
      members.push(path);
      groups.set(key, members);
    }
    // One outcome for them all: a read that fails is said once its others are done.
    return attempt(this.status, async () => {
      /** @type {unknown[]} */
      const failed = [];
      await Promise.all([...groups].map(async ([key, members]) => {
        try {
          if (members.length === 1 && members[0] === key) {
            const value = await this.device.get(key);
            if (token === this.loadToken) this.showValue(key, value);
            return;
          }
          await this.live.load(key);
          if (token !== this.loadToken) return;
          for (const path of members) this.showValue(path, this.live.value(path));
        } catch (error) {
          failed.push(error);
        }
      }));
      if (failed.length && token === this.loadToken) throw failed[0];
    });
  }

  /**
   * The detail of an item without leaves: links to its children.
   * @param {Path} path
   */
  children(path) {
    const list = element('ul', { class: 'children' });
    for (const child of this.device.childrenIn(this.schema, path).slice(0, 300)) {
      list.append(element('li', {}, element('a', { href: this.ctx.pageHref('explorer', path + '/' + child) }, child)));
    }
    return [element('p', { class: 'hint' }, 'No leaf here: open an item of the tree.'), list];
  }

  /**
   * The table of `leaves`, a row each, kept in this.rows.
   * @param {Path[]} leaves
   */
  table(leaves) {
    const body = element('tbody');
    for (const leaf of leaves) {
      const item = /** @type {Leaf} */ (this.device.describeIn(this.schema, leaf)?.item);
      const name = leaf.split('/').pop() || leaf;
      const editor = editorFor(item, (value) => this.write(leaf, value), name, (typed, why) => this.refused(leaf, typed, why));
      const answer = element('div', { class: 'op-message answer' });
      resumeLine(leaf, answer);
      const tr = element('tr', { dataset: { path: leaf, type: item.type } },
        element('td', { class: 'leaf-name', title: leaf }, name),
        element('td', { class: 'leaf-value' }, editor.element, answer),
        element('td', { class: 'leaf-type' }, item.type === 'ENUM' ? item.enum : item.type),
        element('td', { class: 'leaf-limits' }, limitsText(item)),
        element('td', { class: 'leaf-access' }, item.writable ? 'read/write' : element('span', { class: 'readonly' }, 'read-only')));
      this.rows.set(leaf, { tr, editor, answer, name, kept: this.keptValues.get(leaf) });
      this.keptValues.delete(leaf);
      body.append(tr);
    }
    return element('table', { class: 'grid leaves' },
      element('thead', {}, element('tr', {}, ...['Name', 'Value', 'Type', 'Limits', 'Access'].map((h) => element('th', {}, h)))),
      body);
  }

  /**
   * A change under the detail's prefix: a leaf's value, or an answer for an
   * inner item, whose leaves' values it holds.
   * @param {Frame} frame
   */
  onChange(frame) {
    if (this.rows.has(frame.path)) {
      this.showValue(frame.path, frame.value, { flash: true });
    } else if (frame.value && typeof frame.value === 'object' && !Array.isArray(frame.value)) {
      for (const [leaf] of this.rows) {
        if (!leaf.startsWith(frame.path + '/')) continue;
        const value = valueAt(frame.value, leaf.slice(frame.path.length + 1).split('/'));
        if (value !== undefined) this.showValue(leaf, value);
      }
    }
  }

  /**
   * Shows the detail of `path`, its values read and followed.
   * @param {Path} path
   */
  async show(path) {
    const token = ++this.loadToken;
    if (this.unsubscribe) this.unsubscribe();
    this.unsubscribe = null;
    // What a row said of a write not done is said again when it is drawn anew.
    for (const [leaf, row] of this.rows) {
      keepLine(leaf, row.answer);
      if (row.kept !== undefined) this.keptValues.set(leaf, row.kept);
    }
    this.rows = new Map();
    const detail = this.box;
    detail.textContent = '';
    detail.dataset.ready = '';
    const found = this.device.describeIn(this.schema, path);
    if (!found) {
      detail.append(element('p', { class: 'refusal' }, `${path}: no such item`));
      detail.dataset.ready = 'true';
      return;
    }
    const title = found.element ? `${found.dims[found.dims.length - 1].value}` : path.split('/').pop() || '';
    detail.append(element('h2', {}, title), this.breadcrumb(path), this.status);
    const leaves = this.leavesOf(path);
    if (leaves.length === 0) {
      detail.append(...this.children(path));
      detail.dataset.ready = 'true';
      return;
    }
    detail.append(this.table(leaves));
    const prefix = leaves.length === 1 ? leaves[0] : path;
    this.unsubscribe = this.device.subscribe([prefix], (frame) => this.onChange(frame));
    await this.loadValues(leaves, token);
    if (token === this.loadToken) detail.dataset.ready = 'true';
  }
}
