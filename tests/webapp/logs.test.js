// The log export calls against a fake QVP port: the only lines they send, the
// status and archive list, the request checks, and the device down or refusing.

import test from 'node:test';
import assert from 'node:assert';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { mountLogs, qvpPortFromSettings, sweepArchives } from '../../webapp/src/server/lib/logs.js';
import { LIMITS } from '../../webapp/src/server/lib/limits.js';
import { FakeQvpServer, startWithQvp, assertRefusals } from './fake_qvp.js';
import { CLOSED_PORT } from './fake_bridge.js';
import { request as call } from './http_request.js';

/** @typedef {import('./http_request.js').Request} Request */

// Answers QVP lines the way the device does for the trace export variables:
// a write echoes "<code><value>", a read answers it, an unknown code "E12".
// An export request writes an archive into the folder named by TEpat.
class FakeQvp extends FakeQvpServer {
  /** @param {string} sessionDir */
  constructor(sessionDir) {
    super();
    this.sessionDir = sessionDir;
    /** @type {{ [code: string]: string }} */
    this.values = { TEsta: '0', TEpat: '', TEreq: '1', TEumk: '1' };
    this.marks = 0;
  }

  /**
   * @override
   * @param {import('node:net').Socket} socket
   * @param {string} line
   */
  onLine(socket, line) {
    const m = /^(.*?)(TE[a-z]{3})$/.exec(line);
    if (!m || !(m[2] in this.values)) {
      socket.write('E12\n');
      return;
    }
    const [, value, code] = m;
    // Unrelated traffic first: the answer is picked by its code.
    socket.write('SYrdy1\n');
    if (value === '') {
      socket.write(`${code}${this.values[code]}\n`);
      return;
    }
    if (code === 'TEpat') this.values.TEpat = JSON.parse(value);
    if (code === 'TEumk' && value === '1') this.marks += 1;
    socket.write(`${code}${value}\n`);
    if (code === 'TEreq' && value === '1') this.exportLogs();
  }

  /** @param {string} value */
  setStatus(value) {
    if (this.values.TEsta === value) return;
    this.values.TEsta = value;
    this.broadcast(`TEsta${value}`);
  }

  exportLogs() {
    const folder = path.resolve(this.sessionDir, this.values.TEpat);
    if (!fs.existsSync(folder)) {
      this.setStatus('3');
      return;
    }
    this.setStatus('1');
    fs.writeFileSync(path.join(folder, 'TRV_BackupFile_7_18_12_2026_01_02_03.zip'), 'PK');
    this.setStatus('2');
  }
}

/**
 * @param {import('node:test').TestContext} t
 * @param {{ qvpPort?: number }} [options]
 */
function start(t, { qvpPort } = {}) {
  return startWithQvp(t, { makeQvp: (session) => new FakeQvp(session), qvpPort, mount: mountLogs });
}

test('export writes the fixed folder, requests, and lists the archive', async (t) => {
  const s = await start(t);
  let answer = await call(s.port, { route: '/api/logs' });
  assert.deepStrictEqual(answer.json, { status: 0, statusName: 'NO_REQUEST', archives: [] });
  assert.deepStrictEqual(s.qvp.lines, ['TEsta']);
  s.qvp.lines.length = 0;

  // A previous export's failure is still there: the answer is this export's start.
  s.qvp.values.TEsta = '3';
  answer = await call(s.port, { method: 'POST', route: '/api/logs/export?path=%2Fetc%22%0D%0A1SHsre' });
  assert.strictEqual(answer.status, 200);
  assert.deepStrictEqual(answer.json, { status: 1, statusName: 'IN_TRANSITION' });
  assert.deepStrictEqual(s.qvp.lines, ['"QV_APPS/webapp-bundle/exports/logs"TEpat', '1TEreq']);
  assert.ok(fs.statSync(path.join(s.bundle, 'exports', 'logs')).isDirectory());

  answer = await call(s.port, { route: '/api/logs' });
  assert.strictEqual(answer.json.statusName, 'FINISH');
  assert.deepStrictEqual(answer.json.archives.map((/** @type {import('../../webapp/src/server/lib/logs.js').Archive} */ a) =>
      [a.name, a.path, a.size]),
    [['TRV_BackupFile_7_18_12_2026_01_02_03.zip', 'exports/logs/TRV_BackupFile_7_18_12_2026_01_02_03.zip', 2]]);
});

test('archives of the same second are listed apart; old ones and those past the newest kept go', async (t) => {
  const s = await start(t);
  const dir = path.join(s.bundle, 'exports', 'logs');
  fs.mkdirSync(dir, { recursive: true });
  const now = Date.now();
  /**
   * @param {string} name
   * @param {number} age
   */
  const write = (name, age) => {
    fs.writeFileSync(path.join(dir, name), 'PK');
    const when = new Date(now - age);
    fs.utimesSync(path.join(dir, name), when, when);
  };
  write('TRV_BackupFile_7_18_12_2026_01_02_03.zip', 2000);
  write('TRV_BackupFile_7_18_12_2026_01_02_03(1).zip', 1000);
  write('TRV_BackupFile_7_18_12_2026_00_00_00.zip', LIMITS.logArchiveMs + 1000);
  write('TRV_BackupFile_7_18_12_2026_00_00_01.zip', LIMITS.logArchiveMs - 60000);
  write('notes.txt', LIMITS.logArchiveMs + 1000);
  for (let i = 0; i < LIMITS.logArchives + 5; i++) write(`TRV_BackupFile_1_01_01_2026_00_00_${String(i).padStart(2, '0')}.zip`, 10000 + i);
  const { archives } = (await call(s.port, { route: '/api/logs' })).json;
  assert.strictEqual(archives.length, LIMITS.logArchives);
  assert.deepStrictEqual(archives.slice(0, 2).map((/** @type {{ name: string }} */ a) => a.name),
    ['TRV_BackupFile_7_18_12_2026_01_02_03(1).zip', 'TRV_BackupFile_7_18_12_2026_01_02_03.zip']);
  assert.ok(!fs.existsSync(path.join(dir, 'TRV_BackupFile_7_18_12_2026_00_00_00.zip')));
  // Within its time but past the newest kept: gone too.
  assert.ok(!fs.existsSync(path.join(dir, 'TRV_BackupFile_7_18_12_2026_00_00_01.zip')));
  // Files that are no archive of the device's are not its to remove.
  assert.ok(fs.existsSync(path.join(dir, 'notes.txt')));
  // At the server's start, every archive goes.
  assert.deepStrictEqual(await sweepArchives(dir, { all: true, now }), []);
  assert.deepStrictEqual(fs.readdirSync(dir), ['notes.txt']);
  // Within its time, alone: kept.
  write('TRV_BackupFile_7_18_12_2026_00_00_02.zip', LIMITS.logArchiveMs - 60000);
  assert.strictEqual((await call(s.port, { route: '/api/logs' })).json.archives.length, 1);
});

test('exportStartMs: an export the device does not take up is answered at its time with the status as it stands', async (t) => {
  // A device that takes the request and never starts it.
  class Idle extends FakeQvp {
    /** @override */
    exportLogs() {}
  }
  const s = await startWithQvp(t, { makeQvp: (session) => new Idle(session), mount: mountLogs });
  s.qvp.values.TEsta = '3';
  const started = Date.now();
  const answer = await call(s.port, { method: 'POST', route: '/api/logs/export' });
  const after = Date.now() - started;
  assert.strictEqual(answer.status, 200);
  assert.deepStrictEqual(answer.json, { status: 3, statusName: 'ERROR_INVALID_PATH' });
  assert.ok(after >= LIMITS.exportStartMs, `${after} ms`);
});

test('marking sends only the marker write, whatever the request carries', async (t) => {
  const s = await start(t);
  const answer = await call(s.port, { method: 'POST', route: '/api/logs/mark?text=%0D%0A2SHsre',
    headers: { Origin: `http://localhost:${s.port}` } });
  assert.strictEqual(answer.status, 200);
  assert.strictEqual(answer.json.marked, true);
  assert.strictEqual(s.qvp.marks, 1);
  assert.deepStrictEqual(s.qvp.lines, ['1TEumk']);
});

test('refusals: host, origin, body, method, unknown call', async (t) => {
  const s = await start(t);
  /** @type {[Request, number][]} */
  const cases = [
    [{ route: '/api/logs', headers: { Host: 'evil.example' } }, 403],
    [{ method: 'POST', route: '/api/logs/mark', headers: { Origin: 'http://evil.example' } }, 403],
    [{ method: 'POST', route: '/api/logs/mark', body: '"x"TEpat\r\n' }, 413],
    [{ method: 'GET', route: '/api/logs/mark' }, 404],
    [{ method: 'POST', route: '/api/logs/TEpat' }, 404],
    [{ method: 'POST', route: '/api/logs/../logs/mark' }, 404],
  ];
  await assertRefusals(s, cases);
});

test('an export folder that cannot be made is told, and the device is not asked', async (t) => {
  const s = await start(t);
  fs.mkdirSync(path.join(s.bundle, 'exports'));
  fs.writeFileSync(path.join(s.bundle, 'exports', 'logs'), 'not a folder');
  const answer = await call(s.port, { method: 'POST', route: '/api/logs/export' });
  assert.strictEqual(answer.status, 500);
  assert.match(answer.json.error[0].message, /^cannot create the export folder \(E[A-Z]+\)$/);
  assert.deepStrictEqual(s.qvp.lines, []);
});

test('device down answers 503, a refused line 502 with its code', async (t) => {
  const down = await start(t, { qvpPort: CLOSED_PORT });
  const answer = await call(down.port, { route: '/api/logs' });
  assert.strictEqual(answer.status, 503);

  const s = await start(t);
  delete s.qvp.values.TEumk;
  const refused = await call(s.port, { method: 'POST', route: '/api/logs/mark' });
  assert.strictEqual(refused.status, 502);
  assert.strictEqual(refused.json.error[0].code, 'E12');
});

test('the QVP port comes from the session settings', () => {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'logs-settings-'));
  const file = path.join(dir, 'settings.ini');
  /** @type {[string | null, number][]} */
  const cases = [
    ['[General]\nPORT=1\nQVP_INT_PORT=12345\n[IN_1]\nQVP_INT_PORT=9\n', 12345],
    ['QVP_INT_PORT=23456\r\nPORT=2\r\n', 23456],
    ['[IN_1]\nQVP_INT_PORT=9\n', 10500],
    ['QVP_INT_PORT=99999\n', 10500],
    [null, 10500],
  ];
  try {
    for (const [text, port] of cases) {
      if (text === null) fs.rmSync(file, { force: true }); else fs.writeFileSync(file, text);
      assert.strictEqual(qvpPortFromSettings(file), port, String(text));
    }
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
  }
});
