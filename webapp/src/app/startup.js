// What the device's start-up mode does to the screens' program at a start.

import { path } from './live.js';
import { literalLabel } from './labels.js';

export const STARTUP_MODE = path('masterPresetBank/control/startup/@props/mode');
export const STARTUP_SLOT = path('masterPresetBank/control/startup/@props/bankSlot');
// How many times the device started: a start since the last read is a restart.
export const STARTS = path('system/counter/$mode/@items/FROM_FACTORY/@props/runningCycles');

/** @param {import('./types.js').Value} mode */
export const modeName = (mode) => `"${literalLabel('ENUM_STARTUP_SCREEN_MODE', mode)}"`;

/**
 * What a start does to the program: "the screens start empty (the program goes black)".
 * @param {import('./types.js').Value} mode
 * @param {import('./types.js').Value} slot the start-up master preset
 */
export function startupEffect(mode, slot) {
  if (mode === 'BLANK') return 'the screens start empty (the program goes black)';
  if (mode === 'DEFAULT_MASTERMEM') return `the screens start with master preset ${slot ?? '?'} (what the program shows now is replaced)`;
  if (mode === 'STATE_BEFORE_SHUTDOWN') return 'the screens start as they are now (the program is kept)';
  return 'what the screens start with is not known';
}

/**
 * The question asked before a restart.
 * @param {import('./types.js').Value} mode
 * @param {import('./types.js').Value} slot
 */
export function restartQuestion(mode, slot) {
  const what = mode === undefined ? 'Its start-up mode could not be read.' : `Its start-up mode is ${modeName(mode)}: ${startupEffect(mode, slot)}.`;
  return `Restart the device now? ${what} Change it under "Start-up" on this page.`;
}
