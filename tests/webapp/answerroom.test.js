// The answers' room between clients, on its own: an injected clock, and
// clients named by the test.

import test from 'node:test';
import assert from 'node:assert';
import { EventEmitter } from 'node:events';
import { AnswerRoom } from '../../webapp/src/server/lib/answerroom.js';

const MB = 1 << 20;

/**
 * A room of 32 MiB whose sockets are plain emitters named by their client;
 * none of their answers has begun to move (nothing is ended by its time).
 */
function room() {
  const clock = { now: 1e6 };
  /** @type {unknown[]} */
  const ended = [];
  const connections = {
    now: () => clock.now,
    standing: () => null,
    open: new Map(),
    crowdOut: (/** @type {any} */ socket) => ended.push(socket),
  };
  const peers = { of: (/** @type {any[]} */ sockets) => new Map(sockets.map((s) => [s, s.peer])) };
  const r = new AnswerRoom(/** @type {any} */ (connections), { limit: 32 * MB, stillMs: 2000, waitMs: 3000, waiters: 64, peers });
  /** @param {string} peer */
  const socket = (peer) => Object.assign(new EventEmitter(), { peer });
  /**
   * A take that has settled or not, and how.
   * @param {string} peer
   */
  const take = (peer) => {
    const state = { hold: /** @type {any} */ (null), error: /** @type {any} */ (null) };
    r.take(8 * MB, /** @type {any} */ (socket(peer))).then((h) => { state.hold = h; }, (e) => { state.error = e; });
    return state;
  };
  const settle = () => new Promise((resolve) => setImmediate(resolve));
  return { r, clock, ended, take, settle };
}

test('past half the room, a client over its share waits: what it leaves is there for another\'s next read', async () => {
  const { r, clock, take, settle } = room();
  // The reader's read, with the crowd holding half: both are seen contesting.
  const crowd = [take('crowd'), take('crowd')];
  const first = take('reader');
  await settle();
  assert.ok(crowd.every((c) => c.hold) && first.hold);
  first.hold.give();
  // Between the reader's reads, the crowd asks for more than its half: it waits.
  const more = [take('crowd'), take('crowd')];
  await settle();
  assert.deepStrictEqual(more.map((m) => !!m.hold || !!m.error), [false, false]);
  assert.strictEqual(r.used, 16 * MB);
  // The reader's next read has its room at once.
  const second = take('reader');
  await settle();
  assert.ok(second.hold, 'the reader\'s second read at once');
  second.hold.give();
  // Once the reader has not been seen for 3 s, the crowd takes the free room.
  clock.now += 3000;
  r.pump();
  await settle();
  assert.deepStrictEqual(more.map((m) => (m.hold ? 'held' : m.error ? m.error.status : 'waiting')), ['held', 'held']);
  assert.strictEqual(r.used, 32 * MB);
});

test('one client alone takes the whole room, then is refused at once', async () => {
  const { r, take, settle } = room();
  const reads = [1, 2, 3, 4, 5].map(() => take('alone'));
  await settle();
  assert.deepStrictEqual(reads.map((m) => (m.hold ? 'held' : m.error ? m.error.status : 'waiting')),
    ['held', 'held', 'held', 'held', 503]);
  assert.strictEqual(r.used, 32 * MB);
  assert.strictEqual(r.waiting.length, 0);
});
