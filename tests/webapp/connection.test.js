// What the frame's banner says while the device or its web server is away:
// a restart or a shutdown the device said, a web server gone without a word
// (taken as stopped after a while), and nothing once it is back; timers
// driven by the test.

import test from 'node:test';
import assert from 'node:assert';
import { Absence, timing } from '../../webapp/src/app/connection.js';

/** @typedef {import('../../webapp/src/app/types.js').StreamState} StreamState */
/** @type {StreamState} */
const UP = { server: 'up', device: 'up' };
/** @type {StreamState} */
const GONE = { server: 'down', device: 'down' };
/** @type {StreamState} */
const NO_DEVICE = { server: 'up', device: 'down' };

function absence() {
  /** @type {{ fn: () => void, ms: number }[]} */
  const timers = [];
  /** @type {(import('../../webapp/src/app/connection.js').Said)[]} */
  const said = [];
  const a = new Absence((s) => said.push(s), {
    setTimer: (fn, ms) => { const t = { fn, ms }; timers.push(t); return t; },
    clearTimer: (t) => { const i = timers.indexOf(/** @type {any} */ (t)); if (i >= 0) timers.splice(i, 1); },
  });
  return { a, timers, last: () => said[said.length - 1] };
}

test('a web server gone without a word is waited for, then said to have stopped', () => {
  const { a, timers, last } = absence();
  a.update(UP);
  assert.strictEqual(last(), null);
  a.update(GONE);
  assert.match(last()?.text || '', /web server is not reachable.*read-only/);
  assert.strictEqual(last()?.kind, 'away');
  assert.deepStrictEqual(timers.map((t) => t.ms), [timing.unknownMs]);
  timers[0].fn();
  assert.match(last()?.text || '', /has stopped/);
  assert.strictEqual(last()?.kind, 'stopped');
  // Back by itself: nothing said, nothing waited for.
  a.update(UP);
  assert.strictEqual(last(), null);
  assert.strictEqual(timers.length, 0);
});

test('a restart or a shutdown the device said is told as such', () => {
  const { a, timers, last } = absence();
  a.update(UP);
  a.said('REBOOT');
  assert.strictEqual(last(), null);
  a.update(GONE);
  assert.match(last()?.text || '', /restarting/);
  assert.deepStrictEqual(timers.map((t) => t.ms), [timing.restartMs]);
  a.update(UP);
  a.said('NONE');
  a.said('SHUTDOWN');
  a.update(GONE);
  assert.match(last()?.text || '', /has shut down/);
  assert.strictEqual(last()?.kind, 'stopped');
  // The device there again, its web server not yet connected to it.
  a.update(UP);
  a.update(NO_DEVICE);
  assert.match(last()?.text || '', /not connected to its web server/);
});

test('a restart or a shutdown the device took as a request is told before its status says it', () => {
  const { a, timers, last } = absence();
  a.update(UP);
  a.said('NONE', 'status');
  a.said('REBOOT', 'request');
  a.said('NONE', 'status');
  a.update(GONE);
  assert.match(last()?.text || '', /^The device is restarting\./);
  assert.deepStrictEqual(timers.map((t) => t.ms), [timing.restartMs]);
  // Back: what was asked before is past.
  a.update(UP);
  a.update(GONE);
  assert.match(last()?.text || '', /web server is not reachable/);
  a.update(UP);
  a.said('SHUTDOWN', 'request');
  a.update(GONE);
  assert.match(last()?.text || '', /has shut down/);
  assert.strictEqual(last()?.kind, 'stopped');
});

test('a stream opened again goes down and up at once: no stop is waited for after', () => {
  const { a, timers, last } = absence();
  a.update(UP);
  a.update(GONE);
  a.update(UP);
  assert.strictEqual(timers.length, 0);
  assert.strictEqual(last(), null);
});

test('the restart that ends a configuration load is told as a restart, once', () => {
  const { a, timers, last } = absence();
  a.update(UP);
  a.said('REBOOT', 'load');
  a.update(GONE);
  assert.match(last()?.text || '', /restarting/);
  assert.deepStrictEqual(timers.map((t) => t.ms), [timing.restartMs]);
  // Back: a later loss without a word is not taken for that restart.
  a.update(UP);
  a.update(GONE);
  assert.match(last()?.text || '', /web server is not reachable/);
});
