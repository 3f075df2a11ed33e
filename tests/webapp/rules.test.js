// The server's limits table (lib/limits.js): every row names its test, and
// the rows whose test is here have it on a clock the test moves: the
// answers' room on its own (connections the test describes), what counts
// as reading on the real connection records, and the uploads' room.

import test from 'node:test';
import assert from 'node:assert';
import fs from 'node:fs';
import path from 'node:path';
import { EventEmitter } from 'node:events';
import { PassThrough } from 'node:stream';
import { fileURLToPath } from 'node:url';
import { TABLE, LIMITS } from '../../webapp/src/server/lib/limits.js';
import { AnswerRoom, REAL_TIMERS } from '../../webapp/src/server/lib/answerroom.js';
import { Connections } from '../../webapp/src/server/lib/connections.js';
import { PageCache } from '../../webapp/src/server/lib/files.js';
import { FILE_BYTES, Uploads } from '../../webapp/src/server/lib/upload.js';
import { setup } from './app_fixture.js';
import { connection } from './raw_http.js';
import { answersOf } from './raw_http.js';
import { request } from './http_request.js';
import { FakeClock } from './fake_clock.js';

const here = path.dirname(fileURLToPath(import.meta.url));
const MB = 1 << 20;
const BIG = 'DeviceObject/system/@props/big';

test('the table: every row names a test that exists, every test of this file is a row\'s', () => {
  const titles = (/** @type {string} */ file) => {
    const text = fs.readFileSync(path.join(here, file), 'utf8');
    return new Set([...text.matchAll(/^\s*test\((['"`])((?:\\.|(?!\1).)*)\1/gm)].map((m) => m[2].replace(/\\(.)/g, '$1')));
  };
  for (const [name, row] of Object.entries(TABLE)) {
    const [file, title] = row.test.split(/: (.*)/s);
    assert.ok(titles(file).has(title), `${name}: no test "${title}" in ${file}`);
    assert.ok(row.value > 0 && row.rule && row.protects, name);
  }
  const named = new Set(Object.values(TABLE).map((row) => row.test));
  for (const title of titles('rules.test.js')) {
    if (title.startsWith('the table:')) continue;
    assert.ok(named.has('rules.test.js: ' + title), `"${title}" is no row's test`);
  }
});

/**
 * A room of 32 MiB on a clock the test moves. Its connections are emitters
 * whose answer's progress the test sets: `since` the last time the system
 * took some of it, `read` whether its client has begun to read it, or no
 * progress while nothing of it is written. The device answers at once,
 * counting its reads.
 */
function room() {
  const clock = new FakeClock();
  /** @type {any[]} */
  const ended = [];
  const connections = {
    progress: (/** @type {any} */ s) => (s.since === undefined ? null : { stillMs: clock.now() - s.since, read: s.read }),
    crowdOut: (/** @type {any} */ s) => { ended.push(s.name); s.emit('close'); },
  };
  const r = new AnswerRoom(/** @type {any} */ (connections), { limit: 32 * MB, small: LIMITS.answerSmall,
    stallMs: LIMITS.answerStall, waitMs: LIMITS.answerWaitMs, timers: clock });
  const device = { reads: 0 };
  /**
   * @param {string} name
   * @param {{ since?: number, read?: boolean }} [progress]
   */
  const socket = (name, progress = {}) => Object.assign(new EventEmitter(), { name, read: false, ...progress });
  /**
   * A read and how it settled (read after `settle`).
   * @param {number} bytes
   * @param {any} s
   * @param {string | null} [key]
   */
  const take = (bytes, s, key = null) => {
    const state = { share: /** @type {any} */ (null), error: /** @type {any} */ (null), s };
    r.read(bytes, s, key, async () => {
      device.reads += 1;
      return /** @type {any} */ ({ bytes: Buffer.alloc(0) });
    }).then((a) => { state.share = a.share; }, (e) => { state.error = e; });
    return state;
  };
  const settle = async () => {
    for (let n = 0; n < 3; n += 1) await new Promise((resolve) => setImmediate(resolve));
  };
  /** @param {{ share: any, error: any }} state */
  const how = (state) => (state.share ? 'held' : state.error ? state.error.status : 'waiting');
  return { r, clock, ended, device, socket, take, settle, how };
}

test('answerRoom: large answers take room until their last byte is taken', async () => {
  const { r, socket, take, settle, how } = room();
  let emptied = 0;
  r.onEmpty = () => { emptied += 1; };
  // Being read: never ended for another.
  const reading = (/** @type {string} */ name) => socket(name, { since: 0, read: true });
  const held = [1, 2, 3].map((n) => take(10 * MB, reading(`r${n}`)));
  await settle();
  assert.deepStrictEqual(held.map(how), ['held', 'held', 'held']);
  assert.strictEqual(r.used, 30 * MB);
  const fourth = take(10 * MB, reading('r4'));
  await settle();
  assert.strictEqual(how(fourth), 'waiting');
  // The last byte of one taken: the fourth has its room.
  held[0].share.give();
  held[0].share.give();
  await settle();
  assert.strictEqual(how(fourth), 'held');
  assert.strictEqual(r.used, 30 * MB);
  // An answer larger than its read expected holds what it is; one given holds nothing more.
  held[1].share.atLeast(16 * MB);
  assert.strictEqual(r.used, 36 * MB);
  held[0].share.atLeast(16 * MB);
  assert.strictEqual(r.used, 36 * MB);
  for (const state of [held[1], held[2], fourth]) state.share.give();
  assert.deepStrictEqual({ used: r.used, emptied, ...r.stats() },
    { used: 0, emptied: 1, bytes: 0, answers: 0, waiting: 0, waited: 1, refused: 0, ended: 0 });
});

test('answerSmall: small answers never wait', async () => {
  const { r, socket, take, settle, how } = room();
  const full = [take(20 * MB, socket('a', { since: 0, read: true })), take(12 * MB, socket('b', { since: 0, read: true }))];
  const waiting = take(1 * MB, socket('c'));
  await settle();
  assert.deepStrictEqual([...full, waiting].map(how), ['held', 'held', 'waiting']);
  // However full the room and whoever waits, a small answer goes at once and counts nothing.
  const small = take(LIMITS.answerSmall, socket('d'));
  await settle();
  assert.strictEqual(how(small), 'held');
  assert.strictEqual(r.used, 32 * MB);
  // One that came larger than small holds what it came as.
  small.share.atLeast(2 * LIMITS.answerSmall);
  assert.strictEqual(r.used, 32 * MB + 2 * LIMITS.answerSmall);
  small.share.give();
  assert.strictEqual(r.used, 32 * MB);
  const tiny = take(100, socket('e'));
  await settle();
  tiny.share.atLeast(1000);
  tiny.share.give();
  assert.strictEqual(r.used, 32 * MB);
});

test('answerStall: answers nobody reads make room after their stall', async () => {
  const { r, clock, ended, socket, take, settle, how } = room();
  const t0 = clock.now();
  // Three answers written, the system taking none since: a, then b 300 ms later;
  // c is read by its client; d waits for the device (nothing written).
  const a = take(10 * MB, socket('a', { since: t0 }));
  const b = take(10 * MB, socket('b', { since: t0 + 300 }));
  const c = take(6 * MB, socket('c', { since: t0, read: true }));
  const d = take(6 * MB, socket('d'));
  await settle();
  assert.deepStrictEqual([a, b, c, d].map(how), ['held', 'held', 'held', 'held']);
  // A read of 10 MiB: no room, and nothing has stood its time yet.
  const e = take(10 * MB, socket('e', { since: t0 }));
  clock.advance(LIMITS.answerStall - 1);
  await settle();
  assert.strictEqual(how(e), 'waiting');
  assert.deepStrictEqual(ended, []);
  // At a's stall, a alone is ended: as many as make the room, the longest still first.
  clock.advance(1);
  await settle();
  assert.strictEqual(how(e), 'held');
  assert.deepStrictEqual(ended, ['a']);
  assert.strictEqual(r.used, 32 * MB);
  // Another 10 MiB: it waits for b's stall; c is read and d not written: neither is ever ended for it.
  e.s.read = true;
  const f = take(10 * MB, socket('f'));
  clock.advance(299);
  await settle();
  assert.strictEqual(how(f), 'waiting');
  clock.advance(1);
  await settle();
  assert.strictEqual(how(f), 'held');
  assert.deepStrictEqual(ended, ['a', 'b']);
  const g = take(10 * MB, socket('g'));
  clock.advance(LIMITS.answerWaitMs);
  await settle();
  assert.strictEqual(how(g), 503);
  assert.deepStrictEqual(ended, ['a', 'b']);
  assert.deepStrictEqual(r.stats(), { bytes: 32 * MB, answers: 4, waiting: 0, waited: 2, refused: 1, ended: 2 });
  // A read that finds an answer past its stall: that one is ended at the look
  // that follows (after the turn's I/O is taken), never in the midst of the
  // read's own, when takes of the same turn may not be seen yet.
  Object.assign(e.s, { read: false, since: clock.now() - LIMITS.answerStall });
  const h = take(10 * MB, socket('h'));
  await settle();
  assert.strictEqual(how(h), 'waiting');
  assert.deepStrictEqual(ended, ['a', 'b']);
  clock.advance(0);
  await settle();
  assert.strictEqual(how(h), 'held');
  assert.deepStrictEqual(ended, ['a', 'b', 'e']);
  // The real timers run a look after the turn's I/O: one cleared once its
  // time has come, before that, does not run.
  let ran = 0;
  const look = REAL_TIMERS.set(() => { ran += 1; }, 0);
  const cleared = new Promise((resolve) => { setTimeout(() => { REAL_TIMERS.clear(look); resolve(undefined); }, 0); });
  // Both fall due before the loop next runs its timers: they run in the
  // order they were set, in one turn, before its immediates.
  for (const end = Date.now() + 20; Date.now() < end;) { /* the worker busy */ }
  await cleared;
  await new Promise((resolve) => setImmediate(resolve));
  assert.strictEqual(ran, 0);
});

test('answerWaitMs: a read waits for room in the order they came, reads of one item together, then 503', async () => {
  const { r, clock, device, socket, take, settle, how } = room();
  const held = [take(16 * MB, socket('a', { since: 0, read: true })), take(16 * MB, socket('b', { since: 0, read: true }))];
  await settle();
  const first = take(10 * MB, socket('w1'), 'DeviceObject/one');
  clock.advance(100);
  const second = take(10 * MB, socket('w2'), 'DeviceObject/two');
  clock.advance(100);
  const leaving = take(10 * MB, socket('w3'), 'DeviceObject/three');
  // Another read of the first item waits with it.
  const again = take(10 * MB, socket('w4'), 'DeviceObject/one');
  await settle();
  assert.deepStrictEqual([first, second, leaving, again].map(how), ['waiting', 'waiting', 'waiting', 'waiting']);
  assert.strictEqual(r.stats().waiting, 4);
  // One whose connection closes leaves.
  leaving.s.emit('close');
  await settle();
  assert.strictEqual(how(leaving), 503);
  // Room for one answer: the first item's, read once from the device, held once for both its reads.
  const reads = device.reads;
  held[0].share.give();
  // Handed on one a turn: its first writes go out before the next is handed on.
  await new Promise((resolve) => setImmediate(resolve));
  assert.deepStrictEqual([first, again].map(how), ['held', 'waiting']);
  await settle();
  assert.deepStrictEqual([first, second, again].map(how), ['held', 'waiting', 'held']);
  assert.strictEqual(device.reads, reads + 1);
  assert.strictEqual(r.used, 26 * MB);
  first.share.give();
  assert.strictEqual(r.used, 26 * MB);
  // The second is refused at its time, not before, saying when to ask again; the device was not asked.
  clock.advance(LIMITS.answerWaitMs - 100 - 1);
  await settle();
  assert.strictEqual(how(second), 'waiting');
  clock.advance(1);
  await settle();
  assert.strictEqual(how(second), 503);
  assert.match(second.error.message, /too many answers waiting to be sent/);
  assert.deepStrictEqual(second.error.headers, { 'Retry-After': String(LIMITS.answerWaitMs / 1000) });
  assert.strictEqual(device.reads, reads + 1);
  again.share.give();
  assert.strictEqual(r.used, 16 * MB);
  assert.strictEqual(r.stats().waiting, 0);
  assert.strictEqual(clock.timers.size, 0);
});

/**
 * A socket as the connections see it: what was written, what waits in the process.
 */
function fakeSocket() {
  return Object.assign(new EventEmitter(), { bytesWritten: 0, writableLength: 0, bytesRead: 100, destroyed: false,
    setTimeout: () => {}, destroy() { this.destroyed = true; } });
}

test('answerFill: a take after the first one\'s time is reading', () => {
  const clock = new FakeClock();
  const connections = new Connections({ now: clock.now, log: () => {} });
  /** @param {number} firstLook when the first look comes after the answer is written */
  const served = (firstLook) => {
    const socket = fakeSocket();
    connections.add(/** @type {any} */ (socket));
    connections.begin(/** @type {any} */ ({ socket }), /** @type {any} */ (new EventEmitter()), () => {});
    const progress = () => connections.progress(/** @type {any} */ (socket));
    // Nothing written yet: no progress.
    assert.strictEqual(progress(), null);
    // The system takes the first 4 MB at once, 64 KiB wait in the process.
    socket.bytesWritten = 4 * MB;
    socket.writableLength = 64 << 10;
    clock.advance(firstLook);
    return { socket, progress };
  };
  // Looked at at once: the fill's tail, within its time, is no reading.
  const early = served(0);
  assert.deepStrictEqual(early.progress(), { stillMs: 0, read: false });
  clock.advance(100);
  early.socket.bytesWritten += 200 << 10;
  assert.deepStrictEqual(early.progress(), { stillMs: 0, read: false });
  clock.advance(LIMITS.answerFill);
  assert.deepStrictEqual(early.progress(), { stillMs: LIMITS.answerFill, read: false });
  // What the system takes after that is the client reading.
  clock.advance(300);
  early.socket.bytesWritten += 64 << 10;
  assert.deepStrictEqual(early.progress(), { stillMs: 0, read: true });
  // Looked at late: the whole fill seen at once, then nothing more: not read, standing still.
  const late = served(5000);
  assert.deepStrictEqual(late.progress(), { stillMs: 0, read: false });
  clock.advance(LIMITS.answerStall);
  assert.deepStrictEqual(late.progress(), { stillMs: LIMITS.answerStall, read: false });
  // Every byte taken: nothing waits, nothing stands still.
  late.socket.writableLength = 0;
  late.socket.bytesWritten = 4 * MB;
  clock.advance(10);
  assert.strictEqual(late.progress()?.stillMs, 0);
});

test('collectFrom: the memory of large answers collected once quiet', async (t) => {
  const clock = new FakeClock(Date.now());
  let collected = 0;
  const s = await setup(t, { [BIG]: 'g'.repeat(2 * MB) }, {}, {
    connectionOptions: { now: clock.now }, answerRoom: { timers: clock }, collect: () => { collected += 1; }, collectFrom: MB });
  const route = '/api/get?path=' + encodeURIComponent(BIG);
  assert.strictEqual((await request(s.port, { route, agent: false })).status, 200);
  await until(() => s.app.answers.used === 0, 'the answer gone');
  // Quiet for less than its time, a read meanwhile: nothing collected until the quiet after it.
  clock.advance(LIMITS.collectQuietMs - 1);
  assert.strictEqual(collected, 0);
  const small = await request(s.port, { route: '/api/get?path=DeviceObject/system/@props/label', agent: false });
  assert.strictEqual(small.status, 200);
  clock.advance(1);
  assert.strictEqual(collected, 0);
  clock.advance(LIMITS.collectQuietMs);
  assert.strictEqual(collected, 1);
  clock.advance(10 * LIMITS.collectQuietMs);
  assert.strictEqual(collected, 1);
});

/**
 * @param {() => boolean} check
 * @param {string} what
 */
async function until(check, what) {
  for (let n = 0; n < 2000 && !check(); n += 1) await new Promise((resolve) => setTimeout(resolve, 5));
  assert.ok(check(), what);
}

/**
 * Uploads of a bundle folder of their own on a clock the test moves.
 * @param {import('node:test').TestContext} t
 * @param {number} bytesLimit
 */
function uploadsOn(t, bytesLimit) {
  const bundle = fs.mkdtempSync(path.join(process.env.TMPDIR || '/tmp', 'uploads-'));
  t.after(() => fs.rmSync(bundle, { recursive: true, force: true }));
  const clock = new FakeClock(Date.now());
  const uploads = new Uploads(bundle, { now: clock.now, bytesLimit });
  /**
   * An upload of `size` bytes as the server hands it over.
   * @param {number} size
   * @param {string} [kind]
   */
  const store = (size, kind = 'still') => {
    /** @type {any} */
    const req = new PassThrough();
    req.headers = { 'content-length': String(size), 'x-file-name': 'f.bin' };
    req.complete = true;
    const stored = uploads.store(req, kind);
    req.end(Buffer.alloc(size));
    return stored;
  };
  return { bundle, clock, uploads, store };
}

test('uploadRoom: the uploads\' room counts bytes, never how many', async (t) => {
  const { store } = uploadsOn(t, 2 * MB);
  // A hundred small uploads, each counted as what a file takes at least: the next still is stored.
  for (let n = 0; n < 100; n += 1) await store(128, 'edid');
  await store(MB);
  await store(128, 'edid');
  // Past the bytes: refused, and room again once one goes.
  const over = await store(MB).then(() => 200, (e) => e.status);
  assert.strictEqual(over, 503);
  assert.ok(100 * FILE_BYTES + MB + FILE_BYTES <= 2 * MB);
});

test('uploadLifetimeMs: an upload nobody imported is removed after its time', async (t) => {
  const { bundle, clock, uploads, store } = uploadsOn(t, 2 * MB);
  const first = await store(MB);
  const born = fs.statSync(path.join(bundle, first)).mtimeMs;
  clock.at = born + LIMITS.uploadLifetimeMs - 1;
  const second = await store(MB - FILE_BYTES + 1);
  assert.strictEqual(await store(FILE_BYTES).then(() => 200, (e) => e.status), 503);
  // At the first one's time it goes, and makes room; the second stays.
  clock.at = born + LIMITS.uploadLifetimeMs;
  await store(FILE_BYTES);
  assert.ok(!fs.existsSync(path.join(bundle, first)));
  assert.ok(fs.existsSync(path.join(bundle, second)));
  await uploads.clear();
  assert.ok(!fs.existsSync(path.join(bundle, 'uploads')));
});

test('discard: a refused body is read and dropped, a larger one closes', async (t) => {
  const s = await setup(t);
  const bad = (/** @type {number} */ length) => `POST /api/replace HTTP/1.1\r\nHost: elsewhere:${s.port}\r\n`
    + `Content-Length: ${length}\r\n\r\n` + 'x'.repeat(length);
  const next = `GET /api/get?path=DeviceObject/system/@props/label HTTP/1.1\r\nHost: 127.0.0.1:${s.port}\r\nConnection: close\r\n\r\n`;
  // Within the bound: refused, its body read and dropped, the next request answered on the connection.
  const kept = connection(s.port);
  await kept.send(bad(LIMITS.discard) + next);
  assert.deepStrictEqual(answersOf(await kept.closed()).map((a) => a.status), [403, 200]);
  // Past it: refused, and the connection ends with the answer.
  const closed = connection(s.port);
  await closed.send(`POST /api/replace HTTP/1.1\r\nHost: elsewhere:${s.port}\r\nContent-Length: ${LIMITS.discard + 1}\r\n\r\nxx`);
  const answers = answersOf(await closed.closed());
  assert.deepStrictEqual(answers.map((a) => a.status), [403]);
  assert.strictEqual(answers[0].headers.connection, 'close');
});

test('pageCache: the pages kept are bounded in bytes', async (t) => {
  const folder = fs.mkdtempSync(path.join(process.env.TMPDIR || '/tmp', 'pages-'));
  t.after(() => fs.rmSync(folder, { recursive: true, force: true }));
  const cache = new PageCache(3000);
  for (let n = 0; n < 10; n += 1) {
    const file = path.join(folder, `p${n}.html`);
    fs.writeFileSync(file, 'p'.repeat(1000));
    const handle = await fs.promises.open(file);
    try {
      await cache.entry({ handle, stat: await handle.stat(), real: file });
    } finally {
      await handle.close();
    }
    assert.ok(cache.bytes <= 3000 && cache.entries.size <= 3, `after ${n + 1}: ${cache.bytes} bytes`);
  }
  assert.strictEqual(LIMITS.pageCache, new PageCache().limit);
});
