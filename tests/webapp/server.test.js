// The web server against a fake bridge: event fan-out by prefix, reconnection,
// replace answers, the Host/Origin/Referer checks, body limits, confined file serving
// and upload names.

import test from 'node:test';
import assert from 'node:assert';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import { Writable } from 'node:stream';
import { Query } from '../../webapp/src/server/lib/app.js';
import { endWith, sendFile } from '../../webapp/src/server/lib/files.js';
import { safeBaseName } from '../../webapp/src/server/lib/upload.js';
import { setup, events, P } from './app_fixture.js';
import { request } from './http_request.js';
import { LIMITS } from '../../webapp/src/server/lib/limits.js';

test('get answers the device frame or its error', async (t) => {
  const { port } = await setup(t);
  const ok = await request(port, { route: '/api/get?path=' + encodeURIComponent(P + '/lcdBrightness') });
  assert.strictEqual(ok.status, 200);
  assert.deepStrictEqual(ok.json, { path: P + '/lcdBrightness', value: 100 });
  const node = await request(port, { route: '/api/get?path=' + encodeURIComponent(P) });
  assert.strictEqual(node.json.value.lock, 'NONE');
  const missing = await request(port, { route: '/api/get?path=DeviceObject/nope' });
  assert.strictEqual(missing.status, 404);
  assert.strictEqual(missing.json.error[0].code, 'E12');
  // Requests in flight together each get their own answer.
  const many = await Promise.all([...Array(20)].map((_, i) => request(port,
    { route: '/api/get?path=' + encodeURIComponent(i % 2 ? P + '/lock' : 'DeviceObject/x' + i) })));
  many.forEach((r, i) => assert.strictEqual(r.status, i % 2 ? 200 : 404));
});

test('a query reads as URLSearchParams reads it, the one-name form too', () => {
  const queries = ['', 'path', 'path=', 'path=a', 'path=DeviceObject%2Fsystem%2F%40props%2Flabel',
    'path=a+b', 'path=a%20b', 'path=a%2', 'path=%zz', 'path=%C3%A9%E2%80%A8', 'path=%C0%AF', 'path=%ED%A0%80',
    'path=%FF', 'path=a=b', 'path=a&path=b', 'after=3&path=x', '?path=x', 'pat=x', 'paths=x', 'PATH=x',
    'path=a%00b', 'path=\u00e9', 'path=a#b', '%70ath=x', 'path%3Dx', '&path=x', 'path=x&'];
  for (const text of queries) {
    const query = new Query(text);
    const expected = new URLSearchParams(text);
    for (const name of ['path', 'after']) {
      assert.strictEqual(new Query(text).get(name), expected.get(name), `${name} of "${text}"`);
      assert.deepStrictEqual(query.getAll(name), expected.getAll(name), `all ${name} of "${text}"`);
      assert.strictEqual(query.get(name), expected.get(name), `${name} of "${text}" once parsed`);
    }
    assert.deepStrictEqual(new Query(text).paths(), expected.getAll('path'), `paths of "${text}"`);
  }
});

test('a read of several paths: each answer in the order asked with its own status; bounded in count and bytes', async (t) => {
  const { port, bridge, app } = await setup(t, { [P + '/text']: 'x'.repeat(3000) }, { frameLimit: 4000 });
  // The schema expects the text as long as it is.
  Object.assign(/** @type {any} */ (app.bridge.schema.items.get(P + '/text')), { type: 'STRING', default: 'x'.repeat(3000) });
  app.bridge.schema.sizes.clear();
  const ask = (/** @type {string[]} */ paths) => request(port, { route: '/api/get?' + paths.map((p) => 'path=' + encodeURIComponent(p)).join('&') });
  // A leaf is answered by the device after a node asked behind it: the answers still come in the order asked.
  const many = await ask([P + '/lcdBrightness', 'DeviceObject/nope', P, P + '/lcdBrightness', '']);
  assert.strictEqual(many.status, 200);
  assert.deepStrictEqual(many.json.map((/** @type {any} */ a) => a.status), [200, 404, 200, 200, 400]);
  assert.deepStrictEqual(many.json[0].frame, { path: P + '/lcdBrightness', value: 100 });
  assert.strictEqual(many.json[1].frame.error[0].code, 'E12');
  assert.strictEqual(many.json[2].frame.value.lock, 'NONE');
  assert.match(many.json[4].frame.error[0].message, /path missing/);
  // Each answer its own read: a change in between is in the later ones.
  bridge.values.set(P + '/lcdBrightness', 40);
  assert.deepStrictEqual((await ask([P + '/lock', P + '/lcdBrightness'])).json.map((/** @type {any} */ a) => a.frame.value), ['NONE', 40]);
  /** @type {[string[], number, RegExp | null][]} */
  const bounds = [
    [Array(LIMITS.readPaths).fill(P + '/lock'), 200, null],
    [Array(LIMITS.readPaths + 1).fill(P + '/lock'), 400, new RegExp(`at most ${LIMITS.readPaths} paths`)],
    // Each within the frame limit, together past it: refused before the device is asked.
    [[P + '/text', P + '/text'], 413, /read fewer paths at once/],
  ];
  for (const [paths, status, said] of bounds) {
    const asked = bridge.requests.length;
    const r = await ask(paths);
    assert.strictEqual(r.status, status, `${paths.length} paths`);
    if (said) {
      assert.match(r.json.error[0].message, said);
      assert.strictEqual(bridge.requests.length, asked, 'the device was asked');
    }
  }
  assert.strictEqual((await ask([P + '/text'])).status, 200);
});

test('an answer over the frame limit is refused, the next is answered', async (t) => {
  const { port } = await setup(t, { [P + '/text']: 'x'.repeat(5000) }, { frameLimit: 1000 });
  const big = await request(port, { route: '/api/get?path=' + encodeURIComponent(P + '/text') });
  assert.strictEqual(big.status, 413);
  assert.match(big.json.error[0].message, /larger than 1000 bytes/);
  const next = await request(port, { route: '/api/get?path=' + encodeURIComponent(P + '/lock') });
  assert.deepStrictEqual(next.json, { path: P + '/lock', value: 'NONE' });
});

test('replace: echo, refused value, device error, bad bodies', async (t) => {
  const { port, bridge } = await setup(t);
  bridge.readOnly.add('DeviceObject/system/@props/ready');
  bridge.limits.set(P + '/lcdBrightness', [10, 100]);
  const ok = await request(port, { method: 'POST', route: '/api/replace', body: { path: P + '/lcdBrightness', value: 42 } });
  assert.deepStrictEqual(ok.json, { path: P + '/lcdBrightness', value: 42 });
  const refused = await request(port, { method: 'POST', route: '/api/replace',
    body: { path: 'DeviceObject/system/@props/ready', value: false } });
  assert.strictEqual(refused.status, 200);
  assert.deepStrictEqual(refused.json, { path: 'DeviceObject/system/@props/ready', value: true, refused: true });
  const out = await request(port, { method: 'POST', route: '/api/replace', body: { path: P + '/lcdBrightness', value: 500 } });
  assert.strictEqual(out.status, 400);
  assert.strictEqual(out.json.error[0].code, 'E13');
  for (const body of ['not json', '{"path":"x"}', '[]']) {
    const bad = await request(port, { method: 'POST', route: '/api/replace', body });
    assert.strictEqual(bad.status, 400, body);
  }
  // The device still holds the accepted value only.
  assert.strictEqual(bridge.values.get(P + '/lcdBrightness'), 42);
});

test('changes fan out to the streams whose prefixes cover them', async (t) => {
  const { port, bridge } = await setup(t);
  const a = events(port, [P + '/lcdBrightness']);
  const b = events(port, [P, 'DeviceObject/system/@props']);
  t.after(() => { a.close(); b.close(); });
  await a.until((e) => e.event === 'device' && e.data.state === 'up');
  await b.until((e) => e.event === 'device' && e.data.state === 'up');
  // A read's answer goes to the asker, not to the streams.
  await request(port, { route: '/api/get?path=' + encodeURIComponent(P + '/lcdBrightness') });
  bridge.change(P + '/lcdBrightnessMax', 7); // a string prefix of a's path, not under it
  bridge.change(P + '/lock', 'ALL');
  bridge.change(P + '/lcdBrightness', 55);
  bridge.change('DeviceObject/system/@props/ready', false);
  await a.until((e) => e.event === 'change' && e.data.value === 55);
  await b.until((e) => e.event === 'change' && e.data.path === 'DeviceObject/system/@props/ready');
  const changes = (/** @type {import('./app_fixture.js').EventStream} */ s) => s.events.filter((e) => e.event === 'change').map((e) => e.data.path.split('/').pop());
  assert.deepStrictEqual(changes(a), ['lcdBrightness']);
  assert.deepStrictEqual(changes(b), ['lcdBrightnessMax', 'lock', 'lcdBrightness', 'ready']);
  const none = await request(port, { route: '/api/events' });
  assert.strictEqual(none.status, 400);
});

test('the bridge reconnects after the device drops, streams see down then up, a read asked meanwhile waits', async (t) => {
  const { port, bridge } = await setup(t);
  const stream = events(port, [P]);
  t.after(() => stream.close());
  await stream.until((e) => e.event === 'device' && e.data.state === 'up');
  bridge.goAway();
  await stream.until((e) => e.event === 'device' && e.data.state === 'down');
  const down = request(port, { route: '/api/get?path=' + encodeURIComponent(P + '/lock') });
  const again = bridge.nextConnection();
  bridge.back();
  await again;
  const answered = await down;
  assert.strictEqual(answered.status, 200, answered.text);
  const states = () => stream.events.filter((e) => e.event === 'device').map((e) => e.data.state);
  await stream.until((e) => e.event === 'device' && e.data.state === 'up' && states().length >= 3);
  assert.deepStrictEqual(states(), ['up', 'down', 'up']);
  bridge.change(P + '/lock', 'ALL');
  await stream.until((e) => e.event === 'change' && e.data.value === 'ALL');
  const up = await request(port, { route: '/api/get?path=' + encodeURIComponent(P + '/lock') });
  assert.deepStrictEqual(up.json, { path: P + '/lock', value: 'ALL' });
});

test('Host, Origin and Referer: loopback names of the server port only', async (t) => {
  const { port } = await setup(t);
  const cases = [
    { headers: { Host: 'evil.example' }, status: 403 },
    { headers: { Host: `evil.example:${port}` }, status: 403 },
    { headers: { Host: `127.0.0.1:${port + 1}` }, status: 403 },
    { headers: { Host: `localhost:${port}` }, status: 200 },
    { method: 'POST', headers: { Origin: 'http://evil.example' }, status: 403 },
    { method: 'POST', headers: { Origin: `http://localhost:${port + 1}` }, status: 403 },
    { method: 'POST', headers: { Origin: 'null' }, status: 403 },
    { method: 'POST', headers: { Origin: `http://127.0.0.1:${port}` }, status: 200 },
    { method: 'POST', headers: {}, status: 200 },
    // No Origin: the Referer is taken for it.
    { method: 'POST', headers: { Referer: 'http://evil.example/page.html' }, status: 403 },
    { method: 'POST', headers: { Referer: `http://localhost:${port + 1}/` }, status: 403 },
    { method: 'POST', headers: { Referer: 'garbage' }, status: 403 },
    { headers: { Referer: 'http://evil.example/page.html' }, status: 403 },
    { method: 'POST', headers: { Referer: `http://127.0.0.1:${port}/#/explorer` }, status: 200 },
    { method: 'POST', headers: { Origin: `http://127.0.0.1:${port}`, Referer: 'http://evil.example/' }, status: 200 },
    // A link of another site opens the pages.
    { route: '/', headers: { Referer: 'http://evil.example/links.html' }, status: 200 },
    { method: 'POST', route: '/', headers: { Referer: 'http://evil.example/links.html' }, status: 403 },
  ];
  for (const c of cases) {
    const r = c.method === 'POST'
      ? await request(port, { method: 'POST', route: c.route || '/api/replace', headers: c.headers,
        body: { path: P + '/lock', value: 'NONE' } })
      : await request(port, { route: c.route || '/api/get?path=' + encodeURIComponent(P + '/lock'), headers: c.headers });
    assert.strictEqual(r.status, c.status, JSON.stringify(c));
  }
});

// Sends the headers and `sent` bytes of a body announced (or chunked) as
// larger, and waits for the answer without sending the rest.
/**
 * @param {number} port
 * @param {string} route
 * @param {import('node:http').OutgoingHttpHeaders} headers
 * @param {number} sent
 * @returns {Promise<number | undefined>}
 */
function partialPost(port, route, headers, sent) {
  return new Promise((resolve, reject) => {
    const req = http.request({ host: '127.0.0.1', port, method: 'POST', path: route,
      headers: { Host: `127.0.0.1:${port}`, ...headers } }, (res) => {
      res.resume();
      res.on('end', () => resolve(res.statusCode));
    });
    req.on('error', reject);
    req.write(Buffer.alloc(sent, 0x41));
  });
}

test('a body over its limit is refused before it is read whole', async (t) => {
  const { port, bundle } = await setup(t);
  // Announced too large: refused from the headers.
  assert.strictEqual(await partialPost(port, '/api/replace', { 'Content-Length': LIMITS.replaceBody + 1 }, 1024), 413);
  assert.strictEqual(await partialPost(port, '/api/upload?kind=edid',
    { 'Content-Length': 10 * 1024 * 1024, 'X-File-Name': 'a.bin' }, 4096), 413);
  // Chunked without a length: refused once the limit is passed.
  assert.strictEqual(await partialPost(port, '/api/upload?kind=edid',
    { 'Transfer-Encoding': 'chunked', 'X-File-Name': 'b.bin' }, 40000), 413);
  assert.strictEqual(await partialPost(port, '/api/replace', { 'Transfer-Encoding': 'chunked' }, LIMITS.replaceBody + 1), 413);
  // One of the bound itself is read whole and goes to the device.
  const write = JSON.stringify({ path: P + '/lock', value: 'ALL' });
  const whole = await request(port, { method: 'POST', route: '/api/replace', body: write + ' '.repeat(LIMITS.replaceBody - write.length) });
  assert.strictEqual(whole.status, 200, whole.text.slice(0, 200));
  // Nothing of the refused uploads stays.
  const folder = path.join(bundle, 'uploads', 'edid');
  assert.deepStrictEqual(fs.existsSync(folder) ? fs.readdirSync(folder) : [], []);
  const unknown = await request(port, { method: 'POST', route: '/api/upload?kind=exe', body: 'x' });
  assert.strictEqual(unknown.status, 400);
});

test('uploads: stored under a fresh safe base name', async (t) => {
  const { port, bundle } = await setup(t);
  for (const name of ['../../evil/../x.png', '/etc/passwd', 'a\\..\\b.png', '..', '%2e%2e%2fup.png', 'ok name.png']) {
    const r = await request(port, { method: 'POST', route: '/api/upload?kind=still',
      headers: { 'X-File-Name': name }, body: 'PNG' });
    assert.strictEqual(r.status, 200, name);
    assert.match(r.json.path, /^uploads\/still\/[0-9a-f]{16}_[A-Za-z0-9._-]+$/, name);
    assert.ok(!r.json.path.slice('uploads/still/'.length).includes('..') || /_\w/.test(r.json.path), name);
    const stored = path.join(bundle, r.json.path);
    assert.strictEqual(path.dirname(stored), path.join(bundle, 'uploads', 'still'));
    assert.strictEqual(fs.readFileSync(stored, 'utf8'), 'PNG');
  }
  assert.strictEqual(safeBaseName('../../evil/../x.png'), 'x.png');
  assert.strictEqual(safeBaseName('/etc/passwd'), 'passwd');
  assert.strictEqual(safeBaseName('..'), 'upload');
  assert.strictEqual(safeBaseName('.hidden'), 'hidden');
  assert.strictEqual(safeBaseName('ok name.png'), 'ok_name.png');
});

test('files: under the bundle, links only into the session', async (t) => {
  const { port, root, session, dist } = await setup(t);
  const thumbs = path.join(dist, 'storage', 'tmp_ram', 'StillLibraryThumbnails');
  fs.mkdirSync(thumbs, { recursive: true });
  fs.mkdirSync(path.join(session, 'QV_USER_LIB'), { recursive: true });
  fs.writeFileSync(path.join(session, 'QV_USER_LIB', 'thumb.png'), 'picture');
  fs.writeFileSync(path.join(session, 'settings.ini'), 'secret');
  fs.writeFileSync(path.join(root, 'outside.txt'), 'outside');
  fs.symlinkSync(path.join(session, 'QV_USER_LIB', 'thumb.png'), path.join(thumbs, '1.png'));
  fs.symlinkSync(path.join(root, 'outside.txt'), path.join(thumbs, '2.png'));
  fs.symlinkSync('/etc', path.join(dist, 'etc'));
  // The device's links are relative (the session may be moved); up too far
  // is outside all the same.
  fs.symlinkSync(path.relative(thumbs, path.join(session, 'QV_USER_LIB', 'thumb.png')), path.join(thumbs, '3.png'));
  fs.symlinkSync(path.relative(thumbs, path.join(root, 'outside.txt')), path.join(thumbs, '4.png'));
  for (const name of ['1.png', '3.png']) {
    const served = await request(port, { route: '/files/dist/storage/tmp_ram/StillLibraryThumbnails/' + name });
    assert.strictEqual(served.status, 200, name);
    assert.strictEqual(served.text, 'picture', name);
    assert.strictEqual(served.headers['content-type'], 'image/png', name);
  }
  for (const route of [
    '/files/dist/storage/tmp_ram/StillLibraryThumbnails/4.png',
    '/files/dist/storage/tmp_ram/StillLibraryThumbnails/2.png',
    '/files/../settings.ini',
    '/files/../../settings.ini',
    '/files/dist/../../../settings.ini',
    '/files/%2e%2e/%2e%2e/settings.ini',
    '/files/..%2f..%2fsettings.ini',
    '/files/dist/etc/hostname',
    '/files/dist/storage/nothing.png',
    '/files/%00',
    '/../settings.ini',
    '/server/server.app.js',
  ]) {
    const r = await request(port, { route });
    assert.strictEqual(r.status, 404, route);
    assert.ok(!r.text.includes('secret') && !r.text.includes('outside'), route);
  }
  const page = await request(port, { route: '/' });
  assert.strictEqual(page.status, 200);
  assert.match(page.headers['content-type'], /text\/html/);
  const schema = await request(port, { route: '/api/schema' });
  assert.strictEqual(schema.json.root, 'DeviceObject');
  const post = await request(port, { method: 'POST', route: '/index.html', body: 'x' });
  assert.strictEqual(post.status, 405);
});

// Bytes written a turn of the loop: a turn ends where a check phase's
// immediate runs, one a turn.
function turnCounter() {
  /** @type {number[]} */
  const perTurn = [0];
  let running = true;
  const tick = () => {
    if (!running) return;
    perTurn.push(0);
    setImmediate(tick);
  };
  setImmediate(tick);
  return {
    perTurn,
    /** @param {Buffer} part */
    add: (part) => { if (part) perTurn[perTurn.length - 1] += part.length; },
    stop: () => { running = false; },
  };
}

test('a large answer to a client that takes it at once is written over turns, whole', async (t) => {
  const body = Buffer.alloc(3 << 20);
  for (let i = 0; i < body.length; i += 4) body.writeUInt32LE(i, i);
  // At most 256 KiB a turn; the counter's own turn may see two of the writer's.
  const most = 640 << 10;
  await t.test('a socket whose every write is taken', async () => {
    const turns = turnCounter();
    /** @type {Buffer[]} */
    const written = [];
    /** @type {(value?: unknown) => void} */
    let ended = () => {};
    const done = new Promise((resolve) => { ended = resolve; });
    const res = /** @type {any} */ ({
      destroyed: false,
      write: (/** @type {Buffer} */ part) => { written.push(part); turns.add(part); return true; },
      end: (/** @type {Buffer} */ part) => { written.push(part); turns.add(part); ended(); },
      once: () => assert.fail('waited for a drain'),
    });
    endWith(res, body);
    await done;
    turns.stop();
    assert.ok(Math.max(...turns.perTurn) <= most, `turns wrote ${turns.perTurn.join(', ')} bytes`);
    assert.ok(turns.perTurn.filter((n) => n > 0).length > 4, `${turns.perTurn.length} turns`);
    assert.ok(Buffer.concat(written).equals(body));
  });
  // A real response is corked within its tick and drains as soon as the
  // system takes what was written: the drains come within the same turn.
  await t.test('a connection read as fast as it comes', async () => {
    const turns = turnCounter();
    const server = http.createServer((req, res) => {
      const write = res.write.bind(res);
      const end = res.end.bind(res);
      res.write = (/** @type {any} */ part, /** @type {any[]} */ ...rest) => { turns.add(part); return write(part, ...rest); };
      res.end = (/** @type {any} */ part, /** @type {any[]} */ ...rest) => { turns.add(part); return end(part, ...rest); };
      res.writeHead(200, { 'Content-Length': body.length });
      endWith(res, body);
    });
    await new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(undefined)));
    try {
      const port = /** @type {import('node:net').AddressInfo} */ (server.address()).port;
      const got = await new Promise((resolve, reject) => {
        http.get({ host: '127.0.0.1', port, path: '/', agent: false }, (res) => {
          /** @type {Buffer[]} */
          const parts = [];
          res.on('data', (part) => parts.push(part));
          res.on('end', () => resolve(Buffer.concat(parts)));
          res.on('error', reject);
        }).on('error', reject);
      });
      turns.stop();
      assert.ok(Math.max(...turns.perTurn) <= most, `turns wrote at most ${Math.max(...turns.perTurn)} bytes`);
      assert.ok(/** @type {Buffer} */ (got).equals(body));
    } finally {
      server.close();
    }
  });
});

// A file the device replaces while it is being sent (a timer picture renamed
// over, the old one removed) goes out whole, as it was when opened: the
// length announced is the length sent.
test('a file replaced while it is sent goes out whole', async () => {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'sendfile-'));
  const file = path.join(dir, 'TIMER_1.png');
  fs.writeFileSync(file, 'old picture');
  const replace = () => {
    fs.writeFileSync(path.join(dir, 'next.png'), 'the next picture, longer');
    fs.renameSync(path.join(dir, 'next.png'), file);
  };
  // The replacement lands right after the server's first look at the file.
  const realOpen = fs.promises.open;
  const realStat = fs.promises.stat;
  let replaced = false;
  /**
   * @param {Function} real
   * @param {unknown[]} args
   */
  const once = async (real, args) => {
    const result = await real.apply(fs.promises, args);
    if (!replaced) { replaced = true; replace(); }
    return result;
  };
  fs.promises.open = /** @type {any} */ ((/** @type {unknown[]} */ ...args) => once(realOpen, args));
  fs.promises.stat = /** @type {any} */ ((/** @type {unknown[]} */ ...args) => once(realStat, args));
  try {
    /** @type {Buffer[]} */
    const chunks = [];
    /** @type {any} */
    let head = null;
    await new Promise((resolve, reject) => {
      /** @type {any} */
      const res = new Writable({
        write(chunk, encoding, done) { chunks.push(Buffer.from(chunk)); done(); },
      });
      res.writeHead = (/** @type {number} */ status, /** @type {object} */ headers) => { head = { status, headers }; };
      res.on('finish', resolve);
      res.on('error', reject);
      res.destroy = (/** @type {Error} */ e) => reject(e || new Error('destroyed'));
      sendFile(res, file).catch(reject);
    });
    const body = Buffer.concat(chunks).toString();
    assert.strictEqual(head.status, 200);
    assert.strictEqual(body, 'old picture');
    assert.strictEqual(head.headers['Content-Length'], Buffer.byteLength(body));
  } finally {
    fs.promises.open = realOpen;
    fs.promises.stat = realStat;
    fs.rmSync(dir, { recursive: true, force: true });
  }
});
