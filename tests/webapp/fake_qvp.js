// A line server on 127.0.0.1 standing in for the device's QVP port: it keeps
// every line received and hands each to `onLine(socket, line)` of a subclass.

import assert from 'node:assert';
import fs from 'node:fs';
import net from 'node:net';
import os from 'node:os';
import path from 'node:path';
import { createApp } from '../../webapp/src/server/lib/app.js';
import { listenedPort } from '../../webapp/src/server/lib/options.js';
import { FakeBridge } from './fake_bridge.js';
import { request as call } from './http_request.js';

class FakeQvpServer {
  constructor() {
    /** @type {string[]} */
    this.lines = [];
    /** @type {Set<net.Socket>} */
    this.sockets = new Set();
    this.server = net.createServer((socket) => {
      this.sockets.add(socket);
      socket.on('close', () => this.sockets.delete(socket));
      let buffer = '';
      socket.setEncoding('utf8');
      socket.on('error', () => {});
      socket.on('data', (chunk) => {
        buffer += chunk;
        let cut;
        while ((cut = buffer.indexOf('\n')) >= 0) {
          const line = buffer.slice(0, cut);
          buffer = buffer.slice(cut + 1);
          this.lines.push(line);
          this.onLine(socket, line);
        }
      });
    });
  }

  /**
   * What the device does with a line it got: each subclass answers its own.
   * @param {net.Socket} _socket
   * @param {string} _line
   */
  onLine(_socket, _line) {}

  /** @returns {Promise<number>} */
  listen() {
    return new Promise((resolve) => this.server.listen(0, '127.0.0.1', () => resolve(listenedPort(this.server))));
  }

  // A change goes to every client, as the device sends it.
  /** @param {string} line */
  broadcast(line) {
    for (const socket of this.sockets) socket.write(`${line}\n`);
  }

  stop() {
    return new Promise((resolve) => this.server.close(() => resolve(undefined)));
  }
}

// The web app on a temporary session with a fake bridge and the fake QVP
// port made by `makeQvp(sessionDir)` (or `qvpPort`), `mount(app, opts)` adding
// the calls under test; all removed after the test.
/**
 * @template {FakeQvpServer} Q
 * @param {import('node:test').TestContext} t
 * @param {object} options
 * @param {(session: string) => Q} options.makeQvp
 * @param {number} [options.qvpPort]
 * @param {(app: import('../../webapp/src/server/lib/app.js').WebApp,
 *   opts: { bundleDir: string, sessionDir: string, qvpPort: number }) => void} options.mount
 */
async function startWithQvp(t, { makeQvp, qvpPort, mount }) {
  const root = fs.mkdtempSync(path.join(os.tmpdir(), 'qvp-test-'));
  const session = path.join(root, 'session');
  const bundle = path.join(session, 'QV_APPS', 'webapp-bundle');
  const dist = path.join(bundle, 'dist');
  fs.mkdirSync(dist, { recursive: true });
  const bridge = new FakeBridge({});
  await bridge.listen();
  const qvp = makeQvp(session);
  const port = qvpPort || await qvp.listen();
  const app = createApp({ httpPort: 0, bridgePort: bridge.port, distDir: dist, bundleDir: bundle,
    sessionDir: session, log: () => {} });
  mount(app, { bundleDir: bundle, sessionDir: session, qvpPort: port });
  const httpPort = await app.listen();
  t.after(async () => {
    await app.close();
    await bridge.stop().catch(() => {});
    await qvp.stop().catch(() => {});
    fs.rmSync(root, { recursive: true, force: true });
  });
  return { session, bundle, qvp, port: httpPort };
}

// Each [request, status] of `cases` is refused with its status and an error
// message, no line reaches the fake device, and other calls still reach the
// app's own handler.
/**
 * @param {{ port: number, qvp: FakeQvpServer }} s
 * @param {[import('./http_request.js').Request, number][]} cases
 */
async function assertRefusals(s, cases) {
  for (const [request, status] of cases) {
    const answer = await call(s.port, request);
    assert.strictEqual(answer.status, status, JSON.stringify(request));
    assert.ok(answer.json.error[0].message);
  }
  assert.deepStrictEqual(s.qvp.lines, []);
  assert.strictEqual((await call(s.port, { route: '/api/nothing' })).status, 404);
}

export { FakeQvpServer, startWithQvp, assertRefusals };
