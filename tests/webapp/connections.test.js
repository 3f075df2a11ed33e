// The connections a worker serves, against a fake bridge: every one
// uncounted once however it leaves; Node's own time-outs (a head's, an idle
// connection's, set short); the body and answer rules on a clock the test
// moves (a burst buys a trickle no time, a slow reader that reads is not
// cut, a stalled upload gives its place back); the bytes of the answers
// waiting to be sent bounded; places given so that connections that wait
// cannot take every one.

import assert from 'node:assert';
import fs from 'node:fs';
import net from 'node:net';
import path from 'node:path';
import { leaveUploadRoom, servedSocket, setup, events, takes, writtenTo } from './app_fixture.js';
import { request } from './http_request.js';
import { answersOf, connection, requestText } from './raw_http.js';
import { ruleTest as test, until } from './server_process.js';
import { LIMITS } from '../../webapp/src/server/lib/limits.js';
import { FakeClock } from './fake_clock.js';

const LABEL = 'DeviceObject/system/@props/label';
const BIG = 'DeviceObject/system/@props/big';
const MiB = 1 << 20;
// The rules are the table's, on the test's clock. Node's own time-outs of a
// head and of a kept-alive connection run on the machine's: short for the
// tests that wait for them to end a connection (their rows' test has the
// table's).
const SHORT_NODE_TIMES = { headMs: 400, idleMs: 300, checkMs: 20 };
// The fake device's answers waited for as long as the test's own waits
// (until: a minute). These tests are about the connections and the room, on
// the test's clock; the device's time-out runs on the machine's, and on a
// loaded one reads of 8 MiB, queued behind each other, take more than 10 s.
const DEVICE_TIMEOUT_MS = 60000;

/**
 * The app with a clock the test moves.
 * @param {import('node:test').TestContext} t
 * @param {object} [more] app options
 * @param {{ [path: string]: unknown }} [values]
 * @param {object} [nodeTimes] Node's own time-outs (else the table's)
 */
async function clocked(t, more = {}, values = {}, nodeTimes = {}) {
  const clock = new FakeClock();
  const { bridgeOptions = {}, ...app } = /** @type {any} */ (more);
  const s = await setup(t, values, { timeoutMs: DEVICE_TIMEOUT_MS, ...bridgeOptions }, { connectionOptions: { ...nodeTimes, now: clock.now },
    ...app, answerRoom: { timers: clock, ...app.answerRoom } });
  // The room's timers first, then the connections' check.
  /** @param {number} ms */
  const advance = (ms) => {
    clock.advance(ms);
    s.app.connections.check();
  };
  const counted = (/** @type {number} */ n) => until(() => s.app.connections.count === n,
    `${n} connections counted (${s.app.connections.count} are)`, () => JSON.stringify(s.app.connections.stats()));
  return { ...s, clock, advance, counted };
}

/**
 * The first open connection's entry (a test's only one).
 * @param {{ app: import('../../webapp/src/server/lib/app.js').WebApp }} s
 */
const only = (s) => [...s.app.connections.open.values()][0];

/** @param {string} text */
const statuses = (text) => answersOf(text).map((a) => a.status);

test('every connection is uncounted once, however it leaves', async (t) => {
  const s = await clocked(t, {}, {}, SHORT_NODE_TIMES);
  const get = requestText(s.port, 'GET', '/api/get?path=' + encodeURIComponent(LABEL));
  /** @type {[string, () => Promise<void>][]} */
  const cases = [
    ['closed by its client after an answer', async () => {
      const conn = connection(s.port);
      await conn.send(get);
      await conn.until((text) => answersOf(text).length === 1, 'the answer');
      conn.close();
    }],
    ['reset by its client while its request waits for the device', async () => {
      s.bridge.held = [];
      const conn = connection(s.port);
      await conn.send(get);
      await until(() => s.bridge.held !== null && s.bridge.held.length > 0, 'the read at the device', () => '');
      conn.socket.resetAndDestroy();
      s.bridge.release();
    }],
    ['refused as bad bytes', async () => {
      const conn = connection(s.port);
      await conn.send('NOT HTTP AT ALL\r\n\r\n');
      await conn.closed();
    }],
    ['timed out idle after its answer', async () => {
      const conn = connection(s.port);
      await conn.send(get);
      await conn.closed();
    }],
    ['an event stream ended by its client', async () => {
      const stream = events(s.port, [LABEL]);
      await stream.until((e) => e.event === 'device');
      stream.close();
    }],
    ['an answer cut by its client', async () => {
      fs.mkdirSync(path.join(s.dist, 'storage'), { recursive: true });
      fs.writeFileSync(path.join(s.dist, 'storage', 'big.bin'), Buffer.alloc(4 << 20));
      const conn = connection(s.port);
      await conn.send(requestText(s.port, 'GET', '/files/dist/storage/big.bin'));
      await conn.until((text) => text.length > 1000, 'the start of the download');
      conn.close();
    }],
  ];
  for (const [name, run] of cases) {
    for (let i = 0; i < 20; i += 1) await run();
    await s.counted(0).catch((e) => assert.fail(`${name}: ${e.message}`));
  }
  const { seated, lobby, waiting } = s.app.connections.stats();
  assert.deepStrictEqual({ seated, lobby, waiting }, { seated: 0, lobby: 0, waiting: 0 }, 'every place given back');
});

test('a stop: a kept-alive answer under way as it began leaves its connection open for the next request, which is answered', async (t) => {
  const s = await clocked(t);
  fs.mkdirSync(path.join(s.dist, 'storage'), { recursive: true });
  // Larger than what the system's buffers hold: its answer is under way while its client does not read.
  const size = 32 * MiB;
  fs.writeFileSync(path.join(s.dist, 'storage', 'big.bin'), Buffer.alloc(size));
  const conn = connection(s.port);
  t.after(() => conn.close());
  let got = 0;
  conn.socket.on('data', (chunk) => { got += chunk.length; });
  conn.socket.once('data', () => conn.socket.pause());
  await conn.send(requestText(s.port, 'GET', '/files/dist/storage/big.bin'));
  await until(() => got > 0, 'the start of the download', () => '');
  const drained = s.app.drain(60000);
  await until(() => s.app.stopping, 'the stop begun', () => '');
  conn.socket.resume();
  await until(() => got >= size, 'the whole download', () => String(got));
  await conn.send(requestText(s.port, 'GET', '/api/get?path=' + encodeURIComponent(LABEL)));
  await conn.until((text, ended) => ended || text.endsWith('}'), 'the next answer');
  const answers = answersOf(conn.text());
  assert.deepStrictEqual(answers.map((a) => a.status), [200, 503]);
  assert.match(answers[1].body, /the web server is stopping/);
  await drained;
});

test('a stop answers every request it has read, at each stage: head, device, answer, idle, pipelined', async (t) => {
  const s = await clocked(t);
  fs.mkdirSync(path.join(s.dist, 'storage'), { recursive: true });
  // Larger than what the system's buffers hold: its answer is under way while its client does not read.
  const size = 32 * MiB;
  fs.writeFileSync(path.join(s.dist, 'storage', 'big.bin'), Buffer.alloc(size));
  const get = requestText(s.port, 'GET', '/api/get?path=' + encodeURIComponent(LABEL));
  /** @type {{ [stage: string]: ReturnType<typeof connection> }} */
  const at = {};
  for (const stage of ['head', 'device', 'answer', 'idle', 'pipelined']) {
    at[stage] = connection(s.port);
    t.after(() => at[stage].close());
  }
  // Kept alive, idle at the stop (its next requests come after it began).
  await at.idle.send(get);
  await at.idle.until((text) => answersOf(text).length === 1, 'the idle connection\'s first answer');
  // An answer being written while its client does not read.
  let got = 0;
  at.answer.socket.on('data', (chunk) => { got += chunk.length; });
  at.answer.socket.once('data', () => at.answer.socket.pause());
  await at.answer.send(requestText(s.port, 'GET', '/files/dist/storage/big.bin'));
  await until(() => got > 0, 'the start of the download', () => '');
  // Reads at the device, one alone and two pipelined on one connection.
  s.bridge.held = [];
  await at.device.send(get);
  await at.pipelined.send(get + get);
  await until(() => (s.bridge.held || []).length === 2, 'the reads at the device', () => '');
  // Half a head.
  const half = get.slice(0, get.length - 2);
  await at.head.send(half);
  await until(() => [...s.app.connections.open.keys()].some((socket) => socket.bytesRead === half.length), 'the half head read', () => '');
  const drained = s.app.drain(60000);
  await until(() => s.app.stopping, 'the stop begun', () => '');
  await at.head.send('\r\n');
  // Two pipelined after the stop began: each answered, the last with the connection's end.
  await at.idle.send(get + get);
  s.bridge.release();
  at.answer.socket.resume();
  // Its answer went kept alive: its next request is answered too.
  await until(() => got >= size, 'the whole download', () => String(got));
  await at.answer.send(get);
  const ends = Object.fromEntries(await Promise.all(Object.entries(at).map(async ([stage, conn]) => {
    const text = await conn.closed();
    return [stage, answersOf(text).map((a) => [a.status, a.complete, a.headers.connection])];
  })));
  assert.deepStrictEqual(ends, {
    head: [[503, true, 'close']],
    device: [[200, true, 'close']],
    answer: [[200, true, 'keep-alive'], [503, true, 'close']],
    idle: [[200, true, 'keep-alive'], [503, true, 'keep-alive'], [503, true, 'close']],
    pipelined: [[200, true, 'keep-alive'], [200, true, 'close']],
  }, JSON.stringify(ends));
  await drained;
  assert.strictEqual(s.app.connections.count, 0);
});

test('a stop: a request that came as its bound ran out is read and answered, never met by a close', async (t) => {
  const s = await clocked(t);
  const conn = connection(s.port);
  t.after(() => conn.close());
  const get = requestText(s.port, 'GET', '/api/get?path=' + encodeURIComponent(LABEL));
  await conn.send(get);
  await conn.until((text) => answersOf(text).length === 1, 'the first answer');
  const boundMs = 50;
  const drained = s.app.drain(boundMs);
  await until(() => s.app.stopping, 'the stop begun', () => '');
  // Its next request reaches the server, and the loop stands still past the bound: the bound's timer
  // runs before the loop reads the request.
  await conn.send(get);
  const from = Date.now();
  while (Date.now() - from < 4 * boundMs) { /* the worker busy */ }
  const text = await conn.closed();
  assert.deepStrictEqual(answersOf(text).map((a) => [a.status, a.complete]), [[200, true], [503, true]], JSON.stringify(text));
  assert.match(answersOf(text)[1].body, /the web server is stopping/);
  await drained;
});

test('a small read says its wait on the server: from its connection\'s coming, then from its own head', async (t) => {
  const s = await clocked(t);
  const conn = connection(s.port);
  t.after(() => conn.close());
  const get = requestText(s.port, 'GET', '/api/get?path=' + encodeURIComponent(LABEL));
  await until(() => s.app.connections.count === 1, 'the connection counted', () => '');
  // Its head comes 1.5 s after its connection (the server's clock); the next after 4 s idle.
  s.clock.advance(1500);
  await conn.send(get);
  await conn.until((text) => answersOf(text).length === 1, 'the first answer');
  s.clock.advance(4000);
  await conn.send(get);
  await conn.until((text) => answersOf(text).length === 2, 'the second answer');
  assert.deepStrictEqual(answersOf(conn.text()).map((a) => [a.status, a.headers['server-timing']]),
    [[200, 'wait;dur=1500'], [200, 'wait;dur=0']]);
});

test('Node\'s own time-outs: a head within its time (408), an idle connection closed without a word', async (t) => {
  // The table's times, on the machine's clock (Node's own timers): the three at once.
  const s = await clocked(t);
  const started = Date.now();
  /** @param {ReturnType<typeof connection>} conn */
  const closedAt = async (conn) => {
    const text = await conn.closed();
    return { text, after: Date.now() - started };
  };
  // Nothing sent: closed once a head's time has passed, nothing written.
  const idle = closedAt(connection(s.port));
  // Half a head: 408 at its time.
  const head = connection(s.port);
  await head.send(`GET /api/get?path=${LABEL} HTTP/1.1\r\nHost: 127.0.0.1:${s.port}\r\n`);
  const halfHead = closedAt(head);
  // Kept alive after its answers, until it has been idle for its time.
  const kept = connection(s.port);
  const get = requestText(s.port, 'GET', '/api/get?path=' + encodeURIComponent(LABEL));
  await kept.send(get);
  await kept.until((text) => answersOf(text).length === 1, 'the answer');
  await kept.send(get);
  await kept.until((text) => answersOf(text).length === 2, 'the second answer on the kept connection');
  const answered = Date.now() - started;
  const keptAlive = closedAt(kept);
  const ends = await Promise.all([idle, halfHead, keptAlive]);
  assert.deepStrictEqual(ends.map((end) => end.text === '' ? [] : statuses(end.text)), [[], [408], [200, 200]]);
  // Node checks the time-outs once a second: never before their time.
  assert.ok(ends[0].after >= LIMITS.headMs && ends[1].after >= LIMITS.headMs, JSON.stringify(ends.map((end) => end.after)));
  assert.ok(ends[2].after - answered >= LIMITS.idleMs, `${ends[2].after - answered} ms`);
  await s.counted(0);
});

test('a connection that waits and reads nothing for its time is closed, whatever Node\'s time-outs left', async (t) => {
  // Node's time-outs as they are (seconds): the test's clock comes first.
  const s = await clocked(t);
  const waitingMs = LIMITS.waitingMs;
  for (const answered of [false, true]) {
    const conn = connection(s.port);
    if (answered) {
      await conn.send(requestText(s.port, 'GET', '/api/get?path=' + encodeURIComponent(LABEL)));
      await conn.until((text) => answersOf(text).length === 1, 'the answer');
    }
    await s.counted(1);
    await until(() => only(s).requests.length === 0, 'its answer gone', () => '');
    s.advance(waitingMs - 1);
    assert.strictEqual(conn.ended, false);
    s.advance(1);
    await conn.closed();
    await s.counted(0);
  }
  assert.strictEqual(s.app.connections.stats().ended.waiting, 2);
});

/**
 * The uploads' room of a server.
 * @param {Awaited<ReturnType<typeof clocked>>} s
 */
function ledgerOf(s) {
  return /** @type {import('../../webapp/src/server/lib/upload.js').UploadLedger} */ (s.app.uploads.ledger);
}

/**
 * A body under way on a connection of its own: its head and a first part.
 * @param {Awaited<ReturnType<typeof clocked>>} s
 * @param {number} length announced
 * @param {string} first
 */
async function bodyUnderWay(s, length, first) {
  const conn = connection(s.port);
  await conn.send(`POST /api/replace HTTP/1.1\r\nHost: 127.0.0.1:${s.port}\r\nContent-Length: ${length}\r\n\r\n${first}`);
  await until(() => only(s) !== undefined && only(s).requests.length === 1 && only(s).socket.bytesRead > first.length,
    'the head and first part read', () => '');
  return conn;
}

/**
 * Sends `bytes` and waits until the server has read them.
 * @param {Awaited<ReturnType<typeof clocked>>} s
 * @param {ReturnType<typeof connection>} conn
 * @param {string} bytes
 */
async function drop(s, conn, bytes) {
  const before = only(s).socket.bytesRead;
  await conn.send(bytes);
  await until(() => only(s).socket.bytesRead >= before + bytes.length, 'the drop', () => '');
}

test('a body: ended when it pauses for its idle time or comes slower than its rate over a window, whatever came before', async (t) => {
  const s = await clocked(t);
  // [what it does each second, seconds it lasts, seconds before the 408]
  /** @type {[string, (conn: ReturnType<typeof connection>, second: number) => Promise<void>, number][]} */
  const cases = [
    ['a pause', async () => {}, LIMITS.bodyIdleMs / 1000],
    ['a drip', async (conn) => drop(s, conn, '"'), LIMITS.bodyWindowMs / 1000],
    // Enough for a window at once, then a byte every 9 s: the first window passes, the next does not.
    ['a burst, then a trickle', async (conn, second) => {
      if (second === 0) await drop(s, conn, 'b'.repeat(LIMITS.bodyMinRate * (LIMITS.bodyWindowMs / 1000)));
      else if (second % 9 === 8) await drop(s, conn, 'x');
    }, 2 * LIMITS.bodyWindowMs / 1000],
    // At its rate all along: never ended (the body does not come whole: a 408 at the test's end).
    ['a steady body', async (conn) => drop(s, conn, 'y'.repeat(LIMITS.bodyMinRate)), Infinity],
  ];
  for (const [name, each, endsAt] of cases) {
    // As long as a replace's body may be: more than the test's 100 s send at the rate.
    const conn = await bodyUnderWay(s, LIMITS.replaceBody, '{"path":"');
    let second = 0;
    for (; second < 100 && !conn.ended; second += 1) {
      await each(conn, second);
      s.advance(1000);
      if (second + 1 < endsAt) assert.strictEqual(conn.ended, false, `${name}: ended after ${second + 1} s`);
      else break;
    }
    if (endsAt === Infinity) {
      assert.strictEqual(conn.ended, false, name);
      conn.close();
    } else {
      assert.strictEqual(second + 1, endsAt, name);
      assert.deepStrictEqual(statuses(await conn.closed()), [408], name);
    }
    await s.counted(0);
  }
  assert.deepStrictEqual(s.app.connections.stats().ended.body, 3);
});

test('an answer given before its body came: the rest is that body\'s, under a body\'s rules, never the next head', async (t) => {
  const s = await clocked(t);
  // More than comes at twice the rate over a head's time.
  const length = 2 * LIMITS.bodyMinRate * (LIMITS.headMs / 1000 + 2) + 1000;
  const next = `GET /api/get?path=${encodeURIComponent(LABEL)} HTTP/1.1\r\nHost: 127.0.0.1:${s.port}\r\nConnection: close\r\n\r\n`;
  // Refused at once (a host of elsewhere): its body is read and dropped.
  const refused = async () => {
    const conn = connection(s.port);
    t.after(() => conn.close());
    await conn.send(`POST /api/replace HTTP/1.1\r\nHost: elsewhere:${s.port}\r\nContent-Length: ${length}\r\n\r\n` + 'x'.repeat(1000));
    await conn.until((text) => answersOf(text).length === 1, 'the refusal');
    return conn;
  };
  // Coming at its rate past a head's time: the connection is kept, the next request answered.
  const steady = await refused();
  let sent = 1000;
  for (let second = 0; second * 1000 <= LIMITS.headMs; second += 1) {
    await drop(s, steady, 'x'.repeat(2 * LIMITS.bodyMinRate));
    sent += 2 * LIMITS.bodyMinRate;
    s.advance(1000);
    assert.strictEqual(steady.ended, false, `ended after ${second + 1} s`);
  }
  await steady.send('x'.repeat(length - sent) + next);
  assert.deepStrictEqual(statuses(await steady.closed()), [403, 200]);
  // Paused for a body's idle time: ended, with nothing more written on it.
  const paused = await refused();
  s.advance(LIMITS.bodyIdleMs);
  assert.deepStrictEqual(statuses(await paused.closed()), [403]);
  assert.deepStrictEqual(s.app.connections.stats().ended, { ...s.app.connections.stats().ended, head: 0, body: 1 });
});

test('the worker standing still itself counts against no client: its check sees what came meanwhile', async (t) => {
  const s = await clocked(t);
  const conn = await bodyUnderWay(s, 400000, '{"path":"');
  t.after(() => conn.close());
  // The check on its own timer, soon, each run counted.
  const { connections } = s.app;
  let checks = 0;
  const check = connections.check.bind(connections);
  connections.check = () => { checks += 1; check(); };
  connections.start(5);
  // More of it comes, and waits in the system unread (no turn of the loop
  // has run since) while the worker stands still past the body's idle time
  // and the check falls due.
  await conn.send('z'.repeat(1000));
  s.clock.advance(LIMITS.bodyIdleMs + 1);
  for (const end = Date.now() + 50; Date.now() < end;) { /* the worker busy */ }
  const seen = checks;
  await until(() => checks > seen, 'the next check', () => '');
  assert.strictEqual(conn.ended, false);
  assert.strictEqual(connections.stats().ended.body, 0);
});

test('an answer that moves is never cut, however slowly it is read; one that does not move is, and a stream that reads is not', async (t) => {
  const value = 'v'.repeat(8 << 20);
  const s = await clocked(t, {}, { [BIG]: value });
  const { sendHold } = s.app.connections;
  const answerMs = LIMITS.answerMs;
  const answerMinRate = LIMITS.answerMinRate;
  // Read 2.4 times the slowest rate counted a second of the test's clock: the
  // system takes more of the answer only once a good part of its buffer has gone,
  // a long while apart (some 40 s here), never by a step of more than it holds.
  const slow = net.connect({ port: s.port, host: '127.0.0.1' });
  slow.on('error', () => {});
  let got = 0;
  slow.on('data', (c) => {
    got += c.length;
    slow.pause();
  });
  slow.pause();
  slow.write(requestText(s.port, 'GET', '/api/get?path=' + encodeURIComponent(BIG)));
  await until(() => s.app.connections.count === 1 && only(s).socket.writableLength > 0, 'the answer held up', () => '');
  let longest = 0;
  let movedAt = 0;
  for (let second = 0; got < value.length; second += 1) {
    const wanted = got + Math.ceil(2.4 * answerMinRate);
    while (got < Math.min(wanted, value.length) && !slow.destroyed) {
      const before = got;
      slow.resume();
      await until(() => got > before || slow.destroyed, 'more of the answer', () => String(got));
    }
    assert.strictEqual(slow.destroyed, false, `cut after ${second} s and ${got} bytes`);
    const taken = only(s).taken;
    s.advance(1000);
    assert.ok(only(s), `closed after ${second} s and ${got} bytes: ${JSON.stringify(s.app.connections.stats())}`);
    if (only(s).taken !== taken) {
      longest = Math.max(longest, second - movedAt);
      movedAt = second;
    }
  }
  assert.ok(got > value.length);
  slow.destroy();
  t.diagnostic(`the longest the system took nothing of the answer: ${longest} s (send buffer hold ${sendHold} B)`);
  // A client that takes none of a large download: closed once nothing moved for the
  // answer's time and the time what the system took would take at the slowest rate.
  fs.mkdirSync(path.join(s.dist, 'storage'), { recursive: true });
  fs.writeFileSync(path.join(s.dist, 'storage', 'big.bin'), Buffer.alloc(64 << 20));
  const stuck = net.connect({ port: s.port, host: '127.0.0.1' });
  stuck.on('error', () => {});
  stuck.write(requestText(s.port, 'GET', '/files/dist/storage/big.bin'));
  stuck.pause();
  await s.counted(1);
  await until(() => only(s).socket.writableLength > 0, 'the server\'s sending held up', () => '');
  // A check sees what was sent before it was held up.
  s.advance(0);
  s.advance(answerMs);
  assert.strictEqual(s.app.connections.count, 1);
  s.advance((sendHold * 1000) / answerMinRate);
  await s.counted(0);
  stuck.destroy();
  // An event stream that reads waits for no time-out.
  const stream = events(s.port, [LABEL]);
  await stream.until((e) => e.event === 'device');
  for (let i = 0; i < 10; i += 1) s.advance(LIMITS.answerMs);
  assert.strictEqual(stream.ended, false);
  s.bridge.change(LABEL, 'LATER');
  await stream.until((e) => e.event === 'change' && e.data.value === 'LATER');
  stream.close();
  assert.deepStrictEqual(s.app.connections.stats().ended.answer, 1);
});

test('the answers\' bytes go to clients that read: 200 that never read cannot keep a reader\'s answers from it', async (t) => {
  // Larger than what the system holds of an answer: each one unread holds its bytes here.
  const value = 'b'.repeat(8 << 20);
  // Node's own time-outs as they are: Node 18's head time-out also ends an answer not taken meanwhile.
  const s = await clocked(t, { answerRoom: { limit: 32 << 20 } }, { [BIG]: value });
  const route = '/api/get?path=' + encodeURIComponent(BIG);
  /** @type {net.Socket[]} */
  const idle = [];
  t.after(() => idle.forEach((c) => c.destroy()));
  let served = 0;
  s.app.server.on('request', () => { served += 1; });
  // Every answer held has had its fill: the system takes no more of it until its client reads.
  const filled = () => [...s.app.answers.holding].every((hold) => [...hold.sockets].every((socket) => socket.writableLength > 0));
  const attack = async () => {
    const before = served;
    for (let n = 0; n < 200; n += 1) {
      const c = net.connect({ port: s.port, host: '127.0.0.1' });
      c.on('error', () => {});
      c.pause();
      c.write(requestText(s.port, 'GET', route));
      idle.push(c);
    }
    // Every one served: its answer held, or 503 (the budget full).
    await until(() => served === before + 200 && s.app.answers.used + (8 << 20) > s.app.answers.limit && filled(), 'the answers held up',
    () => JSON.stringify({ used: s.app.answers.used, served, ...s.app.connections.stats() }));
  };
  // Its size learned: each read holds it from its start.
  assert.strictEqual((await request(s.port, { route, agent: false })).status, 200);
  // A second wave once the first is ended: the reader still gets its answers.
  for (let round = 0; round < 2; round += 1) {
    await attack();
    // Two checks: what the system took of each answer seen, then nothing more.
    s.advance(1000);
    s.advance(2000);
    for (let n = 0; n < 3; n += 1) {
      let settled = false;
      // The reader's connection, as the server has it: the next one it takes.
      /** @type {net.Socket | null} */
      let mine = null;
      s.app.server.once('connection', (/** @type {net.Socket} */ socket) => { mine = socket; });
      const asked = request(s.port, { route, agent: false }).finally(() => { settled = true; });
      const waits = () => s.app.answers.waiting.some((group) => group.members.some((m) => m.socket === mine));
      // Answered at once, or waiting for room: the crowd's answers stand still
      // meanwhile. The clock goes on only while the reader's own read waits
      // and the answers held have had their fill (the clock jumping in the
      // midst of one would make its last takes look like reading), past the crowd's stall and
      // no further (the read's own time-outs run on it too); once given room
      // its answer comes in real time, the clock still, so that a reader
      // slowed by a loaded machine never looks still.
      let advanced = 0;
      // As the fixture's waits: a minute at most, then what the room held.
      const deadline = Date.now() + 60000;
      while (!settled) {
        await new Promise((resolve) => setTimeout(resolve, 5));
        if (Date.now() > deadline) assert.fail(`round ${round}, read ${n}: no answer in a minute; ${JSON.stringify(s.app.answers.stats())}`);
        if (settled || !waits() || !filled()) continue;
        if (advanced <= LIMITS.answerStall) {
          s.advance(LIMITS.answerStall / 2);
          advanced += LIMITS.answerStall / 2;
        } else {
          // Still waiting for room past the stall: its wait ends (a 503 the check below names).
          s.advance(LIMITS.answerWaitMs);
          break;
        }
      }
      const answer = await asked;
      assert.strictEqual(answer.status, 200, `round ${round}, read ${n}: ${answer.text.slice(0, 200)}; `
        + JSON.stringify({ ended: s.app.connections.stats().ended, room: s.app.answers.stats() }));
      assert.strictEqual(answer.json.value.length, value.length);
    }
  }
  assert.ok(s.app.connections.stats().ended.crowded >= 2, JSON.stringify(s.app.connections.stats()));
});

test('the answers waiting to be sent are bounded in bytes: a read waits for room, given it by readers that stop after the stall, then by those under way longest', async (t) => {
  // Four answers fill the room: each larger than the system takes at once and than a part read.
  const value = 'a'.repeat(LIMITS.answerRoom / 4 - 1024);
  const s = await clocked(t, {}, { [BIG]: value });
  const route = '/api/get?path=' + encodeURIComponent(BIG);
  const asked = () => s.bridge.requests.filter((r) => r.path === BIG).length;
  // Its size learned: each read holds it from its start.
  assert.strictEqual((await request(s.port, { route, agent: false })).status, 200);
  /** @type {{ socket: net.Socket, server: net.Socket | null, got: number, want: number, cut: boolean }[]} */
  const readers = [];
  t.after(() => readers.forEach((reader) => reader.socket.destroy()));
  const began = s.clock.now();
  const reader = async () => {
    const before = asked();
    const socket = net.connect({ port: s.port, host: '127.0.0.1' });
    /** @type {{ socket: net.Socket, server: net.Socket | null, got: number, want: number, cut: boolean }} */
    const one = { socket, server: null, got: 0, want: 0, cut: false };
    s.app.server.once('connection', (/** @type {net.Socket} */ server) => { one.server = server; });
    socket.on('error', () => { one.cut = true; });
    socket.on('close', () => { if (one.got < value.length) one.cut = true; });
    socket.on('data', (chunk) => {
      one.got += chunk.length;
      if (one.got >= one.want) socket.pause();
    });
    socket.pause();
    socket.write(requestText(s.port, 'GET', route));
    readers.push(one);
    await until(() => asked() === before + 1 && one.server !== null && one.server.writableLength > 0, 'the answer held and written', () => String(s.app.answers.used));
  };
  for (let n = 1; n <= 4; n += 1) await reader();
  const held = () => [...s.app.answers.holding].flatMap((hold) => [...hold.sockets]);
  const taken = (/** @type {net.Socket} */ socket) => socket.bytesWritten - socket.writableLength;
  await until(() => held().length === 4 && held().every((socket) => socket.writableLength > 0), 'the answers written as far as the system takes', () => '');
  // The system's fill seen: no reading.
  s.advance(0);
  // Half a second of the test's clock: each client still reading reads, 64
  // KiB at a time, until the system has taken more of its answer, or it
  // has read a MiB (the system takes more only once half of what it holds
  // has gone, which may be more): so the answers last the test's seconds,
  // however fast the machine, and none stands still for a stall.
  const step = async () => {
    const reading = readers.filter((one) => one.want !== -1 && !one.cut && one.got < value.length);
    const before = reading.map((one) => ({ taken: taken(/** @type {net.Socket} */ (one.server)), got: one.got }));
    const deadline = Date.now() + 60000;
    const done = (/** @type {typeof readers[0]} */ one, /** @type {number} */ n) => one.cut || one.got >= value.length
      || taken(/** @type {net.Socket} */ (one.server)) > before[n].taken || one.got - before[n].got >= MiB;
    while (!reading.every(done)) {
      if (Date.now() > deadline) assert.fail(`the readers read nothing more in a minute: ${JSON.stringify(readers.map((r) => r.got))}`);
      reading.forEach((one, n) => {
        if (one.got < one.want || done(one, n)) return;
        one.want = one.got + (64 << 10);
        one.socket.resume();
      });
      await new Promise((resolve) => setTimeout(resolve, 1));
    }
    s.advance(500);
    await new Promise((resolve) => setImmediate(resolve));
  };
  // One stops, having read a part: a read waits for its room until that
  // answer has stood still for the stall, then it is ended for it.
  await step();
  readers[0].want = -1;
  await step();
  const stopped = s.clock.now();
  /** @type {any} */
  let answered = null;
  const first = request(s.port, { route, agent: false }).then((answer) => { answered = answer; });
  await until(() => s.app.answers.waiters === 1, 'the read waiting for room', () => '');
  while (answered === null && s.clock.now() - began < LIMITS.answerLongMs - 500) await step();
  await first;
  assert.strictEqual(answered.status, 200, answered.text.slice(0, 200));
  assert.strictEqual(answered.json.value.length, value.length);
  assert.ok(s.clock.now() - stopped >= LIMITS.answerStall, `given room ${s.clock.now() - stopped} ms after it stopped`);
  assert.strictEqual(s.app.connections.stats().ended.crowded, 1);
  // Cut: its client sees it once it reads again.
  readers[0].want = Infinity;
  readers[0].socket.resume();
  await until(() => readers[0].cut, 'the reader that stopped cut', () => String(readers[0].got));
  readers[0].want = -1;
  // The others read on, and a fifth takes the room left: a read waits until
  // the first of them has been under way answerLongMs, never before, and
  // that one is ended for it.
  await reader();
  answered = null;
  const second = request(s.port, { route, agent: false }).then((answer) => { answered = answer; });
  await until(() => s.app.answers.waiters === 1, 'the read waiting for room', () => '');
  while (s.clock.now() - began < LIMITS.answerLongMs - 500) await step();
  await new Promise((resolve) => setTimeout(resolve, 20));
  assert.strictEqual(answered, null);
  assert.strictEqual(s.app.connections.stats().ended.outlasted, 0);
  while (answered === null && s.clock.now() - began < LIMITS.answerLongMs + 1000) await step();
  await second;
  const given = /** @type {any} */ (answered);
  assert.strictEqual(given.status, 200, given.text.slice(0, 200));
  assert.strictEqual(s.app.connections.stats().ended.outlasted, 1);
  // Read on, the others have their whole answers.
  for (const one of readers.slice(1)) {
    one.want = Infinity;
    one.socket.resume();
  }
  await until(() => readers.every((one) => one.cut || one.got > value.length), 'every reader cut or whole', () => '');
  assert.deepStrictEqual(readers.map((one) => one.cut), [true, true, false, false, false]);
  assert.strictEqual(asked(), 8);
  // The readers gone, their bytes are given back.
  for (const one of readers) one.socket.destroy();
  await until(() => s.app.answers.used === 0, 'the answers\' bytes given back', () => String(s.app.answers.used));
});

test('an upload being received counts once toward the bytes kept: its place, not its partial file too', async (t) => {
  // Bytes counted as whole files, each at least the table's least.
  const F = LIMITS.uploadFileMin;
  const s = await clocked(t);
  await leaveUploadRoom(s, 6 * F);
  const receiving = connection(s.port);
  await receiving.send(`POST /api/upload?kind=edid HTTP/1.1\r\nHost: 127.0.0.1:${s.port}\r\nContent-Length: ${4 * F}\r\n\r\n`
    + 'r'.repeat(3 * F));
  const folder = path.join(s.bundle, 'uploads', 'edid');
  await until(() => fs.existsSync(folder) && fs.readdirSync(folder).some((f) => fs.statSync(path.join(folder, f)).size === 3 * F),
    'the partial file', () => '');
  /** @param {string} body */
  const upload = (body) => request(s.port, { method: 'POST', route: '/api/upload?kind=edid', body,
    headers: { 'Content-Length': body.length } });
  const beside = await upload('e'.repeat(F));
  assert.strictEqual(beside.status, 200, beside.text);
  // What came of the first is reserved, not what it announced: one more file fits, two do not (the first's rest does).
  const fits = await upload('f'.repeat(F));
  assert.strictEqual(fits.status, 200, fits.text);
  const over = await upload('o'.repeat(2 * F));
  assert.strictEqual(over.status, 503, over.text.slice(0, 200));
  assert.match(over.text, /the uploads' room is taken/);
  await receiving.send('r'.repeat(F));
  assert.deepStrictEqual(statuses(await receiving.until((text) => answersOf(text).length === 1, 'the answer')), [200]);
  receiving.close();
  assert.deepStrictEqual(fs.readdirSync(folder).filter((f) => /\.part-/.test(f)), []);
});

test('uploads: a still through a 100 kbit/s link is stored; a trickle is told it is too slow', async (t) => {
  const s = await clocked(t);
  /**
   * An upload of `size` bytes sent `perSecond` a second of the test's clock; its answers.
   * @param {number} size
   * @param {number} perSecond
   */
  const send = async (size, perSecond) => {
    const conn = connection(s.port);
    const head = `POST /api/upload?kind=still HTTP/1.1\r\nHost: 127.0.0.1:${s.port}\r\nContent-Length: ${size}\r\n\r\n`;
    await conn.send(head);
    for (let sent = 0; sent < size && !conn.ended; sent += perSecond) {
      const part = Math.min(perSecond, size - sent);
      await conn.send('s'.repeat(part));
      await until(() => conn.ended || (only(s) !== undefined && only(s).socket.bytesRead >= head.length + sent + part),
        'the part read', () => '');
      s.advance(1000);
    }
    return answersOf(await conn.until((text, ended) => ended || answersOf(text).length === 1, 'the answer'));
  };
  // 100 kbit/s: 12.5 KiB/s at most, less what TCP and HTTP take of it.
  const still = await send(2 << 20, 12 << 10);
  assert.deepStrictEqual(still.map((a) => a.status), [200], JSON.stringify(still));
  await s.counted(1);
  only(s).socket.destroy();
  await s.counted(0);
  const trickle = await send(1 << 20, 2 << 10);
  assert.deepStrictEqual(trickle.map((a) => a.status), [408]);
  assert.match(trickle[0].body, new RegExp(`^{"error":\\[{"code":"","message":"too slow: [12](\\.\\d)? KiB/s, at least ${LIMITS.bodyMinRate / 1024}"}\\]}$`));
  await s.counted(0);
  // The partial file goes once the upload has seen its request end, which
  // may come after the answer and the connection's end.
  const partials = () => fs.readdirSync(path.join(s.bundle, 'uploads', 'still')).filter((f) => /\.part-/.test(f));
  await until(() => partials().length === 0, 'partial file removed', () => partials().join(' '));
});

test('uploads reserve what came, not what they announce: none is refused short of the total, the disk\'s room checked', async (t) => {
  let free = Infinity;
  const s = await clocked(t, { uploadOptions: { free: async () => free } });
  const ledger = await leaveUploadRoom(s, 3 << 20);
  // A body without a length: what it holds grows with what came (a step ahead at most).
  const chunked = connection(s.port);
  await chunked.send(`POST /api/upload?kind=archive HTTP/1.1\r\nHost: 127.0.0.1:${s.port}\r\nTransfer-Encoding: chunked\r\n\r\n`);
  const part = 'c'.repeat(100 << 10);
  await chunked.send(`${part.length.toString(16)}\r\n${part}\r\n`);
  await until(() => ledger.reservedBytes >= part.length, 'what came reserved', () => String(ledger.reservedBytes));
  assert.ok(ledger.reservedBytes <= part.length + LIMITS.uploadAhead, String(ledger.reservedBytes));
  await chunked.send('0\r\n\r\n');
  assert.deepStrictEqual(statuses(await chunked.until((text) => answersOf(text).length === 1, 'the answer')), [200]);
  chunked.close();
  assert.strictEqual(ledger.reservedBytes, 0);
  /** @param {number} size */
  const upload = (size) => request(s.port, { method: 'POST', route: '/api/upload?kind=still', body: 'u'.repeat(size),
    headers: { 'Content-Length': size } });
  // The rest of the total, to the byte: stored; one byte more: refused, saying why.
  const rest = (3 << 20) - part.length;
  const whole = await upload(rest);
  assert.strictEqual(whole.status, 200, whole.text);
  const over = await upload(1);
  assert.strictEqual(over.status, 503);
  assert.match(over.text, /the uploads' room is taken/);
  // Removed behind the ledger's back, as an import does: its next count sees it.
  await s.app.uploads.clear();
  await ledger.count();
  // A disk without room for it beside the margin an upload leaves; room for it just.
  free = LIMITS.uploadDiskMargin + 999;
  const full = await upload(1000);
  assert.strictEqual(full.status, 507);
  assert.match(full.text, /no room on the disk for the upload/);
  free = LIMITS.uploadDiskMargin + 1000;
  assert.strictEqual((await upload(1000)).status, 200);
  assert.strictEqual(ledger.reservedBytes, 0);
});

test('a stalled upload gives its place back at its time-out', async (t) => {
  // Room for one upload being received.
  const s = await clocked(t);
  await leaveUploadRoom(s, LIMITS.uploadFileMin + 999);
  const stalled = connection(s.port);
  await stalled.send(`POST /api/upload?kind=edid HTTP/1.1\r\nHost: 127.0.0.1:${s.port}\r\nContent-Length: 1000\r\n\r\nxx`);
  await until(() => fs.existsSync(path.join(s.bundle, 'uploads', 'edid')), 'the upload received', () => '');
  const refused = await request(s.port, { method: 'POST', route: '/api/upload?kind=edid', body: 'e' });
  assert.strictEqual(refused.status, 503);
  s.advance(LIMITS.bodyIdleMs);
  assert.deepStrictEqual(statuses(await stalled.closed()), [408]);
  // Its place goes once its file is removed: the room's own count, not the
  // folder, says when.
  const ledger = ledgerOf(s);
  await until(() => ledger.stats().receiving === 0, 'the stalled upload\'s place given back',
    () => JSON.stringify(ledger.stats()));
  assert.deepStrictEqual(fs.readdirSync(path.join(s.bundle, 'uploads', 'edid')), []);
  const stored = await request(s.port, { method: 'POST', route: '/api/upload?kind=edid', body: 'e' });
  assert.strictEqual(stored.status, 200, stored.text);
});

/**
 * Newcomers and the connections that hold every place, on the test's clock.
 * @param {Awaited<ReturnType<typeof clocked>>} s
 */
function placesOf(s) {
  const { app } = s;
  const places = app.connections.limit;
  // A newcomer's read of a page (no small read: that needs no place), asked:
  // `lobby()` once it waits there, `answer` once answered and its
  // connection gone (it asks for its close).
  const page = '/';
  const ask = () => {
    /** @type {net.Socket | null} */
    let mine = null;
    app.server.once('connection', (/** @type {net.Socket} */ socket) => { mine = socket; });
    const answer = request(s.port, { route: page, agent: false }).then(async (got) => {
      await until(() => mine !== null && !app.connections.open.has(mine), 'the newcomer\'s connection gone', () => '');
      return got;
    });
    const lobby = () => until(() => mine !== null && (app.connections.lobby.get(mine)?.requests.length || 0) > 0,
      'the newcomer\'s request waiting in the lobby', () => JSON.stringify(app.connections.stats()));
    const seated = () => mine !== null && app.connections.open.get(mine)?.seated === true;
    return { answer, lobby, seated };
  };
  /**
   * Every place held by a connection of the test's: `state(n)` says what
   * the nth does (waiting for a request; asking the device, nothing
   * written yet; its answer written and standing still; or being read); the
   * fakes that were closed, in order.
   * @param {(n: number) => 'waiting' | 'asking' | 'still' | 'read'} state
   */
  const fill = (state) => {
    /** @type {string[]} */
    const closed = [];
    const fakes = Array.from({ length: places }, (_, n) => {
      const kind = state(n);
      const fake = servedSocket(app, `${kind}${n}`, kind !== 'waiting');
      if (kind === 'still' || kind === 'read') writtenTo(fake);
      fake.once('close', () => closed.push(fake.name));
      return fake;
    });
    // What the system took of each seen: its fill, no reading.
    s.advance(0);
    const readers = fakes.filter((fake) => fake.name.startsWith('read'));
    return { fakes, closed, readers, done: () => fakes.forEach((fake) => fake.destroy()) };
  };
  /** @param {ReturnType<typeof fill>} held @param {number} ms */
  const after = (held, ms) => {
    for (let left = ms; left > 0; left -= 500) {
      held.readers.forEach(takes);
      s.advance(Math.min(left, 500));
    }
  };
  /** @param {ReturnType<typeof fill>} held @param {string} name a reader that takes a newcomer's place again */
  const refill = (held, name) => {
    const fake = servedSocket(app, name);
    writtenTo(fake);
    held.readers.push(fake);
    held.fakes.push(fake);
  };
  return { places, ask, fill, after, refill };
}

test('connections: a newcomer waits in the lobby for the place of the stillest, then the longest under way, then the longest idle; 503 once its wait is over', async (t) => {
  /** @type {string[]} */
  const logged = [];
  const s = await clocked(t, { log: (/** @type {string} */ line) => logged.push(line) });
  const { app } = s;
  const { places, ask, fill, after, refill } = placesOf(s);
  if (places < LIMITS.connections) t.diagnostic(`${places} places: the process's descriptors hold no more`);
  else assert.strictEqual(places, LIMITS.connections);
  assert.strictEqual(app.connections.lobbyLimit, Math.min(LIMITS.lobby, places));
  // Answers written to clients that never read, the newest just now: still
  // from their start (the system's fill is no reading). A newcomer waits,
  // and takes the place of the first to stand still past the stall.
  const fresh = fill(() => 'still');
  after(fresh, LIMITS.answerStall - 500);
  const first = ask();
  await first.lobby();
  after(fresh, 400);
  assert.deepStrictEqual(fresh.closed, []);
  after(fresh, 100);
  assert.strictEqual((await first.answer).status, 200);
  assert.deepStrictEqual(fresh.closed, ['still0']);
  fresh.done();
  // Every place waiting for a request: one that came within the stall and
  // sent nothing keeps its place (its request may be on its way), then the
  // longest waiting gives way.
  const idle = fill(() => 'waiting');
  const early = ask();
  await early.lobby();
  after(idle, LIMITS.answerStall - 500);
  assert.deepStrictEqual(idle.closed, []);
  after(idle, 500);
  assert.strictEqual((await early.answer).status, 200);
  assert.deepStrictEqual(idle.closed, ['waiting0']);
  idle.done();
  // Every place asking the device: a newcomer waits its time, then is
  // refused, told what held the places, and logged once.
  const busy = fill(() => 'asking');
  // A small read needs no place: it is served at once, whoever holds them.
  assert.strictEqual((await request(s.port, { route: '/api/get?path=' + encodeURIComponent(LABEL), agent: false })).json.value, 'CASTREL');
  const refused = ask();
  await refused.lobby();
  after(busy, LIMITS.placeWaitMs - 500);
  assert.strictEqual(app.connections.lobby.size, 1);
  after(busy, 500);
  const no = await refused.answer;
  assert.strictEqual(no.status, 503);
  assert.strictEqual(no.json.error[0].message, `no place for a new connection within ${LIMITS.placeWaitMs / 1000} s: all ${places} are held `
    + `(${places} requests waiting for the device, for room or for their body)`);
  assert.deepStrictEqual([no.headers['retry-after'], no.headers.connection], [String(Math.ceil(LIMITS.answerStall / 1000)), 'close']);
  const said = logged.filter((line) => /refused \(503\)/.test(line));
  assert.deepStrictEqual(said.length, 1, logged.join('\n'));
  assert.match(said[0], /^web server: 1 new connection refused \(503\), the last: no place for a new connection within /);
  busy.done();
  // Every place being read: a newcomer waits until the first of them has
  // been written answerLongMs, and takes its place.
  const reading = fill(() => 'read');
  const slow = ask();
  await slow.lobby();
  after(reading, LIMITS.answerLongMs - 500);
  assert.deepStrictEqual(reading.closed, []);
  after(reading, 500);
  assert.strictEqual((await slow.answer).status, 200);
  assert.deepStrictEqual(reading.closed, ['read0']);
  assert.strictEqual(app.connections.stats().ended.outlasted, 1);
  reading.done();
  // Another refusal is logged once a minute has passed, with the count since.
  const asking = fill(() => 'asking');
  const again = ask();
  await again.lobby();
  after(asking, LIMITS.placeWaitMs);
  assert.strictEqual((await again.answer).status, 503);
  assert.strictEqual(logged.filter((line) => /refused \(503\)/.test(line)).length, 1);
  after(asking, 60 * 1000);
  assert.match(logged.filter((line) => /refused \(503\)/.test(line)).pop() || '', /^web server: 1 new connection refused \(503\) in the last 6\d s, the last: /);
  asking.done();
  // In order: the stillest, then the longest under way, then the one
  // answered longest ago (waiting for its next request, within the stall);
  // those asking the device never.
  const mixed = fill((n) => /** @type {const} */ (['still', 'read', 'read'])[n] || 'asking');
  const [still, long, idle2] = mixed.fakes;
  after(mixed, LIMITS.answerLongMs - LIMITS.answerStall / 2);
  // The third's answer goes: it waits for its next request.
  idle2.res.emit('close');
  mixed.readers = mixed.readers.filter((fake) => fake !== idle2);
  after(mixed, LIMITS.answerStall / 2);
  /** @type {string[]} */
  const order = [];
  for (let n = 0; n < 3; n += 1) {
    assert.strictEqual((await ask().answer).status, 200);
    order.push(mixed.closed[mixed.closed.length - 1]);
    refill(mixed, `again${n}`);
  }
  assert.deepStrictEqual(order, [still.name, long.name, idle2.name]);
  mixed.done();
  assert.deepStrictEqual(app.connections.stats().ended,
    { evicted: 2, refused: 2, waiting: 0, head: 0, body: 0, answer: 0, crowded: 2, outlasted: 2 });
  await s.counted(0);
});

test('lobby: a full lobby gives the seat held longest past the stall by one that asked nothing, else one at its door, else the seat held longest', async (t) => {
  /** @type {string[]} */
  const logged = [];
  const s = await clocked(t, { log: (/** @type {string} */ line) => logged.push(line) });
  const { app } = s;
  const { places, ask } = placesOf(s);
  const seats = app.connections.lobbyLimit;
  assert.strictEqual(seats, Math.min(LIMITS.lobby, places));
  assert.strictEqual(app.connections.doorLimit, 2 * seats);
  /** @type {ReturnType<typeof servedSocket>[]} */
  const fakes = [];
  t.after(() => fakes.forEach((fake) => fake.destroy()));
  /** @type {Map<string, string>} what each fake was told as it ended */
  const told = new Map();
  /**
   * A connection of the test's: asked (its request read, waiting), part of a head, or silent.
   * @param {string} name
   * @param {'asked' | 'head' | 'silent'} kind
   */
  const fake = (name, kind) => {
    const one = servedSocket(app, name, kind === 'asked', kind === 'asked' ? 100 : 0);
    // Part of a head has come since.
    if (kind === 'head') one.bytesRead = 40;
    const say = (/** @type {string} */ text) => { told.set(name, (told.get(name) || '') + text); return true; };
    Object.assign(one, { end: say, write: say });
    fakes.push(one);
    return one;
  };
  const status = (/** @type {string} */ name) => (told.get(name) || '').split('\r\n')[0];
  // Every place asking the device (they never give way); every seat and
  // the door taken by requests within their stall: a newcomer is refused at
  // once, told so.
  for (let n = 0; n < places; n += 1) fake(`place${n}`, 'asked');
  const young = Array.from({ length: app.connections.doorLimit }, (_, n) => fake(`young${n}`, 'asked'));
  const full = await request(s.port, { route: '/', agent: false });
  assert.strictEqual(full.status, 503);
  assert.match(full.json.error[0].message, new RegExp(`^no place for a new connection: all ${places} places and the lobby's ${seats} seats `
    + `and its door are taken, each for less than ${LIMITS.answerStall / 1000} s$`));
  young.forEach((one) => one.destroy());
  // Every seat taken: a head that never ends, a silent one, then requests waiting.
  const head = fake('head', 'head');
  const silent = fake('silent', 'silent');
  for (let n = 0; n < seats - 2; n += 1) fake(`seat${n}`, 'asked');
  assert.strictEqual(app.connections.lobby.size, seats);
  // Within their stall nobody gives a seat: the newcomer waits at the door, and its request is read.
  const early = ask();
  await early.lobby();
  assert.deepStrictEqual([head.destroyed, silent.destroyed, app.connections.lobby.size], [false, false, seats + 1]);
  // The door full too, every seat within its stall: the seat held longest by one that asked nothing goes.
  while (app.connections.lobby.size < app.connections.doorLimit) fake(`door${app.connections.lobby.size}`, 'asked');
  const pressed = ask();
  await pressed.lobby();
  assert.deepStrictEqual([head.destroyed, silent.destroyed], [true, false]);
  // Past the stall those that asked nothing go first, the longest held first, without a word but logged.
  s.advance(LIMITS.answerStall);
  const second = ask();
  await second.lobby();
  assert.strictEqual(silent.destroyed, true);
  assert.deepStrictEqual(logged.filter((line) => /closed for a newcomer/.test(line)), ['web server: 1 connection closed for a newcomer, '
    + 'the last: one that asked nothing in 0 s gave its seat, every seat and the door taken']);
  // None left that asked nothing: the seat held longest goes, its request answered 503 with why.
  const fourth = ask();
  await fourth.lobby();
  assert.strictEqual(status('seat0'), 'HTTP/1.1 503 Service Unavailable');
  assert.match(told.get('seat0') || '', /no place for a new connection: its seat in the lobby, held 2 s, given to a newcomer/);
  // Their wait ends: 503 with what held the places to those that asked,
  // 408 to part of a head, nothing to one that sent nothing.
  for (const one of fakes.filter((f) => /^(seat|door)/.test(f.name))) one.destroy();
  const [lateHead, lateSilent] = [fake('lateHead', 'head'), fake('lateSilent', 'silent')];
  s.advance(LIMITS.placeWaitMs);
  for (const newcomer of [early, pressed, second, fourth]) assert.strictEqual((await newcomer.answer).status, 503);
  assert.deepStrictEqual([lateHead.destroyed, status('lateHead'), lateSilent.destroyed, told.has('lateSilent')],
    [true, 'HTTP/1.1 408 Request Timeout', true, false]);
  const { ended } = app.connections.stats();
  assert.deepStrictEqual([ended.evicted, ended.head, ended.waiting], [2, 1, 1]);
  // The closing not said yet is said once a minute has passed.
  s.advance(60 * 1000);
  assert.match(logged.filter((line) => /closed for a newcomer/.test(line)).pop() || '',
    /^web server: 1 connection closed for a newcomer in the last 6\d s, the last: one that asked nothing in 2 s gave its seat in the lobby$/);
  fakes.forEach((one) => one.destroy());
  await s.counted(0);
});

test('connections: the stillest gives way first, a buffers\' fill is no move, a page\'s kept-alive connection goes last, and those that asked take a place before those that did not', async (t) => {
  const s = await clocked(t);
  const { app } = s;
  const { ask, fill, after, refill } = placesOf(s);
  // The one whose answer stopped first gives way first, whoever came first.
  const reading = fill(() => 'read');
  const [first, ...rest] = reading.readers;
  const last = rest[rest.length - 1];
  after(reading, 500);
  reading.readers = reading.readers.filter((fake) => fake !== last);
  after(reading, 500);
  reading.readers = reading.readers.filter((fake) => fake !== first);
  after(reading, LIMITS.answerStall);
  for (const expected of [last, first]) {
    // Its place given up as soon as its request is read.
    assert.strictEqual((await ask().answer).status, 200);
    assert.strictEqual(reading.closed[reading.closed.length - 1], expected.name);
    refill(reading, `again${expected.name}`);
  }
  reading.done();
  // An answer the system took into its buffers after the device's wait:
  // still from the last look that found nothing waiting, not from the look
  // that first saw the fill.
  const asking = fill(() => 'asking');
  const [late] = asking.fakes;
  after(asking, 1000);
  writtenTo(late);
  after(asking, LIMITS.answerStall / 2);
  const newcomer = ask();
  await newcomer.lobby();
  assert.deepStrictEqual(asking.closed, []);
  after(asking, LIMITS.answerStall / 2);
  assert.deepStrictEqual(asking.closed, [late.name]);
  assert.strictEqual((await newcomer.answer).status, 200);
  asking.done();
  // A page's kept-alive connection, answered within its keep-alive, goes
  // after one that came later and has asked nothing past the stall.
  const kept = fill(() => 'asking');
  const [page, other] = kept.fakes;
  page.res.emit('close');
  after(kept, 1000);
  other.destroy();
  const silent = servedSocket(app, 'silent', false);
  kept.fakes.push(silent);
  silent.once('close', () => kept.closed.push(silent.name));
  after(kept, LIMITS.answerStall);
  assert.ok(LIMITS.answerStall + 1000 < LIMITS.idleMs);
  assert.strictEqual((await ask().answer).status, 200);
  assert.deepStrictEqual(kept.closed, [other.name, silent.name]);
  kept.done();
  // A place that comes free goes to a newcomer that asked, not to one that came before it with part of a head.
  const busy = fill(() => 'asking');
  const partial = servedSocket(app, 'partial', false);
  const asked = ask();
  await asked.lobby();
  busy.fakes[0].destroy();
  // The place is settled at this turn's check phase.
  await new Promise((resolve) => setImmediate(resolve));
  assert.strictEqual(asked.seated(), true);
  assert.strictEqual(app.connections.open.get(/** @type {any} */ (partial))?.seated, false);
  assert.strictEqual((await asked.answer).status, 200);
  partial.destroy();
  busy.done();
  await s.counted(0);
});
