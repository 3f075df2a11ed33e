// Presets: the screen-preset bank (save, recall, erase, export and import of
// preset files), master presets, layer memories and multiviewer presets.

import { Live, item, path, under } from '../../app/live.js';
import { element, clear, disable, select, redrawer, keepingFocus, rowList } from '../../app/dom.js';
import { act, agreed, attempt, note, outcome, refuse, shows } from '../../app/outcomes.js';
import { labels, field, release, lengthLimit, request as requestOf, requestAct } from '../../app/forms.js';
import { exportMessage, importMessage, settle } from '../../app/messages.js';
import { EXPORT_FOLDER, download } from '../../app/exports.js';

/**
 * @typedef {import('../../app/types.js').Path} Path
 * @typedef {import('../../app/device-paths.js').Under} Under
 * @typedef {import('../../app/types.js').Value} Value
 * @typedef {typeof import('../../app/device.js')} Device
 */

/**
 * The operator's choices: the screen presets' slot, filter, selection for a
 * preset file and page of the table; the tab, screen and program or preview.
 * @typedef {object} PresetsState
 * @property {string} slot
 * @property {string} filter
 * @property {boolean} onlyValid
 * @property {string} tab
 * @property {Set<string>} selection
 * @property {string} screen
 * @property {string} mode
 * @property {number} page
 */

/**
 * A small bank shown by a tab: its slots, where their state and label are,
 * and the requests of the chosen slot.
 * @typedef {object} BankDef
 * @property {string} title
 * @property {{ slot: string }} state
 * @property {string[]} slots
 * @property {(s: string) => Path} valid
 * @property {(s: string) => Path} label
 * @property {(n: string, draw: () => void) => HTMLElement} controls
 * @property {() => void} [redraw]
 * @typedef {BankDef & { redraw: () => void }} Bank a small bank drawn
 */

/**
 * The page's state, its parts and the slots read so far.
 * @typedef {object} PresetsPage
 * @property {Live} live
 * @property {Device} device
 * @property {import('../../app/types.js').SchemaTree} schema
 * @property {(p: Path) => Value} v
 * @property {string[]} screens
 * @property {string[]} slots the screen presets' bank
 * @property {PresetsState} state
 * @property {HTMLDivElement} status the shown tab's line
 * @property {Map<string, HTMLDivElement>} lines each tab's line
 * @property {HTMLDivElement} tabs
 * @property {HTMLDivElement} body
 * @property {HTMLTableElement | null} table the screen presets' tab's parts, while it is shown
 * @property {{ stops: (current: string | null) => void } | null} tableKeys the keyboard's one stop in the table
 * @property {HTMLDivElement | null} slotPanel
 * @property {HTMLDivElement | null} filePanel
 * @property {HTMLDivElement | null} pager
 * @property {FileParts | null} fileParts the file panel's parts, while it is shown
 * @property {HTMLInputElement | null} labelInput the label the chosen slot is saved with
 * @property {Promise<void> | null} wholeBank the reading of the whole bank
 * @property {Map<string, () => void>} saves the slots this window saved, each watched until it changes on the device
 * @property {Bank | null} current the small bank shown by another tab
 * @property {(fn: () => void) => void} later
 * @property {() => void} drawTable
 * @property {() => void} drawFilePanel
 * @property {() => void} redrawCurrent
 */

/**
 * The parts of the file panel that change.
 * @typedef {object} FileParts
 * @property {HTMLElement} selected
 * @property {HTMLButtonElement} exportButton
 * @property {HTMLElement} download where the link to the exported file goes
 * @property {HTMLElement} exportMsg
 * @property {HTMLElement} importMsg
 * @property {HTMLElement} importRows the rows of a file read
 * @property {string} rowsKey what the import rows were drawn from
 * @property {HTMLElement} importAnswer what the last Apply import did, under its button
 * @property {boolean} applied an import was applied (or declined) since the file was read
 */

// The import request reads its path from the session folder.
export const BUNDLE_FROM_SESSION = 'QV_APPS/webapp-bundle/';
const MODES = ['PREVIEW', 'PROGRAM'];
// Slots of the bank drawn and read at a time.
export const PAGE_ROWS = 50;

/** @type {(n: string, rest: Under['presetBank/$bank/@items/#']) => Path} */
const bank = (n, rest) => under('presetBank/$bank/@items/#', [n])(rest);
/** @type {[string, string][]} */
const TABS = [['screen', 'Screen presets'], ['master', 'Master presets'], ['layer', 'Layer memories'], ['mtvw', 'Multiviewer presets']];

/**
 * @param {HTMLElement} root
 * @param {Device} device
 */
export async function mountPresets(root, device) {
  const pg = await presetsPage(root, device);
  watchPresets(pg);
  drawTabs(pg);
  await attempt(pg.status, () => loadAll(pg));
  drawBody(pg);
  return { live: pg.live, state: pg.state, select: (/** @type {string} */ tab) => { pg.state.tab = tab; drawTabs(pg); drawBody(pg); } };
}

// The page's state: what the schema lists, the operator's choices, the
// parts of the page and the slots read so far.
/**
 * @param {HTMLElement} root
 * @param {Device} device
 * @returns {Promise<PresetsPage>}
 */
async function presetsPage(root, device) {
  const live = new Live(device);
  const schema = await device.schema();
  const pg = /** @type {PresetsPage} */ ({
    live, device, schema,
    v: (/** @type {Path} */ p) => live.value(p),
    screens: labels(schema, 'DIM_SCREENAUX'),
    slots: labels(schema, 'DIM_PEMEM_BANK_SLOT'),
    state: { slot: '1', filter: '', onlyValid: false, tab: 'screen', selection: new Set(), screen: 'S1', mode: 'PREVIEW', page: 0 },
    // Each tab's line, the shown tab's in the page: what is said on a tab stays on it.
    lines: new Map(),
    status: element('div', { class: 'op-message', dataset: { tab: 'screen' } }),
    tabs: element('div', { class: 'op-tabs' }),
    body: element('div', { class: 'op-tab-body' }),
    // The parts of the screen presets' tab, while it is shown.
    table: null, tableKeys: null, slotPanel: null, filePanel: null, pager: null, fileParts: null, labelInput: null,
    // The bank's reading, once asked for.
    wholeBank: null,
    saves: new Map(),
    // The small bank shown by the other tabs.
    current: null,
    later: redrawer(),
  });
  pg.lines.set('screen', pg.status);
  pg.drawTable = () => drawTable(pg);
  pg.drawFilePanel = () => drawFilePanel(pg);
  pg.redrawCurrent = () => { if (pg.current) pg.current.redraw(); };
  clear(root).append(element('div', { class: 'op-page op-presets op-column' }, pg.tabs, pg.status, pg.body));
  return pg;
}

/** @param {PresetsPage} pg */
function drawTabs(pg) {
  const { state } = pg;
  clear(pg.tabs).append(...TABS.map(([id, text]) => element('button', {
    type: 'button', class: 'op-tab' + (state.tab === id ? ' op-active' : ''), dataset: { tab: id },
    onclick: () => { state.tab = id; drawTabs(pg); drawBody(pg); },
  }, text)));
}

// ------------------------------------------------------------ screen presets
/**
 * @param {PresetsPage} pg
 * @param {string} n
 */
function slotMatches(pg, n) {
  const { state, v } = pg;
  if (state.onlyValid && !v(bank(n, 'status/@props/isValid'))) return false;
  const f = state.filter.trim().toLowerCase();
  if (!f) return true;
  return String(n) === f || String(v(bank(n, 'control/@props/label')) || '').toLowerCase().includes(f);
}

/** @type {(pg: PresetsPage) => boolean} */
const filtering = (pg) => pg.state.onlyValid || pg.state.filter.trim() !== '';
// The slots the table lists (every slot, or those the filter keeps).
/** @type {(pg: PresetsPage) => string[]} */
const listed = (pg) => (filtering(pg) ? pg.slots.filter((n) => slotMatches(pg, n)) : pg.slots);

// Reads the bank, whole and once (1 MB, some 7 KB as the server sends it):
// a page of rows read a slot each was fifty answers, each waiting its turn
// for one of the browser's few connections (20 s on a slow link); a filter
// needs it whole anyway.
/** @param {PresetsPage} pg */
async function readRows(pg) {
  if (!pg.wholeBank) pg.wholeBank = pg.live.load(path('presetBank/$bank/@items')).then(() => undefined);
  await pg.wholeBank;
}

/** @param {PresetsPage} pg */
function pageRows(pg) {
  const { state } = pg;
  const all = listed(pg);
  const pages = Math.max(1, Math.ceil(all.length / PAGE_ROWS));
  state.page = Math.min(state.page, pages - 1);
  return { all, pages, rows: all.slice(state.page * PAGE_ROWS, (state.page + 1) * PAGE_ROWS) };
}

// A slot's state as every bank's list says it.
/** @param {Value} valid */
const slotState = (valid) => (valid === undefined ? '…' : valid ? 'saved' : 'empty');

/**
 * @param {PresetsPage} pg
 * @param {string} n
 */
function slotRow(pg, n) {
  const { state, v } = pg;
  const valid = v(bank(n, 'status/@props/isValid'));
  const label = v(bank(n, 'control/@props/label')) || '';
  const box = element('input', {
    type: 'checkbox', checked: state.selection.has(n), dataset: { slot: n }, 'aria-label': `Slot ${n}: select for the preset file`,
    onclick: (/** @type {Event} */ e) => { e.stopPropagation(); if (box.checked) state.selection.add(n); else state.selection.delete(n); drawFilePanel(pg); },
  });
  const pick = () => chooseSlot(pg, n, false);
  const row = element('tr', { class: n === String(state.slot) ? 'op-active' : '', dataset: { slot: n } },
    element('td', {}, box),
    element('td', {}, element('button', { type: 'button', class: 'op-link', 'aria-label': `Slot ${n}${label ? ', ' + label : ''}`, onclick: (/** @type {Event} */ e) => { e.stopPropagation(); pick(); } }, n)),
    element('td', { class: 'op-label' }, label),
    element('td', { class: valid ? 'op-ok-text' : '' }, slotState(valid)),
    element('td', {}, valid ? `${v(bank(n, 'status/@props/screenWidth'))} × ${v(bank(n, 'status/@props/screenHeight'))} px` : ''),
    element('td', {}, valid ? `${(v(bank(n, 'status/@props/transitionDuration')) || 0) / 10} s` : ''));
  row.addEventListener('click', pick);
  return row;
}

// A slot chosen: its panel shows it; chosen from the keyboard, the focus
// goes to the panel (its heading), the next Tab to its first control.
/**
 * @param {PresetsPage} pg
 * @param {string} n
 * @param {boolean} byKey
 */
function chooseSlot(pg, n, byKey) {
  pg.state.slot = n;
  drawTable(pg);
  drawSlotPanel(pg);
  const head = pg.slotPanel && pg.slotPanel.querySelector('h3');
  if (byKey && head) head.focus();
}

// A row of the table ticked for the preset file (Space), or no longer.
/**
 * @param {PresetsPage} pg
 * @param {string} n
 */
function tick(pg, n) {
  const { selection } = pg.state;
  if (selection.has(n)) selection.delete(n); else selection.add(n);
  const box = /** @type {HTMLInputElement | null} */ (pg.table && pg.table.querySelector(`input[data-slot="${n}"]`));
  if (box) box.checked = selection.has(n);
  drawFilePanel(pg);
}

/**
 * @param {PresetsPage} pg
 * @param {string[]} all the slots listed
 * @param {number} pages
 */
function drawPager(pg, all, pages) {
  const { state } = pg;
  if (!pg.pager) return;
  const from = state.page * PAGE_ROWS;
  /** @type {(p: number) => void} */
  const go = (p) => { state.page = p; showPage(pg); };
  clear(pg.pager).append(
    element('button', { type: 'button', class: 'op-button', dataset: { cmd: 'previousPage' }, cannot: state.page === 0 ? 'This is the first page of slots.' : '', onclick: () => go(state.page - 1) }, 'Previous'),
    element('span', { class: 'op-muted', dataset: { role: 'pageInfo' } }, all.length ? `slots ${all[from]}–${all[Math.min(from + PAGE_ROWS, all.length) - 1]} · ${all.length} listed` : 'no slot listed'),
    element('button', { type: 'button', class: 'op-button', dataset: { cmd: 'nextPage' }, cannot: state.page >= pages - 1 ? 'This is the last page of slots.' : '', onclick: () => go(state.page + 1) }, 'Next'));
}

/** @param {PresetsPage} pg */
function drawTable(pg) {
  const { table } = pg;
  if (!table) return;
  const { all, pages, rows } = pageRows(pg);
  keepingFocus(table, () => {
    clear(table).append(element('caption', { class: 'op-hidden' }, 'Screen preset slots'),
      element('thead', {}, element('tr', {}, ['Export', 'Slot', 'Label', 'State', 'Screen size', 'Take'].map((x) => element('th', { scope: 'col' }, x)))),
      element('tbody', {}, rows.map((n) => slotRow(pg, n))));
    if (pg.tableKeys) pg.tableKeys.stops(String(pg.state.slot));
  });
  drawPager(pg, all, pages);
}

// Reads what the table shows, then draws it.
/** @param {PresetsPage} pg */
async function showPage(pg) {
  drawTable(pg);
  await attempt(pg.status, () => readRows(pg));
  drawTable(pg);
}

/**
 * @param {PresetsPage} pg
 * @param {() => void} [onchange]
 */
function screenPicker(pg, onchange) {
  const { state } = pg;
  return select(pg.screens, state.screen, (s) => { state.screen = s; if (onchange) onchange(); }, { dataset: { role: 'screen' } });
}

// The save filters and the recall option of the chosen screen, and its
// layers, read when it is chosen.
/** @param {string} screen */
const screenReads = (screen) => [path(`presetBank/control/save/$screen/@items/${screen}/@props`),
  path(`presetBank/control/$screen/@items/${screen}/@props`), path(`$screen/@items/${screen}/status/@props`)];

/** @param {PresetsPage} pg */
async function loadSaveFilters(pg) {
  await attempt(pg.status, () => pg.live.loadAll(screenReads(pg.state.screen)));
  drawSlotPanel(pg);
}

/**
 * The layers screen S has, the background first, as its layer filter
 * lists them (null while not known: every layer).
 * @param {PresetsPage} pg
 * @param {string} s
 * @returns {string[] | undefined}
 */
function screenLayers(pg, s) {
  const count = pg.v(path(`$screen/@items/${s}/status/@props/layerCount`));
  return typeof count === 'number' ? ['NATIVE', ...Array.from({ length: count }, (_, i) => String(i + 1))] : undefined;
}

/**
 * A layer filter's summary: the layers, then the background.
 * @param {string[]} on
 * @param {string[]} shown
 */
function layerSummary(on, shown) {
  const layers = shown.filter((k) => k !== 'NATIVE').length;
  const chosen = on.filter((k) => k !== 'NATIVE').length;
  const background = !shown.includes('NATIVE') ? '' : on.includes('NATIVE') ? ' and the background' : ', not the background';
  return `${chosen} of ${layers} layer${layers === 1 ? '' : 's'}${background}`;
}

/** @param {PresetsPage} pg */
function modePicker(pg) {
  const { state } = pg;
  return select(MODES.map((m) => [m, m === 'PREVIEW' ? 'Preview' : 'Program']), state.mode, (m) => { state.mode = m; }, { dataset: { role: 'mode' }, 'aria-label': 'Program or preview' });
}

/** @param {PresetsPage} pg */
function drawSlotPanel(pg) {
  const { slotPanel, state, live, schema } = pg;
  if (!slotPanel) return;
  release(slotPanel);
  const n = String(state.slot);
  slotPanel.append(
    element('h3', { tabindex: -1 }, `Slot ${n}`),
    labelBox(pg, n),
    element('div', { class: 'op-row' },
      element('label', {}, 'Screen ', screenPicker(pg, () => loadSaveFilters(pg))), modePicker(pg)),
    element('fieldset', { class: 'op-group' }, element('legend', {}, 'Save filters of this screen'),
      field(live, schema, path(`presetBank/control/save/$screen/@items/${state.screen}/@props/categoryFilter`), { label: 'Categories' }),
      field(live, schema, path(`presetBank/control/save/$screen/@items/${state.screen}/@props/layerFilter`),
        { label: 'Layers', compact: true, only: screenLayers(pg, state.screen), summary: layerSummary })),
    field(live, schema, path(`presetBank/control/$screen/@items/${state.screen}/@props/autoScale`), { label: 'Rescale on recall' }),
    element('div', { class: 'op-row' },
      element('button', { type: 'button', class: 'op-button', dataset: { cmd: 'save' }, onclick: () => save(pg) }, 'Save to slot'),
      element('button', { type: 'button', class: 'op-button', dataset: { cmd: 'rename' }, onclick: () => rename(pg) }, 'Rename slot'),
      element('button', { type: 'button', class: 'op-button', dataset: { cmd: 'recall' }, onclick: () => recall(pg) }, 'Recall slot'),
      element('button', { type: 'button', class: 'op-button op-danger', dataset: { cmd: 'erase' }, onclick: () => erase(pg) }, 'Erase slot'),
      element('button', { type: 'button', class: 'op-button op-danger', dataset: { cmd: 'eraseAll' }, onclick: () => eraseAll(pg) }, 'Erase all slots')));
}

// The label the chosen slot is saved with: the slot's own until one is
// typed; sent by Save (with the look) or Rename, never as it is typed.
/**
 * @param {PresetsPage} pg
 * @param {string} n
 */
function labelBox(pg, n) {
  const p = bank(n, 'control/@props/label');
  const entry = /** @type {import('../../app/types.js').Leaf} */ (pg.schema.items['DeviceObject/presetBank/$bank/@items/control/@props/label']);
  const now = String(pg.v(p) ?? '');
  // Drawn again for the same slot (another screen chosen): what was typed stays.
  const before = pg.labelInput;
  const typed = before && before.dataset.slot === n && before.value !== before.dataset.shown ? before.value : now;
  const input = /** @type {HTMLInputElement} */ (element('input', { type: 'text', maxlength: entry.maxLength, value: typed, dataset: { role: 'slotLabel', shown: now, slot: n } }));
  pg.labelInput = input;
  const hint = entry.maxLength ? `Up to ${entry.maxLength} characters, sent with Save or Rename.` : 'Sent with Save or Rename.';
  const hintNote = element('span', { class: 'op-field-note op-plain', dataset: { rest: hint } }, hint);
  if (entry.maxLength) lengthLimit(input, hintNote, entry.maxLength, hint);
  // Escape takes the slot's own label back, as in the other fields.
  input.addEventListener('keydown', (e) => {
    if (e.key !== 'Escape' || input.value === input.dataset.shown) return;
    input.value = input.dataset.shown || '';
    input.dispatchEvent(new Event('input'));
  });
  return element('label', { class: 'op-field', dataset: { path: p } }, element('span', { class: 'op-field-name' }, 'Label'), input, hintNote);
}

// The device's label of the chosen slot, shown while none is typed.
/**
 * @param {PresetsPage} pg
 * @param {Path} p
 * @param {Value} value
 */
function followLabel(pg, p, value) {
  const input = pg.labelInput;
  if (!input || !input.isConnected || p !== bank(pg.state.slot, 'control/@props/label')) return;
  if (input.value === input.dataset.shown) input.value = String(value ?? '');
  input.dataset.shown = String(value ?? '');
}

/**
 * The label typed for slot N when it differs from the slot's own, else null.
 * @param {PresetsPage} pg
 * @param {string} n
 */
function typedLabel(pg, n) {
  const input = pg.labelInput;
  if (!input || !input.isConnected) return null;
  return input.value !== String(pg.v(bank(n, 'control/@props/label')) ?? '') ? input.value : null;
}

/**
 * A slot as a question names it, with its label: 'preset slot 2 ("Lectern close")'.
 * @param {PresetsPage} pg
 * @param {string} name
 * @param {Path} label the slot's label
 */
function slotText(pg, name, label) {
  const text = pg.v(label);
  return text ? `${name} ("${text}")` : name;
}

// Saving over a saved slot asks first, as erasing it does; a no is said.
/**
 * @param {PresetsPage} pg
 * @param {Path} valid whether the slot holds a save
 * @param {Path} label the slot's label
 * @param {string} name the slot as the question names it ("preset slot 2")
 * @param {string | null} [relabel] the label the save gives the slot, null: it keeps its own
 */
function saveAgreed(pg, valid, label, name, relabel = null) {
  if (!pg.v(valid)) return true;
  const slot = slotText(pg, name, label);
  const named = relabel === null ? '' : relabel ? `, and it is labelled "${relabel}"` : ', and its label is removed';
  return agreed(pg.status, `Save over ${slot}? What it holds is replaced${named}.`, `Nothing saved: ${slot} keeps what it holds.`);
}

/** @param {PresetsPage} pg */
async function save(pg) {
  const { state, status } = pg;
  const n = state.slot;
  unwatchSaved(pg, n);
  await act(status, `Save to slot ${n}`, async (say) => {
    // Whether the slot holds a save is known before anything is written.
    if (pg.v(bank(n, 'status/@props/isValid')) === undefined) await pg.live.load(item('presetBank/$bank/@items', n));
    const relabel = typedLabel(pg, n);
    if (!saveAgreed(pg, bank(n, 'status/@props/isValid'), bank(n, 'control/@props/label'), `preset slot ${n}`, relabel)) return;
    await requestAfter(pg, say, `Save to slot ${n}`,
      path(`presetBank/control/save/$screen/@items/${state.screen}/$preset/@items/${state.mode}/$slot/@items/${n}/@props/xRequest`), screens(state.screen));
    if (relabel !== null) await pg.live.set(bank(n, 'control/@props/label'), relabel);
    const as = relabel ? ` as "${relabel}"` : '';
    say(`${state.mode === 'PREVIEW' ? 'Preview' : 'Program'} of ${state.screen} saved to slot ${n}${as}.`, 'ok');
    watchSaved(pg, n, relabel === null ? pg.v(bank(n, 'control/@props/label')) : relabel);
  });
}

/**
 * Slot N, which this window just saved with Label: once the device says
 * it holds another (another operator saved over it, renamed or erased it),
 * the save's line says so instead, until this window's own next change of it.
 * @param {PresetsPage} pg
 * @param {string} n
 * @param {Value} label
 */
function watchSaved(pg, n, label) {
  unwatchSaved(pg, n);
  // The changes heard are judged against the slot as the device holds it
  // now (read anew): the stream may still bring the steps of this window's
  // own save (the slot leaves and comes back).
  let judging = false, again = false;
  const judge = async () => {
    if (judging) { again = true; return; }
    judging = true;
    try {
      do {
        again = false;
        await pg.live.load(item('presetBank/$bank/@items', n), { fresh: true });
      } while (again);
    } catch {
      return; // a read that failed is said where reads are; the next change judges
    } finally {
      judging = false;
    }
    if (pg.saves.get(n) !== stop) return;
    const now = pg.v(bank(n, 'control/@props/label'));
    const valid = pg.v(bank(n, 'status/@props/isValid'));
    if (valid && now === label) return;
    outcome(pg.status, `Save to slot ${n}`, !valid ? `Slot ${n} was erased on the device since your save.`
      : now ? `Slot ${n} changed on the device since your save: it now reads "${now}".` : `Slot ${n} changed on the device since your save: its label was removed.`, 'info');
  };
  const stop = pg.live.watch(item('presetBank/$bank/@items', n), () => { judge(); });
  pg.saves.set(n, stop);
}

/**
 * This window's own change of slot N (a save, a rename, an erase) ends the watch of its last save.
 * @param {PresetsPage} pg
 * @param {string} n
 */
function unwatchSaved(pg, n) {
  const stop = pg.saves.get(n);
  if (stop) stop();
  pg.saves.delete(n);
}

/** @param {PresetsPage} pg */
async function rename(pg) {
  const { status } = pg;
  const n = pg.state.slot;
  const relabel = typedLabel(pg, n);
  if (relabel === null) { note(status, `Slot ${n} keeps its label: type another first.`, 'info'); return; }
  unwatchSaved(pg, n);
  await act(status, `Rename slot ${n}`, async (say) => {
    await pg.live.set(bank(n, 'control/@props/label'), relabel);
    say(relabel ? `Slot ${n} renamed "${relabel}".` : `Slot ${n}'s label removed.`, 'ok');
  });
}

/** @param {PresetsPage} pg */
async function recall(pg) {
  const { state, status } = pg;
  const n = state.slot;
  await act(status, `Recall slot ${n}`, async (say) => {
    // Empty as this page last heard: the device is asked (a save just
    // answered may not have reached the page's stream yet).
    if (!pg.v(bank(n, 'status/@props/isValid'))) await pg.live.load(item('presetBank/$bank/@items', n), { fresh: true });
    if (!pg.v(bank(n, 'status/@props/isValid'))) { say(`Slot ${n} is empty: nothing recalled.`, 'error'); return; }
    await requestAfter(pg, say, `Recall slot ${n}`,
      path(`presetBank/control/load/$slot/@items/${n}/$screen/@items/${state.screen}/$preset/@items/${state.mode}/@props/xRequest`), screens(state.screen));
    say(`Slot ${n} recalled to the ${state.mode.toLowerCase()} of ${state.screen}.`, 'ok');
  });
}

/** @param {PresetsPage} pg */
async function erase(pg) {
  const { status } = pg;
  const n = pg.state.slot;
  const slot = slotText(pg, `preset slot ${n}`, bank(n, 'control/@props/label'));
  if (!agreed(status, `Erase ${slot}?`, `Nothing erased: ${slot} keeps what it holds.`)) return;
  unwatchSaved(pg, n);
  await act(status, `Erase slot ${n}`, async (say) => { await pg.live.set(bank(n, 'control/@props/xDelete'), true); say(`Slot ${n} erased.`, 'ok'); });
}

/** @param {PresetsPage} pg */
async function eraseAll(pg) {
  const { status } = pg;
  if (!agreed(status, 'Erase every screen preset slot?', 'Nothing erased: every slot keeps what it holds.')) return;
  for (const n of [...pg.saves.keys()]) unwatchSaved(pg, n);
  await act(status, 'Erase every slot', async (say) => { await pg.live.set(path('presetBank/control/@props/xDelete'), true); say('Every slot erased.', 'ok'); });
}

/**
 * @param {PresetsPage} pg
 * @returns {number[]} the slots ticked for a preset file, in order
 */
function selectedSlots(pg) {
  return [...pg.state.selection].map(Number).sort((a, b) => a - b);
}

// The file panel is made once a tab is drawn and then updated in place: a
// change the device sends, or a slot ticked, leaves the file chosen, the
// field being typed in and the download link where they are.
/**
 * @param {PresetsPage} pg
 * @param {HTMLDivElement} filePanel
 * @returns {FileParts}
 */
function makeFileParts(pg, filePanel) {
  const fileInput = /** @type {HTMLInputElement} */ (element('input', { type: 'file', accept: '.json,application/json', dataset: { role: 'importFile' }, 'aria-label': 'Preset file to read' }));
  const parts = {
    selected: element('div', { class: 'op-row', dataset: { role: 'selectedSlots' } }),
    exportButton: /** @type {HTMLButtonElement} */ (element('button', { type: 'button', class: 'op-button', dataset: { cmd: 'export' }, onclick: () => exportSlots(pg, selectedSlots(pg)) }, 'Export selected')),
    download: element('span', {}),
    exportMsg: element('div', { class: 'op-message', dataset: { role: 'exportStatus' } }),
    importMsg: element('div', { class: 'op-message', dataset: { role: 'importStatus' } }),
    importRows: element('div', { class: 'op-import-rows' }),
    rowsKey: '',
    importAnswer: element('div', { class: 'op-message', dataset: { role: 'importAnswer' }, 'aria-live': 'polite' }),
    applied: false,
  };
  filePanel.append(
    element('h3', {}, 'Preset files'),
    parts.selected,
    element('div', { class: 'op-row' }, parts.exportButton, parts.download),
    parts.exportMsg,
    element('div', { class: 'op-row' }, fileInput,
      element('button', { type: 'button', class: 'op-button', dataset: { cmd: 'import' }, onclick: () => importFile(pg, /** @type {FileList} */ (fileInput.files)[0]) }, 'Read file')),
    parts.importMsg,
    parts.importRows,
    parts.importAnswer);
  return parts;
}

/**
 * @param {HTMLElement} el
 * @param {[string, string]} said text and kind
 * @param {Value} status
 */
function showStatus(el, said, status) {
  shows(el, ...said);
  el.dataset.status = String(status);
}

/** @param {PresetsPage} pg */
function drawFilePanel(pg) {
  const { filePanel, v } = pg;
  if (!filePanel) return;
  if (!pg.fileParts) pg.fileParts = makeFileParts(pg, filePanel);
  const parts = pg.fileParts;
  const selected = selectedSlots(pg);
  parts.selected.textContent = `Selected slots: ${selected.length ? selected.join(', ') : 'none (tick them in the list)'}`;
  disable(parts.exportButton, selected.length ? '' : 'Tick the slots to export in the list first.');
  const exp = v(path('presetBank/export/status/@props/status'));
  showStatus(parts.exportMsg, exportMessage(exp), exp);
  const fileName = v(path('presetBank/export/status/@props/fileName'));
  const href = exp === 'DONE' && fileName ? pg.device.fileUrl(EXPORT_FOLDER + '/' + fileName) : '';
  const link = parts.download.querySelector('a');
  if ((link ? link.getAttribute('href') : '') !== href) {
    clear(parts.download);
    if (href) parts.download.append(element('a', { class: 'op-button', dataset: { role: 'download' }, href, download: fileName }, `Download ${fileName}`));
  }
  const imp = v(path('presetBank/import/extract/status/@props/status'));
  // Another file being read: what was said of the last one is past.
  if (imp !== 'DONE' && parts.applied) { parts.applied = false; note(parts.importAnswer, ''); }
  showStatus(parts.importMsg, importLine(pg, parts, imp), imp);
  drawImportRows(pg);
}

// What the file read is: its rows waiting for an apply, no longer once it
// was applied, nothing while they are not known.
/**
 * @param {PresetsPage} pg
 * @param {FileParts} parts
 * @param {Value} status the device's status of the read
 * @returns {[string, string]}
 */
function importLine(pg, parts, status) {
  if (status !== 'DONE') return importMessage(status);
  if (parts.applied) return ['File read.', 'ok'];
  const rows = pg.slots.filter((r) => pg.v(importAt(r, 'isValid')));
  if (!rows.length) return pg.v(importAt(pg.slots[0], 'isValid')) === undefined ? ['', 'info'] : ['File read: it holds no preset.', 'info'];
  return importMessage(status);
}

// The rows of a file read, drawn again only when the rows themselves change
// (their targets are fields that follow the device).
/** @param {PresetsPage} pg */
function drawImportRows(pg) {
  const { v, live, schema, fileParts } = pg;
  if (!fileParts) return;
  const { importRows } = fileParts;
  /** @type {(r: string, leaf: Under['presetBank/import/load/$bank/@items/#/@props']) => Value} */
  const got = (r, leaf) => v(importAt(r, leaf));
  const rows = pg.slots.filter((r) => got(r, 'isValid'));
  const key = JSON.stringify(rows.map((r) => [r, got(r, 'orgIndex'), got(r, 'label')]));
  if (key === fileParts.rowsKey) return;
  fileParts.rowsKey = key;
  release(importRows);
  if (!rows.length) return;
  const targets = rows.map((r) => {
    return element('tr', { dataset: { row: r } },
      element('td', {}, r), element('td', {}, got(r, 'orgIndex')),
      element('td', {}, got(r, 'label') || ''),
      element('td', {}, field(live, schema, importAt(r, 'dstIndex'), { label: 'to slot' })));
  });
  importRows.append(
    element('table', { class: 'op-table' }, element('thead', {}, element('tr', {}, ['Row', 'From slot', 'Label', 'Target (0: skip)'].map((t) => element('th', {}, t)))), element('tbody', {}, targets)),
    element('button', { type: 'button', class: 'op-button', dataset: { cmd: 'apply' }, onclick: () => applyImport(pg, fileParts) }, 'Apply import'));
}

/**
 * @param {PresetsPage} pg
 * @param {number[]} selected the slots' numbers
 */
async function exportSlots(pg, selected) {
  const { live, status } = pg;
  // The file panel says how it went, beside the button: the page's line
  // keeps no older action's message meanwhile.
  note(status, '');
  await act(status, 'Export', async (say) => {
    const bits = pg.slots.map((n) => selected.includes(Number(n)));
    await live.set(path('presetBank/export/cmd/@props/selection'), bits);
    await live.set(path('presetBank/export/cmd/@props/path'), EXPORT_FOLDER);
    const done = settle(live, path('presetBank/export/status/@props/status'));
    // The slots' labels written before go in the file.
    await requestAfter(pg, say, 'Export', path('presetBank/export/cmd/@props/xRequest'), [path('presetBank/$bank/@items')]);
    await done;
    await live.load(path('presetBank/export/status'), { fresh: true });
    drawFilePanel(pg);
    // Downloaded at once, as the configuration's export is; the link stays.
    const fileName = pg.v(path('presetBank/export/status/@props/fileName'));
    if (pg.v(path('presetBank/export/status/@props/status')) === 'DONE' && fileName) {
      download(pg.device.fileUrl(EXPORT_FOLDER + '/' + fileName), String(fileName));
    }
  });
}

/**
 * @param {PresetsPage} pg
 * @param {File | undefined} file
 */
async function importFile(pg, file) {
  const { live, status } = pg;
  // The file panel says how the read went, under its button.
  const line = pg.fileParts ? pg.fileParts.importAnswer : status;
  note(status, '');
  if (pg.fileParts) pg.fileParts.applied = false;
  if (!file) { refuse(line, READ_FILE, 'Choose a preset file first.'); return; }
  note(line, '');
  await act(line, READ_FILE, async () => {
    const relative = await pg.device.upload('preset', file, file.name);
    await live.set(path('presetBank/import/extract/cmd/@props/path'), BUNDLE_FROM_SESSION + relative);
    const done = settle(live, path('presetBank/import/extract/status/@props/status'));
    await live.set(path('presetBank/import/extract/cmd/@props/xRequest'), true);
    await done;
    // The rows of the file are read once it was read.
    await live.load(IMPORT_ROWS, { fresh: true });
    drawFilePanel(pg);
  });
}

const IMPORT_ROWS = path('presetBank/import/load/$bank/@items');
const READ_FILE = 'Read file';
/** @type {(r: string, leaf: Under['presetBank/import/load/$bank/@items/#/@props']) => Path} */
const importAt = (r, leaf) => under('presetBank/import/load/$bank/@items/#/@props', [r])(leaf);

// The slots an import writes, and those of them that hold a save, read from
// the device as they are now.
/** @param {PresetsPage} pg */
async function importTargets(pg) {
  const { live, v } = pg;
  await live.load(IMPORT_ROWS, { fresh: true });
  const targets = [...new Set(pg.slots.filter((r) => v(importAt(r, 'isValid')))
    .map((r) => String(v(importAt(r, 'dstIndex')) || 0)))].filter((t) => t !== '0' && pg.slots.includes(t));
  await live.loadAll(targets.map((t) => item('presetBank/$bank/@items', t)), { fresh: true });
  return { targets, saved: targets.filter((t) => v(bank(t, 'status/@props/isValid'))) };
}

// An import over saved slots asks first, naming each; a no sends nothing.
// The answer is said under the button, and the file's line no longer asks
// for an apply once it was made.
/**
 * @param {PresetsPage} pg
 * @param {FileParts} parts
 */
async function applyImport(pg, parts) {
  const line = parts.importAnswer;
  note(pg.status, '');
  await act(line, 'Apply import', async (say) => {
    const { targets, saved } = await importTargets(pg);
    if (!targets.length) { say('Nothing imported: no row has a target slot.', 'error'); return; }
    const names = saved.map((t) => slotText(pg, `preset slot ${t}`, bank(t, 'control/@props/label'))).join(', ');
    if (saved.length) {
      const what = saved.length === 1 ? 'What it holds is' : 'What they hold is';
      if (!window.confirm(`Import over ${names}? ${what} replaced.`)) {
        say(`Nothing imported: ${names} ${saved.length === 1 ? 'keeps what it holds' : 'keep what they hold'}.`, 'info');
        return;
      }
    }
    await pg.live.set(path('presetBank/import/load/cmd/@props/xRequest'), true);
    parts.applied = true;
    say(`Import applied to slot${targets.length === 1 ? '' : 's'} ${targets.join(', ')}.`, 'ok');
    drawFilePanel(pg);
  });
  // Under the button, in sight.
  line.scrollIntoView({ block: 'nearest' });
}

/** @param {PresetsPage} pg */
function drawScreenTab(pg) {
  const { state } = pg;
  /** @type {ReturnType<typeof setTimeout> | undefined} */
  let typing;
  const filterBox = element('input', { type: 'search', placeholder: 'slot or label', value: state.filter, dataset: { role: 'filter' },
    oninput: () => { clearTimeout(typing); typing = setTimeout(() => { state.filter = filterBox.value; state.page = 0; showPage(pg); }, 150); } });
  pg.table = element('table', { class: 'op-table op-bank' });
  pg.tableKeys = rowList(pg.table, {
    key: (row) => row.dataset.slot || '',
    choose: (row) => chooseSlot(pg, row.dataset.slot || '', true),
    tick: (row) => tick(pg, row.dataset.slot || ''),
  });
  pg.pager = element('div', { class: 'op-row op-pager' });
  pg.slotPanel = element('div', { class: 'op-panel' });
  pg.filePanel = element('div', { class: 'op-panel' });
  pg.body.append(element('div', { class: 'op-split op-split-wide' },
    element('div', { class: 'op-panel' },
      element('div', { class: 'op-row' }, element('label', {}, 'Find ', filterBox),
        element('label', { class: 'op-check' }, element('input', { type: 'checkbox', checked: state.onlyValid, onchange: (/** @type {Event} */ e) => { state.onlyValid = /** @type {HTMLInputElement} */ (e.target).checked; state.page = 0; showPage(pg); } }), 'saved only')),
      // The rows take the keyboard's stop: the list scrolls as they get the focus.
      element('div', { class: 'op-scroll op-tall', tabindex: -1, role: 'region', 'aria-label': 'Screen preset slots' }, pg.table),
      element('p', { class: 'op-muted op-keys' }, 'In the list: arrows go from slot to slot, Enter chooses one, Space ticks it for a preset file.'),
      pg.pager),
    element('div', {}, pg.slotPanel, pg.filePanel)));
  showPage(pg);
  drawSlotPanel(pg);
  drawFilePanel(pg);
}

// ------------------------------------------------------------ other banks
// A small bank: its slots as a list with label and state, and the requests.
/**
 * @param {PresetsPage} pg
 * @param {BankDef} def
 * @returns {Bank}
 */
function smallBank(pg, def) {
  const { v, live, schema } = pg;
  const panel = element('div', { class: 'op-panel' });
  const list = element('table', { class: 'op-table' });
  /** @param {string} s */
  const choose = (s) => { def.state.slot = s; draw(); };
  const keys = rowList(list, {
    key: (row) => row.dataset.slot || '',
    choose: (row) => { choose(row.dataset.slot || ''); /** @type {HTMLElement} */ (panel.querySelector('h3')).focus(); },
  });
  const draw = () => {
    release(panel);
    const n = def.state.slot;
    keepingFocus(list, () => {
      clear(list).append(element('thead', {}, element('tr', {}, ['Slot', 'Label', 'State'].map((t) => element('th', {}, t)))),
        element('tbody', {}, def.slots.map((s) => {
          const valid = v(def.valid(s));
          const row = element('tr', { class: String(s) === String(n) ? 'op-active' : '', dataset: { slot: s } },
            element('td', {}, s), element('td', {}, v(def.label(s)) || ''), element('td', { class: valid ? 'op-ok-text' : '' }, slotState(valid)));
          row.addEventListener('click', () => choose(s));
          return row;
        })));
      keys.stops(String(n));
    });
    panel.append(element('h3', { tabindex: -1 }, `${def.title}: slot ${n}`), field(live, schema, def.label(n), { label: 'Label' }), def.controls(n, draw));
  };
  def.redraw = draw;
  pg.body.append(element('div', { class: 'op-split' }, element('div', { class: 'op-panel op-scroll op-tall', tabindex: -1, 'aria-label': `${def.title} slots` }, list), panel));
  draw();
  return /** @type {Bank} */ (def);
}

// A request that saves, recalls or exports what lies under `after`: sent
// once the writes of those paths asked before it are answered, and saying
// it waits for them meanwhile.
/** @type {(pg: PresetsPage, say: (text: string) => void, name: string, p: Path, after: Path[]) => Promise<unknown>} */
const requestAfter = (pg, say, name, p, after) => requestOf(pg.live, p, { after, say, name });
// What a screen's save and recall depend on: its layers (and every screen's, for a master preset).
/** @type {(s?: string) => Path[]} */
const screens = (s) => [s ? item('$screen/@items', s) : path('$screen/@items')];
/** @type {(cmd: string, text: string, fn: () => void, cls?: string) => HTMLButtonElement} */
const button = (cmd, text, fn, cls = '') => element('button', { type: 'button', class: 'op-button ' + cls, dataset: { cmd }, onclick: fn }, text);

/** @param {PresetsPage} pg */
function drawMasterTab(pg) {
  const { state, live, schema } = pg;
  const st = { slot: '1' };
  /** @type {(p: Path, name: string, text: string, after?: Path[]) => Promise<void>} */
  const ask = (p, name, text, after) => requestAct(pg.status, pg.live, p, name, text, after);
  /** @type {(s: string) => Path} */
  const valid = (s) => path(`masterPresetBank/$bank/@items/${s}/status/@props/isValid`);
  /** @type {(s: string) => Path} */
  const label = (s) => path(`masterPresetBank/$bank/@items/${s}/control/@props/label`);
  pg.current = smallBank(pg, {
    title: 'Master preset', state: st, slots: labels(schema, 'DIM_MASTERMEM_BANK_SLOT'),
    valid, label,
    controls: (n) => element('div', {},
      element('fieldset', { class: 'op-group' }, element('legend', {}, 'Save'),
        field(live, schema, path('masterPresetBank/control/save/@props/mode'), { label: 'Save' }),
        field(live, schema, path('masterPresetBank/control/save/@props/screenFilter'), { label: 'Screens', compact: true, only: showScreens(pg) || [],
          summary: (on, keys) => (!showScreens(pg) ? 'Reading which screens the show has…' : keys.length ? `${on.length} of ${keys.length} screens of the show` : 'The show has no screen in use.') }),
        button('save', 'Save master preset', () => saveAgreed(pg, valid(n), label(n), `master preset ${n}`) &&
          ask(path(`masterPresetBank/control/save/$slot/@items/${n}/@props/xRequest`), `Save master preset ${n}`, `Master preset ${n} saved.`, screens()))),
      element('div', { class: 'op-row' }, 'Recall to', modePicker(pg),
        button('recall', 'Recall', () => ask(path(`masterPresetBank/control/load/$slot/@items/${n}/$preset/@items/${state.mode}/@props/xRequest`), `Recall master preset ${n}`, `Master preset ${n} recalled.`, screens())),
        button('erase', 'Erase', () => agreed(pg.status, `Erase ${slotText(pg, `master preset ${n}`, label(n))}?`, `Nothing erased: master preset ${n} keeps what it holds.`) && ask(path(`masterPresetBank/$bank/@items/${n}/control/@props/xDelete`), `Erase master preset ${n}`, `Master preset ${n} erased.`), 'op-danger'),
        button('eraseAll', 'Erase all', () => agreed(pg.status, 'Erase every master preset?', 'Nothing erased: every master preset keeps what it holds.') && ask(path('masterPresetBank/control/@props/xDelete'), 'Erase every master preset', 'Every master preset erased.'), 'op-danger'))),
  });
  // The bank in one answer (2.9 MB, 46 KB as the server sends it), not two a slot.
  attempt(pg.status, () => Promise.all([live.load(path('masterPresetBank/$bank/@items')), live.loadAll(pg.screens.map(screenMode))])).then(pg.redrawCurrent);
}

/** @type {(s: string) => Path} */
const screenMode = (s) => path(`$screen/@items/${s}/status/@props/mode`);

/**
 * The screens and auxiliary screens of the show (those in use); undefined
 * until their states are read. A master preset's filter lists only these
 * (the others keep what the device has).
 * @param {PresetsPage} pg
 * @returns {string[] | undefined}
 */
function showScreens(pg) {
  const modes = pg.screens.map((s) => pg.v(screenMode(s)));
  if (modes.includes(undefined)) return undefined;
  return pg.screens.filter((_, n) => modes[n] !== 'DISABLED');
}

/** @param {PresetsPage} pg */
function drawLayerTab(pg) {
  const { state, live, schema, status } = pg;
  const st = { slot: '1', layer: '1' };
  /** @type {(p: Path, name: string, text: string, after?: Path[]) => Promise<void>} */
  const ask = (p, name, text, after) => requestAct(pg.status, pg.live, p, name, text, after);
  /** @type {(s: string) => Path} */
  const valid = (s) => path(`layerBank/$bank/@items/${s}/status/@props/isValid`);
  /** @type {(s: string) => Path} */
  const label = (s) => path(`layerBank/$bank/@items/${s}/control/@props/label`);
  pg.current = smallBank(pg, {
    title: 'Layer memory', state: st, slots: labels(schema, 'DIM_LAYERMEM_BANK_SLOT'),
    valid, label,
    controls: (n, draw) => element('div', {},
      element('div', { class: 'op-row' }, element('label', {}, 'Screen ', screenPicker(pg, () => attempt(status, () => live.load(path(`layerBank/control/save/$screen/@items/${state.screen}/@props`))).then(draw))), modePicker(pg), 'Layer',
        select(labels(schema, 'DIM_LAYER').map((l) => [l, l === 'NATIVE' ? 'Background' : l]), st.layer, (l) => { st.layer = l; }, { dataset: { role: 'layer' }, 'aria-label': 'Layer' })),
      field(live, schema, path(`layerBank/control/save/$screen/@items/${state.screen}/@props/categoryFilter`), { label: 'Categories' }),
      element('div', { class: 'op-row' },
        button('save', 'Save layer', () => saveAgreed(pg, valid(n), label(n), `layer memory ${n}`) && ask(path(`layerBank/control/save/$screen/@items/${state.screen}/$preset/@items/${state.mode}/$layer/@items/${st.layer}/$slot/@items/${n}/@props/xRequest`), `Save layer memory ${n}`, `Layer ${st.layer} saved to memory ${n}.`, screens(state.screen))),
        button('recall', 'Recall to layer', () => ask(path(`layerBank/control/load/$slot/@items/${n}/$screen/@items/${state.screen}/$preset/@items/${state.mode}/$layer/@items/${st.layer}/@props/xRequest`), `Recall layer memory ${n}`, `Memory ${n} recalled to layer ${st.layer}.`, screens(state.screen))),
        button('erase', 'Erase', () => agreed(pg.status, `Erase ${slotText(pg, `layer memory ${n}`, label(n))}?`, `Nothing erased: layer memory ${n} keeps what it holds.`) && ask(path(`layerBank/$bank/@items/${n}/control/@props/xDelete`), `Erase layer memory ${n}`, `Layer memory ${n} erased.`), 'op-danger'),
        button('eraseAll', 'Erase all', () => agreed(pg.status, 'Erase every layer memory?', 'Nothing erased: every layer memory keeps what it holds.') && ask(path('layerBank/control/@props/xDelete'), 'Erase every layer memory', 'Every layer memory erased.'), 'op-danger'))),
  });
  attempt(status, () => live.load(path('layerBank/$bank/@items'))).then(pg.redrawCurrent);
}

/** @param {PresetsPage} pg */
function drawMtvwTab(pg) {
  const { live, schema } = pg;
  const st = { slot: '1', output: '1' };
  /** @type {(p: Path, name: string, text: string, after?: Path[]) => Promise<void>} */
  const ask = (p, name, text, after) => requestAct(pg.status, pg.live, p, name, text, after);
  /** @type {(s: string) => Path} */
  const valid = (s) => path(`monitoringBank/$bank/@items/${s}/status/@props/isValid`);
  /** @type {(s: string) => Path} */
  const label = (s) => path(`monitoringBank/$bank/@items/${s}/control/@props/label`);
  pg.current = smallBank(pg, {
    title: 'Multiviewer preset', state: st, slots: labels(schema, 'DIM_MONITORING_BANK_SLOT'),
    valid, label,
    controls: (n) => element('div', {},
      element('div', { class: 'op-row' }, 'Multiviewer output',
        select(labels(schema, 'DIM_MOC_OUTPUT'), st.output, (o) => { st.output = o; }, { dataset: { role: 'output' }, 'aria-label': 'Multiviewer output' })),
      field(live, schema, path('monitoringBank/control/save/@props/categoryFilter'), { label: 'Categories' }),
      field(live, schema, path('monitoringBank/control/load/@props/autoScale'), { label: 'Rescale on recall' }),
      element('div', { class: 'op-row' },
        button('save', 'Save layout', () => saveAgreed(pg, valid(n), label(n), `multiviewer preset ${n}`) && ask(path(`monitoringBank/control/save/$output/@items/${st.output}/$slot/@items/${n}/@props/xRequest`), `Save multiviewer preset ${n}`, `Multiviewer ${st.output} saved to preset ${n}.`, [path('$monitoring/@items')])),
        button('recall', 'Recall layout', () => ask(path(`monitoringBank/control/load/$slot/@items/${n}/$output/@items/${st.output}/@props/xRequest`), `Recall multiviewer preset ${n}`, `Preset ${n} recalled to multiviewer ${st.output}.`, [path('$monitoring/@items')])),
        button('erase', 'Erase', () => agreed(pg.status, `Erase ${slotText(pg, `multiviewer preset ${n}`, label(n))}?`, `Nothing erased: multiviewer preset ${n} keeps what it holds.`) && ask(path(`monitoringBank/$bank/@items/${n}/control/@props/xDelete`), `Erase multiviewer preset ${n}`, `Multiviewer preset ${n} erased.`), 'op-danger'),
        button('eraseAll', 'Erase all', () => agreed(pg.status, 'Erase every multiviewer preset?', 'Nothing erased: every multiviewer preset keeps what it holds.') && ask(path('monitoringBank/control/@props/xDelete'), 'Erase every multiviewer preset', 'Every multiviewer preset erased.'), 'op-danger'))),
  });
  attempt(pg.status, () => live.load(path('monitoringBank/$bank/@items'))).then(pg.redrawCurrent);
}

// The shown tab's line in place of the one of the tab left, whose words
// of past actions go (its failures stay, said again on coming back).
/** @param {PresetsPage} pg */
function showLine(pg) {
  const tab = pg.state.tab;
  let line = pg.lines.get(tab);
  if (!line) {
    line = element('div', { class: 'op-message', dataset: { tab } });
    pg.lines.set(tab, line);
  }
  if (line === pg.status) return;
  note(pg.status, '');
  pg.status.replaceWith(line);
  pg.status = line;
}

/** @param {PresetsPage} pg */
function drawBody(pg) {
  showLine(pg);
  release(pg.body);
  pg.table = pg.slotPanel = pg.filePanel = pg.fileParts = pg.current = pg.labelInput = pg.tableKeys = null;
  const tab = pg.state.tab;
  if (tab === 'screen') drawScreenTab(pg);
  else if (tab === 'master') drawMasterTab(pg);
  else if (tab === 'layer') drawLayerTab(pg);
  else drawMtvwTab(pg);
}

// The device's changes redraw what they touch.
/** @param {PresetsPage} pg */
function watchPresets(pg) {
  const { live, later } = pg;
  live.watch(path('presetBank/$bank'), (p, value) => { followLabel(pg, p, value); later(pg.drawTable); });
  live.watch(path('presetBank/export/status'), () => later(pg.drawFilePanel));
  live.watch(path('presetBank/import'), () => later(pg.drawFilePanel));
  for (const b of [path('masterPresetBank/$bank'), path('layerBank/$bank'), path('monitoringBank/$bank')]) {
    live.watch(b, () => later(pg.redrawCurrent));
  }
  live.listen([path('presetBank'), path('masterPresetBank'), path('layerBank'), path('monitoringBank')], () => attempt(pg.status, () => loadAll(pg)).then(() => drawBody(pg)));
}

// What every tab needs at first; the bank's rows are read as they are shown.
/** @param {PresetsPage} pg */
async function loadAll(pg) {
  const { state } = pg;
  pg.wholeBank = null;
  await pg.live.loadAll([path('presetBank/export'), path('presetBank/import/extract'),
    ...screenReads(state.screen), path('masterPresetBank/control/save/@props'), path(`layerBank/control/save/$screen/@items/${state.screen}/@props`),
    path('monitoringBank/control/save/@props'), path('monitoringBank/control/load/@props')]);
  // A file read before (here or by another client): its rows, to apply.
  if (pg.v(path('presetBank/import/extract/status/@props/status')) === 'DONE') await pg.live.load(IMPORT_ROWS, { fresh: true });
}
