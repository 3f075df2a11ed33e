// The page's device module has at most READS_AT_ONCE reads of the API on
// their way (the browser's other connections are the event stream's and a
// write's); the others wait, the shown page's before those of a page left,
// and a read that fails hands its turn on. A write goes at once, ahead of
// the reads waiting, stamped with the last beat the stream heard; writes of
// one path go one after the other, of different paths at once; an action
// waits for the writes before it and those after wait for it; a TAKE goes
// at once or not at all; a write the server found too late is said so. Once the
// stream hears nothing for the server's lateMs, the calls on their way end
// (no answer), those waiting and asked meanwhile are refused unsent, and
// calls go again once the stream is back; an answer cut on its way or not
// JSON is a failure, never an empty success, and the schema a lost link
// cut is asked again once it is back. A read not whole while the link is
// up is asked again, a few times, its part named meanwhile.

import test from 'node:test';
import assert from 'node:assert';
import { DeviceError, READS_AT_ONCE, READ_PAUSE_MS, READ_TRIES, action, get, getFrames, onDeviceState, onReadsAgain, readsAgain, readsClock,
  replace, schema, showing, writesUnder } from '../../webapp/src/app/device.js';
import { failureText, incompleteText, waitsText } from '../../webapp/src/app/outcomes.js';
import { sources } from '../../webapp/src/app/streams.js';

/** @typedef {{ path: string, method: string, headers: any, priority: string | undefined, answer: (() => void) | null, fail: () => void,
 *   refuse: (status: number, body: any) => void, begin: () => void, body: (text: string) => void }} Pending */

// A stand-in for the browser's fetch: each request waits until answered.
function fakeFetch() {
  /** @type {Pending[]} */
  const open = [];
  /** @type {Pending[]} */
  const started = [];
  let most = 0;
  globalThis.fetch = (url, options = {}) => new Promise((resolve, reject) => {
    if (options.signal) options.signal.addEventListener('abort', () => { done(); reject(new DOMException('aborted', 'AbortError')); });
    const body = options.body ? JSON.parse(String(options.body)) : null;
    // A replace's path, a read's, or an action's address.
    const path = body && body.path ? body.path : String(url).includes('path=') ? decodeURIComponent(String(url).split('path=')[1]) : String(url);
    // The call is on its way until its body has been read.
    const done = () => { if (open.includes(request)) open.splice(open.indexOf(request), 1); };
    /** @type {any} */
    const response = { ok: true, status: 200, text: async () => { await null; done(); return JSON.stringify({ path, value: path.length }); } };
    /** @type {Pending} */
    const request = {
      path,
      method: options.method || 'GET',
      headers: options.headers || {},
      priority: /** @type {any} */ (options).priority,
      answer: () => resolve(response),
      fail: () => { done(); reject(new TypeError('Failed to fetch')); },
      refuse: (status, refusal) => resolve(/** @type {any} */ ({ ok: false, status, text: async () => { done(); return JSON.stringify(refusal); } })),
      // The answer begun, its body still on the way: it ends with the request's abort, or as `body` says.
      begin: () => {
        /** @type {Promise<string>} */
        const rest = new Promise((ended, cut) => {
          request.body = (text) => { done(); ended(text); };
          if (options.signal) options.signal.addEventListener('abort', () => cut(new DOMException('aborted', 'AbortError')));
        });
        rest.catch(() => {});
        resolve(/** @type {any} */ ({ ok: true, status: 200, text: () => rest }));
      },
      body: () => {},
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
  assert.strictEqual(net.most(), READS_AT_ONCE);
});

test('a write goes at once beside the reads on their way, ahead of those waiting; a failed read hands its turn on', async () => {
  const net = fakeFetch();
  const reads = Array.from({ length: READS_AT_ONCE + 60 }, (_, i) => get(`DeviceObject/r/${i}`).then(() => 'ok', (e) => e.status));
  await settle();
  const write = replace('DeviceObject/w', 1);
  await settle();
  assert.strictEqual(net.open.length, READS_AT_ONCE + 1);
  const sent = /** @type {Pending} */ (net.started[READS_AT_ONCE]);
  assert.deepStrictEqual([sent.path, sent.method, sent.priority], ['DeviceObject/w', 'POST', 'high']);
  assert.strictEqual(net.started[0].priority, 'low');
  sent.answer?.();
  // The device's answer to the write, kept beside the value the page shows.
  assert.deepStrictEqual(await write, { path: 'DeviceObject/w', value: 'DeviceObject/w'.length, echo: 'DeviceObject/w'.length });
  // The first read fails (no answer, the link up): the next read goes, and it is asked again after its pause.
  const pauses = heldPauses();
  net.open[0].fail();
  await settle();
  assert.strictEqual(net.open.length, READS_AT_ONCE);
  assert.deepStrictEqual(pauses.asked, [READ_PAUSE_MS]);
  const open = () => net.open.length;
  while (open() > 0 || pauses.held.length > 0) {
    answerOpen(net.open);
    await settle();
    if (open() === 0) pauses.release();
    await settle();
  }
  pauses.end();
  assert.deepStrictEqual(await Promise.all(reads), Array(READS_AT_ONCE + 60).fill('ok'));
  assert.strictEqual(net.started.length, READS_AT_ONCE + 62);
});

// The reads' pauses before a read is asked again, held until the test lets them go.
function heldPauses() {
  const own = readsClock.pause;
  /** @type {number[]} */
  const asked = [];
  /** @type {(() => void)[]} */
  const held = [];
  readsClock.pause = (ms) => new Promise((resolve) => { asked.push(ms); held.push(() => resolve()); });
  return { asked, held, release: () => { for (const go of held.splice(0)) go(); }, end: () => { readsClock.pause = own; } };
}

/** The first request started for `path` after the `from`th. @param {{ started: Pending[] }} net @param {string} path @param {number} from */
async function sentAfter(net, path, from) {
  for (let i = 0; i < 50; i++) {
    // A read of several is known by its first path.
    const found = net.started.slice(from).find((r) => r.path === path || r.path.startsWith(path + '&'));
    if (found) return found;
    await settle();
  }
  throw new Error(`${path} was not asked again`);
}

test('a read not whole (cut once begun, not JSON, naming another path, no answer) is asked again with a pause that doubles; then said', async () => {
  const net = fakeFetch();
  const pauses = heldPauses();
  /** @type {string[][]} */
  const told = [];
  const stopTold = onReadsAgain((paths) => told.push(paths));
  /** @type {[string, (r: Pending) => void][]} */
  const faults = [
    ['cut once begun', (r) => { r.begin(); r.body('{"path": "DeviceObject/s/S1", "val'); }],
    ['another path', (r) => { r.begin(); r.body(JSON.stringify({ path: 'DeviceObject/s/S2', value: {} })); }],
    ['no value', (r) => { r.begin(); r.body(JSON.stringify({ path: 'DeviceObject/s/S1' })); }],
    ['an inner item null', (r) => { r.begin(); r.body(JSON.stringify({ path: 'DeviceObject/s/S1', value: null })); }],
    ['no answer', (r) => r.fail()],
  ];
  for (const [fault, spoil] of faults) {
    const from = net.started.length;
    const read = get('DeviceObject/s/S1');
    spoil(await sentAfter(net, 'DeviceObject/s/S1', from));
    await settle();
    await settle();
    assert.deepStrictEqual(readsAgain(), ['DeviceObject/s/S1'], fault);
    pauses.release();
    (await sentAfter(net, 'DeviceObject/s/S1', from + 1)).answer?.();
    assert.strictEqual(await read, 'DeviceObject/s/S1'.length, fault);
    assert.deepStrictEqual(readsAgain(), [], fault);
  }
  assert.deepStrictEqual(pauses.asked, Array(faults.length).fill(READ_PAUSE_MS));
  // Cut at every try: the pauses double, and the failure says the answers came cut, not a server out of reach.
  pauses.asked.length = 0;
  const from = net.started.length;
  const read = get('DeviceObject/s/S3').then(() => 'answered', (e) => e);
  for (let n = 0; n < READ_TRIES; n++) {
    const sent = await sentAfter(net, 'DeviceObject/s/S3', from + n);
    sent.begin();
    sent.body('{"path');
    await settle();
    pauses.release();
  }
  const failed = await read;
  assert.ok(failed instanceof DeviceError);
  assert.deepStrictEqual([failed.status, failed.message], [502, `No whole answer came in ${READ_TRIES} tries.`]);
  assert.deepStrictEqual(pauses.asked, Array.from({ length: READ_TRIES - 1 }, (_, n) => READ_PAUSE_MS * 2 ** n));
  assert.deepStrictEqual(readsAgain(), []);
  // A read of several: only the parts missing or not whole are asked again; one the device refused is its answer.
  const several = getFrames(['DeviceObject/a', 'DeviceObject/b', 'DeviceObject/c']);
  const first = await sentAfter(net, 'DeviceObject/a', net.started.length - 1);
  first.begin();
  first.body(JSON.stringify([{ status: 200, frame: { path: 'DeviceObject/a', value: 1 } }, { status: 404, frame: { error: [] } },
    { status: 200, frame: { path: 'DeviceObject/x', value: 3 } }]));
  await settle();
  await settle();
  assert.deepStrictEqual(readsAgain(), ['DeviceObject/c']);
  pauses.release();
  (await sentAfter(net, 'DeviceObject/c', net.started.length - 1)).answer?.();
  assert.deepStrictEqual(await several, [{ path: 'DeviceObject/a', value: 1 }, null, { path: 'DeviceObject/c', value: 'DeviceObject/c'.length }]);
  assert.deepStrictEqual(told[told.length - 1], []);
  stopTold();
  pauses.end();
});

test('each write on its way takes a read\'s place: a connection stays free for the next write', async () => {
  const net = fakeFetch();
  const reads = Array.from({ length: READS_AT_ONCE + 20 }, (_, i) => get(`DeviceObject/q/${i}`));
  await settle();
  const slow = replace('DeviceObject/slow', 1);
  await settle();
  const readsOpen = () => net.open.filter((r) => r.method === 'GET').length;
  // A read answered: no other goes in its place while the write is on its way.
  /** @type {Pending} */ (net.open.find((r) => r.method === 'GET')).answer?.();
  await settle();
  assert.strictEqual(readsOpen(), READS_AT_ONCE - 1);
  // The next write goes at once, and takes a place too.
  const take = replace('DeviceObject/take', true, { now: true });
  await settle();
  assert.deepStrictEqual(net.open.filter((r) => r.method === 'POST').map((r) => r.path), ['DeviceObject/slow', 'DeviceObject/take']);
  /** @type {Pending} */ (net.open.find((r) => r.method === 'GET')).answer?.();
  await settle();
  assert.strictEqual(readsOpen(), READS_AT_ONCE - 2);
  // Both answered: the reads go four at a time again.
  for (const r of net.open.filter((x) => x.method === 'POST')) r.answer?.();
  await Promise.all([slow, take]);
  await settle();
  assert.strictEqual(readsOpen(), READS_AT_ONCE);
  while (net.open.length > 0) {
    answerOpen(net.open);
    await settle();
  }
  assert.strictEqual((await Promise.all(reads)).length, READS_AT_ONCE + 20);
});

test('the shown page\'s reads go before those of a page left while its reads wait', async () => {
  const net = fakeFetch();
  showing('presets');
  const left = Array.from({ length: READS_AT_ONCE + 500 }, (_, i) => get(`DeviceObject/masterPresetBank/${i}`));
  await settle();
  showing('multiviewer');
  const shown = get('DeviceObject/mvw');
  await settle();
  assert.strictEqual(net.open.length, READS_AT_ONCE);
  // One answer read: the next place is the shown page's, not the 500 waiting before it.
  net.open[0].answer?.();
  await settle();
  assert.strictEqual(net.started[READS_AT_ONCE].path, 'DeviceObject/mvw');
  while (net.started.length < READS_AT_ONCE + 501 || net.open.length > 0) {
    answerOpen(net.open);
    await settle();
  }
  assert.strictEqual(await shown, 'DeviceObject/mvw'.length);
  assert.strictEqual((await Promise.all(left)).length, READS_AT_ONCE + 500);
  showing(null);
});

test('writes of one path go in order, of different paths at once; an action waits for the writes before it and those after for it', async () => {
  const net = fakeFetch();
  const sent = () => net.started.map((r) => r.path);
  const request = (/** @type {string} */ path) => /** @type {Pending} */ (net.open.find((r) => r.path === path));
  const brightness = 'DeviceObject/$input/@items/IN_1/brightness';
  const source = 'DeviceObject/$screen/@items/S1/$preset/@items/B/$layer/@items/2/source/@props/inputNum';
  const take = 'DeviceObject/$screenGroup/@items/S1/control/@props/xTakeUp';
  // A layer's source held on its way: a TAKE, another path, goes at once.
  const held = replace(source, 'LIVE_3').then(() => 'ok', (e) => e.status);
  const taken = replace(take, true, { now: true });
  await settle();
  assert.deepStrictEqual(sent(), [source, take]);
  request(take).answer?.();
  await taken;
  request(source).answer?.();
  assert.strictEqual(await held, 'ok');
  // A field left, an action clicked at once and the field changed again:
  // the action waits for the write before it, the write after for it.
  const first = replace(brightness, 170).then(() => 'ok', (e) => e.status);
  const deletion = action('setmem.deleteAll');
  const second = replace(brightness, 128);
  const read = get('DeviceObject/r');
  await settle();
  assert.deepStrictEqual(sent().slice(2).sort(), [brightness, 'DeviceObject/r'].sort());
  request('DeviceObject/r').answer?.();
  assert.strictEqual(await read, 'DeviceObject/r'.length);
  // A TAKE does not wait for the action either; a second one while the
  // first is unanswered is refused, never sent late.
  const again = replace(take, true, { now: true });
  const twice = await replace(take, true, { now: true }).then(() => 'sent', (e) => e);
  assert.deepStrictEqual([twice.busy, twice.unsent, twice.request], [true, true, true]);
  // Nor a CUT of its group (busyWith) while the TAKE is unanswered.
  const cut = await replace('DeviceObject/$screenGroup/@items/S1/control/@props/xCut', true, { now: true, busyWith: [take] })
    .then(() => 'sent', (e) => e);
  assert.strictEqual(cut.busy, true);
  await settle();
  assert.deepStrictEqual(sent().slice(4), [take]);
  request(take).answer?.();
  await again;
  // The first write fails (the server unreachable): the action goes next, alone.
  request(brightness).fail();
  await settle();
  assert.deepStrictEqual(sent().slice(5), ['/api/action/setmem.deleteAll']);
  assert.strictEqual(await first, 0);
  request('/api/action/setmem.deleteAll').answer?.();
  await deletion;
  await settle();
  assert.deepStrictEqual(sent().slice(5), ['/api/action/setmem.deleteAll', brightness]);
  request(brightness).answer?.();
  assert.deepStrictEqual(await second, { path: brightness, value: brightness.length, echo: brightness.length });
});

test('a write after some paths waits for the writes under them asked before it, not for others, and not those asked after it', async () => {
  const net = fakeFetch();
  const sent = () => net.started.map((r) => r.path);
  const request = (/** @type {string} */ path) => /** @type {Pending} */ (net.open.find((r) => r.path === path));
  const screen = 'DeviceObject/$screen/@items/S1';
  const layer = `${screen}/$preset/@items/B/$layer/@items/2/source/@props/inputNum`;
  const other = 'DeviceObject/$screen/@items/S2/$preset/@items/B/$layer/@items/1/source/@props/inputNum';
  const save = 'DeviceObject/presetBank/control/save/$screen/@items/S1/$preset/@items/PREVIEW/$slot/@items/17/@props/xRequest';
  const edit = replace(layer, 'LIVE_3');
  const elsewhere = replace(other, 'LIVE_1');
  await settle();
  assert.deepStrictEqual(writesUnder([screen]), [layer]);
  const saved = replace(save, true, { after: [screen] });
  const later = replace(`${screen}/control/@props/label`, 'Later');
  await settle();
  // The Save waits for the layer's edit only; the label asked after it goes at once.
  assert.deepStrictEqual(sent(), [layer, other, `${screen}/control/@props/label`]);
  request(other).answer?.();
  await elsewhere;
  await settle();
  assert.ok(!sent().includes(save));
  request(layer).answer?.();
  await edit;
  await settle();
  assert.strictEqual(sent()[3], save);
  answerOpen(net.open);
  await Promise.all([saved, later]);
  assert.deepStrictEqual(writesUnder([screen]), []);
});

test('a TAKE calls off the edits of its screens not answered yet: on their way (may have reached the device), or waiting (not sent)', async () => {
  const net = fakeFetch();
  const layer = 'DeviceObject/$screen/@items/S1/$preset/@items/B/$layer/@items/2/position/@props/posH';
  const other = 'DeviceObject/$screen/@items/S2/$preset/@items/B/$layer/@items/1/position/@props/posH';
  const sent = replace(layer, 500).then(() => null, (e) => e);
  const waiting = replace(layer, 510).then(() => null, (e) => e);
  const apart = replace(other, 10).then(() => 'ok', (e) => e);
  await settle();
  const take = replace('DeviceObject/$screenGroup/@items/S1/control/@props/xTakeUp', true,
    { now: true, overtakes: ['DeviceObject/$screen/@items/S1'] });
  const [first, second] = [await sent, await waiting];
  assert.deepStrictEqual([first.overtaken, first.unsent], [true, false]);
  assert.deepStrictEqual([second.overtaken, second.unsent], [true, true]);
  answerOpen(net.open);
  assert.strictEqual(await apart, 'ok');
  await take;
  assert.deepStrictEqual(net.started.map((r) => r.path), [layer, other, 'DeviceObject/$screenGroup/@items/S1/control/@props/xTakeUp']);
});

test('a write the server did not run, its stamp of the link too old (409, or a 400 naming the beat), is late; a device refusal is not', async () => {
  const net = fakeFetch();
  /** @type {[number, any, boolean][]} */
  const cases = [
    [409, { error: [{ code: '', message: 'it came 12 s after the page last heard from the device' }] }, true],
    [400, { error: [{ code: '', message: 'the X-Beat is not one of this server\'s beats' }] }, true],
    [400, { error: [{ code: 'E13', message: 'value out of range' }] }, false],
    [400, { error: [{ code: '', message: 'not JSON' }] }, false],
  ];
  for (const [status, body, late] of cases) {
    const write = replace('DeviceObject/system/@props/label', 'x').then(() => null, (e) => e);
    await settle();
    net.open[net.open.length - 1].refuse(status, body);
    const e = await write;
    assert.deepStrictEqual([e.status, e.late, e.request, e.ms >= 0], [status, late, false, true], JSON.stringify(body));
  }
});

test('what each failure of a write is said as: words that hold once the link is back, none saying a link lost that was not', () => {
  const beat = { error: [{ code: '', message: 'the X-Beat is not a beat of this server' }] };
  const late = { error: [{ code: '', message: 'it came 12 s after the page last heard from the device (the link was lost): nothing was done' }] };
  /** @type {[DeviceError, string][]} */
  const cases = [
    [new DeviceError(0, null, { busy: true }), 'CUT was not sent: a TAKE or CUT asked before it has had no answer yet.'],
    [new DeviceError(0, null, { unsent: true, overtaken: true }), 'CUT was not sent: a TAKE or CUT went first.'],
    [new DeviceError(0, null, { overtaken: true }), 'CUT was called off: a TAKE or CUT went before it was answered, so it may not have been done. The page shows what the device holds.'],
    [new DeviceError(0, null, { unsent: true }), 'CUT was not sent: the device could not be reached.'],
    [new DeviceError(0, null, { lost: true }), 'CUT: no answer came before the link was lost, so it may not have been done. The page shows what the device holds.'],
    [new DeviceError(409, late, { late: true, ms: 11600 }), 'CUT was not done: it reached the web server too late to be run (12 s on its way). Nothing was changed.'],
    [new DeviceError(400, beat, { late: true, ms: 11600 }), 'CUT was not done: it reached the web server too late to be run (12 s on its way). Nothing was changed.'],
    [new DeviceError(400, beat, { late: true, ms: 20 }), 'CUT was not done: the X-Beat is not a beat of this server.'],
    [new DeviceError(0, null), 'CUT was not done: it did not reach the web server.'],
    [new DeviceError(503, { error: [{ code: '', message: 'device not connected' }] }), 'CUT was not done: the device was not connected.'],
    [new DeviceError(400, { error: [{ code: 'E13', message: 'value out of range' }] }), 'CUT was refused by the device: the value is not one it takes.'],
    [Object.assign(new DeviceError(400, { error: [{ code: 'E13', message: '' }] }), { request: true }), 'CUT was refused by the device: it did not take the request.'],
    [new DeviceError(404, { error: [{ code: 'E12', message: '' }] }), 'CUT was refused by the device: it has no such setting.'],
    [new DeviceError(500, null), 'CUT was refused by the web server: the request failed (HTTP 500).'],
  ];
  for (const [e, said] of cases) assert.strictEqual(failureText('CUT', e), said);
});

// A stand-in for the browser's EventSource, for the page's own stream.
class Source {
  static CONNECTING = 0;
  static OPEN = 1;
  static CLOSED = 2;
  /** @type {Source[]} */
  static made = [];
  /** @type {(() => void)[]} */
  static waiting = [];

  constructor() {
    this.readyState = Source.CONNECTING;
    /** @type {Map<string, ((event: { data: string }) => void)[]>} */
    this.listeners = new Map();
    Source.made.push(this);
    for (const w of Source.waiting.splice(0)) w();
  }

  // The stream made after the first N (opened again after a back-off).
  /** @param {number} n */
  static after(n) {
    return new Promise((resolve) => {
      const look = () => { if (Source.made.length > n) resolve(Source.made[n]); else Source.waiting.push(look); };
      look();
    });
  }

  /**
   * @param {string} type
   * @param {(event: { data: string }) => void} fn
   */
  addEventListener(type, fn) { this.listeners.set(type, [...(this.listeners.get(type) || []), fn]); }

  /**
   * @param {string} type
   * @param {unknown} data
   */
  emit(type, data) {
    if (type === 'hello') this.readyState = Source.OPEN;
    for (const fn of this.listeners.get(type) || []) fn({ data: JSON.stringify(data) });
  }

  close() { this.readyState = Source.CLOSED; }
}

test('a lost link: the calls on their way end, those waiting and asked meanwhile are refused unsent; back, they go', async () => {
  const net = fakeFetch();
  sources.Source = Source;
  /** @type {any[]} */
  const states = [];
  /** @type {(() => void)[]} */
  const waiting = [];
  const stop = onDeviceState((state, detail) => { states.push(detail); for (const w of waiting.splice(0)) w(); });
  const until = (/** @type {(s: any) => boolean} */ want) => new Promise((resolve) => {
    const look = () => { if (states.length && want(states[states.length - 1])) resolve(undefined); else waiting.push(look); };
    look();
  });
  await settle();
  const stream = Source.made[Source.made.length - 1];
  // The server's short lateMs: the test waits on the state it brings, not a time.
  stream.emit('hello', { id: 'one', beatMs: 10, lateMs: 50 });
  stream.emit('device', { state: 'up' });
  stream.emit('beat', { t: 123456 });
  await until((s) => s.server === 'up' && s.device === 'up');
  // The schema's answer and a read's begun, their bodies on the way as the link goes.
  const tree = schema();
  const cut = get('DeviceObject/cut').then(() => 'answered', (e) => e);
  await settle();
  for (const path of ['/api/schema', 'DeviceObject/cut']) /** @type {Pending} */ (net.started.find((r) => r.path === path)).begin();
  // A write stamped with the beat heard; reads on their way and waiting.
  const write = replace('DeviceObject/w', 1).then(() => 'answered', (e) => e);
  const reads = Array.from({ length: READS_AT_ONCE + 2 }, (_, i) => get(`DeviceObject/l/${i}`).then(() => 'answered', (e) => e));
  await settle();
  const sent = /** @type {Pending} */ (net.started.find((r) => r.path === 'DeviceObject/w'));
  assert.strictEqual(sent.headers['X-Beat'], '123456');
  const before = net.started.length;
  // Nothing more comes on the stream: the link is lost.
  await until((s) => s.server === 'down' && s.silentMs === 50);
  const refused = await get('DeviceObject/meanwhile').then(() => 'answered', (e) => e);
  const results = [await write, ...await Promise.all(reads)];
  // Those on their way (the two begun took places) end with no answer, the others were not sent.
  const onTheirWay = READS_AT_ONCE - 2;
  assert.deepStrictEqual(results.map((e) => [e.status, e.lost, e.unsent]),
    [...Array(1 + onTheirWay).fill([0, true, false]), ...Array(READS_AT_ONCE + 2 - onTheirWay).fill([0, false, true])]);
  // An answer cut once begun is no answer, never an empty one.
  const lost = await cut;
  assert.deepStrictEqual([lost.status, lost.lost], [0, true]);
  assert.match(results[0].message, /cannot be reached/);
  assert.deepStrictEqual([refused.status, refused.unsent], [0, true]);
  assert.strictEqual(net.started.length, before);
  // A new stream is back: calls go again.
  const again = /** @type {Source} */ (await Source.after(Source.made.indexOf(stream) + 1));
  again.emit('hello', { id: 'two', beatMs: 10, lateMs: 60000 });
  again.emit('device', { state: 'up' });
  await until((s) => s.server === 'up');
  const read = get('DeviceObject/back');
  await settle();
  // The schema the link's loss cut is asked again once back; answered, the pages have it.
  const schemas = net.started.filter((r) => r.path === '/api/schema');
  assert.strictEqual(schemas.length, 2);
  schemas[1].begin();
  schemas[1].body(JSON.stringify({ root: 'DeviceObject', items: {}, dimensions: {} }));
  assert.deepStrictEqual(await tree, { root: 'DeviceObject', items: {}, dimensions: {} });
  answerOpen(net.open);
  assert.strictEqual(await read, 'DeviceObject/back'.length);
  stop();
  // The stream closed for good: no watch of its silence left behind.
  again.readyState = Source.CLOSED;
  again.emit('error', {});
});

test('the parts asked again, in an operator\'s words', () => {
  /** @type {[string[], string][]} */
  const cases = [
    [[], ''],
    [['DeviceObject/$screen/@items/S1'], 'S1\'s state could not be read: asking again…'],
    [['DeviceObject/$screen/@items/S1/$preset/@items/A/$layer/@items/2/source/@props'], 'Layer 2\'s source could not be read: asking again…'],
    [['DeviceObject/$input/@items', 'DeviceObject/$still'], 'The inputs and the still could not be read: asking again…'],
    [['DeviceObject/masterPresetBank/control/startup/@props'], 'The master preset bank control startup could not be read: asking again…'],
    [['DeviceObject/$screen/@items/S1', 'DeviceObject/$screen/@items/S1/control/@props', 'DeviceObject/$output/@items', 'DeviceObject/x'],
      'S1\'s state, S1\'s control and 2 more parts could not be read: asking again…'],
  ];
  for (const [paths, said] of cases) assert.strictEqual(incompleteText(paths), said, paths.join(' '));
});

test('what an action waits for, in an operator\'s words', () => {
  /** @type {[string[], string][]} */
  const cases = [
    [[], ''],
    [['DeviceObject/$screen/@items/S1/$preset/@items/B/$layer/@items/2/source/@props/inputNum'], 'Save waits for Layer 2\'s source…'],
    [['DeviceObject/presetBank/$bank/@items/21/control/@props/label'], 'Save waits for Bank 21\'s label…'],
    [['DeviceObject/system/rtc/cmd/@props/timeZone'], 'Save waits for the time zone…'],
    [['DeviceObject/$screen/@items/S1/$preset/@items/B/$layer/@items/2/source/@props/inputNum',
      'DeviceObject/$screen/@items/S1/$preset/@items/B/$layer/@items/2/position/@props/posH'],
    'Save waits for Layer 2\'s source and Layer 2\'s position…'],
  ];
  for (const [paths, said] of cases) assert.strictEqual(waitsText('Save', paths), said, paths.join(' '));
});
