// The operator actions against a fake QVP port: the allow-list, the checked
// integer arguments, the only lines each action sends, and the request rules.

import test from 'node:test';
import assert from 'node:assert';
import { mountActions, ACTIONS, qvpText } from '../../webapp/src/server/lib/actions.js';
import { mountLogs } from '../../webapp/src/server/lib/logs.js';
import { FakeQvpServer, startWithQvp, assertRefusals } from './fake_qvp.js';
import { request as call } from './http_request.js';
import { LIMITS } from '../../webapp/src/server/lib/limits.js';

/** @typedef {import('./http_request.js').Request} Request */

// Indexed reads "<i>,<code>" answer "<code><i>,<value>"; writes "<v><code>"
// echo "<code><v>"; anything else "E12". Memory 5 holds settings, memory 6
// a label the device writes in Latin-1, as it writes all its text.
class FakeQvp extends FakeQvpServer {
  constructor() {
    super();
    /** @type {{ [memory: string]: { [code: string]: string } }} */
    this.memories = { 5: { SMval: '1', SMlab: '"Cam \\"A\\""', SMbri: '150', SMcon: '128', SMclr: '120', SMids: '3',
      SMici: '0', SMalu: '17' }, 6: { SMval: '0', SMlab: '"Caf\u00e9 5 ?"' } };
  }

  /**
   * @override
   * @param {import('node:net').Socket} socket
   * @param {string} line
   */
  onLine(socket, line) {
    socket.write('IEbri0,0,99\n');
    let m = /^(\d+),(SM[a-z]{3})$/.exec(line);
    if (m) {
      const memory = this.memories[m[1]] || { SMval: '0', SMlab: '""' };
      socket.write(m[2] in memory ? `${m[2]}${m[1]},${memory[m[2]]}\n` : 'E12\n', 'latin1');
      return;
    }
    m = /^1(SMdla|EBdla)$/.exec(line) || /^([01])SNgin$/.exec(line);
    socket.write(!m ? 'E12\n' : m[1] === '0' || m[1] === '1' ? `SNgin${m[1]}\n` : `${m[1]}1\n`);
  }
}

/** @param {import('node:test').TestContext} t */
function start(t) {
  return startWithQvp(t, { makeQvp: () => new FakeQvp(),
    mount: (app, opts) => { mountLogs(app, opts); mountActions(app, opts); } });
}

/**
 * @param {string} name
 * @param {unknown} [body]
 * @param {{ [name: string]: string }} [headers]
 * @returns {Request}
 */
const post = (name, body, headers = {}) => ({ method: 'POST', route: `/api/action/${name}`, body, headers });

test('the allow-list is fixed', () => {
  assert.deepStrictEqual(Object.keys(ACTIONS).sort(), ['edid.deleteAll', 'setmem.deleteAll', 'setmem.read', 'snapshot.lift']);
  assert.strictEqual(qvpText('"Cam \\"A\\""'), 'Cam "A"');
});

test('each action sends its fixed lines only', async (t) => {
  const s = await start(t);
  /** @type {[Request, object, string[]][]} */
  const cases = [
    [post('edid.deleteAll'), { action: 'edid.deleteAll', accepted: true }, ['1EBdla']],
    [post('setmem.deleteAll', {}), { action: 'setmem.deleteAll', accepted: true }, ['1SMdla']],
    [post('snapshot.lift'), { action: 'snapshot.lift', accepted: true }, ['1SNgin', '0SNgin']],
    [post('setmem.read', { memory: 200 }), { action: 'setmem.read', memory: 200, valid: false, label: '' },
      ['200,SMval', '200,SMlab']],
    [post('setmem.read', { memory: 5 }, { Origin: `http://localhost:${s.port}` }),
      { action: 'setmem.read', memory: 5, valid: true, label: 'Cam "A"', brightness: 150, contrast: 128,
        saturation: 120, source: 3, creatorInput: 'IN_1', lastUsed: 17 },
      ['5,SMval', '5,SMlab', '5,SMbri', '5,SMcon', '5,SMclr', '5,SMids', '5,SMici', '5,SMalu']],
    [post('setmem.read', { memory: 6 }), { action: 'setmem.read', memory: 6, valid: false, label: 'Caf\u00e9 5 ?' },
      ['6,SMval', '6,SMlab']],
  ];
  for (const [request, json, lines] of cases) {
    s.qvp.lines.length = 0;
    const answer = await call(s.port, request);
    assert.strictEqual(answer.status, 200, answer.text);
    assert.deepStrictEqual(answer.json, json);
    assert.deepStrictEqual(s.qvp.lines, lines);
  }
  // /api/logs is still served beside the actions.
  s.qvp.lines.length = 0;
  assert.strictEqual((await call(s.port, { method: 'POST', route: '/api/logs/mark' })).status, 502);
  assert.deepStrictEqual(s.qvp.lines, ['1TEumk']);
});

test('refusals reach no device line', async (t) => {
  const s = await start(t);
  /** @type {[Request, number][]} */
  const cases = [
    [post('setmem.read', { memory: 0 }), 400],
    [post('setmem.read', { memory: 201 }), 400],
    [post('setmem.read', { memory: 5.5 }), 400],
    [post('setmem.read', { memory: '5' }), 400],
    [post('setmem.read', { memory: '5\r\n1EBdla' }), 400],
    [post('setmem.read', {}), 400],
    [post('setmem.read', { memory: 5, code: 'SMdla' }), 400],
    [post('setmem.read', [5]), 400],
    [post('setmem.read', 'null'), 400],
    [post('setmem.read', '{"memory":'), 400],
    [post('edid.deleteAll', { slot: 7 }), 400],
    [post('edid.deleteAll', 'x'.repeat(LIMITS.actionBody + 1)), 413],
    [post('EBdla'), 404],
    [post('constructor'), 404],
    [post('__proto__'), 404],
    [post('edid.deleteAll%0D%0A1SMdla'), 404],
    [post('../logs/mark'), 404],
    [{ method: 'GET', route: '/api/action/edid.deleteAll' }, 404],
    [post('edid.deleteAll', undefined, { Host: 'evil.example' }), 403],
    [post('edid.deleteAll', undefined, { Origin: 'http://evil.example' }), 403],
  ];
  await assertRefusals(s, cases);
});

test('qvpTimeoutMs: an action the device does not answer gets 504 at its time', async (t) => {
  // A QVP port that takes the lines and answers none.
  class Silent extends FakeQvpServer {}
  const s = await startWithQvp(t, { makeQvp: () => new Silent(), mount: (app, opts) => mountActions(app, opts) });
  const started = Date.now();
  const answer = await call(s.port, post('snapshot.lift'));
  const after = Date.now() - started;
  assert.strictEqual(answer.status, 504);
  assert.match(answer.json.error[0].message, /device did not answer/);
  assert.ok(after >= LIMITS.qvpTimeoutMs, `${after} ms`);
});
