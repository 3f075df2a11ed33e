// The server's limits table (lib/limits.js): every row names its test, and
// the rows whose test is here have it on a clock the test moves: the
// answers' room on its own (connections the test describes), what counts
// as reading on the real connection records, and the uploads' room.

import assert from 'node:assert';
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { TABLE, LIMITS, NOT_BOUNDS, KINDS } from '../../webapp/src/server/lib/limits.js';
import { REAL_TIMERS } from '../../webapp/src/server/lib/answerroom.js';
import { leaveUploadRoom, servedSocket, setup, takes, writtenTo } from './app_fixture.js';
import { connection } from './raw_http.js';
import { answersOf } from './raw_http.js';
import { request } from './http_request.js';
import { FakeClock } from './fake_clock.js';
import { boundedTest as test } from './server_process.js';

const here = path.dirname(fileURLToPath(import.meta.url));
const MB = 1 << 20;

/**
 * The top-level tests of a file of this folder: their titles and bodies.
 * @param {string} file
 * @returns {Map<string, string>}
 */
function testsOf(file) {
  const text = fs.readFileSync(path.join(here, file), 'utf8');
  const starts = [...text.matchAll(/^test\((['"`])((?:\\.|(?!\1).)*)\1/gm)];
  return new Map(starts.map((m, n) => [m[2].replace(/\\(.)/g, '$1'),
    text.slice(/** @type {number} */ (m.index), n + 1 < starts.length ? starts[n + 1].index : text.length)]));
}

const SERVER = path.join(here, '..', '..', 'webapp', 'src', 'server');
/** The server's code: file -> text. */
const serverFiles = () => new Map(fs.readdirSync(SERVER, { recursive: true }).map(String).filter((f) => f.endsWith('.js'))
  .map((file) => [file, fs.readFileSync(path.join(SERVER, file), 'utf8')]));

/**
 * Every number the server's code names: its constants (NAME = a number)
 * and its defaults (name = a number) other than 0 and 1, as name -> files.
 */
function namedNumbers() {
  /** @type {Map<string, string[]>} */
  const found = new Map();
  const add = (/** @type {string} */ name, /** @type {string} */ file) => found.set(name, [...(found.get(name) || []), file]);
  for (const [file, text] of serverFiles()) {
    for (const m of text.matchAll(/^const ([A-Z][A-Z0-9_]*) = ([^;]+);$/gm)) if (/^[\d\s*<+()_.-]+$/.test(m[2])) add(m[1], file);
    for (const m of text.matchAll(/\b([a-z][A-Za-z0-9]*) = (\d[\d_]*(?:\s*(?:<<|\*)\s*\d+)*)(?=\s*[,})])/g)) {
      if (m[2] !== '0' && m[2] !== '1') add(m[1], file);
    }
  }
  return found;
}

// What refuses, ends or drops something: a constant read within two lines of one is a bound.
const REFUSES = /\b(throw|HttpError|destroy|resetAndDestroy|kill)\b|\.slice\(0, [A-Z]/;

/**
 * Where a constant of the server (NAME) is read within two lines of a
 * refusal, an end or a drop: "file:line" each.
 * @param {string} name
 */
function readWhereRefused(name) {
  /** @type {string[]} */
  const found = [];
  for (const [file, text] of serverFiles()) {
    if (file.endsWith('limits.js')) continue;
    const lines = text.split('\n');
    lines.forEach((line, n) => {
      if (!new RegExp(`\\b${name}\\b`).test(line) || /^\s*(\/\/|\*|const )/.test(line)) return;
      if (REFUSES.test(lines.slice(n, n + 3).join('\n'))) found.push(`${file}:${n + 1}`);
    });
  }
  return found;
}

/**
 * What is wrong with the numbers the table does not hold: one the server
 * names that is neither a row nor in NOT_BOUNDS, one NOT_BOUNDS names that
 * the server no longer has or gives no kind of KINDS, and one read where
 * something is refused, ended or dropped that does not only say how.
 */
function notBoundsWrong() {
  /** @type {string[]} */
  const wrong = [];
  const numbers = namedNumbers();
  for (const [name, where] of numbers) {
    if (!Object.prototype.hasOwnProperty.call(NOT_BOUNDS, name)) {
      wrong.push(`${name} (${where.join(', ')}): a bound (a row of the table, its value read from LIMITS) or none (NOT_BOUNDS, saying what it is)`);
    }
  }
  for (const [name, [kind, what]] of Object.entries(NOT_BOUNDS)) {
    if (!numbers.has(name)) wrong.push(`NOT_BOUNDS names ${name}, which the server no longer has`);
    if (!Object.prototype.hasOwnProperty.call(KINDS, kind) || !what) wrong.push(`${name}: no kind of KINDS, or no words`);
    const refused = /^[A-Z]/.test(name) && kind !== 'said' && kind !== 'status' ? readWhereRefused(name) : [];
    if (refused.length > 0) wrong.push(`${name} (${kind}): read where something is refused, ended or dropped (${refused.join(', ')}): a row of the table`);
  }
  return wrong;
}

test('the table: every row\'s test exists and reads its value from the table; every other number of the server is of a kind that bounds nothing, none read where something is refused', () => {
  /** @type {string[]} */
  const wrong = [];
  /** @type {Map<string, Map<string, string>>} */
  const files = new Map();
  const testsIn = (/** @type {string} */ file) => {
    if (!files.has(file)) files.set(file, fs.existsSync(path.join(here, file)) ? testsOf(file) : new Map());
    return /** @type {Map<string, string>} */ (files.get(file));
  };
  for (const [name, row] of Object.entries(TABLE)) {
    const [file, title] = row.test.split(/: (.*)/s);
    const body = testsIn(file).get(title);
    if (body === undefined) wrong.push(`${name}: no test "${title}" in ${file}`);
    else if (!new RegExp(`\\bLIMITS\\.${name}\\b`).test(body)) wrong.push(`${name}: its test does not read LIMITS.${name}`);
    if (!(row.value > 0 && row.rule && row.protects)) wrong.push(`${name}: no value, rule or what it protects`);
    // Its words name other rows, never their numbers.
    if (/\b\d+(\.\d+)? ?(KiB|MiB|GiB|kB|MB|ms|s|minutes?|hours?)\b/.test(row.rule)) wrong.push(`${name}: a number in its words`);
  }
  const named = new Set(Object.values(TABLE).map((row) => row.test));
  for (const title of testsIn('rules.test.js').keys()) {
    if (!title.startsWith('the table:') && !named.has('rules.test.js: ' + title)) wrong.push(`"${title}" is no row's test`);
  }
  wrong.push(...notBoundsWrong());
  assert.deepStrictEqual(wrong, []);
});

/**
 * The answers' room of the app as createApp builds it, on a clock the test
 * moves. Its reads come from connections the test describes, each a fake
 * socket the app's own connections serve: `written(s)` has the system take
 * a part of its answer and leave the rest waiting, `taking(s)` has it take
 * more at each step of the clock (its client reads), `still(s)` nothing
 * more. The device answers at once, counting its reads.
 * @param {import('node:test').TestContext} t
 * @param {object} [appOptions]
 * @param {{ [path: string]: unknown }} [values] more leaves of the fake device
 */
async function appRoom(t, appOptions = {}, values = {}) {
  const clock = new FakeClock(Date.now());
  const s = await setup(t, values, {}, { connectionOptions: { now: clock.now }, answerRoom: { timers: clock }, ...appOptions });
  const { app } = s;
  /** @type {string[]} */
  const ended = [];
  const device = { reads: 0 };
  /** @type {Set<any>} sockets whose clients read */
  const takers = new Set();
  /** @param {string} name */
  const socket = (name) => {
    const fake = servedSocket(app, name);
    fake.once('close', () => ended.push(name));
    return fake;
  };
  /** @param {any} fake */
  const written = (fake) => {
    writtenTo(fake);
    takers.delete(fake);
  };
  /** @param {any} fake */
  const taking = (fake) => {
    if (fake.writableLength === 0) writtenTo(fake);
    takers.add(fake);
  };
  /** @param {any} fake */
  const still = (fake) => { takers.delete(fake); };
  /**
   * A read and how it settled (read after `settle`).
   * @param {number} bytes
   * @param {any} fake
   * @param {string | null} [key]
   */
  const take = (bytes, fake, key = null) => {
    const state = { share: /** @type {any} */ (null), error: /** @type {any} */ (null), s: fake };
    app.answers.read(bytes, fake, key, async () => {
      device.reads += 1;
      return /** @type {any} */ ({ bytes: Buffer.alloc(0) });
    }).then((a) => { state.share = a.share; }, (e) => { state.error = e; });
    return state;
  };
  const settle = async () => {
    for (let n = 0; n < 3; n += 1) await new Promise((resolve) => setImmediate(resolve));
  };
  // The clock moves on in steps of 100 ms at most, the readers' clients
  // reading at each; the room's looks that fall due run after each, and
  // the connections' check (once a second in the server).
  /** @param {number} ms */
  const advance = async (ms) => {
    let left = ms;
    do {
      const step = Math.min(left, 100);
      for (const fake of takers) takes(fake);
      clock.advance(step);
      app.connections.check();
      await settle();
      left -= step;
    } while (left > 0);
  };
  /** @param {{ share: any, error: any }} state */
  const how = (state) => (state.share ? 'held' : state.error ? state.error.status : 'waiting');
  // The room filled by reads of a quarter of it each, one a connection: the connections.
  const quarters = async (/** @type {string[]} */ names) => {
    const sockets = names.map(socket);
    const reads = sockets.map((fake) => take(LIMITS.answerRoom / 4, fake));
    await settle();
    assert.deepStrictEqual(reads.map(how), names.map(() => 'held'));
    return sockets;
  };
  return { ...s, room: app.answers, clock, ended, device, socket, written, taking, still, take, settle, advance, how, quarters };
}

test('answerRoom: large answers take room until their last byte is taken, and what they leave until collected', async (t) => {
  const { room, socket, taking, take, settle, how } = await appRoom(t);
  const ROOM = LIMITS.answerRoom;
  let emptied = 0;
  room.onEmpty = () => { emptied += 1; };
  // Four answers that fill the room to the byte, each being read: never ended for another.
  const held = ['r1', 'r2', 'r3', 'r4'].map((name) => {
    const s = socket(name);
    taking(s);
    return take(ROOM / 4, s);
  });
  await settle();
  assert.deepStrictEqual(held.map(how), ['held', 'held', 'held', 'held']);
  assert.strictEqual(room.used, ROOM);
  const fifth = take(LIMITS.answerSmall + 1, socket('r5'));
  await settle();
  assert.strictEqual(how(fifth), 'waiting');
  // The last byte of one taken: the fifth has its room.
  held[0].share.give();
  held[0].share.give();
  await settle();
  assert.strictEqual(how(fifth), 'held');
  const rest = 3 * (ROOM / 4) + LIMITS.answerSmall + 1;
  assert.strictEqual(room.used, rest);
  // An answer larger than its read expected holds what it is; one given holds nothing more.
  held[1].share.atLeast(ROOM / 2);
  assert.strictEqual(room.used, rest + ROOM / 4);
  held[0].share.atLeast(ROOM / 2);
  assert.strictEqual(room.used, rest + ROOM / 4);
  for (const state of [held[1], held[2], held[3], fifth]) state.share.give();
  assert.deepStrictEqual({ used: room.used, emptied, ...room.stats() },
    { used: 0, emptied: 1, bytes: 0, answers: 0, waiting: 0, waited: 1, refused: 0, ended: 0, outlasted: 0 });
  // Where the worker collects its garbage, what an answer leaves (what its
  // connection was not sent, a form kept for others) stays counted until then.
  {
    let collected = 0;
    let dropped = 0;
    const c = await appRoom(t, { collect: () => { collected += 1; } });
    const KiB = 1024;
    const four = ['a', 'b', 'c', 'd'].map((name) => {
      const s = c.socket(name);
      c.taking(s);
      return c.take(ROOM / 4, s);
    });
    await c.settle();
    // One sent a form of 1 KiB instead: the rest of its answer dropped, counted until collected.
    four[0].share.only(KiB);
    assert.deepStrictEqual({ used: c.room.used, ...c.room.memory() }, { used: ROOM, dropped: ROOM / 4 - KiB, kept: 0, collected: 0 });
    // A read that a collection would not make room for waits, nothing collected.
    const e = c.take(ROOM / 4, c.socket('e'));
    await c.settle();
    assert.deepStrictEqual([c.how(e), collected], ['waiting', 0]);
    // Another answer given: a collection makes the room, and is made.
    four[1].share.give();
    await c.settle();
    assert.deepStrictEqual([c.how(e), collected, c.room.used, c.room.memory().dropped], ['held', 1, 3 * (ROOM / 4) + KiB, 0]);
    // A form kept fills the room: a read waits, the form kept until the read has waited the stall.
    four[0].share.give();
    c.room.keep(ROOM / 4 - KiB, () => { dropped += 1; });
    assert.strictEqual(c.room.used, ROOM);
    const f = c.take(ROOM / 4 - KiB, c.socket('f'));
    await c.advance(LIMITS.answerStall - 200);
    assert.deepStrictEqual([c.how(f), dropped, c.room.memory().kept], ['waiting', 0, ROOM / 4 - KiB]);
    await c.advance(400);
    assert.deepStrictEqual([c.how(f), dropped, collected, c.room.memory()], ['held', 1, 2, { dropped: 0, kept: 0, collected: 2 }]);
    for (const state of [four[2], four[3], e, f]) state.share.give();
  }
});

test('answerSmall: small answers never wait', async (t) => {
  const SMALL = 'DeviceObject/system/@props/small';
  const { app, port, room, socket, taking, take, settle, how } = await appRoom(t, {}, { [SMALL]: 's'.repeat(LIMITS.answerSmall - 100) });
  const ROOM = LIMITS.answerRoom;
  const full = ['a', 'b'].map((name) => {
    const s = socket(name);
    taking(s);
    return take(ROOM / 2, s);
  });
  const waiting = take(LIMITS.answerSmall + 1, socket('c'));
  await settle();
  assert.deepStrictEqual([...full, waiting].map(how), ['held', 'held', 'waiting']);
  // However full the room and whoever waits, a small answer goes at once and counts nothing.
  const small = take(LIMITS.answerSmall, socket('d'));
  await settle();
  assert.strictEqual(how(small), 'held');
  assert.strictEqual(room.used, ROOM);
  // One that came larger than small holds what it came as.
  small.share.atLeast(2 * LIMITS.answerSmall);
  assert.strictEqual(room.used, ROOM + 2 * LIMITS.answerSmall);
  small.share.give();
  assert.strictEqual(room.used, ROOM);
  const tiny = take(100, socket('e'));
  await settle();
  tiny.share.atLeast(LIMITS.answerSmall);
  tiny.share.give();
  assert.strictEqual(room.used, ROOM);
  // Nor for a place: with every one held, a read of one is served at once, in the lobby.
  const route = '/api/get?path=' + encodeURIComponent(SMALL);
  assert.strictEqual((await request(port, { route, agent: false })).status, 200);
  while (app.connections.seated < app.connections.limit) socket('holder');
  const read = await request(port, { route, agent: false });
  assert.deepStrictEqual([read.status, read.json.value.length], [200, LIMITS.answerSmall - 100]);
  assert.strictEqual(app.connections.stats().ended.refused, 0);
});

test('answerStall: answers standing still make room after their stall, the longest still first, as many as make it', async (t) => {
  const { room, ended, socket, written, taking, still, take, settle, advance, how, quarters } = await appRoom(t);
  const ROOM = LIMITS.answerRoom;
  const quarter = ROOM / 4;
  // The room full: a and b written, the system taking none of them since
  // (b 300 ms after a); c is read by its client; d waits for the device.
  const [a, b, c, d] = await quarters(['a', 'b', 'c', 'd']);
  written(a);
  await advance(300);
  written(b);
  taking(c);
  // A read of half the room: it needs both a and b.
  const e = take(ROOM / 2, socket('e'));
  await advance(LIMITS.answerStall - 300 - 100);
  assert.strictEqual(how(e), 'waiting');
  // Past a's stall, a alone would not make the room: neither is ended.
  await advance(200);
  assert.strictEqual(how(e), 'waiting');
  assert.deepStrictEqual(ended, []);
  // Past b's, both go, a first; c, read, and d, not written, stay.
  await advance(300);
  assert.strictEqual(how(e), 'held');
  assert.deepStrictEqual(ended, ['a', 'b']);
  assert.strictEqual(room.used, ROOM);
  // Two answers past their stall at once, c's client having stopped first
  // (whatever it read before), then e's: a read of a quarter ends the
  // longest still alone, c, which makes its room.
  taking(e.s);
  await advance(100);
  still(c);
  await advance(100);
  still(e.s);
  await advance(LIMITS.answerStall + 100);
  const f = take(quarter, socket('f'));
  await advance(0);
  assert.strictEqual(how(f), 'held');
  assert.deepStrictEqual(ended, ['a', 'b', 'c']);
  // An answer that moves is not ended for another within answerLongMs, nor
  // one the device is still answering: a read waits.
  taking(e.s);
  const g = take(quarter, socket('g'));
  await advance(500);
  assert.strictEqual(how(g), 'waiting');
  assert.deepStrictEqual(ended, ['a', 'b', 'c']);
  assert.ok(!d.destroyed && !e.s.destroyed);
  g.s.destroy();
  await settle();
  ended.splice(ended.indexOf(/** @type {never} */ ('g')), 1);
  assert.deepStrictEqual(room.stats(), { bytes: ROOM, answers: 3, waiting: 0, waited: 2, refused: 0, ended: 3, outlasted: 0 });
  // A read that finds an answer past its stall: that one is ended at the look
  // that follows (after the turn's I/O is taken), never in the midst of the
  // read's own, when takes of the same turn may not be seen yet.
  still(e.s);
  await advance(LIMITS.answerStall);
  const h = take(quarter, socket('h'));
  await settle();
  assert.strictEqual(how(h), 'waiting');
  assert.deepStrictEqual(ended, ['a', 'b', 'c']);
  await advance(0);
  assert.strictEqual(how(h), 'held');
  assert.deepStrictEqual(ended, ['a', 'b', 'c', 'e']);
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

test('answerLongMs: when none stands still, the answers under way longest make room, never one under way less', async (t) => {
  const { room, ended, socket, taking, still, take, advance, how, quarters } = await appRoom(t);
  const ROOM = LIMITS.answerRoom;
  const quarter = ROOM / 4;
  // The room full of answers read steadily (slowly): a from the start, b and c
  // a second later, d the device has not given yet.
  const [a, b, c, d] = await quarters(['a', 'b', 'c', 'd']);
  taking(a);
  await advance(1000);
  taking(b);
  taking(c);
  // A read of half the room: it needs two of them.
  const e = take(ROOM / 2, socket('e'));
  assert.ok(LIMITS.answerLongMs + 1000 <= LIMITS.answerWaitMs);
  await advance(LIMITS.answerLongMs - 1000 - 100);
  assert.strictEqual(how(e), 'waiting');
  assert.deepStrictEqual(ended, []);
  // a past answerLongMs, b and c not yet: a alone does not make the room.
  await advance(200);
  assert.strictEqual(how(e), 'waiting');
  assert.deepStrictEqual(ended, []);
  // b and c past it too: a goes first, then b, the first to come of two alike.
  await advance(1000);
  assert.strictEqual(how(e), 'held');
  assert.deepStrictEqual(ended, ['a', 'b']);
  // One standing still goes before one under way longer: e stops, c reads on.
  taking(e.s);
  await advance(100);
  still(e.s);
  await advance(LIMITS.answerStall);
  const f = take(quarter, socket('f'));
  await advance(0);
  assert.strictEqual(how(f), 'held');
  assert.deepStrictEqual(ended, ['a', 'b', 'e']);
  assert.ok(!c.destroyed && !d.destroyed);
  assert.deepStrictEqual(room.stats(), { bytes: ROOM / 2 + quarter, answers: 3, waiting: 0, waited: 2, refused: 0, ended: 3, outlasted: 2 });
});

test('answerWaitMs: a read waits for room in the order they came, reads of one item together, then 503', async (t) => {
  /** @type {string[]} */
  const logged = [];
  const { room, clock, device, socket, take, settle, advance, how } = await appRoom(t, { log: (/** @type {string} */ line) => logged.push(line) });
  const ROOM = LIMITS.answerRoom;
  // The room held by answers the device has not given yet: none is ended for another.
  const held = ['a', 'b'].map((name) => take(ROOM / 2, socket(name)));
  await settle();
  const third = Math.floor(ROOM / 3);
  const first = take(third, socket('w1'), 'DeviceObject/one');
  await advance(100);
  const second = take(third, socket('w2'), 'DeviceObject/two');
  await advance(100);
  const leaving = take(third, socket('w3'), 'DeviceObject/three');
  // Another read of the first item waits with it.
  const again = take(third, socket('w4'), 'DeviceObject/one');
  await settle();
  assert.deepStrictEqual([first, second, leaving, again].map(how), ['waiting', 'waiting', 'waiting', 'waiting']);
  assert.strictEqual(room.stats().waiting, 4);
  // One whose connection closes leaves.
  leaving.s.destroy();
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
  assert.strictEqual(room.used, ROOM / 2 + third);
  first.share.give();
  assert.strictEqual(room.used, ROOM / 2 + third);
  // The second is refused at its time, not before, saying when to ask again; the device was not asked.
  await advance(LIMITS.answerWaitMs - 100 - 1);
  assert.strictEqual(how(second), 'waiting');
  await advance(1);
  assert.strictEqual(how(second), 503);
  assert.match(second.error.message, new RegExp(`^too many answers waiting to be sent: the answers held fill the room \\(\\d+ bytes of ${ROOM}\\) `
    + `and none stood still for ${LIMITS.answerStall / 1000} s nor was under way for ${LIMITS.answerLongMs / 1000} s within the ${LIMITS.answerWaitMs / 1000} s it waited$`));
  assert.deepStrictEqual(second.error.headers, { 'Retry-After': String(Math.ceil(LIMITS.answerWaitMs / 1000)) });
  // Said in the log, once a minute at most, with the count.
  assert.deepStrictEqual(logged.filter((line) => /large reads? refused/.test(line)).map((line) => line.slice(0, 87)),
    ['web server: 1 large read refused (503), the last: too many answers waiting to be sent: ']);
  assert.strictEqual(device.reads, reads + 1);
  again.share.give();
  assert.strictEqual(room.used, ROOM / 2);
  assert.strictEqual(room.stats().waiting, 0);
  assert.strictEqual(clock.timers.size, 0);
});

test('collectFrom: the memory of large answers collected once quiet', async (t) => {
  let collected = 0;
  const { app, port, room, clock, socket, take, settle } = await appRoom(t, { collect: () => { collected += 1; } });
  // Answers that never reached the threshold at once: nothing collected.
  const under = take(LIMITS.collectFrom - 1, socket('under'));
  await settle();
  under.share.give();
  clock.advance(10 * LIMITS.collectQuietMs);
  assert.strictEqual(collected, 0);
  assert.strictEqual(app.collectFrom, LIMITS.collectFrom);
  room.peak = 0;
  const large = take(LIMITS.collectFrom, socket('large'));
  await settle();
  large.share.give();
  // Quiet for less than its time, a read meanwhile: nothing collected until the quiet after it.
  clock.advance(LIMITS.collectQuietMs - 1);
  assert.strictEqual(collected, 0);
  const small = await request(port, { route: '/api/get?path=DeviceObject/system/@props/label', agent: false });
  assert.strictEqual(small.status, 200);
  clock.advance(1);
  assert.strictEqual(collected, 0);
  clock.advance(LIMITS.collectQuietMs);
  assert.strictEqual(collected, 1);
  clock.advance(10 * LIMITS.collectQuietMs);
  assert.strictEqual(collected, 1);
});


/**
 * The app's uploads on a clock the test moves, `left` bytes of their room
 * free: `store(size, kind)` uploads a file of `size` bytes, resolving with
 * its path or the status it was refused with.
 * @param {import('node:test').TestContext} t
 * @param {number} left
 */
async function appUploads(t, left) {
  const clock = new FakeClock(Date.now());
  const s = await setup(t, {}, {}, { uploadOptions: { now: clock.now } });
  const ledger = await leaveUploadRoom(s, left);
  /**
   * @param {number} size
   * @param {string} [kind]
   */
  const store = async (size, kind = 'still') => {
    const answer = await request(s.port, { method: 'POST', route: `/api/upload?kind=${kind}`, body: Buffer.alloc(size), agent: false,
      headers: { 'X-File-Name': 'f.bin' } });
    return answer.status === 200 ? answer.json.path : answer.status;
  };
  return { ...s, clock, ledger, uploads: s.app.uploads, store };
}

test('uploadRoom: the uploads\' room counts bytes, never how many', async (t) => {
  const F = LIMITS.uploadFileMin;
  const { ledger, store } = await appUploads(t, 2 * MB);
  assert.strictEqual(ledger.bytesLimit, LIMITS.uploadRoom);
  // A hundred small uploads, each counted as what a file takes at least: the next still is stored.
  for (let n = 0; n < 100; n += 1) assert.strictEqual(typeof await store(128, 'edid'), 'string');
  assert.strictEqual(typeof await store(2 * MB - 101 * F), 'string');
  assert.strictEqual(typeof await store(F, 'edid'), 'string');
  // The folder listed once for them all (at the room's own count, the test's): each upload counted as it is stored.
  assert.strictEqual(ledger.counts, 1);
  // Past the bytes: refused.
  assert.strictEqual(await store(1), 503);
});

test('uploadLifetimeMs: an upload nobody imported is removed after its time', async (t) => {
  const F = LIMITS.uploadFileMin;
  const { bundle, clock, ledger, uploads, store } = await appUploads(t, 2 * MB);
  const first = await store(MB);
  const born = fs.statSync(path.join(bundle, first)).mtimeMs;
  clock.at = born + LIMITS.uploadLifetimeMs - 1;
  const second = await store(MB - F + 1);
  assert.strictEqual(typeof second, 'string');
  // Refused: the folder counted again first (its last count is old), the first still young.
  assert.strictEqual(await store(F), 503);
  // At the first one's time, the next count of the folder (once a minute) removes it and makes room; the second stays.
  clock.at = born + LIMITS.uploadLifetimeMs;
  await ledger.count();
  assert.ok(!fs.existsSync(path.join(bundle, first)));
  assert.ok(fs.existsSync(path.join(bundle, second)));
  assert.strictEqual(typeof await store(F), 'string');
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

test('pageCache: the pages kept are bounded in bytes, a page past pageFile not served', async (t) => {
  const { app, port, dist } = await setup(t);
  fs.mkdirSync(path.join(dist, 'app'), { recursive: true });
  // Pages as large as one may be, more of them than the cache holds: it keeps its bytes.
  const count = Math.floor(LIMITS.pageCache / LIMITS.pageFile) + 2;
  let most = 0;
  for (let n = 0; n < count; n += 1) {
    fs.writeFileSync(path.join(dist, 'app', `p${n}.js`), 'p'.repeat(LIMITS.pageFile));
    const page = await request(port, { route: `/app/p${n}.js`, agent: false });
    assert.strictEqual(page.status, 200);
    assert.strictEqual(page.text.length, LIMITS.pageFile);
    assert.ok(app.pageCache.bytes <= LIMITS.pageCache, `after ${n + 1}: ${app.pageCache.bytes} bytes`);
    most = Math.max(most, app.pageCache.bytes);
  }
  // Full to its bound before it started anew.
  assert.ok(most > LIMITS.pageCache - LIMITS.pageFile, String(most));
  // One byte more: neither kept nor served.
  fs.writeFileSync(path.join(dist, 'app', 'over.js'), 'p'.repeat(LIMITS.pageFile + 1));
  assert.strictEqual((await request(port, { route: '/app/over.js', agent: false })).status, 404);
});
