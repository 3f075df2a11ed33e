// LUTs: the conversion, correction and keyer LUT libraries as tables
// (label, file, colour spaces, use, hash), upload of a .cube with its
// colour spaces and label, export for download, removal of one or all.

import { Live, path } from '../../app/live.js';
import { element, clear, redrawer } from '../../app/dom.js';
import { act, agreed, attempt, refuse } from '../../app/outcomes.js';
import { labels, field, release, leavesUnder, shown } from '../../app/forms.js';
import { FILE_IMPORT, libraryExport, libraryImport } from '../../app/exports.js';
import { shownName, fileSizeText } from '../../app/labels.js';
import { mountHdr } from './hdr.js';

/**
 * @typedef {import('../../app/types.js').Path} Path
 * @typedef {import('../../app/types.js').Value} Value
 * @typedef {import('../../app/types.js').SchemaTree} SchemaTree
 * @typedef {typeof import('../../app/device.js')} Device
 * @typedef {import('./hdr.js').HdrHandle} HdrHandle
 * @typedef {{ id: string, title: string, dim: string }} Library a LUT library: its node, title and dimension
 * @typedef {{ [status: string]: [string, string] }} Messages a status's text and tone
 */

/**
 * The page's state: the library shown (or 'hdr'), the parts of the page and
 * the HDR view while it is shown.
 * @typedef {import('../../app/device-paths.js').Under} Under
 * @typedef {Extract<Under['lutLibraries/conversion'], Extract<Under['lutLibraries/correction'],
 *   Under['lutLibraries/crematte3d']>>} LibraryRest a path under any of the libraries
 * @typedef {Extract<Under['lutLibraries/conversion/$bank/@items/#/status/@props'],
 *   Extract<Under['lutLibraries/correction/$bank/@items/#/status/@props'],
 *   Under['lutLibraries/crematte3d/$bank/@items/#/status/@props']>>} LutStatusLeaf a LUT's status in any library
 * @typedef {object} LutsPage
 * @property {Live} live
 * @property {Device} device
 * @property {SchemaTree} schema
 * @property {{ lib: string }} state
 * @property {(p: Path) => Value} v a leaf's value
 * @property {(rest: LibraryRest) => Path} L a path under the library shown
 * @property {HTMLDivElement} status
 * @property {HTMLDivElement} tabs
 * @property {HTMLDivElement} body
 * @property {HTMLDivElement} download
 * @property {HdrHandle | null} hdr
 * @property {(fn: () => void) => void} later
 * @property {() => void} draw
 * @property {{ key: string, library: HTMLElement, add: HTMLElement } | null} parts the library shown and its upload panel (key: what the panel was made from)
 */

/** @type {Library[]} */
export const LIBRARIES = [
  { id: 'conversion', title: 'Conversion', dim: 'DIM_LUT_CONV_LIBRARY' },
  { id: 'correction', title: 'Correction', dim: 'DIM_LUT_CORR_LIBRARY' },
  { id: 'crematte3d', title: 'Keyer (3D matte)', dim: 'DIM_LUT_KEYER_LIBRARY' },
];

/** @type {Messages} */
const IMPORT = {
  IN_TRANSITION: ['Importing the LUT…', 'info'],
  FINISH: ['LUT imported.', 'ok'],
  ERROR_NO_SLOT_AVAILABLE: ['Import failed: the library is full.', 'error'],
  ERROR_NO_FILE: ['Import failed: the device finds no file at that path.', 'error'],
  ERROR_SIZE_MAX: ['Import failed: the file is too big.', 'error'],
  ERROR_NO_FREE_SPACE: ['Import failed: not enough free space on the device.', 'error'],
  ERROR_INCORRECT_FORMAT: ['Import failed: this is not a LUT format the device reads.', 'error'],
  ERROR_CORRUPTED_FILE: ['Import failed: the LUT file is damaged.', 'error'],
};
/** @type {Messages} */
const EXPORT = {
  IN_TRANSITION: ['Exporting the LUT…', 'info'],
  FINISH: ['LUT exported.', 'ok'],
  ERROR_NO_FILE: ['Export failed: that slot holds no LUT.', 'error'],
  ERROR_INVALID_PATH: ['Export failed: the destination folder does not exist.', 'error'],
  ERROR_NO_FREE_SPACE: ['Export failed: not enough free space on the device.', 'error'],
  ERROR_COPY: ['Export failed: the file could not be written.', 'error'],
};
/** @type {(table: Messages, s: Value) => [string, string]} */
const said = (table, s) => table[s] || [String(s), 'info'];


/**
 * An empty text when File may be sent to a library with these limits.
 * @param {{ name: string, size: number }} file
 * @param {string[]} types the file types, upper case ("CUBE"); any when empty
 * @param {number | undefined} maxFileSize bytes
 * @returns {string}
 */
export function checkLut(file, types, maxFileSize) {
  const ext = (file.name.split('.').pop() || '').toUpperCase();
  if (types.length && !types.includes(ext)) return `"${file.name}" is not a LUT file the device takes (${types.join(', ')}).`;
  if (maxFileSize && file.size > maxFileSize) return `"${file.name}" is too big: ${file.size} bytes, the device takes ${maxFileSize} at most.`;
  return '';
}

const TABS = [...LIBRARIES, { id: 'hdr', title: 'HDR' }];

/**
 * @param {HTMLElement} root
 * @param {Device} device
 */
export async function mountLuts(root, device) {
  const pg = await lutsPage(root, device);
  const { state, status } = pg;
  watchLuts(pg);
  drawTabs(pg);
  await attempt(status, () => loadAll(pg));
  return {
    live: pg.live,
    /** @param {string} rest */
    async show(rest) {
      const lib = TABS.find((l) => l.id === rest.split('/')[0]);
      if (lib && lib.id !== state.lib) { state.lib = lib.id; drawTabs(pg); await attempt(status, () => loadAll(pg)); }
    },
  };
}

/**
 * @param {HTMLElement} root
 * @param {Device} device
 * @returns {Promise<LutsPage>}
 */
async function lutsPage(root, device) {
  const live = new Live(device);
  const schema = await device.schema();
  const state = { lib: LIBRARIES[0].id };
  /** @type {LutsPage} */
  const pg = {
    live, device, schema, state,
    v: (p) => live.value(p),
    L: (rest) => `${path('lutLibraries')}/${state.lib}/${rest}`,
    status: element('div', { class: 'op-message', dataset: { role: 'status' } }),
    tabs: element('div', { class: 'op-row op-tabs' }),
    body: element('div', { class: 'op-column' }),
    download: element('div', { class: 'op-row' }),
    hdr: null,
    parts: null,
    later: redrawer(),
    draw: () => draw(pg),
  };
  clear(root).append(element('div', { class: 'op-page op-column' }, pg.tabs, pg.status, pg.download, pg.body));
  return pg;
}

/**
 * The library shown (not the HDR tab).
 * @param {LutsPage} pg
 */
const libraryOf = (pg) => /** @type {Library} drawn on a library's tab only */ (LIBRARIES.find((l) => l.id === pg.state.lib));
/** @param {LutsPage} pg */
const items = (pg) => labels(pg.schema, libraryOf(pg).dim);
/** @param {LutsPage} pg */
const spaceLeaves = (pg) => leavesUnder(pg.schema, pg.L(`$bank/@items/${items(pg)[0]}/status/@props`))
  .map((l) => l.name).filter((n) => /ColorSpace|HdrType|NitLevel|colorSpace/.test(n));
/** @param {LutsPage} pg */
const isHdr = (pg) => pg.state.lib === 'hdr';

/** @param {LutsPage} pg */
function drawTabs(pg) {
  const { state } = pg;
  clear(pg.tabs).append(...TABS.map((l) => element('button', { type: 'button', class: 'op-button' + (l.id === state.lib ? ' op-primary' : ''), dataset: { lib: l.id },
    onclick: () => { state.lib = l.id; clear(pg.download); drawTabs(pg); attempt(pg.status, () => loadAll(pg)); } }, l.title)));
}

/** @param {LutsPage} pg */
function draw(pg) {
  // A drawing asked for before the HDR tab was chosen draws nothing.
  if (isHdr(pg)) return;
  const valid = items(pg).filter((n) => pg.v(pg.L(`$bank/@items/${n}/status/@props/isValid`)));
  const library = libraryPanel(pg, valid);
  const { parts } = pg;
  // A change of the library redraws its table only: the upload panel keeps
  // the file chosen and the settings being typed, unless the library or the
  // files it takes changed.
  const { types, max } = uploadLimits(pg);
  const key = JSON.stringify([pg.state.lib, types, max]);
  if (parts && parts.key === key && parts.library.isConnected && parts.add.isConnected) {
    parts.library.replaceWith(library);
    parts.library = library;
    return;
  }
  release(pg.body);
  const add = addPanel(pg, types, max);
  pg.body.append(library, add);
  pg.parts = { key, library, add };
}

/**
 * The library's LUTs as a table, with their export and removal.
 * @param {LutsPage} pg
 * @param {string[]} valid the slots that hold a LUT
 */
function libraryPanel(pg, valid) {
  const { v, L, schema } = pg;
  const spaces = spaceLeaves(pg);
  /** @type {(n: string, k: LutStatusLeaf) => Path} */
  const leaf = (n, k) => L(`$bank/@items/${n}/status/@props/${k}`);
  // The space leaves the schema gives.
  /** @type {(n: string, k: string) => Path} */
  const space = (n, k) => `${L(`$bank/@items/${n}/status/@props`)}/${k}`;
  /** @type {(keys: string[], n: string) => string} */
  const side = (keys, n) => keys.map((k) => shown(schema, space(n, k), v(space(n, k)))).join(' · ');
  const rows = valid.map((n) => {
    /** @param {LutStatusLeaf} k */
    const st = (k) => v(leaf(n, k));
    return element('tr', { dataset: { slot: n } }, element('td', {}, n),
      element('td', { class: 'op-label' }, v(L(`$bank/@items/${n}/control/@props/label`)) || ''), element('td', { class: 'op-label', title: st('fileName') }, shownName(st('fileName'))),
      element('td', {}, side(spaces.filter((k) => !k.startsWith('to')), n)), element('td', {}, side(spaces.filter((k) => k.startsWith('to')), n)),
      element('td', {}, st('isUsed') ? 'in use' : ''), element('td', { title: st('hashName') || '' }, String(st('hashName') || '').slice(0, 8)),
      element('td', {}, fileSizeText(st('fileSize'))),
      element('td', {}, element('button', { type: 'button', class: 'op-button', dataset: { cmd: 'export' }, onclick: () => exportLut(pg, n) }, 'Export'),
        element('button', { type: 'button', class: 'op-button op-danger', dataset: { cmd: 'remove' }, onclick: () => remove(pg, n) }, 'Remove')));
  });
  return element('div', { class: 'op-panel' }, element('div', { class: 'op-row' }, element('h3', {}, `${libraryOf(pg).title} library`),
    element('span', { class: 'op-muted' }, `${valid.length} of ${items(pg).length} slots used`),
    element('button', { type: 'button', class: 'op-button op-danger', dataset: { cmd: 'removeAll' }, onclick: () => removeAll(pg) }, 'Remove all')),
  element('div', { class: 'op-scroll', 'aria-label': `${libraryOf(pg).title} library` }, valid.length ? element('table', { class: 'op-table op-lut-table' },
    element('thead', {}, element('tr', {}, ['Slot', 'Label', 'File', spaces.length > 1 ? 'From' : 'Colour space', spaces.length > 1 ? 'To' : '', 'Use', 'Hash', 'Size', 'Actions'].map((x) => element('th', {}, x)))), element('tbody', {}, rows))
    : element('p', { class: 'op-empty', dataset: { role: 'emptyLibrary' } }, 'This library holds no LUT of your own yet: add one below. ' +
      'The 68 factory LUTs (conversions between SDR, HDR10 and HLG) are built into the device: it chooses them itself for the HDR conversions of the inputs, outputs and still slots (HDR tab).')));
}

/**
 * The files the library shown takes: their types and largest size.
 * @param {LutsPage} pg
 * @returns {{ types: string[], max: Value }}
 */
function uploadLimits(pg) {
  return { types: pg.v(pg.L('import/status/@props/fileTypeValidity')) || [], max: pg.v(pg.L('import/status/@props/maxFileSize')) };
}

/**
 * The upload of a LUT file with the import's settings.
 * @param {LutsPage} pg
 * @param {string[]} types the file types the library takes
 * @param {Value} max its largest file, in bytes
 */
function addPanel(pg, types, max) {
  const { L, live, schema, status } = pg;
  // The import's settings the schema gives.
  /** @param {string} k */
  const cmd = (k) => `${L('import/cmd/@props')}/${k}`;
  const file = element('input', { type: 'file', dataset: { role: 'lutFile' }, 'aria-label': 'LUT file to add', accept: types.map((t) => '.' + t.toLowerCase()).join(',') });
  const importFields = leavesUnder(schema, L('import/cmd/@props')).map((l) => l.name).filter((k) => !['path', 'xRequest', 'slot'].includes(k));
  return element('div', { class: 'op-panel' }, element('h3', {}, 'Add a LUT'),
    element('div', { class: 'op-muted' }, `${types.join(', ') || 'any file'} · at most ${Math.round((max || 0) / 1024)} KiB`),
    element('div', { class: 'op-form-grid' }, importFields.map((k) => field(live, schema, cmd(k)))),
    element('div', { class: 'op-row' }, file, element('button', { type: 'button', class: 'op-button op-primary', dataset: { cmd: 'import' },
      onclick: (/** @type {MouseEvent} */ e) => {
        const button = /** @type {HTMLButtonElement} */ (e.currentTarget);
        const chosen = /** @type {FileList} a file input's */ (file.files)[0];
        if (!chosen) { refuse(status, 'Upload', 'Choose a LUT file first.', { kin: FILE_IMPORT }); return; }
        // One upload at a time: a click while one runs starts none.
        if (button.getAttribute('aria-busy') === 'true') return;
        button.setAttribute('aria-busy', 'true');
        upload(pg, chosen, types, max).finally(() => button.removeAttribute('aria-busy'));
      } }, 'Upload')));
}

/**
 * @param {LutsPage} pg
 * @param {File} file
 * @param {string[]} types
 * @param {number | undefined} max
 */
async function upload(pg, file, types, max) {
  const { live, device, status } = pg;
  const refused = checkLut(file, types, max);
  const name = `Upload of ${file.name}`;
  // Marked for the tests: the page's own check refused it, or the device's status.
  delete status.dataset.result;
  if (refused) { refuse(status, name, refused, { kin: FILE_IMPORT }); status.dataset.refused = 'page'; return; }
  delete status.dataset.refused;
  const result = await act(status, name, (say) => libraryImport(live, device, { kind: 'lut', file, base: pg.L('import'), stateLeaf: 'state', words: (r) => said(IMPORT, r), say }), { kin: FILE_IMPORT });
  if (result !== undefined) status.dataset.result = String(result);
}

/**
 * @param {LutsPage} pg
 * @param {string} n
 */
async function exportLut(pg, n) {
  const { live, device, status, download } = pg;
  await act(status, `Export of LUT ${n}`, (say) => libraryExport(live, device, { base: pg.L('export'), stateLeaf: 'state', slot: n, words: (r) => said(EXPORT, r), say, download, dataset: { slot: n } }));
}

/**
 * @param {LutsPage} pg
 * @param {string} n
 */
async function remove(pg, n) {
  const { status } = pg;
  if (!agreed(status, `Remove LUT ${n}?`, `Nothing removed: LUT ${n} stays.`)) return;
  await act(status, `Remove LUT ${n}`, async (say) => { await pg.live.set(pg.L(`$bank/@items/${n}/control/@props/xDelete`), true); say(`LUT ${n} removed.`, 'ok'); });
}

/** @param {LutsPage} pg */
async function removeAll(pg) {
  const { status } = pg;
  if (!agreed(status, 'Remove every LUT of this library?', 'Nothing removed: the library stays as it is.')) return;
  await act(status, 'Remove every LUT', async (say) => { await pg.live.set(pg.L('$bank/control/@props/xDelete'), true); say('Every LUT removed.', 'ok'); });
}

/** @param {LutsPage} pg */
async function loadAll(pg) {
  const { live, L } = pg;
  if (isHdr(pg)) {
    pg.hdr = mountHdr(pg.body, { live, schema: pg.schema, status: pg.status });
    await pg.hdr.load();
    return;
  }
  pg.hdr = null;
  await live.loadAll([L('$bank'), L('import'), L('export')]);
  draw(pg);
}

/**
 * The device's changes redraw the library or the HDR view shown.
 * @param {LutsPage} pg
 */
function watchLuts(pg) {
  const { live, later } = pg;
  live.watch(path('lutLibraries'), (p) => { if (!isHdr(pg) && p.startsWith(pg.L('$bank'))) later(pg.draw); });
  /** @param {Path} p */
  const hdrChange = (p) => { if (pg.hdr && (p.includes('/hdr/') || p.includes('/conversionLut/'))) later(pg.hdr.drawSources); };
  for (const branch of [path('$input'), path('$output'), path('$still')]) live.watch(branch, hdrChange);
  live.watch(path('hdrInfoFrame'), () => { if (pg.hdr) later(pg.hdr.drawLibrary); });
  live.listen([path('lutLibraries'), path('hdrInfoFrame'), path('$input'), path('$output'), path('$still')], () => attempt(pg.status, () => loadAll(pg)));
}
