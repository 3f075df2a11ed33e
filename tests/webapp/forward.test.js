// The external QVJ port: a connection that opens like an HTTP request, or
// carries a Host: header line, is closed and nothing it sent reaches the
// device; control clients are forwarded as they are, up to the limit.

import test from 'node:test';
import assert from 'node:assert';
import net from 'node:net';
import { once } from 'node:events';
import { forward, ProtocolGuard } from '../../webapp/src/server/lib/forward.js';
import { LIMITS } from '../../webapp/src/server/lib/limits.js';
import { FrameReader, encode } from '../../webapp/src/server/lib/frames.js';
import { FakeBridge } from './fake_bridge.js';
import { listenedPort } from '../../webapp/src/server/lib/options.js';

const LABEL = 'DeviceObject/system/@props/label';
const BRIGHT = 'DeviceObject/system/frontPanel/@props/lcdBrightness';

test('what looks like an HTTP request, in any chunking', () => {
  const cases = [
    [['POST / HTTP/1.1\r\nHost: x\r\n\r\n\n1SHsre\n'], 'refuse'],
    [['GET /api HTTP/1.1\r\n'], 'refuse'],
    [['OPTIONS * HTTP/1.1\r\n'], 'refuse'],
    [['PUT http://127.0.0.1:10606/ HTTP/1.1\r\n'], 'refuse'],
    [['P', 'OS', 'T', ' ', '/x'], 'refuse'],
    [['HEAD', ' /'], 'refuse'],
    [['{"op":"get","path":"a"}\x04', '\r\nhOsT: x\r\n'], 'refuse'],
    [['{"op":"get"}\n', 'Host', ': x'], 'refuse'],
    [['Host: 127.0.0.1\r\n'], 'refuse'],
    [['SYrdy\n'], 'pass'],
    [['1SHsre\n'], 'pass'],
    [['"GET / x"DVlab\n'], 'pass'],
    [['{"op":"get","path":"DeviceObject/system/@props/label"}\x04'], 'pass'],
    [['[{"op":"get","path":"Host: x"}]\x04'], 'pass'],
    [['GET'], 'hold'],
    [['GETX /'], 'refuse'],
    [['Get /'], 'pass'],
    [['get / HTTP/1.1\r\n'], 'pass'],
    [['DVlab\n', 'POST / HTTP/1.1\r\n'], 'pass'],
    // A start that could still become a request line is held to its bound, then passed on.
    [['GET ' + 'a'.repeat(LIMITS.qvjStartBytes - 5)], 'hold'],
    [['GET ' + 'a'.repeat(LIMITS.qvjStartBytes - 5), 'a'], 'pass'],
  ];
  for (const [chunks, expected] of cases) {
    const guard = new ProtocolGuard();
    let verdict = null;
    for (const chunk of chunks) {
      verdict = guard.push(Buffer.from(chunk, 'latin1'));
      if (verdict === 'refuse') break;
    }
    assert.strictEqual(verdict, expected, JSON.stringify(chunks));
  }
});

/**
 * @param {import('node:test').TestContext} t
 * @param {number} [limit]
 */
async function start(t, limit = 9) {
  const device = new FakeBridge({ [LABEL]: 'CASTREL', [BRIGHT]: 100 });
  await device.listen();
  /** @type {string[]} */
  const lines = [];
  const clock = { now: 0 };
  const server = forward({ bridgePort: device.port, limit: () => limit, log: (l) => lines.push(l),
    now: () => clock.now });
  server.listen(0, '127.0.0.1');
  await once(server, 'listening');
  t.after(async () => {
    server.close();
    await device.stop();
  });
  return { device, port: listenedPort(server), lines, server, clock };
}

/**
 * A client of the forwarded port: the frames it got, and its end.
 * @param {number} port
 * @returns {net.Socket & { frames: any[], gone: Promise<unknown> }}
 */
function connect(port) {
  const socket = net.connect(port, '127.0.0.1');
  /** @type {any[]} */
  const frames = [];
  const reader = new FrameReader((f) => frames.push(JSON.parse(f.toString())));
  socket.on('data', (c) => reader.push(c));
  socket.on('error', () => {});
  return Object.assign(socket, { frames, gone: once(socket, 'close') });
}

test('a web page\'s request is closed unrun; a control client is forwarded', async (t) => {
  const { device, port, lines, clock } = await start(t);
  const page = connect(port);
  page.write(`POST / HTTP/1.1\r\nHost: 127.0.0.1:${port}\r\nContent-Length: 80\r\n\r\n`
    + `${JSON.stringify({ op: 'replace', path: BRIGHT, value: 1 })}\x04`);
  await page.gone;
  const later = connect(port);
  later.write(encode({ op: 'get', path: LABEL }));
  later.write(`\r\nHost: x\r\n${JSON.stringify({ op: 'replace', path: BRIGHT, value: 2 })}\x04`);
  await later.gone;
  // One line, then a line at most every 10 s counting those in between.
  assert.strictEqual(lines.length, 1);
  assert.match(lines[0], new RegExp(`QVJ port ${port}: closed a connection that sent an HTTP request`));
  clock.now += 10000;
  const third = connect(port);
  third.write('GET / HTTP/1.1\r\n');
  await third.gone;
  assert.strictEqual(lines.length, 2);
  assert.match(lines[1], /\(1 more since the last such line\)$/);
  const client = connect(port);
  t.after(() => client.destroy());
  client.write(encode({ op: 'replace', path: BRIGHT, value: 70 }));
  while (!client.frames.some((f) => f.path === BRIGHT)) await new Promise((r) => setTimeout(r, 5));
  assert.deepStrictEqual(client.frames, [{ path: BRIGHT, value: 70 }]);
  assert.deepStrictEqual(device.requests.filter((r) => r.op === 'replace').map((r) => r.value), [70]);
});

/**
 * A client that has been answered once (it has spoken).
 * @param {number} port
 */
async function speaking(port) {
  const client = connect(port);
  client.write(encode({ op: 'get', path: LABEL }));
  while (client.frames.length === 0) await new Promise((r) => setTimeout(r, 5));
  return client;
}

test('at most limit() clients at once; the next is closed at once, one ending makes room', async (t) => {
  const { device, port } = await start(t, 2);
  const held = [await speaking(port), await speaking(port)];
  t.after(() => held.forEach((s) => s.destroy()));
  while (device.clients.size < 2) await new Promise((r) => setTimeout(r, 5));
  const third = connect(port);
  await third.gone;
  assert.strictEqual(device.connections, 2);
  held[0].destroy();
  while (device.clients.size > 1) await new Promise((r) => setTimeout(r, 5));
  const fourth = connect(port);
  t.after(() => fourth.destroy());
  fourth.write(encode({ op: 'get', path: LABEL }));
  while (fourth.frames.length === 0) await new Promise((r) => setTimeout(r, 5));
  assert.deepStrictEqual(fourth.frames, [{ path: LABEL, value: 'CASTREL' }]);
});

test('clients that have closed free their places at once: the next, right after their ends, is served', async (t) => {
  const { device, port } = await start(t, 2);
  const held = [await speaking(port), await speaking(port)];
  while (device.clients.size < 2) await new Promise((r) => setTimeout(r, 5));
  // No wait for the forwarder to see the ends: a client closing others'
  // connections and opening its own at once, as a control program does.
  held.forEach((s) => s.destroy());
  const next = connect(port);
  t.after(() => next.destroy());
  next.write(encode({ op: 'get', path: LABEL }));
  while (next.frames.length === 0 && !next.destroyed) await new Promise((r) => setTimeout(r, 5));
  assert.deepStrictEqual(next.frames, [{ path: LABEL, value: 'CASTREL' }]);
});

test('with every place taken, a new client takes the place of the oldest that has sent nothing lately', async (t) => {
  const { device, port, lines, clock } = await start(t, 3);
  const talker = await speaking(port);
  /** @type {ReturnType<typeof connect>[]} */
  const idle = [];
  t.after(() => [talker, ...idle].forEach((s) => s.destroy()));
  // One after the other, so that their order is known.
  for (let i = 0; i < 2; i += 1) {
    idle.push(connect(port));
    while (device.clients.size < 2 + i) await new Promise((r) => setTimeout(r, 5));
  }
  // A browser's pre-opened connections hold places; the next client is served all the same.
  const next = await speaking(port);
  t.after(() => next.destroy());
  await idle[0].gone;
  assert.strictEqual(idle[1].destroyed, false);
  assert.match(lines.join('\n'), /closed a connection that had sent nothing, for a new one/);
  // One that has only listened for longer than a browser keeps a preconnection keeps its place.
  clock.now += LIMITS.qvjSilentMs;
  const refused = connect(port);
  await refused.gone;
  assert.strictEqual(idle[1].destroyed, false);
  // A young silent one goes; with none left, the newcomer is closed.
  idle[1].destroy();
  while (device.clients.size > 2) await new Promise((r) => setTimeout(r, 5));
  idle.push(connect(port));
  while (device.clients.size < 3) await new Promise((r) => setTimeout(r, 5));
  const last = await speaking(port);
  t.after(() => last.destroy());
  await idle[2].gone;
  const again = connect(port);
  await again.gone;
  assert.strictEqual(talker.destroyed, false);
  talker.write(encode({ op: 'get', path: BRIGHT }));
  while (!talker.frames.some((f) => f.path === BRIGHT)) await new Promise((r) => setTimeout(r, 5));
  assert.strictEqual(lines.length, 2);
  while (device.clients.size > 3) await new Promise((r) => setTimeout(r, 5));
  assert.strictEqual(device.clients.size, 3);
});

test('a client the device lets go in the midst of an answer is reset; an end between frames is an end', async (t) => {
  // A device port of the test's own: what each connection gets is the test's.
  /** @type {net.Socket[]} */
  const devices = [];
  const device = net.createServer((socket) => { devices.push(socket); socket.on('error', () => {}); });
  device.listen(0, '127.0.0.1');
  await once(device, 'listening');
  /** @type {string[]} */
  const lines = [];
  const server = forward({ bridgePort: listenedPort(device), log: (l) => lines.push(l) });
  server.listen(0, '127.0.0.1');
  await once(server, 'listening');
  t.after(() => {
    server.close();
    device.close();
    devices.forEach((socket) => socket.destroy());
  });
  const port = listenedPort(server);
  /**
   * A client that asks, reads what the device sends, `sent`, then the device's end (reset or closed);
   * how its connection ended.
   * @param {string} sent
   * @param {boolean} reset
   */
  const ends = async (sent, reset) => {
    const client = net.connect(port, '127.0.0.1');
    let how = 'closed';
    client.on('error', (e) => { how = /** @type {any} */ (e).code; });
    client.on('data', () => {});
    client.write(encode({ op: 'get', path: 'DeviceObject' }));
    const n = devices.length;
    while (devices.length === n) await new Promise((r) => setTimeout(r, 5));
    const ours = devices[n];
    ours.write(sent);
    await new Promise((r) => setTimeout(r, 50));
    if (reset) ours.resetAndDestroy();
    else ours.end();
    await new Promise((resolve) => client.on('close', resolve));
    return how;
  };
  // Half a frame larger than the system's buffers, then let go: the client's connection reset.
  const half = '{"path":"DeviceObject","value":"' + 'v'.repeat(8 << 20);
  assert.strictEqual(await ends(half, true), 'ECONNRESET', 'reset');
  // The device's end in the midst of a frame is a cut too (so reads a reset that came while the
  // forward did not read the device, its client slower).
  assert.strictEqual(await ends(half, false), 'ECONNRESET', 'closed mid-frame');
  // Said in the log, once for both (at most one such line every few seconds).
  assert.strictEqual(lines.filter((l) => new RegExp(`QVJ port ${port}: the device reset the connection of the client from 127\\.0\\.0\\.1:\\d+`).test(l)).length, 1,
    lines.join('\n'));
  // Between frames: the client's end as it came.
  assert.strictEqual(await ends('{"path":"DeviceObject","value":1}\x04', false), 'closed', 'closed between frames');
});
