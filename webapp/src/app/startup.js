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

// The start-up mode as the device started with it, when it changed since:
// kept in the browser (every window of it reads it) by a window that saw
// the change, with the start it happened in. A window opened later names
// that mode, not the one set now, as the cause of a black program.
const CHANGED = 'drx-startup-changed';

/**
 * The device's start count, asked for (the device publishes its counters
 * only when asked, a moment after it answers the request: a read right
 * after may still find what it held before). Asked until two rounds agree.
 * @param {typeof import('./device.js')} device
 */
async function startCount(device) {
  let last;
  for (let round = 0; round < 4; round++) {
    await device.replace(path('system/counter/control/@props/xRefresh'), true);
    const count = await device.get(STARTS);
    if (round > 0 && count === last) return count;
    last = count;
  }
  return last;
}

/**
 * @typedef {{ mode: import('./types.js').Value, slot: import('./types.js').Value, saved?: import('./types.js').Value }} StartMode
 */

/**
 * Follows the start-up mode and slot in Live; at a change, what they were
 * is kept as the mode of this start (the first change of a start only).
 * @param {import('./live.js').Live} live
 * @param {typeof import('./device.js')} device
 */
export function followStartup(live, device) {
  /** @type {StartMode} */
  let seen = { mode: live.value(STARTUP_MODE), slot: live.value(STARTUP_SLOT) };
  const changed = async (/** @type {StartMode} */ before) => {
    try {
      const starts = await startCount(device);
      const kept = JSON.parse(localStorage.getItem(CHANGED) || 'null');
      if (kept && kept.starts === starts) return;
      const saved = before.mode === 'DEFAULT_MASTERMEM' ? await device.get(slotSaved(before.slot)) : undefined;
      localStorage.setItem(CHANGED, JSON.stringify({ starts, from: { ...before, saved } }));
    } catch { /* not kept: a later window says what the mode does now */ }
  };
  for (const p of [STARTUP_MODE, STARTUP_SLOT]) {
    live.watch(p, (/** @type {string} */ at, /** @type {import('./types.js').Value} */ value) => {
      if (at !== p) return;
      const before = seen;
      seen = p === STARTUP_MODE ? { ...seen, mode: value } : { ...seen, slot: value };
      if (before.mode !== undefined && before.slot !== undefined && (before.mode !== seen.mode || before.slot !== seen.slot)) changed(before);
    });
  }
  // What the device holds now, read at once: a change comes after it, not
  // as the first value seen (the page's other reads may take seconds).
  live.load(path('masterPresetBank/control/startup/@props')).catch(() => undefined);
}

/**
 * The start-up mode the device started with when it changed since (a
 * window of this browser saw the change), else null.
 * @param {typeof import('./device.js')} device
 * @returns {Promise<StartMode | null>}
 */
export async function modeAtStart(device) {
  const kept = JSON.parse(localStorage.getItem(CHANGED) || 'null');
  if (!kept) return null;
  const starts = await startCount(device);
  if (kept.starts === starts) return kept.from;
  localStorage.removeItem(CHANGED);
  return null;
}
