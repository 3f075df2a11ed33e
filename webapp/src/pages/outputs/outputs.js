// Outputs: format command and published status of the outputs and the
// monitoring outputs, custom formats, and the output and screen
// pre-configuration with the device's validity before apply.

import { Live, item, path, under } from '../../app/live.js';
import { element, clear, select, redrawer } from '../../app/dom.js';
import { act, agreed, attempt } from '../../app/outcomes.js';
import { labels, field, group, release, request, requestAct, humanName, shown, entryOf } from '../../app/forms.js';
import { becomes } from '../../app/messages.js';
import { literalLabel } from '../../app/labels.js';

/**
 * @typedef {import('../../app/types.js').Path} Path
 * @typedef {import('../../app/device-paths.js').Under} Under
 * @typedef {(rest: Extract<Under['$output/@items/#'], Under['$monitoring/@items/#']>) => Path} Side a path under the
 *   output or monitoring output shown
 * @typedef {Extract<Under['$output/@items/#/status/@props'], Under['$monitoring/@items/#/status/@props']>} SideStatus
 * @typedef {Extract<Under['$output/@items/#/$plug/@items/#/status/@props'],
 *   Under['$monitoring/@items/#/$plug/@items/#/status/@props']>} PlugStatus
 * @typedef {import('../../app/types.js').Value} Value
 * @typedef {typeof import('../../app/device.js')} Device
 * @typedef {'info' | 'ok' | 'error'} Tone
 * @typedef {{ tab?: string }} OutputsOptions
 * @typedef {{ tab: string, output: string, monitor: string, custom: string, screen: string, all: boolean }} OutputsState
 *   the chosen tab, items and whether absent outputs are listed
 */

/**
 * The page's state and its parts.
 * @typedef {object} OutputsPage
 * @property {Live} live
 * @property {import('../../app/types.js').SchemaTree} schema
 * @property {string[]} outputs
 * @property {string[]} monitors the monitoring outputs
 * @property {string[]} customSlots
 * @property {string[]} preScreens the screens of the pre-configuration
 * @property {(p: Path) => Value} v
 * @property {(p: Path) => string} t
 * @property {OutputsState} state
 * @property {HTMLDivElement} status
 * @property {HTMLDivElement} tabs
 * @property {HTMLDivElement} body
 * @property {{ [tab: string]: Path[] }} tabPaths what each tab reads
 * @property {(fn: () => void) => void} later
 * @property {string | null} loading the tab whose values are being read (drawn once they all came)
 */

/** @type {[string, string][]} */
const TABS = [['outputs', 'Outputs'], ['monitoring', 'Monitoring outputs'], ['custom', 'Custom formats'],
  ['preoutputs', 'Output pre-configuration'], ['prescreens', 'Screen pre-configuration']];


/**
 * @param {HTMLElement} root
 * @param {Device} device
 * @param {OutputsOptions} [options]
 */
export async function mountOutputs(root, device, options = {}) {
  const pg = await outputsPage(root, device, options);
  watchOutputs(pg);
  await showTab(pg, pg.state.tab);
  return {
    live: pg.live, state: pg.state,
    select: (/** @type {string} */ tab) => showTab(pg, tab),
  };
}

// The page's state: what the schema lists, the operator's choices and the
// parts of the page.
/**
 * @param {HTMLElement} root
 * @param {Device} device
 * @param {OutputsOptions} options
 * @returns {Promise<OutputsPage>}
 */
async function outputsPage(root, device, options) {
  const live = new Live(device);
  const schema = await device.schema();
  const outputs = labels(schema, 'DIM_OUTPUT');
  const monitors = labels(schema, 'DIM_MOC_OUTPUT');
  const customSlots = labels(schema, 'DIM_CUSTOM_FORMAT_SLOT');
  const preScreens = labels(schema, 'DIM_SCREEN');
  /** @type {(p: Path) => Value} */
  const v = (p) => live.value(p);
  /** @type {OutputsPage} */
  const pg = {
    live, schema, outputs, monitors, customSlots, preScreens, v,
    // The value at P as an operator reads it.
    t: (/** @type {Path} */ p) => shown(schema, p, v(p)),
    state: { tab: options.tab || 'outputs', output: outputs[0], monitor: monitors[0], custom: customSlots[0], screen: preScreens[0], all: false },
    status: element('div', { class: 'op-message' }),
    tabs: element('div', { class: 'op-tabs' }),
    body: element('div', {}),
    tabPaths: tabPaths(),
    later: redrawer(),
    loading: null,
  };
  clear(root).append(element('div', { class: 'op-page op-outputs op-column' }, pg.tabs, pg.status, pg.body));
  return pg;
}

/** @param {OutputsPage} pg */
function drawTabs(pg) {
  const { state } = pg;
  clear(pg.tabs).append(...TABS.map(([id, text]) => element('button', {
    type: 'button', class: 'op-tab' + (state.tab === id ? ' op-active' : ''), dataset: { tab: id },
    onclick: () => showTab(pg, id),
  }, text)));
}

// A button that writes the request at P and says Text when it is done.
// After: what it saves (its writes not answered yet go first).
/** @type {(pg: OutputsPage, p: Path, text: string, label: string, cmd: string, after?: Path[]) => HTMLButtonElement} */
const req = (pg, p, text, label, cmd, after = []) => element('button', {
  type: 'button', class: 'op-button', dataset: { cmd },
  onclick: () => requestAct(pg.status, pg.live, p, label, text, after),
}, label);

// One format block: the command (mode, formats and rate offered by the
// device) with its update request, and the status it publishes.
/**
 * @param {OutputsPage} pg
 * @param {Side} at
 * @param {string} name
 */
function formatBlock(pg, at, name) {
  const { live, schema } = pg;
  /** @type {(n: Under['$output/@items/#/format/control/@props']) => Path} */
  const cmd = (n) => at(`format/control/@props/${n}`);
  /** @type {(n: Under['$output/@items/#/format/status/@props']) => Value} */
  const offered = (n) => pg.v(at(`format/status/@props/${n}`));
  return element('div', { class: 'op-panel', dataset: { output: name } },
    element('h3', {}, name),
    element('div', { class: 'op-columns' },
      element('fieldset', { class: 'op-group' }, element('legend', {}, 'Command'),
        field(live, schema, cmd('mode'), { label: 'Format mode' }),
        formatChoice(pg, cmd('internalFormat'), offered('internalFormatValidity')),
        formatChoice(pg, cmd('masterFormat'), offered('masterFormatValidity')),
        formatChoice(pg, cmd('masterRate'), offered('masterRateValidity')),
        req(pg, cmd('xUpdate'), `${name}: format command sent.`, 'Apply format', 'update')),
      formatStatus(pg, at)));
}

// A choice of the format command at P among the values the device offers
// (and the one it holds).
/**
 * @param {OutputsPage} pg
 * @param {Path} p
 * @param {Value} list
 */
function formatChoice(pg, p, list) {
  const { v } = pg;
  const n = p.split('/').pop();
  /** @type {Value[]} */
  const values = (list || []).slice();
  if (v(p) !== undefined && !values.includes(v(p))) values.unshift(v(p));
  // P is a leaf's path.
  const e = /** @type {import('../../app/types.js').Leaf | undefined} */ (entryOf(pg.schema, p));
  return element('label', { class: 'op-field' }, element('span', { class: 'op-field-name' }, humanName(n)),
    select(values.map((x) => [x, literalLabel(e && e.enum, x)]), v(p), (value) => act(pg.status, humanName(n), () => pg.live.set(p, value)), { dataset: { role: n } }));
}

// The status an output publishes: its format, validity, lock and state.
/**
 * @param {OutputsPage} pg
 * @param {Side} at
 */
function formatStatus(pg, at) {
  /** @type {(n: SideStatus) => Value} */
  const st = (n) => pg.v(at(`status/@props/${n}`));
  /** @type {(n: SideStatus) => string} */
  const stt = (n) => pg.t(at(`status/@props/${n}`));
  const valid = st('isValid');
  return element('fieldset', { class: 'op-group op-status', dataset: { role: 'status', valid: String(valid) } }, element('legend', {}, 'Published status'),
    element('div', { dataset: { role: 'format' } }, element('b', {}, stt('format')), ` ${st('sizeH') || 0} × ${st('sizeV') || 0} px · ${((st('rate') || 0) / 1000).toFixed(2)} Hz · ${stt('formatKind')}`),
    element('div', { class: valid === 'VALID' ? 'op-ok-text' : 'op-bad-text', dataset: { role: 'validity' } },
      valid === 'VALID' ? 'Valid' : stt('isValid')),
    element('div', {}, `${stt('mode')} · reference ${stt('framelockReference')}: ${stt('framelockStatus').toLowerCase()}`),
    element('div', {}, `${st('isEnabled') ? 'Enabled' : 'Disabled'}${st('isBusy') ? ' · busy' : ''} · total ${st('totalH') || 0} × ${st('totalV') || 0} px`));
}

/**
 * @param {OutputsPage} pg
 * @param {Side} at
 */
function plugBlock(pg, at) {
  const { live, schema } = pg;
  /** @type {(n: PlugStatus) => Value} */
  const ps = (n) => pg.v(at(`$plug/@items/1/status/@props/${n}`));
  /** @type {(n: PlugStatus) => string} */
  const pst = (n) => pg.t(at(`$plug/@items/1/status/@props/${n}`));
  const signal = ps('isHdmiMode') ? 'HDMI' : ps('type') === 'HDMI' ? 'DVI' : pst('type');
  const monitor = ps('isMonitorDetected') ? (ps('monitorName') || 'a monitor') : 'no monitor';
  return element('fieldset', { class: 'op-group' }, element('legend', {}, 'Plug'),
    element('div', {}, `${pst('type')} plug, ${signal} signal · ${pst('colorSpace')} · ${pst('colorDepth')}`),
    element('div', {}, `${pst('isHdcp')}${ps('hasHdcpWarning') ? ' (warning)' : ''} · ${monitor} connected`),
    ps('type') === 'DISPLAY_PORT' ? element('div', {}, `DisplayPort ${pst('dpLinkCount')} at ${pst('dpLinkRate')}`) : '',
    field(live, schema, at('$plug/@items/1/control/@props/colorSpace'), { label: 'Colour space' }),
    field(live, schema, at('$plug/@items/1/control/@props/enableHdcp'), { label: 'HDCP' }),
    field(live, schema, at('$plug/@items/1/control/@props/forceDviMode'), { label: 'Force DVI' }));
}

/**
 * @param {OutputsPage} pg
 * @param {string[]} list
 * @param {string} current
 * @param {'$output/@items' | '$monitoring/@items'} prefix
 * @param {(o: string) => void} pick
 */
function outputList(pg, list, current, prefix, pick) {
  const { v, t } = pg;
  /** @type {(o: string, k: Extract<Under['$output/@items/#/status/@props'], Under['$monitoring/@items/#/status/@props']>) => Path} */
  const st = (o, k) => `${item(prefix, o)}/status/@props/${k}`;
  return element('div', { class: 'op-list op-output-list' }, list.filter((o) => pg.state.all || v(st(o, 'isAvailable'))).map((o) =>
    element('button', { type: 'button', class: 'op-list-item' + (o === current ? ' op-active' : ''), dataset: { output: o }, onclick: () => pick(o) },
      element('b', {}, `${prefix === '$output/@items' ? 'Output' : 'Monitoring'} ${o}`),
      element('small', {}, `${t(st(o, 'format'))} · ${v(st(o, 'isValid')) === 'VALID' ? 'valid' : 'invalid'}`))));
}

/** @param {OutputsPage} pg */
function drawOutputs(pg) {
  const { state } = pg;
  /** @type {Side} */
  const at = (rest) => under('$output/@items/#', [state.output])(rest);
  pg.body.append(element('div', { class: 'op-page' },
    element('aside', { class: 'op-side' },
      element('label', { class: 'op-check' }, element('input', { type: 'checkbox', checked: state.all, onchange: (/** @type {Event} */ e) => { state.all = /** @type {HTMLInputElement} */ (e.target).checked; drawBody(pg); } }), 'show absent outputs'),
      outputList(pg, pg.outputs, state.output, '$output/@items', (o) => { state.output = o; drawBody(pg); })),
    element('div', { class: 'op-main' },
      field(pg.live, pg.schema, at('control/@props/label'), { label: 'Label' }),
      formatBlock(pg, at, `Output ${state.output}`), plugBlock(pg, at))));
}

/** @param {OutputsPage} pg */
function drawMonitoring(pg) {
  const { state } = pg;
  /** @type {Side} */
  const at = (rest) => under('$monitoring/@items/#', [state.monitor])(rest);
  pg.body.append(element('div', { class: 'op-page' },
    element('aside', { class: 'op-side' }, outputList(pg, pg.monitors, state.monitor, '$monitoring/@items', (o) => { state.monitor = o; drawBody(pg); })),
    element('div', { class: 'op-main' }, formatBlock(pg, at, `Monitoring output ${state.monitor}`), plugBlock(pg, at))));
}

/** @type {(n: string, rest: Under['customFormats/$bank/@items/#']) => Path} */
const customSlot = (n, rest) => under('customFormats/$bank/@items/#', [n])(rest);

/** @param {OutputsPage} pg */
function drawCustom(pg) {
  const { live, schema, status, t } = pg;
  /** @type {(n: Under['customFormats/create/status/@props']) => Value} */
  const cs = (n) => pg.v(path(`customFormats/create/status/@props/${n}`));
  const n = pg.state.custom;
  pg.body.append(element('div', { class: 'op-split' },
    element('div', { class: 'op-panel' }, element('h3', {}, 'Custom format slots'),
      element('table', { class: 'op-table' }, element('thead', {}, element('tr', {}, ['Slot', 'Name', 'Base', 'State', 'Timing'].map((x) => element('th', {}, x)))), element('tbody', {}, customRows(pg))),
      element('div', { class: 'op-row' },
        req(pg, path(`customFormats/create/loadFromCustom/$bank/@items/${n}/@props/xRequest`), `Slot ${n} loaded into the editor.`, `Edit slot ${n}`, 'load'),
        // The editor's settings typed before go in the slot.
        req(pg, path(`customFormats/create/save/$bank/@items/${n}/@props/xRequest`), `Editor saved to slot ${n}.`, `Save editor to slot ${n}`, 'save',
          [path('customFormats/create/settings')]),
        element('button', { type: 'button', class: 'op-button op-danger', dataset: { cmd: 'delete' },
          onclick: () => agreed(status, `Delete custom format ${n}?`, `Nothing deleted: custom format ${n} stays.`) && act(status, `Delete custom format ${n}`, async (say) => { await live.set(customSlot(n, 'control/@props/xDelete'), true); say(`Custom format ${n} deleted.`, 'ok'); }) }, 'Delete'))),
    element('div', { class: 'op-panel' }, element('h3', {}, 'Editor'),
      group(live, schema, 'Timing', path('customFormats/create/settings')),
      element('div', { class: 'op-row' },
        req(pg, path('customFormats/create/control/@props/xCheck'), 'Custom format checked.', 'Check', 'check'),
        req(pg, path('customFormats/create/control/@props/xReset'), 'Editor reset.', 'Reset', 'reset')),
      element('div', { dataset: { role: 'check' } }, `${t(path('customFormats/create/status/@props/checkResult'))} · ${t(path('customFormats/create/status/@props/checkStatus'))} · total ${cs('hTotal') || 0} × ${cs('vTotal') || 0} px · ` +
        `${((cs('pixelFrequency') || 0) / 1e6).toFixed(2)} MHz · capability ${t(path('customFormats/create/status/@props/capability'))}`))));
}

/** @param {OutputsPage} pg */
function customRows(pg) {
  const { v, t, state } = pg;
  return pg.customSlots.map((n) => {
    /** @type {(k: Under['customFormats/$bank/@items/#/status/@props']) => Value} */
    const s = (k) => v(under('customFormats/$bank/@items/#/status/@props', [n])(k));
    return element('tr', { class: n === state.custom ? 'op-active' : '', dataset: { slot: n }, onclick: () => { state.custom = n; drawBody(pg); } },
      element('td', {}, n), element('td', {}, v(customSlot(n, 'control/@props/userName')) || ''), element('td', {}, s('baseName') || ''),
      element('td', { class: s('isValid') ? 'op-ok-text' : '' }, s('isValid') ? 'saved' : '—'),
      element('td', {}, s('isValid') ? `${s('hUtil')} × ${s('vUtil')} px · ${((s('rate') || 0) / 1000).toFixed(2)} Hz · ${t(customSlot(n, 'status/@props/mode'))}` : ''));
  });
}

/** @type {(pg: OutputsPage, o: string, k: Under['preconfig/resources/new/$output/@items/#']) => Value} */
const pre = (pg, o, k) => pg.v(under('preconfig/resources/new/$output/@items/#', [o])(k));
/** @type {(pg: OutputsPage, o: string, k: Under['preconfig/resources/current/$output/@items/#']) => Value} */
const applied = (pg, o, k) => pg.v(under('preconfig/resources/current/$output/@items/#', [o])(k));
/** @type {(rest: Under['preconfig/resources/new']) => Path} */
const pending = (rest) => under('preconfig/resources/new', [])(rest);

// Outputs whose asked screen the check left out (the screen is off): the
// device keeps the request but does not use the output.
/** @param {OutputsPage} pg */
function outputsLeftOut(pg) {
  return pg.outputs.filter((o) => {
    const asked = pre(pg, o, 'control/@props/useInScreen');
    return asked && asked !== 'NONE' && pre(pg, o, 'status/@props/usedInScreen') === 'NONE';
  }).map((o) => [o, pre(pg, o, 'control/@props/useInScreen')]);
}

/** @param {OutputsPage} pg */
function leftOutNotes(pg) {
  return outputsLeftOut(pg).map(([o, screen]) => element('div', { class: 'op-warn-text', dataset: { role: 'leftOut', output: o } },
    `Output ${o} asks for screen ${screen}, which is not enabled: the device does not use it. ` +
    `Enable screen ${screen} (Screen pre-configuration: a mode and a layer), check and apply.`));
}

// What the device runs after an apply, from its applied statuses.
/** @param {OutputsPage} pg */
function appliedReport(pg) {
  if (pg.v(path('preconfig/resources/current/status/@props/error'))) return ['The device refused the configuration: it keeps the one it ran.', 'error'];
  const used = pg.outputs.filter((o) => (applied(pg, o, 'status/@props/usedInScreen') || 'NONE') !== 'NONE')
    .map((o) => `output ${o} on ${applied(pg, o, 'status/@props/usedInScreen')}`);
  const out = outputsLeftOut(pg).map(([o, s]) => `Output ${o} is not used (screen ${s} is off)`);
  const text = used.length ? `Applied: ${used.join(', ')}.` : 'Applied: no output is on a screen.';
  return [out.length ? `${text} ${out.join('. ')}.` : text, out.length ? 'error' : 'ok'];
}

/** @param {OutputsPage} pg */
async function apply(pg) {
  await act(pg.status, 'Apply', async (say) => {
    // The device applies after it answered the request: what it runs is
    // read once it said the pending set is no longer a change.
    const changed = pending('status/@props/hasChanged');
    const applying = pg.v(changed) === true ? becomes(pg.live, changed, false) : Promise.resolve(true);
    await request(pg.live, pending('control/@props/xApply'));
    if (!await applying) {
      say('The device has not said it applied the configuration: the table shows what it runs now.', 'error');
      return;
    }
    await pg.live.loadAll([path('preconfig/resources/current/status'),
      ...pg.outputs.map((o) => under('preconfig/resources/current/$output/@items/#', [o])('status/@props'))], { fresh: true });
    const [text, kind] = appliedReport(pg);
    say(text, kind);
  });
}

/** @param {OutputsPage} pg */
function preStatus(pg) {
  const err = pg.v(pending('status/@props/error'));
  const changed = pg.v(pending('status/@props/hasChanged'));
  const leftOut = outputsLeftOut(pg).length;
  const verdict = err ? 'The pending configuration has errors: it cannot be applied as it stands.'
    : leftOut ? 'The pending configuration leaves out what is asked below.' : 'The pending configuration is valid';
  return element('div', { class: 'op-column' }, element('div', { class: 'op-row' },
    req(pg, pending('control/@props/xCopyFromCurrent'), 'Pending configuration copied from the applied one.', 'Copy from applied', 'copy'),
    req(pg, pending('control/@props/xCheck'), 'Pending configuration checked.', 'Check', 'check'),
    element('button', { type: 'button', class: 'op-button', dataset: { cmd: 'apply' }, onclick: () => apply(pg) }, 'Apply'),
    element('span', { class: err || leftOut ? 'op-bad-text' : 'op-ok-text', dataset: { role: 'validity', error: String(!!err), leftOut: String(leftOut) } }, verdict),
    element('span', { class: 'op-muted' }, changed ? ' · differs from the applied one' : leftOut ? '' : ' · same as the applied one')),
  leftOutNotes(pg));
}

/** @param {OutputsPage} pg */
function drawPreOutputs(pg) {
  const { live, schema, t } = pg;
  const o = pg.state.output;
  /** @type {(rest: Under['preconfig/resources/new/$output/@items/#']) => Path} */
  const n = (rest) => under('preconfig/resources/new/$output/@items/#', [o])(rest);
  /** @type {(k: Under['preconfig/resources/current/$output/@items/#/status/@props']) => string} */
  const cur = (k) => t(under('preconfig/resources/current/$output/@items/#/status/@props', [o])(k));
  /** @type {(k: Under['preconfig/resources/new/$output/@items/#/status/@props']) => string} */
  const st = (k) => t(n(`status/@props/${k}`));
  pg.body.append(preStatus(pg), element('div', { class: 'op-split op-split-even' },
    element('div', { class: 'op-panel op-scroll op-tall', 'aria-label': 'Pre-configuration of the outputs' }, element('table', { class: 'op-table' },
      element('thead', {}, element('tr', {}, ['Output', 'Mode', 'Asked screen', 'Checked', 'Use', 'Applied screen'].map((x) => element('th', {}, x)))), element('tbody', {}, preOutputRows(pg)))),
    element('div', { class: 'op-panel' }, element('h3', {}, `Output ${o}: pending`),
      /** @type {const} */ (['mode', 'useInScreen', 'plugMode', 'group', 'dpBoxMode', 'auxCapability', 'auxAdvanced', 'enableRotation', 'enableClone', 'cloneSource'])
        .map((k) => field(live, schema, n(`control/@props/${k}`))),
      group(live, schema, 'Format helper', n('control/helper')),
      element('fieldset', { class: 'op-group' }, element('legend', {}, 'Checked by the device'),
        element('div', {}, `Capability ${st('capability')} (offered: ${st('capabilityValidity')})`),
        element('div', {}, `Plug mode ${st('plugMode')} (offered: ${st('plugModeValidity')})`),
        element('div', {}, `Group ${st('group')} (offered: ${st('groupValidity')})`),
        element('div', {}, `Format helper: ${pg.v(n('status/helper/@props/helperError')) ? 'error' : 'fine'} · ${t(n('status/helper/@props/format'))} ${t(n('status/helper/@props/rate'))}`)),
      element('fieldset', { class: 'op-group' }, element('legend', {}, 'Applied'),
        element('div', {}, `${cur('mode')} · screen ${cur('usedInScreen')} · capability ${cur('capability')} · group ${cur('group')}`)))));
}

/** @param {OutputsPage} pg */
function preOutputRows(pg) {
  const { t, state } = pg;
  /** @type {(x: string, k: Under['preconfig/resources/new/$output/@items/#']) => string} */
  const xt = (x, k) => t(under('preconfig/resources/new/$output/@items/#', [x])(k));
  return pg.outputs.map((x) => element('tr', { class: x === state.output ? 'op-active' : '', dataset: { output: x }, onclick: () => { state.output = x; drawBody(pg); } },
    element('td', {}, x), element('td', {}, xt(x, 'status/@props/mode')),
    element('td', {}, xt(x, 'control/@props/useInScreen')),
    element('td', {}, xt(x, 'status/@props/usedInScreen')),
    element('td', {}, xt(x, 'status/@props/global')),
    element('td', { dataset: { role: 'applied' } }, t(path(`preconfig/resources/current/$output/@items/${x}/status/@props/usedInScreen`)))));
}

/** @param {OutputsPage} pg */
function drawPreScreens(pg) {
  const { live, schema } = pg;
  const s = pg.state.screen;
  /** @type {(rest: Under['preconfig/resources/new/$screen/@items/#']) => Path} */
  const n = (rest) => under('preconfig/resources/new/$screen/@items/#', [s])(rest);
  /** @type {(k: Under['preconfig/resources/new/$screen/@items/#/status/@props']) => string} */
  const st = (k) => pg.t(n(`status/@props/${k}`));
  const usedBy = pg.outputs.filter((o) => pre(pg, o, 'control/@props/useInScreen') === 'S' + s);
  pg.body.append(preStatus(pg), element('div', { class: 'op-split op-split-even' },
    element('div', { class: 'op-panel op-scroll op-tall', 'aria-label': 'Pre-configuration of the screens' }, element('table', { class: 'op-table' },
      element('thead', {}, element('tr', {}, ['Screen', 'Pending mode', 'Outputs', 'Layers', 'Resources', 'Applied mode'].map((x) => element('th', {}, x)))), element('tbody', {}, preScreenRows(pg)))),
    element('div', { class: 'op-panel' }, element('h3', {}, `Screen ${s}: pending`),
      field(live, schema, n('control/@props/mode')), field(live, schema, n('control/@props/mixingMode')),
      element('div', { class: 'op-row' }, 'Outputs on this screen: ', element('b', {}, usedBy.length ? usedBy.join(', ') : 'none'),
        element('span', { class: 'op-muted' }, ' (set on the output pre-configuration)')),
      element('fieldset', { class: 'op-group' }, element('legend', {}, 'Layer allocation'),
        element('div', { dataset: { role: 'allocation' } }, `${st('layerCount')} layers · ${st('outputCount')} outputs · ` +
          `output capabilities used ${st('usedOutputCapabilities')}, left ${st('remainingOutputCapabilities')}, exceeding ${st('exceedingOutputCapabilities')} · ` +
          `layers exceeding ${st('exceedingLayerCapabilities')}`),
        element('table', { class: 'op-table' }, element('thead', {}, element('tr', {}, ['Layer', 'Asked', 'Allocated', 'Added'].map((x) => element('th', {}, x)))), element('tbody', {}, layerRows(pg, n)))))));
}

/** @param {OutputsPage} pg */
function preScreenRows(pg) {
  const { v, t, state } = pg;
  return pg.preScreens.map((x) => {
    /** @type {(k: Under['preconfig/resources/new/$screen/@items/#/status/@props']) => Value} */
    const xs = (k) => v(under('preconfig/resources/new/$screen/@items/#/status/@props', [x])(k));
    /** @type {(k: Under['preconfig/resources/new/$screen/@items/#/status/@props']) => string} */
    const xst = (k) => t(under('preconfig/resources/new/$screen/@items/#/status/@props', [x])(k));
    const bad = (xs('exceedingLayerCapabilities') || 0) > 0 || (xs('exceedingOutputCapabilities') || 0) > 0;
    return element('tr', { class: x === state.screen ? 'op-active' : '', dataset: { screen: x }, onclick: () => { state.screen = x; attempt(pg.status, () => loadScreenLayers(pg, x)).then(() => drawBody(pg)); } },
      element('td', {}, x), element('td', {}, xst('mode')), element('td', {}, xst('outputCount')), element('td', {}, xst('layerCount')),
      element('td', { class: bad ? 'op-bad-text' : '' }, bad ? 'exceeds the resources' : ''),
      element('td', {}, t(path(`preconfig/resources/current/$screen/@items/${x}/status/@props/mode`))));
  });
}

// The layers asked of the pending screen (N: a path below it) and what the check allocated.
/**
 * @param {OutputsPage} pg
 * @param {(rest: Under['preconfig/resources/new/$screen/@items/#']) => Path} n
 */
function layerRows(pg, n) {
  const { live, schema, v, t } = pg;
  return labels(schema, 'DIM_LAYER').slice(1, 17).map((l) => {
    /** @type {(rest: Under['preconfig/resources/new/$screen/@items/#/$layer/@items/#']) => Path} */
    const lp = (rest) => n(`$layer/@items/${l}/${rest}`);
    return element('tr', { dataset: { layer: l } }, element('td', {}, l), element('td', {}, field(live, schema, lp('control/@props/capability'), { label: `Layer ${l} capability` })),
      element('td', {}, t(lp('status/@props/capability'))), element('td', {}, v(lp('status/@props/isGhost')) ? 'added' : ''));
  });
}

/** @param {OutputsPage} pg */
function drawBody(pg) {
  release(pg.body);
  const tab = pg.state.tab;
  if (tab === 'outputs') drawOutputs(pg);
  else if (tab === 'monitoring') drawMonitoring(pg);
  else if (tab === 'custom') drawCustom(pg);
  else if (tab === 'preoutputs') drawPreOutputs(pg);
  else drawPreScreens(pg);
}

// What each tab shows, read when the tab is first shown: a whole
// collection in one answer where it is small enough (every pending screen
// in 11 KB as the server sends it, every applied one in 7 KB, where a
// request for each part of each screen made 72 and 16 more for its layers).
/** @returns {{ [tab: string]: Path[] }} */
function tabPaths() {
  const PRE_OUTPUTS = [path('preconfig/resources/new/control'), path('preconfig/resources/new/status'), path('preconfig/resources/current/status'),
    path('preconfig/resources/new/$output/@items'), path('preconfig/resources/current/$output/@items')];
  return {
    outputs: [path('$output/@items')],
    monitoring: [path('$monitoring/@items')],
    custom: [path('customFormats')],
    preoutputs: PRE_OUTPUTS,
    prescreens: [...PRE_OUTPUTS, path('preconfig/resources/new/$screen/@items'), path('preconfig/resources/current/$screen/@items')],
  };
}

/**
 * @param {OutputsPage} pg
 * @param {string} tab
 */
async function loadTab(pg, tab) {
  const { state, v } = pg;
  await pg.live.loadAll(pg.tabPaths[tab] || []);
  if (tab === 'prescreens') await loadScreenLayers(pg, state.screen);
  if (tab === 'outputs') {
    const first = pg.outputs.find((o) => v(path(`$output/@items/${o}/status/@props/isAvailable`)));
    if (first && !v(path(`$output/@items/${state.output}/status/@props/isAvailable`))) state.output = first;
  }
}

// Shows Tab once what it shows is read.
/**
 * @param {OutputsPage} pg
 * @param {string} tab
 */
async function showTab(pg, tab) {
  pg.state.tab = tab;
  pg.loading = tab;
  drawTabs(pg);
  await attempt(pg.status, () => loadTab(pg, tab));
  if (pg.state.tab !== tab) return;
  pg.loading = null;
  drawBody(pg);
}

/**
 * @param {OutputsPage} pg
 * @param {string} s
 */
async function loadScreenLayers(pg, s) {
  await pg.live.loadAll(labels(pg.schema, 'DIM_LAYER').slice(1, 17).map((l) => item(`preconfig/resources/new/$screen/@items/${s}/$layer/@items`, l)));
}

// The device's changes redraw the page, after the field being edited.
/** @param {OutputsPage} pg */
function watchOutputs(pg) {
  const { live, body, later } = pg;
  const drawUnlessEditing = () => {
    // A tab is drawn once all it shows was read, not row by row as it comes.
    if (pg.loading) return;
    // A field being edited keeps its focus: the page is redrawn after it.
    if (document.activeElement && body.contains(document.activeElement) && document.activeElement.tagName === 'INPUT') { setTimeout(redraw, 300); return; }
    drawBody(pg);
  };
  const redraw = () => later(drawUnlessEditing);
  for (const p of [path('$output/@items'), path('$monitoring/@items'), path('customFormats'), path('preconfig/resources')]) live.watch(p, redraw);
  live.listen([path('$output/@items'), path('$monitoring/@items'), path('customFormats'), path('preconfig/resources')], () => attempt(pg.status, () => loadTab(pg, pg.state.tab)).then(() => drawBody(pg)));
}
