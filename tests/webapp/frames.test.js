// QVJ framing: frames split anywhere across chunks, several in one chunk,
// and a frame over the limit skipped up to its terminator.

import test from 'node:test';
import assert from 'node:assert';
import { FrameReader, encode } from '../../webapp/src/server/lib/frames.js';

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
