// The HDR view of the LUTs page: per input plug, output and still slot, its
// HDR mode and the conversion LUT the device uses (mode, slot, state), and
// the HDR infoframe library (capture from an input, edit, erase).

import { path, under } from '../../app/live.js';
import { element, select } from '../../app/dom.js';
import { act, attempt } from '../../app/outcomes.js';
import { labels, field, release, group, shown } from '../../app/forms.js';
import { sourceLabel, spelled } from '../../app/labels.js';

/**
 * @typedef {import('../../app/types.js').Path} Path
 * @typedef {import('../../app/types.js').Value} Value
 * @typedef {import('../../app/types.js').SchemaTree} SchemaTree
 * @typedef {import('../../app/live.js').Live} Live
 * @typedef {import('../../app/device-paths.js').Under} Under
 * @typedef {[string, Path, Path, Path | null, Path | null]} HdrRow a source's name, its HDR control and
 *   status nodes, its LUT control and status nodes (none for a still slot)
 * @typedef {Extract<Under['$input/@items/#/$plug/@items/#/control/hdr/@props'], Extract<Under['$output/@items/#/hdr/control/@props'],
 *   Under['$still/@items/#/control/hdr/@props']>>} HdrControlLeaf what every HDR control node holds
 * @typedef {Extract<Under['$input/@items/#/$plug/@items/#/status/hdr/@props'], Extract<Under['$output/@items/#/hdr/status/@props'],
 *   Under['$still/@items/#/status/hdr/@props']>>} HdrStatusLeaf what every HDR status node holds
 * @typedef {Extract<Under['$input/@items/#/$plug/@items/#/control/conversionLut/@props'],
 *   Under['$output/@items/#/conversionLut/control/@props']>} LutControlLeaf what every LUT control node holds
 * @typedef {Extract<Under['$input/@items/#/$plug/@items/#/status/conversionLut/@props'],
 *   Under['$output/@items/#/conversionLut/status/@props']>} LutStatusLeaf what every LUT status node holds
 */

/**
 * The HDR view's state: the group shown, the infoframe slot chosen, the
 * input to capture from, and the parts of the view.
 * @typedef {object} HdrView
 * @property {Live} live
 * @property {SchemaTree} schema
 * @property {HTMLElement} status
 * @property {{ kind: string, frame: string | null, captureInput: string }} state
 * @property {(p: Path) => Value} v a leaf's value
 * @property {string[]} frames the infoframe library's slots
 * @property {HTMLDivElement} sources
 * @property {HTMLDivElement} library
 */

/**
 * What the LUTs page keeps of the HDR view.
 * @typedef {{ load: () => Promise<void>, drawSources: () => void, drawLibrary: () => void }} HdrHandle
 */

export const GROUPS = ['inputs', 'outputs', 'stills'];

/**
 * The rows of one group: [name, HDR control node, HDR status node, LUT control node, LUT status node].
 * @param {SchemaTree} schema
 * @param {string} kind one of GROUPS
 * @returns {HdrRow[]}
 */
export function hdrRows(schema, kind) {
  if (kind === 'inputs') {
    const plugs = labels(schema, 'DIM_INPUT_PLUG');
    return labels(schema, 'DIM_INPUT').flatMap((i) => plugs.map(/** @returns {HdrRow} */ (p) => {
      /** @param {Under['$input/@items/#/$plug/@items/#']} rest */
      const b = (rest) => under('$input/@items/#/$plug/@items/#', [i, p])(rest);
      return [plugs.length > 1 ? `${i}/${p}` : i, b('control/hdr'), b('status/hdr'), b('control/conversionLut'), b('status/conversionLut')];
    }));
  }
  if (kind === 'outputs') {
    return labels(schema, 'DIM_OUTPUT').map(/** @returns {HdrRow} */ (o) => {
      /** @param {Under['$output/@items/#']} rest */
      const b = (rest) => under('$output/@items/#', [o])(rest);
      return [o, b('hdr/control'), b('hdr/status'), b('conversionLut/control'), b('conversionLut/status')];
    });
  }
  return labels(schema, 'DIM_STILL').map(/** @returns {HdrRow} */ (n) => [`still ${n}`, path(`$still/@items/${n}/control/hdr`), path(`$still/@items/${n}/status/hdr`), null, null]);
}

/** @type {(n: string, rest: Under['hdrInfoFrame/library/$bank/@items/#']) => Path} */
const frame = (n, rest) => under('hdrInfoFrame/library/$bank/@items/#', [n])(rest);

/**
 * @param {HTMLElement} body
 * @param {{ live: Live, schema: SchemaTree, status: HTMLElement }} page
 * @returns {HdrHandle}
 */
export function mountHdr(body, { live, schema, status }) {
  /** @type {HdrView} */
  const hv = {
    live, schema, status,
    state: { kind: 'inputs', frame: null, captureInput: labels(schema, 'DIM_INPUT')[0] },
    v: (p) => live.value(p),
    frames: labels(schema, 'DIM_HDR_INFOFRAME_LIBRARY'),
    sources: element('div', { class: 'op-panel' }),
    library: element('div', { class: 'op-panel' }),
  };
  release(body);
  body.append(element('div', { class: 'op-split op-split-wide' }, hv.sources, hv.library));
  return { load: () => load(hv), drawSources: () => drawSources(hv), drawLibrary: () => drawLibrary(hv) };
}

/** @param {HdrView} hv */
function drawSources(hv) {
  const { live, schema, status, state, v, sources } = hv;
  release(sources);
  const rows = hdrRows(schema, state.kind).map(([name, hc, hs, lc, ls]) => {
    /** @param {HdrStatusLeaf} k */
    const st = (k) => v(`${hs}/@props/${k}`);
    /** @param {HdrStatusLeaf} k */
    const stt = (k) => shown(schema, `${hs}/@props/${k}`, st(k));
    /** @type {(k: HdrControlLeaf) => Path} */
    const hdrControl = (k) => `${hc}/@props/${k}`;
    /** @type {(node: Path, k: LutControlLeaf) => Path} */
    const lutControl = (node, k) => `${node}/@props/${k}`;
    /** @type {(node: Path, k: LutStatusLeaf) => Path} */
    const lutStatus = (node, k) => `${node}/@props/${k}`;
    return element('tr', { dataset: { source: name } }, element('td', {}, sourceLabel(name.replace(/^still /, 'STILL_'))),
      element('td', {}, field(live, schema, hdrControl('mode'))),
      element('td', { class: st('warning') && st('warning') !== 'NONE' ? 'op-warn-text' : '' }, `${stt('mode')} · ${stt('nitLevel')}${st('warning') && st('warning') !== 'NONE' ? ' · ' + stt('warning') : ''}`),
      element('td', {}, lc ? field(live, schema, lutControl(lc, 'mode')) : ''),
      element('td', {}, lc ? field(live, schema, lutControl(lc, 'source')) : ''),
      element('td', { dataset: { role: 'lutState' }, class: ls && v(lutStatus(ls, 'state')) === 'VALID' ? 'op-ok-text' : '' },
        ls ? `${shown(schema, lutStatus(ls, 'state'), v(lutStatus(ls, 'state')))} · LUT ${v(lutStatus(ls, 'source'))}` : ''));
  });
  sources.append(element('div', { class: 'op-row' }, element('h3', {}, 'HDR and conversion LUT'),
    select(GROUPS.map((g) => [g, spelled(g)]), state.kind, (k) => { state.kind = k; attempt(status, () => load(hv)); }, { dataset: { role: 'hdrGroup' }, 'aria-label': 'Sources shown' })),
  element('div', { class: 'op-scroll op-tall', 'aria-label': 'Sources and their HDR conversion' }, element('table', { class: 'op-table op-hdr-table' },
    element('thead', {}, element('tr', {}, ['Source', 'HDR mode', 'Used', 'LUT mode', 'LUT', 'LUT state'].map((x) => element('th', {}, x)))), element('tbody', {}, rows))));
}

/**
 * Captures the infoframe of the chosen input into slot N.
 * @param {HdrView} hv
 * @param {string} n
 */
function capture(hv, n) {
  const { live, status, state, v } = hv;
  return act(status, `Capture into slot ${n}`, async (say) => {
    const p = frame(n, `control/$input/@items/${state.captureInput}/@props/xLoadFromInput`);
    await live.set(p, false);
    await live.set(p, true);
    await live.load(frame(n, 'status'), { fresh: true });
    const r = v(frame(n, 'status/@props/loadFromInput'));
    say(r === 'ERROR_NO_VALID_INFO' ? `${sourceLabel(state.captureInput)} sends no HDR infoframe to capture.` : `Infoframe of ${sourceLabel(state.captureInput)} captured into slot ${n}.`,
      r === 'ERROR_NO_VALID_INFO' ? 'error' : 'ok');
  });
}

/** @param {HdrView} hv */
function drawLibrary(hv) {
  const { live, schema, status, state, v, frames, library } = hv;
  const F = frame;
  release(library);
  const valid = frames.filter((n) => v(F(n, 'status/@props/isValid')));
  if (!/** @type {(string | null)[]} */ (valid).includes(state.frame)) state.frame = valid[0] || frames[0];
  const n = /** @type {string} chosen just above */ (state.frame);
  library.append(element('div', { class: 'op-row' }, element('h3', {}, 'HDR infoframe library'),
    element('button', { type: 'button', class: 'op-button op-danger', dataset: { cmd: 'eraseAllFrames' },
      onclick: () => window.confirm('Erase every HDR infoframe of the library?') && act(status, 'Erase every infoframe', async (say) => { await live.set(path('hdrInfoFrame/library/$bank/control/@props/xDelete'), true); say('Every infoframe erased.', 'ok'); }) }, 'Erase all')),
  element('div', { class: 'op-row' }, element('span', {}, 'Slot'), select(frames.map((x) => [x, `${spelled(x)}${v(F(x, 'status/@props/isValid')) ? ' ●' : ''}`]), n,
    (x) => { state.frame = x; drawLibrary(hv); }, { dataset: { role: 'frameSlot' }, 'aria-label': 'Infoframe slot' })),
  element('div', { class: 'op-row' }, element('span', {}, 'Capture from'), select(labels(schema, 'DIM_INPUT').map((i) => [i, sourceLabel(i)]), state.captureInput,
    (i) => { state.captureInput = i; }, { dataset: { role: 'captureInput' }, 'aria-label': 'Input to capture from' }),
  element('button', { type: 'button', class: 'op-button', dataset: { cmd: 'capture' }, onclick: () => capture(hv, n) }, 'Capture')),
  field(live, schema, F(n, 'control/@props/label')),
  group(live, schema, 'Infoframe', F(n, 'settings'), { prefixLabel: true }),
  element('div', { class: 'op-row' },
    element('button', { type: 'button', class: 'op-button op-primary', dataset: { cmd: 'updateFrame' }, onclick: () => act(status, `Save infoframe ${n}`, async (say) => { await live.set(F(n, 'control/@props/xUpdate'), false); await live.set(F(n, 'control/@props/xUpdate'), true); say(`Infoframe ${n} saved.`, 'ok'); }) }, 'Save'),
    element('button', { type: 'button', class: 'op-button op-danger', dataset: { cmd: 'eraseFrame' }, onclick: () => act(status, `Erase infoframe ${n}`, async (say) => { await live.set(F(n, 'control/@props/xDelete'), true); say(`Infoframe ${n} erased.`, 'ok'); }) }, 'Erase'),
    element('span', { class: 'op-muted' }, v(F(n, 'status/@props/isValid')) ? (v(F(n, 'status/@props/isUsed')) ? 'in use' : 'saved') : 'empty')));
}

/** @param {HdrView} hv */
async function load(hv) {
  const nodes = hdrRows(hv.schema, hv.state.kind).flatMap((r) => /** @type {Path[]} the nodes a row has */ (r.slice(1).filter(Boolean)));
  await hv.live.loadAll([...nodes, path('hdrInfoFrame/library')]);
  drawSources(hv);
  drawLibrary(hv);
}
