// Rows of the server's limits table (lib/limits.js) whose test is here,
// each on the app as createApp builds it, its value read from the table:
// a request's head, the device's reads and writes (the answers refused
// before asking, the lane, the queue, a time-out, a value too large for one
// request) and each upload kind's bound.

import assert from 'node:assert';
import fs from 'node:fs';
import path from 'node:path';
import { LIMITS } from '../../webapp/src/server/lib/limits.js';
import { Schema } from '../../webapp/src/server/lib/schema.js';
import { setup, P } from './app_fixture.js';
import { schemaFor } from './fake_bridge.js';
import { request } from './http_request.js';
import { answersOf, connection } from './raw_http.js';
import { ruleTest as test, until } from './server_process.js';

const LABEL = 'DeviceObject/system/@props/label';

/**
 * The app, its device holding text leaves of the given lengths, which its
 * schema knows as such (a read's answer is estimated from their length).
 * @param {import('node:test').TestContext} t
 * @param {{ [path: string]: number }} texts
 * @param {object} [bridgeOptions]
 */
async function withTexts(t, texts, bridgeOptions = {}) {
  const values = Object.fromEntries(Object.entries(texts).map(([leaf, length]) => [leaf, 't'.repeat(length)]));
  const keys = [LABEL, P + '/lock', P + '/lcdBrightness', 'DeviceObject/system/@props/platformId', ...Object.keys(texts)];
  const tree = schemaFor(keys);
  for (const [leaf, value] of Object.entries(values)) Object.assign(tree.items[leaf], { type: 'STRING', default: value });
  return setup(t, values, bridgeOptions, { schema: new Schema(tree) });
}

/**
 * The length of a text leaf whose read the schema estimates at `bytes`.
 * @param {Awaited<ReturnType<typeof withTexts>>} s
 * @param {string} leaf
 * @param {number} bytes
 */
function estimated(s, leaf, bytes) {
  return bytes - s.app.bridge.schema.estimate(s.app.bridge.schema.resolve(leaf)) + /** @type {number} */ (s.bridge.values.get(leaf).length);
}

/** @param {number} port @param {string} leaf */
const read = (port, leaf) => request(port, { route: '/api/get?path=' + encodeURIComponent(leaf), agent: false });

test('headBytes: a head past its bound is refused 431, one within it served', async (t) => {
  const { port } = await setup(t);
  /** @param {number} bytes the head's, its request line and blank line included */
  const withHead = async (bytes) => {
    const start = `GET /api/get?path=${encodeURIComponent(LABEL)} HTTP/1.1\r\nHost: 127.0.0.1:${port}\r\nConnection: close\r\nX-Pad: `;
    const conn = connection(port);
    await conn.send(start + 'p'.repeat(bytes - start.length - 4) + '\r\n\r\n');
    return answersOf(await conn.closed()).map((a) => a.status);
  };
  // Node's parser counts a head as it comes, a few bytes at a time: a margin either side.
  assert.deepStrictEqual(await withHead(LIMITS.headBytes - 64), [200]);
  assert.deepStrictEqual(await withHead(LIMITS.headBytes + 64), [431]);
});

test('readLimit, laneFrom: reads past the bound refused before asking, large ones over the lane', async (t) => {
  const big = 'DeviceObject/big/@props';
  const s = await withTexts(t, { [`${big}/small`]: 100, [`${big}/large`]: 100, [`${big}/limit`]: 100, [`${big}/over`]: 100 });
  // Each leaf as long as makes its estimate: within laneFrom, just past it, the read limit and just past that.
  const lengths = { small: LIMITS.laneFrom, large: LIMITS.laneFrom + 1, limit: LIMITS.readLimit, over: LIMITS.readLimit + 1 };
  for (const [name, bytes] of Object.entries(lengths)) {
    const leaf = `${big}/${name}`;
    const text = 't'.repeat(estimated(s, leaf, bytes));
    s.bridge.values.set(leaf, text);
    /** @type {any} */ (s.app.bridge.schema.items.get(leaf)).default = text;
    s.app.bridge.schema.sizes.clear();
  }
  const asked = (/** @type {string} */ name) => s.bridge.requests.filter((r) => r.path === `${big}/${name}`).length;
  const over = await read(s.port, `${big}/over`);
  assert.strictEqual(over.status, 413);
  assert.match(over.json.error[0].message, /read the items under this path/);
  assert.strictEqual(asked('over'), 0);
  // The node above them all: refused too.
  assert.strictEqual((await read(s.port, big)).status, 413);
  /** @type {number[]} */
  const lanes = [];
  s.app.bridge.on('connections', (n) => lanes.push(n));
  assert.strictEqual((await read(s.port, `${big}/small`)).status, 200);
  assert.deepStrictEqual(lanes, []);
  const large = await read(s.port, `${big}/large`);
  assert.strictEqual(large.status, 200);
  assert.deepStrictEqual(lanes, [2]);
  const limit = await read(s.port, `${big}/limit`);
  assert.strictEqual(limit.status, 200);
  assert.strictEqual(limit.json.value.length, /** @type {string} */ (s.bridge.values.get(`${big}/limit`)).length);
  assert.deepStrictEqual([asked('small'), asked('large'), asked('limit')], [1, 1, 1]);
});

test('deviceQueue, deviceSent: requests sent and waiting are bounded; past the queue 503 at once', async (t) => {
  const { app, bridge } = await setup(t);
  bridge.held = [];
  /** @type {(number | null)[]} */
  const settled = Array(LIMITS.deviceQueue + 10).fill(null);
  settled.forEach((_, n) => {
    app.bridge.get(LABEL).then(() => { settled[n] = 200; }, (e) => { settled[n] = e.status; });
  });
  await new Promise((resolve) => setImmediate(resolve));
  // Past the queue, refused at once; the others wait, deviceSent of them sent to the device.
  assert.deepStrictEqual(settled.slice(LIMITS.deviceQueue), Array(10).fill(503));
  assert.deepStrictEqual(new Set(settled.slice(0, LIMITS.deviceQueue)), new Set([null]));
  const sent = () => bridge.requests.filter((r) => r.path === LABEL).length;
  await until(() => sent() >= LIMITS.deviceSent, 'the reads sent', () => String(sent()));
  await new Promise((resolve) => setTimeout(resolve, 50));
  assert.strictEqual(sent(), LIMITS.deviceSent);
  bridge.release();
  await until(() => settled.every((status) => status !== null), 'every read answered', () => '');
  assert.deepStrictEqual(settled.slice(0, LIMITS.deviceQueue), Array(LIMITS.deviceQueue).fill(200));
});

test('sendBytes: a replace larger than the device takes in one request is refused 413 before it is asked', async (t) => {
  const leaf = 'DeviceObject/system/@props/text';
  const s = await withTexts(t, { [leaf]: 10 });
  /** @param {number} length */
  const write = (length) => request(s.port, { method: 'POST', route: '/api/replace', agent: false,
    body: { path: leaf, value: 'w'.repeat(length) } });
  const writes = () => s.bridge.requests.filter((r) => r.op === 'replace').length;
  // A leaf's replace carries its path and read-back beside the value (64 bytes each in the bound).
  const most = LIMITS.sendBytes - 64 * 3 - 2;
  const over = await write(most + 1);
  assert.strictEqual(over.status, 413);
  assert.match(over.json.error[0].message, /larger than the device takes in one request/);
  assert.strictEqual(writes(), 0);
  const within = await write(most);
  assert.strictEqual(within.status, 200, within.text.slice(0, 200));
  assert.strictEqual(within.json.value.length, most);
  assert.strictEqual(writes(), 1);
});

test('deviceTimeoutMs: a read the device never answers gets 504 at its time, the reads beside it answered', async (t) => {
  // The bridge's own time-out (the fixture's is shorter), on the machine's clock.
  const { port, bridge } = await setup(t, {}, { timeoutMs: undefined });
  const lost = 'DeviceObject/system/@props/platformId';
  bridge.unanswered.add(lost);
  const started = Date.now();
  const asked = read(port, lost);
  for (let n = 0; n < 5; n += 1) assert.strictEqual((await read(port, LABEL)).status, 200);
  const answer = await asked;
  const after = Date.now() - started;
  assert.strictEqual(answer.status, 504);
  assert.match(answer.json.error[0].message, /device did not answer/);
  assert.ok(after >= LIMITS.deviceTimeoutMs, `${after} ms`);
  bridge.unanswered.clear();
  assert.strictEqual((await read(port, lost)).status, 200);
});

test('uploads: each kind\'s bound, 413 past it before anything is stored', async (t) => {
  const { port, bundle } = await setup(t);
  const bounds = { still: LIMITS.stillUpload, lut: LIMITS.lutUpload, edid: LIMITS.edidUpload, archive: LIMITS.archiveUpload,
    preset: LIMITS.presetUpload };
  const stored = () => {
    const folder = path.join(bundle, 'uploads');
    return fs.existsSync(folder) ? fs.readdirSync(folder, { recursive: true }).filter((f) => /_/.test(String(f))) : [];
  };
  for (const [kind, bound] of Object.entries(bounds)) {
    // Announced past the bound: refused before a byte is read.
    const conn = connection(port);
    await conn.send(`POST /api/upload?kind=${kind} HTTP/1.1\r\nHost: 127.0.0.1:${port}\r\nContent-Length: ${bound + 1}\r\n\r\nx`);
    const [refused] = answersOf(await conn.closed());
    assert.strictEqual(refused.status, 413, kind);
    assert.match(refused.body, new RegExp(`file too large for ${kind}`));
  }
  assert.deepStrictEqual(stored(), []);
  // A body without a length: refused once past the bound; one of the bound itself stored.
  const chunked = connection(port);
  const part = 'e'.repeat(LIMITS.edidUpload + 1);
  await chunked.send(`POST /api/upload?kind=edid HTTP/1.1\r\nHost: 127.0.0.1:${port}\r\nTransfer-Encoding: chunked\r\n\r\n`
    + `${part.length.toString(16)}\r\n${part}\r\n0\r\n\r\n`);
  assert.deepStrictEqual(answersOf(await chunked.closed()).map((a) => a.status), [413]);
  await until(() => stored().length === 0, 'the partial file removed', () => stored().join(' '));
  const whole = await request(port, { method: 'POST', route: '/api/upload?kind=edid', body: part.slice(1), agent: false });
  assert.strictEqual(whole.status, 200, whole.text);
  assert.strictEqual(stored().length, 1);
});
