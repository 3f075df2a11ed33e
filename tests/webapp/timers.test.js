// A timer's count as the device keeps it (the countdown's rest at its last
// pause less the whole seconds run since its start, a stopwatch's whole
// seconds), followed by the web server from the device's changes and told
// to a page that opens later; a clock moved by the test.

import test from 'node:test';
import assert from 'node:assert';
import { EventEmitter } from 'node:events';
import { TimerCount } from '../../webapp/src/app/timercount.js';
import { Timers } from '../../webapp/src/server/lib/timers.js';
import { LIMITS } from '../../webapp/src/server/lib/limits.js';

const ROOT = 'DeviceObject/$timer/@items/';

test('a countdown counts as the device shows it, through pauses and a new duration', () => {
  const c = new TimerCount('COUNTDOWN', 90);
  assert.strictEqual(c.shownMs(0), 90000);
  c.request('xStart', 1000);
  // Whole seconds run are taken off: 30.2 s later it shows 60 s.
  assert.strictEqual(c.shownMs(31200), 60000);
  c.request('xPause', 31200);
  // The rest at the pause is 59.8 s: the device shows its whole seconds.
  assert.strictEqual(c.shownMs(99000), 59000);
  c.request('xStart', 100000);
  assert.strictEqual(c.shownMs(115000), 44000);
  // A start while running starts again from the rest kept at the last pause.
  c.request('xStart', 115000);
  assert.strictEqual(c.shownMs(115500), 59000);
  // Never below zero; the device's end says it ended.
  assert.strictEqual(c.shownMs(1e7), 0);
  c.state('ELAPSED', 1e7);
  assert.strictEqual(c.answer(1e7).runMs, null);
  // A new duration while running runs on from it.
  c.request('xStart', 2e7);
  c.setDuration(30, 2e7 + 5000);
  assert.strictEqual(c.shownMs(2e7 + 5000 + 1500), 29000);
  c.request('xStop', 2e7 + 9000);
  assert.deepStrictEqual(c.answer(2e7 + 9000), { type: 'COUNTDOWN', keptMs: 30000, runMs: null, known: true });
});

test('a stopwatch adds the whole seconds of each run', () => {
  const c = new TimerCount('STOPWATCH', 0);
  c.request('xStart', 0);
  c.request('xPause', 1700);
  assert.strictEqual(c.shownMs(5000), 1000);
  c.request('xStart', 5000);
  assert.strictEqual(c.shownMs(6400), 2000);
  assert.strictEqual(c.shownMs(5999), 1000);
  c.request('xStop', 7000);
  assert.strictEqual(c.shownMs(9000), 0);
});

test('a count handed over keeps its time and its phase in the second', () => {
  const c = new TimerCount('COUNTDOWN', 60);
  c.request('xStart', 1000);
  const given = c.answer(13400);
  const later = TimerCount.from(given, 60, 500000);
  for (const dt of [0, 599, 600, 5600]) assert.strictEqual(later.shownMs(500000 + dt), c.shownMs(13400 + dt), `after ${dt} ms`);
  // A state the device reports sets right a request that was not seen.
  const missed = new TimerCount('COUNTDOWN', 60);
  missed.state('RUNNING', 0);
  assert.strictEqual(missed.shownMs(2500), 58000);
  missed.state('PAUSED', 2500);
  missed.state('IDLE', 3000);
  assert.strictEqual(missed.shownMs(9000), 60000);
});

class FakeBridge extends EventEmitter {
  /** @param {object} value the value of DeviceObject/$timer */
  constructor(value) {
    super();
    this.tree = value;
    this.reads = 0;
  }

  async get() {
    this.reads += 1;
    return { bytes: Buffer.from(JSON.stringify({ path: 'DeviceObject/$timer', value: this.tree })) };
  }

  /**
   * @param {string} timer
   * @param {string} leaf under the timer
   * @param {unknown} value
   */
  change(timer, leaf, value) {
    const path = ROOT + timer + '/' + leaf;
    this.emit('change', { path, bytes: Buffer.from(JSON.stringify({ path, value })) });
  }
}

/** @param {{ [timer: string]: [string, string, number] }} timers type, state, duration */
function tree(timers) {
  /** @type {{ [timer: string]: object }} */
  const items = {};
  for (const [timer, [type, state, countdownDuration]] of Object.entries(timers)) {
    items[timer] = { control: { '@props': { type, countdownDuration, xStart: true } }, status: { '@props': { state } } };
  }
  return { '@items': items };
}

test('the web server follows the timers from the device\'s start and tells a page that opens later', async () => {
  let now = 0;
  const bridge = new FakeBridge(tree({ TIMER_1: ['CURRENTTIME', 'IDLE', 0], TIMER_2: ['COUNTDOWN', 'IDLE', 30] }));
  const timers = new Timers(/** @type {any} */ (bridge), () => now);
  bridge.emit('up');
  await new Promise((resolve) => setImmediate(resolve));
  bridge.change('TIMER_1', 'control/@props/type', 'COUNTDOWN');
  bridge.change('TIMER_1', 'control/@props/countdownDuration', 90);
  bridge.change('TIMER_1', 'control/@props/xStart', false);
  now = 1000;
  bridge.change('TIMER_1', 'control/@props/xStart', true);
  bridge.change('TIMER_1', 'status/@props/state', 'RUNNING');
  // A frame of another leaf, or one that is not JSON, changes nothing.
  bridge.change('TIMER_1', 'control/@props/label', 'Keynote');
  bridge.emit('change', { path: ROOT + 'TIMER_2/status/@props/state', bytes: Buffer.from('{"path":') });
  now = 31600;
  const { timers: told } = timers.answer();
  assert.deepStrictEqual(told.TIMER_1, { type: 'COUNTDOWN', keptMs: 90000, runMs: 30600, known: true });
  assert.deepStrictEqual(told.TIMER_2, { type: 'COUNTDOWN', keptMs: 30000, runMs: null, known: true });
  assert.strictEqual(TimerCount.from(told.TIMER_1, 90, 0).shownMs(0), 60000);
  // The device connection lost and back: what it holds is read again, a
  // count that still agrees is kept.
  bridge.tree = tree({ TIMER_1: ['COUNTDOWN', 'RUNNING', 90], TIMER_2: ['STOPWATCH', 'RUNNING', 30] });
  bridge.emit('up');
  await new Promise((resolve) => setImmediate(resolve));
  assert.strictEqual(bridge.reads, 2);
  const again = timers.answer().timers;
  assert.deepStrictEqual(again.TIMER_1, told.TIMER_1);
  // A timer found running that the server did not see start: its time is unknown.
  assert.strictEqual(again.TIMER_2.known, false);
});

test('a change that comes while the device is read is newer than the read', async () => {
  let now = 0;
  const bridge = new FakeBridge(tree({ TIMER_1: ['CURRENTTIME', 'IDLE', 0] }));
  /** @type {(value: Awaited<ReturnType<FakeBridge['get']>>) => void} */
  let answer = () => {};
  const get = bridge.get.bind(bridge);
  bridge.get = () => new Promise((resolve) => { answer = resolve; });
  const timers = new Timers(/** @type {any} */ (bridge), () => now);
  bridge.emit('up');
  bridge.change('TIMER_1', 'control/@props/type', 'COUNTDOWN');
  bridge.change('TIMER_1', 'control/@props/countdownDuration', 90);
  bridge.change('TIMER_1', 'control/@props/xStart', true);
  answer(await get());
  await new Promise((resolve) => setImmediate(resolve));
  now = 2000;
  assert.deepStrictEqual(timers.answer().timers.TIMER_1, { type: 'COUNTDOWN', keptMs: 90000, runMs: 2000, known: true });
});

test('timersFollowed: the timers past the bound are not followed, read or announced', async () => {
  const many = Object.fromEntries(Array.from({ length: LIMITS.timersFollowed + 2 },
    (_, n) => [`TIMER_${n + 1}`, /** @type {[string, string, number]} */ (['COUNTDOWN', 'IDLE', 10])]));
  const bridge = new FakeBridge(tree(many));
  const timers = new Timers(/** @type {any} */ (bridge), () => 0);
  bridge.emit('up');
  await new Promise((resolve) => setImmediate(resolve));
  bridge.change(`TIMER_${LIMITS.timersFollowed + 3}`, 'control/@props/type', 'STOPWATCH');
  const told = Object.keys(timers.answer().timers);
  assert.deepStrictEqual(told, Object.keys(many).slice(0, LIMITS.timersFollowed));
});
