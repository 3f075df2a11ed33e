// The pages' live store against a stand-in device: a path followed is read
// once, however many pages ask for it; it is read again once the device has
// gone away and come back, never because the state the page starts in (down,
// until the event stream says otherwise) is said again while it is read.

import test from 'node:test';
import assert from 'node:assert';
import { Live } from '../../webapp/src/app/live.js';

const STILLS = 'DeviceObject/$still/@items';

function fakeDevice() {
  /** @type {((state: string) => void)[]} */
  const listeners = [];
  let state = 'down';
  const device = {
    reads: 0,
    getFrame: async (/** @type {string} */ p) => { device.reads += 1; return { path: p, value: {} }; },
    subscribe: () => () => {},
    onDeviceState: (/** @type {(state: string) => void} */ fn) => { listeners.push(fn); fn(state); return () => {}; },
    isUp: () => state === 'up',
    tell: (/** @type {string} */ next) => { state = next; for (const fn of listeners) fn(next); },
  };
  return device;
}

test('a followed path is read once; again only after the device went away and came back', async () => {
  const device = fakeDevice();
  const names = new Live(/** @type {any} */ (device));
  const page = new Live(/** @type {any} */ (device));
  names.listen([STILLS]);
  page.listen([STILLS]);
  const first = names.load(STILLS);
  // The shared worker says the state the page started in, as it connects.
  device.tell('down');
  await Promise.all([first, page.load(STILLS)]);
  device.tell('up');
  await page.load(STILLS);
  assert.strictEqual(device.reads, 1);
  device.tell('down');
  device.tell('up');
  await Promise.all([names.load(STILLS), page.load(STILLS)]);
  assert.strictEqual(device.reads, 2);
});

test('paths not read yet go sixteen to a read; one refused there, or a whole too big, read alone', async () => {
  const device = /** @type {any} */ (fakeDevice());
  /** @type {string[][]} */
  const together = [];
  /** @type {string[]} */
  const alone = [];
  const refused = 'DeviceObject/$input/@items/IN_3/control/@props';
  device.getFrame = async (/** @type {string} */ p) => { alone.push(p); return { path: p, value: { n: p } }; };
  device.getFrames = async (/** @type {string[]} */ paths) => {
    together.push(paths);
    if (paths.length > 16) { const e = new Error('too many'); Object.assign(e, { status: 400 }); throw e; }
    if (paths.includes('DeviceObject/big')) { const e = new Error('too big together'); Object.assign(e, { status: 413 }); throw e; }
    return paths.map((p) => (p === refused ? null : { path: p, value: { n: p } }));
  };
  device.hasFirstRead = (/** @type {string} */ p) => p === 'DeviceObject/first';
  const live = new Live(device);
  live.listen(['DeviceObject/$input/@items']);
  const inputs = Array.from({ length: 20 }, (_, n) => `DeviceObject/$input/@items/IN_${n + 1}/control/@props`);
  await live.loadAll([...inputs, 'DeviceObject/first']);
  assert.deepStrictEqual(together.map((paths) => paths.length), [16, 4]);
  assert.deepStrictEqual(alone.sort(), ['DeviceObject/first', refused].sort());
  assert.strictEqual(live.value('DeviceObject/$input/@items/IN_20/control/@props/n'), inputs[19]);
  assert.strictEqual(live.value(`${refused}/n`), refused);
  // Read already and followed: not asked again.
  await live.loadAll(inputs);
  assert.strictEqual(together.length, 2);
  // Too big together: each read alone.
  together.length = 0;
  alone.length = 0;
  await live.loadAll(['DeviceObject/big', 'DeviceObject/other']);
  assert.deepStrictEqual(alone, ['DeviceObject/big', 'DeviceObject/other']);
});
