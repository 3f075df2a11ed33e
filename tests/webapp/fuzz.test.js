// Property-based test of the HTTP side against a fake bridge: random methods,
// request targets (steps that climb, encoded slashes and dots, NULs, bad
// escapes), headers (Host, Origin, fetch metadata, upload names), bodies
// (JSON of any shape and nesting, bytes, lengths that lie) sent as raw bytes;
// then sequences of them on one connection, mixed with writes, reads and
// event streams, sent in one packet (pipelined), cut at random places
// (split heads and bodies) or one after the other's answer (keep-alive),
// ended by the client or left stalled (the clock moved past every
// time-out), on one worker and on the server as draxim starts it. Whatever comes,
// the server answers without a 5xx other than 503, serves nothing from
// outside the session nor its own code, writes nothing outside its upload
// folder, runs no write whose answer it does not send, closes every
// connection it keeps in the end (its counts back to zero), and is still
// serving afterwards with the same workers.
//   FUZZ_RUNS=<n> (default 2000) cases a run; FUZZ_SEED=<n> replays a run.
// A run ends at its first failing case, naming it and the seed: shrinking it
// (a minute a case when a wait fails) would outlast the test's bound and say
// nothing. A replay of the seed shrinks.

import test from 'node:test';
import assert from 'node:assert';
import fs from 'node:fs';
import net from 'node:net';
import path from 'node:path';
import fc from '../../webapp/node_modules/fast-check/lib/fast-check.js';
import { setup, P } from './app_fixture.js';
import { request } from './http_request.js';
import { answersOf, connection, requestText } from './raw_http.js';
import { LABEL as SERVER_LABEL, children, readStats, startServer, until } from './server_process.js';

const RUNS = Number(process.env.FUZZ_RUNS) || 2000;
const SEED = process.env.FUZZ_SEED ? Number(process.env.FUZZ_SEED) : undefined;
// fast-check's options of every property here.
const CHECK = { seed: SEED, endOnFailure: SEED === undefined, includeErrorInReport: true };
const SECRET = 'SECRET-OUTSIDE-THE-SESSION';
const SESSION_SECRET = 'SECRET-SETTINGS';
const CODE = '// the server code';
const LABEL = 'DeviceObject/system/@props/label';

/**
 * Every file below `dir` (links not followed), as relative paths.
 * @param {string} dir
 * @param {string} [base]
 * @returns {string[]}
 */
function files(dir, base = dir) {
  /** @type {string[]} */
  const found = [];
  for (const entry of fs.readdirSync(dir, { withFileTypes: true })) {
    const full = path.join(dir, entry.name);
    if (entry.isDirectory()) found.push(...files(full, base));
    else found.push(path.relative(base, full));
  }
  return found;
}

// Sends raw request bytes; resolves with {status, text} (status 0 when the
// server closed without an answer). An event stream is left after its head.
/**
 * @param {number} port
 * @param {Buffer} bytes
 * @returns {Promise<{ status: number, text: string }>}
 */
function raw(port, bytes) {
  return new Promise((resolve, reject) => {
    const socket = net.connect(port, '127.0.0.1');
    /** @type {Buffer[]} */
    const chunks = [];
    let done = false;
    const finish = () => {
      if (done) return;
      done = true;
      clearTimeout(guard);
      socket.destroy();
      const text = Buffer.concat(chunks).toString('latin1');
      const m = /^HTTP\/1\.1 (\d{3})/.exec(text);
      resolve({ status: m ? Number(m[1]) : 0, text });
    };
    const guard = setTimeout(() => {
      if (!done) {
        done = true;
        socket.destroy();
        reject(new Error('no answer within 20 s to ' + JSON.stringify(bytes.toString('latin1').slice(0, 300))));
      }
    }, 20000);
    socket.on('connect', () => socket.end(bytes));
    socket.on('data', (chunk) => {
      chunks.push(chunk);
      const text = Buffer.concat(chunks).toString('latin1');
      if (/^HTTP\/1\.1 200[^\r]*\r\n[\s\S]*text\/event-stream[\s\S]*\r\n\r\n/.test(text)) finish();
    });
    socket.on('error', finish);
    socket.on('close', finish);
  });
}

const step = fc.oneof(
  { weight: 8, arbitrary: fc.constantFrom('..', '.', '', '%2e%2e', '%2E%2e', '%2f', '..%2f..', '%00', '%', '%zz',
    '%c0%ae', '~', 'server', 'lib', 'app.js', 'dist', 'uploads', 'still', 'storage', 'index.html', 'schema.json',
    'settings.ini', 'etc', 'passwd', 'secret.png', 'app.png', 'device.js', '\\..\\', '%20',
    '%E2%80%AE', 'x'.repeat(300)) },
  { weight: 2, arbitrary: fc.string({ maxLength: 12 }).map(encodeURIComponent) },
  // Bytes a request target may not hold.
  { weight: 1, arbitrary: fc.constantFrom('a b', 'é', '\t', '"') },
);
// Mostly nothing, sometimes `arbitrary`.
/**
 * @template T
 * @param {fc.Arbitrary<T>} arbitrary
 */
const rarely = (arbitrary) => fc.oneof({ weight: 4, arbitrary: fc.constant(null) }, { weight: 1, arbitrary });
const route = fc.tuple(
  fc.constantFrom('/', '/api/get', '/api/replace', '/api/events', '/api/schema', '/api/upload', '/api/action/',
    '/api/action/setmem.read', '/api/logs', '/api/logs/export', '/files/', '/files/dist/', '/files/uploads/',
    '/app/', '/pages/', '/server/', '/index.html', '//', '/./', '*', 'http://127.0.0.1/', '',
    '/files/dist/storage/secret.png', '/files/dist/storage/app.png', '/files/dist/server/lib/app.js',
    '/files/../settings.ini', '/server%2flib%2fapp.js'),
  fc.oneof({ weight: 2, arbitrary: fc.constant([]) }, { weight: 3, arbitrary: fc.array(step, { maxLength: 6 }) }),
).map(([head, steps]) => head + steps.join('/'));
const treePath = fc.oneof(
  fc.constantFrom(LABEL, P + '/lcdBrightness', P, 'DeviceObject', 'DeviceObject//system/', '/DeviceObject/system/@props',
    'DeviceObject/~1', 'DeviceObject/__proto__', 'DeviceObject/system/@props/label/x', ''),
  fc.array(step, { maxLength: 5 }).map((s) => ['DeviceObject', ...s].join('/')),
);
const query = fc.array(fc.oneof(
  treePath.map((p) => 'path=' + encodeURIComponent(p)),
  fc.constantFrom('still', 'lut', 'edid', 'archive', 'preset', '__proto__', 'constructor', 'toString', '', 'x')
    .map((k) => 'kind=' + k),
  fc.stringMatching(/^[0-9a-f]{0,30}$/).map((h) => 'after=' + h),
  fc.string({ maxLength: 20 }).map(encodeURIComponent),
), { maxLength: 4 }).map((parts) => (parts.length ? '?' + parts.join('&') : ''));
const nested = fc.tuple(fc.integer({ min: 1, max: 3000 }), fc.constantFrom('[', '{"a":')).map(([depth, open]) =>
  open.repeat(depth) + (open === '[' ? ']' : '1}').repeat(depth));
const body = fc.oneof(
  fc.constant(''),
  fc.jsonValue({ maxDepth: 8 }).map((v) => JSON.stringify(v) || ''),
  fc.record({ path: treePath, value: fc.jsonValue({ maxDepth: 6 }) }).map((v) => JSON.stringify(v)),
  fc.tuple(treePath, nested).map(([p, n]) => `{"path":${JSON.stringify(p)},"value":${n}}`),
  nested,
  fc.uint8Array({ maxLength: 2000 }).map((a) => Buffer.from(a).toString('latin1')),
  fc.record({ memory: fc.oneof(fc.integer(), fc.double(), fc.string()) }).map((v) => JSON.stringify(v)),
);
const headerValue = fc.oneof(fc.string({ maxLength: 40 }), fc.constantFrom('../../x.html', '/etc/passwd', '..', '.',
  '%2e%2e%2fx', 'a\\..\\b', 'x'.repeat(500), 'é.png', ''));

/**
 * @param {number} port
 * @param {fc.Arbitrary<boolean>} [close] whether it asks for its connection's end
 */
function requestBytes(port, close = fc.constant(true)) {
  return fc.record({
    close,
    method: fc.oneof({ weight: 12, arbitrary: fc.constantFrom('GET', 'POST', 'HEAD') },
      { weight: 3, arbitrary: fc.constantFrom('PUT', 'DELETE', 'OPTIONS', 'PATCH', 'CONNECT', 'TRACE') },
      { weight: 1, arbitrary: fc.stringMatching(/^[A-Z]{1,10}$/) }),
    route,
    query,
    host: fc.oneof({ weight: 8, arbitrary: fc.constantFrom(`127.0.0.1:${port}`, `localhost:${port}`) },
      { weight: 1, arbitrary: fc.constantFrom('evil.example', `127.0.0.1:${port + 1}`, '', `127.0.0.1:${port}\r\nHost: evil`) }),
    origin: rarely(fc.constantFrom(`http://127.0.0.1:${port}`, 'http://evil.example', 'null', 'garbage')),
    site: rarely(fc.constantFrom('same-origin', 'same-site', 'cross-site', 'none')),
    name: fc.option(headerValue),
    type: rarely(fc.constantFrom('application/json', 'text/plain', 'multipart/form-data; boundary=x')),
    body,
    // The length said: true, shorter, longer, none, or chunked.
    length: fc.oneof({ weight: 6, arbitrary: fc.constant('true') },
      { weight: 1, arbitrary: fc.constantFrom('short', 'long', 'none', 'chunked') }),
  }).map((r) => {
    const data = Buffer.from(r.body, 'latin1');
    const lines = [`${r.method} ${r.route}${r.query} HTTP/1.1`, `Host: ${r.host}`];
    if (r.close) lines.push('Connection: close');
    if (r.origin !== null) lines.push(`Origin: ${r.origin}`);
    if (r.site !== null) lines.push(`Sec-Fetch-Site: ${r.site}`);
    // Header values as bytes: what is not latin1 text becomes "?".
    if (r.name !== null) lines.push(`X-File-Name: ${r.name.replace(/[^\x20-\x7e]/g, '?')}`);
    if (r.type !== null) lines.push(`Content-Type: ${r.type}`);
    let payload = data;
    if (r.length === 'true') lines.push(`Content-Length: ${data.length}`);
    if (r.length === 'short') lines.push(`Content-Length: ${Math.max(0, data.length - 3)}`);
    if (r.length === 'long') lines.push(`Content-Length: ${data.length + 10}`);
    if (r.length === 'chunked') {
      lines.push('Transfer-Encoding: chunked');
      payload = Buffer.concat([Buffer.from(data.length.toString(16) + '\r\n'), data, Buffer.from('\r\n0\r\n\r\n')]);
    }
    return Buffer.concat([Buffer.from(lines.join('\r\n') + '\r\n\r\n', 'latin1'), payload]);
  });
}

// Secrets outside the session, in its settings and in the server's code,
// and links to them among the device's pictures.
/** @param {{ root: string, session: string, dist: string }} folders */
function plantSecrets({ root, session, dist }) {
  fs.writeFileSync(path.join(root, 'secret.txt'), SECRET);
  fs.writeFileSync(path.join(session, 'settings.ini'), SESSION_SECRET);
  fs.writeFileSync(path.join(dist, 'server', 'lib', 'app.js'), CODE);
  fs.mkdirSync(path.join(dist, 'storage'), { recursive: true });
  fs.symlinkSync(path.join(root, 'secret.txt'), path.join(dist, 'storage', 'secret.png'));
  fs.symlinkSync(path.join(dist, 'server', 'lib', 'app.js'), path.join(dist, 'storage', 'app.png'));
}

/**
 * The files written under `root` since `before` that are not uploads.
 * @param {string} root
 * @param {Set<string>} before
 */
function writtenOutside(root, before) {
  return files(root).filter((f) => !before.has(f)).filter((f) =>
    !/^session\/QV_APPS\/webapp-bundle\/uploads\/(still|lut|edid|archive|preset)\/[0-9a-f]{16}_[A-Za-z0-9._-]+$/.test(f));
}

test('random requests: no 5xx but 503, nothing from outside, nothing written outside uploads', { timeout: 600000 },
  async (t) => {
    /** @type {string[]} */
    const logged = [];
    const s = await setup(t, {}, {}, {
      log: (/** @type {string} */ line) => logged.push(line),
      uploadOptions: { countLimit: 1e6, bytesLimit: 1e12 },
    });
    plantSecrets(s);
    const before = new Set(files(s.root));
    await fc.assert(fc.asyncProperty(requestBytes(s.port), async (bytes) => {
      const answer = await raw(s.port, bytes);
      assert.ok(answer.status < 500 || answer.status === 503, `status ${answer.status}`);
      for (const secret of [SECRET, SESSION_SECRET, CODE]) assert.ok(!answer.text.includes(secret), secret);
    }), { ...CHECK, numRuns: RUNS });
    assert.deepStrictEqual(writtenOutside(s.root, before), []);
    assert.deepStrictEqual(logged.filter((l) => l.includes('failed on this request')), []);
    const label = await request(s.port, { route: '/api/get?path=' + encodeURIComponent(LABEL) });
    assert.strictEqual(label.status, 200);
  });

const BRIGHT = P + '/lcdBrightness';
// A write's value, made unique each time it is sent (as wide as this, so that its length stays).
const MARK = '100000';
let markers = Number(MARK);

/**
 * A sequence of requests on one connection and how it is sent.
 * @typedef {object} Sequence
 * @property {{ bytes: Buffer, marker: boolean, wait: boolean }[]} requests marker: a write of
 *   lcdBrightness whose value is made unique when sent; wait: well formed, its answer comes at once
 * @property {'pipelined' | 'split' | 'in turn'} mode
 * @property {'end' | 'stall'} ending the client ends its side, or sends no more
 * @property {number[]} cuts where the bytes are cut (split), as fractions
 */

/**
 * @param {number} port
 * @param {boolean} stalls whether a sequence may stall (the clock can be moved)
 * @returns {fc.Arbitrary<Sequence>}
 */
function sequence(port, stalls) {
  const well = (/** @type {string} */ text, marker = false) => ({ bytes: Buffer.from(text, 'latin1'), marker, wait: true });
  const one = fc.oneof(
    { weight: 4, arbitrary: requestBytes(port, fc.oneof({ weight: 4, arbitrary: fc.constant(false) },
      { weight: 1, arbitrary: fc.constant(true) })).map((bytes) => ({ bytes, marker: false, wait: false })) },
    { weight: 2, arbitrary: fc.constant(well(requestText(port, 'POST', '/api/replace', { path: BRIGHT, value: Number(MARK) }),
      true)) },
    { weight: 1, arbitrary: fc.constantFrom(LABEL, P, 'DeviceObject/nothing')
      .map((p) => well(requestText(port, 'GET', '/api/get?path=' + encodeURIComponent(p)))) },
    { weight: 1, arbitrary: fc.constantFrom(`path=${LABEL}`, `path=${P}&path=${LABEL}`, 'path=', `path=${P}&after=00`)
      .map((q) => well(requestText(port, 'GET', '/api/events?' + q))) },
  );
  return fc.record({
    requests: fc.array(one, { minLength: 1, maxLength: 4 }),
    mode: fc.constantFrom('pipelined', 'split', 'in turn'),
    ending: stalls ? fc.constantFrom('end', 'stall') : fc.constant('end'),
    cuts: fc.array(fc.double({ min: 0, max: 1, noNaN: true }), { minLength: 1, maxLength: 3 }),
  });
}

/**
 * Whether an event stream's answer began: the client has what it waited for.
 * @param {string} text
 * @param {boolean[]} heads
 */
const streamed = (text, heads) => answersOf(text, heads).some((a) => /^text\/event-stream/.test(a.headers['content-type'] || ''));

/**
 * Which of the requests are HEAD requests, in order (their answers have no body).
 * @param {Buffer[]} requests
 */
const headsOf = (requests) => requests.map((bytes) => bytes.subarray(0, 5).toString('latin1') === 'HEAD ');

/**
 * Writes the bytes of a sequence's requests up to `stop`, as its mode says.
 * @param {ReturnType<typeof connection>} conn
 * @param {Sequence} c
 * @param {Buffer[]} requests
 * @param {number} stop
 */
async function sendAs(conn, c, requests, stop) {
  const whole = Buffer.concat(requests);
  const heads = headsOf(requests);
  if (c.mode === 'pipelined') {
    await conn.send(whole.subarray(0, stop));
  } else if (c.mode === 'split') {
    const at = [...new Set(c.cuts.map((f) => Math.floor(f * stop)))].sort((a, b) => a - b);
    let from = 0;
    for (const cut of [...at, stop]) {
      if (cut > from) await conn.send(whole.subarray(from, cut));
      from = Math.max(from, cut);
      await new Promise((resolve) => setImmediate(resolve));
    }
  } else {
    let sent = 0;
    for (const [i, bytes] of requests.entries()) {
      if (sent >= stop || conn.ended || streamed(conn.text(), heads)) break;
      const piece = bytes.subarray(0, stop - sent);
      const before = answersOf(conn.text(), heads).filter((a) => a.complete).length;
      await conn.send(piece);
      sent += piece.length;
      if (c.requests[i].wait && piece.length === bytes.length) {
        await conn.until((text, ended) => ended || streamed(text, heads)
          || answersOf(text, heads).filter((a) => a.complete).length > before, 'the answer before the next request');
      }
    }
  }
}

/**
 * Sends a sequence; resolves with what came once the connection closed and
 * the values its writes carried. `advance` moves the server's clock (null:
 * it cannot be moved, and no sequence stalls).
 * @param {number} port
 * @param {Sequence} c
 * @param {((ms: number) => void) | null} advance
 * @returns {Promise<{ text: string, marks: number[], heads: boolean[] }>}
 */
async function converse(port, c, advance) {
  const conn = connection(port);
  /** @type {number[]} */
  const marks = [];
  const requests = c.requests.map((r) => {
    if (!r.marker) return r.bytes;
    markers = markers >= 999999 ? Number(MARK) : markers + 1;
    marks.push(markers);
    return Buffer.from(r.bytes.toString('latin1').replace(`"value":${MARK}}`, `"value":${markers}}`), 'latin1');
  });
  const length = requests.reduce((n, b) => n + b.length, 0);
  const stop = c.ending === 'stall' ? Math.max(1, Math.floor(length * c.cuts[0])) : length;
  await sendAs(conn, c, requests, stop);
  if (c.ending === 'end' && !conn.ended) conn.socket.end();
  // What the server keeps open: a stream until the client goes, a stall until its time-out.
  const heads = headsOf(requests);
  for (let turn = 0; !conn.ended; turn += 1) {
    if (streamed(conn.text(), heads)) {
      conn.close();
      break;
    }
    if (advance && c.ending === 'stall') {
      if (turn > 2000) assert.fail(`a stalled connection never timed out: ${JSON.stringify(conn.text().slice(0, 500))}`);
      // A check that sees what came, then one past every time-out.
      advance(1000);
      advance(60000);
      await new Promise((resolve) => setTimeout(resolve, 5));
    } else {
      await conn.until((text, ended) => ended || streamed(text, heads), 'the end of the connection');
    }
  }
  return { text: conn.text(), marks, heads };
}

/**
 * The properties of one sequence's answers.
 * @param {{ text: string, marks: number[], heads: boolean[] }} came
 * @param {import('./fake_bridge.js').FakeBridge} device
 */
function checkAnswers({ text, marks, heads }, device) {
  for (const answer of answersOf(text, heads)) {
    assert.ok(answer.status < 500 || answer.status === 503, `status ${answer.status}: ${text.slice(0, 500)}`);
  }
  for (const secret of [SECRET, SESSION_SECRET, CODE]) assert.ok(!text.includes(secret), secret);
  // Every write the device got was answered.
  const written = new Set(device.requests.filter((r) => r.op === 'replace' && r.path === BRIGHT).map((r) => r.value));
  for (const marker of marks) {
    if (written.has(marker)) {
      assert.ok(text.includes(`"path":"${BRIGHT}","value":${marker}}`), `the write of ${marker} done, not answered: `
        + JSON.stringify(text.slice(0, 3000)));
    }
  }
}

test('random sequences on one connection, one worker: pipelined, split, kept alive, ended or stalled', { timeout: 600000 },
  async (t) => {
    const clock = { now: 1e6 };
    /** @type {string[]} */
    const logged = [];
    const s = await setup(t, {}, {}, {
      log: (/** @type {string} */ line) => logged.push(line),
      uploadOptions: { countLimit: 1e6, bytesLimit: 1e12 },
      // Node's own time-outs (a head's, an idle connection's) short: a stalled head ends soon.
      connectionOptions: { now: () => clock.now, headMs: 200, idleMs: 200, checkMs: 20 },
    });
    plantSecrets(s);
    const before = new Set(files(s.root));
    const advance = (/** @type {number} */ ms) => {
      clock.now += ms;
      s.app.connections.check();
    };
    await fc.assert(fc.asyncProperty(sequence(s.port, true), async (c) => {
      checkAnswers(await converse(s.port, c, advance), s.bridge);
    }), { ...CHECK, numRuns: Math.ceil(RUNS / 4) });
    // The streams go with their connections' close, just after they are uncounted.
    await until(() => s.app.connections.count === 0 && s.app.hub.count === 0, 'every connection and stream closed',
      () => JSON.stringify({ ...s.app.connections.stats(), streams: s.app.hub.count }));
    assert.strictEqual(s.app.writes.used, 0);
    assert.deepStrictEqual(writtenOutside(s.root, before), []);
    assert.deepStrictEqual(logged.filter((l) => l.includes('failed on this request')), []);
    assert.strictEqual((await request(s.port, { route: '/api/get?path=' + encodeURIComponent(LABEL) })).status, 200);
  });

test('random sequences on the server as draxim starts it: the same, and its worker never ends', { timeout: 600000 }, async (t) => {
  const s = await startServer(t);
  plantSecrets({ root: s.root, session: path.join(s.root, 'session'), dist: s.dist });
  const workers = children(s.primary).sort();
  const before = new Set(files(s.root).filter((f) => !f.startsWith('stats.json')));
  await fc.assert(fc.asyncProperty(sequence(s.http, false), async (c) => {
    checkAnswers(await converse(s.http, c, null), s.bridge);
  }), { ...CHECK, numRuns: Math.ceil(RUNS / 16) });
  await readStats(s);
  /** @type {any} */
  let stats = null;
  await until(async () => {
    stats = await readStats(s);
    return stats.workers.every((/** @type {any} */ w) => w.connections === 0 && w.streams === 0 && w.writesBytes === 0
      && w.answersBytes === 0) && stats.uploads.receiving === 0;
  }, 'every count back to zero', () => JSON.stringify(stats));
  assert.deepStrictEqual(children(s.primary).sort(), workers);
  assert.doesNotMatch(s.out + s.err, /worker (ended|stopped)|failed on this request/);
  assert.deepStrictEqual(writtenOutside(s.root, before).filter((f) => !f.startsWith('stats.json')), []);
  assert.strictEqual((await request(s.http, { route: '/api/get?path=' + encodeURIComponent(SERVER_LABEL) })).status, 200);
});
