// QVJ framing: frames split anywhere across chunks, several in one chunk,
// a frame over the limit skipped up to its terminator, the path an answer
// frame starts with, and the bytes of a batch of reads.

import test from 'node:test';
import assert from 'node:assert';
import { FrameReader, encode, framePath, readDeviceFrame } from '../../webapp/src/server/lib/frames.js';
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

test('long frames: gathered as they come once one has been read, whole when they outgrow it, their line breaks told', () => {
  const MiB = 1 << 20;
  /** @param {number} length @param {string} fill */
  const frame = (length, fill) => {
    const bytes = Buffer.alloc(length, fill);
    bytes.write('{"path":"a","value":"', 0);
    bytes.write('"}', length - 2);
    return bytes;
  };
  const withBreak = frame(1.5 * MiB, 'y');
  withBreak[MiB + 5] = 0x0a;
  // Unknown length (joined at its end), the same again (gathered), one that
  // outgrows what was gathered, one with a line break, one over the limit, a short one.
  const sent = [frame(1.5 * MiB, 'x'), frame(1.5 * MiB, 'z'), frame(3 * MiB, 'w'), withBreak, frame(5 * MiB, 'v'),
    Buffer.from('{"path":"b","value":1}')];
  const stream = Buffer.concat(sent.flatMap((f) => [f, Buffer.from([0x04])]));
  /** @type {[Buffer, boolean][]} */
  const got = [];
  /** @type {Buffer[]} */
  const heads = [];
  const reader = new FrameReader((f, lineBreaks) => got.push([Buffer.from(f), lineBreaks]), 4 * MiB, (h) => heads.push(h), []);
  let gathering = 0;
  for (let at = 0; at < stream.length; at += 64 << 10) {
    reader.push(stream.subarray(at, at + (64 << 10)));
    if (reader.gathered) gathering += 1;
  }
  const kept = sent.filter((f) => f.length <= 4 * MiB);
  assert.strictEqual(got.length, kept.length);
  got.forEach(([f, lineBreaks], n) => {
    assert.ok(f.equals(kept[n]), `frame ${n}`);
    assert.strictEqual(lineBreaks, kept[n] === withBreak, `frame ${n}`);
  });
  assert.deepStrictEqual(heads, [sent[4].subarray(0, 1024)]);
  assert.ok(gathering > 0, 'no frame was gathered');
  // What its reader saw of the line breaks is what makes the frame kept as it came, or parsed.
  /** @type {string[]} */
  const frames = [];
  readDeviceFrame(Buffer.from('{"path":"a","value":"b"}'), (f) => frames.push(f.path), () => {}, false);
  readDeviceFrame(Buffer.from('{"path":"a",\n"value":"b"}'), (f) => frames.push(String(f.bytes)), () => {}, true);
  assert.deepStrictEqual(frames, ['a', '{"path":"a","value":"b"}']);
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
