// The page's first reads, asked by app/boot.js before the page's code came:
// the device module gives each answer once, to the page's read of its path,
// with the changes heard meanwhile laid over it; a path whose answer failed
// is read as any other; once a stream that names a path taken is
// registered, the path is read again and what it holds reaches the pages as
// a change (the server read the first answers before any stream named them).

import test from 'node:test';
import assert from 'node:assert';
import { sources as streamSources } from '../../webapp/src/app/streams.js';

/** @type {{ url: string, answer: (body: any) => void }[]} */
const fetched = [];
globalThis.fetch = /** @type {any} */ ((/** @type {string} */ url) => new Promise((resolve) => {
  fetched.push({ url: String(url), answer: (body) => resolve(/** @type {any} */ ({ ok: true, status: 200, text: async () => JSON.stringify(body) })) });
}));

/** @type {FakeSource[]} */
const sources = [];
class FakeSource {
  static OPEN = 1;
  static CLOSED = 2;
  /** @param {string} url */
  constructor(url) {
    this.url = url;
    this.readyState = 0;
    /** @type {Map<string, ((event: { data: string }) => void)[]>} */
    this.listeners = new Map();
    sources.push(this);
  }

  /**
   * @param {string} type
   * @param {(event: { data: string }) => void} fn
   */
  addEventListener(type, fn) {
    this.listeners.set(type, [...(this.listeners.get(type) || []), fn]);
  }

  /**
   * @param {string} type
   * @param {any} data
   */
  emit(type, data) {
    if (type === 'hello') this.readyState = FakeSource.OPEN;
    for (const fn of this.listeners.get(type) || []) fn({ data: JSON.stringify(data) });
  }

  close() { this.readyState = FakeSource.CLOSED; }
}
streamSources.Source = FakeSource;
// The streams' timers (their silence, their reopening) never run: the test moves nothing in time.
streamSources.setTimer = () => null;
streamSources.clearTimer = () => {};

const INPUTS = 'DeviceObject/$input/@items';
const LABEL = INPUTS + '/IN_1/control/@props/label';
const SCREEN = 'DeviceObject/$screen/@items/S1';
const GROUPS = 'DeviceObject/$screenGroup/@items';

/** @param {string} path */
const readOf = (path) => '/api/get?path=' + encodeURIComponent(path);
const turn = () => new Promise((resolve) => setImmediate(resolve));
/** @param {string} label */
const inputsWith = (label) => ({ path: INPUTS, value: { IN_1: { control: { '@props': { label } } } } });

test('first reads: taken once with the changes heard meanwhile, read again once a stream names them', async () => {
  const device = await import('../../webapp/src/app/device.js');
  /** @type {(list: any) => void} */
  let answerFirst = () => {};
  // Their drop once kept long enough, on the test's own time.
  /** @type {(() => void) | null} */
  let drop = null;
  device.expectFirstReads({ paths: [INPUTS, SCREEN, GROUPS], answer: new Promise((resolve) => { answerFirst = resolve; }) },
    (fn) => { drop = fn; });
  assert.notStrictEqual(drop, null);
  /** @type {any[]} */
  const heard = [];
  device.subscribe([INPUTS, 'DeviceObject/$screen'], (frame) => heard.push(frame));
  await turn();
  const [stream] = sources;
  const inputs = device.getFrame(INPUTS);
  const screen = device.getFrame(SCREEN);
  // The stream comes up and a label changes while the first answer is on its way.
  stream.emit('hello', { id: 'a', lateMs: 5000 });
  stream.emit('device', { state: 'up' });
  stream.emit('change', { path: LABEL, value: 'Camera 2' });
  answerFirst([
    { status: 200, frame: inputsWith('Camera 1') },
    { status: 503, frame: { error: [{ code: '', message: 'too many answers waiting to be sent' }] } },
    { status: 200, frame: { path: GROUPS, value: { S1: {} } } },
  ]);
  assert.deepStrictEqual(await inputs, inputsWith('Camera 2'));
  await turn();
  // No read of the inputs of its own: the first answer was the page's, read
  // again (the stream names them) once; the screen, refused in it, is read as any other.
  assert.deepStrictEqual(fetched.map((f) => f.url).sort(), [readOf(INPUTS), readOf(SCREEN)].sort());
  const take = (/** @type {string} */ url) => /** @type {{ answer: (body: any) => void }} */ (fetched.splice(fetched.findIndex((f) => f.url === url), 1)[0]);
  take(readOf(SCREEN)).answer({ path: SCREEN, value: { S1: { status: {} } } });
  assert.deepStrictEqual(await screen, { path: SCREEN, value: { S1: { status: {} } } });
  // A change while the inputs are read again is laid over that answer, handed on as a change.
  heard.length = 0;
  stream.emit('change', { path: LABEL, value: 'Camera 3' });
  take(readOf(INPUTS)).answer(inputsWith('Camera 2'));
  await new Promise((resolve) => setTimeout(resolve, 10));
  assert.deepStrictEqual(heard, [{ path: LABEL, value: 'Camera 3' }, inputsWith('Camera 3')]);
  // Once only: another stream registered reads nothing again.
  stream.emit('hello', { id: 'a', lateMs: 5000 });
  await turn();
  assert.strictEqual(fetched.length, 0);
  // Taken, the first answer is gone: the next read of the inputs asks the server.
  const again = device.getFrame(INPUTS);
  await turn();
  assert.deepStrictEqual(fetched.map((f) => f.url), [readOf(INPUTS)]);
  take(readOf(INPUTS)).answer(inputsWith('Camera 3'));
  assert.deepStrictEqual(await again, inputsWith('Camera 3'));
});
