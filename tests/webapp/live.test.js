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
