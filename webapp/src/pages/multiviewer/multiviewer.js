// Multiviewer: the widgets of each multiviewer output drawn on its canvas,
// edited by form or by dragging, with the sources the device offers.

import { Live, path } from '../../app/live.js';
import { element, clear, select, message, attempt, redrawer } from '../../app/dom.js';
import { CanvasView, sourceColor } from '../../app/canvas.js';
import { pictureOf, picturePaths } from '../../app/show.js';
import { labels, literals, field, release, format, shown } from '../../app/forms.js';
import { sourceLabel } from '../../app/labels.js';

// A widget as the operator counts them, from 1.
export const widgetNumber = (id) => String(Number(id) + 1);

export async function mountMultiviewer(root, device, options = {}) {
  const live = new Live(device);
  const schema = await device.schema();
  const outputs = labels(schema, 'DIM_MOC_OUTPUT');
  const widgets = labels(schema, 'DIM_MTVW_WIDGET');
  const state = { output: options.output || outputs[0], widget: null };
  const v = (p) => live.value(p);
  const t = (p) => shown(schema, p, v(p));
  const inputLabel = (n) => v(path(`$input/@items/IN_${n}/control/@props/label`));
  const sourceName = (s) => sourceLabel(s || 'NONE', inputLabel);
  const mon = (rest) => path(`$monitoring/@items/${state.output}/${rest}`);
  const wid = (w, rest) => mon(`layout/$widget/@items/${w}/${rest}`);
  const sources = literals(schema, wid('0', 'control/@props/source'));

  const status = element('div', { class: 'op-message' });
  const picker = element('div', { class: 'op-row' });
  const info = element('div', { class: 'op-row op-muted' });
  const view = new CanvasView({ editable: true, onSelect: (id) => choose(id), onChange: (id, box) => place(id, box), fileUrl: (r) => device.fileUrl(r), labelSize: 6 });
  const editor = element('div', { class: 'op-panel op-editor' });
  const avail = element('div', { class: 'op-panel' });
  clear(root).append(element('div', { class: 'op-page op-mtvw op-column' },
    picker, info, status,
    element('div', { class: 'op-split op-split-canvas' },
      element('div', { class: 'op-panel' }, view.element),
      element('div', {}, editor, avail))));

  function drawPicker() {
    clear(picker).append(element('label', {}, 'Multiviewer output ', select(outputs, state.output, (o) => { state.output = o; state.widget = null; reload(); }, { dataset: { role: 'output' } })),
      field(live, schema, mon('control/@props/label'), { label: 'Label' }));
  }

  function drawCanvas() {
    const w = v(mon('status/@props/sizeH')) || 1920, hh = v(mon('status/@props/sizeV')) || 1080;
    const enabled = widgets.filter((id) => v(wid(id, 'control/@props/enable'))).length;
    const valid = v(mon('status/@props/isValid'));
    const good = valid === 'VALID' || valid === true;
    clear(info).append(`${w} × ${hh} px · ${t(mon('status/@props/format'))} · ${(v(mon('status/@props/rate')) || 0) / 1000} Hz · `,
      `${enabled} of ${widgets.length} widgets shown · `,
      element('span', { class: good ? '' : 'op-bad-text' }, good ? 'format valid' : `format ${t(mon('status/@props/isValid')).toLowerCase()}`));
    view.setSize(w, hh);
    const rects = [];
    for (const id of widgets) {
      if (!v(wid(id, 'control/@props/enable'))) continue;
      const c = (n) => v(wid(id, 'control/@props/' + n));
      const source = c('source');
      rects.push({
        id, x: c('posH') || 0, y: c('posV') || 0, w: c('sizeH') || 0, h: c('sizeV') || 0,
        label: `${widgetNumber(id)} · ${source === 'NONE' ? 'empty' : sourceName(source)}`, sub: `label ${t(wid(id, 'control/@props/displayOsd')).toLowerCase()}` +
          (v(wid(id, 'status/@props/isOverlapped')) ? ' · overlapped' : '') + (v(wid(id, 'status/@props/isDuplicated')) ? ' · duplicated' : ''),
        picture: pictureOf(live, source), dim: source === 'NONE',
      });
    }
    view.setRects(rects);
    view.select(state.widget);
    view.element.dataset.output = state.output;
  }

  function drawEditor() {
    release(editor);
    const id = state.widget;
    if (id === null) { editor.append(element('p', { class: 'op-empty' }, 'Select a widget on the drawing or by its number.'), widgetPicker()); return; }
    const valid = new Set(v(mon('layout/status/@props/sourceValidity')) || []);
    const sourcePath = wid(id, 'control/@props/source');
    const sourceSelect = select(sources.map((s) => [s, valid.has(s) ? sourceName(s) : sourceName(s) + ' (not available)']), v(sourcePath),
      (value) => attempt(status, () => live.set(sourcePath, value)), { dataset: { role: 'source', widget: id } });
    editor.dataset.widget = id;
    editor.append(element('h3', {}, `Widget ${widgetNumber(id)}`), widgetPicker(),
      element('label', { class: 'op-field' }, element('span', { class: 'op-field-name' }, 'Source'), sourceSelect),
      ...[['enable', 'Shown'], ['displayOsd', 'Label'], ['posH'], ['posV'], ['sizeH'], ['sizeV']].map(([n, label]) => field(live, schema, wid(id, 'control/@props/' + n), { label })),
      element('p', { class: 'op-muted' }, `The device shows it at ${format(v(wid(id, 'status/@props/posH')))}, ${format(v(wid(id, 'status/@props/posV')))} px, ` +
        `${format(v(wid(id, 'status/@props/sizeH')))} × ${format(v(wid(id, 'status/@props/sizeV')))} px`));
  }

  function widgetPicker() {
    return element('label', { class: 'op-row' }, 'Widget ', select(['', ...widgets].map((w) => [w, w === '' ? '—' : widgetNumber(w)]), state.widget ?? '',
      (w) => choose(w === '' ? null : w), { dataset: { role: 'widget' } }));
  }

  function drawAvailability() {
    const valid = v(mon('layout/status/@props/sourceValidity')) || [];
    clear(avail).append(element('h3', {}, `Sources available (${valid.length})`),
      element('div', { class: 'op-chips' }, valid.filter((s) => s !== 'NONE').map((s) => element('span', { class: 'op-chip', style: `border-color:${sourceColor(s)}` }, sourceName(s)))));
  }

  function choose(id) {
    state.widget = id;
    view.select(id);
    drawEditor();
  }

  async function place(id, box) {
    await attempt(status, async () => {
      for (const [n, value] of [['posH', box.x], ['posV', box.y], ['sizeH', box.w], ['sizeV', box.h]]) {
        if (v(wid(id, 'control/@props/' + n)) !== value) await live.set(wid(id, 'control/@props/' + n), value);
      }
      message(status, `Widget ${widgetNumber(id)} placed at ${box.x}, ${box.y} px (${box.w} × ${box.h} px).`, 'ok');
    });
    drawCanvas();
  }

  // What the widgets' sources need for their pictures, read once.
  async function loadPictures() {
    const sourcesShown = () => [...new Set(widgets.map((id) => v(wid(id, 'control/@props/source'))))];
    await live.loadAll(sourcesShown().flatMap((x) => picturePaths(live, x)));
    await live.loadAll(sourcesShown().flatMap((x) => picturePaths(live, x)));
  }

  async function reload() {
    await attempt(status, () => live.loadAll([mon('status/@props'), mon('control/@props'), mon('layout')]));
    await attempt(status, loadPictures);
    drawPicker();
    drawCanvas();
    drawEditor();
    drawAvailability();
  }

  const later = redrawer();
  const drawSources = () => { drawAvailability(); drawEditor(); };
  live.watch(path('$monitoring/@items'), (p) => {
    later(drawCanvas);
    if (/sourceValidity$/.test(p)) later(drawSources);
    if (/\/control\/@props\/source$/.test(p)) attempt(status, loadPictures).then(() => later(drawCanvas));
  });
  live.watch(path('$input/@items'), () => later(drawCanvas));
  live.watch(path('$still'), () => later(drawCanvas));
  live.watch(path('$monitoring/@items'), (p, value) => {
    if (state.widget !== null && p === wid(state.widget, 'control/@props/source')) {
      const s = editor.querySelector('select[data-role=source]');
      if (s) s.value = value;
    }
  });
  live.listen([path('$monitoring/@items'), path('$input/@items'), path('$still')], reload);
  await reload();
  return { live, state, choose };
}
