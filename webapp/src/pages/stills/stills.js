// Stills: the still library as a grid of thumbnails with upload (the
// device's limits checked first), export for download and removal, and the
// 48 still slots.

import { Live, ROOT, path, under } from '../../app/live.js';
import { element, clear, redrawer } from '../../app/dom.js';
import { act, agreed, attempt, refuse } from '../../app/outcomes.js';
import { labels, field, release, format, shown } from '../../app/forms.js';
import { shownName, fileSizeText } from '../../app/labels.js';
import { sourceNames } from '../../app/names.js';
import { stillImportMessage, stillExportMessage } from '../../app/messages.js';
import { FILE_IMPORT, libraryExport, libraryImport } from '../../app/exports.js';

/**
 * @typedef {import('../../app/types.js').Path} Path
 * @typedef {import('../../app/types.js').FirstRead} FirstRead
 * @typedef {import('../../app/device-paths.js').Under} Under
 * @typedef {import('../../app/types.js').Value} Value
 * @typedef {import('../../app/types.js').SchemaTree} SchemaTree
 * @typedef {typeof import('../../app/device.js')} Device
 * @typedef {{ width: number, height: number }} PictureSize
 */

/**
 * The device's published limits of a still it takes.
 * @typedef {object} StillLimits
 * @property {string[]} [types] the file types, upper case ("PNG")
 * @property {number} [maxFileSize] bytes
 * @property {number} [maxWidth] pixels
 * @property {number} [maxHeight]
 * @property {number} [maxTotalPixel]
 */

/**
 * The page's state: what the schema lists, the operator's choices, the
 * parts of the page and the snapshots' pictures.
 * @typedef {object} StillsPage
 * @property {HTMLElement} root
 * @property {Path[]} reads what the page reads (its first reads)
 * @property {Live} live
 * @property {Device} device
 * @property {SchemaTree} schema
 * @property {string[]} slots the still slots
 * @property {string[]} inputs
 * @property {(p: Path) => Value} v a leaf's value
 * @property {string[]} library the library's numbers
 * @property {{ slot: string, snapInput: string }} state the slot chosen, the input to take a snapshot of
 * @property {(p: Path) => string} t a leaf's value as shown
 * @property {import('../../app/names.js').SourceNames} names the sources' labels
 * @property {(i: string) => string} inputText an input's name
 * @property {HTMLDivElement} status
 * @property {HTMLDivElement} drop
 * @property {HTMLDivElement} grid
 * @property {HTMLDivElement} slotPanel
 * @property {HTMLDivElement} download
 * @property {HTMLDivElement} streams
 * @property {Set<string>} noSnapshot inputs the device has no snapshot picture of
 * @property {Map<string, HTMLImageElement>} snapshotImages one picture per input, kept across redraws
 * @property {(fn: () => void) => void} later
 * @property {() => void} drawGrid
 * @property {() => void} drawDrop
 * @property {() => void} drawSlots
 * @property {() => void} drawStreams
 */

const THUMBNAILS = 'dist/storage/tmp_ram/StillLibraryThumbnails/';
const SNAPSHOTS = 'dist/storage/tmp_ram/Snapshots/Inputs/';

// How a file of each picture type the device takes begins.
/** @type {{ [type: string]: number[][] }} */
const SIGNATURES = {
  PNG: [[0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]],
  JPEG: [[0xff, 0xd8, 0xff]],
  GIF: [[0x47, 0x49, 0x46, 0x38, 0x37, 0x61], [0x47, 0x49, 0x46, 0x38, 0x39, 0x61]],
  // Classic and big TIFF, in either byte order.
  TIFF: [[0x49, 0x49, 0x2a, 0x00], [0x4d, 0x4d, 0x00, 0x2a], [0x49, 0x49, 0x2b, 0x00], [0x4d, 0x4d, 0x00, 0x2b]],
};
// A type the device also takes under another name.
/** @type {{ [type: string]: string }} */
const SAME_AS = { JPG: 'JPEG', TIF: 'TIFF' };
/** @type {(type: string) => string} */
const typeName = (type) => SAME_AS[type] || type;
// The bytes of a file's start the page looks at.
export const HEAD_BYTES = 16;

/**
 * Whether a file beginning with Head is a picture of one of Types (the
 * device reads the format from the content, not from the name); null when
 * the page knows not how some of them begin, so the device decides.
 * @param {Uint8Array} head
 * @param {string[]} types
 * @returns {boolean | null}
 */
export function beginsAsPicture(head, types) {
  if (!types.length || types.some((type) => !SIGNATURES[typeName(type)])) return null;
  return types.some((type) => SIGNATURES[typeName(type)].some((sig) => sig.length <= head.length && sig.every((b, i) => head[i] === b)));
}

/**
 * The page's own check of a file against the device's published limits;
 * an empty text when the file may be sent.
 * @param {{ name: string, size: number }} file
 * @param {StillLimits} limits
 * @param {PictureSize | null} [size] the picture's, when the browser reads it
 * @param {Uint8Array} [head] the file's first bytes
 * @returns {string}
 */
export function checkStill(file, limits, size, head) {
  const types = limits.types || [];
  const ext = (file.name.split('.').pop() || '').toUpperCase();
  if (!types.includes(ext)) return `"${file.name}" is not a picture the device takes (${types.join(', ')}).`;
  if (limits.maxFileSize && file.size > limits.maxFileSize) return `"${file.name}" is too big: ${file.size} bytes, the device takes ${limits.maxFileSize} at most.`;
  if (file.size === 0) return `"${file.name}" is empty: it holds no picture.`;
  if (head && beginsAsPicture(head, types) === false) {
    return `"${file.name}" is not a picture: it begins as none of ${[...new Set(types.map(typeName))].join(', ')} does.`;
  }
  return size ? checkSize(size, limits) : '';
}

/**
 * @param {PictureSize} size
 * @param {StillLimits} limits
 */
function checkSize(size, limits) {
  if (limits.maxWidth && size.width > limits.maxWidth) return `The picture is too wide: ${size.width} pixels, ${limits.maxWidth} at most.`;
  if (limits.maxHeight && size.height > limits.maxHeight) return `The picture is too tall: ${size.height} pixels, ${limits.maxHeight} at most.`;
  if (limits.maxTotalPixel && size.width * size.height > limits.maxTotalPixel) return `The picture has too many pixels: ${size.width * size.height}, ${limits.maxTotalPixel} at most.`;
  return '';
}

/**
 * @param {File} file
 * @returns {Promise<Uint8Array | undefined>} undefined when the browser cannot read it
 */
async function fileHead(file) {
  try {
    return new Uint8Array(await file.slice(0, HEAD_BYTES).arrayBuffer());
  } catch {
    return undefined; // the device decides
  }
}

/**
 * @param {File} file
 * @returns {Promise<PictureSize | null>}
 */
async function pictureSize(file) {
  try {
    const bitmap = await createImageBitmap(file);
    const size = { width: bitmap.width, height: bitmap.height };
    bitmap.close();
    return size;
  } catch {
    return null; // the device decides (TIFF is not read by every browser)
  }
}

/** @type {(n: string, rest: Under['$still/library/$bank/@items/#']) => Path} */
const lib = (n, rest) => under('$still/library/$bank/@items/#', [n])(rest);
/** @param {Under['$still/library/import/status/@props']} n */
const imp = (n) => path(`$still/library/import/status/@props/${n}`);
// Stream snapshots: the device's pictures of its inputs, refreshed while enabled.
/** @type {(i: string, k: Under['$input/@items/#/snapshot/@props']) => Path} */
const snapshot = (i, k) => under('$input/@items/#/snapshot/@props', [i])(k);

/**
 * @param {HTMLElement} root
 * @param {Device} device
 * @param {FirstRead[]} first the page's first reads, which are its reads
 */
export async function mountStills(root, device, first) {
  const pg = await stillsPage(root, device, first);
  listenForDrops(pg);
  refreshSnapshots(pg);
  watchStills(pg);
  await attempt(pg.status, () => loadAll(pg));
  return { live: pg.live };
}

/**
 * @param {HTMLElement} root
 * @param {Device} device
 * @param {FirstRead[]} first
 * @returns {Promise<StillsPage>}
 */
async function stillsPage(root, device, first) {
  const live = new Live(device);
  const schema = await device.schema();
  const slots = labels(schema, 'DIM_STILL');
  const inputs = labels(schema, 'DIM_INPUT');
  /** @param {Path} p */
  const v = (p) => live.value(p);
  const names = sourceNames(device, schema);
  /** @type {StillsPage} */
  const pg = {
    root, reads: first.map((p) => `${ROOT}/${p}`), live, device, schema, slots, inputs, v, names,
    library: labels(schema, 'DIM_STILL_LIBRARY'),
    state: { slot: slots[0], snapInput: inputs[0] },
    t: (p) => shown(schema, p, v(p)),
    inputText: (i) => names.name(i),
    status: element('div', { class: 'op-message', dataset: { role: 'status' } }),
    drop: element('div', { class: 'op-drop', dataset: { role: 'drop' } }),
    grid: element('div', { class: 'op-thumbs' }),
    slotPanel: element('div', { class: 'op-panel' }),
    download: element('div', { class: 'op-row' }),
    streams: element('div', { class: 'op-panel' }),
    // Inputs the device has no snapshot picture of.
    noSnapshot: new Set(),
    // One picture element per input, kept across redraws (a redraw asks for nothing).
    snapshotImages: new Map(),
    later: redrawer(),
    drawGrid: () => drawGrid(pg),
    drawDrop: () => drawDrop(pg),
    drawSlots: () => drawSlots(pg),
    drawStreams: () => drawStreams(pg),
  };
  clear(root).append(element('div', { class: 'op-page op-stills op-column' }, pg.drop, pg.status, pg.download,
    element('div', { class: 'op-split op-split-wide' }, element('div', { class: 'op-panel op-scroll op-tall', 'aria-label': 'Still library' }, element('div', { class: 'op-row' }, element('h3', {}, 'Still library'),
      element('button', { type: 'button', class: 'op-button op-danger', dataset: { cmd: 'eraseAll' }, onclick: () => eraseAll(pg) }, 'Erase all stills')), pg.grid), pg.slotPanel), pg.streams));
  return pg;
}

/**
 * @param {StillsPage} pg
 * @returns {StillLimits}
 */
function limitsOf(pg) {
  const { v } = pg;
  return { types: v(imp('fileTypeValidity')) || [], maxFileSize: v(imp('maxFileSize')), maxWidth: v(imp('maxWidth')),
    maxHeight: v(imp('maxHeight')), maxTotalPixel: v(imp('maxTotalPixel')) };
}

/** @param {StillsPage} pg */
function drawDrop(pg) {
  const input = element('input', { type: 'file', accept: (limitsOf(pg).types || []).map((type) => '.' + type.toLowerCase()).join(','), dataset: { role: 'file' },
    onchange: () => { const files = /** @type {FileList} a file input's */ (input.files); if (files[0]) upload(pg, files[0]); } });
  const l = limitsOf(pg);
  clear(pg.drop).append(element('label', {}, element('b', {}, 'Add a still: '), 'drop a picture here or choose one ', input),
    element('div', { class: 'op-muted' }, `${(l.types || []).join(', ')} · at most ${Math.round((l.maxFileSize || 0) / 1048576)} MiB, ${l.maxWidth} × ${l.maxHeight} px and ${((l.maxTotalPixel || 0) / 1e6).toFixed(1)} million pixels`),
    element('div', { class: 'op-muted' }, 'A layer shows a still slot, not the library: put a still in a slot (its card\'s "Show in slot"), then choose that slot as the layer\'s source.'));
}

/**
 * A picture dropped on the drop area is sent as a file chosen there is.
 * @param {StillsPage} pg
 */
function listenForDrops(pg) {
  const { drop } = pg;
  drop.addEventListener('dragover', (e) => { e.preventDefault(); drop.classList.add('op-over'); });
  drop.addEventListener('dragleave', () => drop.classList.remove('op-over'));
  drop.addEventListener('drop', (e) => {
    e.preventDefault();
    drop.classList.remove('op-over');
    const file = /** @type {DataTransfer} a drop's */ (e.dataTransfer).files[0];
    if (file) upload(pg, file);
  });
}

/**
 * @param {StillsPage} pg
 * @param {File} file
 */
async function upload(pg, file) {
  const { live, device, status } = pg;
  // What is no picture is not handed to the browser's decoder nor sent.
  const head = await fileHead(file);
  const limits = limitsOf(pg);
  const refused = checkStill(file, limits, head && beginsAsPicture(head, limits.types || []) === false ? null : await pictureSize(file), head);
  const name = `Import of ${file.name}`;
  // Marked for the tests: the page's own check refused it, or the device's status.
  delete status.dataset.result;
  if (refused) { refuse(status, name, refused, { kin: FILE_IMPORT }); status.dataset.refused = 'page'; return; }
  delete status.dataset.refused;
  const result = await act(status, name, (say) => libraryImport(live, device, { kind: 'still', file, base: path('$still/library/import'), stateLeaf: 'status', words: stillImportMessage, say }), { kin: FILE_IMPORT });
  if (result !== undefined) status.dataset.result = String(result);
}

/** @param {StillsPage} pg */
function drawGrid(pg) {
  const { v, download } = pg;
  const cards = pg.library.filter((n) => v(lib(n, 'status/@props/isValid'))).map((n) => stillCard(pg, n));
  clear(pg.grid).append(...(cards.length ? cards : [element('p', { class: 'op-empty' }, 'The library holds no still.')]));
  // A download offered for a still since erased goes away with it.
  const link = download.querySelector('a');
  if (link && !v(lib(/** @type {string} the export's link has it */ (link.dataset.still), 'status/@props/isValid'))) clear(download);
}

/**
 * The card of library still N: its thumbnail, name, size and requests.
 * @param {StillsPage} pg
 * @param {string} n
 */
function stillCard(pg, n) {
  const { state } = pg;
  /** @param {Under['$still/library/$bank/@items/#/status/@props']} k */
  const st = (k) => pg.v(under('$still/library/$bank/@items/#/status/@props', [n])(k));
  const img = element('img', { src: pg.device.fileUrl(THUMBNAILS + n + '.png') + '?v=' + (st('newSnaphot') || 0), alt: st('fileName') || '', loading: 'lazy' });
  return element('div', { class: 'op-thumb', dataset: { still: n } }, img,
    element('div', { class: 'op-thumb-name', title: st('fileName') }, `${n} · ${shownName(st('fileName'))}`),
    element('div', { class: 'op-muted' }, `${st('width')} × ${st('height')} px · ${fileSizeText(st('fileSize'))} · ${pg.t(lib(n, 'status/@props/capability'))}${st('isUsed') ? ' · in use' : ''}`),
    element('div', { class: 'op-row' },
      element('button', { type: 'button', class: 'op-button', dataset: { cmd: 'toSlot' }, onclick: () => showInSlot(pg, n, state.slot) }, `Show in slot ${state.slot}`),
      element('button', { type: 'button', class: 'op-button', dataset: { cmd: 'export' }, onclick: () => exportStill(pg, n) }, 'Export'),
      element('button', { type: 'button', class: 'op-button op-danger', dataset: { cmd: 'erase' }, onclick: () => erase(pg, n) }, 'Erase')));
}

/**
 * Library still N shown by still slot Slot (a picture slot): what a layer
 * takes as its source.
 * @param {StillsPage} pg
 * @param {string} n
 * @param {string} slot
 */
async function showInSlot(pg, n, slot) {
  const { live, status } = pg;
  await act(status, `Still ${n} into still slot ${slot}`, async (say) => {
    /** @param {Under['$still/@items/#/control/@props']} rest */
    const s = (rest) => under('$still/@items/#/control/@props', [slot])(rest);
    await live.set(s('source'), Number(n));
    if (pg.v(s('mode')) !== 'IMAGE') await live.set(s('mode'), 'IMAGE');
    say(`Still ${n} in still slot ${slot}: a layer shows it with the source "Still ${slot}".`, 'ok');
  });
}

/**
 * @param {StillsPage} pg
 * @param {string} n
 */
async function exportStill(pg, n) {
  const { live, device, status, download } = pg;
  await act(status, `Export of still ${n}`, (say) => libraryExport(live, device, { base: path('$still/library/export'), stateLeaf: 'status', slot: Number(n), words: stillExportMessage, say, download, dataset: { still: n } }));
}

/**
 * @param {StillsPage} pg
 * @param {string} n
 */
async function erase(pg, n) {
  const { status } = pg;
  if (!agreed(status, `Erase still ${n} (${pg.v(lib(n, 'status/@props/fileName'))})?`, `Nothing erased: still ${n} stays.`)) return;
  await act(status, `Erase still ${n}`, async (say) => { await pg.live.set(lib(n, 'control/@props/xDelete'), true); say(`Still ${n} erased.`, 'ok'); });
}

/** @param {StillsPage} pg */
async function eraseAll(pg) {
  const { status } = pg;
  if (!agreed(status, 'Erase every still of the library?', 'Nothing erased: the library stays as it is.')) return;
  await act(status, 'Erase every still', async (say) => { await pg.live.set(path('$still/library/$bank/control/@props/xDelete'), true); say('Every still erased.', 'ok'); });
}

/** @type {(n: string, rest: Under['$still/@items/#']) => Path} */
const stillSlot = (n, rest) => under('$still/@items/#', [n])(rest);

/** @param {StillsPage} pg */
function drawSlots(pg) {
  const { slotPanel, state, v, live, schema } = pg;
  release(slotPanel);
  const s = stillSlot;
  const n = state.slot;
  slotPanel.append(element('h3', {}, 'Still slots'),
    element('div', { class: 'op-scroll', tabindex: 0, role: 'region', 'aria-label': 'Still slots' },
      element('table', { class: 'op-table' }, element('thead', {}, element('tr', {}, ['Slot', 'Label', 'Mode', 'Content', 'Size', 'On air'].map((x) => element('th', {}, x)))), element('tbody', {}, slotRows(pg)))),
    element('h3', {}, `Slot ${n}`),
    .../** @type {const} */ (['label', 'mode', 'source', 'timer', 'rescale']).map((k) => field(live, schema, s(n, `control/@props/${k}`))),
    element('div', { class: 'op-row' },
      pg.names.menu(pg.inputs, state.snapInput, (i) => { state.snapInput = i; }, { dataset: { role: 'snapshotInput' }, 'aria-label': 'Input to take a snapshot of' }),
      element('button', { type: 'button', class: 'op-button', dataset: { cmd: 'snapshot' }, onclick: () => snapshotIntoSlot(pg, state.snapInput, n) },
        'Snapshot into this slot')),
    element('div', { class: 'op-muted' }, `Slot format ${format(v(s(n, 'status/@props/formatWidth')))} × ${format(v(s(n, 'status/@props/formatHeight')))} px` +
      `${v(s(n, 'status/@props/outOfCapability')) ? ' · out of capability' : ''}${v(s(n, 'status/@props/isRescaled')) ? ' · rescaled' : ''}`));
}

/** @param {StillsPage} pg */
function slotRows(pg) {
  const { state, v, t } = pg;
  const s = stillSlot;
  return pg.slots.map((n) => {
    /** @param {Under['$still/@items/#/status/@props']} k */
    const st = (k) => v(under('$still/@items/#/status/@props', [n])(k));
    return element('tr', { class: n === state.slot ? 'op-active' : '', dataset: { slot: n }, onclick: () => { state.slot = n; drawSlots(pg); drawGrid(pg); } },
      element('td', {}, n), element('td', {}, v(s(n, 'control/@props/label')) || ''), element('td', {}, t(s(n, 'control/@props/mode'))),
      element('td', {}, slotContent(pg, n)),
      element('td', { class: st('isValid') ? 'op-ok-text' : '' }, st('isValid') ? `${st('imageWidth')} × ${st('imageHeight')} px` : '—'),
      element('td', {}, [st('isOnProgram') ? 'PGM' : '', st('isOnPreview') ? 'PVW' : ''].filter(Boolean).join(' ')));
  });
}

/**
 * @param {StillsPage} pg
 * @param {string} n
 */
function slotContent(pg, n) {
  /** @param {Under['$still/@items/#/control/@props']} rest */
  const s = (rest) => pg.v(under('$still/@items/#/control/@props', [n])(rest));
  if (s('mode') === 'IMAGE') return `library still ${s('source')}`;
  if (s('mode') === 'TIMER') return pg.t(path(`$still/@items/${n}/control/@props/timer`));
  return '';
}

/**
 * The input's stream snapshot imported into a free library number through
 * the device's still import, then shown by the still slot.
 * @param {StillsPage} pg
 * @param {string} i the input
 * @param {string} n the still slot
 */
async function snapshotIntoSlot(pg, i, n) {
  const { live, device, status, inputText } = pg;
  await act(status, `Snapshot into still slot ${n}`, async (say) => {
    const free = pg.library.find((k) => !pg.v(lib(k, 'status/@props/isValid')));
    if (!free) throw new Error('The still library is full (200 stills): erase one first.');
    const res = await fetch(device.fileUrl(`${SNAPSHOTS}${i}.png`), { cache: 'no-store' });
    if (!res.ok) throw new Error(`${inputText(i)} has no snapshot picture: turn its snapshot on first.`);
    const file = new File([await res.blob()], `snapshot-${i}.png`, { type: 'image/png' });
    const result = await libraryImport(live, device, { kind: 'still', file, base: path('$still/library/import'), stateLeaf: 'status', words: stillImportMessage, say, slot: Number(free) });
    if (result !== 'FINISH') return;
    /** @param {Under['$still/@items/#/control/@props']} rest */
    const s = (rest) => under('$still/@items/#/control/@props', [n])(rest);
    await live.set(s('source'), Number(free));
    await live.set(s('mode'), 'IMAGE');
    say(`Snapshot of ${inputText(i)} in still slot ${n} (library still ${free}).`, 'ok');
  }, { kin: FILE_IMPORT });
}

/**
 * @param {StillsPage} pg
 * @param {string} i
 * @returns {HTMLImageElement}
 */
function snapshotImage(pg, i) {
  const { snapshotImages } = pg;
  if (!snapshotImages.has(i)) {
    snapshotImages.set(i, element('img', {
      src: pg.device.fileUrl(`${SNAPSHOTS}${i}.png`) + '?t=' + Date.now(), alt: `Snapshot of ${pg.inputText(i)}`,
      onerror: () => { pg.noSnapshot.add(i); snapshotImages.delete(i); pg.later(pg.drawStreams); },
      onload: (/** @type {Event} */ e) => {
        const img = /** @type {HTMLImageElement} */ (e.target);
        img.dataset.loaded = String(Number(img.dataset.loaded || 0) + 1);
      },
    }));
  }
  return /** @type {HTMLImageElement} */ (snapshotImages.get(i));
}

/** @param {StillsPage} pg */
function drawStreams(pg) {
  const { streams, v } = pg;
  release(streams);
  streams.append(element('h3', {}, 'Stream snapshots'), element('div', { class: 'op-thumbs op-snapshots' }, pg.inputs.map((i) => {
    const on = v(snapshot(i, 'enable'));
    // A picture the device has not made is asked for once, not again
    // until its snapshot is switched on anew.
    const available = v(path(`$input/@items/${i}/status/@props/isAvailable`));
    let img;
    if (!on) img = element('div', { class: 'op-empty op-snapshot-off' }, 'off');
    // An input the device does not have makes no picture: none is asked
    // for, nor before the page knows whether the device has it.
    else if (available === undefined) img = element('div', { class: 'op-empty op-snapshot-off' }, '…');
    else if (available === false) img = element('div', { class: 'op-empty op-snapshot-off' }, 'no input');
    else if (pg.noSnapshot.has(i)) img = element('div', { class: 'op-empty op-snapshot-off', dataset: { missing: 'true' } }, 'no picture');
    else img = snapshotImage(pg, i);
    return element('div', { class: 'op-thumb', dataset: { input: i } }, img,
      element('div', { class: 'op-row' }, element('b', { class: 'op-thumb-name', title: pg.inputText(i) }, pg.inputText(i)), field(pg.live, pg.schema, snapshot(i, 'enable'), { label: 'on' })));
  })));
}

/**
 * The snapshots shown are asked for anew every two seconds while the page is shown.
 * @param {StillsPage} pg
 */
function refreshSnapshots(pg) {
  const { root, streams, device } = pg;
  const snapshotTimer = setInterval(() => {
    if (!root.isConnected) { clearInterval(snapshotTimer); return; }
    if (root.offsetParent === null) return; // the page is hidden
    // Only pictures that came are asked for anew: a first request still on
    // its way, or answered that there is none, is not repeated.
    /** @type {NodeListOf<HTMLImageElement>} */ (streams.querySelectorAll('.op-thumb[data-input] img[data-loaded]')).forEach((img) => {
      const card = /** @type {HTMLElement} the picture's card */ (img.closest('[data-input]'));
      img.src = device.fileUrl(`${SNAPSHOTS}${card.dataset.input}.png`) + '?t=' + Date.now();
    });
  }, 2000);
}

/** @param {StillsPage} pg */
async function loadAll(pg) {
  // Every input in one answer: their labels, snapshots and states are in it.
  await pg.live.loadAll(pg.reads);
  await pg.names.ready();
  drawDrop(pg);
  drawGrid(pg);
  drawSlots(pg);
  drawStreams(pg);
}

/**
 * The device's changes redraw what they touch.
 * @param {StillsPage} pg
 */
function watchStills(pg) {
  const { live, later } = pg;
  live.watch(path('$still/library/$bank'), () => later(pg.drawGrid));
  live.watch(path('$still/library/import/status'), () => later(pg.drawDrop));
  live.watch(path('$still/@items'), () => later(pg.drawSlots));
  // An input's new label: the snapshot menu and the snapshots name it so.
  pg.names.onChange(() => { pg.names.relabel(pg.slotPanel); later(pg.drawStreams); });
  live.watch(path('$input'), (p) => {
    if (!p.includes('/snapshot/')) return;
    const m = /\$input\/@items\/([^/]+)\/snapshot\/@props\/enable$/.exec(p);
    if (m) { pg.noSnapshot.delete(m[1]); pg.snapshotImages.delete(m[1]); }
    later(pg.drawStreams);
  });
  live.listen([path('$still'), path('$input')], () => attempt(pg.status, () => loadAll(pg)));
}
