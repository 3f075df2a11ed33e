// The supervisor of the web server's workers (lib/worker.js): it starts them,
// hands them in turn the HTTP connections this process accepts, pings them,
// and replaces one that ends or stops answering; connections that come while
// no worker takes them wait for the next one. Each worker holds its own
// connection to the device; event streams are all the first worker's (so
// that a stream that replaces another hands over within one process): the
// others send such a request's connection back with its head, and it goes
// to the first worker. It keeps the upload places of every worker (one
// ledger), and bounds the bytes of the writes it relays to the first worker
// (held while that one starts).

import childProcess from 'node:child_process';
import fs from 'node:fs';
import net from 'node:net';
import { fileURLToPath } from 'node:url';
import { SocketLog, errorCode, rarely } from './errors.js';
import { UploadLedger } from './upload.js';

/**
 * @typedef {import('node:net').Socket} Socket
 * @typedef {import('./worker.js').FromWorker} FromWorker
 * @typedef {import('./worker.js').ToWorker} ToWorker
 */

// The device admits this many QVJ clients; each worker's bridge holds one or two.
const DEVICE_CLIENTS = 10;
// Workers by default, and at most (DRX_WEB_WORKERS names another count).
// Two serve about half as many GETs again as one (Node's HTTP and the
// loopback writes cost more than the device's own work a request).
const WORKERS = 2;
const WORKERS_LIMIT = 4;

/**
 * The count of workers an environment names (DRX_WEB_WORKERS), else the default.
 * @param {NodeJS.ProcessEnv} env
 */
function workersOf(env) {
  const count = Number(env.DRX_WEB_WORKERS);
  return Number.isInteger(count) && count >= 1 && count <= WORKERS_LIMIT ? count : WORKERS;
}
// Connections kept while no worker runs.
const WAITING_LIMIT = 512;
const RESTART_MIN_MS = 100;
const RESTART_MAX_MS = 1000;
const PING_MS = 2000;
const PING_LIMIT_MS = 15000;
// Bytes of the writes relayed to the first worker and not answered, at most (503 past it).
const RELAY_BYTES_LIMIT = 16 << 20;
// A write relayed while the first worker starts waits for it this long at most (the device's time-out).
const RELAY_WAIT_MS = 10000;
// How long a stopping server waits for its workers to end (their own bound
// for the requests they have read is shorter).
const STOP_MS = 2000;

/**
 * A write of another worker for the first one: sent, or held (with its
 * path and text) while the first worker starts.
 * @typedef {object} Relayed
 * @property {Slot} from
 * @property {number} id
 * @property {number} bytes
 * @property {{ path: string, text: string } | null} held
 * @property {ReturnType<typeof setTimeout> | undefined} timer
 */

/**
 * One worker's place: the process now in it and its state.
 * @typedef {object} Slot
 * @property {number} index
 * @property {childProcess.ChildProcess | null} worker
 * @property {boolean} ready
 * @property {boolean} deviceUp its bridge is connected to the device
 * @property {number} bridgeConnections device connections its bridge holds
 * @property {number} delayMs before the next start after an early end
 * @property {number} bornAt
 * @property {number} lastPong
 */

class Supervisor {
  /**
   * @param {object} options
   * @param {number} options.httpPort the listened HTTP port
   * @param {number} options.bridgePort
   * @param {number} [options.qvpPort]
   * @param {number} [options.workers]
   * @param {UploadLedger} [options.uploads] the upload places of every worker
   * @param {(line: string) => void} [options.log]
   * @param {number} [options.relayWaitMs] a write relayed while the first worker starts waits this long at most
   */
  constructor({ httpPort, bridgePort, qvpPort, workers = WORKERS, uploads = new UploadLedger({ list: async () => [] }),
    log = console.log, relayWaitMs = RELAY_WAIT_MS }) {
    this.httpPort = httpPort;
    this.bridgePort = bridgePort;
    this.qvpPort = qvpPort;
    this.log = log;
    this.relayWaitMs = relayWaitMs;
    this.socketLog = new SocketLog(log);
    // A worker that could not be started, signalled or sent a message.
    this.workerError = rarely(() => Date.now(), log);
    /** @type {Slot[]} */
    this.slots = Array.from({ length: workers }, (_, index) => ({
      index, worker: null, ready: false, deviceUp: false, bridgeConnections: 1, delayMs: RESTART_MIN_MS, bornAt: 0, lastPong: 0,
    }));
    /** @type {Socket[]} */
    this.waiting = [];
    /** @type {Map<string, Relayed>} Writes of the other workers for the first one, by "slot:id". */
    this.relayed = new Map();
    this.relayedBytes = 0;
    this.uploads = uploads;
    /** @type {Map<number, (stats: object | null) => void>} Workers asked for their counts. */
    this.asked = new Map();
    /** @type {{ socket: Socket, head: string }[]} Event streams waiting for the first worker. */
    this.waitingStreams = [];
    /** @type {Map<number, { socket: Socket, slot: Slot, head?: string }>} Connections sent and not yet taken. */
    this.sent = new Map();
    this.handed = 0;
    this.turn = 0;
    this.stopping = false;
  }

  // External QVJ clients admitted now: the device's, less the bridges'
  // (a worker that is being replaced keeps its place).
  get qvjLimit() {
    return DEVICE_CLIENTS - this.slots.reduce((sum, slot) => sum + Math.max(1, slot.bridgeConnections), 0);
  }

  startWorkers() {
    for (const slot of this.slots) this.startWorker(slot);
  }

  /** @param {Slot} slot */
  startWorker(slot) {
    const args = [`--HTTP_PORT=${this.httpPort}`, `--BRIDGE_PORT=${this.bridgePort}`, `--WORKER=${slot.index}`,
      `--WORKERS=${this.slots.length}`];
    if (this.qvpPort) args.push(`--QVP_PORT=${this.qvpPort}`);
    const worker = childProcess.fork(fileURLToPath(new URL('worker.js', import.meta.url)), args, {
      stdio: ['ignore', 'inherit', 'inherit', 'ipc'],
      execArgv: ['--max-old-space-size=256', '--max-semi-space-size=2'],
    });
    slot.worker = worker;
    slot.ready = false;
    slot.deviceUp = false;
    slot.bornAt = Date.now();
    slot.lastPong = Date.now();
    worker.on('message', (/** @type {FromWorker | null} */ message, /** @type {unknown} */ handle) => {
      if (!message || this.between(slot, message, handle) || slot.worker !== worker) return;
      if (message.type === 'ready') {
        this.workerReady(slot);
      } else if (message.type === 'took') {
        this.took(message.id);
      } else if (message.type === 'pong') {
        slot.lastPong = Date.now();
      } else if (message.type === 'drained') {
        // Its answers are out: no need to wait for its own exit.
        worker.kill('SIGKILL');
      } else if (message.type === 'device') {
        slot.deviceUp = message.up === true;
      } else if (message.type === 'connections') {
        slot.bridgeConnections = Number(message.count) || 1;
      } else {
        this.fromWorker(slot, message);
      }
    });
    worker.on('error', (e) => this.workerError(`web server: worker ${slot.index}: ${errorCode(e)}`));
    worker.on('disconnect', () => { if (slot.worker === worker) slot.ready = false; });
    worker.on('exit', (code, signal) => {
      if (slot.worker !== worker) return;
      slot.worker = null;
      slot.ready = false;
      slot.deviceUp = false;
      slot.bridgeConnections = 1;
      // Its uploads ended with it.
      this.uploads.releaseAll(`${slot.index}:`);
      const answer = this.asked.get(slot.index);
      this.asked.delete(slot.index);
      if (answer) answer(null);
      const untaken = [];
      for (const [id, entry] of this.sent) {
        if (entry.slot !== slot) continue;
        this.sent.delete(id);
        if (!entry.socket.destroyed) untaken.push(entry);
      }
      for (const [key, entry] of this.relayed) {
        // Writes it had not answered: the device may or may not have them. Its own held ones have no asker now.
        if (slot.index === 0 ? entry.held === null : entry.from === slot && entry.held !== null) {
          this.unrelay(key, entry);
          if (slot.index === 0) {
            this.tell(entry.from, { type: 'replaced', id: entry.id, from: entry.from.index,
              error: { status: 503, message: 'the web server restarted during the request' } });
          }
        }
      }
      if (this.stopping) return;
      for (const { socket, head } of untaken) this.requeue(socket, head);
      slot.delayMs = Date.now() - slot.bornAt > 10000 ? RESTART_MIN_MS : Math.min(slot.delayMs * 2, RESTART_MAX_MS);
      this.log(`web server: its worker ended (${signal || code}); a new one starts`);
      setTimeout(() => this.startWorker(slot), slot.delayMs);
    });
  }

  /**
   * A worker has started: it takes the connections, streams and writes waiting for it.
   * @param {Slot} slot
   */
  workerReady(slot) {
    slot.ready = true;
    if (slot.index === 0) {
      for (const { socket, head } of this.waitingStreams.splice(0)) this.toFirst(socket, head);
      for (const entry of this.relayed.values()) {
        if (entry.held === null) continue;
        clearTimeout(entry.timer);
        this.tell(slot, { type: 'replace', id: entry.id, from: entry.from.index, ...entry.held });
        entry.held = null;
      }
    }
    for (const socket of this.waiting.splice(0)) this.handOver(socket);
  }

  /**
   * A relayed write done with: its bytes free.
   * @param {string} key
   * @param {Relayed} entry
   */
  unrelay(key, entry) {
    clearTimeout(entry.timer);
    this.relayed.delete(key);
    this.relayedBytes -= entry.bytes;
  }

  // Pings the workers; one that does not answer for long is replaced.
  watch() {
    setInterval(() => {
      for (const slot of this.slots) {
        const worker = slot.worker;
        if (!worker || !slot.ready) continue;
        if (Date.now() - slot.lastPong > PING_LIMIT_MS) {
          this.log('web server: its worker stopped answering; a new one starts');
          worker.kill('SIGKILL');
          continue;
        }
        try {
          worker.send({ type: 'ping' });
        } catch { /* ending */ }
      }
    }, PING_MS).unref();
  }

  // The next worker that takes connections, in turn, one connected to the
  // device first (another's bridge may still be connecting); null while
  // none takes any.
  /** @returns {Slot | null} */
  nextSlot() {
    /** @type {Slot | null} */
    let found = null;
    for (let i = 0; i < this.slots.length; i += 1) {
      const slot = this.slots[(this.turn + i) % this.slots.length];
      if (!slot.ready || !slot.worker) continue;
      if (slot.deviceUp) {
        found = slot;
        break;
      }
      if (!found) found = slot;
    }
    if (found) this.turn = (found.index + 1) % this.slots.length;
    return found;
  }

  /**
   * @param {Socket} socket
   * @param {boolean} [fresh] a new connection (not one sent back)
   */
  accept(socket, fresh = true) {
    if (fresh) this.socketLog.watch(socket, 'HTTP connection');
    if (socket.destroyed) return;
    const slot = this.nextSlot();
    if (slot) {
      this.handOver(socket, slot);
    } else if (this.waiting.length < WAITING_LIMIT) {
      this.waiting.push(socket);
    } else {
      socket.destroy();
    }
  }

  /**
   * A worker's upload places and counts.
   * @param {Slot} slot
   * @param {FromWorker} message
   */
  fromWorker(slot, message) {
    if (message.type === 'reserve') {
      this.reserve(slot, message);
    } else if (message.type === 'unreserve') {
      this.uploads.release(`${slot.index}:${message.id}`, typeof message.stored === 'number' ? message.stored : null);
    } else if (message.type === 'stats') {
      const answer = this.asked.get(slot.index);
      this.asked.delete(slot.index);
      if (answer) answer(message.stats);
    }
  }

  /**
   * What passes between workers: an event stream's connection, a write and
   * its answer. Whether `message` was one.
   * @param {Slot} slot
   * @param {FromWorker} message
   * @param {unknown} handle
   */
  between(slot, message, handle) {
    if (message.type === 'stream') this.streamFrom(message.head, handle);
    else if (message.type === 'replace') this.relayWrite(slot, message);
    else if (message.type === 'replaced') this.relayAnswer(message);
    else return false;
    return true;
  }

  /**
   * A write of another worker: to the first worker, whose device connection
   * the event streams' changes come on; held while it starts (within the
   * device's time-out).
   * @param {Slot} from
   * @param {{ id?: unknown, path?: unknown, text?: unknown }} message
   */
  relayWrite(from, { id, path, text }) {
    if (typeof id !== 'number' || typeof path !== 'string' || typeof text !== 'string') return;
    const first = this.slots[0];
    /** @param {string} message */
    const refuse = (message) => this.tell(from, { type: 'replaced', id, from: from.index,
      error: { status: 503, message } });
    const bytes = path.length + text.length;
    if (this.relayedBytes + bytes > RELAY_BYTES_LIMIT) {
      refuse('too many writes waiting');
      return;
    }
    const key = `${from.index}:${id}`;
    /** @type {Relayed} */
    const entry = { from, id, bytes, held: null, timer: undefined };
    this.relayed.set(key, entry);
    this.relayedBytes += bytes;
    if (first.ready && first.worker && first.worker.connected) {
      this.tell(first, { type: 'replace', id, from: from.index, path, text });
      return;
    }
    entry.held = { path, text };
    entry.timer = setTimeout(() => {
      if (this.relayed.get(key) !== entry) return;
      this.unrelay(key, entry);
      refuse('device not connected');
    }, this.relayWaitMs);
  }

  /**
   * The first worker's answer to a write another worker sent it.
   * @param {{ id?: unknown, from?: unknown }} message
   */
  relayAnswer(message) {
    const key = `${message.from}:${message.id}`;
    const asked = this.relayed.get(key);
    if (!asked || asked.held !== null) return;
    this.unrelay(key, asked);
    this.tell(asked.from, /** @type {ToWorker} */ (message));
  }

  /**
   * A worker's upload asks for its place.
   * @param {Slot} slot
   * @param {{ id?: unknown, bytes?: unknown }} message
   */
  reserve(slot, { id, bytes }) {
    if (typeof id !== 'number' || typeof bytes !== 'number' || !(bytes >= 0)) return;
    const worker = slot.worker;
    const key = `${slot.index}:${id}`;
    this.uploads.reserve(key, bytes).catch(() => false).then((granted) => {
      if (slot.worker !== worker) {
        // Asked by a worker that has ended since.
        this.uploads.release(key, null);
        return;
      }
      this.tell(slot, { type: 'reserved', id, granted });
    });
  }

  // The counts of this process and of each worker (null for one that does not answer).
  async stats() {
    const workers = await Promise.all(this.slots.map((slot) => new Promise((resolve) => {
      if (!slot.worker || !slot.ready || this.asked.has(slot.index)) {
        resolve(null);
        return;
      }
      const timer = setTimeout(() => {
        this.asked.delete(slot.index);
        resolve(null);
      }, PING_MS);
      this.asked.set(slot.index, (stats) => {
        clearTimeout(timer);
        resolve(stats);
      });
      this.tell(slot, { type: 'stats' });
    })));
    return {
      pid: process.pid, waiting: this.waiting.length, waitingStreams: this.waitingStreams.length, sent: this.sent.size,
      relayed: this.relayed.size, relayedBytes: this.relayedBytes, uploads: this.uploads.stats(), workers,
    };
  }

  // Writes the counts to `file` every `everyMs` (replaced whole each time),
  // for a test or a soak that names it.
  /**
   * @param {string} file
   * @param {number} [everyMs]
   */
  writeStats(file, everyMs = 1000) {
    let busy = false;
    const write = async () => {
      if (busy) return;
      busy = true;
      try {
        const text = JSON.stringify({ time: Date.now(), ...(await this.stats()) });
        await fs.promises.writeFile(file + '.tmp', text + '\n');
        await fs.promises.rename(file + '.tmp', file);
      } catch { /* tried again at the next turn */ }
      busy = false;
    };
    setInterval(write, everyMs).unref();
  }

  /**
   * @param {Slot} slot
   * @param {ToWorker} message
   */
  tell(slot, message) {
    if (!slot.worker || !slot.worker.connected) return;
    try {
      slot.worker.send(message);
    } catch { /* ending */ }
  }

  /**
   * An event stream's connection sent back by a worker, with its request's head.
   * @param {unknown} head
   * @param {unknown} handle
   */
  streamFrom(head, handle) {
    if (!(handle instanceof net.Socket)) return;
    // Nothing of it is read here: the request's rest is the first worker's.
    handle.pause();
    this.socketLog.watch(handle, 'event stream connection');
    if (typeof head === 'string') this.toFirst(handle, head);
    else handle.destroy();
  }

  /**
   * An event stream's connection, its request's head read by another worker:
   * to the first worker, or kept until it runs.
   * @param {Socket} socket
   * @param {string} head
   */
  toFirst(socket, head) {
    if (socket.destroyed) return;
    const first = this.slots[0];
    if (first.ready && first.worker) {
      this.handOver(socket, first, head);
    } else if (this.waitingStreams.length < WAITING_LIMIT) {
      this.waitingStreams.push({ socket, head });
    } else {
      socket.destroy();
    }
  }

  /**
   * A connection a worker did not take: to another, or kept.
   * @param {Socket} socket
   * @param {string} [head] an event stream's, for the first worker
   */
  requeue(socket, head) {
    if (head === undefined) this.accept(socket, false);
    else this.toFirst(socket, head);
  }

  // Sends a connection to a worker; this process keeps its copy until the
  // worker says it took it, so that one sent to a worker that ended
  // meanwhile goes to the next.
  /**
   * @param {Socket} socket
   * @param {Slot | null} [to]
   * @param {string} [head] a request already read, which the worker parses first
   */
  handOver(socket, to = null, head = undefined) {
    const slot = to || this.nextSlot();
    if (socket.destroyed) return;
    if (!slot || !slot.worker) {
      this.requeue(socket, head);
      return;
    }
    const worker = slot.worker;
    if (!worker.connected) {
      // Its channel closed before its end is seen: it takes nothing more
      // (sent again and again, a connection would hold the event loop), and
      // the connection goes to another worker or waits for the next one.
      slot.ready = false;
      this.requeue(socket, head);
      return;
    }
    const id = ++this.handed;
    this.sent.set(id, { socket, slot, head });
    const requeue = () => {
      if (this.sent.delete(id)) this.requeue(socket, head);
    };
    try {
      /** @type {ToWorker} */
      const message = head === undefined ? { type: 'http', id } : { type: 'http', id, head };
      worker.send(message, socket, { keepOpen: true }, (error) => { if (error) requeue(); });
    } catch {
      requeue();
    }
  }

  /** @param {number} id */
  took(id) {
    const entry = this.sent.get(id);
    if (!entry) return;
    this.sent.delete(id);
    entry.socket.destroy();
  }

  // The workers now running.
  get workers() {
    return this.slots.map((slot) => slot.worker).filter((worker) => worker !== null);
  }

  stop() {
    this.stopping = true;
    for (const worker of this.workers) worker.kill('SIGKILL');
  }

  /**
   * Stops letting the workers end by themselves: each answers the requests
   * it has read, then ends; one still running after `boundMs` is killed.
   * Connections not yet handed over are closed.
   * @param {number} [boundMs]
   * @returns {Promise<void>}
   */
  drain(boundMs = STOP_MS) {
    this.stopping = true;
    for (const socket of this.waiting) socket.destroy();
    this.waiting = [];
    for (const { socket } of this.waitingStreams) socket.destroy();
    this.waitingStreams = [];
    const ended = this.workers.map((worker) => new Promise((resolve) => {
      if (worker.exitCode !== null || worker.signalCode !== null) {
        resolve(undefined);
        return;
      }
      worker.once('exit', () => resolve(undefined));
      try {
        worker.send({ type: 'stop' });
      } catch {
        worker.kill('SIGKILL');
      }
    }));
    const timer = setTimeout(() => this.stop(), boundMs);
    return Promise.all(ended).then(() => clearTimeout(timer));
  }
}

export { Supervisor, STOP_MS, DEVICE_CLIENTS, WAITING_LIMIT, WORKERS, RELAY_BYTES_LIMIT, workersOf };
