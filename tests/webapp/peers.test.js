// Who a loopback client is: its process, else its user, else its address.

import test from 'node:test';
import assert from 'node:assert';
import { spawn } from 'node:child_process';
import net from 'node:net';
import { Peers } from '../../webapp/src/server/lib/peers.js';
import { until } from './server_process.js';

/**
 * A server whose connections the test keeps.
 * @param {import('node:test').TestContext} t
 */
async function server(t) {
  /** @type {net.Socket[]} */
  const accepted = [];
  const srv = net.createServer((c) => { accepted.push(c); c.on('error', () => {}); });
  await new Promise((resolve) => srv.listen(0, '127.0.0.1', () => resolve(undefined)));
  t.after(() => { accepted.forEach((c) => c.destroy()); srv.close(); });
  return { port: /** @type {net.AddressInfo} */ (srv.address()).port, accepted };
}

test('a loopback client is the process that holds its end, a connection of its own too', async (t) => {
  const { port, accepted } = await server(t);
  const child = spawn(process.execPath, ['-e', `const c = require('net').connect(${port}, '127.0.0.1'); process.stdin.on('end', () => c.destroy()); process.stdin.resume();`],
    { stdio: ['pipe', 'ignore', 'inherit'] });
  t.after(() => child.kill());
  await until(() => accepted.length === 1, 'the child connected', () => '');
  const own = net.connect(port, '127.0.0.1');
  t.after(() => own.destroy());
  await until(() => accepted.length === 2, 'the test connected', () => '');
  const peers = new Peers();
  const of = peers.of(accepted);
  assert.strictEqual(of.get(accepted[0]), `process ${child.pid}`);
  assert.strictEqual(of.get(accepted[1]), `process ${process.pid}`);
  // Known once: the tables are not read again for them.
  assert.deepStrictEqual([...peers.of(accepted).values()], [`process ${child.pid}`, `process ${process.pid}`]);
  child.stdin.end();
});

test('without the kernel\'s tables a client is its address', async (t) => {
  const { port, accepted } = await server(t);
  const one = net.connect(port, '127.0.0.1');
  t.after(() => one.destroy());
  await until(() => accepted.length === 1, 'connected', () => '');
  const peers = new Peers({ tables: ['/nonexistent/tcp'] });
  assert.strictEqual(peers.of(accepted).get(accepted[0]), 'address 127.0.0.1');
});
