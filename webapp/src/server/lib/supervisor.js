// The supervisor of the web server's worker (lib/worker.js): it starts the
// worker, hands it the HTTP connections this process accepts, pings it, and
// replaces one that ends or stops answering; connections that come while no
// worker takes them wait for the next one.

import childProcess from 'node:child_process';
import { fileURLToPath } from 'node:url';

/**
 * @typedef {import('node:net').Socket} Socket
 * @typedef {import('./worker.js').FromWorker} FromWorker
 * @typedef {import('./worker.js').ToWorker} ToWorker
 */

// The device admits this many QVJ clients; the bridge holds one or two.
const DEVICE_CLIENTS = 10;
// Connections kept while no worker runs.
const WAITING_LIMIT = 512;
const RESTART_MIN_MS = 100;
const RESTART_MAX_MS = 1000;
const PING_MS = 2000;
const PING_LIMIT_MS = 15000;

class Supervisor {
  /**
   * @param {object} options
   * @param {number} options.httpPort the listened HTTP port
   * @param {number} options.bridgePort
   * @param {number} [options.qvpPort]
   * @param {(line: string) => void} [options.log]
   */
  constructor({ httpPort, bridgePort, qvpPort, log = console.log }) {
    this.httpPort = httpPort;
    this.bridgePort = bridgePort;
    this.qvpPort = qvpPort;
    this.log = log;
    /** @type {childProcess.ChildProcess | null} */
    this.worker = null;
    this.ready = false;
    /** @type {Socket[]} */
    this.waiting = [];
    /** @type {Map<number, Socket>} Connections sent to the worker and not yet taken, by number. */
    this.sent = new Map();
    this.handed = 0;
    this.bridgeConnections = 1;
    this.delayMs = RESTART_MIN_MS;
    this.lastPong = Date.now();
    this.stopping = false;
    this.bornAt = Date.now();
  }

  // External QVJ clients admitted now: the device's, less the bridge's.
  get qvjLimit() {
    return DEVICE_CLIENTS - Math.max(1, this.bridgeConnections);
  }

  startWorker() {
    const args = [`--HTTP_PORT=${this.httpPort}`, `--BRIDGE_PORT=${this.bridgePort}`];
    if (this.qvpPort) args.push(`--QVP_PORT=${this.qvpPort}`);
    const worker = childProcess.fork(fileURLToPath(new URL('worker.js', import.meta.url)), args, {
      stdio: ['ignore', 'inherit', 'inherit', 'ipc'],
      execArgv: ['--max-old-space-size=256', '--max-semi-space-size=2'],
    });
    this.worker = worker;
    this.ready = false;
    this.bornAt = Date.now();
    this.lastPong = Date.now();
    worker.on('message', (/** @type {FromWorker | null} */ message) => {
      if (!message || this.worker !== worker) return;
      if (message.type === 'ready') {
        this.ready = true;
        for (const socket of this.waiting.splice(0)) this.handOver(socket);
      } else if (message.type === 'took') {
        this.took(message.id);
      } else if (message.type === 'pong') {
        this.lastPong = Date.now();
      } else if (message.type === 'connections') {
        this.bridgeConnections = Number(message.count) || 1;
      }
    });
    worker.on('error', () => {});
    worker.on('disconnect', () => { if (this.worker === worker) this.ready = false; });
    worker.on('exit', (code, signal) => {
      if (this.worker !== worker) return;
      this.worker = null;
      this.ready = false;
      this.bridgeConnections = 1;
      const untaken = [...this.sent.values()];
      this.sent.clear();
      if (this.stopping) return;
      this.waiting.unshift(...untaken.filter((socket) => !socket.destroyed));
      this.delayMs = Date.now() - this.bornAt > 10000 ? RESTART_MIN_MS : Math.min(this.delayMs * 2, RESTART_MAX_MS);
      this.log(`web server: its worker ended (${signal || code}); a new one starts`);
      setTimeout(() => this.startWorker(), this.delayMs);
    });
  }

  // Pings the worker; one that does not answer for long is replaced.
  watch() {
    setInterval(() => {
      const worker = this.worker;
      if (!worker || !this.ready) return;
      if (Date.now() - this.lastPong > PING_LIMIT_MS) {
        this.log('web server: its worker stopped answering; a new one starts');
        worker.kill('SIGKILL');
        return;
      }
      try {
        worker.send({ type: 'ping' });
      } catch { /* ending */ }
    }, PING_MS).unref();
  }

  /**
   * @param {Socket} socket
   * @param {boolean} [fresh] a new connection (not one sent back)
   */
  accept(socket, fresh = true) {
    if (fresh) socket.on('error', () => {});
    if (this.ready) {
      this.handOver(socket);
    } else if (this.waiting.length < WAITING_LIMIT) {
      this.waiting.push(socket);
    } else {
      socket.destroy();
    }
  }

  // Sends a connection to the worker; this process keeps its copy until
  // the worker says it took it, so that one sent to a worker that ended
  // meanwhile goes to the next.
  /** @param {Socket} socket */
  handOver(socket) {
    const worker = this.worker;
    if (socket.destroyed || !worker) return;
    if (!worker.connected) {
      // Its channel closed before its end is seen: it takes nothing more
      // (sent again and again, a connection would hold the event loop), and
      // the connection waits for the next worker.
      this.ready = false;
      this.accept(socket, false);
      return;
    }
    const id = ++this.handed;
    this.sent.set(id, socket);
    const requeue = () => {
      if (this.sent.delete(id)) this.accept(socket, false);
    };
    try {
      /** @type {ToWorker} */
      const message = { type: 'http', id };
      worker.send(message, socket, { keepOpen: true }, (error) => { if (error) requeue(); });
    } catch {
      requeue();
    }
  }

  /** @param {number} id */
  took(id) {
    const socket = this.sent.get(id);
    if (!socket) return;
    this.sent.delete(id);
    socket.destroy();
  }

  stop() {
    this.stopping = true;
    if (this.worker) this.worker.kill('SIGKILL');
  }
}

export { Supervisor, DEVICE_CLIENTS, WAITING_LIMIT };
