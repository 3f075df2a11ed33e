// Format names as the pages show them: sizes, rates and prefixes read from
// the literal's words.

import test from 'node:test';
import assert from 'node:assert';
import { formatLabel } from '../../webapp/src/app/labels.js';

test('format labels: size, rate and prefix words, whatever the literal starts with', () => {
  const cases = [
    // Template timings start with their size; a rate may carry its fraction.
    ['640_350_85HZ', '640 × 350 85 Hz'],
    ['640_480_59HZ94', '640 × 480 59.94 Hz'],
    ['1080_1920_23HZ976', '1080 × 1920 23.976 Hz'],
    ['800_600_120HZ_RB', '800 × 600 120 Hz RB'],
    ['HDTV_1080P', 'HDTV 1080p'],
    ['HDTV_1080P_59_94HZ', 'HDTV 1080p 59.94 Hz'],
    ['CPU_1280X720', '1280 × 720'],
    ['SDTV_PAL_16_9', 'SDTV PAL 16:9'],
    ['COMPUTER_3840_2160_RB', '3840 × 2160 RB'],
    ['COMPUTER_1080P', '1080p (computer)'],
  ];
  assert.deepStrictEqual(cases.map(([literal]) => [literal, formatLabel(literal)]), cases);
});
