// The supervisor's hand-over of connections to its workers, against
// stand-in workers: in turn, to one connected to the device first; a worker
// whose channel has closed, before its end is seen, takes no connection
// (they go to another or wait for the next worker); an event stream's
// connection sent back by a worker goes to the first worker, with its head;
// the writes relayed to the first worker are bounded in bytes, and wait for
// it while it starts.

import test from 'node:test';
import assert from 'node:assert';
import net from 'node:net';
import { Supervisor, RELAY_BYTES_LIMIT, WORKERS, workersOf } from '../../webapp/src/server/lib/supervisor.js';

// A worker whose channel closed: each send fails, its callback called at the
// next tick (as Node.js calls it). It stops answering after `limit` sends, so
// that a supervisor that keeps sending ends its storm and the test can tell.
function closedWorker(limit = 100) {
  const worker = {
    connected: false,
    sends: 0,
    /**
     * @param {unknown} message
     * @param {unknown} handle
     * @param {unknown} options
     * @param {(error: Error | null) => void} callback
     */
    send(message, handle, options, callback) {
      worker.sends += 1;
      if (worker.sends < limit) process.nextTick(callback, new Error('channel closed'));
      return false;
    },
  };
  return worker;
}

// A worker that takes what it is sent.
function openWorker() {
  const worker = {
    connected: true,
    /** @type {unknown[]} */
    messages: [],
    /**
     * @param {unknown} message
     * @param {unknown} [handle]
     * @param {unknown} [options]
     * @param {(error: Error | null) => void} [callback]
     */
    send(message, handle, options, callback) {
      worker.messages.push(message);
      if (callback) process.nextTick(callback, null);
      return true;
    },
  };
  return worker;
}

/**
 * A supervisor whose slots hold the given stand-ins, ready.
 * @param {{ worker: any, deviceUp: boolean }[]} workers
 * @param {{ relayWaitMs?: number }} [options]
 */
function supervised(workers, options = {}) {
  const supervisor = new Supervisor({ httpPort: 0, bridgePort: 1, workers: workers.length, log: () => {}, ...options });
  workers.forEach(({ worker, deviceUp }, i) => Object.assign(supervisor.slots[i], { worker, ready: true, deviceUp }));
  return supervisor;
}

/** @param {{ messages: unknown[] }} worker */
const handed = (worker) => worker.messages.filter((m) => /** @type {any} */ (m).type === 'http').length;

test('a connection that comes while the worker is ending waits for the next worker', async () => {
  const worker = closedWorker();
  const supervisor = supervised([{ worker, deviceUp: true }]);
  const socket = new net.Socket();
  supervisor.accept(socket);
  // Its turn to run, and the ticks after it.
  await new Promise((resolve) => setImmediate(resolve));
  assert.ok(worker.sends <= 1, `${worker.sends} sends to a worker whose channel is closed`);
  assert.deepStrictEqual(supervisor.waiting, [socket]);
  assert.strictEqual(supervisor.slots[0].ready, false);
  socket.destroy();
});

test('connections go to the workers in turn, to those connected to the device first', async () => {
  const cases = [
    { up: [true, true], expected: [3, 3] },
    { up: [false, true], expected: [0, 6] },
    { up: [false, false], expected: [3, 3] },
  ];
  for (const { up, expected } of cases) {
    const workers = up.map(() => openWorker());
    const supervisor = supervised(workers.map((worker, i) => ({ worker, deviceUp: up[i] })));
    const sockets = Array.from({ length: 6 }, () => new net.Socket());
    for (const socket of sockets) supervisor.accept(socket);
    assert.deepStrictEqual(workers.map(handed), expected, JSON.stringify(up));
    for (const socket of sockets) socket.destroy();
  }
  // One whose channel closed is passed over: the others take its connections.
  const closed = closedWorker();
  const open = openWorker();
  const supervisor = supervised([{ worker: closed, deviceUp: true }, { worker: open, deviceUp: true }]);
  const sockets = Array.from({ length: 4 }, () => new net.Socket());
  for (const socket of sockets) supervisor.accept(socket);
  await new Promise((resolve) => setImmediate(resolve));
  assert.strictEqual(handed(open), 4);
  assert.ok(closed.sends <= 1, `${closed.sends} sends to a worker whose channel is closed`);
  assert.deepStrictEqual(supervisor.waiting, []);
  for (const socket of sockets) socket.destroy();
});

test('the external QVJ clients admitted leave each worker its device connections', () => {
  const supervisor = supervised([{ worker: openWorker(), deviceUp: true }, { worker: openWorker(), deviceUp: true }]);
  assert.strictEqual(supervisor.qvjLimit, 8);
  // A lane open for a large read.
  supervisor.slots[1].bridgeConnections = 2;
  assert.strictEqual(supervisor.qvjLimit, 7);
  // A worker being replaced keeps its place.
  Object.assign(supervisor.slots[0], { worker: null, ready: false, bridgeConnections: 1 });
  assert.strictEqual(supervisor.qvjLimit, 7);
});

// A worker whose supervisor goes while it is still loading (its channel
// closed before it could listen for that) ends all the same, instead of
// living on without a supervisor, retrying the device for good.
test('a worker whose channel closes while it starts ends', async () => {
  const { fork } = await import('node:child_process');
  const worker = fork(new URL('../../webapp/src/server/lib/worker.js', import.meta.url),
    ['--HTTP_PORT=0', '--BRIDGE_PORT=1', '--QVP_PORT=1'], { stdio: ['ignore', 'ignore', 'ignore', 'ipc'] });
  worker.disconnect();
  const ended = new Promise((resolve) => worker.on('exit', (code) => resolve(code)));
  // A worker that lives on is the fault: the test's time-out reports it.
  const timer = setTimeout(() => worker.kill('SIGKILL'), 60000);
  assert.strictEqual(await ended, 0);
  clearTimeout(timer);
});

test('an event stream sent back by a worker goes to the first worker with its head, or waits for it', () => {
  const head = 'GET /api/events?path=x HTTP/1.1\r\nHost: 127.0.0.1:1\r\n\r\n';
  const first = openWorker();
  const second = openWorker();
  const supervisor = supervised([{ worker: first, deviceUp: false }, { worker: second, deviceUp: true }]);
  const socket = new net.Socket();
  supervisor.streamFrom(head, socket);
  assert.deepStrictEqual(first.messages, [{ type: 'http', id: 1, head }]);
  assert.deepStrictEqual(second.messages, []);
  // The first worker being replaced: the stream waits for it, not for the other.
  supervisor.slots[0].ready = false;
  const later = new net.Socket();
  supervisor.streamFrom(head, later);
  assert.deepStrictEqual(supervisor.waitingStreams, [{ socket: later, head }]);
  assert.deepStrictEqual(second.messages, []);
  // Not a socket: nothing.
  supervisor.streamFrom(head, null);
  assert.strictEqual(supervisor.waitingStreams.length, 1);
  socket.destroy();
  later.destroy();
});

test('the count of workers: DRX_WEB_WORKERS from 1 to 4, else the default', () => {
  /** @type {[string | undefined, number][]} */
  const cases = [[undefined, WORKERS], ['', WORKERS], ['2', 2], ['4', 4], ['1', 1], ['0', WORKERS], ['5', WORKERS],
    ['-1', WORKERS], ['1.5', WORKERS], ['2x', WORKERS], [' 3', 3]];
  for (const [value, expected] of cases) {
    assert.strictEqual(workersOf(value === undefined ? {} : { DRX_WEB_WORKERS: value }), expected, String(value));
  }
});

test('the writes relayed to the first worker are bounded in bytes: past the bound, 503 to the asker at once', () => {
  const first = openWorker();
  const second = openWorker();
  const supervisor = supervised([{ worker: first, deviceUp: true }, { worker: second, deviceUp: true }]);
  const text = JSON.stringify('x'.repeat(1 << 20));
  const asked = Math.ceil(RELAY_BYTES_LIMIT / text.length) + 3;
  for (let id = 1; id <= asked; id += 1) {
    supervisor.between(supervisor.slots[1], { type: 'replace', id, path: 'DeviceObject/a', text }, undefined);
  }
  const relayed = first.messages.filter((m) => /** @type {any} */ (m).type === 'replace');
  const refused = second.messages.filter((m) => /** @type {any} */ (m).type === 'replaced');
  assert.strictEqual(relayed.length + refused.length, asked);
  assert.ok(relayed.length * text.length <= RELAY_BYTES_LIMIT, String(relayed.length));
  assert.ok(refused.length >= 3);
  assert.deepStrictEqual(new Set(refused.map((m) => /** @type {any} */ (m).error.status)), new Set([503]));
  // Answered: the bytes are free again.
  for (const m of relayed) {
    supervisor.between(supervisor.slots[0], { type: 'replaced', id: /** @type {any} */ (m).id, from: 1, answer: {} }, undefined);
  }
  assert.strictEqual(supervisor.relayedBytes, 0);
  supervisor.between(supervisor.slots[1], { type: 'replace', id: asked + 1, path: 'DeviceObject/a', text }, undefined);
  assert.strictEqual(first.messages.filter((m) => /** @type {any} */ (m).type === 'replace').length, relayed.length + 1);
});

test('a write relayed while the first worker starts waits for it; past the wait, 503 "device not connected"', async () => {
  /** @param {{ messages: unknown[] }} worker @param {string} type */
  const of = (worker, type) => worker.messages.filter((m) => /** @type {any} */ (m).type === type);
  const text = JSON.stringify(7);
  const cases = [{ relayWaitMs: 60000, comes: true }, { relayWaitMs: 1, comes: false }];
  for (const { relayWaitMs, comes } of cases) {
    const first = openWorker();
    const second = openWorker();
    const supervisor = supervised([{ worker: first, deviceUp: false }, { worker: second, deviceUp: true }], { relayWaitMs });
    supervisor.slots[0].ready = false;
    /** @type {Promise<unknown>} */
    const told = new Promise((resolve) => {
      const send = second.send;
      second.send = (message, ...rest) => { resolve(message); return send(message, ...rest); };
    });
    supervisor.between(supervisor.slots[1], { type: 'replace', id: 1, path: 'DeviceObject/a', text }, undefined);
    assert.deepStrictEqual([of(first, 'replace').length, of(second, 'replaced').length], [0, 0]);
    if (comes) {
      supervisor.workerReady(supervisor.slots[0]);
      assert.deepStrictEqual(of(first, 'replace'), [{ type: 'replace', id: 1, from: 1, path: 'DeviceObject/a', text }]);
      supervisor.between(supervisor.slots[0], { type: 'replaced', id: 1, from: 1, answer: { value: 7 } }, undefined);
      assert.deepStrictEqual(await told, { type: 'replaced', id: 1, from: 1, answer: { value: 7 } });
    } else {
      assert.deepStrictEqual(await told,
        { type: 'replaced', id: 1, from: 1, error: { status: 503, message: 'device not connected' } });
      // Refused: not sent when the first worker comes.
      supervisor.workerReady(supervisor.slots[0]);
      assert.deepStrictEqual(of(first, 'replace'), []);
    }
    assert.deepStrictEqual([supervisor.relayed.size, supervisor.relayedBytes], [0, 0]);
  }
});
