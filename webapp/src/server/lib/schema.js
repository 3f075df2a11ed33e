// The device-object tree as dist/schema.json describes it, for the checks made
// before the device is asked: a path resolved to its canonical form (the form
// the device answers with) or refused as the device would refuse it, the size
// an answer for it may have, whether it names a leaf, and the leaves a replace
// of an inner item writes.

import fs from 'node:fs';
import { PATH_ERROR, errorCode } from './errors.js';
import { LIMITS } from './limits.js';

/**
 * @typedef {import('../../app/types.js').SchemaTree} SchemaTree
 * @typedef {import('../../app/types.js').Item} Item
 * @typedef {import('../../app/types.js').Leaf} Leaf
 * @typedef {import('../../app/types.js').Dimension} Dimension
 */

/**
 * A path of the tree, resolved.
 * @typedef {object} Resolved
 * @property {string} path the canonical text (empty steps dropped, numbers without leading zeros)
 * @property {string | null} key the schema's key (dimension items left out); null without a schema
 * @property {Item | undefined | null} item
 * @property {boolean} element whether it ends on one item of a dimension
 */

// An answer's bytes are estimated from the values a leaf usually holds.
const NUMBER_BYTES = { BYTE: 3, WORD: 5, DWORD: 6, SWORD: 5, SDWORD: 6, FLOAT: 10 };
// Steps a read-back list may hold for one replace.
const READ_BACK_LIMIT = 256;
// Paths resolved kept for the next time (pages read the same ones again and
// again): at most this many, of at most this many bytes together.
const RESOLVED_LIMIT = LIMITS.resolvedPaths;
const RESOLVED_BYTES_LIMIT = LIMITS.resolvedBytes;
// A path text may pass the longest path of the tree by this much (a stray
// slash, a leading zero); without a schema, paths are at most PATH_LIMIT long.
const PATH_SLACK = LIMITS.pathSlack;
const PATH_LIMIT = LIMITS.pathLimit;

class SchemaError extends Error {
  /**
   * @param {string} code
   * @param {string} message
   */
  constructor(code, message) {
    super(message);
    this.code = code;
  }
}

/** @param {string} name */
function quoted(name) {
  return JSON.stringify(name);
}

class Schema {
  // tree: the parsed schema ({root, items, dimensions}), or null for none:
  // paths are then only normalised.
  /** @param {SchemaTree | null} tree */
  constructor(tree) {
    this.root = tree && typeof tree.root === 'string' ? tree.root : null;
    /** @type {Map<string, Item>} */
    this.items = new Map(tree && tree.items ? Object.entries(tree.items) : []);
    /** @type {Map<string, Dimension>} */
    this.dimensions = new Map(tree && tree.dimensions ? Object.entries(tree.dimensions) : []);
    /** @type {Map<string, { labels: Set<string> | null, min: number, max: number }>} */
    this.labels = new Map();
    /** @type {Map<string, number>} */
    this.sizes = new Map();
    /** @type {Map<string, Resolved>} */
    this.resolved = new Map();
    this.resolvedBytes = 0;
    // The longest text a path may have.
    this.pathLimit = this.known ? this.longestPath() + PATH_SLACK : PATH_LIMIT;
  }

  // The length of the longest canonical path of the tree: an item's key with
  // the longest label of each dimension it is under.
  longestPath() {
    /** @type {Map<string, number>} the longest labels a key's path holds, by key */
    const labels = new Map();
    /**
     * @param {string} key
     * @returns {number}
     */
    const labelsOf = (key) => {
      const known = labels.get(key);
      if (known !== undefined) return known;
      const cut = key.lastIndexOf('/');
      let found = 0;
      if (cut > 0) {
        const parent = key.slice(0, cut);
        const item = this.items.get(parent);
        found = labelsOf(parent) + (item && item.kind === 'dim' ? 1 + this.labelLength(item.dimension) : 0);
      }
      labels.set(key, found);
      return found;
    };
    let longest = this.root ? this.root.length : 0;
    for (const [key, item] of this.items) {
      const own = item.kind === 'dim' ? 1 + this.labelLength(item.dimension) : 0;
      longest = Math.max(longest, key.length + labelsOf(key) + own);
    }
    return longest;
  }

  /** @param {string | undefined} name */
  labelLength(name) {
    const dim = name ? this.dimensions.get(name) : undefined;
    if (!dim) return 0;
    if (Array.isArray(dim.labels)) return dim.labels.reduce((n, label) => Math.max(n, String(label).length), 0);
    return Math.max(String(dim.min).length, String(dim.max).length);
  }

  /**
   * @param {string} file
   * @param {(line: string) => void} [log]
   */
  static load(file, log = () => {}) {
    try {
      return new Schema(JSON.parse(fs.readFileSync(file, 'utf8')));
    } catch (e) {
      log(`web server: no device schema (${errorCode(e)}): paths are not checked`);
      return new Schema(null);
    }
  }

  get known() {
    return this.root !== null;
  }

  // The labels of a dimension's items: a Map from the label a path may use to
  // the canonical one (a numbered dimension also takes "03" for "3").
  /** @param {string} name */
  dimensionSteps(name) {
    let steps = this.labels.get(name);
    if (steps) return steps;
    const dim = this.dimensions.get(name) || { min: NaN, max: NaN };
    steps = { labels: Array.isArray(dim.labels) ? new Set(dim.labels) : null, min: dim.min, max: dim.max };
    this.labels.set(name, steps);
    return steps;
  }

  /**
   * @param {string} name
   * @param {string} step
   */
  itemStep(name, step) {
    const steps = this.dimensionSteps(name);
    if (steps.labels) return steps.labels.has(step) ? step : null;
    if (!/^[0-9]{1,9}$/.test(step)) return null;
    const value = Number(step);
    return value >= steps.min && value <= steps.max ? String(value) : null;
  }

  // {path, key, item, element} for a path of the tree, where path is the
  // canonical text (empty steps dropped, numbers without leading zeros), key
  // the schema's key (dimension items left out), element whether it ends on
  // one item of a dimension. Throws a SchemaError with the device's code and
  // message for a path the tree does not have.
  /**
   * @param {string} text
   * @returns {Resolved}
   */
  resolve(text) {
    const key = String(text);
    if (key.length > this.pathLimit) {
      throw new SchemaError('', `the path is longer than any of the device (${this.pathLimit} characters)`);
    }
    const known = this.resolved.get(key);
    if (known) return known;
    const found = this.walk(key);
    const bytes = 2 * (key.length + found.path.length) + 64;
    if (this.resolved.size >= RESOLVED_LIMIT || this.resolvedBytes + bytes > RESOLVED_BYTES_LIMIT) {
      this.resolved.clear();
      this.resolvedBytes = 0;
    }
    this.resolved.set(key, found);
    this.resolvedBytes += bytes;
    return found;
  }

  /**
   * @param {string} text
   * @returns {Resolved}
   */
  walk(text) {
    const steps = text.split('/').filter((s) => s !== '');
    if (!this.known) {
      if (steps.length === 0) throw new SchemaError(PATH_ERROR, 'Path is empty');
      return { path: steps.join('/'), key: null, item: null, element: false };
    }
    if (steps.length === 0) throw new SchemaError(PATH_ERROR, 'Path is empty');
    if (steps[0] !== this.root) throw new SchemaError(PATH_ERROR, 'No root object item name');
    let key = this.root;
    let name = this.root;
    let element = false;
    const canonical = [this.root];
    for (let i = 1; i < steps.length; i++) {
      const item = this.items.get(key);
      const step = steps[i];
      if (item && item.kind === 'dim' && !element) {
        const label = this.itemStep(item.dimension, step);
        if (label === null) throw new SchemaError(PATH_ERROR, `${quoted(name)}: ${step}`);
        canonical.push(label);
        element = true;
        continue;
      }
      if (!item || item.kind === 'leaf' || !Array.isArray(item.children) || !item.children.includes(step)) {
        throw new SchemaError(PATH_ERROR, `${quoted(name)}: ${step}`);
      }
      key += '/' + step;
      name = step;
      element = false;
      canonical.push(step);
    }
    return { path: canonical.join('/'), key, item: this.items.get(key), element };
  }

  /**
   * Whether `path` (canonical) names a leaf; true when there is no schema.
   * @param {string} path
   */
  isLeaf(path) {
    if (!this.known) return true;
    try {
      const found = this.resolve(path);
      return !!found.item && found.item.kind === 'leaf';
    } catch {
      return false;
    }
  }

  /**
   * About how many bytes the device's answer for a resolved path has.
   * @param {Resolved} found
   */
  estimate(found) {
    if (!found.key) return 0;
    const inner = this.valueSize(found.key, found.element);
    if (found.element) return found.path.length + inner + 40;
    return found.path.length + inner + 20;
  }

  /**
   * @param {string} key
   * @param {boolean} element
   * @returns {number}
   */
  valueSize(key, element) {
    const cacheKey = element ? key + '\u0000' : key;
    let size = this.sizes.get(cacheKey);
    if (size !== undefined) return size;
    const item = this.items.get(key);
    if (item && item.kind === 'leaf') {
      size = leafSize(item, this);
    } else {
      size = 2;
      for (const child of (item && item.children) || []) size += child.length + 4 + this.valueSize(key + '/' + child, false);
      if (item && item.kind === 'dim' && !element) {
        const count = this.dimensionCount(item.dimension);
        size = 2 + count * (size + 12);
      } else if (item && item.kind === 'dim') {
        size += 12;
      }
    }
    this.sizes.set(cacheKey, size);
    return size;
  }

  /** @param {string | undefined} name */
  dimensionCount(name) {
    const dim = (name && this.dimensions.get(name)) || { min: NaN, max: NaN };
    if (Array.isArray(dim.labels)) return dim.labels.length;
    return Number.isFinite(dim.max) && Number.isFinite(dim.min) ? Math.max(0, dim.max - dim.min + 1) : 1;
  }

  // The canonical leaf paths that a replace of `found` with `value` writes,
  // in the order of the value's members; null when there are more than the
  // read-back limit. Members the tree does not have are left out (the
  // device refuses them).
  /**
   * @param {Resolved} found
   * @param {unknown} value
   * @returns {string[] | null}
   */
  leavesOf(found, value) {
    /** @type {string[]} */
    const leaves = [];
    /**
     * @param {string} key
     * @param {string} path
     * @param {boolean} element
     * @param {any} v
     */
    const walk = (key, path, element, v) => {
      if (leaves.length > READ_BACK_LIMIT) return;
      const item = this.items.get(key);
      if (!item) return;
      if (item.kind === 'leaf') {
        leaves.push(path);
        return;
      }
      if (!v || typeof v !== 'object' || Array.isArray(v)) return;
      for (const member of Object.keys(v)) {
        if (item.kind === 'dim' && !element) {
          const label = this.itemStep(item.dimension, member);
          if (label !== null) walk(key, path + '/' + label, true, v[member]);
        } else if ((item.children || []).includes(member)) {
          walk(key + '/' + member, path + '/' + member, false, v[member]);
        }
      }
    };
    if (found.key) walk(found.key, found.path, found.element, value);
    return leaves.length > READ_BACK_LIMIT ? null : leaves;
  }
}

/**
 * @param {Leaf} item
 * @param {Schema} schema
 */
function leafSize(item, schema) {
  const value = item.default;
  switch (item.type) {
    case 'BOOL':
      return 5;
    case 'ENUM':
      return 2 + Math.max(4, typeof value === 'string' ? value.length : 8);
    case 'STRING':
      return 2 + (typeof value === 'string' ? value.length : 8);
    case 'MAP_ENUM':
      // The keys whose flag is set: usually few.
      return 8;
    case 'TAB_BOOL':
    case 'TAB_BYTE':
    case 'TAB_WORD':
      return 2 + schema.dimensionCount(item.sizeFrom) * (item.type === 'TAB_BOOL' ? 6 : item.type === 'TAB_BYTE' ? 2 : 4);
    default:
      return NUMBER_BYTES[/** @type {keyof NUMBER_BYTES} */ (item.type)] || 6;
  }
}

export { Schema, SchemaError, READ_BACK_LIMIT, RESOLVED_BYTES_LIMIT, PATH_SLACK, PATH_LIMIT };
