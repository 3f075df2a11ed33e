// Live device values for the operator's pages: a flat store of leaf values
// by QVJ path, filled by /api/get answers and kept current by the events
// stream. Leaf paths are the paths the device sends in its change frames
// (".../@props/<name>").

/**
 * @typedef {import('./types.js').Path} Path
 * @typedef {import('./device-paths.js').TreePath} TreePath
 * @typedef {import('./device-paths.js').Under} Under
 * @typedef {import('./types.js').Value} Value
 * @typedef {import('./types.js').Frame} Frame
 * @typedef {import('./types.js').ReplaceAnswer} ReplaceAnswer
 * @typedef {import('./types.js').DeviceState} DeviceState
 * @typedef {typeof import('./device.js')} Device
 * @typedef {(path: Path, value: Value) => void} LeafCall
 * @typedef {{ values: Map<Path, Value>, changes: Map<Path, number>, loaded: Map<Path, Promise<Value>>,
 *   prefixes: Set<Path>, lives: Set<Live> }} Registry
 */

export const ROOT = 'DeviceObject';

/**
 * The path of an item of the tree: `p` is checked against the tree's paths
 * (`TreePath`, made from the catalogue), an item of a dimension written
 * `${string}`: path(`$input/@items/${i}/control/@props/label`).
 * @param {TreePath} p
 * @returns {Path}
 */
export function path(p) {
  return `${ROOT}/${p}`;
}

/**
 * @param {string} key
 * @param {(string | number)[]} items
 * @returns {(rest: string) => Path}
 */
function pathsUnder(key, items) {
  let next = 0;
  const filled = key.split('/').map((s) => (s === '#' ? String(items[next++]) : s));
  if (next !== items.length) throw new Error(`under(${key}): ${items.length} items for ${next}`);
  const base = [ROOT, ...filled].join('/');
  return (rest) => `${base}/${rest}`;
}

/**
 * The paths under an inner item of the tree, `key` naming it with "#" for
 * each item, `items` giving them in order:
 * under('$input/@items/#', ['IN_1'])('control/@props/label'). The rest is
 * checked against the paths under that item (`Under`, made from the
 * catalogue). Two calls, and typed apart from its body: a rest typed
 * Under[K] while K is still inferred would make the checker join every
 * path of the tree (seconds of each type check).
 * @type {<K extends keyof Under>(key: K, items: (string | number)[]) => (rest: Under[K]) => Path}
 */
export const under = /** @type {any} */ (pathsUnder);

/**
 * The path of one item of a dimension: item('$input/@items', 'IN_1').
 * @param {Extract<TreePath, `${string}/@items`>} dimension
 * @param {string | number} key
 * @returns {Path}
 */
export function item(dimension, key) {
  return [ROOT, /** @type {string} */ (dimension), key].join('/');
}

/**
 * Calls Leaf(path, value) for every leaf of an answer or change frame.
 * @param {Path} p
 * @param {Value} value
 * @param {LeafCall} leaf
 */
export function flatten(p, value, leaf) {
  const parts = p.split('/');
  const last = parts[parts.length - 1];
  if (parts.length >= 2 && parts[parts.length - 2] === '@props') {
    leaf(p, value);
    return;
  }
  if (value === null || typeof value !== 'object' || Array.isArray(value)) return;
  if (last === '@props') {
    for (const [k, v] of Object.entries(value)) leaf(p + '/' + k, v);
    return;
  }
  // An element of a dimension is answered inside an object named after it.
  if (parts.length >= 2 && parts[parts.length - 2] === '@items') {
    const keys = Object.keys(value);
    if (keys.length === 1 && keys[0] === last) value = value[last];
  }
  walk(p, value, leaf);
}

/**
 * @param {Path} p
 * @param {{ [name: string]: Value }} node
 * @param {LeafCall} leaf
 */
function walk(p, node, leaf) {
  for (const [k, v] of Object.entries(node)) {
    if (k === '@props') {
      for (const [name, lv] of Object.entries(v)) leaf(p + '/@props/' + name, lv);
    } else if (v !== null && typeof v === 'object' && !Array.isArray(v)) {
      walk(p + '/' + k, v, leaf);
    }
  }
}

// What the pages of one browser page share for one device: the values read
// and kept current, how many change frames each leaf received, the paths
// read since the device came up and the prefixes some page follows. A path
// one page read is not read again by another while a followed prefix
// covers it (its changes keep it current).
/** @type {WeakMap<Device, Registry>} */
const registries = new WeakMap();

/**
 * @param {Device} device
 * @returns {Registry}
 */
function registryOf(device) {
  let r = registries.get(device);
  if (!r) {
    const fresh = { values: new Map(), changes: new Map(), loaded: new Map(), prefixes: new Set(), lives: new Set() };
    r = fresh;
    registries.set(device, r);
    // What was read before the device went away is read again (not what is
    // read before the page first heard it was there: the state the page
    // starts in, said again, is no going away).
    let wasUp = false;
    if (device.onDeviceState) {
      device.onDeviceState((state) => {
        if (state !== 'up' && wasUp) fresh.loaded.clear();
        wasUp = state === 'up';
      });
    }
  }
  return r;
}

/**
 * @param {Registry} r
 * @param {Path} p
 */
function followed(r, p) {
  for (const prefix of r.prefixes) if (p === prefix || p.startsWith(prefix + '/')) return true;
  return false;
}

/**
 * The read of a path above P, when one was made.
 * @param {Map<Path, Promise<Value>>} loaded
 * @param {Path} p
 * @returns {Promise<Value> | undefined}
 */
function readAbove(loaded, p) {
  for (let end = p.lastIndexOf('/'); end > 0; end = p.lastIndexOf('/', end - 1)) {
    const read = loaded.get(p.slice(0, end));
    if (read) return read;
  }
  return undefined;
}

// Paths one request reads at most (the web server's bound).
const READ_PATHS = 16;

/**
 * The device's values at Paths, in their order, read together (reads of
 * several paths); one refused there is read alone, its error its own.
 * @param {Device} device
 * @param {Path[]} paths
 * @returns {Promise<Value[]>}
 */
export async function readValues(device, paths) {
  /** @type {Promise<(import('./types.js').Frame | null)[]>[]} */
  const reads = [];
  for (let n = 0; n < paths.length; n += READ_PATHS) reads.push(device.getFrames(paths.slice(n, n + READ_PATHS)));
  const frames = (await Promise.all(reads)).flat();
  return Promise.all(frames.map((frame, n) => (frame ? frame.value : device.get(paths[n]))));
}

export class Live {
  /** @param {Device} device the frame's device module (getFrame, replace, subscribe, onDeviceState) */
  constructor(device) {
    this.device = device;
    this.shared = registryOf(device);
    this.shared.lives.add(this);
    /** @type {{ prefix: Path, fn: LeafCall }[]} */
    this.watchers = [];
    /** @type {(() => void) | null} */
    this.unsubscribe = null;
    /** @type {((state: DeviceState) => void) | null} */
    this.onDevice = null;
    /** @type {Map<Path, Promise<void>>} this page's writes not answered yet */
    this.writing = new Map();
  }

  get values() { return this.shared.values; }
  get changes() { return this.shared.changes; }

  /**
   * The value stored for the leaf at P (undefined before it was read).
   * @param {Path} p
   * @returns {Value}
   */
  value(p) { return this.shared.values.get(p); }

  /**
   * Fn(path, value) for every stored change under Prefix; returns an unsubscribe.
   * @param {Path} prefix
   * @param {LeafCall} fn
   * @returns {() => void}
   */
  watch(prefix, fn) {
    const w = { prefix, fn };
    this.watchers.push(w);
    return () => { this.watchers = this.watchers.filter((x) => x !== w); };
  }

  /**
   * A value stored reaches the watchers of every page.
   * @param {Path} p
   * @param {Value} v
   */
  store(p, v) {
    const old = this.shared.values.get(p);
    this.shared.values.set(p, v);
    if (old !== undefined && JSON.stringify(old) === JSON.stringify(v)) return;
    for (const live of this.shared.lives) {
      for (const w of live.watchers) if (p.startsWith(w.prefix)) w.fn(p, v);
    }
  }

  /**
   * @param {Path} p
   * @param {Value} value
   */
  absorb(p, value) { flatten(p, value, (lp, v) => this.store(lp, v)); }

  // Reads P once per start of the device (a second call, from any page,
  // shares the first read while a followed prefix keeps it current); Fresh
  // reads it again.
  /**
   * @param {Path} p
   * @param {{ fresh?: boolean }} [options]
   * @returns {Promise<Value>}
   */
  load(p, { fresh = false } = {}) {
    return this.known(p, fresh) || this.reading(p, this.read(p));
  }

  // The read of P this page may take instead of reading it (its own or
  // one of all that holds it, every still slot at once), if any.
  /**
   * @param {Path} p
   * @param {boolean} fresh
   * @returns {Promise<Value> | undefined}
   */
  known(p, fresh) {
    if (fresh || !followed(this.shared, p)) return undefined;
    const earlier = this.shared.loaded.get(p);
    if (earlier) return earlier;
    const whole = readAbove(this.shared.loaded, p);
    return whole && whole.then(() => this.value(p));
  }

  // Reading, P's read from now on (forgotten when it fails).
  /**
   * @param {Path} p
   * @param {Promise<Value>} reading
   */
  reading(p, reading) {
    const loaded = this.shared.loaded;
    loaded.set(p, reading);
    reading.catch(() => { if (loaded.get(p) === reading) loaded.delete(p); });
    return reading;
  }

  /** @param {Path} p */
  async read(p) {
    const frame = await this.device.getFrame(p);
    this.absorb((frame && frame.path) || p, frame && frame.value);
    return frame && frame.value;
  }

  /**
   * @param {Path[]} paths
   * @param {{ fresh?: boolean }} [options]
   */
  async loadAll(paths, options = {}) {
    const { fresh = false } = options;
    const device = this.device;
    if (typeof device.getFrames !== 'function') {
      await Promise.all(paths.map((p) => this.load(p, options)));
      return;
    }
    /** @type {Promise<Value>[]} */
    const waits = [];
    /** @type {Path[]} */
    let together = [];
    const flush = () => {
      if (together.length === 1) waits.push(this.reading(together[0], this.read(together[0])));
      else if (together.length) this.readTogether(together).forEach((r) => waits.push(r));
      together = [];
    };
    for (const p of paths) {
      const had = this.known(p, fresh);
      if (had) waits.push(had);
      // An answer of the page's first reads is taken as it is.
      else if (device.hasFirstRead && device.hasFirstRead(p)) waits.push(this.reading(p, this.read(p)));
      else {
        together.push(p);
        if (together.length === READ_PATHS) flush();
      }
    }
    flush();
    await Promise.all(waits);
  }

  // Paths read in one request, each its own read; one the device refused
  // in it, or the whole when too big together, read again alone (its own
  // answer, its own error).
  /**
   * @param {Path[]} paths
   * @returns {Promise<Value>[]}
   */
  readTogether(paths) {
    const frames = this.device.getFrames(paths).catch((e) => {
      if (e && e.status === 413) return paths.map(() => null);
      throw e;
    });
    return paths.map((p, n) => this.reading(p, frames.then((all) => {
      const frame = all[n];
      if (!frame) return this.read(p);
      this.absorb(frame.path || p, frame.value);
      return frame.value;
    })));
  }

  // Writes a leaf; the device's echo (its current value when refused) is
  // stored, unless a change of the leaf came meanwhile: that one is newer.
  // Now: at once or not at all (a TAKE: device.replace()).
  /**
   * @param {Path} p
   * @param {Value} value
   * @param {{ now?: boolean, busyWith?: Path[], overtakes?: Path[], after?: Path[] }} [options]
   * @returns {Promise<ReplaceAnswer>}
   */
  set(p, value, options) {
    const done = this.write(p, value, options);
    const pending = done.then(() => {}, () => {});
    this.writing.set(p, pending);
    pending.then(() => { if (this.writing.get(p) === pending) this.writing.delete(p); });
    return done;
  }

  /**
   * @param {Path} p
   * @param {Value} value
   * @param {{ now?: boolean, busyWith?: Path[], overtakes?: Path[], after?: Path[] }} [options]
   * @returns {Promise<ReplaceAnswer>}
   */
  async write(p, value, options) {
    const before = this.changes.get(p) || 0;
    const frame = await this.device.replace(p, value, options);
    if (frame && frame.path && (this.changes.get(frame.path) || 0) === before) this.absorb(frame.path, frame.value);
    return frame;
  }

  // Resolves once this page's writes of Paths under way are answered and
  // stored: what is said from their values then includes them.
  /** @param {Path[]} paths */
  async settled(paths) {
    await Promise.all(paths.map((p) => this.writing.get(p)));
  }

  /**
   * Follows the changes under Prefixes; Reload() runs when the device comes back.
   * @param {Path[]} prefixes
   * @param {() => void} [reload]
   */
  listen(prefixes, reload) {
    if (this.unsubscribe) this.unsubscribe();
    for (const prefix of prefixes) this.shared.prefixes.add(prefix);
    const stop = this.device.subscribe(prefixes, (frame) => {
      if (!frame || !frame.path) return;
      flatten(frame.path, frame.value, (lp) => this.changes.set(lp, (this.changes.get(lp) || 0) + 1));
      this.absorb(frame.path, frame.value);
    });
    let wasUp = this.device.isUp ? this.device.isUp() : true;
    const stopState = this.device.onDeviceState((state) => {
      if (state !== 'up' && wasUp) this.shared.loaded.clear();
      if (this.onDevice) this.onDevice(state);
      if (state === 'up' && !wasUp && reload) reload();
      wasUp = state === 'up';
    });
    this.unsubscribe = () => { stop(); stopState(); };
  }
}
