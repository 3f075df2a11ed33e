// The server as draxim starts it, from a session folder: its start line on
// standard output, the forwarding of the external QVJ port, a worker that
// ends replaced while the ports stay, event streams asked of either worker,
// and its end when its parent process goes away.

import test from 'node:test';
import assert from 'node:assert';
import fs from 'node:fs';
import http from 'node:http';
import { events } from './app_fixture.js';
import { request } from './http_request.js';
import { encode } from '../../webapp/src/server/lib/frames.js';
import { LABEL, connects, get, qvjRead, startServer, until } from './server_process.js';

test('started by a parent: its line, QVJ forwarded, ends with its parent', async (t) => {
  /** @type {[number | undefined, number][]} */
  const cases = [[undefined, 2], [1, 1], [3, 3], [0, 2], [5, 2]];
  for (const [workers, expected] of cases) {
    const s = await startServer(t, workers);
    assert.strictEqual(s.out.trim().split('\n').length, 2, s.out);
    assert.deepStrictEqual(await qvjRead(s.qvj, LABEL), { path: LABEL, value: 'CASTREL' });
    assert.strictEqual(s.pids.length, 1 + expected, `a supervisor and its workers (DRX_WEB_WORKERS=${workers})`);
    s.parent.kill('SIGKILL');
    await until(async () => !(await connects(s.http)), 'end of the HTTP port with the parent', () => s.out);
    await until(async () => !(await connects(s.qvj)), 'end of the QVJ port with the parent', () => s.out);
    for (const worker of s.pids.slice(1)) {
      await until(() => !fs.existsSync(`/proc/${worker}`) || /\) [ZX] /.test(fs.readFileSync(`/proc/${worker}/stat`, 'utf8')),
        'end of the worker', () => s.out);
    }
  }
});

test('a worker that ends is replaced; the ports answer throughout', async (t) => {
  // One worker, so that a request waits while none runs.
  const s = await startServer(t, 1);
  assert.strictEqual((await get(s.http, '/api/get?path=' + LABEL)).status, 200);
  const first = s.worker();
  process.kill(first, 'SIGKILL');
  // Asked while no worker runs: answered by the next one.
  const asked = get(s.http, '/api/get?path=' + LABEL);
  assert.deepStrictEqual(await qvjRead(s.qvj, LABEL), { path: LABEL, value: 'CASTREL' });
  const answer = await asked;
  // The first answer may come before the new worker's bridge is up.
  assert.ok(answer.status === 200 || answer.status === 503, answer.text);
  await until(async () => (await get(s.http, '/api/get?path=' + LABEL)).status === 200, 'a new worker', () => s.out);
  const second = s.worker();
  s.pids.push(second);
  assert.notStrictEqual(second, first);
  assert.match(s.out, /its worker ended \(SIGKILL\); a new one starts/);
});

/**
 * The events of a stream of the given type, in arrival order.
 * @param {import('./app_fixture.js').EventStream} stream
 * @param {string} type
 */
const of = (stream, type) => stream.events.filter((e) => e.event === type);

test('streams asked of either worker: a stream that replaces another gets the changes, the old one hands over', async (t) => {
  const s = await startServer(t, 2);
  const output = () => s.out;
  await until(() => s.bridge.clients.size === 2, 'both workers connected to the device', output);
  // New connections go to the workers in turn: the two streams of a pair are
  // asked of different workers, and every stream is served by the first.
  for (let pair = 0; pair < 6; pair += 1) {
    const old = events(s.http, [LABEL]);
    await until(() => of(old, 'device').length > 0, 'the first stream', output);
    const replacement = events(s.http, [LABEL], `&after=${of(old, 'hello')[0].data.id}`);
    await until(() => of(old, 'handover').length > 0, 'the handover of the replaced stream', output);
    await until(() => of(replacement, 'device').length > 0, 'the new stream', output);
    assert.deepStrictEqual(of(old, 'handover')[0].data, {});
    const value = `L${pair}`;
    s.bridge.change(LABEL, value);
    await until(() => of(replacement, 'change').some((e) => e.data.value === value), 'the change on the new stream',
      output);
    assert.ok(!of(old, 'change').some((e) => e.data.value === value), 'a change after the handover on the old stream');
    old.close();
    replacement.close();
  }
});

/**
 * A write on a connection of its own (so that the next goes to the next worker).
 * @param {number} port
 * @param {string} leaf
 * @param {unknown} value
 */
const replace = (port, leaf, value) => request(port, { method: 'POST', route: '/api/replace',
  headers: { 'Content-Type': 'application/json', Connection: 'close' }, body: { path: leaf, value } });

test('writes asked of either worker go out on the first one\'s connection, where the streams get the statuses they set off', async (t) => {
  const s = await startServer(t, 2);
  const output = () => s.out;
  await until(() => s.bridge.clients.size === 2, 'both workers connected to the device', output);
  // As the device does for an export: the status a write sets off goes to the
  // client that wrote alone.
  const STATUS = 'DeviceObject/system/@props/platformId';
  const handle = s.bridge.handle.bind(s.bridge);
  /** @type {Set<import('node:net').Socket>} */
  const writers = new Set();
  s.bridge.handle = (socket, asked, errors) => {
    handle(socket, asked, errors);
    if (asked.op === 'replace' && asked.path === LABEL) {
      writers.add(socket);
      setImmediate(() => socket.write(encode({ path: STATUS, value: `done ${asked.value}` })));
    }
  };
  const stream = events(s.http, [STATUS]);
  await until(() => of(stream, 'device').length > 0, 'the stream', output);
  // New connections go to the workers in turn: the writes are asked of both.
  for (let i = 0; i < 6; i += 1) {
    const answer = await replace(s.http, LABEL, `W${i}`);
    assert.strictEqual(answer.status, 200, answer.text);
    assert.deepStrictEqual(answer.json, { path: LABEL, value: `W${i}` });
    await until(() => of(stream, 'change').some((e) => e.data.value === `done W${i}`), `the status of write ${i}`, output);
  }
  assert.strictEqual(writers.size, 1, 'every write on one device connection');
  // A write the device refuses: its error crosses back as it came.
  const refused = await replace(s.http, 'DeviceObject/nothing/@props/x', 1);
  const again = await replace(s.http, 'DeviceObject/nothing/@props/x', 1);
  for (const answer of [refused, again]) assert.ok(answer.status === 400 || answer.status === 404, answer.text);
  assert.strictEqual(refused.status, again.status);
  assert.strictEqual(refused.text, again.text);
  stream.close();
});

test('the workers share out the large reads the device may have waiting: past them, 503 at once', async (t) => {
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
  // At most as many wait as one worker alone would let wait (8), whatever
  // worker they were asked of: the others are refused before the device answers any.
  await until(() => statuses.length >= 22, 'the refused reads', output);
  assert.deepStrictEqual(new Set(statuses), new Set([503]));
  s.bridge.release();
  await until(() => statuses.length === 30, 'every large read answered', () => `${JSON.stringify(statuses)} ${s.out}`);
  const answers = await Promise.all(reads);
  const answered = answers.filter((a) => a.status === 200).length;
  assert.ok(answered >= 1 && answered <= 8, String(answered));
  assert.strictEqual(answers.filter((a) => a.status === 503).length, 30 - answered);
});

test('a stop answers the requests already read, closes the rest and ends with 0; a request left unanswered gets 503', async (t) => {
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
    const exited = new Promise((resolve) => s.parent.once('exit', (code) => resolve(code)));
    process.kill(s.supervisor, 'SIGTERM');
    await until(async () => !(await connects(s.http)), 'the HTTP port closed', output);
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
    }
    assert.strictEqual(await exited, 0, s.out);
    for (const worker of s.pids.slice(1)) {
      await until(() => !fs.existsSync(`/proc/${worker}`) || /\) [ZX] /.test(fs.readFileSync(`/proc/${worker}/stat`, 'utf8')),
        'end of the worker', output);
    }
    assert.doesNotMatch(s.out, /a new one starts|stopped by an error/);
  }
});
