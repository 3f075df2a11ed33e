// Web interface of the simulated device, started by draxim with
//   --HTTP_PORT=<port> --QVJ_PORT=<external QVJ port> --BRIDGE_PORT=<internal QVJ port> [--TK880_n_PORT=...]
// This process holds the listening ports: the HTTP port, whose connections
// it hands to a worker (lib/worker.js: the pages, the API and the one bridge
// connection to the device), and the external QVJ port, forwarded to the
// bridge port. A worker that ends or stops answering is replaced at once;
// connections that come meanwhile wait for the new one. Node.js standard
// library only; ends when its parent process ends.

import childProcess from 'node:child_process';
import net from 'node:net';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { forward } from './lib/forward.js';
import { DEFAULT_BRIDGE_PORT, HOST, listen, listenedPort, parseArgs, folders } from './lib/options.js';
import { errorCode } from './lib/errors.js';
import { Uploads } from './lib/upload.js';
import { sweepArchives, EXPORT_FOLDER } from './lib/logs.js';

/**
 * @typedef {import('./lib/worker.js').FromWorker} FromWorker
 * @typedef {import('./lib/worker.js').ToWorker} ToWorker
 */

// The device admits this many QVJ clients; the bridge holds one or two.
const DEVICE_CLIENTS = 10;
// Connections kept while no worker runs.
const WAITING_LIMIT = 512;
const RESTART_MIN_MS = 100;
const RESTART_MAX_MS = 1000;
const PING_MS = 2000;
const PING_LIMIT_MS = 15000;

// Exits once the process that started this one is gone.
function exitWithParent() {
  const parent = process.ppid;
  setInterval(() => {
    let alive = process.ppid === parent;
    if (alive) {
      try {
        process.kill(parent, 0);
      } catch (e) {
        alive = errorCode(e) === 'EPERM';
      }
    }
    if (!alive) process.exit(0);
  }, 500).unref();
  // The interval alone does not hold the process; the servers do.
}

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
    /** @type {net.Socket[]} */
    this.waiting = [];
    /** @type {Map<number, net.Socket>} Connections sent to the worker and not yet taken, by number. */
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
    const worker = childProcess.fork(fileURLToPath(new URL('lib/worker.js', import.meta.url)), args, {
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
   * @param {net.Socket} socket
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
  /** @param {net.Socket} socket */
  handOver(socket) {
    const worker = this.worker;
    if (socket.destroyed || !worker) return;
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

async function main() {
  const opts = parseArgs(process.argv.slice(2));
  const { bundleDir } = folders();
  const bridgePort = opts.BRIDGE_PORT || DEFAULT_BRIDGE_PORT;
  // What an earlier run left waits for nothing now.
  await new Uploads(bundleDir).clear();
  await sweepArchives(path.join(bundleDir, EXPORT_FOLDER), { all: true });
  const supervisor = new Supervisor({ httpPort: 0, bridgePort, qvpPort: opts.QVP_PORT });
  const http = net.createServer({ pauseOnConnect: true }, (socket) => supervisor.accept(socket));
  const httpPort = await listen(http, opts.HTTP_PORT === undefined ? 3000 : opts.HTTP_PORT);
  supervisor.httpPort = httpPort;
  supervisor.startWorker();
  supervisor.watch();
  let qvjText = '';
  if (opts.QVJ_PORT !== undefined) {
    const qvj = forward({ port: opts.QVJ_PORT, bridgePort, limit: () => supervisor.qvjLimit });
    await new Promise((resolve) => qvj.once('listening', resolve).once('error', resolve));
    if (qvj.listening) qvjText = `, QVJ port ${listenedPort(qvj)}`;
  }
  console.log(`web server: http://${HOST}:${httpPort}/ (device bridge port ${bridgePort}${qvjText})`);
  exitWithParent();
  for (const signal of ['SIGTERM', 'SIGINT', 'SIGHUP']) {
    process.on(signal, () => {
      supervisor.stop();
      process.exit(0);
    });
  }
  process.on('exit', () => supervisor.stop());
}

main().catch((error) => {
  console.log(`web server: cannot start (${error instanceof Error ? error.message : error})`);
  process.exit(1);
});
