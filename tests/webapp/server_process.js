// The server as draxim starts it (server.app.js: the primary and its
// workers), copied into a session folder of its own and started with a pipe
// as its standard input (the pass on its first line, its end the end of its
// draxim) against a fake bridge, on ports of its own choosing; with its
// counts written to a file (DRX_WEB_STATS) for the tests to read. Shared by
// the tests of the whole server.

import nodeTest from 'node:test';
import assert from 'node:assert';
import { spawn } from 'node:child_process';
import crypto from 'node:crypto';
import fs from 'node:fs';
import net from 'node:net';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { FakeBridge, schemaFor } from './fake_bridge.js';
import { P } from './app_fixture.js';
import { request } from './http_request.js';
import { FrameReader, encode } from '../../webapp/src/server/lib/frames.js';

const SERVER = fileURLToPath(new URL('../../webapp/src/server', import.meta.url));
// What of the pages' modules the server shares (the timers' count).
const APP = fileURLToPath(new URL('../../webapp/src/app', import.meta.url));
// What makes every module of the bundle an ES module, on Node.js 18 too.
const PACKAGE = fileURLToPath(new URL('../../webapp/src/package.json', import.meta.url));
const LABEL = 'DeviceObject/system/@props/label';

/** @param {number} port */
function connects(port) {
  return new Promise((resolve) => {
    const s = net.connect(port, '127.0.0.1');
    s.on('connect', () => { s.destroy(); resolve(true); });
    s.on('error', () => resolve(false));
  });
}

// Waits for Condition; fails after a minute saying what it waited for and
// what the server wrote (a test that hangs tells nothing).
/**
 * @param {() => boolean | Promise<boolean>} condition
 * @param {string} what
 * @param {() => string} output
 */
async function until(condition, what, output) {
  const end = Date.now() + 60000;
  while (!(await condition())) {
    if (Date.now() > end) assert.fail(`no ${what} within 60 s; the server wrote: ${output()}`);
    await new Promise((r) => setTimeout(r, 20));
  }
}

// The processes whose parent is `pid` (from /proc: no tool needed).
/**
 * @param {number | undefined} pid
 * @returns {number[]}
 */
function children(pid) {
  /** @type {number[]} */
  const found = [];
  for (const entry of fs.readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = fs.readFileSync(`/proc/${entry}/stat`, 'utf8');
      const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      if (Number(fields[1]) === pid) found.push(Number(entry));
    } catch { /* gone */ }
  }
  return found;
}

// A GET on a connection of its own (connections go to the workers in turn).
/**
 * @param {number} port
 * @param {string} route
 */
const get = (port, route) => request(port, { route, agent: false });

/**
 * @param {number} port
 * @param {string} route
 */
function qvjRead(port, route) {
  return new Promise((resolve, reject) => {
    const s = net.connect(port, '127.0.0.1', () => s.write(encode({ op: 'get', path: route })));
    const reader = new FrameReader((frame) => { s.destroy(); resolve(JSON.parse(frame.toString())); });
    s.on('data', (c) => reader.push(c));
    s.on('error', reject);
  });
}

/**
 * The server as started, its ports and its processes.
 * @typedef {object} Started
 * @property {import('node:child_process').ChildProcessWithoutNullStreams} process the primary
 * @property {string} out what it wrote on its standard output
 * @property {string} err what it wrote on its standard error
 * @property {string} pass the pass given on its standard input
 * @property {() => void} end closes its standard input, as its draxim's end does
 * @property {FakeBridge} bridge
 * @property {number} http
 * @property {number} qvj
 * @property {number} primary its pid
 * @property {() => number} worker a worker now
 * @property {number[]} pids every process of the server seen
 * @property {string} statsFile where it writes its counts
 * @property {string} root the folder of its session
 * @property {string} dist its copy of the pages and the server
 */

/**
 * The server's files in a session folder of its own, against `bridge`.
 * @param {FakeBridge} bridge
 * @param {{ [path: string]: string }} texts text leaves besides the label (their values make their size)
 */
function sessionOf(bridge, texts) {
  const root = fs.mkdtempSync(path.join(os.tmpdir(), 'webapp-entry-'));
  const dist = path.join(root, 'session', 'QV_APPS', 'webapp-bundle', 'dist');
  fs.cpSync(SERVER, path.join(dist, 'server'), { recursive: true });
  fs.cpSync(APP, path.join(dist, 'app'), { recursive: true });
  fs.copyFileSync(PACKAGE, path.join(dist, 'package.json'));
  const schema = schemaFor([...bridge.values.keys()]);
  for (const [leaf, value] of Object.entries(texts)) Object.assign(schema.items[leaf], { type: 'STRING', default: value });
  fs.writeFileSync(path.join(dist, 'schema.json'), JSON.stringify(schema));
  return { root, dist };
}

// Starts a program as draxim does: its HTTP and external QVJ ports bound
// and listening on 127.0.0.1 (any free ones), as its descriptors 3 and 4,
// named by --HTTP_PORT, --QVJ_PORT, --HTTP_FD=3 and --QVJ_EXT_FD=4 (in
// place of the port arguments it is given).
//   python3 -c LAUNCHER <program> <arguments>...
const LAUNCHER = `
import fcntl, os, socket, sys
socks = []
for _ in range(2):
    s = socket.socket()
    s.bind(("127.0.0.1", 0))
    s.listen(511)
    socks.append(s)
ports = [s.getsockname()[1] for s in socks]
high = [fcntl.fcntl(s.fileno(), fcntl.F_DUPFD_CLOEXEC, 10) for s in socks]
for fd, copy in zip((3, 4), high):
    os.dup2(copy, fd)
    os.set_inheritable(fd, True)
args = [a for a in sys.argv[2:] if not a.startswith(("--HTTP_PORT=", "--QVJ_PORT="))]
os.execv(sys.argv[1], [sys.argv[1]] + args + ["--HTTP_PORT=%d" % ports[0], "--QVJ_PORT=%d" % ports[1],
         "--HTTP_FD=3", "--QVJ_EXT_FD=4"])
`;

/**
 * Starts the server of a session folder (made by sessionOf) with `args`
 * and a pipe as its standard input, on which `pass` is written; with
 * `fds`, on listening sockets made for it as draxim makes them; with
 * `wrap`, under that program (its arguments before the server's).
 * @param {string} root
 * @param {string} dist
 * @param {string[]} args
 * @param {{ workers?: number, pass?: string, env?: NodeJS.ProcessEnv, fds?: boolean, wrap?: string[] }} [options]
 */
function spawnServer(root, dist, args, { workers, pass, env = {}, fds = false, wrap = [] } = {}) {
  const entry = path.join(dist, 'server', 'server.app.js');
  const [first, ...rest] = [...wrap, ...(fds ? ['python3', '-c', LAUNCHER, process.execPath] : [process.execPath]), entry, ...args];
  const [program, programArgs] = [first, rest];
  const child = spawn(program, programArgs, { cwd: root, stdio: ['pipe', 'pipe', 'pipe'],
    env: { ...process.env, DRX_WEB_WORKERS: workers === undefined ? '' : String(workers),
      DRX_WEB_STATS: path.join(root, 'stats.json'), ...env } });
  child.stdin.on('error', () => {});
  if (pass !== undefined) child.stdin.write(pass + '\n');
  return child;
}

/**
 * @param {import('node:test').TestContext} t
 * @param {number} [workers] asked for by DRX_WEB_WORKERS (the default without)
 * @param {{ [path: string]: string }} [texts] text leaves besides the label (their values make their size)
 * @param {{ fds?: boolean, wrap?: string[] }} [options] fds: on listening sockets made for it, as draxim
 *   makes them; wrap: under that program
 * @returns {Promise<Started>}
 */
async function startServer(t, workers, texts = {}, { fds = false, wrap = [] } = {}) {
  const bridge = new FakeBridge({ [LABEL]: 'CASTREL', 'DeviceObject/system/@props/platformId': 1280,
    [P + '/lcdBrightness']: 100, [P + '/lock']: 'NONE', ...texts });
  await bridge.listen();
  const { root, dist } = sessionOf(bridge, texts);
  const pass = crypto.randomBytes(32).toString('hex');
  // Port 1 for the device's other ports: refused at once, never the machine's
  // fixed QVP port (a device running there would answer, or keep waiting).
  const child = spawnServer(root, dist, ['--HTTP_PORT=0', '--QVJ_PORT=0', `--BRIDGE_PORT=${bridge.port}`,
    '--TK880_1_PORT=1', '--QVP_PORT=1'], { workers, pass, fds, wrap });
  /** @type {Started} */
  const server = { process: child, out: '', err: '', pass, end: () => child.stdin.end(), bridge, http: 0, qvj: 0,
    primary: child.pid || 0, worker: () => 0, pids: [], statsFile: path.join(root, 'stats.json'), root, dist };
  child.stdout.on('data', (c) => { server.out += c; });
  child.stderr.on('data', (c) => { server.err += c; });
  t.after(async () => {
    child.kill('SIGKILL');
    for (const pid of server.pids) {
      try { process.kill(pid, 'SIGKILL'); } catch { /* gone */ }
    }
    await bridge.stop();
    fs.rmSync(root, { recursive: true, force: true });
  });
  const output = () => server.out + server.err;
  // Both lines: the primary and its worker write them, in either order.
  const LISTENING = /^web server: http:\/\/127\.0\.0\.1:(\d+)\/ \(device bridge port (\d+), QVJ port (\d+)\)$/m;
  await until(() => server.out.includes('device connected') && LISTENING.test(server.out), 'device connection', output);
  const m = LISTENING.exec(server.out);
  assert.ok(m, server.out);
  server.http = Number(m[1]);
  server.qvj = Number(m[3]);
  assert.strictEqual(Number(m[2]), bridge.port);
  server.worker = () => children(server.primary)[0];
  server.pids = [server.primary, ...children(server.primary)];
  return server;
}

/**
 * Whether process `pid` has ended (gone, or a zombie not reaped yet).
 * @param {number} pid
 */
function ended(pid) {
  try {
    return /\) [ZX] /.test(fs.readFileSync(`/proc/${pid}/stat`, 'utf8'));
  } catch {
    return true;
  }
}

/**
 * The counts the server wrote after `after` (ms since the epoch: by default
 * now), with every worker's.
 * @param {Started} server
 * @param {number} [after]
 * @returns {Promise<any>}
 */
async function readStats(server, after = Date.now()) {
  /** @type {any} */
  let found = null;
  await until(() => {
    try {
      const stats = JSON.parse(fs.readFileSync(server.statsFile, 'utf8'));
      if (stats.time >= after && stats.workers.every((/** @type {unknown} */ w) => w !== null)) found = stats;
    } catch { /* not yet written, or being replaced */ }
    return found !== null;
  }, 'the counts of the server', () => server.out);
  return found;
}

// A test of the server fails within this, whatever it waits for (a rule broken hangs none of them until the runner's kill).
const TEST_MS = 150 * 1000;

/**
 * A top-level test that fails once it has run for `ms` (TEST_MS).
 * @param {string} name
 * @param {(t: import('node:test').TestContext) => unknown} fn
 * @param {number} [ms]
 */
function boundedTest(name, fn, ms = TEST_MS) {
  return nodeTest(name, { timeout: ms }, fn);
}

// A test of the connections' rules fails within this, so that a file of
// them fails within its CTest time-out with two rules broken.
const RULE_TEST_MS = 90 * 1000;

/**
 * A top-level test that fails once it has run for RULE_TEST_MS.
 * @param {string} name
 * @param {(t: import('node:test').TestContext) => unknown} fn
 */
function ruleTest(name, fn) {
  return boundedTest(name, fn, RULE_TEST_MS);
}

export { SERVER, LABEL, TEST_MS, boundedTest, ruleTest, connects, until, children, ended, get, qvjRead, sessionOf, spawnServer, startServer, readStats };
