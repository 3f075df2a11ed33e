// Inputs: the 32 inputs with their detected signal, the selected input's
// picture settings and setting memory, and the input pre-configuration.

import { Live, path, under } from '../../app/live.js';
import { element, clear, redrawer } from '../../app/dom.js';
import { act, agreed, attempt } from '../../app/outcomes.js';
import { labels, field, group, release, requestAct, shown, cropRefusal } from '../../app/forms.js';
import { inputName } from '../../app/labels.js';

/**
 * @typedef {import('../../app/types.js').Path} Path
 * @typedef {import('../../app/device-paths.js').Under} Under
 * @typedef {import('../../app/types.js').Value} Value
 * @typedef {import('../../app/types.js').SchemaTree} SchemaTree
 * @typedef {typeof import('../../app/device.js')} Device
 * @typedef {{ input?: string, onInput?: (input: string) => void }} InputsOptions
 * @typedef {{ input: string, tab: string }} InputsState the chosen input and tab
 */

/**
 * The page's state, its parts and how it names an input's values.
 * @typedef {object} InputsPage
 * @property {Live} live
 * @property {Device} device
 * @property {SchemaTree} schema
 * @property {InputsOptions} options
 * @property {string[]} inputs the inputs' labels, "IN_1"…
 * @property {(p: Path) => Value} v
 * @property {(i: string, rest: Under['$input/@items/#/$plug/@items/#']) => Path} plg a path under the input's plug
 * @property {(i: string, n: Under['$input/@items/#/$plug/@items/#/status/signal/@props']) => Value} sig a property of the input's signal
 * @property {(p: Path) => string} t a value as shown
 * @property {(i: string, n: Under['$input/@items/#/$plug/@items/#/status/signal/@props']) => string} sigt a property of the input's signal as shown
 * @property {InputsState} state
 * @property {(i: string) => string} nameOf
 * @property {(i: string) => string} formatOf
 * @property {HTMLDivElement} status
 * @property {HTMLTableElement} table
 * @property {HTMLDivElement} detail
 * @property {(fn: () => void) => void} later
 * @property {() => void} drawTable
 * @property {() => void} drawDetail
 * @property {() => void} drawHeading
 * @property {() => void} drawMemory
 * @property {() => void} drawMemoryInfo
 */

// Picture settings of an input plug, by family.
/** @type {[string, Under['$input/@items/#/$plug/@items/#/settings']][]} */
const SETTINGS = [
  ['Colour', 'color'], ['Processing', 'processing'], ['Aspect', 'aspect'], ['Crop', 'cropping/control'],
  ['Keyer', 'keying/control'], ['Chroma key', 'keying/chroma'], ['Luma key', 'keying/luma'],
  ['Keyer background', 'keying/monitoring/backgroundColor'], ['Correction LUT', 'correctionLut/control'],
  ['3D matte LUT', 'keying/crematte3d/control'],
];

/** @type {(i: string, rest: Under['$input/@items/#']) => Path} */
const inp = (i, rest) => under('$input/@items/#', [i])(rest);

/**
 * @param {HTMLElement} root
 * @param {Device} device
 * @param {InputsOptions} [options]
 */
export async function mountInputs(root, device, options = {}) {
  const pg = await inputsPage(root, device, options);
  watchInputs(pg);
  await attempt(pg.status, () => loadAll(pg));
  return { live: pg.live, state: pg.state, choose: (/** @type {string} */ i) => choose(pg, i) };
}

// The page's state: what the schema lists, the operator's choices, the
// parts of the page and how it names an input's values.
/**
 * @param {HTMLElement} root
 * @param {Device} device
 * @param {InputsOptions} options
 * @returns {Promise<InputsPage>}
 */
async function inputsPage(root, device, options) {
  const live = new Live(device);
  const schema = await device.schema();
  const inputs = labels(schema, 'DIM_INPUT');
  const plug = labels(schema, 'DIM_INPUT_PLUG')[0] || '1';
  /** @type {(p: Path) => Value} */
  const v = (p) => live.value(p);
  /** @type {(i: string, rest: Under['$input/@items/#/$plug/@items/#']) => Path} */
  const plg = (i, rest) => under('$input/@items/#/$plug/@items/#', [i, plug])(rest);
  /** @type {(i: string, n: Under['$input/@items/#/$plug/@items/#/status/signal/@props']) => Value} */
  const sig = (i, n) => v(under('$input/@items/#/$plug/@items/#/status/signal/@props', [i, plug])(n));
  /** @type {(p: Path) => string} */
  const t = (p) => shown(schema, p, v(p));
  /** @type {(i: string, n: Under['$input/@items/#/$plug/@items/#/status/signal/@props']) => string} */
  const sigt = (i, n) => t(under('$input/@items/#/$plug/@items/#/status/signal/@props', [i, plug])(n));
    const pg = /** @type {InputsPage} */ ({
    live, device, schema, options, inputs, v, plg, sig, t, sigt,
    state: { input: options.input || inputs[0], tab: 'settings' },
    // "Input 3 · Camera left": the one name of an input.
    nameOf: (/** @type {string} */ i) => inputName(i.replace('IN_', ''), v(inp(i, 'control/@props/label'))),
    formatOf: (/** @type {string} */ i) => (sig(i, 'isValid') ? `${sigt(i, 'formatName')} ${rateText(sig(i, 'fieldFrequency'))}` : 'no signal'),
    status: element('div', { class: 'op-message' }),
    table: element('table', { class: 'op-table op-inputs' }),
    detail: element('div', { class: 'op-panel' }),
    later: redrawer(),
  });
  pg.drawTable = () => drawTable(pg);
  pg.drawDetail = () => drawDetail(pg);
  pg.drawHeading = () => drawHeading(pg);
  pg.drawMemory = () => drawMemory(pg);
  pg.drawMemoryInfo = () => drawMemoryInfo(pg);
  clear(root).append(element('div', { class: 'op-page op-inputs-page op-column' }, pg.status,
    element('div', { class: 'op-split op-split-wide' }, element('div', { class: 'op-panel op-scroll op-tall', 'aria-label': 'Inputs' }, pg.table), pg.detail)));
  return pg;
}

/** @param {InputsPage} pg */
function drawTable(pg) {
  const { v, t, sig, sigt, plg, state } = pg;
  const rows = pg.inputs.map((i) => {
    const valid = sig(i, 'isValid');
    const rate = sig(i, 'fieldFrequency');
    return element('tr', { class: i === state.input ? 'op-active' : '', dataset: { input: i }, onclick: () => choose(pg, i) },
      element('td', {}, `Input ${i.replace('IN_', '')}`),
      element('td', {}, v(inp(i, 'control/@props/label')) || ''),
      element('td', {}, t(plg(i, 'status/@props/type'))),
      element('td', { class: valid ? 'op-ok-text' : 'op-bad-text', dataset: { role: 'format' } }, valid ? sigt(i, 'formatName') : 'no signal'),
      element('td', {}, valid && rate ? rateText(rate) : ''),
      element('td', {}, valid ? sigt(i, 'isHdcp') : ''),
      element('td', {}, valid ? sigt(i, 'colorSpace') : ''),
      element('td', {}, valid ? t(plg(i, 'status/signal/hdr/@props/type')) : ''),
      element('td', { dataset: { role: 'memory' } }, sig(i, 'slot') ? `memory ${sig(i, 'slot')}` : ''));
  });
  clear(pg.table).append(element('thead', {}, element('tr', {}, ['Input', 'Label', 'Plug', 'Format', 'Rate', 'HDCP', 'Colour space', 'HDR', 'Memory'].map((x) => element('th', {}, x)))),
    element('tbody', {}, rows));
}

/** @param {InputsPage} pg */
function drawDetail(pg) {
  const { detail, state } = pg;
  release(detail);
  const tabs = element('div', { class: 'op-tabs' }, [['settings', 'Picture settings'], ['preconfig', 'Pre-configuration']].map(([id, text]) =>
    element('button', { type: 'button', class: 'op-tab' + (state.tab === id ? ' op-active' : ''), dataset: { tab: id }, onclick: () => { state.tab = id; drawDetail(pg); } }, text)));
  detail.append(tabs);
  if (state.tab === 'settings') drawSettings(pg);
  else drawPreconfig(pg);
}

// The chosen input's label, setting memory, source number and picture settings.
/** @param {InputsPage} pg */
function drawSettings(pg) {
  const { live, schema, status, plg, nameOf } = pg;
  const i = pg.state.input;
  pg.detail.append(
    element('h3', { dataset: { role: 'heading' } }, headingText(pg)),
    field(live, schema, inp(i, 'control/@props/label'), { label: 'Label' }),
    memoryRow(pg, i),
    field(live, schema, plg(i, 'control/@props/source'), { label: 'Source number' }),
    element('div', { class: 'op-row' }, element('button', {
      type: 'button', class: 'op-button', dataset: { cmd: 'reset' },
      onclick: () => act(status, `Reset ${nameOf(i)}`, async (say) => { await live.set(plg(i, 'settings/@props/xReset'), true); say(`${nameOf(i)}: settings back to their defaults.`, 'ok'); }),
    }, 'Reset to defaults')),
    element('div', { class: 'op-groups' }, SETTINGS.map(([name, sub]) => group(live, schema, name, plg(i, `settings/${sub}`), {
      prefixLabel: true,
      // Crops are pixels of the input's picture: opposite edges leave some of it.
      guard: sub === 'cropping/control' ? (value, p) => (p ? cropRefusal(live, p, value,
        (across) => Number(pg.sig(i, across === 'width' ? 'imageWidth' : 'imageHeight')), (x) => `${x} px`) : null) : undefined,
    }))));
}

// The chosen input's name and format, as the device has them now.
/** @param {InputsPage} pg */
function headingText(pg) {
  return `${pg.nameOf(pg.state.input)} · ${pg.formatOf(pg.state.input)}`;
}

/** @param {InputsPage} pg */
function drawHeading(pg) {
  const heading = pg.detail.querySelector("h3[data-role='heading']");
  if (heading) heading.textContent = headingText(pg);
}

// The memory in use, with what the device keeps in it (read over the
// server's actions: the memories are not in the device tree).
/**
 * @param {InputsPage} pg
 * @param {string} i
 */
function memoryRow(pg, i) {
  const slot = pg.sig(i, 'slot');
  const info = element('span', { class: 'op-muted', dataset: { role: 'memoryInfo' } });
  const row = element('div', { class: 'op-row op-column op-memory', dataset: { memory: String(slot || 0) } },
    element('div', { class: 'op-row' },
      element('b', {}, slot ? `Setting memory ${slot} in use` : 'No setting memory in use'),
      element('button', { type: 'button', class: 'op-button op-danger', dataset: { cmd: 'deleteAllMemories' }, onclick: () => deleteAllMemories(pg) },
        'Delete all memories')),
    info,
    element('span', { class: 'op-empty' }, 'Changed settings of a valid signal are kept in a memory and recalled when the same source comes back.'));
  if (slot) readMemory(pg, slot, info);
  return row;
}

/**
 * @param {InputsPage} pg
 * @param {number} slot
 * @param {HTMLElement} info
 */
async function readMemory(pg, slot, info) {
  const m = await attempt(pg.status, () => pg.device.action('setmem.read', { memory: slot }));
  if (!m || /** @type {HTMLElement | null} */ (info.closest('.op-memory'))?.dataset.memory !== String(slot)) return;
  info.dataset.brightness = m.valid ? String(m.brightness) : '';
  info.textContent = m.valid
    ? `${m.label ? `"${m.label}" · ` : ''}made by ${inputName(String(m.creatorInput).replace('IN_', ''))} · source number ${m.source} · brightness ${m.brightness}, contrast ${m.contrast}, saturation ${m.saturation}`
    : `memory ${slot} holds no settings`;
}

/** @param {InputsPage} pg */
async function deleteAllMemories(pg) {
  const { status } = pg;
  if (!agreed(status, 'Delete every setting memory? The inputs go back to their default settings.', 'Nothing deleted: every setting memory stays.')) return;
  await act(status, 'Delete every setting memory', async (say) => {
    const answer = await pg.device.action('setmem.deleteAll');
    if (!answer.accepted) throw new Error('The device did not take the request.');
    say('Every setting memory deleted; the inputs are back to their default settings.', 'ok');
  });
}

/** @param {InputsPage} pg */
function drawMemoryInfo(pg) {
  const info = /** @type {HTMLElement | null} */ (pg.detail.querySelector('.op-memory [data-role="memoryInfo"]'));
  const slot = pg.sig(pg.state.input, 'slot');
  if (info && slot) readMemory(pg, slot, info);
}

/** @param {InputsPage} pg */
function drawMemory(pg) {
  const old = pg.detail.querySelector('.op-memory');
  if (old) old.replaceWith(memoryRow(pg, pg.state.input));
}

/** @type {(rest: Under['preconfig/inputs']) => Path} */
const pc = (rest) => under('preconfig/inputs', [])(rest);

/** @param {InputsPage} pg */
function drawPreconfig(pg) {
  const { live, status, v } = pg;
  const err = v(pc('new/status/@props/error'));
  const changed = v(pc('new/status/@props/hasChanged'));
  /** @type {(name: 'xApply' | 'xCheck' | 'xCopyFromCurrent', text: string) => HTMLElement} */
  const req = (name, text) => {
    const title = name === 'xApply' ? 'Apply' : name === 'xCheck' ? 'Check' : 'Copy from applied';
    return element('button', {
      type: 'button', class: 'op-button', dataset: { cmd: name },
      onclick: () => requestAct(status, live, pc(`new/control/@props/${name}`), `${title} (pending configuration)`, text),
    }, title);
  };
  pg.detail.append(
    element('div', { class: 'op-row' }, req('xCopyFromCurrent', 'Pending configuration copied from the applied one.'), req('xCheck', 'Pending configuration checked.'), req('xApply', 'Pending configuration applied.'),
      element('span', { class: err ? 'op-bad-text' : 'op-ok-text', dataset: { role: 'preconfigState' } },
        err ? 'the pending configuration has errors' : 'the pending configuration is valid'),
      element('span', { class: 'op-muted' }, changed ? ' · differs from the applied one' : ' · same as the applied one')),
    element('div', { class: 'op-scroll', 'aria-label': 'Pre-configuration of the inputs' }, element('table', { class: 'op-table' },
      element('thead', {}, element('tr', {}, ['Input', 'Pending group', 'Checked', 'Capability / use', 'Applied'].map((x) => element('th', {}, x)))), element('tbody', {}, preconfigRows(pg)))));
}

/** @param {InputsPage} pg */
function preconfigRows(pg) {
  const { live, schema, v, t } = pg;
  return pg.inputs.map((i) => {
    /** @type {(rest: Under['preconfig/inputs/new/$input/@items/#']) => Path} */
    const n = (rest) => under('preconfig/inputs/new/$input/@items/#', [i])(rest);
    /** @type {(rest: Under['preconfig/inputs/current/$input/@items/#']) => string} */
    const ct = (rest) => t(under('preconfig/inputs/current/$input/@items/#', [i])(rest));
    return element('tr', { dataset: { input: i } }, element('td', {}, `Input ${i.replace('IN_', '')}`),
      element('td', {}, field(live, schema, n('control/@props/group'), { label: `Input ${i.replace('IN_', '')} group` })),
      element('td', {}, t(n('status/@props/group')), ' ', v(n('status/@props/groupValidity')) && v(n('status/@props/groupValidity')).length === 0 ? element('span', { class: 'op-bad-text' }, '(invalid)') : ''),
      element('td', {}, t(n('status/@props/capability')), ' / ', t(n('status/@props/global'))),
      element('td', {}, `${ct('status/@props/group')} · ${ct('status/@props/capability')} · ${ct('status/@props/global')}`));
  });
}

/**
 * @param {InputsPage} pg
 * @param {string} i
 */
async function choose(pg, i) {
  const { plg } = pg;
  pg.state.input = i;
  await attempt(pg.status, () => pg.live.loadAll([plg(i, 'settings'), plg(i, 'control/@props')]));
  drawTable(pg);
  drawDetail(pg);
  if (pg.options.onInput) pg.options.onInput(i);
}

/** @param {InputsPage} pg */
async function loadAll(pg) {
  const { live, plg, state } = pg;
  // Every input in one answer (57 KB as the server sends it, where two
  // requests an input made 64): the table, the chosen input's settings and
  // the labels' store all read from it.
  await live.loadAll([path('$input/@items'), path('preconfig/inputs')]);
  await live.loadAll([plg(state.input, 'settings'), plg(state.input, 'control/@props')]);
  drawTable(pg);
  drawDetail(pg);
}

// The device's changes redraw what they touch.
/** @param {InputsPage} pg */
function watchInputs(pg) {
  const { live, later, plg, state } = pg;
  live.watch(path('$input/@items'), (p) => {
    if (/\/status\/|\/control\/@props\/label$/.test(p)) later(pg.drawTable);
    if (p === inp(state.input, 'control/@props/label') || p.startsWith(plg(state.input, 'status/signal') + '/')) later(pg.drawHeading);
    if (p === plg(state.input, 'status/signal/@props/slot')) later(pg.drawMemory);
    else if (p.startsWith(plg(state.input, 'settings') + '/')) later(pg.drawMemoryInfo);
  });
  live.watch(path('preconfig/inputs'), () => { if (state.tab === 'preconfig') later(pg.drawDetail); });
  live.listen([path('$input/@items'), path('preconfig/inputs')], () => attempt(pg.status, () => loadAll(pg)));
}

// A field rate in mHz as "59.94 Hz".
/** @param {Value} rate */
function rateText(rate) {
  return typeof rate === 'number' && rate ? `${(rate / 1000).toFixed(2)} Hz` : '';
}
