// What the device's start-up mode does to the screens' program at a start.

import { path } from './live.js';
import { literalLabel } from './labels.js';

export const STARTUP_MODE = path('masterPresetBank/control/startup/@props/mode');
export const STARTUP_SLOT = path('masterPresetBank/control/startup/@props/bankSlot');
// How many times the device started: a start since the last read is a restart.
export const STARTS = path('system/counter/$mode/@items/FROM_FACTORY/@props/runningCycles');

/**
 * Whether master preset Slot holds a save.
 * @param {import('./types.js').Value} slot
 */
export const slotSaved = (slot) => path(`masterPresetBank/$bank/@items/${slot ?? 1}/status/@props/isValid`);

/** @param {import('./types.js').Value} mode */
export const modeName = (mode) => `"${literalLabel('ENUM_STARTUP_SCREEN_MODE', mode)}"`;

/**
 * Whether a start leaves the program black: the mode "Blank", or the
 * default master preset when its slot is empty (saved: false).
 * @param {import('./types.js').Value} mode
 * @param {import('./types.js').Value} [saved] whether the start-up master preset holds a save (undefined: not known)
 */
export function startsBlack(mode, saved) {
  return mode === 'BLANK' || (mode === 'DEFAULT_MASTERMEM' && saved === false);
}

/**
 * What a start does to the program: "the screens start empty (the program goes black)".
 * @param {import('./types.js').Value} mode
 * @param {import('./types.js').Value} slot the start-up master preset
 * @param {import('./types.js').Value} [saved] whether that slot holds a save (undefined: not known)
 */
export function startupEffect(mode, slot, saved) {
  if (mode === 'BLANK') return 'the screens start empty (the program goes black)';
  if (mode === 'DEFAULT_MASTERMEM' && saved === false) {
    return `the screens start with master preset ${slot ?? '?'}, which is empty (the program goes black)`;
  }
  if (mode === 'DEFAULT_MASTERMEM') return `the screens start with master preset ${slot ?? '?'} (what the program shows now is replaced)`;
  if (mode === 'STATE_BEFORE_SHUTDOWN') return 'the screens start as they are now (the program is kept)';
  return 'what the screens start with is not known';
}

/**
 * The question asked before a restart.
 * @param {import('./types.js').Value} mode
 * @param {import('./types.js').Value} slot
 * @param {import('./types.js').Value} [saved] whether master preset Slot holds a save
 */
export function restartQuestion(mode, slot, saved) {
  const what = mode === undefined ? 'Its start-up mode could not be read.' : `Its start-up mode is ${modeName(mode)}: ${startupEffect(mode, slot, saved)}.`;
  return `Restart the device now? ${what} Change it under "Start-up" on this page.`;
}

/**
 * Why the program is black after a start: the note Screens shows.
 * @param {import('./types.js').Value} mode
 * @param {import('./types.js').Value} slot
 */
export function blackStartText(mode, slot) {
  const why = mode === 'BLANK' ? 'the screens started empty' : `master preset ${slot ?? '?'} is empty, so the screens started empty`;
  return `The device restarted with the start-up mode ${modeName(mode)}: ${why} and the program went black. `;
}
