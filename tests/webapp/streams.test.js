// The pages' event stream against a stand-in for the browser's EventSource:
// a new prefix list hands over from the old stream without losing or
// reordering a change; a stream that ended otherwise, or was refused, is
// opened again and the state goes down and up so that pages read anew; a
// stream that hears nothing for the server's lateMs says the link is lost.

import test from 'node:test';
import assert from 'node:assert';
import { Absence } from '../../webapp/src/app/connection.js';
import { Streams } from '../../webapp/src/app/streams.js';

/** @typedef {(event: { data: string }) => void} Listener */

class FakeSource {
  static CONNECTING = 0;
  static OPEN = 1;
  static CLOSED = 2;
  /** @type {FakeSource[]} every source made, in order */
  static made = [];

  /** @param {string} url */
  constructor(url) {
    this.url = url;
    this.readyState = FakeSource.CONNECTING;
    /** @type {Map<string, Listener[]>} */
    this.listeners = new Map();
    this.closed = false;
    FakeSource.made.push(this);
  }

  /**
   * @param {string} type
   * @param {Listener} fn
   */
  addEventListener(type, fn) {
    const listeners = this.listeners.get(type) || [];
    this.listeners.set(type, listeners);
    listeners.push(fn);
  }

  /**
   * @param {string} type
   * @param {unknown} data
   */
  emit(type, data) {
    if (type === 'hello') this.readyState = FakeSource.OPEN;
    for (const fn of this.listeners.get(type) || []) fn({ data: JSON.stringify(data) });
  }

  // The server's first events on a stream.
  /**
   * @param {string} id
   * @param {string} [state]
   */
  opened(id, state = 'up') {
    this.emit('hello', { id });
    this.emit('device', { state });
  }

  fail(closed = false) {
    this.readyState = closed ? FakeSource.CLOSED : FakeSource.CONNECTING;
    this.emit('error', {});
  }

  close() {
    this.readyState = FakeSource.CLOSED;
    this.closed = true;
  }
}

function harness() {
  FakeSource.made = [];
  /** @type {unknown[]} */
  const frames = [];
  /** @type {string[]} */
  const states = [];
  /** @type {{ fn: () => void, ms: number }[]} the timers set and not cleared, in order */
  const timers = [];
  /** @type {number[]} */
  const beats = [];
  const clock = { ms: 0 };
  const streams = new Streams((f) => frames.push(f.value), (s) => states.push(`${s.server}/${s.device}${s.silentMs ? ' silent ' + s.silentMs : ''}`), {
    Source: FakeSource,
    setTimer: (fn, ms) => { const timer = { fn, ms }; timers.push(timer); return timer; },
    clearTimer: (timer) => { const i = timers.indexOf(/** @type {any} */ (timer)); if (i >= 0) timers.splice(i, 1); },
    now: () => clock.ms,
    onBeat: (t) => beats.push(t) });
  // Runs the first timer of MS set.
  const run = (/** @type {number} */ ms) => {
    const i = timers.findIndex((t) => t.ms === ms);
    assert.ok(i >= 0, `a timer of ${ms} ms`);
    const [timer] = timers.splice(i, 1);
    timer.fn();
  };
  return { streams, frames, states, timers, run, beats, clock, made: FakeSource.made };
}

test('a new prefix list hands over: every change once, in order', async () => {
  const { streams, frames, states, made } = harness();
  streams.setPrefixes(['DeviceObject/a']);
  made[0].opened('one');
  made[0].emit('change', { path: 'DeviceObject/a', value: 1 });
  streams.setPrefixes(['DeviceObject/a', 'DeviceObject/b']);
  assert.match(made[1].url, /after=one$/);
  assert.match(made[1].url, /path=DeviceObject%2Fa&path=DeviceObject%2Fb/);
  made[1].opened('two');
  // The new stream's changes wait until the old one has sent what it had.
  made[1].emit('change', { path: 'DeviceObject/a', value: 3 });
  made[0].emit('change', { path: 'DeviceObject/a', value: 2 });
  made[0].emit('handover', {});
  made[1].emit('change', { path: 'DeviceObject/b', value: 4 });
  assert.deepStrictEqual(frames, [1, 2, 3, 4]);
  assert.ok(made[0].closed);
  assert.deepStrictEqual(states, ['up/up']);
});

test('lists that come while a stream opens or hands over wait for it: nothing is read anew', async () => {
  const { streams, frames, states, made } = harness();
  streams.setPrefixes(['DeviceObject/a']);
  made[0].opened('one');
  // Two pages of one view subscribe one after the other.
  streams.setPrefixes(['DeviceObject/a', 'DeviceObject/b']);
  streams.setPrefixes(['DeviceObject/a', 'DeviceObject/b', 'DeviceObject/c']);
  assert.strictEqual(made.length, 2);
  made[1].opened('two');
  made[0].emit('change', { path: 'DeviceObject/a', value: 1 });
  assert.strictEqual(made.length, 2);
  made[0].emit('handover', {});
  // The last list, after the stream it waited for.
  assert.strictEqual(made.length, 3);
  assert.match(made[2].url, /path=DeviceObject%2Fc&after=two$/);
  made[2].opened('three');
  made[1].emit('change', { path: 'DeviceObject/b', value: 2 });
  made[1].emit('handover', {});
  made[2].emit('change', { path: 'DeviceObject/c', value: 3 });
  // Lists while a handover is pending wait for it, the last one opened.
  streams.setPrefixes(['DeviceObject/d']);
  streams.setPrefixes(['DeviceObject/e']);
  assert.strictEqual(made.length, 4);
  made[3].emit('hello', { id: 'four' });
  assert.strictEqual(made.length, 4);
  made[2].emit('handover', {});
  assert.strictEqual(made.length, 5);
  assert.match(made[4].url, /path=DeviceObject%2Fe&after=four$/);
  assert.deepStrictEqual(frames, [1, 2, 3]);
  assert.deepStrictEqual(states, ['up/up']);
});

test('an old stream that ends before it hands over: the pages read anew', async () => {
  const { streams, frames, states, made } = harness();
  streams.setPrefixes(['DeviceObject/a']);
  made[0].opened('one');
  streams.setPrefixes(['DeviceObject/b']);
  made[1].opened('two');
  made[1].emit('change', { path: 'DeviceObject/b', value: 5 });
  made[0].fail();
  assert.deepStrictEqual(frames, [5]);
  assert.deepStrictEqual(states, ['up/up', 'down/down', 'up/up']);
});

test('a stream dropped or refused is opened again, the state down then up', async () => {
  const { streams, states, timers, run, made } = harness();
  streams.setPrefixes(['DeviceObject/a']);
  made[0].opened('one');
  // Dropped by the server: the browser reconnects the same source by itself.
  made[0].fail();
  made[0].opened('one-again');
  assert.deepStrictEqual(states, ['up/up', 'down/down', 'up/up']);
  // Refused (too many streams): closed for good, opened again later.
  made[0].fail(true);
  assert.strictEqual(made.length, 1);
  assert.deepStrictEqual(timers.map((t) => t.ms), [1000]);
  run(1000);
  assert.strictEqual(made.length, 2);
  assert.doesNotMatch(made[1].url, /after=/);
  made[1].fail(true);
  run(2000);
  made[2].opened('three');
  assert.deepStrictEqual(states, ['up/up', 'down/down', 'up/up', 'down/down', 'up/up']);
});

test('a read anew is no absence: a restart the device said before it is told when its server goes', async () => {
  FakeSource.made = [];
  /** @type {import('../../webapp/src/app/connection.js').Said[]} */
  const said = [];
  const absence = new Absence((s) => said.push(s), { setTimer: () => null, clearTimer: () => {} });
  const streams = new Streams(() => {}, (state) => absence.update(state),
    { Source: FakeSource, setTimer: () => {}, clearTimer: () => {} });
  const made = FakeSource.made;
  streams.setPrefixes(['DeviceObject/a']);
  made[0].opened('one');
  // A page subscribes more as the device says it restarts; the server stops
  // before the old stream has handed over, and ends both.
  streams.setPrefixes(['DeviceObject/a', 'DeviceObject/b']);
  made[1].opened('two');
  absence.said('REBOOT', 'request');
  made[0].fail();
  made[1].fail();
  assert.match(said[said.length - 1]?.text || '', /^The device is restarting\./);
  // Back for real: what it said is past.
  made[1].opened('three');
  assert.strictEqual(said[said.length - 1], null);
  made[1].fail();
  assert.match(said[said.length - 1]?.text || '', /^The web server is not reachable\./);
});

test('a stream that hears nothing for the server\'s lateMs: down, the link lost; a new stream brings it back', async () => {
  const { streams, states, timers, run, beats, made } = harness();
  streams.setPrefixes(['DeviceObject/a']);
  // No watch before the stream said hello: a slow link's first answer may take long.
  assert.deepStrictEqual(timers.map((t) => t.ms), []);
  made[0].emit('hello', { id: 'one', beatMs: 1000, lateMs: 4000 });
  made[0].emit('device', { state: 'up' });
  made[0].emit('beat', { t: 1e9 });
  made[0].emit('change', { path: 'DeviceObject/a', value: 1 });
  // Each event starts the silence anew: one watch at a time.
  assert.deepStrictEqual(timers.map((t) => t.ms), [4000]);
  assert.deepStrictEqual(beats, [1e9]);
  run(4000);
  assert.deepStrictEqual(states, ['up/up', 'down/down silent 4000']);
  assert.ok(made[0].closed);
  // Opened again after the back-off; up once it says hello.
  assert.deepStrictEqual(timers.map((t) => t.ms), [1000]);
  run(1000);
  assert.strictEqual(made.length, 2);
  assert.doesNotMatch(made[1].url, /after=/);
  made[1].opened('two');
  assert.deepStrictEqual(states, ['up/up', 'down/down silent 4000', 'up/up']);
  // A beat from the stream before counts for nothing.
  made[0].emit('beat', { t: 2e9 });
  assert.deepStrictEqual(beats, [1e9]);
});

test('while a new stream opens, the link stays watched: the old stream until its handover, then the new one', async () => {
  const { streams, states, timers, run, clock, made } = harness();
  streams.setPrefixes(['DeviceObject/a']);
  made[0].emit('hello', { id: 'one', lateMs: 4000 });
  made[0].emit('device', { state: 'up' });
  // A page subscribes more; the old stream beats on while the new one opens.
  streams.setPrefixes(['DeviceObject/a', 'DeviceObject/b']);
  assert.deepStrictEqual(timers.map((t) => t.ms), [4000]);
  made[0].emit('beat', { t: 1 });
  assert.deepStrictEqual(timers.map((t) => t.ms), [4000]);
  // The link held as it opens: nothing on either, said lateMs after the old one's last beat.
  run(4000);
  assert.deepStrictEqual(states, ['up/up', 'down/down silent 4000']);
  assert.ok(made[0].closed && made[1].closed);

  // Back: again a new list, the old one hands over 3 s after the new one was
  // asked; its hello is still on the way back.
  run(1000);
  made[2].emit('hello', { id: 'three', lateMs: 4000 });
  made[2].emit('device', { state: 'up' });
  streams.setPrefixes(['DeviceObject/c']);
  clock.ms += 3000;
  made[2].emit('handover', {});
  // The new stream has lateMs and the 3 s its request took.
  assert.deepStrictEqual(timers.map((t) => t.ms), [7000]);
  made[3].opened('four');
  assert.deepStrictEqual(timers.map((t) => t.ms), [4000]);
  assert.deepStrictEqual(states, ['up/up', 'down/down silent 4000', 'up/up']);

  // A hello that never comes after the handover: the link is lost.
  streams.setPrefixes(['DeviceObject/d']);
  made[3].emit('handover', {});
  run(4000);
  assert.deepStrictEqual(states, ['up/up', 'down/down silent 4000', 'up/up', 'down/down silent 4000']);
  // Down, nothing is watched: a stream's first answer on a slow link may take long.
  run(1000);
  assert.deepStrictEqual(timers.map((t) => t.ms), []);
});

test('a watch that fires late (its timers held) looks again: what waited behind it comes first', async () => {
  const { streams, states, timers, run, clock, made } = harness();
  streams.setPrefixes(['DeviceObject/a']);
  made[0].emit('hello', { id: 'one', lateMs: 4000 });
  made[0].emit('device', { state: 'up' });
  // A worker without pages: its timer runs 20 s late, the beats queued behind it.
  clock.ms += 24000;
  run(4000);
  assert.deepStrictEqual(timers.map((t) => t.ms), [1000]);
  made[0].emit('beat', { t: 1 });
  assert.deepStrictEqual(timers.map((t) => t.ms), [4000]);
  assert.deepStrictEqual(states, ['up/up']);
  // Late again, and nothing waited: the look on time says the link is lost.
  clock.ms += 30000;
  run(4000);
  run(1000);
  assert.deepStrictEqual(states, ['up/up', 'down/down silent 4000']);
});

test('a lost link is said as the device out of reach, never as the device stopped', async () => {
  /** @type {import('../../webapp/src/app/connection.js').Said[]} */
  const said = [];
  const absence = new Absence((s) => said.push(s), { setTimer: () => null, clearTimer: () => {} });
  absence.update({ server: 'up', device: 'up' });
  absence.update({ server: 'down', device: 'down', silentMs: 5000 });
  assert.match(said[said.length - 1]?.text || '', /^The device cannot be reached: nothing came from it for 5 s\. The page is read-only/);
  // However long it lasts: the link is lost, the device not taken as stopped.
  absence.stopped = true;
  absence.tell();
  assert.match(said[said.length - 1]?.text || '', /^The device cannot be reached/);
});
