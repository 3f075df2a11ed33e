// The server as draxim starts it, from a session folder: the pass read from
// its standard input (in no process's environment), its start line once
// every port listens, the forwarding of the external QVJ port, a worker that
// ends replaced while the port keeps its connections, its end (and every
// port free) as soon as its standard input ends, the start's failures on its
// standard error with their exit status, and its stop.

import test from 'node:test';
import assert from 'node:assert';
import crypto from 'node:crypto';
import { EventEmitter } from 'node:events';
import fs from 'node:fs';
import http from 'node:http';
import net from 'node:net';
import { events } from './app_fixture.js';
import { FakeBridge } from './fake_bridge.js';
import { request } from './http_request.js';
import { answersOf, connection, requestText } from './raw_http.js';
import { Primary, WORKERS, workersOf } from '../../webapp/src/server/lib/primary.js';
import { LIMITS } from '../../webapp/src/server/lib/limits.js';
import { placesFor } from '../../webapp/src/server/lib/connections.js';
import { FrameReader, encode } from '../../webapp/src/server/lib/frames.js';
import { listen } from '../../webapp/src/server/lib/options.js';
import { LABEL, connects, ended, get, qvjRead, sessionOf, spawnServer, startServer, until } from './server_process.js';

/**
 * The events of a stream of the given type, in arrival order.
 * @param {import('./app_fixture.js').EventStream} stream
 * @param {string} type
 */
const of = (stream, type) => stream.events.filter((e) => e.event === type);

test('started with its pass on its standard input: its line, QVJ forwarded, the pass in no environment', async (t) => {
  /** @type {[number | undefined, number][]} */
  const cases = [[undefined, 1], [1, 1], [3, 3], [0, 1], [5, 1]];
  for (const [workers, expected] of cases) {
    const s = await startServer(t, workers);
    assert.strictEqual(s.out.trim().split('\n').length, 2, s.out);
    assert.strictEqual(s.err, '');
    assert.deepStrictEqual(await qvjRead(s.qvj, LABEL), { path: LABEL, value: 'CASTREL' });
    assert.strictEqual(s.pids.length, 1 + expected, `a primary and its workers (DRX_WEB_WORKERS=${workers})`);
    // Each worker's device connection opened with the pass.
    await until(() => s.bridge.requests.filter((r) => r.op === 'token' && r.value === s.pass).length === expected,
      'the pass of every worker at the device', () => JSON.stringify(s.bridge.requests.slice(0, 5)));
    for (const pid of s.pids) {
      for (const file of ['environ', 'cmdline']) {
        assert.ok(!fs.readFileSync(`/proc/${pid}/${file}`).includes(s.pass), `the pass in /proc/${pid}/${file}`);
      }
    }
    // Each worker's allocator gives its large buffers back (the primary's own is left as it is).
    const tuned = s.pids.map((pid) => fs.readFileSync(`/proc/${pid}/environ`, 'latin1').split('\0')
      .some((entry) => entry.startsWith('GLIBC_TUNABLES=') && entry.includes('glibc.malloc.mmap_threshold=')));
    assert.deepStrictEqual(tuned, [false, ...Array(expected).fill(true)]);
  }
});

test('its standard input ended (its draxim gone, however): every process ends and every port is free at once', async (t) => {
  for (const workers of [1, 2]) {
    const s = await startServer(t, workers);
    /** @type {Promise<number | null>} */
    const exited = new Promise((resolve) => s.process.once('exit', (code) => resolve(code)));
    s.end();
    assert.strictEqual(await exited, 0, s.err);
    // Free the moment the primary has gone: its workers went first.
    for (const pid of s.pids) assert.ok(ended(pid), `process ${pid} still there`);
    for (const port of [s.http, s.qvj]) {
      const server = net.createServer();
      await new Promise((resolve, reject) => server.once('error', reject).listen(port, '127.0.0.1', () => resolve(null)));
      server.close();
    }
  }
});

test('a worker that ends is replaced; a connection made meanwhile waits for the next one', async (t) => {
  const s = await startServer(t, 1);
  assert.strictEqual((await get(s.http, '/api/get?path=' + LABEL)).status, 200);
  const first = s.worker();
  /** @type {Promise<void>} */
  const gone = until(() => ended(first), 'the end of the worker', () => s.out);
  process.kill(first, 'SIGKILL');
  await gone;
  // Asked while no worker runs: the port keeps the connection for the next one.
  const answer = await get(s.http, '/api/get?path=' + LABEL);
  // The first answer may come before the new worker's bridge is up.
  assert.ok(answer.status === 200 || answer.status === 503, answer.text);
  await until(async () => (await get(s.http, '/api/get?path=' + LABEL)).status === 200, 'a new worker', () => s.out);
  const second = s.worker();
  s.pids.push(second);
  assert.notStrictEqual(second, first);
  assert.match(s.err, /its worker ended \(SIGKILL\); a new one starts/);
  assert.deepStrictEqual(await qvjRead(s.qvj, LABEL), { path: LABEL, value: 'CASTREL' });
});

test('pingLimitMs: a worker that stops answering is replaced within its time; the next serves', async (t) => {
  const s = await startServer(t, 1);
  assert.strictEqual((await get(s.http, '/api/get?path=' + LABEL)).status, 200);
  const first = s.worker();
  // Held still: it answers no ping (nor anything else).
  process.kill(first, 'SIGSTOP');
  const stopped = Date.now();
  await until(() => ended(first), 'the end of the worker that stopped answering', () => s.out + s.err);
  const took = Date.now() - stopped;
  // Its time, give or take a ping's period (the primary pings every 2 s).
  assert.ok(took >= LIMITS.pingLimitMs - 2000, `replaced after ${took} ms`);
  assert.match(s.err, /its worker stopped answering; a new one starts/);
  await until(async () => (await get(s.http, '/api/get?path=' + LABEL)).status === 200, 'a new worker', () => s.out);
  s.pids.push(s.worker());
});

test('a connection that comes as its worker ends, before the primary knows, waits for the next worker', async (t) => {
  const s = await startServer(t, 1);
  assert.strictEqual((await get(s.http, '/api/get?path=' + LABEL)).status, 200);
  const first = s.worker();
  // The primary held still: the worker's end, its channel closed and the
  // connection all wait for it at once, the connection maybe first.
  process.kill(s.primary, 'SIGSTOP');
  let held = true;
  t.after(() => { if (held) process.kill(s.primary, 'SIGCONT'); });
  process.kill(first, 'SIGKILL');
  await until(() => ended(first), 'the end of the worker', () => s.out);
  const conn = connection(s.http);
  await conn.send(requestText(s.http, 'GET', '/api/get?path=' + LABEL, undefined, { Connection: 'close' }));
  process.kill(s.primary, 'SIGCONT');
  held = false;
  const [answer] = answersOf(await conn.closed());
  // Answered (by the next worker, or told it is not up yet), never cut.
  assert.ok(answer && (answer.status === 200 || answer.status === 503), JSON.stringify(conn.text().slice(0, 300)) + s.err);
  await until(async () => (await get(s.http, '/api/get?path=' + LABEL)).status === 200, 'a new worker', () => s.out);
  s.pids.push(s.worker());
});

test('on the listening sockets draxim hands down (descriptors 3 and 4): it binds nothing, and keeps the port through a worker\'s end', async (t) => {
  const s = await startServer(t, 1, {}, { fds: true });
  // The ports its line names are those bound for it.
  const bound = /--HTTP_PORT=(\d+) --QVJ_PORT=(\d+) --HTTP_FD=3 --QVJ_EXT_FD=4/
    .exec(fs.readFileSync(`/proc/${s.primary}/cmdline`, 'utf8').split('\0').join(' '));
  assert.ok(bound, 'its command line');
  assert.deepStrictEqual([s.http, s.qvj], [Number(bound[1]), Number(bound[2])]);
  assert.strictEqual((await get(s.http, '/api/get?path=' + LABEL)).status, 200);
  assert.deepStrictEqual(await qvjRead(s.qvj, LABEL), { path: LABEL, value: 'CASTREL' });
  const first = s.worker();
  const gone = until(() => ended(first), 'the end of the worker', () => s.out);
  process.kill(first, 'SIGKILL');
  await gone;
  const answer = await get(s.http, '/api/get?path=' + LABEL);
  assert.ok(answer.status === 200 || answer.status === 503, answer.text);
  await until(async () => (await get(s.http, '/api/get?path=' + LABEL)).status === 200, 'a new worker', () => s.out);
  s.pids.push(s.worker());
});

/**
 * A server of its own session on `args`, its standard error and exit status.
 * @param {import('node:test').TestContext} t
 * @param {(bridge: number) => string[]} args
 * @param {{ pass?: string, env?: NodeJS.ProcessEnv,
 *   before?: (child: import('node:child_process').ChildProcessWithoutNullStreams) => void }} [options]
 */
async function failedStart(t, args, { pass = crypto.randomBytes(32).toString('hex'), env, before } = {}) {
  const bridge = new FakeBridge({ [LABEL]: 'CASTREL' });
  await bridge.listen();
  const { root, dist } = sessionOf(bridge, {});
  t.after(async () => {
    await bridge.stop();
    fs.rmSync(root, { recursive: true, force: true });
  });
  const child = spawnServer(root, dist, args(bridge.port), { pass, env });
  let out = '';
  let err = '';
  child.stdout.on('data', (c) => { out += c; });
  child.stderr.on('data', (c) => { err += c; });
  if (before) before(child);
  /** @type {number | null} */
  const status = await new Promise((resolve) => child.once('exit', (code) => resolve(code)));
  return { status, out, err, pids: processesOf(dist) };
}

/**
 * The processes running a file under `folder`.
 * @param {string} folder
 */
function processesOf(folder) {
  return fs.readdirSync('/proc').filter((entry) => /^\d+$/.test(entry)).filter((pid) => {
    try {
      return fs.readFileSync(`/proc/${pid}/cmdline`, 'utf8').includes(folder);
    } catch {
      return false;
    }
  });
}

/**
 * A port something else listens on, for as long as the test runs (or until closed).
 * @param {import('node:test').TestContext} t
 */
async function takenPort(t) {
  const holder = net.createServer();
  await new Promise((resolve) => holder.listen(0, '127.0.0.1', () => resolve(null)));
  t.after(() => holder.close());
  return { holder, port: /** @type {net.AddressInfo} */ (holder.address()).port };
}

test('a start that fails says why on its standard error, once, with its status: 2 for a port', async (t) => {
  const { port: taken } = await takenPort(t);
  /** @type {[string, (bridge: number) => string[], RegExp, number, { pass?: string }?][]} */
  const cases = [
    ['the HTTP port taken', (b) => [`--HTTP_PORT=${taken}`, `--BRIDGE_PORT=${b}`],
      new RegExp(`^web server: cannot start: HTTP port ${taken}: address already in use\n$`), 2],
    ['the external QVJ port taken', (b) => ['--HTTP_PORT=0', `--QVJ_PORT=${taken}`, `--BRIDGE_PORT=${b}`],
      new RegExp(`^web server: cannot start: QVJ port ${taken}: address already in use\n$`), 2],
    ['the HTTP port the device\'s bridge port', (b) => [`--HTTP_PORT=${b}`, `--BRIDGE_PORT=${b}`],
      /^web server: cannot start: HTTP port \d+: it is also the device's BRIDGE port\n$/, 2],
    ['no pass but a line of something else', (b) => ['--HTTP_PORT=0', `--BRIDGE_PORT=${b}`],
      /^web server: cannot start: the first line of the standard input is not a pass\n$/, 1, { pass: 'not a pass' }],
    // Descriptors that are no sockets (none is open there).
    ['the HTTP descriptor not open', (b) => ['--HTTP_PORT=8', '--HTTP_FD=9', `--BRIDGE_PORT=${b}`],
      /^web server: cannot start: HTTP port 8: descriptor 9 is no socket\n$/, 2],
    ['the QVJ descriptor not open', (b) => ['--HTTP_PORT=0', '--QVJ_PORT=8', '--QVJ_EXT_FD=9', `--BRIDGE_PORT=${b}`],
      /^web server: cannot start: QVJ port 8: descriptor 9 is no socket\n$/, 2],
  ];
  for (const [name, args, expected, status, options] of cases) {
    const result = await failedStart(t, args, options);
    assert.match(result.err, expected, name);
    assert.strictEqual(result.status, status, name);
    assert.strictEqual(result.out, '', name);
    assert.deepStrictEqual(result.pids, [], `${name}: a worker left`);
  }
});

test('a port freed while the start tries again is taken: the server starts', async (t) => {
  const { holder, port } = await takenPort(t);
  const { status, out, err } = await failedStart(t, (b) => [`--HTTP_PORT=${port}`, `--BRIDGE_PORT=${b}`], {
    before: (child) => {
      // Freed while the server tries again, as the server of a device that has just ended frees its ports.
      setTimeout(() => holder.close(), 300);
      // The server's lines come in no promised order (the worker's "device
      // connected" may come first), nor one to a chunk.
      let seen = '';
      child.stdout.on('data', (c) => {
        seen += c;
        if (/^web server: http:\/\//m.test(seen)) child.stdin.end();
      });
    } });
  assert.strictEqual(err, '');
  assert.match(out, new RegExp(`^web server: http://127\\.0\\.0\\.1:${port}/ `, 'm'));
  assert.strictEqual(status, 0);
});

test('the workers share out the large reads the device may have at once: past them a read waits its turn, 503 once its wait is over', async (t) => {
  const BIG = 'DeviceObject/system/@props/big';
  // Read over the lane (estimated above 64 KiB), one after the other on the device.
  const s = await startServer(t, 2, { [BIG]: 'x'.repeat(70000) });
  const output = () => s.out;
  // Both workers serving: each has read the label over its own device connection.
  const handle = s.bridge.handle.bind(s.bridge);
  /** @type {Set<import('node:net').Socket>} */
  const readers = new Set();
  s.bridge.handle = (socket, asked, errors) => {
    if (asked.path === LABEL) readers.add(socket);
    handle(socket, asked, errors);
  };
  await until(async () => (await get(s.http, '/api/get?path=' + LABEL)).status === 200 && readers.size === 2,
    'both workers serving', output);
  s.bridge.held = [];
  /** @type {(number | undefined)[]} */
  const statuses = [];
  const reads = Array.from({ length: 30 }, () => get(s.http, '/api/get?path=' + BIG).then((a) => {
    statuses.push(a.status);
    return a;
  }));
  // At most as many are at the device as one worker alone would let be,
  // whatever worker they were asked of; the others wait their turn and,
  // the device answering none, are refused once their wait is over.
  await until(() => (s.bridge.held || []).length >= 1, 'the first large read at the device', output);
  await until(() => statuses.length >= 30 - LIMITS.laneQueue, 'the reads refused after their wait', output);
  assert.ok((s.bridge.held || []).length <= LIMITS.laneQueue, String((s.bridge.held || []).length));
  assert.deepStrictEqual(new Set(statuses), new Set([503]));
  s.bridge.release();
  await until(() => statuses.length === 30, 'every large read answered', () => `${JSON.stringify(statuses)} ${s.out}`);
  const answers = await Promise.all(reads);
  const answered = answers.filter((a) => a.status === 200).length;
  assert.ok(answered >= 1 && answered <= LIMITS.laneQueue, String(answered));
  const waited = answers.filter((a) => a.status === 503);
  assert.strictEqual(waited.length, 30 - answered);
  assert.ok(waited.every((a) => a.text.includes(`no turn at the device within ${LIMITS.placeWaitMs / 1000} s`)), waited[0]?.text);
});

test('a stop answers the requests already read, refuses new connections, and ends with 0; a request left unanswered gets 503', async (t) => {
  for (const answered of [true, false]) {
    const s = await startServer(t, 1);
    const output = () => s.out;
    const agent = new http.Agent({ keepAlive: true, maxSockets: 1 });
    t.after(() => agent.destroy());
    // A kept-alive connection, idle at the stop.
    assert.strictEqual((await request(s.http, { route: '/api/get?path=' + LABEL, agent })).status, 200);
    const stream = events(s.http, [LABEL]);
    await until(() => of(stream, 'device').length > 0, 'the stream', output);
    s.bridge.held = [];
    const asked = request(s.http, { route: '/api/get?path=' + LABEL, agent: false });
    await until(() => (s.bridge.held || []).length === 1, 'the read at the device', output);
    /** @type {Promise<number | null>} */
    const exited = new Promise((resolve) => s.process.once('exit', (code) => resolve(code)));
    const stopped = Date.now();
    process.kill(s.primary, 'SIGTERM');
    // Once it stops, a new connection is refused (never taken and left without an answer).
    await until(async () => !(await connects(s.http)), 'new connections refused', output);
    await stream.until(null);
    if (answered) s.bridge.release();
    const answer = await asked;
    if (answered) {
      assert.strictEqual(answer.status, 200, answer.text);
      assert.deepStrictEqual(answer.json, { path: LABEL, value: 'CASTREL' });
      assert.strictEqual(answer.headers.connection, 'close');
    } else {
      assert.strictEqual(answer.status, 503, answer.text);
      assert.match(answer.text, /the web server is stopping/);
      // Once the worker's bound for what it has read has passed.
      assert.ok(Date.now() - stopped >= LIMITS.drainMs, `${Date.now() - stopped} ms`);
    }
    assert.strictEqual(await exited, 0, s.out);
    for (const pid of s.pids) assert.ok(ended(pid), `process ${pid} still there`);
    assert.strictEqual(await connects(s.http), false);
    assert.doesNotMatch(s.out + s.err, /a new one starts|stopped by an error/);
  }
});

test('a stop under traffic: what was sent is answered, new connections refused, none answered empty', async (t) => {
  const s = await startServer(t, 1);
  /** @type {Map<string, number>} */
  const outcomes = new Map();
  const note = (/** @type {string} */ what) => outcomes.set(what, (outcomes.get(what) || 0) + 1);
  let stopped = false;
  const answered = [0, 0, 0, 0, 0, 0, 0, 0];
  // Each client asks again at once on its kept-alive connection, and reconnects once it is closed.
  const client = async (/** @type {number} */ n) => {
    const agent = new http.Agent({ keepAlive: true, maxSockets: 1 });
    try {
      for (;;) {
        try {
          const answer = await request(s.http, { route: '/api/get?path=' + LABEL, agent });
          note(String(answer.status));
          answered[n] += 1;
        } catch (e) {
          const code = /** @type {{ code?: string }} */ (e).code;
          note(code === 'ECONNREFUSED' ? 'refused' : `empty (${code || String(e)})`);
          if (code === 'ECONNREFUSED' && stopped) return;
        }
      }
    } finally {
      agent.destroy();
    }
  };
  const clients = answered.map((_, n) => client(n));
  await until(() => answered.every((count) => count >= 5), 'every client answered', () => s.out);
  const exited = new Promise((resolve) => s.process.once('exit', (code) => resolve(code)));
  stopped = true;
  process.kill(s.primary, 'SIGTERM');
  await Promise.all(clients);
  assert.strictEqual(await exited, 0, s.out + s.err);
  const seen = Object.fromEntries(outcomes);
  assert.deepStrictEqual(Object.keys(seen).filter((k) => !['200', '503', 'refused'].includes(k)), [], JSON.stringify(seen));
  t.diagnostic(`outcomes: ${JSON.stringify(seen)}`);
});

// A worker whose primary goes while it is still loading (its channel closed
// before it could listen for that) ends all the same, instead of living on
// without a primary, retrying the device for good.
test('a worker whose channel closes while it starts ends', async () => {
  const { fork } = await import('node:child_process');
  const worker = fork(new URL('../../webapp/src/server/lib/worker.js', import.meta.url),
    ['--BRIDGE_PORT=1', '--QVP_PORT=1'], { stdio: ['ignore', 'ignore', 'ignore', 'ipc'] });
  worker.disconnect();
  const exited = new Promise((resolve) => worker.on('exit', (code) => resolve(code)));
  // A worker that lives on is the fault: the test's time-out reports it.
  const timer = setTimeout(() => worker.kill('SIGKILL'), 60000);
  assert.strictEqual(await exited, 0);
  clearTimeout(timer);
});

test('the count of workers: DRX_WEB_WORKERS from 1 to 4, else one', () => {
  /** @type {[string | undefined, number][]} */
  const cases = [[undefined, WORKERS], ['', WORKERS], ['2', 2], ['4', 4], ['1', 1], ['0', WORKERS], ['5', WORKERS],
    ['-1', WORKERS], ['1.5', WORKERS], ['2x', WORKERS], [' 3', 3]];
  assert.strictEqual(WORKERS, 1);
  for (const [value, expected] of cases) {
    assert.strictEqual(workersOf(value === undefined ? {} : { DRX_WEB_WORKERS: value }), expected, String(value));
  }
});

test('connections wait for a worker within the primary\'s bound: past it 503, said', async (t) => {
  // The primary of a server started alone, whose worker does not listen yet.
  const server = net.createServer({ pauseOnConnect: true });
  const port = await listen(server, 0);
  const primary = new Primary({ httpServer: server, args: [], pass: '' });
  /** @type {ReturnType<typeof connection>[]} */
  const waiting = [];
  t.after(() => {
    primary.kill();
    waiting.forEach((conn) => conn.close());
    server.close();
  });
  const limit = primary.pendingLimit;
  if (limit < LIMITS.pending) t.diagnostic(`${limit} may wait: the process's descriptors hold no more`);
  else assert.strictEqual(limit, LIMITS.pending);
  for (let n = 0; n < limit; n += 1) waiting.push(connection(port));
  await until(() => primary.pending.length === limit, 'every connection waiting', () => String(primary.pending.length));
  const over = connection(port);
  await over.send(requestText(port, 'GET', '/'));
  const answers = answersOf(await over.closed());
  assert.deepStrictEqual(answers.map((a) => a.status), [503]);
  assert.match(answers[0].body, /too many connections wait for the web server/);
  assert.strictEqual(answers[0].headers['retry-after'], '1');
  assert.ok(waiting.every((conn) => !conn.ended));
});

test('under a low limit of descriptors: fewer places, said at the start; reads served beside idle connections, none reset', async (t) => {
  const prlimit = ['/usr/bin/prlimit', '/bin/prlimit'].find((file) => fs.existsSync(file));
  if (!prlimit) {
    t.skip('no prlimit (util-linux)');
    return;
  }
  const descriptors = 256;
  const s = await startServer(t, 1, {}, { fds: true, wrap: [prlimit, `--nofile=${descriptors}:${descriptors}`] });
  const places = placesFor(LIMITS.connections, descriptors, () => {});
  assert.match(s.out, new RegExp(`web server: ${places} places for connections, not ${LIMITS.connections}: the process may open ${descriptors} descriptors`));
  // More idle connections than the worker may hold, more coming between the reads.
  /** @type {net.Socket[]} */
  const idle = [];
  t.after(() => idle.forEach((socket) => socket.destroy()));
  const more = (/** @type {number} */ n) => {
    for (let i = 0; i < n; i += 1) idle.push(net.connect(s.http, '127.0.0.1').on('error', () => {}));
  };
  more(descriptors + 44);
  /** @type {(number | undefined)[]} */
  const statuses = [];
  for (let n = 0; n < 137; n += 1) {
    if (n % 10 === 0) more(20);
    statuses.push((await get(s.http, '/api/get?path=' + LABEL)).status);
  }
  assert.deepStrictEqual(statuses, Array(137).fill(200));
  assert.doesNotMatch(s.out + s.err, /worker (ended|stopped)|could not be taken/);
});

test('the external QVJ port takes the device\'s clients less the workers\' own: the next is closed at once', async (t) => {
  const s = await startServer(t, 1);
  // Each client reads the label and keeps its connection.
  /** @type {net.Socket[]} */
  const clients = [];
  t.after(() => clients.forEach((socket) => socket.destroy()));
  const speaking = () => new Promise((resolve, reject) => {
    const socket = net.connect(s.qvj, '127.0.0.1', () => socket.write(encode({ op: 'get', path: LABEL })));
    clients.push(socket);
    const reader = new FrameReader(() => resolve(socket));
    socket.on('data', (chunk) => reader.push(chunk));
    socket.on('error', reject);
    socket.on('close', () => reject(new Error('closed')));
  });
  // The worker's own connection to the device takes one of its places.
  for (let n = 0; n < LIMITS.deviceClients - 1; n += 1) await speaking();
  assert.strictEqual(s.bridge.clients.size, LIMITS.deviceClients);
  await assert.rejects(speaking(), /closed|ECONNRESET/);
  assert.strictEqual(s.bridge.clients.size, LIMITS.deviceClients);
});

test('a connection its worker could not be given is closed, saying why; the worker goes on', async () => {
  /** @type {string[]} */
  const logged = [];
  const primary = new Primary({ args: [], pass: '', workers: 1, log: (line) => logged.push(line) });
  let killed = 0;
  /** @type {unknown[]} */
  const sent = [];
  // A worker that listens; the first connection's descriptor cannot be passed.
  const worker = { connected: true, kill: () => { killed += 1; },
    send: (/** @type {unknown} */ message, /** @type {unknown} */ handle, /** @type {unknown} */ options, /** @type {(e: Error | null) => void} */ done) => {
      sent.push(message);
      done(sent.length === 1 ? Object.assign(new Error('passing failed'), { code: 'EMFILE' }) : null);
    } };
  Object.assign(primary.slots[0], { worker, listening: true });
  /** @param {string} name */
  const socket = (name) => Object.assign(new EventEmitter(), { name, destroyed: false, said: '',
    end(/** @type {string} */ text) { this.said = text; }, destroy() { this.destroyed = true; } });
  const [failed, next] = [socket('failed'), socket('next')];
  primary.handOver(/** @type {any} */ (failed));
  primary.handOver(/** @type {any} */ (next));
  assert.strictEqual(killed, 0);
  assert.match(failed.said, /^HTTP\/1\.1 503 Service Unavailable\r\n/);
  assert.match(failed.said, /the web server could not hand the connection to its worker \(EMFILE\)/);
  assert.strictEqual(next.said, '');
  assert.deepStrictEqual([...primary.slots[0].handed.values()].map((s) => /** @type {any} */ (s).name), ['next']);
  assert.deepStrictEqual(logged, ['web server: a connection closed (503): the web server could not hand the connection to its worker (EMFILE)']);
});
