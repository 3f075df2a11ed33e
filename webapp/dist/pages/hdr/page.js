// HDR: per input, output and still slot the HDR mode and nit level asked and
// applied, the conversion LUT the device chose and its validity; and the HDR
// infoframe library (capture from an input, edit and validate, erase).

import { styleFilePage, el, statusLine, confirmButton, maskToSet, describeError } from '../config/widgets.js';

const ROOT = 'DeviceObject';
const LIBRARY = ROOT + '/hdrInfoFrame/library/$bank';

const KINDS = {
  inputs: {
    title: 'Inputs', dim: 'DIM_INPUT', prefix: ROOT + '/$input',
    base: (label) => `${ROOT}/$input/@items/${label}/$plug/@items/1`,
    hdrControl: 'control/hdr/@props', hdrStatus: 'status/hdr/@props',
    lutControl: 'control/conversionLut/@props', lutStatus: 'status/conversionLut/@props',
    name: (label) => label.replace('IN_', 'Input '),
  },
  outputs: {
    title: 'Outputs', dim: 'DIM_OUTPUT', prefix: ROOT + '/$output',
    base: (label) => `${ROOT}/$output/@items/${label}`,
    hdrControl: 'hdr/control/@props', hdrStatus: 'hdr/status/@props',
    lutControl: 'conversionLut/control/@props', lutStatus: 'conversionLut/status/@props',
    name: (label) => 'Output ' + label,
  },
  stills: {
    title: 'Still slots', dim: 'DIM_STILL', prefix: ROOT + '/$still',
    base: (label) => `${ROOT}/$still/@items/${label}`,
    hdrControl: 'control/hdr/@props', hdrStatus: 'status/hdr/@props',
    name: (label) => 'Still slot ' + label,
  },
};

const MODES = ['AUTO', 'SDR', 'HDR10', 'HLG'];
const NITS = ['AUTO', '100_NITS', '200_NITS', '300_NITS', '400_NITS', '500_NITS'];
const nitText = (v) => String(v).replace('_NITS', ' nits');
const WARNINGS = {
  NONE: '',
  LUT_NOT_SUPPORTED: 'This conversion needs a LUT the hardware does not support',
  LUT_NOT_AVAILABLE: 'No LUT in the library for this conversion',
};
const LUT_STATES = {
  INACTIVE: 'no conversion', VALID: 'valid', INVALID: 'invalid LUT', COLORSPACE_INCOMPATIBLE: 'colour spaces do not match',
};
const CAPTURE = {
  NO_REQUEST: ['', 'info'],
  IN_TRANSITION: ['Capturing…', 'busy'],
  FINISH: ['Infoframe captured into the slot.', 'ok'],
  ERROR_NO_VALID_INFO: ['This input receives no valid HDR infoframe: nothing captured.', 'error'],
};
const EOTF = ['SDR', 'TRADITIONAL_GAMMA', 'SMPTE_ST2084', 'HYBRID_LOG_GAMMA', 'UNKNOWN'];
const EOTF_TEXT = {
  SDR: 'SDR', TRADITIONAL_GAMMA: 'Traditional gamma (HDR)', SMPTE_ST2084: 'PQ (SMPTE ST 2084)',
  HYBRID_LOG_GAMMA: 'HLG', UNKNOWN: 'Unknown',
};
// The editable numbers of a record: [key under settings, label, path part].
const FIELDS = [
  ['maxContentLightLevel', 'MaxCLL (cd/m²)', '@props'],
  ['maxFrameAverageLightLevel', 'MaxFALL (cd/m²)', '@props'],
  ['maxLuma', 'Max. mastering luminance (cd/m²)', '@props'],
  ['minLuma', 'Min. mastering luminance (0.0001 cd/m²)', '@props'],
  ['p0X', 'Primary 0 x', 'chromaticity/@props'], ['p0Y', 'Primary 0 y', 'chromaticity/@props'],
  ['p1X', 'Primary 1 x', 'chromaticity/@props'], ['p1Y', 'Primary 1 y', 'chromaticity/@props'],
  ['p2X', 'Primary 2 x', 'chromaticity/@props'], ['p2Y', 'Primary 2 y', 'chromaticity/@props'],
  ['whitePointX', 'White point x', 'chromaticity/@props'], ['whitePointY', 'White point y', 'chromaticity/@props'],
];

function choice(name, values, text = (v) => v) {
  return el('select', { name }, ...values.map((v) => el('option', { value: v, text: text(v) })));
}

export default {
  title: 'HDR',
  order: 85,

  async mount(container, ctx) {
    const device = ctx.device;
    const schema = await device.schema();
    styleFilePage(container, new URL('./hdr.css', import.meta.url).href);
    const labelsOf = (dim) => device.dimensionLabels(schema, dim);
    const sourceValues = schema.items[ROOT + '/$input/@items/$plug/@items/control/conversionLut/@props/source'].literals;
    const slots = labelsOf('DIM_HDR_INFOFRAME_LIBRARY');
    const inputs = labelsOf('DIM_INPUT');

    // ------------------------------------------------------------ HDR per stream
    const tabs = el('div', { class: 'tabs' });
    const tableBody = el('tbody');
    const streamStatus = statusLine('stream');
    let kind = 'inputs';
    let rows = new Map();
    const write = async (path, value, line) => {
      try {
        const echo = await device.replace(path, value);
        if (echo.refused) line.set('The device kept another value.', 'error');
        return !echo.refused;
      } catch (e) {
        line.set(describeError(e), 'error');
        return false;
      }
    };

    const makeRow = (label) => {
      const k = KINDS[kind];
      const base = k.base(label);
      const mode = choice('hdr-mode', MODES);
      const nit = choice('hdr-nit', NITS, nitText);
      mode.addEventListener('change', () => write(`${base}/${k.hdrControl}/mode`, mode.value, streamStatus));
      nit.addEventListener('change', () => write(`${base}/${k.hdrControl}/nitLevel`, nit.value, streamStatus));
      const cells = {
        applied: el('td', { class: 'applied' }),
        lut: el('td'), state: el('td', { class: 'lut-state' }), warning: el('td', { class: 'warning' }),
      };
      let lutMode = null;
      let lutSource = null;
      if (k.lutControl) {
        lutMode = choice('lut-mode', ['AUTO', 'CUSTOM'], (v) => (v === 'AUTO' ? 'chosen by the device' : 'library slot'));
        lutSource = choice('lut-source', sourceValues);
        lutMode.addEventListener('change', () => write(`${base}/${k.lutControl}/mode`, lutMode.value, streamStatus));
        lutSource.addEventListener('change', () => write(`${base}/${k.lutControl}/source`, lutSource.value, streamStatus));
        cells.lut.append(lutMode, lutSource);
      } else {
        cells.lut.textContent = '—';
      }
      const row = el('tr', { 'data-item': label },
        el('td', { text: k.name(label) }), el('td', {}, mode), el('td', {}, nit), cells.applied, cells.lut, cells.state,
        cells.warning);
      return { base, row, mode, nit, lutMode, lutSource, cells, hdr: {}, lut: {} };
    };

    const paint = (entry) => {
      const s = entry.hdr.status || {};
      const c = entry.hdr.control || {};
      if (c.mode !== undefined) entry.mode.value = c.mode;
      if (c.nitLevel !== undefined) entry.nit.value = c.nitLevel;
      const allowed = maskToSet(s.modeValidity, MODES);
      for (const option of entry.mode.options) option.disabled = allowed.size > 0 && !allowed.has(option.value);
      const nits = maskToSet(s.nitValidity, NITS);
      for (const option of entry.nit.options) option.disabled = nits.size > 0 && !nits.has(option.value);
      entry.cells.applied.textContent = s.mode ? `${s.mode}${s.mode === 'SDR' ? '' : ', ' + nitText(s.nitLevel)}` : '';
      entry.cells.applied.dataset.value = s.mode || '';
      entry.cells.warning.textContent = WARNINGS[s.warning] ?? s.warning ?? '';
      if (entry.lutMode) {
        const lc = entry.lut.control || {};
        const ls = entry.lut.status || {};
        if (lc.mode !== undefined) entry.lutMode.value = lc.mode;
        if (lc.source !== undefined) entry.lutSource.value = lc.source;
        entry.lutSource.hidden = lc.mode !== 'CUSTOM';
        const valid = maskToSet(ls.sourceValidity, sourceValues);
        for (const option of entry.lutSource.options) option.disabled = !valid.has(option.value);
        const state = LUT_STATES[ls.state] ?? ls.state ?? '';
        entry.cells.state.textContent = ls.isEnabled ? `slot ${ls.source}: ${state}` : state;
        entry.cells.state.dataset.value = ls.state || '';
      }
    };

    const readRow = async (entry) => {
      const k = KINDS[kind];
      const parts = [['hdr', 'control', k.hdrControl], ['hdr', 'status', k.hdrStatus]];
      if (k.lutControl) parts.push(['lut', 'control', k.lutControl], ['lut', 'status', k.lutStatus]);
      await Promise.all(parts.map(async ([group, side, rest]) => {
        entry[group][side] = await device.get(`${entry.base}/${rest}`);
      }));
      paint(entry);
    };

    const showKind = async (name) => {
      kind = KINDS[name] ? name : 'inputs';
      for (const b of tabs.children) b.classList.toggle('active', b.dataset.kind === kind);
      tableBody.replaceChildren();
      rows = new Map();
      for (const label of labelsOf(KINDS[kind].dim)) {
        const entry = makeRow(label);
        rows.set(label, entry);
        tableBody.append(entry.row);
      }
      await Promise.all([...rows.values()].map(readRow));
      tableBody.dataset.kind = kind;
    };
    for (const [name, k] of Object.entries(KINDS)) {
      tabs.append(el('button', {
        type: 'button', text: k.title, 'data-kind': name,
        onclick: () => { ctx.setRest(name); showKind(name); },
      }));
    }
    container.append(el('section', { class: 'card streams' },
      el('div', { class: 'row' }, el('h2', { text: 'HDR of the video streams' }), tabs),
      el('div', { class: 'table-box' },
        el('table', { class: 'grid' },
          el('thead', {}, el('tr', {}, ...['', 'HDR mode', 'Nit level', 'Applied', 'Conversion LUT', 'LUT state', 'Warning']
            .map((t) => el('th', { text: t })))),
          tableBody)),
      streamStatus.element));

    // ------------------------------------------------------------ infoframe library
    const libBody = el('tbody');
    const libRows = new Map();
    const library = new Map();
    const libStatus = statusLine('infoframe');
    let current = null;
    const slotPath = (slot, rest) => `${LIBRARY}/@items/${slot}/${rest}`;
    const slotName = (slot) => (/^\d+$/.test(slot) ? 'Slot ' + slot : slot.replace('DEFAULT_', 'Default ').replace(/_/g, ' '));

    const form = {};
    const eotf = choice('eotf', EOTF, (v) => EOTF_TEXT[v]);
    const labelInput = el('input', { type: 'text', name: 'label', maxlength: 16 });
    const fieldBox = el('div', { class: 'fields' },
      el('label', {}, el('span', { text: 'Label' }), labelInput),
      el('label', {}, el('span', { text: 'EOTF' }), eotf));
    for (const [key, text, part] of FIELDS) {
      const item = schema.items[`${LIBRARY}/@items/settings/${part}/${key}`] || {};
      form[key] = el('input', { type: 'number', name: key, min: item.min ?? 0, max: item.max ?? '', step: 1 });
      fieldBox.append(el('label', {}, el('span', { text }), form[key]));
    }
    const editorTitle = el('h2', { text: 'Choose a slot' });
    const captureInput = choice('capture-input', inputs, (v) => v.replace('IN_', 'Input '));
    const save = el('button', { type: 'button', class: 'primary', text: 'Save and validate', 'data-action': 'infoframe-save' });
    const capture = el('button', { type: 'button', text: 'Capture', 'data-action': 'infoframe-capture' });
    const erase = confirmButton('Erase', 'Erase this slot?', async () => {
      if (current) await write(slotPath(current, 'control/@props/xDelete'), true, libStatus);
    }, { name: 'infoframe-erase' });
    const eraseAll = confirmButton('Erase all', 'Erase the 100 user slots? The default slots stay.',
      () => write(`${LIBRARY}/control/@props/xDelete`, true, libStatus), { name: 'infoframe-erase-all' });
    const editor = el('div', { class: 'editor card', hidden: true },
      editorTitle, fieldBox,
      el('div', { class: 'row' }, save, erase.element),
      el('div', { class: 'row' }, 'Capture the infoframe an input receives: ', captureInput, capture),
      libStatus.element);

    // Edits in progress are kept while the device reports other changes.
    let dirty = false;
    editor.addEventListener('input', () => { dirty = true; });
    editor.addEventListener('change', (e) => { if (e.target !== captureInput) dirty = true; });
    save.addEventListener('click', async () => {
      if (!current) return;
      const slot = current;
      // Every value is taken and checked before the first write.
      const values = [];
      for (const [key, text, part] of FIELDS) {
        const value = Number(form[key].value);
        const min = Number(form[key].min);
        const max = form[key].max === '' ? Infinity : Number(form[key].max);
        if (form[key].value === '' || !Number.isInteger(value) || value < min || value > max) {
          libStatus.set(`${text}: a whole number from ${min}${max === Infinity ? '' : ' to ' + max}.`, 'error');
          return;
        }
        values.push([`settings/${part}/${key}`, value]);
      }
      values.unshift(['control/@props/label', labelInput.value], ['settings/@props/eotfType', eotf.value]);
      const unknown = eotf.value === 'UNKNOWN';
      libStatus.set('Saving…', 'busy');
      for (const [rest, value] of values) {
        if (!await write(slotPath(slot, rest), value, libStatus)) return;
      }
      if (await write(slotPath(slot, 'control/@props/xUpdate'), true, libStatus)) {
        dirty = false;
        libStatus.set(unknown ? 'Saved; with an unknown EOTF the slot is not valid.' : 'Saved and validated.', 'ok');
        fillEditor(slot);
      }
    });
    capture.addEventListener('click', async () => {
      if (!current) return;
      libStatus.set('Capturing…', 'busy');
      await write(slotPath(current, `control/$input/@items/${captureInput.value}/@props/xLoadFromInput`), true, libStatus);
    });

    const paintSlot = (slot) => {
      const data = library.get(slot);
      const entry = libRows.get(slot);
      if (!data || !entry) return;
      const s = data.settings?.['@props'] || {};
      const st = data.status?.['@props'] || {};
      const label = data.control?.['@props']?.label ?? '';
      entry.cells[0].textContent = slotName(slot);
      entry.cells[1].textContent = label;
      entry.cells[2].textContent = st.isValid ? 'valid' : '';
      entry.cells[3].textContent = st.isUsed ? 'used' : '';
      entry.cells[4].textContent = st.isValid ? EOTF_TEXT[s.eotfType] || s.eotfType : '';
      entry.cells[5].textContent = st.isValid ? `${s.maxContentLightLevel} / ${s.maxFrameAverageLightLevel}` : '';
      entry.row.dataset.valid = st.isValid ? 'true' : 'false';
      if (slot === current && !dirty) fillEditor(slot, false);
    };
    const fillEditor = (slot, all = true) => {
      const data = library.get(slot) || {};
      const s = data.settings?.['@props'] || {};
      const chroma = data.settings?.chromaticity?.['@props'] || {};
      editorTitle.textContent = slotName(slot);
      editor.dataset.slot = slot;
      const focused = document.activeElement;
      if (all || focused !== labelInput) labelInput.value = data.control?.['@props']?.label ?? '';
      if (all || focused !== eotf) eotf.value = s.eotfType ?? 'SDR';
      for (const [key, , part] of FIELDS) {
        const value = part === '@props' ? s[key] : chroma[key];
        if (all || focused !== form[key]) form[key].value = value ?? '';
      }
      const status = data.status?.['@props']?.loadFromInput;
      if (all && status && status !== 'NO_REQUEST') libStatus.set(...CAPTURE[status]);
    };
    const choose = (slot) => {
      current = slot;
      dirty = false;
      for (const [s, entry] of libRows) entry.row.classList.toggle('chosen', s === slot);
      editor.hidden = false;
      libStatus.set('', 'info');
      fillEditor(slot);
    };
    for (const slot of slots) {
      const cells = [0, 1, 2, 3, 4, 5].map(() => el('td'));
      const row = el('tr', { 'data-slot': slot, onclick: () => choose(slot) }, ...cells);
      libRows.set(slot, { row, cells });
      libBody.append(row);
    }
    container.append(el('div', { class: 'library' },
      el('section', { class: 'card' },
        el('div', { class: 'row' }, el('h2', { text: 'HDR infoframe library' }), eraseAll.element),
        el('div', { class: 'table-box' },
          el('table', { class: 'grid' },
            el('thead', {}, el('tr', {}, ...['Slot', 'Label', 'Valid', 'Used', 'EOTF', 'MaxCLL / MaxFALL'].map((t) => el('th', { text: t })))),
            libBody))),
      editor));

    const readLibrary = async () => {
      const all = await device.get(`${LIBRARY}/@items`);
      for (const slot of slots) {
        if (all[slot]) library.set(slot, all[slot]);
        paintSlot(slot);
      }
    };
    // A change under one slot: patch the kept tree at its place.
    const patchLibrary = (frame) => {
      const rest = frame.path.slice(LIBRARY.length + '/@items/'.length).split('/');
      const slot = rest.shift();
      const data = library.get(slot);
      if (!data) return;
      let node = data;
      for (const part of rest.slice(0, -1)) node = node[part] ??= {};
      node[rest[rest.length - 1]] = frame.value;
      paintSlot(slot);
      if (slot === current && frame.path.endsWith('/status/@props/loadFromInput')) libStatus.set(...CAPTURE[frame.value]);
    };

    // ------------------------------------------------------------ device values
    const onFrame = (frame) => {
      if (frame.path.startsWith(LIBRARY + '/@items/')) { patchLibrary(frame); return; }
      for (const [, entry] of rows) {
        if (!frame.path.startsWith(entry.base + '/')) continue;
        const k = KINDS[kind];
        const rest = frame.path.slice(entry.base.length + 1);
        const key = rest.slice(rest.lastIndexOf('/') + 1);
        const place = [['hdr', 'control', k.hdrControl], ['hdr', 'status', k.hdrStatus],
          ['lut', 'control', k.lutControl], ['lut', 'status', k.lutStatus]]
          .find(([, , p]) => p && rest === `${p}/${key}`);
        if (!place) return;
        (entry[place[0]][place[1]] ??= {})[key] = frame.value;
        paint(entry);
        return;
      }
    };
    device.subscribe([ROOT + '/$input', ROOT + '/$output', ROOT + '/$still', LIBRARY], onFrame);
    device.onDeviceState(async (state) => {
      if (state !== 'up' || container.dataset.ready !== 'true') return;
      await showKind(kind);
      await readLibrary();
    });
    this.showKind = showKind;
    this.currentKind = () => kind;
    await Promise.all([showKind(kind), readLibrary()]);
    container.dataset.ready = 'true';
  },

  async show(rest) {
    const name = (rest || '').split('/')[0];
    if (name && KINDS[name] && name !== this.currentKind()) await this.showKind(name);
  },
};
