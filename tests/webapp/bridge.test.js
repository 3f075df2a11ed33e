// The bridge against a device stand-in: 'up' waits for the device's first
// answer; answers go to the request of their path whatever other clients
// make the device send; a refused request costs nobody else an answer nor
// the connection; the request queue, the lane for large reads (chosen by
// the size of the device's answers once one came), the reads refused before
// the device is asked, and writes of one leaf in flight together.

import test from 'node:test';
import assert from 'node:assert';
import net from 'node:net';
import { once } from 'node:events';
import { Bridge } from '../../webapp/src/server/lib/bridge.js';
import { Lane } from '../../webapp/src/server/lib/lane.js';
import { Schema } from '../../webapp/src/server/lib/schema.js';
import { FrameReader, encode } from '../../webapp/src/server/lib/frames.js';
import { FakeBridge, schemaFor, CLOSED_PORT } from './fake_bridge.js';
import { listenedPort } from '../../webapp/src/server/lib/options.js';

const PROPS = 'DeviceObject/system/@props';
const LABEL = PROPS + '/label';
const MARK = PROPS + '/platformId';
const BRIGHT = 'DeviceObject/system/frontPanel/@props/lcdBrightness';
const BIG = 'DeviceObject/big/@props/text';

/**
 * @param {import('node:test').TestContext} t
 * @param {{ [path: string]: unknown }} [values]
 * @param {Partial<import('../../webapp/src/server/lib/bridge.js').BridgeOptions>} [options]
 */
async function start(t, values = {}, options = {}) {
  const device = new FakeBridge({ [LABEL]: 'CASTREL', [MARK]: 1280, [BRIGHT]: 100, [PROPS + '/ready']: true, ...values });
  await device.listen();
  const schema = new Schema(schemaFor([...device.values.keys()]));
  const bridge = new Bridge({ port: device.port, schema, timeoutMs: 3000, minDelayMs: 20, maxDelayMs: 50, ...options });
  const up = once(bridge, 'up');
  bridge.start();
  await up;
  t.after(async () => {
    bridge.close();
    await device.stop().catch(() => {});
  });
  return { device, bridge };
}

/**
 * A frame as {path, value}.
 * @param {any} frame
 */
const plain = (frame) => (frame && frame.toJSON ? frame.toJSON() : frame);

/**
 * A second QVJ client of the device.
 * @param {FakeBridge} device
 */
function client(device) {
  const socket = net.connect(device.port, '127.0.0.1');
  socket.on('error', () => {});
  socket.on('data', () => {});
  return socket;
}

test('up only once the device has answered on the new connection', { timeout: 10000 }, async () => {
  /** @type {(() => void)[]} */
  const held = [];
  /** @type {((value?: unknown) => void) | null} */
  let received = null;
  const server = net.createServer((socket) => {
    socket.on('error', () => {});
    const reader = new FrameReader((bytes) => {
      const parsed = JSON.parse(bytes.toString());
      const requests = Array.isArray(parsed) ? parsed : [parsed];
      // Everything is held until the test lets it go.
      const token = requests.find((/** @type {{ path: string }} */ r) => r.path.startsWith('DeviceObject/~'));
      if (!token) return;
      held.push(() => socket.write(encode({ error: [{ code: 'E12', message: `"DeviceObject": ${token.path.split('/')[1]}` }] })));
      if (received) received();
    });
    socket.on('data', (chunk) => reader.push(chunk));
  });
  server.listen(0, '127.0.0.1');
  await once(server, 'listening');
  const bridge = new Bridge({ port: listenedPort(server), timeoutMs: 5000 }).start();
  /** @type {string[]} */
  const states = [];
  bridge.on('up', () => states.push('up'));
  try {
    while (held.length < 1) await new Promise((resolve) => { received = resolve; });
    assert.deepStrictEqual(states, []);
    // A read asked meanwhile waits for the connection to be up (the device answers nothing else here).
    /** @type {string[]} */
    const outcome = [];
    const read = bridge.get(LABEL).then(() => outcome.push('answered'), (e) => outcome.push(`refused ${e.status}`));
    const upSeen = once(bridge, 'up');
    held.splice(0).forEach((answer) => answer());
    await upSeen;
    assert.deepStrictEqual(outcome, []);
    assert.deepStrictEqual(states, ['up']);
    assert.strictEqual(bridge.up, true);
    // Sent once up (this stand-in answers only the probe): refused by the close, not before.
    bridge.close();
    await read;
    assert.deepStrictEqual(outcome, ['refused 503']);
  } finally {
    bridge.close();
    server.close();
  }
});

test('requests made while the device connection is coming wait for it: at the start, after a drop', async (t) => {
  const device = new FakeBridge({ [LABEL]: 'CASTREL', [BRIGHT]: 100 });
  await device.listen();
  device.goAway();
  const schema = new Schema(schemaFor([...device.values.keys()]));
  const tried = device.nextTurnedAway();
  const bridge = new Bridge({ port: device.port, schema, timeoutMs: 20000, minDelayMs: 20, maxDelayMs: 50, log: () => {} });
  bridge.start();
  t.after(async () => {
    bridge.close();
    await device.stop().catch(() => {});
  });
  /** @param {string} when */
  const ask = (when) => Promise.allSettled([bridge.get(LABEL), bridge.replace(BRIGHT, when === 'start' ? 7 : 8)])
    .then((answers) => answers.map((a) => (a.status === 'fulfilled' ? plain(a.value) : `${when}: ${a.reason.status} ${a.reason.message}`)));
  await tried;
  const atStart = ask('start');
  device.back();
  assert.deepStrictEqual(await atStart, [{ path: LABEL, value: 'CASTREL' }, { path: BRIGHT, value: 7 }]);

  // Dropped: asked while the bridge connects again.
  if (!bridge.up) await once(bridge, 'up');
  const down = once(bridge, 'down');
  device.goAway();
  await down;
  const afterDrop = ask('drop');
  device.back();
  assert.deepStrictEqual(await afterDrop, [{ path: LABEL, value: 'CASTREL' }, { path: BRIGHT, value: 8 }]);
});

test('a request the device connection does not come for within its time-out: 503 "device not connected"', async (t) => {
  const schema = new Schema(schemaFor([LABEL]));
  const bridge = new Bridge({ port: CLOSED_PORT, schema, timeoutMs: 300, minDelayMs: 20, maxDelayMs: 50, log: () => {} });
  bridge.start();
  t.after(() => bridge.close());
  await assert.rejects(bridge.get(LABEL), (/** @type {any} */ e) => e.status === 503 && e.message === 'device not connected');
});

test('answers go by path while another client floods writes of read-only leaves', { timeout: 30000 }, async (t) => {
  const { device, bridge } = await start(t);
  for (const p of [LABEL, MARK, BRIGHT]) device.readOnly.add(p);
  const other = client(device);
  t.after(() => other.destroy());
  let flooding = true;
  const flood = (async () => {
    const writes = [MARK, LABEL, BRIGHT].map((path) => encode({ op: 'replace', path, value: 7 }));
    while (flooding) {
      other.write(Buffer.concat(writes));
      await new Promise((resolve) => setImmediate(resolve));
    }
  })();
  /** @type {import('../../webapp/src/server/lib/bridge.js').Frame[]} */
  const changes = [];
  bridge.on('change', (frame) => changes.push(frame));
  let errors = 0;
  /** @type {string[]} */
  const asked = [];
  for (let round = 0; round < 50; round++) {
    for (let i = 0; i < 20; i++) asked.push([LABEL, BRIGHT][i % 2]);
  }
  const answers = await Promise.all(asked.map((path) => bridge.get(path).then(plain).catch(() => { errors += 1; return null; })));
  flooding = false;
  await flood;
  answers.forEach((answer, i) => {
    if (answer) assert.deepStrictEqual(answer, { path: asked[i], value: asked[i] === LABEL ? 'CASTREL' : 100 });
  });
  assert.ok(errors <= asked.length * 0.02, `${errors} errors`);
  // The echoes of the other client's writes reached the pages as changes.
  assert.ok(changes.some((c) => c.path === MARK && c.value === 1280));
  assert.strictEqual(device.connections, 2);
});

test('a refused read costs the reads beside it nothing, nor the connection', async (t) => {
  const { device, bridge } = await start(t);
  const paths = [LABEL, 'DeviceObject/system/nothing', BRIGHT, PROPS];
  /** @type {any[]} */
  const [label, missing, bright, props] = await Promise.allSettled(paths.map((p) => bridge.get(p).then(plain)));
  assert.deepStrictEqual(label.value, { path: LABEL, value: 'CASTREL' });
  assert.strictEqual(missing.reason.status, 404);
  assert.deepStrictEqual(missing.reason.frame, { error: [{ code: 'E12', message: '"system": nothing' }] });
  assert.deepStrictEqual(bright.value, { path: BRIGHT, value: 100 });
  assert.strictEqual(props.value.value.label, 'CASTREL');
  // Refused by the schema before the device is asked: nothing sent.
  const sent = device.requests.length;
  await assert.rejects(bridge.get('DeviceObject/elsewhere'), { status: 404 });
  assert.strictEqual(device.requests.length, sent);
  // A path the device would answer under another name is asked by its own.
  assert.deepStrictEqual(plain(await bridge.get('DeviceObject//system/@props/label/')), { path: LABEL, value: 'CASTREL' });
  assert.strictEqual(device.connections, 1);
});

test('a read the device refuses in a batch is asked again alone', async (t) => {
  const { device, bridge } = await start(t);
  // Known to the schema, not to the device: its refusal comes in the batch's error frame.
  device.values.delete(BRIGHT);
  /** @type {any[]} */
  const answers = await Promise.allSettled([LABEL, BRIGHT, MARK, LABEL].map((p) => bridge.get(p)));
  assert.deepStrictEqual(answers.map((a) => a.status), ['fulfilled', 'rejected', 'fulfilled', 'fulfilled']);
  assert.strictEqual(answers[1].reason.status, 404);
  const alone = device.requests.filter((r) => r.path === BRIGHT);
  assert.strictEqual(alone.length, 2);
  assert.strictEqual(device.connections, 1);
  // No answer is left owed for it: a change of it reaches the pages.
  device.values.set(BRIGHT, 5);
  const change = once(bridge, 'change');
  device.change(BRIGHT, 6);
  assert.deepStrictEqual(plain((await change)[0]), { path: BRIGHT, value: 6 });
});

test('replace: the value after the write, refused values and the device error', async (t) => {
  const { device, bridge } = await start(t);
  device.readOnly.add(PROPS + '/ready');
  device.limits.set(BRIGHT, [10, 100]);
  assert.deepStrictEqual(await bridge.replace(BRIGHT, 42), { path: BRIGHT, value: 42 });
  assert.deepStrictEqual(await bridge.replace(PROPS + '/ready', false), { path: PROPS + '/ready', value: true, refused: true });
  // The marker of the old design is a leaf like any other.
  device.readOnly.add(MARK);
  assert.deepStrictEqual(await bridge.replace(MARK, 'x'), { path: MARK, value: 1280, refused: true });
  await assert.rejects(bridge.replace(BRIGHT, 500), (/** @type {any} */ e) => e.status === 400 && e.frame.error[0].code === 'E13');
  /** @type {any} */
  const node = await bridge.replace(PROPS, { label: 'NEW', ready: false });
  assert.deepStrictEqual(node.changes.sort((/** @type {any} */ a, /** @type {any} */ b) => (a.path < b.path ? -1 : 1)),
    [{ path: LABEL, value: 'NEW' }, { path: PROPS + '/ready', value: true }]);
  assert.strictEqual(device.connections, 1);
});

test('one request timing out leaves the others and the connection', async (t) => {
  const { device, bridge } = await start(t, {}, { timeoutMs: 300 });
  device.held = [];
  await assert.rejects(bridge.get(LABEL), { status: 504 });
  device.release();
  assert.deepStrictEqual(plain(await bridge.get(BRIGHT)), { path: BRIGHT, value: 100 });
  assert.strictEqual(device.connections, 1);
});

test('a read never answered times out behind thousands answered after it, which are not kept meanwhile', async (t) => {
  const { device, bridge } = await start(t, {}, { timeoutMs: 2000 });
  device.unanswered.add(MARK);
  const lost = bridge.get(MARK).then(() => 200, (e) => e.status);
  let longest = 0;
  for (let i = 0; i < 40; i++) {
    const answers = await Promise.all([...Array(100)].map(() => bridge.get(LABEL).then(plain)));
    assert.deepStrictEqual(answers[99], { path: LABEL, value: 'CASTREL' });
    longest = Math.max(longest, bridge.main.deadlines.entries.length);
  }
  assert.ok(longest < 2500, `${longest} requests' deadlines kept for 101 unanswered at most`);
  assert.strictEqual(await lost, 504);
  device.unanswered.clear();
  assert.deepStrictEqual(plain(await bridge.get(MARK)), { path: MARK, value: 1280 });
  assert.strictEqual(device.connections, 1);
});

test('the queue is bounded: a full one answers 503 at once', async (t) => {
  const { device, bridge } = await start(t, {}, { window: 4, queueLimit: 10 });
  device.held = [];
  const asked = [...Array(30)].map(() => bridge.get(LABEL).then(() => 200, (e) => e.status));
  const refusedAtOnce = await Promise.race([Promise.all(asked.slice(10)), new Promise((r) => setTimeout(() => r('late'), 1000))]);
  assert.deepStrictEqual(refusedAtOnce, Array(20).fill(503));
  // Sent four at a time, the rest waiting: all answered once the device answers.
  const sentReads = () => device.requests.filter((r) => r.path === LABEL).length;
  while (sentReads() < 4) await new Promise((r) => setTimeout(r, 5));
  await new Promise((r) => setTimeout(r, 50));
  assert.strictEqual(sentReads(), 4);
  device.release();
  assert.deepStrictEqual(await Promise.all(asked.slice(0, 10)), Array(10).fill(200));
});

test('large reads go over the lane, too large ones are refused before asking', async (t) => {
  const { device, bridge } = await start(t, { [BIG]: 'x'.repeat(2000) }, { laneFrom: 1, frameLimit: 5000, laneIdleMs: 100 });
  // The schema's estimate: a leaf read is small, an inner item above laneFrom.
  /** @type {number[]} */
  const lanes = [];
  bridge.on('connections', (n) => lanes.push(n));
  device.held = [];
  const big = bridge.get('DeviceObject/big');
  while (device.connections < 2) await new Promise((r) => setImmediate(r));
  assert.deepStrictEqual((await big).value, { '@props': { text: 'x'.repeat(2000) } });
  // The leaf read waits for the device; the node read did not wait behind it.
  const small = bridge.get(LABEL);
  device.release();
  assert.deepStrictEqual(plain(await small), { path: LABEL, value: 'CASTREL' });
  while (bridge.connections > 1) await new Promise((r) => setTimeout(r, 20));
  assert.deepStrictEqual(lanes, [2, 1]);
  const sent = device.requests.length;
  const tooLarge = new Bridge({ port: device.port, schema: bridge.schema, frameLimit: 10 });
  await assert.rejects(tooLarge.get('DeviceObject'), { status: 413 });
  assert.strictEqual(device.requests.length, sent);
});

test('the main connection opens with the device\'s pass, on every connection; the lane and a bad token never', async (t) => {
  const token = '0123456789abcdef'.repeat(4);
  const pass = `{"op":"token","value":"${token}"}\x04`;
  const device = new FakeBridge({ [LABEL]: 'CASTREL', [BIG]: 'x'.repeat(2000) });
  await device.listen();
  /** @type {Promise<string>[]} the first bytes of each connection, in order */
  const opened = [];
  device.on('connection', (/** @type {net.Socket} */ socket) => opened.push(new Promise((resolve) => socket.once('data', (c) => resolve(c.toString('latin1'))))));
  const schema = new Schema(schemaFor([...device.values.keys()]));
  const bridge = new Bridge({ port: device.port, schema, timeoutMs: 3000, minDelayMs: 20, maxDelayMs: 50, laneFrom: 1,
    laneIdleMs: 100, token });
  t.after(async () => {
    bridge.close();
    await device.stop().catch(() => {});
  });
  bridge.start();
  await once(bridge, 'up');
  assert.deepStrictEqual((await bridge.get('DeviceObject/big')).value, { '@props': { text: 'x'.repeat(2000) } });
  bridge.reset();
  await once(bridge, 'up');
  const first = await Promise.all(opened);
  assert.strictEqual(first.length, 3);
  assert.ok(first[0].startsWith(pass), first[0]);
  assert.ok(!first[1].includes('token'), first[1]);
  assert.ok(first[2].startsWith(pass), first[2]);
  // Answers are unchanged by it.
  assert.deepStrictEqual(plain(await bridge.get(LABEL)), { path: LABEL, value: 'CASTREL' });
  // A token that is not the device's form is never sent.
  const other = new Bridge({ port: device.port, schema, minDelayMs: 20, token: `${token}"}` });
  t.after(() => other.close());
  other.start();
  await once(other, 'up');
  assert.ok(!(await opened[3]).includes('token'));
});

test('a read whose real answer is large goes over the lane once the device has answered one of its item', async (t) => {
  // The schema takes the text leaf for a number: its estimate is small, its answer is not.
  const { device, bridge } = await start(t, { [BIG]: 'x'.repeat(2000) },
    { laneFrom: 1000, probeFrom: 10, laneQueueLimit: 32, laneIdleMs: 60000 });
  assert.ok(bridge.schema.estimate(bridge.schema.resolve(BIG)) < 1000);
  device.held = [];
  const reads = Array.from({ length: 20 }, () => bridge.get(BIG));
  while (!device.held.length) await new Promise((r) => setImmediate(r));
  // The first read of the item goes alone; the others wait for its size.
  for (let i = 0; i < 20; i += 1) await new Promise((r) => setImmediate(r));
  assert.strictEqual(device.requests.filter((r) => r.path === BIG).length, 1);
  assert.strictEqual(device.connections, 1);
  device.release();
  const answers = await Promise.all(reads);
  assert.deepStrictEqual(new Set(answers.map((f) => f.value)), new Set(['x'.repeat(2000)]));
  assert.strictEqual(device.connections, 2, 'the lane opened for the others');
  assert.strictEqual(bridge.sizes.get(BIG), answers[0].bytes.length);
  // Small again: its next read goes over the main connection.
  device.change(BIG, 'short');
  await bridge.get(BIG);
  assert.ok(Number(bridge.sizes.get(BIG)) < 1000);
  bridge.lanes.close();
  assert.strictEqual((await bridge.get(BIG)).value, 'short');
  assert.strictEqual(bridge.lane, null);
});

test('writes of a leaf in flight with others of it: each answered with the value it left', async (t) => {
  const { device, bridge } = await start(t);
  for (let round = 0; round < 3; round += 1) {
    const read = bridge.get(BRIGHT);
    const writes = [11, 12, 13].map((v) => bridge.replace(BRIGHT, v + round * 10));
    const answers = await Promise.all(writes);
    assert.deepStrictEqual(answers, [11, 12, 13].map((v) => ({ path: BRIGHT, value: v + round * 10 })));
    assert.strictEqual(plain(await read).path, BRIGHT);
  }
  assert.strictEqual(device.values.get(BRIGHT), 33);
});

test('the lane: large reads past those at the device wait their turn, each connection in turn; 503 once the wait is over', async () => {
  /** @type {{ path: string, answer: (frame: unknown) => void }[]} */
  const atDevice = [];
  const link = /** @type {any} */ ({ ready: Promise.resolve(), up: true,
    submit: (/** @type {{ path: string }} */ request) => new Promise((answer) => atDevice.push({ path: request.path, answer })) });
  const lane = new Lane({ link: /** @type {any} */ ({}), limit: 1, waitMs: 60000, idleMs: 1, fault: () => {}, changed: () => {} });
  const settle = async () => {
    for (let n = 0; n < 3; n += 1) await new Promise((resolve) => setImmediate(resolve));
  };
  const read = (/** @type {string} */ path, /** @type {unknown} */ who) => lane.read(link, { op: 'get', path }, link, who);
  const first = read('d1', 'D');
  await settle();
  // Behind it: three reads of one connection, then one each of two others.
  const waiting = [read('a1', 'A'), read('a2', 'A'), read('a3', 'A'), read('b1', 'B'), read('c1', 'C')];
  await settle();
  assert.deepStrictEqual(atDevice.map((r) => r.path), ['d1']);
  /** @type {string[]} */
  const order = [];
  while (atDevice.length > 0) {
    const done = /** @type {{ path: string, answer: (frame: unknown) => void }} */ (atDevice.shift());
    order.push(done.path);
    done.answer({ path: done.path });
    await settle();
    assert.ok(atDevice.length <= 1, 'one at the device at a time');
  }
  assert.deepStrictEqual(order, ['d1', 'a1', 'b1', 'c1', 'a2', 'a3']);
  await Promise.all([first, ...waiting]);
  // A read whose wait is over: 503 saying so, never asked.
  const short = new Lane({ link: /** @type {any} */ ({}), limit: 1, waitMs: 20, idleMs: 1, fault: () => {}, changed: () => {} });
  const held = short.read(link, { op: 'get', path: 'x1' }, link, 'X');
  await settle();
  await assert.rejects(short.read(link, { op: 'get', path: 'y1' }, link, 'Y'),
    (e) => /** @type {any} */ (e).status === 503 && /^no turn at the device within 0.02 s: 1 large reads were at the device and 0 more waiting$/.test(/** @type {Error} */ (e).message));
  assert.deepStrictEqual(atDevice.map((r) => r.path), ['x1']);
  atDevice.shift()?.answer({ path: 'x1' });
  await held;
  // One whose connection closed meanwhile is not asked.
  const gone = { destroyed: false };
  const before = lane.read(link, { op: 'get', path: 'x2' }, link, 'X');
  const left = lane.read(link, { op: 'get', path: 'z1' }, link, gone);
  await settle();
  gone.destroyed = true;
  atDevice.shift()?.answer({ path: 'x2' });
  await assert.rejects(left, (e) => /** @type {any} */ (e).status === 503 && /** @type {Error} */ (e).message === 'the connection closed');
  await before;
  assert.deepStrictEqual(atDevice, []);
});
