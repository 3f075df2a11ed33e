// Pipelined requests, on the app and on the server as draxim starts it
// (every case asked twice): answered in order, or the connection
// closed after the first answer; a request behind an event stream's request
// is never run; never a worker ended.

import assert from 'node:assert';
import { setup, P } from './app_fixture.js';
import { answersOf, connection, requestText } from './raw_http.js';
import { ruleTest as test, LABEL, children, startServer } from './server_process.js';

const BRIGHT = P + '/lcdBrightness';
const LOCK = P + '/lock';
// A leaf only the requests behind a stream name: asked of the device only if one is run.
const BEHIND = 'DeviceObject/system/@props/platformId';

/**
 * The pipelined cases: requests sent in one packet, the statuses of the
 * answers, and whether the server closes the connection after them (else
 * it stays open for the next request); `ends`: the client ends its side after
 * sending them.
 * @param {number} port
 * @param {number} n a value of this run
 */
function cases(port, n) {
  const get = (/** @type {string} */ leaf) => requestText(port, 'GET', '/api/get?path=' + encodeURIComponent(leaf));
  const replace = (/** @type {string} */ leaf, /** @type {unknown} */ value) =>
    requestText(port, 'POST', '/api/replace', { path: leaf, value });
  const stream = requestText(port, 'GET', '/api/events?path=' + encodeURIComponent(LABEL));
  return [
    { name: 'two reads', bytes: get(LABEL) + get(LOCK), statuses: [200, 200], closes: false,
      bodies: [{ path: LABEL, value: 'CASTREL' }, { path: LOCK, value: 'NONE' }] },
    { name: 'a write and a read', bytes: replace(BRIGHT, 20 + n) + get(LOCK), statuses: [200, 200],
      closes: false, bodies: [{ path: BRIGHT, value: 20 + n }, { path: LOCK, value: 'NONE' }] },
    { name: 'a stream and a read', bytes: stream + get(BEHIND), statuses: [400], closes: true },
    { name: 'a stream and a write', bytes: stream + replace(BEHIND, 7), statuses: [400], closes: true },
    { name: 'a read and a stream', bytes: get(LABEL) + stream + get(BEHIND), statuses: [200, 400], closes: true },
    // Nothing behind it: the stream is served once the write is answered.
    { name: 'a write and a stream', bytes: replace(BRIGHT, 40 + n) + stream, statuses: [200, 200], closes: false,
      streams: true },
    // Its client ends its side before the stream begins: the stream has no
    // end of its own, so it ends at once (else it would hold its place).
    { name: 'a write and a stream, the client\'s side ended', bytes: replace(BRIGHT, 60 + n) + stream, ends: true,
      statuses: [200, 200], closes: true, streams: true },
  ];
}

/**
 * Runs every case on `port`; `device` holds what the device was asked.
 * @param {number} port
 * @param {import('./fake_bridge.js').FakeBridge} device
 * @param {number} n
 */
async function runCases(port, device, n) {
  for (const c of cases(port, n)) {
    const conn = connection(port);
    await conn.send(c.bytes);
    if (c.ends) conn.socket.end();
    const text = c.closes ? await conn.closed()
      : await conn.until((t) => (c.streams ? /event: hello/.test(t)
        : answersOf(t).filter((a) => a.complete).length >= c.statuses.length), `the answers of "${c.name}"`);
    assert.strictEqual(conn.ended, c.closes, c.name);
    conn.close();
    const answers = answersOf(text);
    assert.deepStrictEqual(answers.map((a) => a.status), c.statuses, `${c.name}: ${text.slice(0, 1000)}`);
    if (c.bodies) assert.deepStrictEqual(answers.map((a) => JSON.parse(a.body)), c.bodies, c.name);
    if (c.streams) {
      assert.match(answers[1].headers['content-type'], /^text\/event-stream/, c.name);
      assert.match(text, /event: hello/, c.name);
    }
  }
  assert.deepStrictEqual(device.requests.filter((r) => r.path === BEHIND), [], 'a request behind a stream was run');
}

test('pipelined requests on one worker: in order, or closed after the first answer', async (t) => {
  const { port, bridge } = await setup(t);
  await runCases(port, bridge, 0);
});

test('pipelined requests on the server as draxim starts it: the same, and its worker never ends', async (t) => {
  const s = await startServer(t);
  const workers = children(s.primary).sort();
  assert.strictEqual(workers.length, 1);
  for (let n = 0; n < 2; n += 1) await runCases(s.http, s.bridge, n);
  assert.deepStrictEqual(children(s.primary).sort(), workers);
  assert.doesNotMatch(s.out + s.err, /worker (ended|stopped)/);
});

/**
 * Opens a stream alone on a connection of its own; its id once it said hello.
 * @param {number} port
 */
async function openStream(port, after = '') {
  const conn = connection(port);
  await conn.send(requestText(port, 'GET', '/api/events?path=' + encodeURIComponent(LABEL) + after));
  const text = await conn.until((t) => /event: hello\ndata: /.test(t), 'the stream');
  return { conn, id: JSON.parse(/event: hello\ndata: (.*)\n/.exec(text)?.[1] || '{}').id };
}

/**
 * A request sent on a stream's connection after its answer began is not run;
 * the connection ends with the stream.
 * @param {number} port
 * @param {import('./fake_bridge.js').FakeBridge} device
 */
async function behindOpenStream(port, device) {
  const old = await openStream(port);
  await old.conn.send(requestText(port, 'POST', '/api/replace', { path: BEHIND, value: 9 })
    + requestText(port, 'GET', '/api/get?path=' + encodeURIComponent(BEHIND)));
  // The replacement hands over: the old stream ends, and its connection with it.
  const next = await openStream(port, '&after=' + old.id);
  const text = await old.conn.closed();
  assert.match(text, /event: handover/);
  assert.deepStrictEqual(answersOf(text).map((a) => a.status), [200]);
  assert.deepStrictEqual(device.requests.filter((r) => r.path === BEHIND), []);
  next.conn.close();
}

test('requests sent behind an open stream are not run; the connection ends with the stream', async (t) => {
  const { port, bridge } = await setup(t);
  await behindOpenStream(port, bridge);
  const s = await startServer(t);
  for (let n = 0; n < 2; n += 1) await behindOpenStream(s.http, s.bridge);
  assert.doesNotMatch(s.out + s.err, /worker (ended|stopped)/);
});
