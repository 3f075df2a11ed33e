// Property-based test of the HTTP side against a fake bridge: random methods,
// request targets (steps that climb, encoded slashes and dots, NULs, bad
// escapes), headers (Host, Origin, fetch metadata, upload names), bodies
// (JSON of any shape and nesting, bytes, lengths that lie) sent as raw bytes.
// Whatever comes, the server answers without a 5xx other than 503, serves
// nothing from outside the session nor its own code, writes nothing outside
// its upload folder, and is still serving afterwards.
//   FUZZ_RUNS=<n> (default 2000) cases a run; FUZZ_SEED=<n> replays a run.

import test from 'node:test';
import assert from 'node:assert';
import fs from 'node:fs';
import net from 'node:net';
import path from 'node:path';
import fc from '../../webapp/node_modules/fast-check/lib/fast-check.js';
import { setup, P } from './app_fixture.js';
import { request } from './http_request.js';

const RUNS = Number(process.env.FUZZ_RUNS) || 2000;
const SEED = process.env.FUZZ_SEED ? Number(process.env.FUZZ_SEED) : undefined;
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

/** @param {number} port */
function requestBytes(port) {
  return fc.record({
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
    const lines = [`${r.method} ${r.route}${r.query} HTTP/1.1`, `Host: ${r.host}`, 'Connection: close'];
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

test('random requests: no 5xx but 503, nothing from outside, nothing written outside uploads', { timeout: 600000 },
  async (t) => {
    /** @type {string[]} */
    const logged = [];
    const s = await setup(t, {}, {}, {
      log: (/** @type {string} */ line) => logged.push(line),
      uploadOptions: { countLimit: 1e6, bytesLimit: 1e12 },
    });
    fs.writeFileSync(path.join(s.root, 'secret.txt'), SECRET);
    fs.writeFileSync(path.join(s.session, 'settings.ini'), SESSION_SECRET);
    fs.writeFileSync(path.join(s.dist, 'server', 'lib', 'app.js'), CODE);
    fs.mkdirSync(path.join(s.dist, 'storage'), { recursive: true });
    fs.symlinkSync(path.join(s.root, 'secret.txt'), path.join(s.dist, 'storage', 'secret.png'));
    fs.symlinkSync(path.join(s.dist, 'server', 'lib', 'app.js'), path.join(s.dist, 'storage', 'app.png'));
    const before = new Set(files(s.root));
    await fc.assert(fc.asyncProperty(requestBytes(s.port), async (bytes) => {
      const answer = await raw(s.port, bytes);
      assert.ok(answer.status < 500 || answer.status === 503, `status ${answer.status}`);
      for (const secret of [SECRET, SESSION_SECRET, CODE]) assert.ok(!answer.text.includes(secret), secret);
    }), { numRuns: RUNS, seed: SEED });
    const written = files(s.root).filter((f) => !before.has(f));
    const outside = written.filter((f) => !/^session\/QV_APPS\/webapp-bundle\/uploads\/(still|lut|edid|archive|preset)\/[0-9a-f]{16}_[A-Za-z0-9._-]+$/.test(f));
    assert.deepStrictEqual(outside, []);
    assert.deepStrictEqual(logged.filter((l) => l.includes('failed on this request')), []);
    const label = await request(s.port, { route: '/api/get?path=' + encodeURIComponent(LABEL) });
    assert.strictEqual(label.status, 200);
  });
