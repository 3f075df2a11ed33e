// How long the worker's loop is held by one turn of reading a large device
// answer: a 10.9 MiB frame fed to the frame reader in 64 KiB chunks (as a
// device socket gives them), 20 times over, each push timed.
// Usage: node bench/webui/frame_turns.mjs [webapp dist folder, default build/webapp/dist]
import path from 'node:path';
import { pathToFileURL } from 'node:url';

const dist = path.resolve(process.argv[2] ?? 'build/webapp/dist');
const { FrameReader } = await import(pathToFileURL(path.join(dist, 'server/lib/frames.js')).href);
const LENGTH = 11439808 - 1;
const CHUNK = 64 << 10;
const FRAMES = 20;

const frame = Buffer.alloc(LENGTH + 1, 'x');
frame.write('{"path":"DeviceObject/presetBank","value":"', 0);
frame.write('"}', LENGTH - 2);
frame[LENGTH] = 0x04;
let got = 0;
const reader = new FrameReader(() => { got += 1; }, 16 << 20, () => {});
/** @type {number[]} */
const pushes = [];
/** @type {number[]} */
const ends = [];
for (let n = 0; n < FRAMES; n++) {
  for (let at = 0; at < frame.length; at += CHUNK) {
    // A fresh chunk each time, as a socket's reads are.
    const chunk = Buffer.from(frame.subarray(at, at + CHUNK));
    const started = performance.now();
    reader.push(chunk);
    const took = performance.now() - started;
    (at + CHUNK >= frame.length ? ends : pushes).push(took);
  }
}
if (got !== FRAMES) throw new Error(`${got} frames read of ${FRAMES}`);
const ordered = [...pushes].sort((a, b) => a - b);
const ms = (v) => Math.round(v * 100) / 100;
console.log(JSON.stringify({ dist, frames: FRAMES, chunk: CHUNK,
  push_p50_ms: ms(ordered[Math.floor(ordered.length / 2)]), push_p99_ms: ms(ordered[Math.floor(ordered.length * 0.99)]),
  push_max_ms: ms(ordered.at(-1)), frame_end_ms: ends.slice(1).map(ms), first_frame_end_ms: ms(ends[0]) }));
