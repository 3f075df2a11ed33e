// The web server on a temporary session folder against a fake bridge, and
// event streams read as a browser would: shared by the server's tests.

import { EventEmitter } from 'node:events';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import { createApp } from '../../webapp/src/server/lib/app.js';
import { FakeBridge, schemaFor } from './fake_bridge.js';

const P = 'DeviceObject/system/frontPanel/@props';

/**
 * An open event stream: events as {event, data} in arrival order.
 * @typedef {{ event: string, data: any }} Event
 * @typedef {object} EventStream
 * @property {Event[]} events
 * @property {(() => void)[]} waiters
 * @property {http.ClientRequest} req
 * @property {number | undefined} status
 * @property {boolean} ended
 * @property {(predicate: ((event: Event) => boolean) | null) => Promise<any>} until
 *   the first event `predicate` accepts (true once the stream ended, with `predicate` null)
 * @property {() => void} close
 */

/**
 * @param {number} port
 * @param {string[]} prefixes
 * @param {string} [query]
 * @returns {EventStream}
 */
function events(port, prefixes, query = '') {
  /** @type {EventStream} */
  const stream = /** @type {any} */ ({ events: [], waiters: [], status: undefined, ended: false });
  const list = prefixes.map((p) => 'path=' + encodeURIComponent(p)).join('&');
  // A connection of its own, as a browser's stream has (one the server ended is never taken again).
  stream.req = http.get({ host: '127.0.0.1', port, path: '/api/events?' + list + query, agent: false,
    headers: { Host: `127.0.0.1:${port}` } }, (res) => {
    stream.status = res.statusCode;
    let buffer = '';
    res.setEncoding('utf8');
    const ended = () => {
      stream.ended = true;
      for (const w of [...stream.waiters]) w();
    };
    res.on('end', ended);
    res.on('close', ended);
    res.on('data', (chunk) => {
      buffer += chunk;
      let cut;
      while ((cut = buffer.indexOf('\n\n')) >= 0) {
        const block = buffer.slice(0, cut);
        buffer = buffer.slice(cut + 2);
        const event = /^event: (.*)$/m.exec(block);
        const data = /^data: (.*)$/m.exec(block);
        if (event && data) stream.events.push({ event: event[1], data: JSON.parse(data[1]) });
      }
      for (const w of [...stream.waiters]) w();
    });
  });
  stream.req.on('error', () => {});
  // Resolves with the first event that `predicate` accepts (true once the
  // stream ended, with `predicate` null).
  stream.until = (predicate) => new Promise((resolve) => {
    const check = () => {
      const found = predicate ? stream.events.find(predicate) : stream.ended;
      if (found) {
        stream.waiters = stream.waiters.filter((w) => w !== check);
        resolve(found);
      }
    };
    stream.waiters.push(check);
    check();
  });
  stream.close = () => stream.req.destroy();
  return stream;
}

/**
 * The web app on a temporary session with a fake bridge holding `values`
 * (with a few leaves of every test), all removed after the test.
 * @param {import('node:test').TestContext} t
 * @param {{ [path: string]: unknown }} [values]
 * @param {object} [bridgeOptions]
 * @param {object} [appOptions]
 */
async function setup(t, values = {}, bridgeOptions = {}, appOptions = {}) {
  const root = fs.mkdtempSync(path.join(os.tmpdir(), 'webapp-test-'));
  const session = path.join(root, 'session');
  const bundle = path.join(session, 'QV_APPS', 'webapp-bundle');
  const dist = path.join(bundle, 'dist');
  fs.mkdirSync(path.join(dist, 'server', 'lib'), { recursive: true });
  fs.writeFileSync(path.join(dist, 'index.html'), '<!DOCTYPE html><title>x</title>');
  fs.writeFileSync(path.join(dist, 'server', 'server.app.js'), '// code');
  fs.writeFileSync(path.join(dist, 'server', 'lib', 'app.js'), '// code');
  const bridge = new FakeBridge({
    [P + '/lcdBrightness']: 100,
    [P + '/lock']: 'NONE',
    [P + '/lcdBrightnessMax']: 1,
    'DeviceObject/system/@props/ready': true,
    'DeviceObject/system/@props/platformId': 1280,
    'DeviceObject/system/@props/label': 'CASTREL',
    ...values,
  });
  fs.writeFileSync(path.join(dist, 'schema.json'), JSON.stringify(schemaFor([...bridge.values.keys()])));
  await bridge.listen();
  const app = createApp({ httpPort: 0, bridgePort: bridge.port, distDir: dist, bundleDir: bundle,
    sessionDir: session, log: () => {}, ...appOptions,
    bridgeOptions: { minDelayMs: 20, maxDelayMs: 50, timeoutMs: 3000, ...bridgeOptions } });
  const connected = new Promise((resolve) => app.bridge.once('up', resolve));
  const port = await app.listen();
  await connected;
  t.after(async () => {
    await app.close();
    await bridge.stop().catch(() => {});
    fs.rmSync(root, { recursive: true, force: true });
  });
  return { root, session, bundle, dist, bridge, app, port };
}

/**
 * Leaves `bytes` of the uploads' room free: a sparse file of an upload
 * takes the rest (the room is the table's), counted by the app's ledger.
 * @param {{ app: import('../../webapp/src/server/lib/app.js').WebApp, bundle: string }} s
 * @param {number} bytes
 */
async function leaveUploadRoom(s, bytes) {
  const ledger = /** @type {import('../../webapp/src/server/lib/upload.js').UploadLedger} */ (s.app.uploads.ledger);
  const folder = path.join(s.bundle, 'uploads', 'archive');
  fs.mkdirSync(folder, { recursive: true });
  const file = path.join(folder, 'taken_room.bin');
  fs.closeSync(fs.openSync(file, 'w'));
  fs.truncateSync(file, ledger.bytesLimit - bytes);
  // Young for the whole test, whatever its clock says.
  const later = new Date(Date.now() + 24 * 3600 * 1000);
  fs.utimesSync(file, later, later);
  await ledger.count();
  return ledger;
}

/**
 * A socket as the app's connections see it (what was written, what waits in
 * the process, what was read), served by `app` with a request whose head
 * and body have come; the test moves its counts: `writtenTo` has the system
 * take a part of its answer and leave the rest waiting, `takes` more of it
 * (its client reads).
 * @param {import('../../webapp/src/server/lib/app.js').WebApp} app
 * @param {string} name
 * @param {boolean} [begun] false: a connection that has sent no request yet
 * @param {number} [read] the bytes it has read when it comes
 */
function servedSocket(app, name, begun = true, read = 100) {
  const fake = Object.assign(new EventEmitter(), { name, bytesWritten: 0, writableLength: 0, bytesRead: read, destroyed: false,
    writable: true, setTimeout: () => {}, end() {}, write() { return true; },
    destroy() {
      if (fake.destroyed) return;
      fake.destroyed = true;
      fake.emit('close');
    },
    resetAndDestroy() { fake.destroy(); } });
  app.connections.add(/** @type {any} */ (fake));
  // Its answer: it ends once this emits 'close'; its head goes once the system takes some of it (writtenTo).
  const res = Object.assign(new EventEmitter(), { headersSent: false });
  if (begun) app.connections.begin(/** @type {any} */ ({ socket: fake, complete: true }), /** @type {any} */ (res), () => {});
  return Object.assign(fake, { res });
}

/** @param {ReturnType<typeof servedSocket>} fake */
function writtenTo(fake) {
  fake.bytesWritten += 150 << 10;
  fake.writableLength = 16 << 10;
  fake.res.headersSent = true;
}

/** @param {ReturnType<typeof servedSocket>} fake */
function takes(fake) {
  fake.bytesWritten += 64 << 10;
}

export { setup, events, leaveUploadRoom, servedSocket, writtenTo, takes, P };
