// QVJ framing: frames split anywhere across chunks, several in one chunk,
// a frame over the limit skipped up to its terminator, the path an answer
// frame starts with, and the bytes of a batch of reads.

import test from 'node:test';
import assert from 'node:assert';
import { FrameReader, FrameStream, encode, framePath } from '../../webapp/src/server/lib/frames.js';
import { makeBatch } from '../../webapp/src/server/lib/window.js';

/**
 * @param {string[]} chunks
 * @param {number} [limit]
 */
function read(chunks, limit) {
  /** @type {string[]} */
  const frames = [];
  let oversize = 0;
  const reader = new FrameReader((f) => frames.push(f.toString()), limit, () => { oversize += 1; });
  for (const c of chunks) reader.push(Buffer.from(c));
  return { frames, oversize };
}

test('frames across and within chunks, oversize skipped', () => {
  const cases = [
    { chunks: ['{"a":1}\x04{"b":2}\x04'], frames: ['{"a":1}', '{"b":2}'], oversize: 0 },
    { chunks: ['{"a"', ':1}\x04{"b', '":2}', '\x04'], frames: ['{"a":1}', '{"b":2}'], oversize: 0 },
    { chunks: ['\x04\x04{"a":1}\x04'], frames: ['{"a":1}'], oversize: 0 },
    // Over the limit in one chunk, then in pieces: skipped, the next frame kept.
    { chunks: ['x'.repeat(30) + '\x04{"b":2}\x04'], frames: ['{"b":2}'], oversize: 1, limit: 20 },
    { chunks: ['x'.repeat(15), 'x'.repeat(15), 'x'.repeat(15) + '\x04{"b"', ':2}\x04'], frames: ['{"b":2}'], oversize: 1, limit: 20 },
    { chunks: ['x'.repeat(15), 'x'.repeat(10) + '\x04{"c":3}\x04'], frames: ['{"c":3}'], oversize: 1, limit: 20 },
  ];
  for (const c of cases) {
    const got = read(c.chunks, c.limit);
    assert.deepStrictEqual(got.frames, c.frames, JSON.stringify(c.chunks));
    assert.strictEqual(got.oversize, c.oversize, JSON.stringify(c.chunks));
  }
  assert.deepStrictEqual([...encode({ a: 1 })], [...Buffer.from('{"a":1}\x04')]);
});

test('a long frame passed on as it comes: its parts, its end, cut by the limit, a line end or the connection', () => {
  /**
   * @param {string[]} chunks
   * @param {{ limit?: number, take?: boolean, abort?: boolean }} [how]
   */
  const run = (chunks, { limit = 100, take = true, abort = false } = {}) => {
    /** @type {string[]} */
    const frames = [];
    /** @type {FrameStream[]} */
    const streams = [];
    const reader = new FrameReader((f) => frames.push(f.toString()), limit, () => frames.push('oversize'), {
      from: 12,
      begin: (parts) => {
        const head = take ? FrameStream.of(parts) : null;
        // Made for less than it takes: its buffer grows.
        const stream = head ? head.begin(8) : null;
        if (stream) streams.push(stream);
        return stream;
      },
    });
    for (const c of chunks) reader.push(Buffer.from(c));
    if (abort) reader.abort();
    const seen = streams.map((f) => `${f.path} ${f.state}${f.why ? ` (${f.why})` : ''}: ${f.view(0, f.size).toString()}`);
    return { frames, seen };
  };
  const head = '{"path":"a/b","value":"';
  const cases = [
    // Passed on from its 12th byte, across chunks; the frames around it whole.
    { chunks: ['{"x":1}\x04' + head, 'xxxx', 'yy"}\x04{"z":2}\x04'],
      frames: ['{"x":1}', '{"z":2}'], seen: [`a/b ended: ${head}xxxxyy"}`] },
    // Not taken: kept whole, as a short one is.
    { chunks: [head, 'xx"}\x04'], take: false, frames: [`${head}xx"}`], seen: [] },
    // Not a compact answer frame: kept whole.
    { chunks: ['{ "path": "a/b", "value": 1', '}\x04'], frames: ['{ "path": "a/b", "value": 1}'], seen: [] },
    // Past the limit on the way, in a chunk that ends it or not: it fails, the next frame is whole.
    { chunks: [head, 'x'.repeat(40), 'x'.repeat(40) + '"}\x04{"z":2}\x04'], limit: 80,
      frames: ['{"z":2}'], seen: ['a/b failed (larger than 80 bytes): '] },
    { chunks: [head, 'x'.repeat(60), 'x'.repeat(10), '"}\x04{"z":2}\x04'], limit: 80,
      frames: ['{"z":2}'], seen: ['a/b failed (larger than 80 bytes): '] },
    // A line end on the way: it fails, never passed on as the device's compact text.
    { chunks: [head, 'xx\n', 'yy"}\x04'], frames: [], seen: ['a/b failed (the device\'s answer is not one compact frame): '] },
    // The connection closes on the way.
    { chunks: [head, 'xx'], abort: true, frames: [], seen: ['a/b failed (the device connection closed): '] },
  ];
  for (const c of cases) {
    assert.deepStrictEqual(run(c.chunks, c), { frames: c.frames, seen: c.seen }, JSON.stringify(c.chunks));
  }
});

test('a frame passed on as it comes is kept while a read it was handed to holds it, not once all have let it go', () => {
  const head = Buffer.from('{"path":"a/b","value":"');
  const made = /** @type {{ begin: (expected: number) => FrameStream | null }} */ (FrameStream.of([head]));
  const frame = /** @type {FrameStream} */ (made.begin(1 << 10));
  frame.expect(2);
  const first = frame.take();
  frame.more(Buffer.from('xx'));
  // The first lets go, the second has not taken it yet: kept.
  first();
  first();
  frame.more(Buffer.from('yy'));
  assert.strictEqual(frame.view(0, 100).toString(), `${head}xxyy`);
  const second = frame.take();
  second();
  // Nobody holds it: what came and what comes is counted, not kept; it still ends whole.
  frame.more(Buffer.from('zz"}'));
  frame.end();
  assert.deepStrictEqual([frame.state, frame.size, frame.view(0, 100).length], ['ended', head.length + 8, 0]);
});

test('the path an answer frame starts with: escapes, bytes that are no UTF-8, where the head ends', () => {
  const long = 'x'.repeat(4100);
  /** @type {[Buffer | string, string | null][]} */
  const cases = [
    ['{"path":"DeviceObject/a","value":1}', 'DeviceObject/a'],
    ['{"path":"","value":1}', ''],
    ['{"path":"a\\"b\\\\c\\u00e9","value":1}', 'a"b\\c\u00e9'],
    ['{"path":"\u00e9\u2028/x","value":1}', '\u00e9\u2028/x'],
    [Buffer.concat([Buffer.from('{"path":"a'), Buffer.from([0xff, 0xc3]), Buffer.from('","value":1}')]), 'a\ufffd\ufffd'],
    ['{"path":"a\tb","value":1}', null],
    ['{ "path" : "spaced", "value": 1}', 'spaced'],
    ['{"path":"' + long.slice(0, 4080) + '","value":1}', long.slice(0, 4080)],
    ['{"path":"' + long + '","value":1}', null],
    ['{"path":"unended', null],
    ['{"path":1,"value":1}', null],
    ['{"value":1,"path":"a"}', null],
  ];
  for (const [frame, path] of cases) {
    assert.strictEqual(framePath(Buffer.isBuffer(frame) ? frame : Buffer.from(frame)), path, String(frame).slice(0, 60));
  }
});

test('a batch of reads is the JSON of its messages (one read alone, not in an array), made anew or kept, whatever its paths hold', () => {
  const paths = ['DeviceObject/system/@props/label', 'a"b\\c', '\u00e9\u2028\u0000/x', ''];
  const batches = [...paths.map((p) => [p]), paths, [paths[0], paths[0]]];
  for (let round = 0; round < 2; round++) {
    for (const batch of batches) {
      const entries = /** @type {any[]} */ (batch.map((path) => ({ op: 'get', path })));
      const messages = batch.map((path) => ({ op: 'get', path }));
      const expected = encode(messages.length === 1 ? messages[0] : messages);
      assert.deepStrictEqual(makeBatch(null, 'reads', entries).bytes, expected, JSON.stringify(batch));
    }
  }
});
