// The server's errors: the HTTP status of each of the device's error codes,
// and the log of socket errors (a connection's first error only, naming the
// connection; each kind of connection at most one line a while).

import test from 'node:test';
import assert from 'node:assert';
import { EventEmitter } from 'node:events';
import { LOG_EVERY_MS, SocketLog, deviceRefusal, lineRefusal } from '../../webapp/src/server/lib/errors.js';

test("the device's refusals answer with the status of their first code", () => {
  const cases = [
    { codes: ['E10'], status: 400 },
    { codes: ['E11'], status: 400 },
    { codes: ['E12'], status: 404 },
    { codes: ['E13'], status: 400 },
    { codes: ['E13', 'E12'], status: 400 },
    { codes: ['E12', 'E13'], status: 404 },
    // A code the table does not have, or none: a refusal all the same.
    { codes: ['E99'], status: 400 },
    { codes: [''], status: 400 },
    { codes: [], status: 400 },
  ];
  for (const c of cases) {
    const errors = c.codes.map((code) => ({ code, message: `refused ${code}` }));
    const error = deviceRefusal(errors);
    assert.strictEqual(error.status, c.status, JSON.stringify(c.codes));
    assert.deepStrictEqual(error.frame, { error: errors });
  }
  // A line the server wrote itself and the device refused: the device's fault, whatever the code.
  for (const code of ['E10', 'E12', 'E99']) {
    const error = lineRefusal(code);
    assert.strictEqual(error.status, 502);
    assert.strictEqual(error.frame.error[0].code, code);
  }
});

/**
 * A socket as SocketLog sees it.
 * @param {number} [remotePort]
 */
function socketOf(remotePort) {
  return Object.assign(new EventEmitter(), { remoteAddress: '127.0.0.1', remotePort });
}

test('a socket error is logged once per connection, naming it, and each kind at most once a while', () => {
  let now = 1000;
  /** @type {string[]} */
  const lines = [];
  const log = new SocketLog((line) => lines.push(line), () => now);
  const first = socketOf(40001);
  log.watch(first, 'HTTP connection');
  first.emit('error', Object.assign(new Error('read ECONNRESET'), { code: 'ECONNRESET' }));
  first.emit('error', Object.assign(new Error('write EPIPE'), { code: 'EPIPE' }));
  assert.deepStrictEqual(lines, ['web server: HTTP connection from 127.0.0.1:40001: ECONNRESET']);

  // Another kind has a line of its own; a detail names a connection its peer does not.
  const device = socketOf();
  log.watch(device, 'device connection', '(bridge) to port 10691');
  device.emit('error', new Error('connect ECONNREFUSED'));
  assert.strictEqual(lines[1], 'web server: device connection (bridge) to port 10691: connect ECONNREFUSED');

  // Many connections of one kind failing at once: counted, then told in the next line.
  for (let port = 40002; port < 40012; port += 1) {
    const socket = socketOf(port);
    log.watch(socket, 'HTTP connection');
    socket.emit('error', Object.assign(new Error('x'), { code: 'ECONNRESET' }));
  }
  assert.strictEqual(lines.length, 2);
  now += LOG_EVERY_MS;
  const late = socketOf(40100);
  log.watch(late, 'HTTP connection');
  late.emit('error', Object.assign(new Error('x'), { code: 'EPIPE' }));
  assert.deepStrictEqual(lines.slice(2),
    ['web server: HTTP connection from 127.0.0.1:40100: EPIPE (10 more since the last such line)']);
  assert.strictEqual(log.count, 13);
});
