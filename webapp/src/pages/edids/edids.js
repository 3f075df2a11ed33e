// EDIDs: the 122-slot bank as a table, the editing area (load a slot, edit
// its label and preferred timing, check, save into a slot), upload of a
// .bin into the editing area and download of a slot's bytes, and each input
// plug's EDID (store the editing area, back to default).

import { Live, path } from '../../app/live.js';
import { element, clear, select, message, attempt, redrawer } from '../../app/dom.js';
import { labels, field, release } from '../../app/forms.js';
import { sourceLabel, spelled, formatLabel } from '../../app/labels.js';

const SIZES = [128, 256, 384, 512];
const CHOICE_NAMES = { template: 'Preferred timing template', custom: 'Custom format', target: 'Slot to save into' };
const CHECK = {
  UNKNOWN: ['Not checked yet.', 'info'],
  VALID: ['The EDID is valid.', 'ok'],
  INVALID: ['The EDID is not valid.', 'error'],
  PREFERED_FORMAT_INVALID: ['The EDID is valid but its preferred timing is not.', 'error'],
};

// The bytes of an EDID held by the device: DATA cut to its size literal.
export function edidBytes(data, size) {
  return Uint8Array.from((data || []).slice(0, Number(size) || 0));
}

// An empty text when Bytes may be an EDID the device takes.
export function checkEdidFile(name, bytes) {
  if (!/\.bin$/i.test(name)) return `"${name}" is not a .bin EDID file.`;
  if (!SIZES.includes(bytes.length)) return `"${name}" holds ${bytes.length} bytes; an EDID has ${SIZES.join(', ')} bytes.`;
  const header = [0, 255, 255, 255, 255, 255, 255, 0];
  if (header.some((b, i) => bytes[i] !== b)) return `"${name}" does not start with the EDID header.`;
  return '';
}

export async function mountEdids(root, device) {
  const live = new Live(device);
  const schema = await device.schema();
  const slots = labels(schema, 'DIM_EDID_BANK_SLOT');
  const inputs = labels(schema, 'DIM_INPUT');
  const plugs = labels(schema, 'DIM_INPUT_PLUG');
  const templates = labels(schema, 'DIM_TEMPLATE_FORMAT');
  const customs = labels(schema, 'DIM_CUSTOM_FORMAT_SLOT');
  const state = { slot: slots[0], target: slots[0], template: templates[0], custom: customs[0] };
  const v = (p) => live.value(p);
  const bank = (n, rest) => path(`system/edid/$bank/@items/${n}/${rest}`);
  const edit = (rest) => path('system/edid/edit/' + rest);
  const plug = (i, p, rest) => path(`$input/@items/${i}/$plug/@items/${p}/edid/${rest}`);
  const number = (n) => slots.indexOf(n) + 1;

  const status = element('div', { class: 'op-message', dataset: { role: 'status' } });
  const table = element('div', { class: 'op-scroll op-edid-scroll' });
  const slotPanel = element('div', { class: 'op-panel' });
  const editPanel = element('div', { class: 'op-panel' });
  const plugPanel = element('div', { class: 'op-panel' });
  clear(root).append(element('div', { class: 'op-page op-column' }, status,
    element('div', { class: 'op-split op-split-wide' },
      element('div', { class: 'op-panel' }, element('div', { class: 'op-row' }, element('h3', {}, 'EDID bank'),
        element('button', { type: 'button', class: 'op-button op-danger', dataset: { cmd: 'deleteAll' }, onclick: deleteAll }, 'Delete all user slots')), table, slotPanel),
      element('div', { class: 'op-column' }, editPanel, plugPanel))));

  const slotName = (n) => v(bank(n, 'control/@props/label')) || (/^\d+$/.test(n) ? '' : spelled(n));
  const short = (text) => (text.length > 22 ? text.slice(0, 21) + '…' : text);

  function drawTable() {
    const rows = slots.map((n) => {
      const st = (k) => v(bank(n, 'status/@props/' + k));
      return element('tr', { class: n === state.slot ? 'op-active' : '', dataset: { slot: n }, onclick: () => { state.slot = n; drawTable(); drawSlot(); } },
        element('td', {}, String(number(n))), element('td', { class: 'op-label', title: slotName(n) }, short(slotName(n))),
        element('td', { class: st('isAvailable') ? 'op-ok-text' : 'op-muted' }, st('isAvailable') ? 'written' : 'empty', st('isProtected') ? ' · factory' : ''),
        element('td', {}, st('isAvailable') ? st('productName') || '' : ''), element('td', {}, st('isAvailable') ? st('prefFormatName') || '' : ''),
        element('td', {}, st('isAvailable') ? `${st('dataSize')} B` : ''));
    });
    const scroll = table.scrollTop;
    clear(table).append(element('table', { class: 'op-table op-edid-bank' },
      element('thead', {}, element('tr', {}, ['Slot', 'Label', 'State', 'Name', 'Timing', 'Size'].map((t) => element('th', {}, t)))), element('tbody', {}, rows)));
    table.scrollTop = scroll;
  }

  function drawSlot() {
    release(slotPanel);
    const n = state.slot;
    const st = (k) => v(bank(n, 'status/@props/' + k));
    const available = st('isAvailable');
    const bytes = edidBytes(st('data'), st('dataSize'));
    const download = available
      ? element('a', { class: 'op-button', dataset: { role: 'download', slot: n }, download: `EDID-${number(n)}.bin`,
        href: URL.createObjectURL(new Blob([bytes], { type: 'application/octet-stream' })) }, 'Download .bin')
      : null;
    slotPanel.append(...[element('h3', {}, `Slot ${number(n)}${st('isProtected') ? ' (factory, protected)' : ''}`),
      available ? element('div', { class: 'op-muted' }, `${st('productName')} · ${st('hid')} · serial ${st('serialNumber')} · ${st('prefFormatName')}`) : element('p', { class: 'op-empty' }, 'Empty slot.'),
      st('isProtected') ? null : field(live, schema, bank(n, 'control/@props/label')),
      element('div', { class: 'op-row' },
        element('button', { type: 'button', class: 'op-button op-primary', dataset: { cmd: 'load' }, disabled: !available, onclick: () => load(n) }, 'Load into the editing area'),
        download,
        element('button', { type: 'button', class: 'op-button op-danger', dataset: { cmd: 'delete' }, disabled: !available || st('isProtected'), onclick: () => remove(n) }, 'Delete'))]
      .filter(Boolean));
  }

  async function load(n) {
    await attempt(status, async () => {
      await live.set(path(`system/edid/load/$bank/@items/${n}/@props/xRequest`), true);
      await live.loadAll([path('system/edid/edit')], { fresh: true });
      message(status, `Slot ${number(n)} loaded into the editing area.`, 'ok');
    });
  }

  async function remove(n) {
    if (!window.confirm(`Delete EDID slot ${number(n)}?`)) return;
    await attempt(status, async () => { await live.set(bank(n, 'control/@props/xDelete'), true); message(status, `Slot ${number(n)} deleted.`, 'ok'); });
  }

  // The device's own request: one write, the factory slots stay.
  async function deleteAll() {
    if (!window.confirm('Delete every user EDID slot (factory slots stay)?')) return;
    await attempt(status, async () => {
      const answer = await device.action('edid.deleteAll');
      if (!answer.accepted) throw new Error('The device did not take the delete-all request.');
      message(status, 'Every user slot deleted (the factory slots stay).', 'ok');
    });
  }

  async function uploadBin(file) {
    const bytes = new Uint8Array(await file.arrayBuffer());
    const refused = checkEdidFile(file.name, bytes);
    if (refused) { message(status, refused, 'error'); status.dataset.refused = 'page'; return; }
    delete status.dataset.refused;
    await attempt(status, async () => {
      const length = (v(edit('control/@props/data')) || []).length || 512;
      const data = Array.from({ length }, (_, i) => (i < bytes.length ? bytes[i] : 255));
      await live.set(edit('control/@props/dataSize'), String(bytes.length));
      await live.set(edit('control/@props/data'), data);
      await live.set(edit('control/@props/label'), file.name.replace(/\.bin$/i, '').slice(0, 32));
      await check();
    });
  }

  async function check() {
    await live.set(edit('control/@props/xCheck'), true);
    await live.loadAll([edit('status')], { fresh: true });
    const [text, kind] = CHECK[v(edit('status/@props/isValid'))] || [String(v(edit('status/@props/isValid'))), 'info'];
    message(status, text, kind);
  }

  async function save() {
    const n = state.target;
    if (v(bank(n, 'status/@props/isProtected'))) { message(status, `Slot ${number(n)} is a factory slot and cannot be written.`, 'error'); return; }
    if (v(bank(n, 'status/@props/isAvailable')) && !window.confirm(`Slot ${number(n)} holds an EDID: replace it?`)) return;
    await attempt(status, async () => {
      await live.set(path(`system/edid/save/$bank/@items/${n}/@props/xRequest`), true);
      message(status, `Editing area saved into slot ${number(n)}.`, 'ok');
    });
  }

  function choice(list, key, text, role) {
    return select(list.map((x) => [x, text(x)]), state[key], (x) => { state[key] = x; }, { dataset: { role }, 'aria-label': CHOICE_NAMES[role] || role });
  }

  function drawEdit() {
    release(editPanel);
    const st = (k) => v(edit('status/@props/' + k));
    const [checkText] = CHECK[st('isValid')] || [String(st('isValid'))];
    const file = element('input', { type: 'file', accept: '.bin', dataset: { role: 'binFile' }, 'aria-label': 'EDID file (.bin) for the editing area', onchange: () => file.files[0] && uploadBin(file.files[0]) });
    const validTemplates = templates.filter((x) => v(edit(`control/prefFormat/fromTemplate/$bank/@items/${x}/@props/templateValidity`)));
    const validCustoms = customs.filter((x) => v(edit(`control/prefFormat/fromCustom/$bank/@items/${x}/@props/customValidity`)));
    if (!validTemplates.includes(state.template)) state.template = validTemplates[0];
    const writable = slots.filter((n) => !v(bank(n, 'status/@props/isProtected')));
    if (!writable.includes(state.target)) state.target = writable[0];
    const apply = (kind, x) => attempt(status, async () => {
      const p = edit(`control/prefFormat/${kind}/$bank/@items/${x}/@props/xApply`);
      await live.set(p, false);
      await live.set(p, true);
      await live.loadAll([edit('status'), edit('control/@props')], { fresh: true });
      message(status, `Preferred timing set from ${formatLabel(x)}.`, 'ok');
    });
    editPanel.append(element('h3', {}, 'Editing area'),
      element('div', { class: 'op-muted', dataset: { role: 'editInfo' } }, `${st('productName') || '—'} · ${st('hid') || ''} · serial ${st('serialNumber')} · ${st('prefFormatName') || ''} · ${v(edit('control/@props/dataSize'))} B`),
      element('div', { class: 'op-muted' }, `Extensions: ${(st('extensionAvailable') || []).map(spelled).join(', ') || 'none'}`),
      element('div', { class: 'op-muted', dataset: { role: 'check', status: st('isValid') } }, checkText),
      field(live, schema, edit('control/@props/label')),
      element('div', { class: 'op-row' }, element('span', {}, 'Preferred timing from a template'), choice(validTemplates, 'template', formatLabel, 'template'),
        element('button', { type: 'button', class: 'op-button', dataset: { cmd: 'template' }, disabled: !validTemplates.length, onclick: () => apply('fromTemplate', state.template) }, 'Apply')),
      element('div', { class: 'op-row' }, element('span', {}, 'from a custom format'), choice(validCustoms, 'custom', (x) => `custom ${x}`, 'custom'),
        element('button', { type: 'button', class: 'op-button', dataset: { cmd: 'custom' }, disabled: !validCustoms.length, onclick: () => apply('fromCustom', state.custom) }, 'Apply')),
      element('div', { class: 'op-row' }, element('button', { type: 'button', class: 'op-button', dataset: { cmd: 'check' }, onclick: () => attempt(status, check) }, 'Check'),
        element('span', {}, 'Save into slot'), choice(writable, 'target', (n) => String(number(n)) + (v(bank(n, 'status/@props/isAvailable')) ? ' (written)' : ''), 'target'),
        element('button', { type: 'button', class: 'op-button op-primary', dataset: { cmd: 'save' }, onclick: save }, 'Save')),
      element('div', { class: 'op-row' }, element('span', {}, 'Upload a .bin into the editing area'), file));
  }

  function drawPlugs() {
    release(plugPanel);
    const rows = inputs.flatMap((i) => plugs.map((p) => {
      const st = (k) => v(plug(i, p, 'status/@props/' + k));
      return element('tr', { dataset: { input: i, plug: p } }, element('td', {}, `${sourceLabel(i)}${plugs.length > 1 ? ' / ' + p : ''}`),
        element('td', { class: st('isValid') ? 'op-ok-text' : 'op-muted' }, st('isAvailable') ? (st('isValid') ? 'valid' : 'not valid') : '—'),
        element('td', {}, st('productName') || ''), element('td', {}, st('prefFormatName') || ''),
        element('td', {}, element('button', { type: 'button', class: 'op-button', dataset: { cmd: 'store' }, onclick: () => store(i, p) }, 'Store editing area'),
          element('button', { type: 'button', class: 'op-button', dataset: { cmd: 'default' }, onclick: () => toDefault(i, p) }, 'Default')));
    }));
    plugPanel.append(element('h3', {}, 'Input EDIDs'), element('div', { class: 'op-scroll op-plug-list' }, element('table', { class: 'op-table' },
      element('thead', {}, element('tr', {}, ['Input', 'EDID', 'Name', 'Preferred timing', 'Actions'].map((t) => element('th', {}, t)))), element('tbody', {}, rows))));
  }

  async function store(i, p) {
    await attempt(status, async () => {
      await live.set(plug(i, p, 'cmd/@props/dataSize'), v(edit('control/@props/dataSize')));
      await live.set(plug(i, p, 'cmd/@props/data'), v(edit('control/@props/data')));
      await live.set(plug(i, p, 'cmd/@props/label'), v(edit('control/@props/label')) || '');
      await live.set(plug(i, p, 'cmd/@props/xStore'), true);
      message(status, `Editing area stored on ${sourceLabel(i)}.`, 'ok');
    });
  }

  async function toDefault(i, p) {
    await attempt(status, async () => { await live.set(plug(i, p, 'cmd/@props/xReset'), true); message(status, `${sourceLabel(i)} back to its default EDID.`, 'ok'); });
  }

  async function loadAll() {
    await live.loadAll([path('system/edid/$bank'), path('system/edid/edit'),
      ...inputs.flatMap((i) => plugs.map((p) => plug(i, p, '').replace(/\/$/, '')))]);
    drawTable();
    drawSlot();
    drawEdit();
    drawPlugs();
  }

  const later = redrawer();
  live.watch(path('system/edid/$bank'), () => { later(drawTable); later(drawSlot); later(drawEdit); });
  live.watch(path('system/edid/edit'), () => later(drawEdit));
  live.watch(path('$input'), (p) => { if (p.includes('/edid/')) later(drawPlugs); });
  live.listen([path('system/edid'), path('$input')], () => attempt(status, loadAll));
  await attempt(status, loadAll);
  return { live };
}
