// The page's device module lays the changes that came while an answer was on
// its way over that answer, so a stale answer never hides a newer value.

import test from 'node:test';
import assert from 'node:assert';
import { overlayChanges } from '../../webapp/src/app/device.js';

const GROUP = 'DeviceObject/$screenGroup/@items/S1';
const TRANSITION = GROUP + '/status/@props/transition';

test('changes received meanwhile are laid over the answer', async () => {
  const status = (/** @type {string} */ transition) => ({ '@props': { take: 'OFF', transition } });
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
