// The event stream's reader over a fetch without credentials: the
// text/event-stream parser on pieces cut anywhere, and the source's states
// as the streams rely on them (refused: closed; ended or broken: asked anew
// after the server's retry; closed: its request aborted).

import test from 'node:test';
import assert from 'node:assert';
import { EventParser, FetchSource } from '../../webapp/src/app/streams.js';

/**
 * The events `text` gives, cut into pieces at `cuts`.
 * @param {string} text
 * @param {number[]} cuts
 * @param {number} [limit]
 */
function parsed(text, cuts, limit) {
  /** @type {string[]} */
  const events = [];
  /** @type {number[]} */
  const retries = [];
  const parser = new EventParser((e) => events.push(`${e.type}|${e.data}|${e.lastEventId}`),
    { limit, onRetry: (ms) => retries.push(ms) });
  let from = 0;
  let ok = true;
  for (const cut of [...cuts, text.length]) {
    ok = parser.push(text.slice(from, cut)) && ok;
    from = cut;
  }
  return { events, retries, ok };
}

test('the parser: fields, line ends and pieces cut anywhere', () => {
  const cases = [
    { name: 'one event', text: 'event: hello\ndata: {"id":"a"}\n\n', events: ['hello|{"id":"a"}|'] },
    { name: 'no type: message', text: 'data: x\n\n', events: ['message|x|'] },
    { name: 'CRLF and CR', text: 'event: a\r\ndata: 1\r\n\r\nevent: b\rdata: 2\r\r', events: ['a|1|', 'b|2|'] },
    { name: 'data on several lines', text: 'data: one\ndata:two\ndata\n\n', events: ['message|one\ntwo\n|'] },
    { name: 'comments and unknown fields', text: ': beat\nfoo: bar\ndata: x\n\n:\n\n', events: ['message|x|'] },
    { name: 'no data: nothing, the type forgotten', text: 'event: a\n\ndata: x\n\n', events: ['message|x|'] },
    { name: 'an id kept for the next ones', text: 'id: 7\ndata: a\n\ndata: b\n\nid\ndata: c\n\n', events: ['message|a|7', 'message|b|7', 'message|c|'] },
    { name: 'an event not ended: not given', text: 'data: a\n\ndata: b\n', events: ['message|a|'] },
    { name: 'one space taken after the colon', text: 'data:  x \n\n', events: ['message| x |'] },
  ];
  for (const { name, text, events } of cases) {
    // Whole, then cut at every place (an empty piece there too), then one character a piece.
    const cutsList = [[], ...[...text].map((_, i) => [i]), ...[...text].map((_, i) => [i, i]), [...text].map((_, i) => i)];
    for (const cuts of cutsList) {
      assert.deepStrictEqual(parsed(text, cuts).events, events, `${name}, cut at ${cuts.join(',')}`);
    }
  }
  assert.deepStrictEqual(parsed('retry: 1000\n\nretry: x\nretry: 1e3\n\nretry:250\n', [5]).retries, [1000, 250]);
});

test('the parser\'s bound: an event or a line past it stops the reading', () => {
  const cases = [
    { name: 'data within', text: `data: ${'x'.repeat(20)}\n\n`, limit: 32, ok: true, events: 1 },
    { name: 'data lines past it together', text: `data: ${'x'.repeat(20)}\ndata: ${'y'.repeat(20)}\n\n`, limit: 32, ok: false, events: 0 },
    { name: 'a line never ended', text: 'data: ' + 'x'.repeat(40), limit: 32, ok: false, events: 0 },
    { name: 'many events each within', text: `data: ${'x'.repeat(20)}\n\n`.repeat(10), limit: 32, ok: true, events: 10 },
  ];
  for (const { name, text, limit, ok, events } of cases) {
    for (const cuts of [[], [7, 9, 30]]) {
      const got = parsed(text, cuts.filter((c) => c < text.length), limit);
      assert.strictEqual(got.ok, ok, name);
      assert.strictEqual(got.events.length, events, name);
    }
  }
});

/**
 * A fetch whose answers the test writes: each request's options, its
 * answer's body controller and whether it was aborted.
 */
class FakeFetch {
  constructor() {
    /** @type {{ url: string, options: any, respond: (status: number, type?: string) => void,
     *   write: (text: string | Uint8Array) => void, end: () => void, aborted: () => boolean }[]} */
    this.requests = [];
    /** @type {{ fn: () => void, ms: number }[]} */
    this.timers = [];
    this.fetch = /** @type {any} */ ((/** @type {string} */ url, /** @type {any} */ options) => new Promise((resolve, reject) => {
      /** @type {ReadableStreamDefaultController<Uint8Array> | null} */
      let body = null;
      const stream = new ReadableStream({ start: (c) => { body = c; } });
      options.signal.addEventListener('abort', () => {
        reject(new Error('aborted'));
        try { /** @type {any} */ (body).error(new Error('aborted')); } catch { /* done */ }
      });
      this.requests.push({
        url, options,
        respond: (status, type = 'text/event-stream; charset=utf-8') => resolve(new Response(stream, { status, headers: { 'Content-Type': type } })),
        write: (text) => /** @type {any} */ (body).enqueue(typeof text === 'string' ? new TextEncoder().encode(text) : text),
        end: () => /** @type {any} */ (body).close(),
        aborted: () => options.signal.aborted,
      });
    }));
  }

  /** @param {string} url */
  source(url = '/api/events?path=a') {
    const source = new FetchSource(url, { fetch: this.fetch, limit: 64,
      setTimer: (fn, ms) => { this.timers.push({ fn, ms }); return fn; },
      clearTimer: (fn) => { this.timers = this.timers.filter((t) => t.fn !== fn); } });
    /** @type {string[]} */
    const heard = [];
    for (const type of ['open', 'hello', 'error']) {
      source.addEventListener(type, (/** @type {any} */ e) => heard.push(`${type}:${e.data}:${source.readyState}`));
    }
    return { source, heard };
  }
}

/** Until what the source was given is read. */
const settled = () => new Promise((resolve) => setTimeout(resolve, 0)).then(() => new Promise((resolve) => setImmediate(resolve)));

/**
 * Until `done()` holds, each turn of the event loop.
 * @param {() => boolean} done
 */
async function until(done) {
  while (!done()) await settled();
}

test('the source: asked without credentials; refused: closed for good', async () => {
  for (const [status, type] of [[503, 'text/plain'], [200, 'text/plain'], [200, 'text/event-streams'], [404, 'text/event-stream']]) {
    const f = new FakeFetch();
    const { source, heard } = f.source();
    assert.strictEqual(source.readyState, FetchSource.CONNECTING);
    const [req] = f.requests;
    assert.strictEqual(req.options.credentials, 'omit');
    assert.strictEqual(req.options.cache, 'no-store');
    req.respond(/** @type {number} */ (status), /** @type {string} */ (type));
    await until(() => heard.length > 0);
    assert.deepStrictEqual(heard, ['error::2'], `${status} ${type}`);
    assert.ok(req.aborted());
    assert.strictEqual(f.timers.length, 0, 'never asked again by itself');
  }
});

test('the source: ended or past the bound, asked anew after the server\'s retry', async () => {
  for (const ending of ['end', 'break', 'bound']) {
    const f = new FakeFetch();
    const { source, heard } = f.source();
    const [first] = f.requests;
    first.respond(200);
    first.write('retry: 1500\nid: 9\nevent: hel');
    // A character cut between two pieces, a CRLF cut too.
    const bytes = new TextEncoder().encode('lo\ndata: {"id":"\u00e9"}\r');
    const cut = bytes.indexOf(0xc3) + 1;
    first.write(bytes.slice(0, cut));
    first.write(bytes.slice(cut));
    first.write('\n\r\n');
    await until(() => heard.length === 2);
    assert.deepStrictEqual(heard, ['open::1', 'hello:{"id":"\u00e9"}:1']);
    if (ending === 'end') first.end();
    else if (ending === 'break') /** @type {any} */ (first.options.signal).dispatchEvent(new Event('abort'));
    else first.write('data: ' + 'x'.repeat(80));
    await until(() => heard.length === 3);
    assert.deepStrictEqual(heard.slice(2), ['error::0'], ending);
    if (ending === 'bound') assert.ok(first.aborted(), 'the answer past the bound is not read on');
    assert.deepStrictEqual(f.timers.map((t) => t.ms), [1500]);
    f.timers.shift()?.fn();
    assert.strictEqual(f.requests.length, 2);
    assert.strictEqual(f.requests[1].options.headers['Last-Event-ID'], '9');
    f.requests[1].respond(200);
    f.requests[1].write('event: hello\ndata: {"id":"y"}\n\n');
    await until(() => heard.length === 5);
    assert.deepStrictEqual(heard.slice(3), ['open::1', 'hello:{"id":"y"}:1']);
    source.close();
    assert.ok(f.requests[1].aborted());
  }
});

test('the source: closed while asking, reading or waiting to ask again: nothing more', async () => {
  const f = new FakeFetch();
  // Closed before the answer.
  let { source, heard } = f.source();
  source.close();
  assert.ok(f.requests[0].aborted());
  await settled();
  assert.deepStrictEqual(heard, []);
  // Closed by a listener of an event, with more events in the same piece.
  ({ source, heard } = f.source());
  source.addEventListener('hello', () => source.close());
  f.requests[1].respond(200);
  f.requests[1].write('event: hello\ndata: 1\n\nevent: hello\ndata: 2\n\n');
  await until(() => f.requests[1].aborted());
  await settled();
  assert.deepStrictEqual(heard, ['open::1', 'hello:1:1']);
  assert.strictEqual(source.readyState, FetchSource.CLOSED);
  // Closed while waiting to ask again.
  ({ source, heard } = f.source());
  f.requests[2].respond(200);
  f.requests[2].end();
  await until(() => f.timers.length === 1);
  source.close();
  assert.strictEqual(f.timers.length, 0);
  assert.strictEqual(f.requests.length, 3);
});
