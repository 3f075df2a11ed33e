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
