'use strict';
// The page's device module lays the changes that came while an answer was on
// its way over that answer, so a stale answer never hides a newer value.

const test = require('node:test');
const assert = require('node:assert');
const fs = require('fs');
const os = require('os');
const path = require('path');
const { pathToFileURL } = require('url');

// The browser modules are ES modules in a folder without a package.json of
// their own: loaded from a copy that says so.
async function deviceModule() {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'device-module-'));
  const app = path.resolve(__dirname, '../../webapp/src/app');
  for (const name of ['device.js', 'streams.js']) fs.copyFileSync(path.join(app, name), path.join(dir, name));
  fs.writeFileSync(path.join(dir, 'package.json'), '{"type":"module"}');
  try {
    return await import(pathToFileURL(path.join(dir, 'device.js')).href);
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
  }
}

const GROUP = 'DeviceObject/$screenGroup/@items/S1';
const TRANSITION = GROUP + '/status/@props/transition';

test('changes received meanwhile are laid over the answer', async () => {
  const { overlayChanges } = await deviceModule();
  const status = (transition) => ({ '@props': { take: 'OFF', transition } });
  const cases = [
    {
      name: 'an element of a dimension, answered inside an object named after it',
      path: GROUP,
      answer: { S1: { status: status('AT_DOWN'), control: { '@props': { xTake: true } } } },
      changes: [{ path: TRANSITION, value: 'AT_UP' }],
      expected: { S1: { status: status('AT_UP'), control: { '@props': { xTake: true } } } },
    },
    {
      name: 'a node below the element',
      path: GROUP + '/status',
      answer: status('AT_DOWN'),
      changes: [{ path: TRANSITION, value: 'EFFECT_FROM_DOWN' }, { path: TRANSITION, value: 'AT_UP' }],
      expected: status('AT_UP'),
    },
    {
      name: 'the leaf itself',
      path: TRANSITION,
      answer: 'AT_DOWN',
      changes: [{ path: TRANSITION, value: 'AT_UP' }],
      expected: 'AT_UP',
    },
    {
      name: 'a change elsewhere leaves the answer alone',
      path: GROUP,
      answer: { S1: { status: status('AT_DOWN') } },
      changes: [{ path: 'DeviceObject/$screenGroup/@items/S2/status/@props/transition', value: 'AT_UP' }],
      expected: { S1: { status: status('AT_DOWN') } },
    },
  ];
  for (const c of cases) {
    assert.deepStrictEqual(overlayChanges(c.path, c.answer, c.changes), c.expected, c.name);
  }
});
