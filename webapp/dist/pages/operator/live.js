// Live device values for the operator's pages: a flat store of leaf values
// by QVJ path, filled by /api/get answers and kept current by the events
// stream. Leaf paths are the paths the device sends in its change frames
// (".../@props/<name>").

export const ROOT = 'DeviceObject';

export function path(...parts) {
  return [ROOT, ...parts].join('/');
}

// Calls Leaf(path, value) for every leaf of an answer or change frame.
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

function walk(p, node, leaf) {
  for (const [k, v] of Object.entries(node)) {
    if (k === '@props') {
      for (const [name, lv] of Object.entries(v)) leaf(p + '/@props/' + name, lv);
    } else if (v !== null && typeof v === 'object' && !Array.isArray(v)) {
      walk(p + '/' + k, v, leaf);
    }
  }
}

export class Live {
  // Device: the frame's device module (getFrame, replace, subscribe, onDeviceState).
  constructor(device) {
    this.device = device;
    this.values = new Map();
    this.watchers = [];
    // Count of change frames received per leaf path.
    this.changes = new Map();
    this.unsubscribe = null;
    this.onDevice = null;
  }

  value(p) { return this.values.get(p); }

  // Fn(path, value) for every stored change under Prefix; returns an unsubscribe.
  watch(prefix, fn) {
    const w = { prefix, fn };
    this.watchers.push(w);
    return () => { this.watchers = this.watchers.filter((x) => x !== w); };
  }

  store(p, v) {
    const old = this.values.get(p);
    this.values.set(p, v);
    if (old !== undefined && JSON.stringify(old) === JSON.stringify(v)) return;
    for (const w of this.watchers) if (p.startsWith(w.prefix)) w.fn(p, v);
  }

  absorb(p, value) { flatten(p, value, (lp, v) => this.store(lp, v)); }

  async load(p) {
    const frame = await this.device.getFrame(p);
    this.absorb((frame && frame.path) || p, frame && frame.value);
    return frame && frame.value;
  }

  async loadAll(paths) {
    await Promise.all(paths.map((p) => this.load(p)));
  }

  // Writes a leaf; the device's echo (its current value when refused) is
  // stored, unless a change of the leaf came meanwhile: that one is newer.
  async set(p, value) {
    const before = this.changes.get(p) || 0;
    const frame = await this.device.replace(p, value);
    if (frame && frame.path && (this.changes.get(frame.path) || 0) === before) this.absorb(frame.path, frame.value);
    return frame;
  }

  // Follows the changes under Prefixes; Reload() runs when the device comes back.
  listen(prefixes, reload) {
    if (this.unsubscribe) this.unsubscribe();
    const stop = this.device.subscribe(prefixes, (frame) => {
      if (!frame || !frame.path) return;
      flatten(frame.path, frame.value, (lp) => this.changes.set(lp, (this.changes.get(lp) || 0) + 1));
      this.absorb(frame.path, frame.value);
    });
    let wasUp = this.device.isUp ? this.device.isUp() : true;
    const stopState = this.device.onDeviceState((state) => {
      if (this.onDevice) this.onDevice(state);
      if (state === 'up' && !wasUp && reload) reload();
      wasUp = state === 'up';
    });
    this.unsubscribe = () => { stop(); stopState(); };
  }
}
