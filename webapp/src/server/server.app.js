// Web interface of the simulated device, started by draxim with
//   --HTTP_PORT=<port> --QVJ_PORT=<external QVJ port> --BRIDGE_PORT=<internal QVJ port> [--TK880_n_PORT=...]
//   [--HTTP_FD=3 --QVJ_EXT_FD=4]
// and its standard input a pipe from draxim: the first line is the pass of
// the device's kept places (hexadecimal), the pipe's end is draxim's end,
// however it ended (this process and its workers end at once).
//
// The primary (lib/primary.js): it holds the HTTP port's listening socket
// for the whole run, its workers (lib/worker.js, one unless DRX_WEB_WORKERS
// names up to four) listening on it; it serves the external QVJ port itself
// (forwarded to the bridge port). With --HTTP_FD and --QVJ_EXT_FD the
// sockets are draxim's, bound and listening, as those descriptors (the port
// arguments then name what they are bound to); without, it binds the ports. Once every port listens it
// writes one line, "web server: http://127.0.0.1:<port>/ (...)". A port in
// use is tried again for a few seconds; a start that fails writes one line,
// "web server: cannot start: <reason>", on the standard error and ends with
// 2 for a port, 1 otherwise. Node.js standard library only. With
// DRX_WEB_STATS=<file> in its environment, it writes its counts and its
// workers' there every second (for tests and soaks).

import fs from 'node:fs';
import net from 'node:net';
import path from 'node:path';
import { forward } from './lib/forward.js';
import { DEFAULT_BRIDGE_PORT, HOST, listen, listenedPort, parseArgs, portFailure, retryInUse,
  folders } from './lib/options.js';
import { UploadLedger, Uploads } from './lib/upload.js';
import { sweepArchives, EXPORT_FOLDER } from './lib/logs.js';
import { Primary, workersOf } from './lib/primary.js';
import { sayAcceptErrors } from './lib/errors.js';

// The first line of the standard input: at most this long, within this time.
const PASS_LINE_LIMIT = 256;
const PASS_WAIT_MS = 10000;

// A start that cannot go on: its reason, and the exit status (2: a port).
class StartError extends Error {
  /**
   * @param {string} reason
   * @param {number} status
   */
  constructor(reason, status) {
    super(reason);
    this.status = status;
  }
}

/**
 * The pass on the first line of the standard input ('' for an empty line);
 * then its end ends the process (`ended`).
 * @param {NodeJS.ReadStream} input
 * @param {() => void} ended
 * @returns {Promise<string>}
 */
function readPass(input, ended) {
  return new Promise((resolve, reject) => {
    let text = '';
    /** @type {string | null} */
    let line = null;
    const timer = setTimeout(() => reject(new StartError('no pass on the standard input', 1)), PASS_WAIT_MS);
    const gone = () => {
      clearTimeout(timer);
      if (line === null) reject(new StartError('the standard input ended before the pass (draxim gives it)', 1));
      ended();
    };
    input.on('data', (chunk) => {
      if (line !== null) return;
      text += chunk.toString('latin1');
      const cut = text.indexOf('\n');
      if (cut < 0 && text.length <= PASS_LINE_LIMIT) return;
      clearTimeout(timer);
      line = cut < 0 ? null : text.slice(0, cut).trim();
      text = '';
      if (line === null || (line !== '' && !/^[0-9a-f]{16,128}$/.test(line))) {
        line = '';
        reject(new StartError('the first line of the standard input is not a pass', 1));
        return;
      }
      resolve(line);
    });
    input.once('end', gone);
    input.once('error', gone);
    input.once('close', gone);
    input.resume();
  });
}

/**
 * The device's other ports an HTTP port must not be.
 * @param {import('./lib/options.js').Options} opts
 */
function samePort(opts) {
  for (const [name, port] of Object.entries(opts)) {
    if (name !== 'HTTP_PORT' && name.endsWith('_PORT') && port && port === opts.HTTP_PORT) {
      return new StartError(`HTTP port ${port}: it is also the device's ${name.replace(/_PORT$/, '')} port`, 2);
    }
  }
  return null;
}

/**
 * Whether descriptor `fd` is open and a socket.
 * @param {number} fd
 */
function isSocket(fd) {
  try {
    return fs.fstatSync(fd).isSocket();
  } catch {
    return false;
  }
}

/** @type {Primary | null} The workers' primary, once made. */
let primary = null;

// Ends at once: the workers first, so that every port is free once this process has gone.
function end(status = 0) {
  const workers = primary;
  if (!workers) process.exit(status);
  workers.kill();
  setTimeout(() => process.exit(status), 1000).unref();
  workers.gone().then(() => process.exit(status));
}

async function main() {
  const opts = parseArgs(process.argv.slice(2));
  // Whatever ends draxim ends this process.
  const pass = await readPass(process.stdin, () => end());
  // Nothing passes it on: the workers get the pass in a message.
  delete process.env.DRX_BRIDGE_TOKEN;
  const refused = samePort(opts);
  if (refused) throw refused;
  const { bundleDir } = folders();
  const bridgePort = opts.BRIDGE_PORT || DEFAULT_BRIDGE_PORT;
  // What an earlier run left waits for nothing now.
  const uploads = new Uploads(bundleDir);
  await uploads.clear();
  await sweepArchives(path.join(bundleDir, EXPORT_FOLDER), { all: true });
  const wanted = opts.HTTP_PORT === undefined ? 3000 : opts.HTTP_PORT;
  const httpFd = opts.HTTP_FD === undefined ? null : opts.HTTP_FD;
  /** @type {import('node:net').Server | null} Without draxim's socket, one of this process. */
  let http = null;
  for (const [name, fd, port] of [['HTTP port', httpFd, wanted], ['QVJ port', opts.QVJ_EXT_FD, opts.QVJ_PORT]]) {
    if (typeof fd === 'number' && !isSocket(fd)) throw new StartError(`${name} ${port}: descriptor ${fd} is no socket`, 2);
  }
  if (httpFd === null) {
    const server = net.createServer({ pauseOnConnect: true });
    await retryInUse(() => listen(server, wanted)).catch((e) => {
      throw new StartError(portFailure('HTTP port', wanted, e), 2);
    });
    sayAcceptErrors(server, `HTTP port ${listenedPort(server)}`, console.error);
    http = server;
  }
  const args = [`--BRIDGE_PORT=${bridgePort}`, ...(opts.QVP_PORT ? [`--QVP_PORT=${opts.QVP_PORT}`] : [])];
  const ledger = new UploadLedger({ list: () => uploads.sweep(), free: () => uploads.free() });
  ledger.startCounting();
  const started = new Primary({ httpFd, httpServer: http, args, pass, workers: workersOf(process.env),
    uploads: ledger, ended: (pid) => uploads.removePartial(pid) });
  primary = started;
  /** @type {import('node:net').Server | null} */
  let qvj = null;
  let qvjText = '';
  if (opts.QVJ_PORT !== undefined) {
    const port = opts.QVJ_PORT;
    const server = forward({ bridgePort, limit: () => started.qvjLimit });
    const fd = opts.QVJ_EXT_FD;
    await (fd === undefined ? retryInUse(() => listen(server, port)) : listen(server, { fd })).catch((e) => {
      throw new StartError(portFailure('QVJ port', port, e), 2);
    });
    qvj = server;
    qvjText = `, QVJ port ${listenedPort(server)}`;
  }
  started.start();
  const httpPort = await started.ready.catch((e) => {
    throw e.code ? new StartError(portFailure('HTTP port', wanted, e), 2) : new StartError(e.message, 1);
  });
  console.log(`web server: http://${HOST}:${httpPort}/ (device bridge port ${bridgePort}${qvjText})`);
  const statsFile = process.env.DRX_WEB_STATS;
  if (statsFile) started.writeStats(statsFile);
  // A stop answers what the workers have read first; a second signal ends at once.
  let stopping = false;
  for (const signal of ['SIGTERM', 'SIGINT', 'SIGHUP']) {
    process.on(signal, () => {
      if (stopping) end();
      stopping = true;
      if (http) http.close();
      if (qvj) qvj.close();
      // The HTTP port's socket kept for the workers: closed, so that new connections are refused at once.
      if (httpFd !== null) fs.close(httpFd, () => {});
      started.drain().then(() => process.exit(0));
    });
  }
}

main().catch((error) => {
  const reason = error instanceof Error ? error.message : String(error);
  process.stderr.write(`web server: cannot start: ${reason}\n`);
  end(error instanceof StartError ? error.status : 1);
});
