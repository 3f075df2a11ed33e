// A stand-in for the device's internal QVJ port, answering the way the device
// does: a frame may hold one request or an array of them; the errors of a
// frame come at once in one error frame ("<item>": <step> for a path the
// tree does not have); reads of inner items are answered at once, reads of
// leaves after, to the asker only; a replace's echo goes to every client (a
// read-only leaf echoes the value it keeps). A test can refuse values, push
// changes, hold answers, lose the reads of some paths, and go away and come
// back on the same port. schemaFor() makes the schema of its leaves.

import { EventEmitter, once } from 'node:events';
import net from 'node:net';
import { FrameReader, encode } from '../../webapp/src/server/lib/frames.js';
import { listenedPort } from '../../webapp/src/server/lib/options.js';

/**
 * @typedef {import('../../webapp/src/app/types.js').ErrorEntry} ErrorEntry
 * @typedef {{ op?: string, path?: unknown, value?: any }} Request
 */

// Events: 'connection' (each accepted socket), 'turnedAway' (each connection closed while away).
class FakeBridge extends EventEmitter {
  /** @param {{ [path: string]: any }} [values] the leaves and their values */
  constructor(values = {}) {
    super();
    this.values = new Map(Object.entries(values));
    /** @type {Set<string>} leaves whose writes keep the old value */
    this.readOnly = new Set();
    /** @type {Map<string, [number, number]>} the range each leaf takes */
    this.limits = new Map();
    /** @type {Set<net.Socket>} */
    this.clients = new Set();
    this.connections = 0;
    /** @type {Request[]} every request received */
    this.requests = [];
    /** @type {(() => void)[] | null} While set, leaf answers wait here for the test to let them go. */
    this.held = null;
    /** @type {Set<string>} paths whose reads are never answered */
    this.unanswered = new Set();
    this.port = 0;
    // While away, every connection is closed as it comes, the port kept.
    this.away = false;
    this.server = net.createServer((socket) => this.accept(socket));
  }

  /**
   * @param {number} [port]
   * @returns {Promise<number>}
   */
  listen(port = 0) {
    return new Promise((resolve) => this.server.listen(port, '127.0.0.1', () => {
      this.port = listenedPort(this.server);
      resolve(this.port);
    }));
  }

  /** @param {net.Socket} socket */
  accept(socket) {
    if (this.away) {
      socket.on('error', () => {});
      socket.destroy();
      this.emit('turnedAway');
      return;
    }
    // As the device's own ports do: no answer waits behind the last one's acknowledgement.
    socket.setNoDelay(true);
    this.connections += 1;
    this.clients.add(socket);
    this.emit('connection', socket);
    socket.on('close', () => this.clients.delete(socket));
    socket.on('error', () => {});
    const reader = new FrameReader((frame) => this.onFrame(socket, frame), 16 << 20);
    socket.on('data', (chunk) => reader.push(chunk));
  }

  /** @param {string} path */
  isNode(path) {
    for (const key of this.values.keys()) if (key.startsWith(path + '/')) return true;
    return false;
  }

  // The device's refusal of a path it does not have: the item that has no
  // such step, and the step.
  /**
   * @param {string} path
   * @returns {ErrorEntry}
   */
  missing(path) {
    const steps = path.split('/');
    for (let i = 1; i < steps.length; i++) {
      const prefix = steps.slice(0, i + 1).join('/');
      if (!this.values.has(prefix) && !this.isNode(prefix)) return { code: 'E12', message: `"${steps[i - 1]}": ${steps[i]}` };
    }
    return { code: 'E12', message: `"${steps[steps.length - 1]}"` };
  }

  /** @param {() => void} fn */
  later(fn) {
    if (this.held) this.held.push(fn);
    else setImmediate(fn);
  }

  /**
   * @param {net.Socket} socket
   * @param {Buffer} bytes
   */
  onFrame(socket, bytes) {
    let doc;
    try {
      doc = JSON.parse(bytes.toString());
    } catch {
      socket.write(encode({ error: [{ code: 'E9', message: 'Failed to parse JsonDocument' }] }));
      return;
    }
    /** @type {ErrorEntry[]} */
    const errors = [];
    for (const request of Array.isArray(doc) ? doc : [doc]) this.handle(socket, request || {}, errors);
    if (errors.length > 0) socket.write(encode({ error: errors }));
  }

  /**
   * @param {net.Socket} socket
   * @param {Request} request
   * @param {ErrorEntry[]} errors
   */
  handle(socket, request, errors) {
    const path = String(request.path);
    this.requests.push(request);
    if (request.op === 'get') {
      if (this.unanswered.has(path)) return;
      if (this.values.has(path)) {
        this.later(() => socket.write(encode({ path, value: this.values.get(path) })));
      } else if (this.isNode(path)) {
        socket.write(encode({ path, value: this.nodeValue(path) }));
      } else {
        errors.push(this.missing(path));
      }
      return;
    }
    if (request.op !== 'replace') {
      errors.push({ code: 'E11', message: `Unknown operation "${request.op}"` });
      return;
    }
    this.write(path, request.value, errors);
  }

  /**
   * @param {string} path
   * @param {any} value
   * @param {ErrorEntry[]} errors
   */
  write(path, value, errors) {
    if (!this.values.has(path)) {
      if (this.isNode(path) && value && typeof value === 'object' && !Array.isArray(value)) {
        for (const [key, v] of Object.entries(value)) this.write(path + '/' + key, v, errors);
      } else {
        errors.push(this.missing(path));
      }
      return;
    }
    const limit = this.limits.get(path);
    const name = path.split('/').pop();
    if (typeof value === 'object' || (limit && (value < limit[0] || value > limit[1]))) {
      errors.push({ code: 'E13', message: `"${name}": value` });
      return;
    }
    this.later(() => {
      if (!this.readOnly.has(path)) this.values.set(path, value);
      this.broadcast({ path, value: this.values.get(path) });
    });
  }

  /** @param {string} path */
  nodeValue(path) {
    /** @type {any} */
    const value = {};
    for (const [key, v] of this.values) {
      if (!key.startsWith(path + '/')) continue;
      const steps = key.slice(path.length + 1).split('/');
      let at = value;
      for (const step of steps.slice(0, -1)) at = at[step] = at[step] || {};
      at[steps[steps.length - 1]] = v;
    }
    return value;
  }

  // Lets the held answers go, in order.
  release() {
    /** @type {(() => void)[]} */
    const held = this.held || [];
    this.held = null;
    for (const fn of held) fn();
  }

  // A change made on the device: sent to every client.
  /**
   * @param {string} path
   * @param {unknown} value
   */
  change(path, value) {
    this.values.set(path, value);
    this.broadcast({ path, value });
  }

  /** @param {unknown} message */
  broadcast(message) {
    for (const socket of this.clients) socket.write(encode(message));
  }

  // Closes every connection and the port, for good.
  async stop() {
    for (const socket of this.clients) socket.destroy();
    await new Promise((resolve) => this.server.close(() => resolve(undefined)));
  }

  // The device going away: every connection dropped, each new one closed as
  // it comes. The port stays held, so that no other process can take it
  // before the device is back.
  goAway() {
    this.away = true;
    for (const socket of this.clients) socket.destroy();
  }

  // The device back on the same port.
  back() {
    this.away = false;
  }

  // Resolves once a connection has been turned away.
  /** @returns {Promise<void>} */
  async nextTurnedAway() {
    await once(this, 'turnedAway');
  }

  // Resolves at the next accepted connection.
  /** @returns {Promise<net.Socket>} */
  async nextConnection() {
    const [socket] = await once(this, 'connection');
    return socket;
  }
}

// The schema of a tree whose leaves are the given paths (nodes made from
// their prefixes), as dist/schema.json holds it; `dims` adds dimensions:
// {"<schema key of a dim item>": {name, labels | min/max}}.
/**
 * @param {string[]} paths
 * @param {{ [key: string]: { name: string, labels?: string[], min?: number, max?: number } }} [dims]
 * @returns {any} the schema's JSON
 */
function schemaFor(paths, dims = {}) {
  /** @type {any} */
  const items = {};
  const root = paths[0].split('/')[0];
  items[root] = { kind: 'root', children: [] };
  /** @type {any} */
  const dimensions = {};
  for (const [key, dim] of Object.entries(dims)) {
    dimensions[dim.name] = dim.labels ? { labels: dim.labels, min: 0, max: dim.labels.length - 1 } : { min: dim.min, max: dim.max };
    items[key] = { kind: 'dim', dimension: dim.name, children: [] };
  }
  for (const leaf of paths) {
    const steps = leaf.split('/');
    for (let i = 1; i < steps.length; i++) {
      const parent = steps.slice(0, i).join('/');
      const key = steps.slice(0, i + 1).join('/');
      if (!items[parent]) items[parent] = { kind: 'node', children: [] };
      if (!items[parent].children.includes(steps[i])) items[parent].children.push(steps[i]);
      if (!items[key]) items[key] = i === steps.length - 1 ? { kind: 'leaf', type: 'WORD', default: 0 } : { kind: 'node', children: [] };
    }
  }
  return { root, items, dimensions };
}

// A port nothing listens on, whose connections are refused for the whole
// test: privileged and below the range the kernel hands out, so neither a
// test running beside nor the kernel can give it to a listener meanwhile,
// as a port freed by a test could be.
const CLOSED_PORT = 1;

export { FakeBridge, schemaFor, CLOSED_PORT };
