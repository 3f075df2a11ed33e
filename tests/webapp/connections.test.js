// The connections a worker serves, against a fake bridge and a clock the
// test moves: every one uncounted once however it leaves, the idle, head,
// body and answer time-outs (a stalled upload gives its place back), and
// places given so that connections that wait cannot take every one.

import test from 'node:test';
import assert from 'node:assert';
import fs from 'node:fs';
import net from 'node:net';
import path from 'node:path';
import { setup, events, P } from './app_fixture.js';
import { request } from './http_request.js';
import { answersOf, connection, requestText } from './raw_http.js';
import { until } from './server_process.js';

const LABEL = 'DeviceObject/system/@props/label';
const LIMITS = { idleMs: 5000, headMs: 10000, bodyMs: 30000, bodyMinRate: 1000, answerMs: 30000 };

/**
 * The app with a clock the test moves and `limit` places.
 * @param {import('node:test').TestContext} t
 * @param {object} [more] app options
 * @param {number} [limit]
 */
async function clocked(t, more = {}, limit = 8) {
  const clock = { now: 1e6 };
  const s = await setup(t, {}, {}, { connectionOptions: { ...LIMITS, limit, now: () => clock.now }, ...more });
  /** @param {number} ms */
  const advance = (ms) => {
    clock.now += ms;
    s.app.connections.check();
  };
  const counted = (/** @type {number} */ n) => until(() => s.app.connections.count === n,
    `${n} connections counted (${s.app.connections.count} are)`, () => JSON.stringify(s.app.connections.stats()));
  return { ...s, clock, advance, counted };
}

/** @param {ReturnType<typeof connection>} conn */
const seen = (conn) => until(() => conn.socket.readyState === 'open', 'the connection', () => '');

test('every connection is uncounted once, however it leaves', async (t) => {
  const s = await clocked(t);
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
    ['timed out', async () => {
      const conn = connection(s.port);
      await seen(conn);
      await s.counted(1);
      s.advance(LIMITS.idleMs);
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
  // Handed over to another process: uncounted here once (its close later counts nothing).
  const moved = await clocked(t, { moveStream: (/** @type {import('node:http').IncomingMessage} */ req) => {
    setImmediate(() => req.socket.destroy());
  } });
  for (let i = 0; i < 20; i += 1) {
    const stream = connection(moved.port);
    await stream.send(requestText(moved.port, 'GET', '/api/events?path=' + encodeURIComponent(LABEL)));
    await stream.closed();
  }
  await moved.counted(0);
  assert.strictEqual(moved.app.connections.stats().waiting, 0);
});

test('time-outs: idle, head, body and answer, each from its own start', async (t) => {
  const s = await clocked(t);
  const timedOut = (/** @type {string} */ text) => answersOf(text).map((a) => a.status);
  // Idle: nothing sent since it came, or since its last answer.
  const idle = connection(s.port);
  await seen(idle);
  await s.counted(1);
  s.advance(LIMITS.idleMs - 1);
  assert.strictEqual(idle.ended, false);
  s.advance(1);
  assert.strictEqual(await idle.closed(), '');
  const kept = connection(s.port);
  await kept.send(requestText(s.port, 'GET', '/api/get?path=' + encodeURIComponent(LABEL)));
  await kept.until((text) => answersOf(text).length === 1, 'the answer');
  s.advance(LIMITS.idleMs - 1);
  await kept.send(requestText(s.port, 'GET', '/api/get?path=' + encodeURIComponent(LABEL)));
  await kept.until((text) => answersOf(text).length === 2, 'the second answer on the kept connection');
  s.advance(LIMITS.idleMs - 1);
  assert.strictEqual(kept.ended, false);
  s.advance(1);
  await kept.closed();
  // Head: half of it came; it has its own time from then.
  const head = connection(s.port);
  await head.send(`GET /api/get?path=${LABEL} HTTP/1.1\r\nHost: 127.0.0.1:${s.port}\r\n`);
  await until(() => [...s.app.connections.open.values()].some((c) => c.socket.bytesRead > 0), 'the half head read',
    () => '');
  s.advance(LIMITS.idleMs);
  assert.strictEqual(head.ended, false, 'a head under way is not idle');
  s.advance(LIMITS.headMs - 1);
  assert.strictEqual(head.ended, false);
  s.advance(LIMITS.idleMs);
  assert.deepStrictEqual(timedOut(await head.closed()), [408]);
  // Body: one that stops, and one that comes too slowly.
  for (const drip of [false, true]) {
    const body = connection(s.port);
    await body.send(`POST /api/replace HTTP/1.1\r\nHost: 127.0.0.1:${s.port}\r\nContent-Length: 100000\r\n\r\n{"path":`);
    await until(() => [...s.app.connections.open.values()].some((c) => c.requests.length === 1), 'the head read',
      () => '');
    for (let ms = 0; ms < LIMITS.bodyMs - 1000; ms += 1000) {
      if (drip) {
        const before = [...s.app.connections.open.values()][0].socket.bytesRead;
        await body.send('"');
        await until(() => [...s.app.connections.open.values()][0].socket.bytesRead > before, 'the drop', () => '');
      }
      s.advance(1000);
      assert.strictEqual(body.ended, false, `${drip ? 'a drip' : 'a pause'} of ${ms + 1000} ms`);
    }
    s.advance(1000);
    assert.deepStrictEqual(timedOut(await body.closed()), [408], drip ? 'a drip' : 'a pause');
  }
  // Answer: a client that takes none of a large download.
  fs.mkdirSync(path.join(s.dist, 'storage'), { recursive: true });
  fs.writeFileSync(path.join(s.dist, 'storage', 'big.bin'), Buffer.alloc(64 << 20));
  const slow = net.connect({ port: s.port, host: '127.0.0.1' });
  slow.on('error', () => {});
  slow.write(requestText(s.port, 'GET', '/files/dist/storage/big.bin'));
  slow.pause();
  await until(() => [...s.app.connections.open.values()].some((c) => c.socket.writableLength > 0),
    'the server\'s sending held up', () => '');
  // A check sees what was sent before it was held up.
  s.advance(0);
  s.advance(LIMITS.answerMs - 1);
  assert.strictEqual(s.app.connections.count, 1);
  s.advance(1);
  await s.counted(0);
  slow.destroy();
  // An event stream that reads waits for no time-out.
  const stream = events(s.port, [LABEL]);
  await stream.until((e) => e.event === 'device');
  for (let i = 0; i < 10; i += 1) s.advance(LIMITS.answerMs);
  assert.strictEqual(stream.ended, false);
  s.bridge.change(LABEL, 'LATER');
  await stream.until((e) => e.event === 'change' && e.data.value === 'LATER');
  stream.close();
  assert.deepStrictEqual(s.app.connections.stats().ended, { evicted: 0, refused: 0, idle: 2, head: 1, body: 2, answer: 1 });
});

test('a stalled upload gives its place back at its time-out', async (t) => {
  const s = await clocked(t, { uploadOptions: { countLimit: 1 } });
  const stalled = connection(s.port);
  await stalled.send(`POST /api/upload?kind=edid HTTP/1.1\r\nHost: 127.0.0.1:${s.port}\r\nContent-Length: 1000\r\n\r\nxx`);
  await until(() => fs.existsSync(path.join(s.bundle, 'uploads', 'edid')), 'the upload received', () => '');
  const refused = await request(s.port, { method: 'POST', route: '/api/upload?kind=edid', body: 'e' });
  assert.strictEqual(refused.status, 503);
  s.advance(LIMITS.bodyMs);
  assert.deepStrictEqual(answersOf(await stalled.closed()).map((a) => a.status), [408]);
  await until(() => fs.readdirSync(path.join(s.bundle, 'uploads', 'edid')).length === 0, 'the stalled upload removed',
    () => '');
  const stored = await request(s.port, { method: 'POST', route: '/api/upload?kind=edid', body: 'e' });
  assert.strictEqual(stored.status, 200, stored.text);
});

test('places: a new connection takes that of the longest waiting; requests being served keep theirs', async (t) => {
  const s = await clocked(t, {}, 8);
  const waiting = Array.from({ length: 8 }, () => connection(s.port));
  await s.counted(8);
  // The first that waits for its next request gives its place.
  const answer = await request(s.port, { route: '/api/get?path=' + encodeURIComponent(LABEL), agent: false });
  assert.strictEqual(answer.status, 200);
  await waiting[0].closed();
  assert.deepStrictEqual(waiting.map((c) => c.ended), [true, false, false, false, false, false, false, false]);
  for (const conn of waiting) conn.close();
  await s.counted(0);
  // Eight requests being served: a ninth connection is closed, the eight answered.
  s.bridge.held = [];
  const busy = Array.from({ length: 8 }, () => request(s.port, { route: '/api/get?path=' + encodeURIComponent(P + '/lock'),
    agent: false }));
  await until(() => s.bridge.held !== null && s.bridge.held.length === 8, 'eight reads at the device', () => '');
  const ninth = connection(s.port);
  await ninth.closed();
  s.bridge.release();
  assert.deepStrictEqual((await Promise.all(busy)).map((a) => a.status), Array(8).fill(200));
  assert.deepStrictEqual(s.app.connections.stats().ended, { evicted: 1, refused: 1, idle: 0, head: 0, body: 0, answer: 0 });
});
