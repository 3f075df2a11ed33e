// The web server under hostile requests: deep bodies, upload kinds named
// after object properties, uploaded pages and scripts, paths that reach the
// server's code once decoded, links swapped while a file is opened,
// downloads dropped half way, HEAD on the API, paths the device would
// answer under another name, requests other sites' pages make, and
// framings a request may not have.

import test from 'node:test';
import assert from 'node:assert';
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';
import zlib from 'node:zlib';
import { setup, events, P } from './app_fixture.js';
import { request } from './http_request.js';
import { answersOf, connection } from './raw_http.js';
import { LIMITS } from '../../webapp/src/server/lib/limits.js';

const LABEL = 'DeviceObject/system/@props/label';
/**
 * @param {number} port
 * @param {import('node:http').OutgoingHttpHeaders} [headers]
 */
const getLabel = (port, headers = {}) => request(port, { route: '/api/get?path=' + encodeURIComponent(LABEL), headers });

/** @param {number} depth */
function nested(depth) {
  return '['.repeat(depth) + ']'.repeat(depth);
}

test('a body nested deeper than its bound is refused at once, alone and behind a whole-tree read', async (t) => {
  const { port, bridge } = await setup(t);
  const deep = `{"path":"${P}/lcdBrightness","value":${nested(100000)}}`;
  const alone = await request(port, { method: 'POST', route: '/api/replace', body: deep });
  assert.strictEqual(alone.status, 400);
  assert.match(alone.json.error[0].message, new RegExp(`deeper than ${LIMITS.nesting}`));
  // Behind a read the device has not answered yet.
  bridge.held = [];
  const whole = request(port, { route: '/api/get?path=DeviceObject' });
  while (!bridge.requests.some((r) => r.path === 'DeviceObject')) await new Promise((r) => setTimeout(r, 5));
  const behind = await request(port, { method: 'POST', route: '/api/replace', body: deep });
  assert.strictEqual(behind.status, 400);
  bridge.release();
  assert.strictEqual((await whole).status, 200);
  // The limit itself: the body's object and the levels inside it to the bound go to the device, one more does not.
  const at = await request(port, { method: 'POST', route: '/api/replace',
    body: `{"path":"${LABEL}","value":${nested(LIMITS.nesting - 1)}}` });
  assert.deepStrictEqual([at.status, at.json.error[0].code], [400, 'E13']);
  const over = await request(port, { method: 'POST', route: '/api/replace', body: `{"path":"${LABEL}","value":${nested(LIMITS.nesting)}}` });
  assert.match(over.json.error[0].message, new RegExp(`deeper than ${LIMITS.nesting}`));
  // Brackets inside strings are text.
  const text = await request(port, { method: 'POST', route: '/api/replace',
    body: JSON.stringify({ path: LABEL, value: nested(1000) }) });
  assert.deepStrictEqual(text.json, { path: LABEL, value: nested(1000) });
  assert.strictEqual((await getLabel(port)).status, 200);
  assert.strictEqual(bridge.connections, 1);
});

test('upload kinds named after object properties are refused before anything is stored', async (t) => {
  const { port, bundle } = await setup(t);
  for (const kind of ['__proto__', 'constructor', 'toString', 'hasOwnProperty', 'valueOf', '', 'STILL', 'still ']) {
    const r = await request(port, { method: 'POST', route: '/api/upload?kind=' + encodeURIComponent(kind),
      headers: { 'X-File-Name': 'a' }, body: Buffer.alloc(100000) });
    assert.strictEqual(r.status, 400, kind);
  }
  const missing = await request(port, { method: 'POST', route: '/api/upload', body: 'x' });
  assert.strictEqual(missing.status, 400);
  assert.ok(!fs.existsSync(path.join(bundle, 'uploads')), 'no upload folder made');
});

test('files the server did not ship never run: downloads, a policy without scripts, uploads not served', async (t) => {
  const { port, dist } = await setup(t);
  /** @type {{ [name: string]: string }} */
  const stored = {};
  for (const name of ['x.html', 'x.svg', 'x.js']) {
    const r = await request(port, { method: 'POST', route: '/api/upload?kind=still', headers: { 'X-File-Name': name },
      body: '<script>alert(1)</script>' });
    assert.strictEqual(r.status, 200);
    stored[name] = r.json.path;
    assert.strictEqual((await request(port, { route: '/files/' + r.json.path })).status, 404, name);
  }
  const storage = path.join(dist, 'storage', 'tmp_ram');
  fs.mkdirSync(storage, { recursive: true });
  for (const [name, type] of [['a.html', 'application/octet-stream'], ['a.svg', 'application/octet-stream'],
    ['a.js', 'application/octet-stream'], ['a.png', 'image/png'], ['a.zip', 'application/zip']]) {
    fs.writeFileSync(path.join(storage, name), '<script>alert(1)</script>');
    const r = await request(port, { route: '/files/dist/storage/tmp_ram/' + name });
    assert.strictEqual(r.status, 200, name);
    assert.strictEqual(r.headers['content-type'], type, name);
    assert.strictEqual(r.headers['content-disposition'], `attachment; filename="${name}"`);
    assert.strictEqual(r.headers['content-security-policy'], "default-src 'none'; sandbox");
    assert.strictEqual(r.headers['x-content-type-options'], 'nosniff');
    // Device files are not pages, whatever their name.
    assert.strictEqual((await request(port, { route: '/storage/tmp_ram/' + name })).status, 404, name);
  }
  const page = await request(port, { route: '/' });
  assert.match(page.headers['content-security-policy'], /script-src 'self';/);
  assert.match(page.headers['content-security-policy'], /object-src 'none'/);
  assert.strictEqual(page.headers['x-frame-options'], 'DENY');
});

test("the server's code is not served, whatever the path's spelling", async (t) => {
  const { port, dist } = await setup(t);
  fs.mkdirSync(path.join(dist, 'app'), { recursive: true });
  fs.writeFileSync(path.join(dist, 'app', 'device.js'), '// page module');
  fs.mkdirSync(path.join(dist, 'storage'), { recursive: true });
  fs.symlinkSync(path.join(dist, 'server', 'lib', 'app.js'), path.join(dist, 'storage', 'code.png'));
  for (const route of ['/server%2flib/app.js', '//server/lib/app.js', '/./server/lib/app.js', '/server/lib/app.js',
    '/app/../server/lib/app.js', '/app/%2e%2e/server/lib/app.js', '/files/dist/server/lib/app.js',
    '/files//dist/server/lib/app.js', '/files/dist%2fserver%2flib%2fapp.js', '/files/dist/storage/code.png',
    '/schema.json', '/app', '/files/', '/files/dist']) {
    const r = await request(port, { route });
    assert.strictEqual(r.status, 404, route);
    assert.ok(!r.text.includes('// code'), route);
  }
  for (const route of ['/', '/index.html', '/app/device.js', '//app//device.js', '/app/./device.js']) {
    assert.strictEqual((await request(port, { route })).status, 200, route);
  }
});

test('a folder swapped for a link while a file is opened leads nowhere', async (t) => {
  const { port, root, dist } = await setup(t);
  const folder = path.join(dist, 'storage');
  fs.mkdirSync(folder);
  fs.writeFileSync(path.join(folder, 'passwd'), 'a thumbnail');
  fs.mkdirSync(path.join(root, 'etc'));
  fs.writeFileSync(path.join(root, 'etc', 'passwd'), 'secret');
  // The swap lands just before the file is opened, after any check of the path.
  const realOpen = fs.promises.open;
  fs.promises.open = async (file, ...rest) => {
    if (String(file).endsWith(path.join('storage', 'passwd'))) {
      fs.rmSync(folder, { recursive: true });
      fs.symlinkSync(path.join(root, 'etc'), folder);
    }
    return realOpen.call(fs.promises, file, ...rest);
  };
  try {
    const r = await request(port, { route: '/files/dist/storage/passwd' });
    assert.strictEqual(r.status, 404);
    assert.ok(!r.text.includes('secret'));
  } finally {
    fs.promises.open = realOpen;
  }
});

test('downloads dropped after their headers close their file', async (t) => {
  const { port, dist } = await setup(t);
  fs.mkdirSync(path.join(dist, 'storage'));
  fs.writeFileSync(path.join(dist, 'storage', 'big.zip'), Buffer.alloc(8 << 20));
  const open = () => fs.readdirSync('/proc/self/fd').length;
  const before = open();
  for (let i = 0; i < 20; i++) {
    await new Promise((resolve) => {
      const req = http.get({ host: '127.0.0.1', port, path: '/files/dist/storage/big.zip',
        headers: { Host: `127.0.0.1:${port}` }, agent: false }, (res) => {
        res.once('data', () => { req.destroy(); resolve(undefined); });
      });
      req.on('error', resolve);
    });
  }
  // The server sees each end in its own time: wait for the files to close.
  while (open() > before + 2) await new Promise((r) => setTimeout(r, 20));
  assert.ok(open() <= before + 2);
});

test('HEAD on the API: as GET without a body, 405 with Allow elsewhere', async (t) => {
  const { port } = await setup(t);
  const head = await request(port, { method: 'HEAD', route: '/api/get?path=' + encodeURIComponent(LABEL) });
  assert.strictEqual(head.status, 200);
  assert.strictEqual(head.text, '');
  assert.ok(Number(head.headers['content-length']) > 0);
  assert.strictEqual((await request(port, { method: 'HEAD', route: '/api/schema' })).status, 200);
  assert.strictEqual((await request(port, { method: 'HEAD', route: '/api/events?path=DeviceObject' })).status, 200);
  const replace = await request(port, { method: 'HEAD', route: '/api/replace' });
  assert.deepStrictEqual([replace.status, replace.headers.allow], [405, 'POST']);
  const get = await request(port, { method: 'POST', route: '/api/get', body: '{}' });
  assert.deepStrictEqual([get.status, get.headers.allow], [405, 'GET, HEAD']);
});

test('a path the device would answer under another name is asked and answered by its own, never fanned out', async (t) => {
  const { port, bridge } = await setup(t);
  const stream = events(port, ['DeviceObject']);
  t.after(() => stream.close());
  await stream.until((e) => e.event === 'device' && e.data.state === 'up');
  for (const spelt of ['DeviceObject//system/@props/', 'DeviceObject/system//@props', '/DeviceObject/system/@props']) {
    const r = await request(port, { route: '/api/get?path=' + encodeURIComponent(spelt) });
    assert.strictEqual(r.json.path, 'DeviceObject/system/@props', spelt);
  }
  assert.ok(bridge.requests.every((r) => !/** @type {string} */ (r.path).includes('//')
    && !/** @type {string} */ (r.path).endsWith('/')));
  bridge.change(LABEL, 'AFTER');
  await stream.until((e) => e.event === 'change');
  assert.deepStrictEqual(stream.events.filter((e) => e.event === 'change').map((e) => e.data),
    [{ path: LABEL, value: 'AFTER' }]);
});

test("requests other sites' pages make are refused; a link to the pages opens them", async (t) => {
  const { port } = await setup(t);
  /** @type {[import('node:http').OutgoingHttpHeaders, number][]} */
  const cases = [
    [{ 'Sec-Fetch-Site': 'cross-site', 'Sec-Fetch-Mode': 'cors' }, 403],
    [{ 'Sec-Fetch-Site': 'same-site', 'Sec-Fetch-Mode': 'no-cors' }, 403],
    [{ 'Sec-Fetch-Site': 'cross-site', 'Sec-Fetch-Mode': 'navigate' }, 403],
    [{ Origin: 'http://evil.example' }, 403],
    [{ Origin: 'null' }, 403],
    [{ 'Sec-Fetch-Site': 'same-origin', 'Sec-Fetch-Mode': 'cors' }, 200],
    [{ 'Sec-Fetch-Site': 'none', 'Sec-Fetch-Mode': 'navigate' }, 200],
    [{}, 200],
  ];
  for (const [headers, status] of cases) assert.strictEqual((await getLabel(port, headers)).status, status, JSON.stringify(headers));
  const stream = await request(port, { route: '/api/events?path=DeviceObject', headers: { 'Sec-Fetch-Site': 'cross-site' } });
  assert.strictEqual(stream.status, 403);
  const link = await request(port, { route: '/', headers: { 'Sec-Fetch-Site': 'cross-site', 'Sec-Fetch-Mode': 'navigate' } });
  assert.strictEqual(link.status, 200);
  const embedded = await request(port, { route: '/', headers: { 'Sec-Fetch-Site': 'cross-site', 'Sec-Fetch-Mode': 'no-cors' } });
  assert.strictEqual(embedded.status, 403);
});

// What a request takes, the encoding it gets, and how it is read back.
/** @type {[string, string | undefined, (b: Buffer) => Buffer][]} */
const FORMS = [['gzip, deflate, br', 'br', zlib.brotliDecompressSync],
  ['gzip', 'gzip', zlib.gunzipSync], ['br;q=0, gzip', 'gzip', zlib.gunzipSync], ['identity', undefined, (b) => b]];

/**
 * A GET of `route` taking the encodings `accept` names: the answer and its bytes as sent.
 * @param {number} port
 * @param {string} route
 * @param {string} accept
 * @returns {Promise<{ res: http.IncomingMessage, body: Buffer }>}
 */
function encoded(port, route, accept) {
  return new Promise((resolve, reject) => {
    http.get({ host: '127.0.0.1', port, path: route, headers: { Host: `127.0.0.1:${port}`, 'Accept-Encoding': accept } }, (res) => {
      /** @type {Buffer[]} */
      const chunks = [];
      res.on('data', (c) => chunks.push(c));
      res.on('end', () => resolve({ res, body: Buffer.concat(chunks) }));
    }).on('error', reject);
  });
}

test('the device\'s answers: compressed as the browser asks past a packet, small ones as they are', async (t) => {
  const text = 'a layer\'s label '.repeat(200);
  const { port } = await setup(t, { [P + '/text']: text });
  const route = (/** @type {string} */ leaf) => '/api/get?path=' + encodeURIComponent(leaf);
  for (const [accept, encoding, unpack] of FORMS) {
    const large = await encoded(port, route(P + '/text'), accept);
    assert.strictEqual(large.res.headers['content-encoding'], encoding, accept);
    assert.deepStrictEqual(JSON.parse(unpack(large.body).toString()), { path: P + '/text', value: text }, accept);
    if (encoding) assert.ok(large.body.length < text.length / 10, `${accept}: ${large.body.length} bytes`);
    // A read of several: one answer, compressed as one.
    const many = await encoded(port, `${route(P + '/text')}&path=${encodeURIComponent(P + '/lock')}`, accept);
    assert.strictEqual(many.res.headers['content-encoding'], encoding, accept);
    assert.deepStrictEqual(JSON.parse(unpack(many.body).toString()).map((/** @type {any} */ a) => a.frame.value), [text, 'NONE']);
    const small = await encoded(port, route(P + '/lock'), accept);
    assert.deepStrictEqual([small.res.headers['content-encoding'], JSON.parse(small.body.toString())],
      [undefined, { path: P + '/lock', value: 'NONE' }], accept);
  }
});

test('pages and the schema: validators answer 304, compression as the browser asks', async (t) => {
  const { port, dist } = await setup(t);
  const tree = JSON.parse(fs.readFileSync(path.join(dist, 'schema.json'), 'utf8'));
  for (let i = 0; i < 100; i++) tree.items[`DeviceObject/n${i}`] = { kind: 'node', children: [] };
  fs.writeFileSync(path.join(dist, 'schema.json'), JSON.stringify(tree));
  const schema = fs.readFileSync(path.join(dist, 'schema.json'));
  for (const [accept, encoding, unpack] of FORMS) {
    const r = await encoded(port, '/api/schema', accept);
    assert.strictEqual(r.res.headers['content-encoding'], encoding, accept);
    assert.deepStrictEqual(unpack(r.body), schema, accept);
    assert.strictEqual(r.res.headers['cache-control'], 'no-cache');
    const again = await request(port, { route: '/api/schema', headers: { 'If-None-Match': r.res.headers.etag } });
    assert.deepStrictEqual([again.status, again.text], [304, '']);
  }
  // A font goes compressed too (a TrueType font is mostly tables that pack well).
  fs.mkdirSync(path.join(dist, 'app', 'fonts'), { recursive: true });
  const font = Buffer.alloc(64 << 10, 'glyf');
  fs.writeFileSync(path.join(dist, 'app', 'fonts', 'Sans.ttf'), font);
  const packed = await encoded(port, '/app/fonts/Sans.ttf', 'gzip, br');
  assert.deepStrictEqual([packed.res.headers['content-encoding'], packed.res.headers['content-type']], ['br', 'font/ttf']);
  assert.deepStrictEqual(zlib.brotliDecompressSync(packed.body), font);
  const page = await request(port, { route: '/' });
  assert.strictEqual((await request(port, { route: '/', headers: { 'If-None-Match': page.headers.etag } })).status, 304);
  fs.writeFileSync(path.join(dist, 'index.html'), '<!DOCTYPE html><title>changed</title>');
  const changed = await request(port, { route: '/', headers: { 'If-None-Match': page.headers.etag } });
  assert.deepStrictEqual([changed.status, changed.text], [200, '<!DOCTYPE html><title>changed</title>']);
});

test('framings a request may not have: a header the checks read twice is 400; HTTP/1.0 framed by Transfer-Encoding closes after its answer', async (t) => {
  const { port, bridge } = await setup(t);
  const good = `127.0.0.1:${port}`;
  const label = `/api/get?path=${encodeURIComponent(LABEL)}`;
  /** @param {string} text */
  const over = async (text) => {
    const conn = connection(port);
    await conn.send(text);
    return answersOf(await conn.closed());
  };
  /** @type {[string, string[], number][]} */
  const twice = [
    ['the good Host first', [`Host: ${good}`, 'Host: evil.example'], 400],
    ['the good Host last', ['Host: evil.example', `Host: ${good}`], 400],
    ['the same Host twice', [`Host: ${good}`, `host: ${good}`], 400],
    ['two Origins', [`Host: ${good}`, `Origin: http://${good}`, 'Origin: http://evil.example'], 400],
    ['two Sec-Fetch-Site', [`Host: ${good}`, 'Sec-Fetch-Site: same-origin', 'Sec-Fetch-Site: cross-site'], 400],
    ['one of each', [`Host: ${good}`, `Origin: http://${good}`, `Referer: http://${good}/`], 200],
  ];
  for (const [name, headers, status] of twice) {
    const answers = await over(`GET ${label} HTTP/1.1\r\n${headers.join('\r\n')}\r\nConnection: close\r\n\r\n`);
    assert.deepStrictEqual(answers.map((a) => a.status), [status], name);
    if (status === 400) assert.match(answers[0].body, /two (Host|host|Origin|Sec-Fetch-Site) headers/, name);
  }
  // HTTP/1.0 kept alive with a chunked body: answered, then closed; what came behind it is not run.
  const writes = bridge.requests.length;
  const body = JSON.stringify({ path: P + '/lock', value: 'ALL' });
  const misframed = await over(`POST /api/replace HTTP/1.0\r\nHost: ${good}\r\nConnection: keep-alive\r\nTransfer-Encoding: chunked\r\n\r\n`
    + `${body.length.toString(16)}\r\n${body}\r\n0\r\n\r\n`
    + `POST /api/replace HTTP/1.1\r\nHost: ${good}\r\nContent-Length: ${body.length}\r\n\r\n${body}`);
  assert.deepStrictEqual(misframed.map((a) => a.status), [200]);
  assert.strictEqual(misframed[0].headers.connection, 'close');
  assert.strictEqual(bridge.requests.slice(writes).filter((r) => r.op === 'replace').length, 1);
  // The same kept alive by a Content-Length: its connection stays for the next.
  const kept = connection(port);
  t.after(() => kept.close());
  await kept.send(`GET ${label} HTTP/1.0\r\nHost: ${good}\r\nConnection: keep-alive\r\n\r\nGET ${label} HTTP/1.0\r\nHost: ${good}\r\nConnection: keep-alive\r\n\r\n`);
  await kept.until((text) => answersOf(text).length === 2, 'both answers');
  assert.strictEqual(kept.ended, false);
});

test('a link in the uploads\' folder is neither followed nor counted, and nothing is stored behind one', async (t) => {
  const { port, app, root, bundle } = await setup(t);
  /** @param {string} kind @param {string} body */
  const upload = (kind, body) => request(port, { method: 'POST', route: `/api/upload?kind=${kind}`, body, agent: false });
  assert.strictEqual((await upload('edid', 'e')).status, 200);
  // Another folder, with a file older than an upload's time and a sparse one larger than the uploads' room.
  const elsewhere = path.join(root, 'elsewhere');
  fs.mkdirSync(elsewhere);
  const old = path.join(elsewhere, 'old.bin');
  fs.writeFileSync(old, 'kept');
  const hourAgo = new Date(Date.now() - 3600 * 1000);
  fs.utimesSync(old, hourAgo, hourAgo);
  const sparse = path.join(elsewhere, 'sparse.bin');
  fs.closeSync(fs.openSync(sparse, 'w'));
  fs.truncateSync(sparse, 4 * 2 ** 30);
  const uploads = path.join(bundle, 'uploads');
  fs.symlinkSync(elsewhere, path.join(uploads, 'still'));
  fs.symlinkSync(old, path.join(uploads, 'edid', 'old.bin'));
  fs.symlinkSync(sparse, path.join(uploads, 'edid', 'sparse.bin'));
  const ledger = /** @type {import('../../webapp/src/server/lib/upload.js').UploadLedger} */ (app.uploads.ledger);
  await ledger.count();
  // Nothing behind the links removed or counted: an upload has its room.
  assert.ok(fs.existsSync(old));
  assert.ok(ledger.used() < 2 ** 20, String(ledger.used()));
  assert.strictEqual((await upload('edid', 'f')).status, 200);
  // A kind's folder that is a link: the upload is refused, saying why, and nothing is written behind it.
  const refused = await upload('still', 'picture');
  assert.strictEqual(refused.status, 500);
  assert.match(refused.json.error[0].message, /a link stands where the uploads' folder is/);
  assert.deepStrictEqual(fs.readdirSync(elsewhere).sort(), ['old.bin', 'sparse.bin']);
  // The uploads cleared: the links go, what they led to stays.
  await app.uploads.clear();
  assert.ok(fs.existsSync(old) && fs.existsSync(sparse));
});
