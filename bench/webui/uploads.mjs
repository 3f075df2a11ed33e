// Many small uploads kept at once: how long each thousand takes, an
// operator's 2 MB still beside them (before the first and after the last),
// and the primary's and the worker's memory. The server as draxim starts it
// (server.app.js, its primary and one worker) against a fake device, on a
// session of its own.
//   node bench/webui/uploads.mjs [--count N] [--server DIR]
// --server: another tree's server folder (its webapp/dist/server), for a
// figure before a change beside one after.

import fs from 'node:fs';
import path from 'node:path';
import { FakeBridge } from '../../tests/webapp/fake_bridge.js';
import { sessionOf, spawnServer, children } from '../../tests/webapp/server_process.js';
import { request } from '../../tests/webapp/http_request.js';

const args = process.argv.slice(2);
const option = (/** @type {string} */ name, /** @type {string} */ fallback) => {
  const at = args.indexOf(name);
  return at >= 0 ? args[at + 1] : fallback;
};
const count = Number(option('--count', '5000'));
const server = option('--server', '');

/** @param {number} pid */
function rssMiB(pid) {
  const line = fs.readFileSync(`/proc/${pid}/status`, 'utf8').split('\n').find((l) => l.startsWith('VmRSS:'));
  return line ? Math.round(Number(line.split(/\s+/)[1]) / 1024) : -1;
}

const bridge = new FakeBridge({ 'DeviceObject/system/@props/label': 'X' });
await bridge.listen();
const { root, dist } = sessionOf(bridge, {});
if (server) {
  fs.rmSync(path.join(dist, 'server'), { recursive: true });
  fs.cpSync(server, path.join(dist, 'server'), { recursive: true });
}
const child = spawnServer(root, dist, ['--HTTP_PORT=0', `--BRIDGE_PORT=${bridge.port}`, '--QVP_PORT=1'], { workers: 1, pass: '' });
let out = '';
child.stdout.on('data', (c) => { out += c; });
child.stderr.on('data', (c) => { out += c; });
try {
  while (!/http:\/\/127\.0\.0\.1:(\d+)\//.test(out)) await new Promise((r) => setTimeout(r, 50));
  const port = Number(/http:\/\/127\.0\.0\.1:(\d+)\//.exec(out)?.[1]);
  /** @param {string} kind @param {number} bytes */
  const upload = async (kind, bytes) => {
    const started = performance.now();
    const answer = await request(port, { method: 'POST', route: `/api/upload?kind=${kind}`, body: Buffer.alloc(bytes), agent: false,
      headers: { 'X-File-Name': 'f.bin' } });
    if (answer.status !== 200) throw new Error(`${kind} upload: ${answer.status} ${answer.text.slice(0, 200)}`);
    return (performance.now() - started) / 1000;
  };
  const still = async () => (await upload('still', 2 << 20)).toFixed(2);
  const figures = { server: server || 'this tree', count, stillFirst: await still(), thousands: /** @type {string[]} */ ([]) };
  let thousand = performance.now();
  for (let n = 1; n <= count; n += 1) {
    await upload('edid', 128);
    if (n % 1000 === 0) {
      figures.thousands.push(((performance.now() - thousand) / 1000).toFixed(1));
      thousand = performance.now();
    }
  }
  const worker = children(child.pid)[0];
  Object.assign(figures, { stillLast: await still(), primaryRssMiB: rssMiB(child.pid || 0), workerRssMiB: rssMiB(worker) });
  console.log(JSON.stringify(figures));
} finally {
  child.kill('SIGKILL');
  for (const pid of children(child.pid)) {
    try { process.kill(pid, 'SIGKILL'); } catch { /* gone */ }
  }
  await bridge.stop();
  fs.rmSync(root, { recursive: true, force: true });
}
