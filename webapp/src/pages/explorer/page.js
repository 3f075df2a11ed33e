// The device explorer: the device-object tree, a search over its names and
// paths, and the leaves of the selected item with their live values and an
// editor for each, made from the schema. "#/explorer/<path>" selects <path>.

import { element } from '../../app/dom.js';
import { pageModule } from '../../app/define.js';

/**
 * @typedef {import('../../app/types.js').Page} Page
 * @typedef {import('../../app/types.js').PageContext} PageContext
 * @typedef {import('../../app/types.js').Path} Path
 * @typedef {import('../../app/types.js').SchemaTree} SchemaTree
 * @typedef {import('./tree.js').TreeView} TreeView
 * @typedef {import('./detail.js').DetailView} DetailView
 * @typedef {{ TreeView: typeof import('./tree.js').TreeView, DetailView: typeof import('./detail.js').DetailView }} Views
 */

const STYLE = new URL('./explorer.css', import.meta.url).href;
const SEARCH_LIMIT = 200;

/**
 * The concrete path of a schema key: each dimension at its first item.
 * @param {typeof import('../../app/device.js')} device
 * @param {SchemaTree} schema
 * @param {string} key
 */
function firstConcrete(device, schema, key) {
  const steps = key.split('/');
  let path = steps[0];
  let generic = steps[0];
  for (let i = 1; i < steps.length; i++) {
    const item = schema.items[generic];
    if (item && item.kind === 'dim') {
      path += '/' + device.dimensionLabels(schema, item.dimension)[0];
    }
    generic += '/' + steps[i];
    path += '/' + steps[i];
  }
  return path;
}

/**
 * The schema's keys whose path or variable hold every word, one more than
 * the limit at most.
 * @param {SchemaTree} schema
 * @param {string[]} words
 */
function searchKeys(schema, words) {
  const found = [];
  for (const [key, item] of Object.entries(schema.items)) {
    const hay = (key + ' ' + ('variable' in item ? item.variable : '')).toLowerCase();
    if (words.every((w) => hay.includes(w))) {
      found.push(key);
      if (found.length > SEARCH_LIMIT) break;
    }
  }
  return found;
}

// The mounted explorer: the search, the tree, the detail, the item selected.
class Explorer {
  /**
   * Lays the page's parts out in its container; start() fills them.
   * @param {HTMLElement} container
   * @param {PageContext} ctx
   */
  constructor(container, ctx) {
    this.ctx = ctx;
    this.device = ctx.device;
    this.root = container;
    /** @type {Path | null} */
    this.selected = null;
    /** @type {SchemaTree | null} */
    this.schema = null;
    /** @type {TreeView | null} */
    this.tree = null;
    /** @type {DetailView | null} */
    this.detail = null;
    this.root.classList.add('explorer');
    document.head.append(element('link', { rel: 'stylesheet', href: STYLE }));
    this.searchBox = element('input', { type: 'search', class: 'search', placeholder: 'Search names and paths', 'aria-label': 'Search' });
    this.resultsBox = element('div', { class: 'results' });
    this.resultsBox.hidden = true;
    const treeBox = element('div', { class: 'tree', role: 'tree', 'aria-label': 'Device tree' });
    const detailBox = element('div', { class: 'detail' });
    this.root.append(element('div', { class: 'side' }, this.searchBox, this.resultsBox, treeBox), detailBox);
    this.boxes = { tree: treeBox, detail: detailBox };
  }

  /**
   * @param {SchemaTree} schema
   * @param {Views} views
   */
  start(schema, { TreeView, DetailView }) {
    this.schema = schema;
    this.tree = new TreeView(this.device, schema, this.boxes.tree, (path) => this.select(path));
    this.detail = new DetailView(this.ctx, schema, this.boxes.detail);
    this.tree.start();
    /** @type {ReturnType<typeof setTimeout> | undefined} */
    let timer;
    this.searchBox.addEventListener('input', () => {
      clearTimeout(timer);
      timer = setTimeout(() => this.search(this.searchBox.value), 120);
    });
    // Values are read again when the device comes back.
    let wasUp = true;
    this.device.onDeviceState((state) => {
      if (state === 'up' && !wasUp && this.selected && !this.root.hidden) this.parts().detail.show(this.selected);
      wasUp = state === 'up';
    });
  }

  // The parts start() made.
  parts() {
    if (!this.schema || !this.tree || !this.detail) throw new Error('the explorer is not started');
    return { schema: this.schema, tree: this.tree, detail: this.detail };
  }

  /**
   * A search result: the item's name and key, selected by a click or a key.
   * @param {string} key
   */
  result(key) {
    const { schema } = this.parts();
    const item = schema.items[key];
    const path = firstConcrete(this.device, schema, key);
    return element('div', {
      class: `result kind-${item.kind}`,
      dataset: { path },
      role: 'button',
      tabindex: '0',
      onclick: () => this.select(path),
      onkeydown: (/** @type {KeyboardEvent} */ e) => { if (e.key === 'Enter' || e.key === ' ') { e.preventDefault(); this.select(path); } },
    }, element('span', { class: 'name' }, key.split('/').pop()), element('span', { class: 'path' }, key));
  }

  /** @param {string} text */
  search(text) {
    const { schema, tree } = this.parts();
    const results = this.resultsBox;
    results.textContent = '';
    const words = text.trim().toLowerCase().split(/\s+/).filter(Boolean);
    if (words.length === 0) {
      results.hidden = true;
      tree.box.hidden = false;
      // The tree shows the selected item again, the keyboard on it.
      if (this.selected) tree.reveal(this.selected);
      return;
    }
    const found = searchKeys(schema, words);
    for (const key of found.slice(0, SEARCH_LIMIT)) results.append(this.result(key));
    if (found.length > SEARCH_LIMIT) results.append(element('div', { class: 'more' }, `more than ${SEARCH_LIMIT} found: refine the search`));
    if (found.length === 0) results.append(element('div', { class: 'more' }, 'nothing found'));
    results.hidden = false;
    tree.box.hidden = true;
  }

  /** @param {Path} path */
  select(path) {
    const { tree, detail } = this.parts();
    const clean = path.replace(/\/+$/, '');
    this.selected = clean;
    this.ctx.setRest(clean);
    if (!this.searchBox.value) tree.reveal(clean);
    return detail.show(clean);
  }

  /** @param {string} rest */
  async show(rest) {
    const path = rest || this.parts().schema.root + '/system';
    if (path !== this.selected) await this.select(path);
  }
}

/** @type {Page} */
export default {
  title: 'Explorer',
  order: 900,

  // The tree and the detail are read at the first visit, not with every page's start.
  async mount(container, ctx) {
    const explorer = new Explorer(container, ctx);
    const [schema, tree, detail] = await Promise.all([ctx.device.schema(), pageModule(import.meta.url, './tree.js'), pageModule(import.meta.url, './detail.js', ['./editors.js', './tree.js'])]);
    explorer.start(schema, { TreeView: tree.TreeView, DetailView: detail.DetailView });
    // Ready as the other pages are: the tree drawn, the item asked for shown with its values.
    await explorer.show(ctx.rest);
    container.dataset.ready = 'true';
    return { show: (rest) => explorer.show(rest) };
  },
};
