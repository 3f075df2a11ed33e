// The web server's primary: it starts its workers (lib/worker.js), each
// with the HTTP port's listening socket and the pass of the device's kept
// places in its first message, starts one again that ends (connections
// wait in the port meanwhile: this process holds the socket),
// pings them and replaces one that stops answering, keeps the upload places
// of every worker (one ledger) and writes their counts for tests and soaks.
//
// Not node:cluster's primary: it closes a port once its last worker has
// gone (with one worker, every restart would refuse connections and leave
// the port to any program), and its workers listen only through it.
//
// The socket is draxim's (a descriptor this process never accepts on,
// given to each worker as its descriptor 4 through fork's stdio), or, for a
// server started alone, a server of this process: what it accepts (paused,
// nothing read) goes to a worker that serves, in turn and in the order
// accepted, or waits for one.

import childProcess from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { errorCode, rarely } from './errors.js';
import { UploadLedger } from './upload.js';
import { LIMITS } from './limits.js';
import { descriptorLimit, rawAnswer, OWN_DESCRIPTORS, REFUSED_LINGER_MS } from './connections.js';

/**
 * @typedef {import('./worker.js').FromWorker} FromWorker
 * @typedef {import('./worker.js').ToWorker} ToWorker
 * @typedef {import('node:child_process').ChildProcess} Worker
 */

// The device admits this many QVJ clients; each worker's bridge holds one or two.
const DEVICE_CLIENTS = LIMITS.deviceClients;
// Workers by default, and at most (DRX_WEB_WORKERS names another count).
const WORKERS = 1;
const WORKERS_LIMIT = 4;
const RESTART_MIN_MS = 100;
const RESTART_MAX_MS = 1000;
const PING_MS = 2000;
const PING_LIMIT_MS = LIMITS.pingLimitMs;
// How long a stopping server waits for its workers to end (their own bound
// for the requests they have read is shorter).
const STOP_MS = 2000;
// Connections this process accepted that wait for a worker, at most (the
// port's own backlog; fewer when its descriptors would not hold them).
const PENDING_LIMIT = LIMITS.pending;
const NO_WORKER = rawAnswer('503 Service Unavailable', 'too many connections wait for the web server', 1000);

/**
 * Ends a connection with `answer`, kept a while for its client to read it.
 * @param {import('node:net').Socket} socket
 * @param {string} answer
 */
function refuse(socket, answer) {
  socket.end(answer);
  setTimeout(() => socket.destroy(), REFUSED_LINGER_MS).unref();
}

// The C library's allocator gives a large buffer back to the system once
// it is freed: a fixed mmap threshold (its own grows with every large
// buffer freed, after which those stay in its heap and the worker's memory
// stays at its peak: 155-166 MB after rounds of the preset banks against 70).
const MALLOC_TUNING = 'glibc.malloc.mmap_threshold=131072:glibc.malloc.trim_threshold=131072';

/**
 * A worker's environment: the primary's, with the allocator's tuning.
 * @param {NodeJS.ProcessEnv} env
 */
function workerEnv(env) {
  return { ...env, GLIBC_TUNABLES: env.GLIBC_TUNABLES ? `${env.GLIBC_TUNABLES}:${MALLOC_TUNING}` : MALLOC_TUNING };
}

/**
 * The count of workers an environment names (DRX_WEB_WORKERS), else the default.
 * @param {NodeJS.ProcessEnv} env
 */
function workersOf(env) {
  const count = Number(env.DRX_WEB_WORKERS);
  return Number.isInteger(count) && count >= 1 && count <= WORKERS_LIMIT ? count : WORKERS;
}

/**
 * One worker's place: the process now in it and its state.
 * @typedef {object} Slot
 * @property {number} index
 * @property {Worker | null} worker
 * @property {boolean} listening
 * @property {number} bridgeConnections device connections its bridge holds
 * @property {number} delayMs before the next start after an early end
 * @property {number} bornAt
 * @property {number} lastPong
 * @property {Map<number, import('node:net').Socket>} handed connections sent to its worker, kept here until it says it has them
 */

class Primary {
  /**
   * @param {object} options
   * @param {number | null} [options.httpFd] the HTTP port's listening socket, handed down as it is
   * @param {import('node:net').Server | null} [options.httpServer] else a server of this process
   *   listening on it (created with pauseOnConnect)
   * @param {string[]} options.args the workers' arguments
   * @param {string} options.pass the device's pass for its kept places
   * @param {number} [options.workers]
   * @param {UploadLedger} [options.uploads] the upload places of every worker
   * @param {(pid: number) => void} [options.ended] a worker's process ended (what it left is cleared)
   * @param {(line: string) => void} [options.log] where its errors go (a worker's end)
   */
  constructor({ httpFd = null, httpServer = null, args, pass, workers = WORKERS, uploads = new UploadLedger({ list: async () => [] }),
    ended = () => {}, log = console.error }) {
    this.httpFd = httpFd;
    this.httpServer = httpServer;
    /** @type {import('node:net').Socket[]} Connections accepted here, waiting for a worker. */
    this.pending = [];
    // Each waiting connection takes a descriptor here: fewer wait when the process may open few.
    this.pendingLimit = Math.max(1, Math.min(PENDING_LIMIT, descriptorLimit() - OWN_DESCRIPTORS));
    this.nextWorker = 0;
    if (httpServer) httpServer.on('connection', (socket) => this.handOver(socket));
    this.args = args;
    this.pass = pass;
    this.uploads = uploads;
    this.ended = ended;
    this.log = log;
    // A worker that could not be started or sent a message.
    this.workerError = rarely(() => Date.now(), log);
    /** @type {Slot[]} */
    this.slots = Array.from({ length: workers }, (_, index) => ({
      index, worker: null, listening: false, bridgeConnections: 1, delayMs: RESTART_MIN_MS, bornAt: 0, lastPong: 0,
      handed: new Map(),
    }));
    this.handedIds = 0;
    /** @type {Map<Worker, (stats: object | null) => void>} Workers asked for their counts. */
    this.asked = new Map();
    this.stopping = false;
    this.started = false;
    /** @type {(port: number) => void} */
    let listened = () => {};
    /** @type {(reason: string, code?: string) => void} */
    let failed = () => {};
    // Settled once the first worker listens, or fails to (with the system's
    // code when it could not listen).
    /** @type {Promise<number>} */
    this.ready = new Promise((resolve, reject) => {
      listened = resolve;
      failed = (reason, code) => reject(Object.assign(new Error(reason), { code }));
    });
    this.listened = listened;
    this.failed = failed;
  }

  // External QVJ clients admitted now: the device's, less the bridges'
  // (a worker that is being replaced keeps its place).
  get qvjLimit() {
    return DEVICE_CLIENTS - this.slots.reduce((sum, slot) => sum + Math.max(1, slot.bridgeConnections), 0);
  }

  start() {
    for (const slot of this.slots) this.fork(slot);
    this.watch();
  }

  /** @param {Slot} slot */
  fork(slot) {
    const worker = childProcess.fork(fileURLToPath(new URL('worker.js', import.meta.url)),
      [...this.args, `--WORKER=${slot.index}`, `--WORKERS=${this.slots.length}`], {
        execArgv: ['--max-old-space-size=256', '--max-semi-space-size=2', '--expose-gc'],
        env: workerEnv(process.env),
        stdio: this.httpFd === null ? ['ignore', 'inherit', 'inherit', 'ipc']
          : ['ignore', 'inherit', 'inherit', 'ipc', this.httpFd],
      });
    Object.assign(slot, { worker, listening: false, bridgeConnections: 1, bornAt: Date.now(), lastPong: Date.now() });
    const pid = worker.pid;
    worker.on('message', (/** @type {FromWorker | null} */ message) => {
      if (!message || slot.worker !== worker) return;
      if (message.type === 'taken') this.taken(slot, Number(message.id));
      else this.fromWorker(slot, message);
    });
    worker.on('error', (e) => this.workerError(`web server: worker ${slot.index}: ${errorCode(e)}`));
    worker.on('exit', (code, signal) => this.exited(slot, worker, pid, signal || String(code)));
  }

  /**
   * @param {Slot} slot
   * @param {Worker} worker
   * @param {number | undefined} pid
   * @param {string | number} how its signal or exit code
   */
  exited(slot, worker, pid, how) {
    if (pid !== undefined) this.ended(pid);
    const answer = this.asked.get(worker);
    this.asked.delete(worker);
    if (answer) answer(null);
    if (slot.worker !== worker) return;
    slot.worker = null;
    slot.listening = false;
    slot.bridgeConnections = 1;
    // What it had not yet taken waits, still unread, for the next worker.
    this.pending.unshift(...[...slot.handed.values()].filter((socket) => !socket.destroyed));
    slot.handed.clear();
    // Its uploads ended with it.
    this.uploads.releaseAll(`${slot.index}:`);
    if (this.stopping) return;
    if (!this.started) {
      this.failed(`its worker ended before it listened (${how})`);
      return;
    }
    slot.delayMs = Date.now() - slot.bornAt > 10000 ? RESTART_MIN_MS : Math.min(slot.delayMs * 2, RESTART_MAX_MS);
    this.log(`web server: its worker ended (${how}); a new one starts`);
    setTimeout(() => { if (!this.stopping) this.fork(slot); }, slot.delayMs);
  }

  /**
   * A connection its worker has: this process's descriptor goes.
   * @param {Slot} slot
   * @param {number} id
   */
  taken(slot, id) {
    const socket = slot.handed.get(id);
    slot.handed.delete(id);
    if (socket) socket.destroy();
  }

  /**
   * @param {Slot} slot
   * @param {FromWorker} message
   */
  fromWorker(slot, message) {
    const worker = /** @type {Worker} */ (slot.worker);
    if (message.type === 'loaded') {
      // It listens for messages now: its pass, and whether it has the port's socket.
      this.tell(worker, { type: 'start', pass: this.pass, fd: this.httpFd !== null, port: this.httpPort() });
    } else if (message.type === 'listening') {
      slot.listening = true;
      this.flush();
      if (!this.started) {
        this.started = true;
        this.listened(message.port);
      }
    } else if (message.type === 'failed') {
      if (!this.started) this.failed(message.reason, message.reason);
    } else if (message.type === 'pong') {
      slot.lastPong = Date.now();
    } else if (message.type === 'connections') {
      slot.bridgeConnections = Number(message.count) || 1;
    } else if (message.type === 'reserve') {
      this.reserve(slot, message);
    } else if (message.type === 'grow') {
      this.grow(slot, message);
    } else if (message.type === 'unreserve') {
      this.uploads.release(`${slot.index}:${message.id}`, typeof message.stored === 'number' ? message.stored : null);
    } else if (message.type === 'stats') {
      const answer = this.asked.get(worker);
      this.asked.delete(worker);
      if (answer) answer(message.stats);
    }
  }

  /**
   * A worker's upload asks for its place.
   * @param {Slot} slot
   * @param {{ id?: unknown }} message
   */
  reserve(slot, { id }) {
    if (typeof id !== 'number') return;
    const worker = slot.worker;
    const key = `${slot.index}:${id}`;
    this.uploads.reserve(key).catch(() => false).then((granted) => {
      if (slot.worker !== worker || !worker) {
        // Asked by a worker that has ended since.
        this.uploads.release(key, null);
        return;
      }
      this.tell(worker, { type: 'reserved', id, granted });
    });
  }

  /**
   * A worker's upload asks for more bytes.
   * @param {Slot} slot
   * @param {{ id?: unknown, ask?: unknown, want?: unknown, need?: unknown }} message
   */
  grow(slot, { id, ask, want, need }) {
    if (typeof id !== 'number' || typeof ask !== 'number' || typeof want !== 'number' || typeof need !== 'number'
      || !(need >= 0) || !(want >= need)) return;
    const worker = slot.worker;
    this.uploads.grow(`${slot.index}:${id}`, want, need).catch(() => 0).then((bytes) => {
      if (worker && slot.worker === worker) this.tell(worker, { type: 'grown', id, ask, bytes });
    });
  }

  // Pings the workers; one that does not answer for long is replaced.
  watch() {
    setInterval(() => {
      for (const slot of this.slots) {
        const worker = slot.worker;
        if (!worker || !slot.listening) continue;
        if (Date.now() - slot.lastPong > PING_LIMIT_MS) {
          this.log('web server: its worker stopped answering; a new one starts');
          worker.kill('SIGKILL');
          continue;
        }
        this.tell(worker, { type: 'ping' });
      }
    }, PING_MS).unref();
  }

  /**
   * @param {Worker} worker
   * @param {ToWorker} message
   * @param {import('node:net').Server | import('node:net').Socket} [handle] sent with it
   * @param {(error: Error | null) => void} [sent]
   * @param {import('node:child_process').MessageOptions} [options]
   */
  tell(worker, message, handle, sent = () => {}, options = {}) {
    if (!worker.connected) {
      sent(new Error('worker gone'));
      return;
    }
    try {
      worker.send(message, handle, options, sent);
    } catch (e) {
      sent(/** @type {Error} */ (e));
    }
  }

  // The port of this process's server (0 without).
  httpPort() {
    const address = this.httpServer && this.httpServer.address();
    return address && typeof address === 'object' ? address.port : 0;
  }

  /**
   * A connection this process accepted: to a worker that listens (in
   * turn), else it waits for one; refused past the bound (a stopping
   * worker answers those it gets that it stops).
   * @param {import('node:net').Socket} socket
   */
  handOver(socket) {
    socket.on('error', () => {});
    if (this.pending.length >= this.pendingLimit) {
      refuse(socket, NO_WORKER);
      return;
    }
    this.pending.push(socket);
    this.flush();
  }

  // Hands the waiting connections to the workers that listen. Each stays
  // open here until its worker says it has it (this process's descriptor
  // then goes): one sent to a worker that ends first, its end not yet seen
  // here, waits for the next worker, unread.
  flush() {
    const ready = this.slots.filter((slot) => slot.worker && slot.listening);
    while (ready.length > 0 && this.pending.length > 0) {
      const socket = /** @type {import('node:net').Socket} */ (this.pending.shift());
      const slot = ready[this.nextWorker++ % ready.length];
      const worker = /** @type {Worker} */ (slot.worker);
      if (socket.destroyed) continue;
      const id = ++this.handedIds;
      slot.handed.set(id, socket);
      this.tell(worker, { type: 'connection', id }, socket, (error) => {
        // Not sent to a worker that is ending, or ends now: its end puts
        // the connection back. To one that goes on (the descriptor could
        // not be passed): that connection alone is closed, saying why.
        if (!error || slot.worker !== worker || !worker.connected || !slot.handed.has(id)) return;
        slot.handed.delete(id);
        this.notHanded(socket, error);
      }, { keepOpen: true });
    }
  }

  /**
   * Closes a connection its worker could not be given: 503 with why, logged rarely.
   * @param {import('node:net').Socket} socket
   * @param {Error} error
   */
  notHanded(socket, error) {
    const why = `the web server could not hand the connection to its worker (${errorCode(error)})`;
    this.workerError(`web server: a connection closed (503): ${why}`);
    if (socket.destroyed) return;
    refuse(socket, rawAnswer('503 Service Unavailable', why, 1000));
  }

  // The counts of this process and of each worker (null for one that does not answer).
  async stats() {
    const workers = await Promise.all(this.slots.map((slot) => new Promise((resolve) => {
      const worker = slot.worker;
      if (!worker || !slot.listening || this.asked.has(worker)) {
        resolve(null);
        return;
      }
      const timer = setTimeout(() => {
        this.asked.delete(worker);
        resolve(null);
      }, PING_MS);
      this.asked.set(worker, (stats) => {
        clearTimeout(timer);
        resolve(stats);
      });
      this.tell(worker, { type: 'stats' });
    })));
    return { pid: process.pid, uploads: this.uploads.stats(), workers };
  }

  // Writes the counts to `file` every `everyMs` (replaced whole each time),
  // for a test or a soak that names it.
  /**
   * @param {string} file
   * @param {number} [everyMs]
   */
  writeStats(file, everyMs = 1000) {
    if (!path.isAbsolute(file)) return;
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

  // The workers now running.
  get workers() {
    return this.slots.map((slot) => slot.worker).filter((worker) => worker !== null);
  }

  // Ends every worker at once.
  kill() {
    this.stopping = true;
    for (const socket of this.pending.splice(0)) socket.destroy();
    for (const worker of this.workers) worker.kill('SIGKILL');
  }

  /**
   * Resolves once every worker has ended (none left is at once).
   * @returns {Promise<void>}
   */
  gone() {
    return Promise.all(this.workers.map((worker) => new Promise((resolve) => {
      if (worker.exitCode !== null || worker.signalCode !== null) resolve(undefined);
      else worker.once('exit', () => resolve(undefined));
    }))).then(() => {});
  }

  /**
   * Each worker answers the requests it has read, then ends; one still
   * running after `boundMs` is killed.
   * @param {number} [boundMs]
   * @returns {Promise<void>}
   */
  drain(boundMs = STOP_MS) {
    this.stopping = true;
    const ended = this.gone();
    for (const worker of this.workers) this.tell(worker, { type: 'stop' });
    const timer = setTimeout(() => this.kill(), boundMs);
    return ended.then(() => clearTimeout(timer));
  }
}

export { Primary, DEVICE_CLIENTS, WORKERS, STOP_MS, PENDING_LIMIT, workersOf, workerEnv };
