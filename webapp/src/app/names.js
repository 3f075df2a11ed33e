// The labels an operator gives inputs and still slots, for every menu, list
// and drawing that names a source: one store for all the pages of a browser
// page, read once a start of the device (every still slot in one request)
// and followed live; a page hears of each label that changes.

import { Live, path, under } from './live.js';
import { sourceLabel } from './labels.js';
import { labels } from './forms.js';
import { select } from './dom.js';

/**
 * @typedef {import('./types.js').Path} Path
 * @typedef {import('./types.js').Value} Value
 * @typedef {import('./types.js').SchemaTree} SchemaTree
 * @typedef {typeof import('./device.js')} Device
 */

/** @param {string} n an input's number */
const inputLabel = (n) => under('$input/@items/#', ['IN_' + n])('control/@props/label');
/** @param {string} n a still slot's number */
const stillLabel = (n) => under('$still/@items/#/control/@props', [n])('label');
const LABEL = /^DeviceObject\/\$(input|still)\/@items\/[^/]+\/control\/@props\/label$/;

/**
 * The label an operator gave input or still slot N, read from what Live holds.
 * @param {Live} live
 * @returns {(n: string, kind: 'input' | 'still') => string}
 */
function labelIn(live) {
  return (n, kind) => {
    const v = live.value(kind === 'still' ? stillLabel(n) : inputLabel(n));
    return v === undefined || v === null ? '' : String(v);
  };
}

export class SourceNames {
  /**
   * @param {Device} device
   * @param {SchemaTree} schema
   */
  constructor(device, schema) {
    this.live = new Live(device);
    this.inputs = labels(schema, 'DIM_INPUT');
    /** @type {Set<() => void>} */
    this.listeners = new Set();
    /** @type {Promise<void> | null} */
    this.reading = null;
    this.label = labelIn(this.live);
    const heard = (/** @type {Path} */ p) => { if (LABEL.test(p)) this.changed(); };
    this.live.watch(path('$input/@items'), heard);
    this.live.watch(path('$still/@items'), heard);
    // After a restart the labels are read again, and every page told.
    this.live.listen([path('$input/@items'), path('$still/@items')], () => { this.reading = null; this.ready().then(() => this.changed(), () => {}); });
  }

  // The paths that hold the labels: each input's control (an input's whole
  // item is about 27 KB), every still slot in one answer (52 KB, 1 KB as
  // the server sends it, where a request a slot cost 48).
  /** @returns {Path[]} */
  paths() {
    return [...this.inputs.map((i) => path(`$input/@items/${i}/control/@props`)), path('$still/@items')];
  }

  /**
   * Resolves once every label was read (once a start of the device).
   * @returns {Promise<void>}
   */
  ready() {
    if (!this.reading) {
      const reading = this.live.loadAll(this.paths());
      reading.catch(() => { if (this.reading === reading) this.reading = null; });
      this.reading = reading;
    }
    return this.reading;
  }

  /**
   * Fn runs when a label changes; returns an unsubscribe.
   * @param {() => void} fn
   * @returns {() => void}
   */
  onChange(fn) {
    this.listeners.add(fn);
    return () => { this.listeners.delete(fn); };
  }

  changed() {
    for (const fn of this.listeners) fn();
  }

  /**
   * A source's name with the label the operator gave it: "Input 2 · Lectern".
   * @param {Value} source
   */
  name(source) {
    return sourceLabel(source || 'NONE', this.label);
  }

  /**
   * A menu of Sources by their names (Note(source) is added to a name), the
   * names following the labels wherever relabel() is called.
   * @param {string[]} sources
   * @param {Value} value
   * @param {(value: string) => void} onchange
   * @param {import('./dom.js').Props} [attrs]
   * @param {(source: string) => string} [note]
   */
  menu(sources, value, onchange, attrs = {}, note = () => '') {
    const el = select(sources.map((s) => [s, this.name(s) + note(s)]), /** @type {string} */ (value), onchange, attrs);
    for (const o of el.options) if (note(o.value)) o.dataset.note = note(o.value);
    el.dataset.names = '';
    return el;
  }

  /**
   * Writes the names of every menu() under Root again, the choice and the focus kept.
   * @param {ParentNode} root
   */
  relabel(root) {
    for (const o of root.querySelectorAll('select[data-names] option')) o.textContent = this.name(/** @type {HTMLOptionElement} */ (o).value) + (/** @type {HTMLElement} */ (o).dataset.note || '');
  }
}

/** @type {WeakMap<Device, SourceNames>} */
const stores = new WeakMap();

/**
 * The labels of the sources of Device, shared by every page of the browser page.
 * @param {Device} device
 * @param {SchemaTree} schema
 * @returns {SourceNames}
 */
export function sourceNames(device, schema) {
  let names = stores.get(device);
  if (!names) {
    names = new SourceNames(device, schema);
    stores.set(device, names);
  }
  return names;
}
