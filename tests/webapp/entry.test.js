'use strict';
// The server as draxim starts it: its arguments, its start and bridge lines on
// standard output, the forwarding of the external QVJ port, and its end when
// its parent process goes away.

const test = require('node:test');
const assert = require('node:assert');
const { spawn } = require('child_process');
const fs = require('fs');
const net = require('net');
const os = require('os');
const path = require('path');
const { FakeBridge } = require('./fake_bridge');
const { FrameReader, encode } = require('../../webapp/dist/server/lib/frames');

const ENTRY = path.resolve(__dirname, '../../webapp/dist/server/server.app.js');

// Ports from below the ephemeral range (where outgoing connections and other
// tests asking for port 0 may take one before the server listens), from a
// block chosen by the process id, each given once and claimed (below).
const PORTS_FIRST = 20000;
const PORTS_COUNT = Math.max(0, (() => {
  try {
    return Number(fs.readFileSync('/proc/sys/net/ipv4/ip_local_port_range', 'utf8').trim().split(/\s+/)[0]) || 32768;
  } catch (e) {
    return 32768;
  }
})() - PORTS_FIRST);
const PORTS_BLOCK = 192;
let portsNext = PORTS_COUNT >= PORTS_BLOCK
  ? (process.pid % Math.floor(PORTS_COUNT / PORTS_BLOCK)) * PORTS_BLOCK + Math.floor(Math.random() * PORTS_BLOCK)
  : 0;
const portsGiven = new Set();

function canListen(port) {
  return new Promise((resolve) => {
    const s = net.createServer();
    s.once('error', () => resolve(false));
    s.listen(port, '127.0.0.1', () => s.close(() => resolve(true)));
  });
}

// Claims the port among the test processes of the machine until this one
// ends (a name of the abstract socket namespace, as the other tests do).
function claim(port) {
  if (process.platform !== 'linux') return Promise.resolve(true);
  return new Promise((resolve) => {
    const s = net.createServer();
    s.once('error', () => resolve(false));
    s.listen('\0drx-test-port-' + port, () => { s.unref(); resolve(true); });
  });
}

async function freePort() {
  for (let tried = 0; tried < PORTS_COUNT; tried++) {
    const port = PORTS_FIRST + portsNext;
    portsNext = (portsNext + 1) % PORTS_COUNT;
    if (!portsGiven.has(port) && await canListen(port) && await claim(port)) {
      portsGiven.add(port);
      return port;
    }
  }
  throw new Error('no free port below the ephemeral range');
}

function connects(port) {
  return new Promise((resolve) => {
    const s = net.connect(port, '127.0.0.1');
    s.on('connect', () => { s.destroy(); resolve(true); });
    s.on('error', () => resolve(false));
  });
}

// Waits for Condition; fails after a minute saying what it waited for and
// what the server wrote (a test that hangs tells nothing).
async function until(condition, what, output) {
  const end = Date.now() + 60000;
  while (!(await condition())) {
    if (Date.now() > end) assert.fail(`no ${what} within 60 s; the server wrote: ${output()}`);
    await new Promise((r) => setTimeout(r, 20));
  }
}

test('started by a parent: logs, forwards QVJ, ends with its parent', async (t) => {
  const bridge = new FakeBridge({ 'DeviceObject/system/@props/label': 'CASTREL',
    'DeviceObject/system/@props/platformId': 1280 });
  await bridge.listen();
  const root = fs.mkdtempSync(path.join(os.tmpdir(), 'webapp-entry-'));
  const http = await freePort();
  const qvj = await freePort();
  // The parent: a shell that starts the server and waits.
  const parent = spawn('/bin/sh', ['-c', `"${process.execPath}" "${ENTRY}" --HTTP_PORT=${http} --QVJ_PORT=${qvj} `
    + `--BRIDGE_PORT=${bridge.port} --TK880_1_PORT=1 & wait`], { cwd: root, stdio: ['ignore', 'pipe', 'inherit'] });
  let out = '';
  parent.stdout.on('data', (c) => { out += c; });
  t.after(async () => {
    parent.kill('SIGKILL');
    await bridge.stop();
    fs.rmSync(root, { recursive: true, force: true });
  });
  await until(() => out.includes('device connected'), 'device connection', () => out);
  assert.match(out, new RegExp(`^web server: http://127\\.0\\.0\\.1:${http}/`, 'm'));
  assert.strictEqual(out.trim().split('\n').length, 2, out);

  // A QVJ client of the external port talks to the bridge.
  const answer = await new Promise((resolve, reject) => {
    const s = net.connect(qvj, '127.0.0.1', () => s.write(encode({ op: 'get', path: 'DeviceObject/system/@props/label' })));
    const reader = new FrameReader((frame) => { s.destroy(); resolve(JSON.parse(frame.toString())); });
    s.on('data', (c) => reader.push(c));
    s.on('error', reject);
  });
  assert.deepStrictEqual(answer, { path: 'DeviceObject/system/@props/label', value: 'CASTREL' });

  parent.kill('SIGKILL');
  await until(async () => !(await connects(http)), 'end of the HTTP port with the parent', () => out);
  await until(async () => !(await connects(qvj)), 'end of the QVJ port with the parent', () => out);
});
