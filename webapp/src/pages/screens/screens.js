// Screens: the screens in use, program and preview of the selected screen
// drawn with their layers, the transition controls and the layer editor.

import { Live, ROOT, item, path, under } from '../../app/live.js';
import { element, clear, redrawer, keepingFocus } from '../../app/dom.js';
import { act, agreed, attempt, forget, note, notSent, refuse } from '../../app/outcomes.js';
import { CanvasView, anchoredBox, anchorPoint } from '../../app/canvas.js';
import { pictureOf, picturePaths, layerLook, rgbText } from '../../app/show.js';
import { sourceNames } from '../../app/names.js';
import { allowTimerPictures } from '../../app/pictures.js';
import { STARTUP_MODE, STARTUP_SLOT, blackStartText, followStartup, modeAtStart, modeName, slotSaved, startsBlack } from '../../app/startup.js';
import { renewWhileRunning } from '../../app/canvas.js';
import { literals, labels, field, group, release, format, shown, pendingEdits, carryEdits, cropRefusal, refocusHeld, unavailable } from '../../app/forms.js';

/**
 * @typedef {import('../../app/types.js').Path} Path
 * @typedef {import('../../app/device-paths.js').Under} Under
 * @typedef {Under['$screen/@items/#/$preset/@items/#/$layer/@items/#']} LayerRest a path under a layer of a preset buffer
 * @typedef {Under['$screenGroup/@items/#/control/@props']} GroupCommand
 * @typedef {import('../../app/types.js').Value} Value
 * @typedef {typeof import('../../app/device.js')} Device
 * @typedef {import('../../app/canvas.js').RectId} RectId
 * @typedef {import('../../app/show.js').Box} Box
 * @typedef {import('../../app/canvas.js').Border} Border
 * @typedef {{ screen?: string, onScreen?: (screen: string) => void, first?: import('../../app/types.js').FirstRead[] }} ScreensOptions
 *   the screen to show, told of the one shown, the page's first reads ("{rest}": the screen)
 * @typedef {{ screen: string | null, layer: string | null, showAll: boolean }} ScreensState
 *   the chosen screen and layer, and whether disabled screens are listed
 */

/**
 * A transition group as the page reads it: its buffers, transition, take,
 * T-bar (lever and status) and take times.
 * @typedef {object} GroupState
 * @property {string} presetUp
 * @property {string} presetDown
 * @property {string} transition
 * @property {string} take
 * @property {number} tbar
 * @property {number} tbarStatus
 * @property {Value} takeUpTime
 * @property {Value} takeDownTime
 * @property {number} position where the T-bar stands
 */

/**
 * The page's state, its parts and the T-bar's state.
 * @typedef {object} ScreensPage
 * @property {HTMLElement} root
 * @property {Device} device
 * @property {ScreensOptions} options
 * @property {Live} live
 * @property {import('../../app/types.js').SchemaTree} schema
 * @property {import('../../app/names.js').SourceNames} names the sources' labels
 * @property {(p: Path) => Value} v
 * @property {string[]} screens
 * @property {string[]} sources the sources a layer takes
 * @property {string[]} inputs
 * @property {string[]} outputs
 * @property {string[]} layerLabels
 * @property {ScreensState} state
 * @property {HTMLDivElement} status
 * @property {HTMLParagraphElement} startNote why the screens are empty after a restart
 * @property {number | undefined} onAirBefore the program's layers with a source when the device went away
 * @property {HTMLDivElement} list
 * @property {boolean} listing the screens' states being read for the list
 * @property {HTMLHeadingElement} title
 * @property {CanvasView} programView
 * @property {CanvasView} previewView
 * @property {HTMLDivElement} programHead
 * @property {HTMLDivElement} previewHead
 * @property {HTMLDivElement} controls
 * @property {HTMLDivElement} layers
 * @property {HTMLDivElement} editor
 * @property {HTMLDivElement} tally
 * @property {Map<string, string>} tbarMoved which of a group's T-bar values changed last ('control' or 'status')
 * @property {Set<Path>} tbarSeen
 * @property {HTMLInputElement | null} tbarInput
 * @property {boolean} tbarHeld
 * @property {boolean} taking a take asked, its write not answered yet
 * @property {ReturnType<typeof setTimeout> | null} tbarTimer
 * @property {number} tbarWrites the lever's writes not yet answered
 * @property {number} tbarValue
 * @property {{ name: string, at: Map<Path, Value> } | null} placed the action that said a layer's place, and the paths it wrote
 * @property {(fn: () => void) => void} later
 * @property {() => void} drawList
 * @property {() => void} drawTally
 * @property {() => void} drawScreen
 */

const UP_SIDE = new Set(['AT_UP', 'EFFECT_FROM_UP', 'COPY_FROM_UP']);
// A layer's crop edges are fractions of its source: this much is the whole.
const CROP_WHOLE = 65535;
const TBAR_MAX = 65535;
// The actions the page names on its line.
const TBAR_MOVE = 'T-bar move';
/** @param {string} l */
const sourceAction = (l) => `Layer ${l}'s source`;

// Layer families of the editor, by category, below a layer of a preset buffer.
/** @type {[string, LayerRest][]} */
const CATEGORIES = [
  ['Source colour', 'source/color'],
  ['Opacity', 'opacity'],
  ['Crop', 'cropping/classic'],
  ['Mask crop', 'cropping/mask'],
  ['Border', 'border/edge'],
  ['Shadow', 'border/shadow'],
  ['Transitions', 'transition'],
  ['Flying', 'flying'],
  ['Timing', 'timing'],
  ['Speed', 'speed'],
  ['Cut and fill', 'mask'],
  ['Effects', 'effects'],
];

/** @param {GroupState} sg */
export function programBuffer(sg) {
  return UP_SIDE.has(sg.transition) ? sg.presetUp : sg.presetDown;
}

/** @param {GroupState} sg */
export function previewBuffer(sg) {
  return UP_SIDE.has(sg.transition) ? sg.presetDown : sg.presetUp;
}

// Whether the preview is on its way to program: a take or a copy runs. A
// lever between its ends moves nothing on the device (it takes at an end).
/** @param {GroupState} sg */
export function transitionRunning(sg) {
  return sg.take !== 'OFF' || /^(EFFECT|COPY)_/.test(sg.transition);
}

// Where the T-bar stands: its last moved value, or the end the device put
// the group at (a take or a cut moves the status, not the lever).
/**
 * @param {number} control
 * @param {number} status
 * @param {string | undefined} last
 */
export function tbarPosition(control, status, last) {
  if (last === 'control') return control;
  if (last === 'status') return status;
  return control > 0 && control < TBAR_MAX ? control : status;
}

/** @type {(s: string, rest: Under['$screen/@items/#']) => Path} */
const scr = (s, rest) => under('$screen/@items/#', [s])(rest);
/** @type {(g: string, rest: Under['$screenGroup/@items/#']) => Path} */
const grp = (g, rest) => under('$screenGroup/@items/#', [g])(rest);

/**
 * @param {string} s
 * @param {string} buffer
 * @param {string} l
 * @param {LayerRest} rest
 */
function layerPath(s, buffer, l, rest) {
  return under('$screen/@items/#/$preset/@items/#/$layer/@items/#', [s, buffer, l])(rest);
}

/**
 * @param {HTMLElement} root
 * @param {Device} device
 * @param {ScreensOptions} [options]
 */
export async function mountScreens(root, device, options = {}) {
  const pg = await screensPage(root, device, options);
  buildScreens(pg);
  watchScreens(pg);
  await attempt(pg.status, () => loadAll(pg));
  // A layer may show a timer: the device paints its pictures once asked.
  attempt(null, () => allowTimerPictures(device));
  renewWhileRunning(pg.root, [pg.programView, pg.previewView], () => pg.later(pg.drawScreen));
  return { live: pg.live, choose: (/** @type {string} */ s) => choose(pg, s), selectLayer: (/** @type {string} */ l) => selectLayer(pg, l), state: pg.state };
}

// The page's state: what the schema lists, the operator's choices, the
// parts of the page and the T-bar's state.
/**
 * @param {HTMLElement} root
 * @param {Device} device
 * @param {ScreensOptions} options
 * @returns {Promise<ScreensPage>}
 */
async function screensPage(root, device, options) {
  const live = new Live(device);
  const schema = await device.schema();
  /** @type {(relative: string) => string} */
  const fileUrl = (relative) => device.fileUrl(relative);
  const pg = /** @type {ScreensPage} */ ({
    root, device, options, live, schema, names: sourceNames(device, schema),
    v: (/** @type {Path} */ p) => live.value(p),
    screens: labels(schema, 'DIM_SCREENAUX'),
    sources: literals(schema, path('$screen/@items/S1/$preset/@items/A/$layer/@items/1/source/@props/inputNum')),
    inputs: labels(schema, 'DIM_INPUT'),
    outputs: labels(schema, 'DIM_OUTPUT'),
    layerLabels: labels(schema, 'DIM_LAYER'),
    // A screen asked for by the page's address is drawn first (one the schema lists).
    state: { screen: options.screen && labels(schema, 'DIM_SCREENAUX').includes(options.screen) ? options.screen : null, layer: null, showAll: false },
    status: element('div', { class: 'op-message' }),
    startNote: element('p', { class: 'op-startup-note', dataset: { role: 'startupNote' }, hidden: true }),
    onAirBefore: undefined,
    list: element('div', { class: 'op-list op-screen-list' }),
    listing: false,
    title: element('h2', { class: 'op-title' }),
    programView: new CanvasView({ onSelect: (id) => selectLayer(pg, /** @type {string} */ (id)), fileUrl }),
    previewView: new CanvasView({
      editable: true,
      fileUrl,
      // The rectangles' ids are the layers' labels, the tag the buffer drawn.
      onSelect: (id) => selectLayer(pg, /** @type {string} */ (id)),
      onChange: (id, box, buffer) => moveLayer(pg, /** @type {string} */ (id), box, /** @type {string} */ (buffer)),
    }),
    programHead: element('div', { class: 'op-side-head' }),
    previewHead: element('div', { class: 'op-side-head' }),
    controls: element('div', { class: 'op-controls' }),
    layers: element('div', { class: 'op-layers' }),
    editor: element('div', { class: 'op-editor' }),
    tally: element('div', { class: 'op-tally' }),
    // Which of the group's T-bar values changed last, by group.
    tbarMoved: new Map(),
    tbarSeen: new Set(),
    tbarInput: null, tbarHeld: false, tbarTimer: null, tbarWrites: 0, tbarValue: 0, taking: false,
    // What a message said of a layer's place, by the paths written.
    placed: null,
    later: redrawer(),
  });
  pg.drawList = () => drawList(pg);
  pg.drawTally = () => drawTally(pg);
  pg.drawScreen = () => drawScreen(pg);
  return pg;
}

/** @param {ScreensPage} pg */
function buildScreens(pg) {
  const { state } = pg;
  clear(pg.root).append(
    element('div', { class: 'op-page op-screens' },
      element('aside', { class: 'op-side' },
        element('h3', {}, 'Screens'),
        element('label', { class: 'op-check' },
          element('input', { type: 'checkbox', onchange: (/** @type {Event} */ e) => {
            state.showAll = /** @type {HTMLInputElement} */ (e.target).checked;
            drawList(pg);
            attempt(pg.status, () => loadListed(pg)).then(() => drawList(pg));
          } }),
          'show disabled screens'),
        pg.list,
        element('h3', {}, 'Sources'),
        pg.tally),
      element('div', { class: 'op-main' },
        pg.startNote,
        pg.title,
        element('div', { class: 'op-pgm-pvw' },
          element('section', { class: 'op-program' }, pg.programHead, pg.programView.element),
          element('section', { class: 'op-preview' }, pg.previewHead, pg.previewView.element)),
        pg.controls,
        pg.status,
        element('div', { class: 'op-split' }, pg.layers, pg.editor))));
}

/**
 * @param {ScreensPage} pg
 * @param {string} s
 * @returns {string}
 */
function groupOf(pg, s) { return pg.v(scr(s, 'status/@props/transitionGroup')) || s; }

/**
 * @param {ScreensPage} pg
 * @param {string} g
 * @returns {GroupState}
 */
function groupState(pg, g) {
  /** @type {(n: Under['$screenGroup/@items/#/control/@props']) => Value} */
  const c = (n) => pg.v(grp(g, `control/@props/${n}`));
  /** @type {(n: Under['$screenGroup/@items/#/status/@props']) => Value} */
  const st = (n) => pg.v(grp(g, `status/@props/${n}`));
  return {
    presetUp: c('presetUp') || 'B', presetDown: c('presetDown') || 'A',
    transition: st('transition') || 'AT_DOWN', take: st('take') || 'OFF',
    tbar: c('tbarPosition') || 0, tbarStatus: st('tbarPosition') || 0,
    takeUpTime: c('takeUpTime'), takeDownTime: c('takeDownTime'),
    get position() { return tbarPosition(this.tbar, this.tbarStatus, pg.tbarMoved.get(g)); },
  };
}

// The state of the group of the chosen screen.
/** @type {(pg: ScreensPage) => GroupState} */
// (Asked once a screen is chosen.)
const chosenGroup = (pg) => groupState(pg, groupOf(pg, /** @type {string} */ (pg.state.screen)));

/**
 * @param {ScreensPage} pg
 * @param {Path} p
 */
function noteTbar(pg, p) {
  const m = /\$screenGroup\/@items\/([^/]+)\/(control|status)\/@props\/tbarPosition$/.exec(p);
  if (!m) return;
  // The first value read is no move.
  if (pg.tbarSeen.has(p)) pg.tbarMoved.set(m[1], m[2]);
  pg.tbarSeen.add(p);
}

// Moves the group's T-bar to Value. The device acts on a change of the
// lever only: when the lever already holds Value (a take moved the status,
// not the lever), it first goes one step towards the middle, where nothing
// acts.
/**
 * @param {ScreensPage} pg
 * @param {string} g
 * @param {number} value
 */
async function writeTbar(pg, g, value) {
  const p = grp(g, 'control/@props/tbarPosition');
  const gs = groupState(pg, g);
  if (value === gs.position) return;
  if (value === pg.v(p)) await pg.live.set(p, value === 0 ? 1 : value - 1);
  await pg.live.set(p, value);
}

// Why a preview control of screen S may not write buffer Buffer now (null
// when it may): a layer of the program is never written from the preview.
/**
 * @param {ScreensPage} pg
 * @param {string} s
 * @param {string} buffer
 * @returns {string | null}
 */
function previewRefusal(pg, s, buffer) {
  const gs = groupState(pg, groupOf(pg, s));
  if (previewBuffer(gs) !== buffer) return `Buffer ${buffer} is on program now: nothing written. Edit the preview (buffer ${previewBuffer(gs)}).`;
  if (transitionRunning(gs)) return 'The preview is going on air (a transition runs): nothing written.';
  return null;
}

// Runs Write, the action Name, when buffer Buffer of screen S is still the
// preview at rest; not done, the page is drawn again with what the device
// holds (a menu never shows a source the device does not have).
/**
 * @param {ScreensPage} pg
 * @param {string} s
 * @param {string} buffer
 * @param {string} name
 * @param {(say: (text: string, kind?: string) => void) => Promise<unknown>} write
 */
async function writePreview(pg, s, buffer, name, write) {
  const why = previewRefusal(pg, s, buffer);
  if (why) { refuse(pg.status, name, why); drawScreen(pg); return; }
  if (await act(pg.status, name, async (say) => (await write(say), true)) === undefined) drawScreen(pg);
}

/**
 * @param {ScreensPage} pg
 * @param {string} s
 * @returns {string[]}
 */
function usedLayers(pg, s) {
  return pg.layerLabels.filter((l) => {
    const cap = pg.v(scr(s, `$layer/@items/${l}/status/@props/capability`));
    return cap !== undefined && cap !== 'OFF';
  });
}

/**
 * @param {ScreensPage} pg
 * @param {string} s
 * @param {string} buffer
 * @param {string} l
 * @returns {import('../../app/canvas.js').Rect | null}
 */
function layerRect(pg, s, buffer, l) {
  /** @type {(r: LayerRest) => Value} */
  const lp = (r) => pg.v(layerPath(s, buffer, l, r));
  const posH = lp('position/@props/posH');
  if (posH === undefined) return null;
  const box = anchoredBox(lp('position/@props/anchor'), posH, lp('position/@props/posV'),
    lp('position/@props/sizeH'), lp('position/@props/sizeV'));
  const source = lp('source/@props/inputNum');
  const color = rgbText(lp('source/color/@props/red'), lp('source/color/@props/green'), lp('source/color/@props/blue'));
  return {
    id: l, ...box, label: `Layer ${l}`, sub: sourceName(pg, source),
    picture: pictureOf(pg.live, source, color), look: layerLook(lp),
    dim: source === 'NONE' || source === undefined,
  };
}

/**
 * @param {ScreensPage} pg
 * @param {Value} source
 */
function sourceName(pg, source) {
  return pg.names.name(source);
}

/** @param {ScreensPage} pg */
function drawList(pg) {
  const { list, state, v, schema } = pg;
  clear(list);
  for (const s of pg.screens) {
    const mode = v(scr(s, 'status/@props/mode'));
    if (!state.showAll && (mode === 'DISABLED' || mode === undefined)) continue;
    const w = v(scr(s, 'status/size/@props/sizeH')), hgt = v(scr(s, 'status/size/@props/sizeV'));
    const label = v(scr(s, 'control/@props/label'));
    list.append(element('button', {
      type: 'button', class: 'op-list-item' + (s === state.screen ? ' op-active' : ''), dataset: { screen: s },
      onclick: () => choose(pg, s),
    }, element('b', {}, s), ' ', label || '', element('small', {}, ` ${w} × ${hgt} px · ${shown(schema, scr(s, 'status/@props/mode'), mode)} · ${format(v(scr(s, 'status/@props/layerCount')))} layers`)));
  }
  if (pg.listing) list.append(element('p', { class: 'op-muted', dataset: { role: 'listing' } }, 'Reading the other screens…'));
  else if (!list.firstChild) list.append(element('p', { class: 'op-empty' }, 'No screen in use: configure one on the Outputs page (screen pre-configuration).'));
}

/** @param {ScreensPage} pg */
function drawTally(pg) {
  const { tally, v } = pg;
  clear(tally);
  for (const i of pg.inputs) {
    const pgm = v(path(`$input/@items/${i}/status/@props/isOnProgram`));
    const pvw = v(path(`$input/@items/${i}/status/@props/isOnPreview`));
    const avail = v(path(`$input/@items/${i}/status/@props/isAvailable`));
    if (!avail && !pgm && !pvw) continue;
    const n = i.replace('IN_', '');
    tally.append(element('div', {
      class: 'op-tally-item', dataset: { input: i, program: String(!!pgm), preview: String(!!pvw) },
      title: 'drop on the selected preview layer', onclick: () => assignSource(pg, 'LIVE_' + n),
    }, element('span', { class: 'op-lamp op-lamp-pgm' + (pgm ? ' op-on' : '') }, 'PGM'),
    element('span', { class: 'op-lamp op-lamp-pvw' + (pvw ? ' op-on' : '') }, 'PVW'),
    ' ', sourceName(pg, 'LIVE_' + n)));
  }
}

// The outputs of screen S, with their slices, drawn over the screen.
/**
 * @param {ScreensPage} pg
 * @param {string} s
 * @returns {Border[]}
 */
function borders(pg, s) {
  /** @type {Border[]} */
  const out = [];
  for (const o of pg.outputs) {
    /** @type {(n: Under['$output/@items/#/canvas/status']) => Value} */
    const cs = (n) => pg.v(under('$output/@items/#/canvas/status', [o])(n));
    if (cs('@props/usedInScreen') !== s) continue;
    const left = cs('@props/left') || 0, top = cs('@props/top') || 0;
    const w = cs('@props/pitchedWidth') || pg.v(path(`$output/@items/${o}/status/@props/sizeH`)) || 0;
    const hh = cs('@props/pitchedHeight') || pg.v(path(`$output/@items/${o}/status/@props/sizeV`)) || 0;
    out.push({ x: left, y: top, w, h: hh, label: `Output ${o}`, kind: 'output' });
    out.push(...sliceBorders(cs, left, top));
  }
  return out;
}

// The slices of an output cut in more than one (Cs: a leaf of its canvas status).
/**
 * @param {(n: Under['$output/@items/#/canvas/status']) => Value} cs
 * @param {number} left
 * @param {number} top
 * @returns {Border[]}
 */
function sliceBorders(cs, left, top) {
  const count = cs('slices/@props/count') || 1;
  if (count <= 1) return [];
  /** @type {Border[]} */
  const out = [];
  for (let k = 1; k <= count; k++) {
    /** @type {(n: Under['$output/@items/#/canvas/status/slices/$slice/@items/#']) => Value} */
    const sl = (n) => cs(`slices/$slice/@items/${k}/${n}`);
    out.push({
      x: left + (sl('@props/left') || 0), y: top + (sl('@props/top') || 0),
      w: sl('aoi/@props/width') || 0, h: sl('aoi/@props/height') || 0, label: `slice ${k}`, kind: 'slice',
    });
  }
  return out;
}

/** @param {ScreensPage} pg */
function drawScreen(pg) {
  const { state, v } = pg;
  const s = state.screen;
  if (!s) { pg.title.textContent = 'Select a screen'; return; }
  if (!pg.startNote.hidden && onAir(pg)) pg.startNote.hidden = true;
  const g = groupOf(pg, s);
  const gs = groupState(pg, g);
  const pgm = programBuffer(gs), pvw = previewBuffer(gs);
  const w = v(scr(s, 'status/size/@props/sizeH')) || 1920, hh = v(scr(s, 'status/size/@props/sizeV')) || 1080;
  pg.title.textContent = `Screen ${s} ${v(scr(s, 'control/@props/label')) || ''} · ${w}×${hh} · group ${g}`;
  const ls = usedLayers(pg, s);
  const bd = borders(pg, s);
  /** @typedef {[CanvasView, string, HTMLElement, string]} Side a drawing, its buffer, the head above it and its name */
  for (const [view, buffer, head, name] of /** @type {Side[]} */ ([[pg.programView, pgm, pg.programHead, 'Program'], [pg.previewView, pvw, pg.previewHead, 'Preview']])) {
    view.setSize(w, hh);
    view.setBorders(bd);
    view.setRects(/** @type {import('../../app/canvas.js').Rect[]} */ (ls.map((l) => layerRect(pg, s, buffer, l)).filter(Boolean)));
    // The layer chosen is the preview's: the program's is not outlined.
    view.select(view === pg.previewView ? state.layer : null);
    drawBufferHead(pg, s, buffer, head, name);
  }
  pg.programView.element.dataset.buffer = pgm;
  pg.previewView.element.dataset.buffer = pvw;
  pg.previewView.tag = pvw;
  drawControls(pg, g, gs);
  drawLayers(pg, s, pvw, ls);
  // The editor follows the preview buffer at every take, cut, T-bar end
  // and step back, and is locked while the preview goes on air.
  if (state.layer && pg.editor.dataset.buffer !== pvw) drawEditor(pg);
  lockPreview(pg, transitionRunning(gs));
}

// Above a drawing: the side, its buffer and the preset it holds.
/**
 * @param {ScreensPage} pg
 * @param {string} s
 * @param {string} buffer
 * @param {HTMLElement} head
 * @param {string} name
 */
function drawBufferHead(pg, s, buffer, head, name) {
  const id = pg.v(scr(s, `$preset/@items/${buffer}/presetId/status/@props/id`));
  const unmodified = pg.v(scr(s, `$preset/@items/${buffer}/presetId/status/@props/isNotModified`));
  clear(head).append(element('b', {}, name), ` buffer ${buffer} · `,
    element('span', { class: 'op-preset-id', dataset: { buffer } }, id ? `preset ${id}` : 'no preset'),
    id ? element('span', { class: 'op-badge' + (unmodified ? '' : ' op-warn') }, unmodified ? 'unmodified' : 'modified') : '');
}

function lockNote() {
  return element('p', { class: 'op-lock-note', hidden: true }, 'The preview is going on air: edits wait for the end of the transition.');
}

/**
 * @param {ScreensPage} pg
 * @param {boolean} locked
 */
function lockPreview(pg, locked) {
  // Layers can still be selected: only what writes is disabled.
  for (const box of /** @type {NodeListOf<HTMLFieldSetElement | HTMLSelectElement>} */ (pg.root.querySelectorAll('.op-preview-controls, .op-layers select'))) box.disabled = locked;
  for (const lock of /** @type {NodeListOf<HTMLElement>} */ (pg.root.querySelectorAll('.op-lock-note'))) lock.hidden = !locked;
  /** @type {HTMLElement} */ (pg.root.querySelector('.op-screens')).dataset.previewLocked = String(locked);
  // An edit held through the take has its focus back.
  if (!locked) refocusHeld(pg.editor);
}

/**
 * @param {ScreensPage} pg
 * @param {string} g
 * @param {GroupState} gs
 */
function drawControls(pg, g, gs) {
  const { controls } = pg;
  if (!controls.dataset.group || controls.dataset.group !== g) buildControls(pg, g);
  // The lever follows the device, unless the operator holds it or a move of
  // theirs is still on its way: an older echo would undo a key press.
  if (!pg.tbarHeld && !pg.tbarTimer && !pg.tbarWrites) /** @type {HTMLInputElement} */ (pg.tbarInput).value = String(gs.position);
  /** @type {HTMLInputElement} */ (pg.tbarInput).setAttribute('aria-valuetext', `lever at ${Math.round((gs.position / TBAR_MAX) * 100)} %`);
  drawTake(pg, gs);
  // A screen not in use (shown with the disabled ones): its group's commands do nothing.
  const why = pg.state.screen && !inUse(pg, pg.state.screen)
    ? `Screen ${pg.state.screen} is not in use: there is nothing to take or cut. Screens are put in use on the Outputs page.` : '';
  const whyNote = /** @type {HTMLElement} */ (controls.querySelector("[data-role='takeWhy']"));
  for (const c of /** @type {NodeListOf<HTMLButtonElement>} */ (controls.querySelectorAll("button[data-cmd], input[data-cmd='tbar']"))) unavailable(c, whyNote, why);
  const text = /** @type {HTMLElement} */ (controls.querySelector('.op-take-text'));
  text.textContent = transitionText(gs);
  text.dataset.transition = gs.transition;
  text.dataset.take = gs.take;
  drawProgress(/** @type {HTMLElement} */ (controls.querySelector('.op-progress-bar')), gs);
}

// How a transition's request of group G is written: at once, or refused while
// one of the group's is unanswered (never sent late); the edits of its
// screens' layers still on their way are called off (they would land on the
// program).
/**
 * @param {ScreensPage} pg
 * @param {string} g
 */
const atOnce = (pg, g) => ({
  now: true,
  busyWith: /** @type {const} */ (['xTakeUp', 'xTakeDown', 'xCut', 'xStepBack']).map((r) => grp(g, `control/@props/${r}`)),
  overtakes: pg.screens.filter((s) => groupOf(pg, s) === g).map((s) => item('$screen/@items', s)),
});

// TAKE busy while it is asked or the device's take runs.
/**
 * @param {ScreensPage} pg
 * @param {GroupState} gs
 */
function drawTake(pg, gs) {
  const take = /** @type {HTMLButtonElement | null} */ (pg.controls.querySelector("button[data-cmd='take']"));
  if (!take) return;
  const busy = pg.taking || gs.take !== 'OFF' || /^EFFECT_/.test(gs.transition);
  take.classList.toggle('op-busy', busy);
  take.setAttribute('aria-disabled', String(busy));
  take.setAttribute('aria-busy', String(busy));
  take.textContent = busy ? 'TAKING…' : 'TAKE';
}

// The transition controls of group G: take, cut, T-bar, times, step back.
/**
 * @param {ScreensPage} pg
 * @param {string} g
 */
function buildControls(pg, g) {
  const { controls, status, live, schema } = pg;
  clear(controls);
  controls.dataset.group = g;
  /** @type {(name: GroupCommand, text: string, help: string, onclick?: () => unknown) => HTMLButtonElement} */
  // TAKE, CUT and step back go at once, beside any other write, or are
  // refused when the one before is unanswered: never sent late.
  const cmd = (name, text, help, onclick = () => act(status, text, () => live.set(grp(g, `control/@props/${name}`), true, atOnce(pg, g)))) => element('button', {
    type: 'button', class: 'op-button', dataset: { cmd: name }, title: help, onclick,
  }, text);
  // TAKE is busy from the press until the device has taken (a press while
  // busy would take back at once).
  const take = element('button', {
    type: 'button', class: 'op-button op-take', dataset: { cmd: 'take' },
    title: 'Take the preview to program with its transition, over the take time (Take up or Take down)',
    onclick: async () => {
      if (take.getAttribute('aria-disabled') === 'true') {
        // A press on a busy TAKE is said where the outcomes are, not only on the button.
        if (take.classList.contains('op-busy')) {
          refuse(status, 'TAKE', notSent('TAKE', pg.taking ? 'The TAKE asked before it has had no answer yet.' : 'The take before it is still running on the device.'));
        }
        return;
      }
      pg.taking = true;
      drawTake(pg, groupState(pg, g));
      await act(status, 'TAKE', () => live.set(grp(g, `control/@props/${takeRequest()}`), true, atOnce(pg, g)));
      pg.taking = false;
      drawTake(pg, groupState(pg, g));
    },
  }, 'TAKE');
  // A take towards the side the preview is on, with that side's time:
  // the device shows the transition while it runs.
  const takeRequest = () => (UP_SIDE.has(groupState(pg, g).transition) ? 'xTakeDown' : 'xTakeUp');
  const tbarInput = element('input', {
    type: 'range', min: 0, max: TBAR_MAX, class: 'op-tbar', dataset: { cmd: 'tbar' },
    oninput: () => throttledTbar(pg, g, parseInt(tbarInput.value, 10)),
    onpointerdown: () => { pg.tbarHeld = true; },
    onpointerup: () => { pg.tbarHeld = false; },
    onchange: () => { pg.tbarHeld = false; act(status, TBAR_MOVE, () => writeTbar(pg, g, parseInt(tbarInput.value, 10))); },
    onkeydown: (/** @type {KeyboardEvent} */ e) => {
      const to = tbarKey(e.key, parseInt(tbarInput.value, 10));
      if (to === null) return;
      e.preventDefault();
      tbarInput.value = String(to);
      throttledTbar(pg, g, to);
    },
  });
  pg.tbarInput = tbarInput;
  controls.append(
    take, cmd('xCut', 'CUT', 'Cut the preview to program at once, with no transition'),
    element('label', { class: 'op-tbar-wrap' }, 'T-bar', tbarInput),
    field(live, schema, grp(g, 'control/@props/takeUpTime'), { label: 'Take up' }),
    field(live, schema, grp(g, 'control/@props/takeDownTime'), { label: 'Take down' }),
    cmd('xStepBack', 'Step back', 'Bring the preview back to the look before the last take'),
    cmd('xCopyProgramToPreview', 'Copy from program', 'Copy what the program shows to the preview (asks first)', () => copyProgram(pg, g)),
    element('div', { class: 'op-take-state' }, element('span', { class: 'op-take-text' }), element('div', { class: 'op-progress' }, element('div', { class: 'op-progress-bar' }))),
    element('p', { class: 'op-muted op-why', dataset: { role: 'takeWhy' }, hidden: true }));
}

// The program copied to the preview, replacing what the preview holds:
// asked first, and said.
/**
 * @param {ScreensPage} pg
 * @param {string} g
 */
async function copyProgram(pg, g) {
  const gs = groupState(pg, g);
  const pgm = programBuffer(gs), pvw = previewBuffer(gs);
  if (!agreed(pg.status, `Copy the program (buffer ${pgm}) to the preview (buffer ${pvw})? What the preview holds is replaced.`,
    `Nothing copied: the preview (buffer ${pvw}) keeps what it holds.`)) return;
  await act(pg.status, 'Copy from program', async (say) => {
    await pg.live.set(grp(g, 'control/@props/xCopyProgramToPreview'), true);
    // This message replaces one of a layer placed: the copy's own moves do not take it away.
    pg.placed = null;
    say(`The program (buffer ${pgm}) copied to the preview (buffer ${pvw}).`, 'ok');
  });
}

// The progress bar runs over the take's time while a transition runs.
/**
 * @param {HTMLElement} bar
 * @param {GroupState} gs
 */
function drawProgress(bar, gs) {
  const busy = gs.take !== 'OFF' || /^EFFECT|^COPY/.test(gs.transition);
  const time = (gs.take === 'TO_DOWN' ? gs.takeDownTime : gs.takeUpTime) || 0;
  if (busy && !bar.dataset.running) {
    bar.dataset.running = '1';
    bar.style.transition = 'none';
    bar.style.width = '0%';
    void bar.offsetWidth;
    bar.style.transition = `width ${time * 100}ms linear`;
    bar.style.width = '100%';
  } else if (!busy && bar.dataset.running) {
    delete bar.dataset.running;
    bar.style.transition = 'none';
    bar.style.width = '0%';
  }
}

// A key's step of the lever: an arrow 5 %, a page 25 %, Home and End the
// ends (a range's own step is one 65535th, never seen on the reading).
const TBAR_KEYS = { ArrowRight: 1, ArrowUp: 1, ArrowLeft: -1, ArrowDown: -1, PageUp: 5, PageDown: -5 };
/**
 * @param {string} key
 * @param {number} at the lever now
 * @returns {number | null} where the key puts it, null for another key
 */
export function tbarKey(key, at) {
  if (key === 'Home') return 0;
  if (key === 'End') return TBAR_MAX;
  const steps = /** @type {{ [key: string]: number }} */ (TBAR_KEYS)[key];
  if (!steps) return null;
  return Math.max(0, Math.min(TBAR_MAX, Math.round(at + (steps * TBAR_MAX) / 20)));
}

/**
 * @param {ScreensPage} pg
 * @param {string} g
 * @param {number} value
 */
function throttledTbar(pg, g, value) {
  pg.tbarValue = value;
  if (pg.tbarTimer) return;
  pg.tbarTimer = setTimeout(() => {
    pg.tbarTimer = null;
    pg.tbarWrites++;
    act(pg.status, TBAR_MOVE, () => writeTbar(pg, g, pg.tbarValue)).finally(() => {
      pg.tbarWrites--;
      // The last move answered: the lever shows the device's value again.
      if (!pg.tbarTimer && !pg.tbarWrites) pg.later(pg.drawScreen);
    });
  }, 50);
}

/**
 * @param {ScreensPage} pg
 * @param {string} s
 * @param {string} buffer
 * @param {string[]} ls the layers used
 */
function drawLayers(pg, s, buffer, ls) {
  keepingFocus(pg.layers, () => drawLayerRows(pg, s, buffer, ls));
}

/**
 * @param {ScreensPage} pg
 * @param {string} s
 * @param {string} buffer
 * @param {string[]} ls the layers used
 */
function drawLayerRows(pg, s, buffer, ls) {
  const { layers, state, live, v } = pg;
  const box = element('div', {});
  clear(layers).append(element('h3', {}, `Preview layers (buffer ${buffer})`), lockNote(), box);
  layers.dataset.buffer = buffer;
  if (!ls.length) box.append(element('p', { class: 'op-empty' }, 'This screen has no layer.'));
  for (const l of ls) {
    const p = layerPath(s, buffer, l, 'source/@props/inputNum');
    const row = element('div', { class: 'op-layer-row' + (l === state.layer ? ' op-active' : ''), dataset: { layer: l } },
      element('button', { type: 'button', class: 'op-link', onclick: () => selectLayer(pg, l) }, `Layer ${l}`),
      pg.names.menu(pg.sources, v(p), (value) => writePreview(pg, s, buffer, sourceAction(l), () => live.set(p, value)), { class: 'op-source', dataset: { layer: l }, 'aria-label': `Layer ${l} source` }));
    box.append(row);
  }
}

/** @param {ScreensPage} pg */
function drawEditor(pg) {
  const { editor, live, schema } = pg;
  const s = pg.state.screen, l = pg.state.layer;
  // Edits typed and not sent in the editor of the same layer, when the
  // preview moved to another buffer (a take from another window): carried
  // to the new preview's fields, held until Enter.
  const before = editor.dataset.screen === s && editor.dataset.layer === l ? editor.dataset.buffer : undefined;
  const saved = pendingEdits(editor);
  release(editor);
  delete editor.dataset.screen;
  if (!s || !l) { editor.append(element('p', { class: 'op-empty' }, 'Select a layer of the preview to edit it.')); return; }
  const buffer = previewBuffer(groupState(pg, groupOf(pg, s)));
  editor.dataset.screen = s;

  /** @type {(value?: Value, p?: Path) => string | null} */
  const guard = (value, p) => previewRefusal(pg, s, buffer) || (p ? layerCropRefusal(pg, p, value) : null);
  /** @type {(rest: LayerRest, label: string) => HTMLElement} */
  const f = (rest, label) => field(live, schema, layerPath(s, buffer, l, rest), { label, guard });
  editor.dataset.layer = l;
  editor.dataset.buffer = buffer;
  editor.append(
    element('h3', {}, `Layer ${l} of the preview (buffer ${buffer})`),
    lockNote(),
    element('fieldset', { class: 'op-preview-controls' },
      element('fieldset', { class: 'op-group' }, element('legend', {}, 'Source and position'),
        field(live, schema, layerPath(s, buffer, l, 'source/@props/inputNum'), { label: 'Source', guard, names: pg.names }), f('position/@props/anchor', 'Anchor'),
        f('position/@props/posH', 'Position H'), f('position/@props/posV', 'Position V'),
        f('position/@props/sizeH', 'Width'), f('position/@props/sizeV', 'Height')),
      element('div', { class: 'op-groups' }, CATEGORIES.map(([name, sub]) => group(live, schema, name, layerPath(s, buffer, l, sub), { prefixLabel: true, guard })))));
  if (before !== undefined && before !== buffer && saved.edits.size) {
    /** @param {string} b */
    const layerAt = (b) => item(`$screen/@items/${s}/$preset/@items/${b}/$layer/@items`, l) + '/';
    carryPreviewEdits(pg, saved, layerAt(before), layerAt(buffer), buffer);
  }
}

/**
 * Edits of the layer editor left unsent when the preview moved from one
 * buffer to another: held in the new preview's fields, or said dropped.
 * @param {ScreensPage} pg
 * @param {ReturnType<typeof pendingEdits>} saved
 * @param {Path} from the layer's path in the buffer the edits were typed for
 * @param {Path} to the same layer in the new preview buffer
 * @param {string} buffer
 */
function carryPreviewEdits(pg, saved, from, to, buffer) {
  const why = `the preview changed (now buffer ${buffer}).`;
  const carried = carryEdits(pg.editor, saved, (p) => (p.startsWith(from) ? to + p.slice(from.length) : null), why);
  if (carried < saved.edits.size) note(pg.status, `${saved.edits.size - carried} edit(s) not sent were dropped: the preview changed (now buffer ${buffer}).`, 'error');
}

/**
 * Why a crop of a layer (or of its mask) may not take Value (null when it
 * may): two opposite edges together leave something of the source.
 * @param {ScreensPage} pg
 * @param {Path} p
 * @param {Value} value
 * @returns {string | null}
 */
function layerCropRefusal(pg, p, value) {
  if (!/\/cropping\/(classic|mask)\/@props\/[a-z]+$/.test(p)) return null;
  /** @param {number} x */
  const percent = (x) => `${Math.round((x * 1000) / CROP_WHOLE) / 10} %`;
  return cropRefusal(pg.live, p, value, () => CROP_WHOLE, percent);
}

/**
 * @param {ScreensPage} pg
 * @param {string} l
 */
function selectLayer(pg, l) {
  const { state } = pg;
  state.layer = l;
  pg.previewView.select(l);
  drawEditor(pg);
  if (state.screen) drawLayers(pg, state.screen, previewBuffer(chosenGroup(pg)), usedLayers(pg, state.screen));
}

/**
 * @param {ScreensPage} pg
 * @param {string} source
 */
async function assignSource(pg, source) {
  const { state } = pg;
  if (!state.screen || !state.layer) { note(pg.status, 'Select a preview layer first.', 'info'); return; }
  const s = state.screen, l = state.layer;
  const buffer = previewBuffer(groupState(pg, groupOf(pg, s)));
  await writePreview(pg, s, buffer, sourceAction(l), () => pg.live.set(layerPath(s, buffer, l, 'source/@props/inputNum'), source));
}

// A layer dragged on the preview drawing of buffer Buffer.
/**
 * @param {ScreensPage} pg
 * @param {string} l
 * @param {Box} box
 * @param {string} buffer
 */
async function moveLayer(pg, l, box, buffer) {
  const { v, live } = pg;
  // A layer is drawn once a screen is chosen.
  const s = /** @type {string} */ (pg.state.screen);
  const anchor = v(layerPath(s, buffer, l, 'position/@props/anchor'));
  const pt = anchorPoint(anchor, box);
  /** @type {(n: Under['$screen/@items/#/$preset/@items/#/$layer/@items/#/position/@props']) => Path} */
  const pp = (n) => layerPath(s, buffer, l, `position/@props/${n}`);
  const name = `Place layer ${l}`;
  await writePreview(pg, s, buffer, name, async (say) => {
    /** @type {[Path, number][]} */
    const writes = [[pp('posH'), pt.posH], [pp('posV'), pt.posV]];
    if (box.w !== v(pp('sizeH')) || box.h !== v(pp('sizeV'))) writes.push([pp('sizeH'), box.w], [pp('sizeV'), box.h]);
    for (const [p, value] of writes) await live.set(p, value);
    say(`Layer ${l} placed at ${pt.posH}, ${pt.posV} px (${box.w} × ${box.h} px)`, 'ok');
    // The message goes once the layer is somewhere else.
    pg.placed = { name, at: new Map(writes.map(([p, value]) => [p, value])) };
  });
  drawScreen(pg);
}

// The whole screen in one answer (its state, its layers and its buffers:
// 550 KB, 9 KB as the server sends it, where its parts one a request were
// rounds of requests, each round 2 s on a slow link) and every group's
// buffers and T-bar in another, then what the layers' pictures need.
/**
 * @param {ScreensPage} pg
 * @param {string} s
 */
async function loadScreen(pg, s) {
  const { live } = pg;
  await live.loadAll([item('$screen/@items', s), path('$screenGroup/@items')]);
  const gs = groupState(pg, groupOf(pg, s));
  await loadPictures(pg, s, [...new Set([gs.presetUp, gs.presetDown])], usedLayers(pg, s));
}

// What the layers' sources need for their pictures (an input's signal, a
// still slot and its library still), read once.
/**
 * @param {ScreensPage} pg
 * @param {string} s
 * @param {string[]} buffers
 * @param {string[]} ls the layers used
 */
async function loadPictures(pg, s, buffers, ls) {
  const { live } = pg;
  const used = new Set(buffers.flatMap((b) => ls.map((l) => pg.v(layerPath(s, b, l, 'source/@props/inputNum')))));
  const first = [...used].flatMap((x) => picturePaths(live, x));
  await live.loadAll(first);
  // A still slot's library still is known once the slot was read.
  await live.loadAll([...used].flatMap((x) => picturePaths(live, x)));
}

/**
 * @param {ScreensPage} pg
 * @param {string} s
 */
async function choose(pg, s) {
  const { state, status } = pg;
  state.screen = s;
  state.layer = null;
  note(status, '');
  await attempt(status, () => loadScreen(pg, s));
  pg.startNote.hidden = true;
  drawList(pg);
  drawScreen(pg);
  drawEditor(pg);
  if (pg.options.onScreen) pg.options.onScreen(s);
  await noteEmptied(pg);
}

// The labels of the screens the list shows (of 48, the few in use but
// when disabled ones are shown too): read once each.
/** @param {ScreensPage} pg */
async function loadListed(pg) {
  const { live, state, v } = pg;
  const listed = pg.screens.filter((s) => state.showAll || s === state.screen || !['DISABLED', undefined].includes(v(scr(s, 'status/@props/mode'))));
  await live.loadAll(listed.map((s) => scr(s, 'control/@props')));
}

/** @type {(pg: ScreensPage, s: string) => boolean} */
const inUse = (pg, s) => !['DISABLED', undefined].includes(pg.v(scr(s, 'status/@props/mode')));

// The screen shown when none was asked for: the first in use that an
// output shows (their states read first), else the first in use.
/** @param {ScreensPage} pg */
async function firstInUse(pg) {
  const shownBy = new Set(pg.outputs.map((o) => pg.v(path(`$output/@items/${o}/canvas/status/@props/usedInScreen`))));
  const candidates = pg.screens.filter((s) => shownBy.has(s));
  await pg.live.loadAll(candidates.map((s) => scr(s, 'status')));
  const found = candidates.find((s) => inUse(pg, s));
  if (found) return found;
  await pg.live.loadAll(pg.screens.map((s) => scr(s, 'status')));
  return pg.screens.find((s) => inUse(pg, s)) || null;
}

// The page's reads: the outputs, inputs and the screen shown first, which
// is drawn; then every screen's state for the list (48 answers: on a slow
// link the page is in use meanwhile, the list saying it is being read).
/** @param {ScreensPage} pg */
async function loadAll(pg) {
  const { live, state, screens } = pg;
  pg.listing = true;
  // The page's first reads lead (app/boot.js asked for them as the
  // document came: they may have come already); the reads below share them.
  const first = (pg.options.first || []).flatMap((p) => (!p.includes('{rest}') ? [p] : state.screen ? [p.replace('{rest}', state.screen)] : []));
  live.loadAll(first.map((p) => `${ROOT}/${p}`)).catch(() => undefined);
  // The sources, the still slots and library beside them: the layers' stills need no round of their own.
  const sources = live.loadAll([path('$input/@items'), path('$output/@items'), path('$still')]);
  // The screen asked for: its reads lead to the next ones (its buffers'
  // layers), which then go beside the sources'.
  const screen = state.screen ? loadScreen(pg, state.screen) : null;
  const named = pg.names.ready();
  if (screen) await Promise.all([sources, screen]);
  else {
    await sources;
    state.screen = await firstInUse(pg);
    if (state.screen) await loadScreen(pg, state.screen);
  }
  await named;
  await noteEmptied(pg);
  drawList(pg);
  drawTally(pg);
  drawScreen(pg);
  drawEditor(pg);
  attempt(pg.status, async () => {
    await live.loadAll([...screens.map((s) => scr(s, 'status')), path('masterPresetBank/control/startup/@props')]);
    await loadListed(pg);
  }).then(() => {
    pg.listing = false;
    drawList(pg);
  });
}

// The layers of the chosen screen's program that show a source (undefined
// before they were read).
/** @param {ScreensPage} pg */
function onAir(pg) {
  const s = pg.state.screen;
  if (!s) return undefined;
  const pb = programBuffer(chosenGroup(pg));
  const sources = usedLayers(pg, s).map((l) => pg.v(scr(s, `$preset/@items/${pb}/$layer/@items/${l}/source/@props/inputNum`)));
  return sources.includes(undefined) ? undefined : sources.filter((x) => x !== 'NONE').length;
}

// A black program that the start-up mode explains (the mode "Blank", or
// the default master preset when its slot is empty): the page says why
// until the program shows a source again. A page that saw the program on
// air before the device went away says it was the restart.
/** @param {ScreensPage} pg */
async function noteEmptied(pg) {
  const before = pg.onAirBefore;
  pg.onAirBefore = undefined;
  if (onAir(pg) !== 0 || !usedLayers(pg, /** @type {string} */ (pg.state.screen)).length) return;
  const got = (/** @type {Path} */ p) => pg.device.get(p).catch(() => undefined);
  const [mode, slot] = await Promise.all([got(STARTUP_MODE), got(STARTUP_SLOT)]);
  // A window that did not see the start: the mode it started with, when
  // it was changed since (another window of this browser saw that).
  const at = before ? null : await modeAtStart(pg.device).catch(() => null);
  const saved = at ? at.saved : mode === 'DEFAULT_MASTERMEM' ? await got(slotSaved(slot)) : undefined;
  if (!startsBlack(at ? at.mode : mode, saved) || onAir(pg) !== 0) return;
  const why = before ? blackStartText(mode, slot)
    : at ? `The program is black: the device started the screens ${at.mode === 'BLANK' ? 'empty' : `with master preset ${at.slot}, which was empty`}`
      + ` (its start-up mode was ${modeName(at.mode)}; it is ${modeName(mode)} now). `
      : `The program is black: the device starts the screens ${mode === 'BLANK' ? 'empty' : `with master preset ${slot}, which is empty`} (its start-up mode is ${modeName(mode)}). `;
  clear(pg.startNote).append(why, 'The start-up mode is set on the ', element('a', { href: '#/config' }, 'Configuration page'), '.');
  pg.startNote.hidden = false;
}

// The message of a layer's place goes, not one said since (the answer of a
// command that moved the layer may come before or after its changes).
/** @param {ScreensPage} pg */
function unplace(pg) {
  if (pg.placed) forget(pg.status, pg.placed.name);
  pg.placed = null;
}

// The device's changes redraw what they touch.
/** @param {ScreensPage} pg */
function watchScreens(pg) {
  const { live, state, status, later } = pg;
  const redraw = () => later(pg.drawScreen);
  live.watch(path('$screen/@items'), (p) => {
    redraw();
    if (/\/status\/@props\/(mode|layerCount)$|\/status\/size\/|\/control\/@props\/label$/.test(p)) later(pg.drawList);
    // A screen put in use: its label, for the list.
    if (/\/status\/@props\/mode$/.test(p)) attempt(status, () => loadListed(pg)).then(() => later(pg.drawList));
    if (state.screen && /\$layer\/@items\/[^/]+\/status\/@props\/capability$/.test(p)) loadScreen(pg, state.screen).then(redraw);
  });
  live.watch(path('$screenGroup/@items'), (p) => {
    noteTbar(pg, p);
    // A take or a cut: what a message said of a layer's place is past.
    if (pg.placed && /\/status\/@props\/transition$/.test(p)) unplace(pg);
    redraw();
  });
  live.watch(path('$screen/@items'), (p, value) => {
    if (pg.placed && pg.placed.at.has(p) && Math.abs(pg.placed.at.get(p) - value) > 0.5) unplace(pg);
  });
  live.watch(path('$output/@items'), redraw);
  live.watch(path('$input/@items'), (p) => { later(pg.drawTally); if (/\/signal\//.test(p)) redraw(); });
  // A source's new label: its menus, drawings and tally name it so.
  pg.names.onChange(() => { pg.names.relabel(pg.root); redraw(); later(pg.drawTally); });
  live.watch(path('$still'), redraw);
  // A layer that takes a new source: what its picture needs is read.
  live.watch(path('$screen/@items'), (p) => {
    if (state.screen && /\/source\/@props\/inputNum$/.test(p)) {
      const gs = chosenGroup(pg);
      loadPictures(pg, state.screen, [gs.presetUp, gs.presetDown], usedLayers(pg, state.screen)).then(redraw);
    }
  });
  // What a message said of the last action no longer holds once the device
  // went away (a restart).
  live.onDevice = (st) => {
    if (st !== 'up' && pg.onAirBefore === undefined) pg.onAirBefore = onAir(pg);
    note(status, '');
    // After a restart the lever's first values are no moves either.
    pg.tbarMoved.clear();
    pg.tbarSeen.clear();
  };
  // The start-up mode followed: its changes are kept for a later window (followStartup).
  followStartup(live, pg.device);
  live.listen([path('$screen/@items'), path('$screenGroup/@items'), path('$output/@items'), path('$input/@items'), path('$still'),
    path('masterPresetBank/control/startup')], () => attempt(status, () => loadAll(pg)));
}

// The group's state as an operator reads it: what the device says (its
// status and its T-bar), and where the lever stands when that is elsewhere.
/** @param {GroupState} gs */
export function transitionText(gs) {
  const pgm = programBuffer(gs), pvw = previewBuffer(gs);
  /** @param {number} x */
  const percent = (x) => Math.round((x / TBAR_MAX) * 100);
  const tbar = `T-bar at ${percent(gs.tbarStatus)} %`;
  if (/^COPY_/.test(gs.transition)) return `Copying buffer ${pvw} to program · ${tbar}`;
  if (gs.take !== 'OFF' || /^EFFECT_/.test(gs.transition)) {
    const time = ((gs.take === 'TO_DOWN' ? gs.takeDownTime : gs.takeUpTime) || 0) / 10;
    const to = gs.take === 'TO_DOWN' || gs.transition === 'EFFECT_FROM_UP' ? gs.presetDown : gs.presetUp;
    return `Taking buffer ${to} to program (${time} s) · ${tbar}`;
  }
  const lever = gs.position !== gs.tbarStatus
    ? ` · lever at ${percent(gs.position)} %: nothing goes on air until it reaches the end` : '';
  return `Buffer ${pgm} on program, buffer ${pvw} on preview · ${tbar}${lever}`;
}
