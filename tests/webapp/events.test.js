// Event streams: their number bounded, a stream that does not read ended
// once behind while the others are served, each change once to each stream
// whose prefixes cover it, and a stream replaced by a new one handing over
// so that every change goes out on exactly one of them.

import test from 'node:test';
import assert from 'node:assert';
import net from 'node:net';
import { setup, events, P } from './app_fixture.js';
import { request } from './http_request.js';
import { LIMITS } from '../../webapp/src/server/lib/limits.js';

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
  const { port, app } = await setup(t);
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
  const kinds = (/** @type {EventStream} */ s) => s.events.filter((e) => e.event !== 'device').map((e) => (e.event === 'change' ? e.data.value : e.event));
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
