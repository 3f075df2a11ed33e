// The server's bounds under a day of use and under attack, on the app and on
// the server as draxim starts it (its counts read from the file it writes):
// streams re-opened hundreds of times leave no count behind, paths longer
// than any of the tree are refused before anything keeps them, the bytes of
// the writes waiting are bounded (503) while small reads go on, and the
// upload places are the server's, shared by its workers and given back by
// one that ends.

import assert from 'node:assert';
import { setup, events, P } from './app_fixture.js';
import { request } from './http_request.js';
import { connection, answersOf } from './raw_http.js';
import { ruleTest as test, LABEL, children, get, readStats, startServer, until } from './server_process.js';
import { LIMITS } from '../../webapp/src/server/lib/limits.js';
import { Schema } from '../../webapp/src/server/lib/schema.js';
import { GROW_STEP, KINDS } from '../../webapp/src/server/lib/upload.js';

const BIG = 'DeviceObject/system/@props/big';
const LOCK = P + '/lock';

/**
 * A write on a connection of its own.
 * @param {number} port
 * @param {string} leaf
 * @param {unknown} value
 */
const replace = (port, leaf, value) => request(port, { method: 'POST', route: '/api/replace', agent: false,
  headers: { 'Content-Type': 'application/json' }, body: { path: leaf, value } });

/**
 * @param {import('./server_process.js').Started} s
 * @param {(stats: any) => boolean} check
 * @param {string} what
 */
async function statsUntil(s, check, what) {
  /** @type {any} */
  let last = null;
  await until(async () => check(last = await readStats(s)), what, () => JSON.stringify(last) + s.out);
  return last;
}

test('streams re-opened hundreds of times leave every count where it was', async (t) => {
  const s = await startServer(t);
  const start = await statsUntil(s, (st) => st.workers.every((/** @type {any} */ w) => w.connections === 0),
    'no connection counted');
  // As a page does at each visit: a stream replacing the last one, the old one closed.
  let after = '';
  for (let i = 0; i < 300; i += 1) {
    const stream = events(s.http, [LABEL], after);
    const hello = await stream.until((e) => e.event === 'hello');
    after = '&after=' + hello.data.id;
    stream.close();
  }
  const statuses = await Promise.all(Array.from({ length: 20 }, () => get(s.http, '/api/get?path=' + LABEL)));
  assert.deepStrictEqual(statuses.map((a) => a.status), Array(20).fill(200));
  const end = await statsUntil(s, (st) => st.workers.every((/** @type {any} */ w) => w.connections === 0
    && w.streams === 0 && w.waiting === 0), 'every count back');
  assert.deepStrictEqual(end.workers.map((/** @type {any} */ w) => w.pid), start.workers.map((/** @type {any} */ w) => w.pid));
});

test('a path longer than any of the tree is refused 400 before anything keeps it', async (t) => {
  const LONG = `DeviceObject/system/${'long'.repeat(40)}/leaf`;
  const { port, app } = await setup(t, { [LONG]: 1 });
  const schema = app.bridge.schema;
  const padded = LABEL.replace('/label', '/'.repeat(1000000) + 'label');
  const before = schema.resolvedBytes;
  for (const call of [
    () => replace(port, padded, 'X'),
    () => request(port, { route: '/api/get?path=' + LABEL.replace('/label', '/'.repeat(8000) + 'label') }),
  ]) {
    const answer = await call();
    assert.strictEqual(answer.status, 400, answer.text);
    assert.match(answer.json.error[0].message, /longer than any of the device/);
  }
  assert.strictEqual(schema.resolvedBytes, before);
  // Within the bound, a padded path is the leaf's; one more slash is refused.
  const most = schema.longestPath() + LIMITS.pathSlack;
  const within = LABEL.replace('/label', '/'.repeat(most - LABEL.length + 1) + 'label');
  assert.strictEqual(within.length, most);
  assert.deepStrictEqual((await replace(port, within, 'Y')).json, { path: LABEL, value: 'Y' });
  assert.strictEqual((await replace(port, '/' + within, 'Y')).status, 400);
  // Thousands of spellings keep the cache in its bytes.
  let largest = 0;
  for (let i = 0; i < 20000; i += 1) {
    const [a, b, c] = [i % 10, Math.floor(i / 10) % 10, Math.floor(i / 100) % 10];
    const spelling = `${'/'.repeat(a)}DeviceObject${'/'.repeat(b + 1)}system${'/'.repeat(c + 1)}${LONG.slice(20)}`;
    assert.strictEqual(schema.resolve(spelling + '/'.repeat(Math.floor(i / 1000) % 3)).path, LONG);
    largest = Math.max(largest, schema.resolvedBytes);
  }
  assert.ok(largest <= LIMITS.resolvedBytes && largest > LIMITS.resolvedBytes / 2, String(largest));
  // Thousands of short paths keep it in its count.
  const leaves = Array.from({ length: LIMITS.resolvedPaths + 100 }, (_, n) => `DeviceObject/s/@props/l${n}`);
  const many = await setup(t, Object.fromEntries(leaves.map((leaf) => [leaf, 0])));
  let kept = 0;
  for (const leaf of leaves) {
    many.app.bridge.schema.resolve(leaf);
    kept = Math.max(kept, many.app.bridge.schema.resolved.size);
  }
  assert.strictEqual(kept, LIMITS.resolvedPaths);
  // Without a schema, paths are bounded all the same.
  const blind = await setup(t, {}, {}, { schema: new Schema(null) });
  const path = (/** @type {number} */ length) => LABEL.replace('/label', '/'.repeat(length - LABEL.length + 1) + 'label');
  const at = await request(blind.port, { route: '/api/get?path=' + path(LIMITS.pathLimit) });
  assert.strictEqual(at.status, 200, at.text.slice(0, 200));
  assert.strictEqual((await request(blind.port, { route: '/api/get?path=' + path(LIMITS.pathLimit + 1) })).status, 400);
  // The two-worker server: refused by either worker, neither one's heap kept it.
  const s = await startServer(t, 2);
  await until(() => s.bridge.clients.size === 2, 'both workers connected to the device', () => s.out);
  /** @type {(number | undefined)[]} */
  const statuses = [];
  for (let i = 0; i < 10; i += 1) {
    statuses.push(...(await Promise.all(Array.from({ length: 4 }, () => replace(s.http, padded, 'X')))).map((a) => a.status));
  }
  assert.deepStrictEqual(new Set(statuses), new Set([400]));
  assert.deepStrictEqual(s.bridge.requests.filter((r) => String(r.path).length > 1000), []);
  assert.doesNotMatch(s.out + s.err, /worker (ended|stopped)/);
});

test('writes waiting are bounded in bytes: 503 past the bound, at once; reads answered meanwhile', async (t) => {
  const { port, bridge, app } = await setup(t, { [BIG]: '' });
  bridge.held = [];
  // Each below what the device takes in one request.
  const value = 'w'.repeat(700000);
  const body = JSON.stringify({ path: BIG, value }).length;
  const fit = Math.floor(LIMITS.writes / body);
  const writes = Array.from({ length: fit + 5 }, () => replace(port, BIG, value));
  // The writes that fit wait for the device; the others are refused before it answers any.
  await until(() => app.writes.used === fit * body, 'the writes that fit taken', () => String(app.writes.used));
  const node = await request(port, { route: '/api/get?path=' + encodeURIComponent(P) });
  assert.strictEqual(node.status, 200);
  bridge.release();
  const statuses = (await Promise.all(writes)).map((a) => a.status);
  assert.strictEqual(statuses.filter((n) => n === 200).length, fit, JSON.stringify(statuses));
  assert.strictEqual(statuses.filter((n) => n === 503).length, 5);
  assert.strictEqual(app.writes.used, 0);
  // A chunked body is counted as it comes: past what the writes held leave, refused.
  bridge.held = [];
  const held = Array.from({ length: fit }, () => replace(port, BIG, value));
  await until(() => app.writes.used === fit * body, 'the writes held', () => String(app.writes.used));
  const half = Math.ceil((LIMITS.writes - fit * body + 1) / 2);
  const chunked = connection(port);
  await chunked.send(`POST /api/replace HTTP/1.1\r\nHost: 127.0.0.1:${port}\r\nTransfer-Encoding: chunked\r\n\r\n`
    + `${half.toString(16)}\r\n${'x'.repeat(half)}\r\n${half.toString(16)}\r\n${'x'.repeat(half)}\r\n0\r\n\r\n`);
  assert.deepStrictEqual(answersOf(await chunked.closed()).map((a) => a.status), [503]);
  bridge.release();
  assert.deepStrictEqual((await Promise.all(held)).map((a) => a.status), Array(fit).fill(200));
  assert.strictEqual(app.writes.used, 0);
});

test('a burst of large writes on the server: every one answered, small reads too, nothing left held', async (t) => {
  const s = await startServer(t, 1, { [BIG]: '' });
  const value = 'v'.repeat(700000);
  const writes = Array.from({ length: 60 }, () => replace(s.http, BIG, value));
  const reads = [];
  for (let i = 0; i < 10; i += 1) reads.push(await get(s.http, '/api/get?path=' + encodeURIComponent(LOCK)));
  assert.deepStrictEqual(reads.map((a) => a.status), Array(10).fill(200));
  const statuses = (await Promise.all(writes)).map((a) => a.status);
  assert.deepStrictEqual(new Set(statuses).size <= 2 && statuses.every((n) => n === 200 || n === 503), true,
    JSON.stringify(statuses));
  assert.ok(statuses.includes(200), JSON.stringify(statuses));
  await statsUntil(s, (st) => st.workers.every((/** @type {any} */ w) => w.writesBytes === 0), 'no write held');
  assert.doesNotMatch(s.out + s.err, /worker (ended|stopped)/);
});

test('upload places are the server\'s: both workers\' uploads in one ledger, one that ends gives its own back', async (t) => {
  const s = await startServer(t, 2);
  await until(() => s.bridge.clients.size === 2, 'both workers connected to the device', () => s.out);
  const archive = KINDS.get('archive') || 0;
  /** Starts an archive upload as large as the device takes; it stays open. */
  const start = async () => {
    const conn = connection(s.http);
    await conn.send(`POST /api/upload?kind=archive HTTP/1.1\r\nHost: 127.0.0.1:${s.http}\r\n`
      + `Content-Length: ${archive}\r\nX-File-Name: a.qvc\r\n\r\n` + 'x'.repeat(1000));
    return conn;
  };
  // Uploads spread over both workers, each counted once in the primary's ledger: they reserve what came, not
  // what they announce.
  const open = [];
  for (let n = 0; n < 32; n += 1) open.push(await start());
  const all = await statsUntil(s, (st) => st.uploads.receiving === 32
    && st.workers.every((/** @type {any} */ w) => w.connections > 0), 'every upload received, on both workers');
  assert.ok(all.uploads.reservedBytes < 32 * 2 * GROW_STEP, JSON.stringify(all.uploads));
  // A worker receiving some ends: its places go with it, the other's stay.
  const receiving = all.workers[0];
  process.kill(receiving.pid, 'SIGKILL');
  const after = await statsUntil(s, (st) => st.uploads.receiving < 32
    && st.workers.every((/** @type {any} */ w) => w && w.pid !== receiving.pid), 'its places given back, a new worker');
  assert.ok(after.uploads.receiving > 0, JSON.stringify(after.uploads));
  s.pids.push(...children(s.primary));
  const small = await request(s.http, { method: 'POST', route: '/api/upload?kind=archive', agent: false, body: 'qvc' });
  assert.strictEqual(small.status, 200, small.text);
  for (const conn of open) conn.close();
  await statsUntil(s, (st) => st.uploads.receiving === 0 && st.uploads.reservedBytes === 0, 'every place given back');
});
