// Times typed for seconds: m:ss, h:mm:ss and plain seconds, or refused with
// the range as times.

import test from 'node:test';
import assert from 'node:assert';
import { parseClock } from '../../webapp/src/app/forms.js';

test('times typed for seconds are read as m:ss, h:mm:ss or seconds', () => {
  /** @type {any} a leaf's range is all that is read */
  const duration = { type: 'DWORD', min: 0, max: 86399 };
  /** @type {any} */
  const offset = { type: 'SDWORD', min: -43200, max: 43200 };
  /** @type {[any, string, number][]} */
  const cases = [
    [duration, '1:30', 90],
    [duration, ' 0:05 ', 5],
    [duration, '90', 90],
    [duration, '1:00:00', 3600],
    [duration, '23:59:59', 86399],
    [duration, '130', 130],
    [offset, '-1:30', -90],
    [offset, '\u22121:00:00', -3600],
    [offset, '+12:00:00', 43200],
  ];
  for (const [entry, text, seconds] of cases) assert.deepStrictEqual(parseClock(text, entry), { value: seconds }, text);
});

test('a time the device cannot take is refused with its range', () => {
  /** @type {any} a leaf's range is all that is read */
  const duration = { type: 'DWORD', min: 0, max: 86399 };
  const cases = [
    ['24:00:00', 'Out of range: 0:00 to 23:59:59'],
    ['-0:10', 'Out of range: 0:00 to 23:59:59'],
    ['1:75', 'Not a time: m:ss, h:mm:ss or seconds, 0:00 to 23:59:59'],
    ['1:5', 'Not a time: m:ss, h:mm:ss or seconds, 0:00 to 23:59:59'],
    ['1:30:00:00', 'Not a time: m:ss, h:mm:ss or seconds, 0:00 to 23:59:59'],
    ['1.5', 'Not a time: m:ss, h:mm:ss or seconds, 0:00 to 23:59:59'],
    ['', 'Not a time: m:ss, h:mm:ss or seconds, 0:00 to 23:59:59'],
  ];
  for (const [text, why] of cases) assert.deepStrictEqual(parseClock(text, duration), { why }, text);
});
