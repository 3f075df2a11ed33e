// Multiviewer: the widgets of each multiviewer output drawn on its canvas,
// edited by form or by dragging, with the sources the device offers.

import { Live, path, under } from '../../app/live.js';
import { element, clear, select, redrawer } from '../../app/dom.js';
import { act, attempt } from '../../app/outcomes.js';
import { CanvasView, sourceColor, renewWhileRunning } from '../../app/canvas.js';
import { allowTimerPictures } from '../../app/pictures.js';
import { pictureOf, picturePaths } from '../../app/show.js';
import { sourceNames } from '../../app/names.js';
import { labels, literals, field, release, format, shown } from '../../app/forms.js';

/**
 * @typedef {import('../../app/types.js').Path} Path
 * @typedef {import('../../app/device-paths.js').Under} Under
 * @typedef {Under['$monitoring/@items/#/layout/$widget/@items/#/control/@props']} WidgetLeaf
 * @typedef {import('../../app/types.js').Value} Value
 * @typedef {import('../../app/types.js').SchemaTree} SchemaTree
 * @typedef {import('../../app/canvas.js').Rect} Rect
 * @typedef {import('../../app/canvas.js').RectId} RectId
 * @typedef {import('../../app/show.js').Box} Box
 * @typedef {typeof import('../../app/device.js')} Device
 * @typedef {{ output: string, widget: string | null }} MultiviewerState the output shown, the widget chosen
 */

// A widget's settings the panel shows, with their labels.
/** @type {[WidgetLeaf, string?][]} */
const WIDGET_FIELDS = [['enable', 'Shown'], ['displayOsd', 'Label'], ['posH'], ['posV'], ['sizeH'], ['sizeV']];

/**
 * The page's state: what the schema lists, the operator's choices and the
 * parts of the page.
 * @typedef {object} MultiviewerPage
 * @property {Live} live
 * @property {Device} device
 * @property {SchemaTree} schema
 * @property {string[]} outputs
 * @property {MultiviewerState} state
 * @property {(p: Path) => Value} v a leaf's value
 * @property {(rest: Under['$monitoring/@items/#']) => Path} mon a path under the output shown
 * @property {(w: string, rest: Under['$monitoring/@items/#/layout/$widget/@items/#']) => Path} wid a path under a widget of the output shown
 * @property {string[]} widgets
 * @property {(p: Path) => string} t a leaf's value as shown
 * @property {import('../../app/names.js').SourceNames} names the sources' labels
 * @property {(s: Value) => string} sourceName
 * @property {string[]} sources the literals a widget's source takes
 * @property {HTMLDivElement} status
 * @property {HTMLDivElement} picker
 * @property {HTMLDivElement} info
 * @property {CanvasView} view
 * @property {HTMLDivElement} editor
 * @property {HTMLDivElement} avail
 * @property {(fn: () => void) => void} later
 * @property {() => void} drawCanvas
 * @property {() => void} drawSources
 */

// A widget as the operator counts them, from 1.
/** @param {string} id */
export const widgetNumber = (id) => String(Number(id) + 1);

/**
 * @param {HTMLElement} root
 * @param {Device} device
 * @param {{ output?: string }} [options] the output shown first
 */
export async function mountMultiviewer(root, device, options = {}) {
  const pg = await multiviewerPage(root, device, options);
  watchMultiviewer(pg);
  await reload(pg);
  // A widget may show a timer: the device paints its pictures once asked.
  attempt(null, () => allowTimerPictures(device));
  renewWhileRunning(root, [pg.view], () => pg.later(pg.drawCanvas));
  return { live: pg.live, state: pg.state, choose: (/** @type {string | null} */ id) => choose(pg, id) };
}

/**
 * @param {HTMLElement} root
 * @param {Device} device
 * @param {{ output?: string }} options
 * @returns {Promise<MultiviewerPage>}
 */
async function multiviewerPage(root, device, options) {
  const live = new Live(device);
  const schema = await device.schema();
  const outputs = labels(schema, 'DIM_MOC_OUTPUT');
  const names = sourceNames(device, schema);
  /** @type {MultiviewerState} */
  const state = { output: options.output || outputs[0], widget: null };
  /** @param {Path} p */
  const v = (p) => live.value(p);
  /** @param {Under['$monitoring/@items/#']} rest */
  const mon = (rest) => under('$monitoring/@items/#', [state.output])(rest);
  /** @type {(w: string, rest: Under['$monitoring/@items/#/layout/$widget/@items/#']) => Path} */
  const wid = (w, rest) => under('$monitoring/@items/#/layout/$widget/@items/#', [state.output, w])(rest);
  /** @type {MultiviewerPage} */
  const pg = {
    live, device, schema, outputs, state, v, mon, wid,
    widgets: labels(schema, 'DIM_MTVW_WIDGET'),
    t: (p) => shown(schema, p, v(p)),
    names,
    sourceName: (s) => names.name(s),
    sources: literals(schema, wid('0', 'control/@props/source')),
    status: element('div', { class: 'op-message' }),
    picker: element('div', { class: 'op-row' }),
    info: element('div', { class: 'op-row op-muted' }),
    view: new CanvasView({ editable: true, onSelect: (id) => choose(pg, /** @type {string} */ (id)), onChange: (id, box) => place(pg, /** @type {string} */ (id), box), fileUrl: (r) => device.fileUrl(r), labelSize: 6 }),
    editor: element('div', { class: 'op-panel op-editor' }),
    avail: element('div', { class: 'op-panel' }),
    later: redrawer(),
    drawCanvas: () => drawCanvas(pg),
    drawSources: () => { drawAvailability(pg); drawEditor(pg); },
  };
  clear(root).append(element('div', { class: 'op-page op-mtvw op-column' },
    pg.picker, pg.info, pg.status,
    element('div', { class: 'op-split op-split-canvas' },
      element('div', { class: 'op-panel' }, pg.view.element),
      element('div', {}, pg.editor, pg.avail))));
  return pg;
}

/** @param {MultiviewerPage} pg */
function drawPicker(pg) {
  const { state } = pg;
  clear(pg.picker).append(element('label', {}, 'Multiviewer output ', select(pg.outputs, state.output, (o) => { state.output = o; state.widget = null; reload(pg); }, { dataset: { role: 'output' } })),
    field(pg.live, pg.schema, pg.mon('control/@props/label'), { label: 'Label' }));
}

/** @param {MultiviewerPage} pg */
function drawCanvas(pg) {
  const { v, t, mon, wid, widgets, view } = pg;
  const w = v(mon('status/@props/sizeH')) || 1920, hh = v(mon('status/@props/sizeV')) || 1080;
  const enabled = widgets.filter((id) => v(wid(id, 'control/@props/enable'))).length;
  const valid = v(mon('status/@props/isValid'));
  const good = valid === 'VALID' || valid === true;
  clear(pg.info).append(`${w} × ${hh} px · ${t(mon('status/@props/format'))} · ${(v(mon('status/@props/rate')) || 0) / 1000} Hz · `,
    `${enabled} of ${widgets.length} widgets shown · `,
    element('span', { class: good ? '' : 'op-bad-text' }, good ? 'format valid' : `format ${t(mon('status/@props/isValid')).toLowerCase()}`));
  view.setSize(w, hh);
  view.setRects(widgets.filter((id) => v(wid(id, 'control/@props/enable'))).map((id) => widgetRect(pg, id)));
  view.select(pg.state.widget);
  view.element.dataset.output = pg.state.output;
}

/**
 * Widget Id as the drawing shows it: its place, source, label and state.
 * @param {MultiviewerPage} pg
 * @param {string} id
 * @returns {Rect}
 */
function widgetRect(pg, id) {
  const { v, t, wid } = pg;
  /** @param {WidgetLeaf} n */
  const c = (n) => v(wid(id, `control/@props/${n}`));
  const source = c('source');
  // The place the device shows the widget at (its status), not the one asked.
  const at = placeShown(pg, id);
  return {
    id, x: at.posH, y: at.posV, w: at.sizeH, h: at.sizeV,
    label: `${widgetNumber(id)} · ${source === 'NONE' ? 'empty' : pg.sourceName(source)}`, sub: `label ${t(wid(id, 'control/@props/displayOsd')).toLowerCase()}` +
      (v(wid(id, 'status/@props/isOverlapped')) ? ' · overlapped' : '') + (v(wid(id, 'status/@props/isDuplicated')) ? ' · duplicated' : ''),
    picture: pictureOf(pg.live, source), dim: source === 'NONE',
  };
}

/** @typedef {'posH' | 'posV' | 'sizeH' | 'sizeV'} PlaceLeaf */
/** @type {PlaceLeaf[]} */
const PLACE = ['posH', 'posV', 'sizeH', 'sizeV'];

/**
 * Where the device shows widget Id (its status; what was asked until the
 * device has said).
 * @param {MultiviewerPage} pg
 * @param {string} id
 * @returns {{ [k in PlaceLeaf]: number }}
 */
function placeShown(pg, id) {
  /** @type {(n: PlaceLeaf) => number} */
  const at = (n) => {
    const shownValue = pg.v(pg.wid(id, `status/@props/${n}`));
    return Number(shownValue ?? pg.v(pg.wid(id, `control/@props/${n}`))) || 0;
  };
  return { posH: at('posH'), posV: at('posV'), sizeH: at('sizeH'), sizeV: at('sizeV') };
}

/**
 * Why widget Id may not take Value for its leaf N (null when it may): a
 * widget stays on the canvas.
 * @param {MultiviewerPage} pg
 * @param {string} id
 * @param {PlaceLeaf} n
 * @param {Value} value
 * @returns {string | null}
 */
function placeRefusal(pg, id, n, value) {
  const { v, mon } = pg;
  const canvas = { H: Number(v(mon('status/@props/sizeH'))) || 1920, V: Number(v(mon('status/@props/sizeV'))) || 1080 };
  const axis = n.endsWith('H') ? 'H' : 'V';
  const box = { ...placeShown(pg, id), [n]: Number(value) };
  const pos = box[`pos${axis}`], size = box[`size${axis}`];
  if (pos + size <= canvas[axis]) return null;
  const names = axis === 'H' ? ['Position H', 'width', 'wide'] : ['Position V', 'height', 'high'];
  return `Off the canvas: ${names[0]} ${pos} px and ${names[1]} ${size} px end at ${pos + size} px; the canvas is ${canvas[axis]} px ${names[2]}.`;
}

/** @param {MultiviewerPage} pg */
function drawEditor(pg) {
  const { editor, v, wid, live, schema } = pg;
  release(editor);
  const id = pg.state.widget;
  if (id === null) { editor.append(element('p', { class: 'op-empty' }, 'Select a widget on the drawing or by its number.'), widgetPicker(pg)); return; }
  const valid = new Set(v(pg.mon('layout/status/@props/sourceValidity')) || []);
  const sourcePath = wid(id, 'control/@props/source');
  const sourceSelect = pg.names.menu(pg.sources, v(sourcePath), (value) => act(pg.status, `Widget ${widgetNumber(id)}'s source`, () => live.set(sourcePath, value)),
    { dataset: { role: 'source', widget: id } }, (s) => (valid.has(s) ? '' : ' (not available)'));
  editor.dataset.widget = id;
  editor.append(element('h3', {}, `Widget ${widgetNumber(id)}`), widgetPicker(pg),
    element('label', { class: 'op-field' }, element('span', { class: 'op-field-name' }, 'Source'), sourceSelect),
    ...WIDGET_FIELDS.map(([n, label]) => field(live, schema, wid(id, `control/@props/${n}`), {
      label, guard: /** @type {string[]} */ (PLACE).includes(n) ? (value) => placeRefusal(pg, id, /** @type {PlaceLeaf} */ (n), value) : undefined,
    })),
    element('p', { class: 'op-muted' }, `The device shows it at ${format(v(wid(id, 'status/@props/posH')))}, ${format(v(wid(id, 'status/@props/posV')))} px, ` +
      `${format(v(wid(id, 'status/@props/sizeH')))} × ${format(v(wid(id, 'status/@props/sizeV')))} px`));
}

/** @param {MultiviewerPage} pg */
function widgetPicker(pg) {
  return element('label', { class: 'op-row' }, 'Widget ', select(['', ...pg.widgets].map((w) => [w, w === '' ? '—' : widgetNumber(w)]), pg.state.widget ?? '',
    (w) => choose(pg, w === '' ? null : w), { dataset: { role: 'widget' } }));
}

/** @param {MultiviewerPage} pg */
function drawAvailability(pg) {
  const { sourceName } = pg;
  /** @type {string[]} */
  const valid = pg.v(pg.mon('layout/status/@props/sourceValidity')) || [];
  clear(pg.avail).append(element('h3', {}, `Sources available (${valid.length})`),
    element('div', { class: 'op-chips' }, valid.filter((s) => s !== 'NONE').map((s) => element('span', { class: 'op-chip', style: `border-color:${sourceColor(s)}` }, sourceName(s)))));
}

/**
 * @param {MultiviewerPage} pg
 * @param {string | null} id
 */
function choose(pg, id) {
  pg.state.widget = id;
  pg.view.select(id);
  drawEditor(pg);
}

/**
 * @param {MultiviewerPage} pg
 * @param {string} id
 * @param {Box} box
 */
async function place(pg, id, box) {
  const { v, wid, status } = pg;
  await act(status, `Place widget ${widgetNumber(id)}`, async (say) => {
    /** @type {[WidgetLeaf, number][]} */
    const placed = [['posH', box.x], ['posV', box.y], ['sizeH', box.w], ['sizeV', box.h]];
    for (const [n, value] of placed) {
      if (v(wid(id, `control/@props/${n}`)) !== value) await pg.live.set(wid(id, `control/@props/${n}`), value);
    }
    say(`Widget ${widgetNumber(id)} placed at ${box.x}, ${box.y} px (${box.w} × ${box.h} px).`, 'ok');
  });
  drawCanvas(pg);
}

// What the widgets' sources need for their pictures, read once.
/** @param {MultiviewerPage} pg */
async function loadPictures(pg) {
  const { live } = pg;
  const sourcesShown = () => [...new Set(pg.widgets.map((id) => pg.v(pg.wid(id, 'control/@props/source'))))];
  await live.loadAll(sourcesShown().flatMap((x) => picturePaths(live, x)));
  await live.loadAll(sourcesShown().flatMap((x) => picturePaths(live, x)));
}

/** @param {MultiviewerPage} pg */
async function reload(pg) {
  const { mon, status } = pg;
  // Every input and still slot in one answer each: the sources' labels and
  // pictures are in them.
  await attempt(status, async () => {
    await pg.live.loadAll([mon('status/@props'), mon('control/@props'), mon('layout'), path('$input/@items'), path('$still/@items')]);
    await pg.names.ready();
  });
  await attempt(status, () => loadPictures(pg));
  drawPicker(pg);
  drawCanvas(pg);
  drawEditor(pg);
  drawAvailability(pg);
}

// The device's changes redraw what they touch.
/** @param {MultiviewerPage} pg */
function watchMultiviewer(pg) {
  const { live, later, state, status } = pg;
  live.watch(path('$monitoring/@items'), (p) => {
    later(pg.drawCanvas);
    if (/sourceValidity$/.test(p)) later(pg.drawSources);
    if (/\/control\/@props\/source$/.test(p)) attempt(status, () => loadPictures(pg)).then(() => later(pg.drawCanvas));
  });
  live.watch(path('$input/@items'), () => later(pg.drawCanvas));
  live.watch(path('$still'), () => later(pg.drawCanvas));
  // A source's new label: its menu, chip and widgets name it so.
  pg.names.onChange(() => { pg.names.relabel(pg.editor); later(pg.drawCanvas); later(() => drawAvailability(pg)); });
  live.watch(path('$monitoring/@items'), (p, value) => {
    if (state.widget !== null && p === pg.wid(state.widget, 'control/@props/source')) {
      const s = /** @type {HTMLSelectElement | null} */ (pg.editor.querySelector('select[data-role=source]'));
      if (s) s.value = value;
    }
  });
  live.listen([path('$monitoring/@items'), path('$input/@items'), path('$still')], () => reload(pg));
}
