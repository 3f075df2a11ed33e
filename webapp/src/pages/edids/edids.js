// EDIDs: the 122-slot bank as a table, the editing area (load a slot, edit
// its label and preferred timing, check, save into a slot), upload of a
// .bin into the editing area and download of a slot's bytes, and each input
// plug's EDID (store the editing area, back to default).

import { Live, ROOT, path, under } from '../../app/live.js';
import { element, clear, select, redrawer } from '../../app/dom.js';
import { act, agreed, attempt, refuse } from '../../app/outcomes.js';
import { labels, field, release, unavailable } from '../../app/forms.js';
import { spelled, formatLabel } from '../../app/labels.js';
import { sourceNames } from '../../app/names.js';

/**
 * @typedef {import('../../app/types.js').Path} Path
 * @typedef {import('../../app/types.js').FirstRead} FirstRead
 * @typedef {import('../../app/device-paths.js').Under} Under
 * @typedef {import('../../app/types.js').Value} Value
 * @typedef {import('../../app/types.js').SchemaTree} SchemaTree
 * @typedef {typeof import('../../app/device.js')} Device
 * @typedef {'info' | 'ok' | 'error'} Tone
 * @typedef {{ slot: string, target: string, template: string, custom: string }} EdidsState the operator's choices
 */

/**
 * The page's state and its parts.
 * @typedef {object} EdidsPage
 * @property {Path[]} reads what the page reads (its first reads)
 * @property {Live} live
 * @property {Device} device
 * @property {SchemaTree} schema
 * @property {string[]} slots the bank's slots
 * @property {string[]} templates the template formats
 * @property {string[]} customs the custom format slots
 * @property {string[]} inputs
 * @property {string[]} plugs
 * @property {import('../../app/names.js').SourceNames} names the inputs' labels
 * @property {EdidsState} state
 * @property {(p: Path) => Value} v
 * @property {(n: string) => number} number a slot's number, from 1
 * @property {HTMLDivElement} status
 * @property {HTMLDivElement} table
 * @property {HTMLDivElement} slotPanel
 * @property {HTMLDivElement} editPanel
 * @property {HTMLDivElement} plugPanel
 * @property {HTMLButtonElement} deleteAll "Delete all user slots"
 * @property {HTMLSpanElement} deleteAllWhy why it can do nothing
 * @property {(fn: () => void) => void} later
 * @property {() => void} drawTable
 * @property {() => void} drawSlot
 * @property {() => void} drawEdit
 * @property {() => void} drawPlugs
 * @property {string} [downloadUrl] the slot's download link (released at the next drawing)
 */

const SIZES = [128, 256, 384, 512];
/** @type {{ [role: string]: string }} */
const CHOICE_NAMES = { template: 'Preferred timing template', custom: 'Custom format', target: 'Slot to save into' };
// The upload of an EDID file into the editing area, as the page names it.
const UPLOAD = 'Upload into the editing area';
// The reads a check's outcome takes at most.
const CHECK_READS = 3;
/** @type {{ [status: string]: [string, Tone] }} */
const CHECK = {
  UNKNOWN: ['Not checked yet.', 'info'],
  VALID: ['The EDID is valid.', 'ok'],
  INVALID: ['The EDID is not valid.', 'error'],
  PREFERED_FORMAT_INVALID: ['The EDID is valid but its preferred timing is not.', 'error'],
};

// The bytes of an EDID held by the device: DATA cut to its size literal.
/**
 * @param {Value} data
 * @param {Value} size
 */
export function edidBytes(data, size) {
  return Uint8Array.from((data || []).slice(0, Number(size) || 0));
}

// An empty text when Bytes may be an EDID the device takes.
/**
 * @param {string} name
 * @param {Uint8Array} bytes
 */
export function checkEdidFile(name, bytes) {
  if (!/\.bin$/i.test(name)) return `"${name}" is not a .bin EDID file.`;
  if (!SIZES.includes(bytes.length)) return `"${name}" holds ${bytes.length} bytes; an EDID has ${SIZES.join(', ')} bytes.`;
  const header = [0, 255, 255, 255, 255, 255, 255, 0];
  if (header.some((b, i) => bytes[i] !== b)) return `"${name}" does not start with the EDID header.`;
  return '';
}

/** @type {(n: string, rest: Under['system/edid/$bank/@items/#']) => Path} */
const bank = (n, rest) => under('system/edid/$bank/@items/#', [n])(rest);
/** @type {(rest: Under['system/edid/edit']) => Path} */
const edit = (rest) => under('system/edid/edit', [])(rest);
/** @type {(i: string, p: string, rest: Under['$input/@items/#/$plug/@items/#/edid']) => Path} */
const plug = (i, p, rest) => under('$input/@items/#/$plug/@items/#/edid', [i, p])(rest);
/** @type {(text: string) => string} */
const short = (text) => (text.length > 22 ? text.slice(0, 21) + '…' : text);

/**
 * @param {HTMLElement} root
 * @param {Device} device
 * @param {FirstRead[]} first the page's first reads, which are its reads
 */
export async function mountEdids(root, device, first) {
  const pg = await edidsPage(root, device, first);
  watchEdids(pg);
  await attempt(pg.status, () => loadAll(pg));
  return { live: pg.live };
}

// The page's state: what the schema lists, the operator's choices and the
// parts of the page.
/**
 * @param {HTMLElement} root
 * @param {Device} device
 * @param {FirstRead[]} first
 * @returns {Promise<EdidsPage>}
 */
async function edidsPage(root, device, first) {
  const live = new Live(device);
  const schema = await device.schema();
  const slots = labels(schema, 'DIM_EDID_BANK_SLOT');
  const templates = labels(schema, 'DIM_TEMPLATE_FORMAT');
  const customs = labels(schema, 'DIM_CUSTOM_FORMAT_SLOT');
  const pg = /** @type {EdidsPage} */ ({
    reads: first.map((p) => `${ROOT}/${p}`), live, device, schema, slots, templates, customs,
    inputs: labels(schema, 'DIM_INPUT'),
    plugs: labels(schema, 'DIM_INPUT_PLUG'),
    names: sourceNames(device, schema),
    state: { slot: slots[0], target: slots[0], template: templates[0], custom: customs[0] },
    v: (/** @type {Path} */ p) => live.value(p),
    number: (/** @type {string} */ n) => slots.indexOf(n) + 1,
    status: element('div', { class: 'op-message', dataset: { role: 'status' } }),
    table: element('div', { class: 'op-scroll op-edid-scroll', 'aria-label': 'EDID bank' }),
    slotPanel: element('div', { class: 'op-panel' }),
    editPanel: element('div', { class: 'op-panel' }),
    plugPanel: element('div', { class: 'op-panel' }),
    deleteAllWhy: element('span', { class: 'op-muted', dataset: { role: 'deleteAllWhy' }, hidden: true }),
    later: redrawer(),
  });
  pg.deleteAll = element('button', { type: 'button', class: 'op-button op-danger', dataset: { cmd: 'deleteAll' }, onclick: () => deleteAll(pg) }, 'Delete all user slots');
  pg.drawTable = () => drawTable(pg);
  pg.drawSlot = () => drawSlot(pg);
  pg.drawEdit = () => drawEdit(pg);
  pg.drawPlugs = () => drawPlugs(pg);
  clear(root).append(element('div', { class: 'op-page op-column' }, pg.status,
    element('div', { class: 'op-split op-split-even' },
      element('div', { class: 'op-panel' }, element('div', { class: 'op-row' }, element('h3', {}, 'EDID bank'), pg.deleteAll, pg.deleteAllWhy), pg.table, pg.slotPanel),
      element('div', { class: 'op-column' }, pg.editPanel, pg.plugPanel))));
  return pg;
}

/** @type {(pg: EdidsPage, n: string) => string} */
const slotName = (pg, n) => pg.v(bank(n, 'control/@props/label')) || (/^\d+$/.test(n) ? '' : spelled(n));

// The device names a preferred timing no output can use "0x0 0Hz".
const UNUSABLE_TIMING = '0x0 0Hz';
/** @param {Value} name */
const timingText = (name) => (name === UNUSABLE_TIMING ? 'no usable preferred timing' : name ? String(name) : '');

/**
 * An EDID's name, maker's id, serial number and preferred timing, the parts it
 * has ("serial 0" is none), then `more`.
 * @param {(k: 'productName' | 'hid' | 'serialNumber' | 'prefFormatName') => Value} st
 * @param {string} [more]
 */
function summary(st, more) {
  const serial = st('serialNumber');
  return [st('productName'), st('hid'), serial ? `serial ${serial}` : '', timingText(st('prefFormatName')), more]
    .filter((part) => part !== undefined && part !== null && part !== '').join(' · ');
}

/** @param {EdidsPage} pg */
function drawTable(pg) {
  const { table, state, v, number } = pg;
  const rows = pg.slots.map((n) => {
    /** @type {(k: Under['system/edid/$bank/@items/#/status/@props']) => Value} */
    const st = (k) => v(under('system/edid/$bank/@items/#/status/@props', [n])(k));
    return element('tr', { class: n === state.slot ? 'op-active' : '', dataset: { slot: n }, onclick: () => { state.slot = n; drawTable(pg); drawSlot(pg); } },
      element('td', {}, String(number(n))), element('td', { class: 'op-label', title: slotName(pg, n) }, short(slotName(pg, n))),
      element('td', { class: st('isAvailable') ? 'op-ok-text' : 'op-muted' }, st('isAvailable') ? 'written' : 'empty', st('isProtected') ? ' · factory' : ''),
      element('td', {}, st('isAvailable') ? st('productName') || '' : ''), element('td', {}, st('isAvailable') ? timingText(st('prefFormatName')) : ''),
      element('td', {}, st('isAvailable') ? `${st('dataSize')} B` : ''));
  });
  const written = pg.slots.some((n) => v(bank(n, 'status/@props/isAvailable')) && !v(bank(n, 'status/@props/isProtected')));
  unavailable(pg.deleteAll, pg.deleteAllWhy, written ? '' : 'No user slot holds an EDID.');
  const scroll = table.scrollTop;
  clear(table).append(element('table', { class: 'op-table op-edid-bank' },
    element('thead', {}, element('tr', {}, ['Slot', 'Label', 'State', 'Name', 'Timing', 'Size'].map((t) => element('th', {}, t)))), element('tbody', {}, rows)));
  table.scrollTop = scroll;
}

/** @param {EdidsPage} pg */
function drawSlot(pg) {
  const { slotPanel, number } = pg;
  release(slotPanel);
  const n = pg.state.slot;
  /** @type {(k: Under['system/edid/$bank/@items/#/status/@props']) => Value} */
  const st = (k) => pg.v(under('system/edid/$bank/@items/#/status/@props', [n])(k));
  const available = st('isAvailable');
  const bytes = edidBytes(st('data'), st('dataSize'));
  // The last drawing's link holds its bytes until it is released.
  if (pg.downloadUrl) URL.revokeObjectURL(pg.downloadUrl);
  pg.downloadUrl = available ? URL.createObjectURL(new Blob([bytes], { type: 'application/octet-stream' })) : undefined;
  const download = pg.downloadUrl
    ? element('a', { class: 'op-button', dataset: { role: 'download', slot: n }, download: `EDID-${number(n)}.bin`,
      href: pg.downloadUrl }, 'Download .bin')
    : null;
  slotPanel.append(.../** @type {HTMLElement[]} */ ([element('h3', {}, `Slot ${number(n)}${st('isProtected') ? ' (factory, protected)' : ''}`),
    available ? element('div', { class: 'op-muted' }, summary(st)) : element('p', { class: 'op-empty' }, 'Empty slot.'),
    st('isProtected') ? null : field(pg.live, pg.schema, bank(n, 'control/@props/label')),
    element('div', { class: 'op-row' },
      element('button', { type: 'button', class: 'op-button op-primary', dataset: { cmd: 'load' }, cannot: available ? '' : `Slot ${number(n)} holds no EDID.`, onclick: () => load(pg, n) }, 'Load into the editing area'),
      download,
      element('button', { type: 'button', class: 'op-button op-danger', dataset: { cmd: 'delete' },
        cannot: st('isProtected') ? `Slot ${number(n)} is a factory slot: it cannot be deleted.` : available ? '' : `Slot ${number(n)} holds no EDID.`, onclick: () => remove(pg, n) }, 'Delete'))]
    .filter(Boolean)));
}

/**
 * @param {EdidsPage} pg
 * @param {string} n
 */
async function load(pg, n) {
  const { live, status } = pg;
  await act(status, `Load slot ${pg.number(n)}`, async (say) => {
    await live.set(path(`system/edid/load/$bank/@items/${n}/@props/xRequest`), true);
    await live.loadAll([path('system/edid/edit')], { fresh: true });
    say(`Slot ${pg.number(n)} loaded into the editing area.`, 'ok');
  });
}

/**
 * @param {EdidsPage} pg
 * @param {string} n
 */
async function remove(pg, n) {
  const { status, number } = pg;
  if (!agreed(status, `Delete EDID slot ${number(n)}?`, `Nothing deleted: slot ${number(n)} stays.`)) return;
  await act(status, `Delete slot ${number(n)}`, async (say) => { await pg.live.set(bank(n, 'control/@props/xDelete'), true); say(`Slot ${number(n)} deleted.`, 'ok'); });
}

// The device's own request: one write, the factory slots stay.
/** @param {EdidsPage} pg */
async function deleteAll(pg) {
  const { status } = pg;
  if (!agreed(status, 'Delete every user EDID slot (factory slots stay)?', 'Nothing deleted: every slot stays.')) return;
  await act(status, 'Delete all user slots', async (say) => {
    const answer = await pg.device.action('edid.deleteAll');
    if (!answer.accepted) throw new Error('The device did not take the delete-all request.');
    say('Every user slot deleted (the factory slots stay).', 'ok');
  });
}

/**
 * @param {EdidsPage} pg
 * @param {File} file
 */
async function uploadBin(pg, file) {
  const { live, status } = pg;
  const bytes = new Uint8Array(await file.arrayBuffer());
  const refused = checkEdidFile(file.name, bytes);
  if (refused) { refuse(status, UPLOAD, refused); status.dataset.refused = 'page'; return; }
  delete status.dataset.refused;
  await act(status, UPLOAD, async (say) => {
    const length = (pg.v(edit('control/@props/data')) || []).length || 512;
    const data = Array.from({ length }, (_, i) => (i < bytes.length ? bytes[i] : 255));
    await live.set(edit('control/@props/dataSize'), String(bytes.length));
    await live.set(edit('control/@props/data'), data);
    await live.set(edit('control/@props/label'), file.name.replace(/\.bin$/i, '').slice(0, 32));
    await check(pg, say);
  });
}

// The device's check of the editing area: its status literal (VALID,
// INVALID, PREFERED_FORMAT_INVALID). The device saves only an area this
// check takes.
/** @param {EdidsPage} pg */
async function checkArea(pg) {
  await pg.live.set(edit('control/@props/xCheck'), true);
  // Every check ends with its outcome; "not checked yet" is one under way
  // (another Store's), heard while this read came and laid over its
  // answer: read again.
  for (let tries = 1; ; tries++) {
    await pg.live.loadAll([edit('status')], { fresh: true });
    const outcome = String(pg.v(edit('status/@props/isValid')));
    if (outcome !== 'UNKNOWN' || tries >= CHECK_READS) return outcome;
  }
}

/**
 * @param {EdidsPage} pg
 * @param {(text: string, kind?: string) => void} say
 */
async function check(pg, say) {
  const checked = await checkArea(pg);
  const [text, kind] = CHECK[checked] || [checked, 'info'];
  say(text, kind);
}

// Whether slot N holds the editing area's bytes, as the device says now.
/**
 * @param {EdidsPage} pg
 * @param {string} n
 */
async function holdsArea(pg, n) {
  const { live, v } = pg;
  await live.loadAll([bank(n, 'status/@props')], { fresh: true });
  if (!v(bank(n, 'status/@props/isAvailable'))) return false;
  const saved = edidBytes(v(bank(n, 'status/@props/data')), v(bank(n, 'status/@props/dataSize')));
  const area = edidBytes(v(edit('control/@props/data')), v(edit('control/@props/dataSize')));
  return saved.length === area.length && saved.every((b, i) => b === area[i]);
}

/** @param {EdidsPage} pg */
async function save(pg) {
  const { status, v, number } = pg;
  const n = pg.state.target;
  const name = `Save into slot ${number(n)}`;
  if (v(bank(n, 'status/@props/isProtected'))) { refuse(status, name, `Slot ${number(n)} is a factory slot and cannot be written.`); return; }
  await act(status, name, async (say) => {
    if (await checkArea(pg) === 'INVALID') {
      say(`Nothing saved into slot ${number(n)}: the editing area is not a valid EDID (the check refuses it). Load or upload a valid one first.`, 'error');
      return;
    }
    if (v(bank(n, 'status/@props/isAvailable')) && !window.confirm(`Slot ${number(n)} holds an EDID: replace it?`)) return;
    await pg.live.set(path(`system/edid/save/$bank/@items/${n}/@props/xRequest`), true);
    if (await holdsArea(pg, n)) say(`Editing area saved into slot ${number(n)}.`, 'ok');
    else say(`Slot ${number(n)} was not saved: the device did not take the editing area.`, 'error');
  });
}

/**
 * @param {EdidsPage} pg
 * @param {string[]} list
 * @param {'template' | 'custom' | 'target'} key
 * @param {(x: string) => string} text
 * @param {string} role
 */
function choice(pg, list, key, text, role) {
  const { state } = pg;
  return select(list.map((x) => [x, text(x)]), state[key], (x) => { state[key] = x; }, { dataset: { role }, 'aria-label': CHOICE_NAMES[role] || role });
}

// Sets the editing area's preferred timing from template or custom format X.
/**
 * @param {EdidsPage} pg
 * @param {'fromTemplate' | 'fromCustom'} kind
 * @param {string} x
 */
function applyTiming(pg, kind, x) {
  const { live } = pg;
  return act(pg.status, 'Preferred timing', async (say) => {
    const p = edit(`control/prefFormat/${kind}/$bank/@items/${x}/@props/xApply`);
    await live.set(p, false);
    await live.set(p, true);
    await live.loadAll([edit('status'), edit('control/@props')], { fresh: true });
    say(`Preferred timing set from ${formatLabel(x)}.`, 'ok');
  });
}

/**
 * The preferred timing from a custom format: menu and Apply disabled, and
 * why, while no custom format can be taken.
 * @param {EdidsPage} pg
 * @param {string[]} valid the custom formats an EDID can take
 */
function customRow(pg, valid) {
  const { state } = pg;
  if (!valid.includes(state.custom)) state.custom = valid[0] ?? '';
  // With none to take, the menu says so rather than showing an empty box.
  const menu = choice(pg, valid.length ? valid : [''], 'custom', (x) => (x ? `custom ${x}` : 'none defined'), 'custom');
  const apply = element('button', { type: 'button', class: 'op-button', dataset: { cmd: 'custom' }, onclick: () => applyTiming(pg, 'fromCustom', state.custom) }, 'Apply');
  const why = element('span', { class: 'op-muted', dataset: { role: 'customWhy' } });
  const none = valid.length ? '' : 'No custom format is defined (the Outputs page makes them).';
  unavailable(/** @type {HTMLSelectElement} */ (menu), why, none);
  unavailable(/** @type {HTMLButtonElement} */ (apply), why, none);
  return element('div', { class: 'op-row' }, element('span', {}, 'from a custom format'), menu, apply, why);
}

/** @param {EdidsPage} pg */
function drawEdit(pg) {
  const { editPanel, state, v, status, number } = pg;
  release(editPanel);
  /** @type {(k: Under['system/edid/edit/status/@props']) => Value} */
  const st = (k) => v(path(`system/edid/edit/status/@props/${k}`));
  const [checkText] = CHECK[st('isValid')] || [String(st('isValid'))];
  const file = element('input', { type: 'file', accept: '.bin', dataset: { role: 'binFile' }, 'aria-label': 'EDID file (.bin) for the editing area', onchange: () => /** @type {FileList} */ (file.files)[0] && uploadBin(pg, /** @type {FileList} */ (file.files)[0]) });
  const validTemplates = pg.templates.filter((x) => v(edit(`control/prefFormat/fromTemplate/$bank/@items/${x}/@props/templateValidity`)));
  const validCustoms = pg.customs.filter((x) => v(edit(`control/prefFormat/fromCustom/$bank/@items/${x}/@props/customValidity`)));
  if (!validTemplates.includes(state.template)) state.template = validTemplates[0];
  const writable = pg.slots.filter((n) => !v(bank(n, 'status/@props/isProtected')));
  if (!writable.includes(state.target)) state.target = writable[0];
  editPanel.append(element('h3', {}, 'Editing area'),
    element('div', { class: 'op-muted', dataset: { role: 'editInfo' } }, summary(st, `${v(edit('control/@props/dataSize'))} B`)),
    element('div', { class: 'op-muted' }, `Extensions: ${(st('extensionAvailable') || []).map(spelled).join(', ') || 'none'}`),
    element('div', { class: 'op-muted', dataset: { role: 'check', status: st('isValid') } }, checkText),
    field(pg.live, pg.schema, edit('control/@props/label')),
    element('div', { class: 'op-row' }, element('span', {}, 'Preferred timing from a template'), choice(pg, validTemplates, 'template', formatLabel, 'template'),
      element('button', { type: 'button', class: 'op-button', dataset: { cmd: 'template' }, cannot: validTemplates.length ? '' : 'No template suits this EDID.', onclick: () => applyTiming(pg, 'fromTemplate', state.template) }, 'Apply')),
    customRow(pg, validCustoms),
    element('div', { class: 'op-row' }, element('button', { type: 'button', class: 'op-button', dataset: { cmd: 'check' }, onclick: () => act(status, 'Check', (say) => check(pg, say)) }, 'Check'),
      element('span', {}, 'Save into slot'), choice(pg, writable, 'target', (n) => String(number(n)) + (v(bank(n, 'status/@props/isAvailable')) ? ' (written)' : ''), 'target'),
      element('button', { type: 'button', class: 'op-button op-primary', dataset: { cmd: 'save' }, onclick: () => save(pg) }, 'Save')),
    element('div', { class: 'op-row' }, element('span', {}, 'Upload a .bin into the editing area'), file));
}

/** @param {EdidsPage} pg */
function drawPlugs(pg) {
  const { plugPanel, plugs, v } = pg;
  release(plugPanel);
  const rows = pg.inputs.flatMap((i) => plugs.map((p) => {
    /** @type {(k: Under['$input/@items/#/$plug/@items/#/edid/status/@props']) => Value} */
    const st = (k) => v(under('$input/@items/#/$plug/@items/#/edid/status/@props', [i, p])(k));
    // A valid EDID without a usable preferred timing is not shown as a good one.
    const good = st('isValid') && st('prefFormatName') !== UNUSABLE_TIMING;
    const state = !st('isAvailable') ? '—' : !st('isValid') ? 'not valid' : good ? 'valid' : 'no usable timing';
    return element('tr', { dataset: { input: i, plug: p } }, element('td', {}, `${pg.names.name(i)}${plugs.length > 1 ? ' / ' + p : ''}`),
      element('td', { class: good ? 'op-ok-text' : 'op-muted' }, state),
      element('td', {}, st('productName') || ''), element('td', {}, good || !st('isValid') ? timingText(st('prefFormatName')) : '—'),
      element('td', {}, element('button', { type: 'button', class: 'op-button', dataset: { cmd: 'store' }, onclick: () => store(pg, i, p) }, 'Store editing area'),
        element('button', { type: 'button', class: 'op-button', dataset: { cmd: 'default' }, onclick: () => toDefault(pg, i, p) }, 'Default')));
  }));
  plugPanel.append(element('h3', {}, 'Input EDIDs'), element('div', { class: 'op-scroll op-plug-list', 'aria-label': 'Input EDIDs' }, element('table', { class: 'op-table' },
    element('thead', {}, element('tr', {}, ['Input', 'EDID', 'Name', 'Preferred timing', 'Actions'].map((t) => element('th', {}, t)))), element('tbody', {}, rows))));
}

/**
 * @param {EdidsPage} pg
 * @param {string} i
 * @param {string} p
 */
async function store(pg, i, p) {
  const { live, v, status } = pg;
  const name = pg.names.name(i);
  await act(status, `Store on ${name}`, async (say) => {
    // The input takes any area; one the check refuses, or whose preferred
    // timing it says is not valid, is stored only when asked.
    const checked = await checkArea(pg);
    const invalid = checked === 'INVALID';
    const noTiming = checked === 'PREFERED_FORMAT_INVALID';
    if (invalid && !window.confirm(`The editing area is not a valid EDID: the check refuses it. Store it on ${name} anyway? Its EDID will then not be valid.`)) {
      say(`Nothing stored on ${name}: the editing area is not a valid EDID.`, 'info');
      return;
    }
    if (noTiming && !window.confirm(`The editing area's preferred timing is not valid: a source sees no timing it can use. Store it on ${name} anyway?`)) {
      say(`Nothing stored on ${name}: the editing area's preferred timing is not valid.`, 'info');
      return;
    }
    await live.set(plug(i, p, 'cmd/@props/dataSize'), v(edit('control/@props/dataSize')));
    await live.set(plug(i, p, 'cmd/@props/data'), v(edit('control/@props/data')));
    await live.set(plug(i, p, 'cmd/@props/label'), v(edit('control/@props/label')) || '');
    await live.set(plug(i, p, 'cmd/@props/xStore'), true);
    if (invalid) say(`Editing area stored on ${name}, as asked: its EDID is not valid.`, 'info');
    else if (noTiming) say(`Editing area stored on ${name}, as asked: its preferred timing is not valid.`, 'info');
    else say(`Editing area stored on ${name}.`, 'ok');
  }, { apart: true });
}

/**
 * @param {EdidsPage} pg
 * @param {string} i
 * @param {string} p
 */
async function toDefault(pg, i, p) {
  const { status } = pg;
  await act(status, `Default EDID on ${pg.names.name(i)}`, async (say) => { await pg.live.set(plug(i, p, 'cmd/@props/xReset'), true); say(`${pg.names.name(i)} back to its default EDID.`, 'ok'); });
}

/** @param {EdidsPage} pg */
async function loadAll(pg) {
  // Every input in one answer: the inputs' labels and EDIDs are in it.
  await pg.live.loadAll(pg.reads);
  await pg.names.ready();
  drawTable(pg);
  drawSlot(pg);
  drawEdit(pg);
  drawPlugs(pg);
}

// The device's changes redraw what they touch.
/** @param {EdidsPage} pg */
function watchEdids(pg) {
  const { live, later } = pg;
  live.watch(path('system/edid/$bank'), () => { later(pg.drawTable); later(pg.drawSlot); later(pg.drawEdit); });
  live.watch(path('system/edid/edit'), () => later(pg.drawEdit));
  live.watch(path('$input'), (p) => { if (p.includes('/edid/')) later(pg.drawPlugs); });
  pg.names.onChange(() => later(pg.drawPlugs));
  live.listen([path('system/edid'), path('$input')], () => attempt(pg.status, () => loadAll(pg)));
}
