'use strict';
// The bridge's connection state against a device that is slow to take a new
// connection: 'up' waits for its first answer.

const test = require('node:test');
const assert = require('node:assert');
const net = require('net');
const { once } = require('events');
const { Bridge, MARKER_PATH } = require('../../webapp/dist/server/lib/bridge');
const { FrameReader, encode } = require('../../webapp/dist/server/lib/frames');

test('up only once the device has answered on the new connection', { timeout: 5000 }, async () => {
  const held = [];
  let received = null;
  const server = net.createServer((socket) => {
    socket.on('error', () => {});
    const reader = new FrameReader((bytes) => {
      const message = JSON.parse(bytes.toString());
      // Answers are held until the test lets them go.
      held.push(() => socket.write(encode({ path: message.path, value: 1280 })));
      if (received) received();
    });
    socket.on('data', (chunk) => reader.push(chunk));
  });
  server.listen(0, '127.0.0.1');
  await once(server, 'listening');
  const bridge = new Bridge({ port: server.address().port, timeoutMs: 5000 }).start();
  const states = [];
  bridge.on('up', () => states.push('up'));
  try {
    while (held.length < 2) await new Promise((resolve) => { received = resolve; });
    assert.deepStrictEqual(states, []);
    await assert.rejects(bridge.get('DeviceObject/system/@props/label'), { status: 503 });
    const upSeen = once(bridge, 'up');
    held.splice(0).forEach((answer) => answer());
    await upSeen;
    assert.deepStrictEqual(states, ['up']);
    assert.strictEqual(bridge.up, true);
  } finally {
    bridge.close();
    server.close();
  }
});

test('marker path still readable after the probe', { timeout: 5000 }, async () => {
  const server = net.createServer((socket) => {
    socket.on('error', () => {});
    const reader = new FrameReader((bytes) => {
      const message = JSON.parse(bytes.toString());
      socket.write(encode({ path: message.path, value: 1280 }));
    });
    socket.on('data', (chunk) => reader.push(chunk));
  });
  server.listen(0, '127.0.0.1');
  await once(server, 'listening');
  const bridge = new Bridge({ port: server.address().port }).start();
  try {
    await once(bridge, 'up');
    assert.deepStrictEqual(await bridge.get(MARKER_PATH), { path: MARKER_PATH, value: 1280 });
  } finally {
    bridge.close();
    server.close();
  }
});
