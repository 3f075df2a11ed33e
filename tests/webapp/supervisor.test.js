// The supervisor's hand-over of connections to its worker, against a
// stand-in worker: a worker whose channel has closed, before its end is
// seen, takes no connection; they wait for the next worker.

import test from 'node:test';
import assert from 'node:assert';
import net from 'node:net';
import { Supervisor } from '../../webapp/src/server/lib/supervisor.js';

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

test('a connection that comes while the worker is ending waits for the next worker', async () => {
  const supervisor = new Supervisor({ httpPort: 0, bridgePort: 1, log: () => {} });
  const worker = closedWorker();
  supervisor.worker = /** @type {any} */ (worker);
  supervisor.ready = true;
  const socket = new net.Socket();
  supervisor.accept(socket);
  // Its turn to run, and the ticks after it.
  await new Promise((resolve) => setImmediate(resolve));
  assert.ok(worker.sends <= 1, `${worker.sends} sends to a worker whose channel is closed`);
  assert.deepStrictEqual(supervisor.waiting, [socket]);
  assert.strictEqual(supervisor.ready, false);
  socket.destroy();
});
