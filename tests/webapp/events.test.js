// Event streams: their number bounded, a stream that does not read ended
// once behind while the others are served, each change once to each stream
// whose prefixes cover it, a stream replaced by a new one handing over
// so that every change goes out on exactly one of them, and the beat of
// every stream, after which a page's late write is refused.

import assert from 'node:assert';
import fs from 'node:fs';
import net from 'node:net';
import path from 'node:path';
import { setup, events, P } from './app_fixture.js';
import { request } from './http_request.js';
import { FakeClock } from './fake_clock.js';
import { LIMITS } from '../../webapp/src/server/lib/limits.js';
import { connection, requestText, answersOf } from './raw_http.js';
import { boundedTest as test, until } from './server_process.js';

/** @typedef {import('./app_fixture.js').EventStream} EventStream */

const LABEL = 'DeviceObject/system/@props/label';

// A client that asks for a stream and never reads what it is sent.
/**
 * @param {number} port
 * @param {string} prefix
 */
function stalled(port, prefix) {
  const socket = net.connect(port, '127.0.0.1', () => {
    socket.write(`GET /api/events?path=${encodeURIComponent(prefix)} HTTP/1.1\r\nHost: 127.0.0.1:${port}\r\n\r\n`);
    socket.pause();
  });
  socket.on('error', () => {});
  return socket;
}

test('streams are bounded in number: 503 above, room again once one ends', async (t) => {
  const clock = new FakeClock();
  const { port, app } = await setup(t, {}, {}, { hubOptions: { clock } });
  const open = Array.from({ length: LIMITS.streams }, () => events(port, [P]));
  t.after(() => open.forEach((s) => s.close()));
  await Promise.all(open.map((s) => s.until((e) => e.event === 'device')));
  const refused = await request(port, { route: '/api/events?path=' + encodeURIComponent(P), agent: false });
  assert.strictEqual(refused.status, 503);
  open[0].close();
  while (app.hub.count > LIMITS.streams - 1) await new Promise((r) => setTimeout(r, 10));
  // A stream names its bound of paths at most (short ones: the head has its own bound).
  const paths = (/** @type {number} */ n) => Array.from({ length: n }, (_, i) => i.toString(36));
  const most = events(port, paths(LIMITS.streamPaths));
  t.after(() => most.close());
  await most.until((e) => e.event === 'device');
  open[1].close();
  while (app.hub.count > LIMITS.streams - 1) await new Promise((r) => setTimeout(r, 10));
  const route = '/api/events?' + paths(LIMITS.streamPaths + 1).map((p) => 'path=' + encodeURIComponent(p)).join('&');
  assert.strictEqual((await request(port, { route, agent: false })).status, 400);
});

test('with every place taken, a new stream takes the place of the oldest past its tenure; before, 503 saying when', async (t) => {
  const clock = new FakeClock();
  /** @type {string[]} */
  const logged = [];
  const { port, app } = await setup(t, {}, {}, { hubOptions: { clock }, log: (/** @type {string} */ line) => logged.push(line) });
  // Every place taken, one after the other.
  /** @type {EventStream[]} */
  const hold = [];
  t.after(() => hold.forEach((s) => s.close()));
  for (let n = 0; n < LIMITS.streams; n += 1) {
    hold.push(events(port, [P]));
    await hold[n].until((e) => e.event === 'device');
    clock.advance(10);
  }
  const open = () => request(port, { route: '/api/events?path=' + encodeURIComponent(LABEL), agent: false });
  // Within the tenure of the first: refused, saying when one gives way; logged once a minute with the count.
  clock.advance(LIMITS.streamTenureMs - 1500 - 10 * LIMITS.streams);
  const refused = await open();
  assert.strictEqual(refused.status, 503);
  assert.strictEqual(refused.json.error[0].message, `too many event streams: all ${LIMITS.streams} took their places within the last `
    + `${LIMITS.streamTenureMs / 1000} s; the one that came first gives way to a new one in 2 s`);
  assert.strictEqual(refused.headers['retry-after'], '2');
  assert.strictEqual((await open()).status, 503);
  app.connections.check();
  assert.deepStrictEqual(logged.filter((line) => /event streams? refused/.test(line)).map((line) => line.slice(0, 56)),
    ['web server: 1 event stream refused (503), the last: too ']);
  // A stream that replaces another keeps the other's time: none renews its place so.
  const replaced = /** @type {any} */ (hold[1].events.find((e) => e.event === 'hello')).data.id;
  const replacing = events(port, [P], '&after=' + replaced);
  t.after(() => replacing.close());
  await replacing.until((e) => e.event === 'hello');
  await hold[1].until(null);
  // One closed and another opened in its place: that one keeps the place's time.
  const left = app.hub.streams.get(/** @type {any} */ (hold[5].events.find((e) => e.event === 'hello')).data.id);
  hold[5].close();
  await until(() => app.hub.count === LIMITS.streams - 1, 'the stream left', () => String(app.hub.count));
  const again = events(port, [P]);
  t.after(() => again.close());
  const againId = /** @type {any} */ (await again.until((e) => e.event === 'hello')).data.id;
  assert.strictEqual(app.hub.streams.get(againId)?.openedAt, left?.openedAt);
  // Past it: the oldest ends (its browser opens it again by itself) and the newcomer is served.
  clock.advance(1500);
  const newcomer = events(port, [LABEL]);
  t.after(() => newcomer.close());
  await newcomer.until((e) => e.event === 'device');
  await hold[0].until(null);
  assert.strictEqual(hold.some((s, n) => n >= 2 && n !== 5 && s.ended), false);
  // The next goes to the one that took its place first of those left: the
  // replacing stream, which kept the one it replaced's time.
  clock.advance(10);
  const next = events(port, [LABEL]);
  t.after(() => next.close());
  await next.until((e) => e.event === 'device');
  await replacing.until(null);
  assert.deepStrictEqual(app.hub.counts, { given: 2, refused: 2 });
  assert.strictEqual(app.hub.count, LIMITS.streams);
  clock.advance(60 * 1000);
  app.connections.check();
  assert.match(logged[logged.length - 1], /^web server: 1 event stream refused \(503\) in the last 6\d s, the last: too many event streams/);
});

test('a stream that does not read is ended once behind; the others are served meanwhile', async (t) => {
  const { port, app, bridge } = await setup(t);
  const stuck = [0, 1, 2, 3].map(() => stalled(port, 'DeviceObject'));
  const reader = events(port, [LABEL]);
  t.after(() => { stuck.forEach((s) => s.destroy()); reader.close(); });
  while (app.hub.count < 5) await new Promise((r) => setTimeout(r, 10));
  await reader.until((e) => e.event === 'device');
  // Large changes until the system's buffers are full and the backlog passes its bound.
  const text = 'x'.repeat(60000);
  let n = 0;
  while (app.hub.dropped < 4) {
    bridge.change(P + '/lock', text + n++);
    if (n % 20 === 0) {
      const answer = await request(port, { route: '/api/get?path=' + encodeURIComponent(LABEL) });
      assert.strictEqual(answer.status, 200);
    }
    await new Promise((r) => setImmediate(r));
  }
  assert.strictEqual(app.hub.count, 1);
  for (const stream of app.hub.streams.values()) assert.ok(stream.pendingBytes <= LIMITS.streamBacklog);
  // The reading stream still gets its changes.
  bridge.change(LABEL, 'STILL HERE');
  await reader.until((e) => e.event === 'change' && e.data.value === 'STILL HERE');
});

test('each change reaches each stream whose prefixes cover it, once', async (t) => {
  const { port, bridge } = await setup(t);
  const a = events(port, [P, P + '/lock', 'DeviceObject/system/frontPanel/']);
  const b = events(port, [P + '/lcdBrightness', 'DeviceObject/system/@props']);
  const c = events(port, ['DeviceObject/system/frontPanel/@pro']);
  t.after(() => { a.close(); b.close(); c.close(); });
  await Promise.all([a, b, c].map((s) => s.until((e) => e.event === 'device')));
  bridge.change(P + '/lock', 'ALL');
  bridge.change(P + '/lcdBrightnessMax', 3);
  bridge.change(P + '/lcdBrightness', 7);
  bridge.change(LABEL, 'END');
  await a.until((e) => e.event === 'change' && e.data.value === 7);
  await b.until((e) => e.event === 'change' && e.data.value === 'END');
  const seen = (/** @type {EventStream} */ s) => s.events.filter((e) => e.event === 'change').map((e) => e.data.path.split('/').pop());
  assert.deepStrictEqual(seen(a), ['lock', 'lcdBrightnessMax', 'lcdBrightness']);
  assert.deepStrictEqual(seen(b), ['lcdBrightness', 'label']);
  assert.deepStrictEqual(seen(c), []);
});

test('a stream replaced by a new one hands over: every change on exactly one, in order', async (t) => {
  const { port, bridge } = await setup(t);
  const old = events(port, [P]);
  t.after(() => old.close());
  const hello = await old.until((e) => e.event === 'hello');
  bridge.change(P + '/lock', 'BEFORE');
  const next = events(port, [P, LABEL], '&after=' + hello.data.id);
  t.after(() => next.close());
  await next.until((e) => e.event === 'hello');
  bridge.change(P + '/lock', 'AFTER');
  await next.until((e) => e.event === 'change' && e.data.value === 'AFTER');
  await old.until(null);
  const kinds = (/** @type {EventStream} */ s) => s.events.filter((e) => e.event !== 'device' && e.event !== 'beat').map((e) => (e.event === 'change' ? e.data.value : e.event));
  assert.deepStrictEqual(kinds(old), ['hello', 'BEFORE', 'handover']);
  assert.deepStrictEqual(kinds(next), ['hello', 'AFTER']);
  // A stream naming one that is gone, or someone else's made-up id, takes nothing from anybody.
  const third = events(port, [P], '&after=0123456789abcdef01234567');
  t.after(() => third.close());
  await third.until((e) => e.event === 'hello');
  bridge.change(P + '/lock', 'LAST');
  await next.until((e) => e.event === 'change' && e.data.value === 'LAST');
  await third.until((e) => e.event === 'change' && e.data.value === 'LAST');
});

test('a beat each beatMs on every stream; a write stamped with a beat lateMs old is refused, never run', async (t) => {
  const clock = new FakeClock();
  const { port, bridge, app } = await setup(t, {}, {}, { hubOptions: { clock } });
  const a = events(port, [P]);
  const b = events(port, [LABEL]);
  t.after(() => { a.close(); b.close(); });
  const hello = await a.until((e) => e.event === 'hello');
  assert.deepStrictEqual([hello.data.beatMs, hello.data.lateMs], [LIMITS.beatMs, LIMITS.lateMs]);
  await Promise.all([a, b].map((s) => s.until((e) => e.event === 'device')));
  // One beat at the opening, then one each beatMs, the server's time in it.
  const beats = (/** @type {import('./app_fixture.js').EventStream} */ s) => s.events.filter((e) => e.event === 'beat').map((e) => e.data.t);
  const opened = clock.now();
  for (let n = 1; n <= 3; n += 1) {
    clock.advance(LIMITS.beatMs - 1);
    clock.advance(1);
    await Promise.all([a, b].map((s) => s.until(() => beats(s).length === n + 1)));
  }
  for (const s of [a, b]) assert.deepStrictEqual(beats(s), [0, 1, 2, 3].map((n) => opened + n * LIMITS.beatMs));
  // A write stamped with a beat: run up to lateMs after it, refused from then on.
  const write = (/** @type {number} */ beat, /** @type {number} */ value) => request(port, { method: 'POST', route: '/api/replace',
    headers: { 'Content-Type': 'application/json', 'X-Beat': String(beat) }, body: { path: P + '/lcdBrightness', value } });
  const beat = clock.now();
  clock.advance(LIMITS.lateMs - 1);
  const inTime = await write(beat, 40);
  assert.strictEqual(inTime.status, 200, inTime.text);
  assert.strictEqual(bridge.values.get(P + '/lcdBrightness'), 40);
  clock.advance(1);
  const late = await write(beat, 41);
  assert.strictEqual(late.status, 409);
  assert.match(late.json.error[0].message, /^it came 5 s after the page last heard from the device \(the link was lost\): nothing was done$/);
  assert.strictEqual(bridge.values.get(P + '/lcdBrightness'), 40);
  // A script's write (no beat) is never refused for it.
  const unstamped = await request(port, { method: 'POST', route: '/api/replace', headers: { 'Content-Type': 'application/json' },
    body: { path: P + '/lcdBrightness', value: 42 } });
  assert.strictEqual(unstamped.status, 200);
  // Fresh at its head, late once its body is in: refused, never run.
  const fresh = beats(a)[beats(a).length - 1];
  const slow = connection(port);
  t.after(() => slow.close());
  const text = requestText(port, 'POST', '/api/replace', { path: P + '/lcdBrightness', value: 43 }, { 'X-Beat': String(fresh) });
  const cut = text.indexOf('\r\n\r\n') + 4;
  await slow.send(text.slice(0, cut + 5));
  await until(() => app.writes.used > 0, 'the head read', () => '');
  clock.advance(LIMITS.lateMs);
  await slow.send(text.slice(cut + 5));
  await slow.until((got) => answersOf(got).length === 1, 'the answer');
  const [bodyLate] = answersOf(slow.text());
  assert.strictEqual(bodyLate.status, 409, bodyLate.body);
  assert.strictEqual(bridge.values.get(P + '/lcdBrightness'), 42);
  // An upload so: refused once its body is in, nothing stored.
  const beatNow = beats(a)[beats(a).length - 1];
  const uploading = connection(port);
  t.after(() => uploading.close());
  const file = 'x'.repeat(64);
  await uploading.send([`POST /api/upload?kind=edid HTTP/1.1`, `Host: 127.0.0.1:${port}`, `X-Beat: ${beatNow}`, 'X-File-Name: late.bin',
    `Content-Length: ${file.length}`, '', file.slice(0, 5)].join('\r\n'));
  const receiving = () => app.uploads.ledger?.stats().receiving;
  await until(() => (receiving() || 0) > 0, 'the upload under way', () => String(receiving()));
  clock.advance(LIMITS.lateMs);
  await uploading.send(file.slice(5));
  await uploading.until((got) => answersOf(got).length === 1, 'the upload\'s answer');
  const [uploadLate] = answersOf(uploading.text());
  assert.strictEqual(uploadLate.status, 409, uploadLate.body);
  await until(() => receiving() === 0, 'the upload\'s place given back', () => String(receiving()));
  const stored = path.join(app.uploads.root, 'edid');
  assert.deepStrictEqual(fs.existsSync(stored) ? fs.readdirSync(stored) : [], []);
  // What is no beat of this server's: 400, saying what is wrong, nothing run.
  const now = beats(a)[beats(a).length - 1];
  /** @type {[string[], RegExp][]} */
  const cases = [
    [[String(clock.now() + 3600 * 1000)], /^X-Beat is in the future/],
    [['1000000000000000'], /^X-Beat is in the future/],
    [['12345678901234567'], /^X-Beat is not a beat/],
    [['-1'], /^X-Beat is not a beat/],
    [[''], /^X-Beat is not a beat/],
    [['1.5e12'], /^X-Beat is not a beat/],
    [[String(now - 1)], /^X-Beat names no beat this server sent$/],
    [[String(opened - LIMITS.lateMs - 1)], /^X-Beat names no beat this server sent$/],
    // Older than any this server sent: none of its, never late.
    [['1'], /^X-Beat names no beat this server sent$/],
    [[String(now), String(now)], /^X-Beat given twice/],
  ];
  for (const [given, words] of cases) {
    const conn = connection(port);
    t.after(() => conn.close());
    const head = [`POST /api/replace HTTP/1.1`, `Host: 127.0.0.1:${port}`, ...given.map((v) => `X-Beat: ${v}`),
      'Content-Type: application/json', 'Connection: close'];
    const body = JSON.stringify({ path: P + '/lcdBrightness', value: 44 });
    await conn.send(head.join('\r\n') + `\r\nContent-Length: ${body.length}\r\n\r\n` + body);
    const [answer] = answersOf(await conn.closed());
    assert.strictEqual(answer.status, 400, `${given}: ${answer.body}`);
    assert.match(JSON.parse(answer.body).error[0].message, words, String(given));
  }
  assert.strictEqual(bridge.values.get(P + '/lcdBrightness'), 42);
});
