// The page's device module has at most CALLS_AT_ONCE calls of the API on
// their way (each holds file descriptors in the browser until its answer is
// read); the others wait, a write before the reads, the shown page's reads
// before those of a page left, and a call that fails hands its turn on. The
// writes and actions go one after the other, in the order asked.

import test from 'node:test';
import assert from 'node:assert';
import { CALLS_AT_ONCE, action, get, replace, showing } from '../../webapp/src/app/device.js';

/** @typedef {{ path: string, method: string, answer: (() => void) | null, fail: () => void }} Pending */

// A stand-in for the browser's fetch: each request waits until answered.
function fakeFetch() {
  /** @type {Pending[]} */
  const open = [];
  /** @type {Pending[]} */
  const started = [];
  let most = 0;
  globalThis.fetch = (url, options = {}) => new Promise((resolve, reject) => {
    const body = options.body ? JSON.parse(String(options.body)) : null;
    // A replace's path, a read's, or an action's address.
    const path = body && body.path ? body.path : String(url).includes('path=') ? decodeURIComponent(String(url).split('path=')[1]) : String(url);
    // The call is on its way until its body has been read.
    const done = () => open.splice(open.indexOf(request), 1);
    /** @type {any} */
    const response = { ok: true, status: 200, json: async () => { await null; done(); return { path, value: path.length }; } };
    /** @type {Pending} */
    const request = {
      path,
      method: options.method || 'GET',
      answer: () => resolve(response),
      fail: () => { done(); reject(new TypeError('Failed to fetch')); },
    };
    started.push(request);
    open.push(request);
    most = Math.max(most, open.length);
  });
  return { open, started, most: () => most };
}

/** Answers every request open now, once. @param {Pending[]} open */
function answerOpen(open) {
  for (const request of [...open]) {
    const answer = request.answer;
    request.answer = null;
    if (answer) answer();
  }
}

const settle = () => new Promise((resolve) => setTimeout(resolve, 0));

test('a thousand reads at once go a few at a time, each answered', async () => {
  const net = fakeFetch();
  const paths = Array.from({ length: 1000 }, (_, i) => `DeviceObject/masterPresetBank/$bank/@items/${i}/status/@props`);
  const answers = Promise.all(paths.map((p) => get(p)));
  while (net.started.length < paths.length || net.open.length > 0) {
    await settle();
    answerOpen(net.open);
  }
  assert.deepStrictEqual(await answers, paths.map((p) => p.length));
  assert.strictEqual(net.most(), CALLS_AT_ONCE);
});

test('a write waits for a turn before the reads that wait; a failed call hands its turn on', async () => {
  const net = fakeFetch();
  const reads = Array.from({ length: CALLS_AT_ONCE + 5 }, (_, i) => get(`DeviceObject/r/${i}`).then(() => 'ok', (e) => e.status));
  await settle();
  const write = replace('DeviceObject/w', 1);
  await settle();
  assert.strictEqual(net.open.length, CALLS_AT_ONCE);
  // The first read fails (the server unreachable): the write goes next.
  net.open[0].fail();
  await settle();
  assert.strictEqual(net.started[CALLS_AT_ONCE].path, 'DeviceObject/w');
  assert.strictEqual(net.open.length, CALLS_AT_ONCE);
  while (net.open.length > 0) {
    answerOpen(net.open);
    await settle();
  }
  assert.deepStrictEqual(await write, { path: 'DeviceObject/w', value: 'DeviceObject/w'.length });
  assert.deepStrictEqual(await Promise.all(reads), [0, ...Array(CALLS_AT_ONCE + 4).fill('ok')]);
  assert.strictEqual(net.started.length, CALLS_AT_ONCE + 6);
});

test('the shown page\'s reads go before those of a page left while its reads wait', async () => {
  const net = fakeFetch();
  showing('presets');
  const left = Array.from({ length: CALLS_AT_ONCE + 500 }, (_, i) => get(`DeviceObject/masterPresetBank/${i}`));
  await settle();
  showing('multiviewer');
  const shown = get('DeviceObject/mvw');
  await settle();
  assert.strictEqual(net.open.length, CALLS_AT_ONCE);
  // One answer read: the next place is the shown page's, not the 500 waiting before it.
  net.open[0].answer?.();
  await settle();
  assert.strictEqual(net.started[CALLS_AT_ONCE].path, 'DeviceObject/mvw');
  while (net.started.length < CALLS_AT_ONCE + 501 || net.open.length > 0) {
    answerOpen(net.open);
    await settle();
  }
  assert.strictEqual(await shown, 'DeviceObject/mvw'.length);
  assert.strictEqual((await Promise.all(left)).length, CALLS_AT_ONCE + 500);
  showing(null);
});

test('writes and actions are sent one after the other, each once the one before is answered; reads do not wait for them', async () => {
  const net = fakeFetch();
  const sent = () => net.started.map((r) => r.path);
  const later = () => sent().slice(2);
  const request = (/** @type {string} */ path) => /** @type {Pending} */ (net.open.find((r) => r.path === path));
  const brightness = 'DeviceObject/$input/@items/IN_1/brightness';
  // A field left, an action clicked at once and the field changed again.
  const first = replace(brightness, 170).then(() => 'ok', (e) => e.status);
  const deletion = action('setmem.deleteAll');
  const second = replace(brightness, 128);
  const read = get('DeviceObject/r');
  await settle();
  assert.deepStrictEqual(sent().sort(), [brightness, 'DeviceObject/r'].sort());
  request('DeviceObject/r').answer?.();
  assert.strictEqual(await read, 'DeviceObject/r'.length);
  await settle();
  assert.strictEqual(sent().length, 2);
  // The first write fails (the server unreachable): the action goes next, alone.
  request(brightness).fail();
  await settle();
  assert.deepStrictEqual(later(), ['/api/action/setmem.deleteAll']);
  assert.strictEqual(await first, 0);
  request('/api/action/setmem.deleteAll').answer?.();
  await deletion;
  await settle();
  assert.deepStrictEqual(later(), ['/api/action/setmem.deleteAll', brightness]);
  request(brightness).answer?.();
  assert.deepStrictEqual(await second, { path: brightness, value: brightness.length });
});
