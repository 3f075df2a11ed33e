// Fields generated from the device schema, bound to live values: a change
// is written through the API, a refused value shows the device's answer and
// the field returns to the device's value.

import { element, clear } from './dom.js';
import { literalLabel, ipAddress, FIELD_NAMES as NAMES, unitOf } from './labels.js';

// The schema key of a path: the dimension values after "@items" left out.
export function schemaKey(p) {
  const parts = p.split('/');
  const out = [];
  for (let i = 0; i < parts.length; i++) {
    out.push(parts[i]);
    if (parts[i] === '@items') i++;
  }
  return out.join('/');
}

export function entryOf(schema, p) {
  return schema && schema.items ? schema.items[schemaKey(p)] : undefined;
}

// The literals of an enumerated leaf (or the labels of a dimension).
export function literals(schema, p) {
  const e = entryOf(schema, p);
  return (e && (e.literals || e.keys)) || [];
}

export function labels(schema, dim) {
  const d = schema && schema.dimensions && schema.dimensions[dim];
  if (!d) return [];
  if (d.labels) return d.labels;
  const out = [];
  for (let v = d.min; v <= d.max; v++) out.push(String(v));
  return out;
}

// Leaf paths below a node path, in schema order, each with its entry.
export function leavesUnder(schema, nodePath) {
  const out = [];
  const key = schemaKey(nodePath);
  const visit = (realPath, k) => {
    const e = schema.items[k];
    if (!e) return;
    if (e.kind === 'leaf') { out.push({ path: realPath, entry: e, name: realPath.split('/').pop() }); return; }
    if (e.kind === 'dim') return; // collections below are left to their own pages
    for (const c of e.children || []) visit(realPath + '/' + c, k + '/' + c);
  };
  visit(nodePath, key);
  return out;
}

const ACRONYMS = new Set(['dhcp', 'ip', 'dns', 'hdcp', 'dvi', 'hdr', 'lut', 'edid', 'mac', 'rgb', 'osd', 'id', 'sdi',
  'hdmi', 'dp', 'ipv4', 'ipv6', 'yuv', 'ptz', 'tcp', 'udp', 'url', 'lcd', 'osd']);

// A leaf's name as a label: "internalFormat" -> "Internal format",
// "enableDhcp" -> "Enable DHCP", "gainR" -> "Gain R", "xApply" -> "Apply".
export function humanName(name) {
  if (NAMES[name]) return NAMES[name];
  const words = String(name).replace(/^x(?=[A-Z])/, '').replace(/([a-z0-9])([A-Z])/g, '$1 $2')
    .split(/[\s_]+/).filter(Boolean);
  return words.map((w, i) => {
    if (ACRONYMS.has(w.toLowerCase()) || w.length === 1) return w.toUpperCase();
    if (/^[A-Z0-9]+$/.test(w)) return w;
    return i === 0 ? w[0].toUpperCase() + w.slice(1) : w.toLowerCase();
  }).join(' ');
}

// Writes a request variable. An apply request acts on a change of value
// only, so it is written false first; the others act on every write.
export async function request(live, p) {
  if (/\/xApply$/.test(p)) await live.set(p, false);
  return live.set(p, true);
}

// One labelled field for the leaf at P, kept current from Live.
export function field(live, schema, p, options = {}) {
  const entry = entryOf(schema, p) || { type: 'STRING', writable: true };
  const name = options.label || humanName(p.split('/').pop());
  const note = element('span', { class: 'op-field-note' });
  const wrap = element('label', { class: 'op-field', dataset: { path: p } }, element('span', { class: 'op-field-name' }, name));
  const writable = entry.writable !== false && !options.readOnly;
  let input;
  let render;
  let summary = null;

  const write = async (value) => {
    note.textContent = '';
    wrap.classList.remove('op-refused');
    // A guard may forbid the write (its reason is shown in place of it).
    const why = options.guard && options.guard();
    if (why) {
      wrap.classList.add('op-refused');
      note.textContent = why;
      render(live.value(p));
      return;
    }
    try {
      const frame = await live.set(p, value);
      if (frame && frame.refused) {
        wrap.classList.add('op-refused');
        note.textContent = 'refused, device keeps ' + JSON.stringify(frame.value);
      }
    } catch (e) {
      wrap.classList.add('op-refused');
      note.textContent = e.message;
    }
    render(live.value(p));
  };

  const type = entry.type;
  const unit = options.unit || unitOf(p, entry);
  const isRequest = /^x[A-Z]/.test(p.split('/').pop()) && type === 'BOOL';
  if (isRequest && writable) {
    input = element('button', {
      type: 'button', class: 'op-button',
      onclick: () => {
        if (/\/xApply$/.test(p) && !(options.guard && options.guard())) live.set(p, false).then(() => write(true));
        else write(true);
      },
    }, name);
    wrap.replaceChildren(input, note);
    render = () => {};
  } else if (!writable) {
    input = element('span', { class: 'op-field-value' });
    render = (v) => { input.textContent = valueText(entry, v, unit); };
  } else if (type === 'BOOL') {
    input = element('input', { type: 'checkbox', onchange: () => write(input.checked) });
    render = (v) => { input.checked = v === true; };
  } else if (type === 'ENUM') {
    input = element('select', { onchange: () => write(input.value) },
      (entry.literals || []).map((l) => element('option', { value: l }, literalLabel(entry.enum, l))));
    render = (v) => { if (v !== undefined) input.value = v; };
  } else if (type === 'MAP_ENUM' && entry.keys) {
    input = element('span', { class: 'op-flags' });
    const boxes = entry.keys.map((k) => {
      const b = element('input', { type: 'checkbox', value: k, onchange: () => write(boxes.filter((x) => x.checked).map((x) => x.value)) });
      input.append(element('label', { class: 'op-flag' }, b, literalLabel(entry.enum, k)));
      return b;
    });
    render = (v) => {
      const set = new Set(Array.isArray(v) ? v : []);
      boxes.forEach((b) => { b.checked = set.has(b.value); });
      if (summary) summary.textContent = `${set.size} of ${boxes.length} selected`;
    };
    if (options.compact) {
      summary = element('summary', {});
      const all = element('button', { type: 'button', class: 'op-button', onclick: () => write(entry.keys.slice()) }, 'all');
      const none = element('button', { type: 'button', class: 'op-button', onclick: () => write([]) }, 'none');
      input = element('details', { class: 'op-flags-box' }, summary, element('div', { class: 'op-row' }, all, none), input);
    }
  } else if (entry.sizeFrom === 'DIM_IPV4_FIELD') {
    // An address as people write it, "192.168.2.140".
    input = element('input', {
      type: 'text', inputmode: 'decimal', class: 'op-ip', size: 15,
      onchange: () => {
        const parts = input.value.trim().split('.');
        const bytes = parts.map((x) => (/^\d{1,3}$/.test(x) ? Number(x) : NaN));
        if (bytes.length !== 4 || bytes.some((b) => !(b >= 0 && b <= 255))) {
          note.textContent = 'an address is four numbers from 0 to 255, as 192.168.2.140';
          return;
        }
        write(bytes);
      },
    });
    render = (v) => { if (document.activeElement !== input) input.value = ipAddress(v); };
  } else if (type === 'STRING') {
    input = element('input', { type: 'text', maxlength: entry.maxLength, onchange: () => write(input.value) });
    render = (v) => { if (document.activeElement !== input) input.value = v === undefined ? '' : v; };
  } else if (type === 'FLOAT' || /WORD|BYTE/.test(type || '') && !entry.itemType) {
    // Shown in the unit's scale (tenths of a second as seconds), written back in the device's.
    const scale = unit ? unit[1] : 1;
    const whole = type !== 'FLOAT' && scale === 1;
    input = element('input', {
      type: 'number', min: scaled(entry.min, scale), max: scaled(entry.max, scale), step: whole ? 1 : 'any',
      onchange: () => {
        const typed = parseFloat(input.value);
        if (!Number.isFinite(typed)) { render(live.value(p)); return; }
        const raw = typed / scale;
        write(type === 'FLOAT' ? raw : Math.round(raw));
      },
    });
    render = (v) => { if (document.activeElement !== input && v !== undefined) input.value = scaled(v, scale); };
  } else {
    input = element('input', {
      type: 'text', class: 'op-json',
      onchange: () => { try { write(JSON.parse(input.value)); } catch (e) { note.textContent = 'not JSON: ' + e.message; } },
    });
    render = (v) => { if (document.activeElement !== input) input.value = v === undefined ? '' : JSON.stringify(v); };
  }
  if (!isRequest || !writable) wrap.append(input, unit && writable ? element('span', { class: 'op-unit' }, unit[0]) : '', note);
  input.dataset.path = p;
  // Named for a screen reader also where the name is not shown (table cells).
  if (name.trim() && !isRequest && input.tagName !== 'DETAILS') input.setAttribute('aria-label', unit ? `${name} (${unit[0]})` : name);
  render(live.value(p));
  const stop = live.watch(p, (lp, v) => { if (lp === p) { render(v); flash(wrap); } });
  wrap.detach = stop;
  return wrap;
}

function scaled(v, scale) {
  if (typeof v !== 'number') return v;
  return scale === 1 ? v : Math.round(v * scale * 10) / 10;
}

// A value as an operator reads it: an enumeration's label, a list of
// labels, yes/no, a number with its unit (Unit: [unit, scale]).
export function valueText(entry, v, unit) {
  if (v === undefined) return '…';
  if (entry && entry.sizeFrom === 'DIM_IPV4_FIELD') return ipAddress(v);
  if (entry && entry.type === 'ENUM') return literalLabel(entry.enum, v);
  if (entry && entry.type === 'MAP_ENUM' && Array.isArray(v)) return v.length ? v.map((k) => literalLabel(entry.enum, k)).join(', ') : 'none';
  if (unit && typeof v === 'number') return `${scaled(v, unit[1])} ${unit[0]}`;
  return format(v);
}

// The value of the leaf at P as an operator reads it.
export function shown(schema, p, v) {
  const entry = entryOf(schema, p);
  return valueText(entry, v, unitOf(p, entry));
}

export function format(v) {
  if (v === undefined) return '…';
  if (Array.isArray(v)) return v.length ? v.join(', ') : '—';
  if (typeof v === 'boolean') return v ? 'yes' : 'no';
  if (v === null || v === '') return '—';
  return String(v);
}

export function flash(el) {
  el.classList.remove('op-flash');
  void el.offsetWidth;
  el.classList.add('op-flash');
}

// Fields for every leaf below NodePath, grouped under a heading.
export function group(live, schema, title, nodePath, options = {}) {
  const leaves = leavesUnder(schema, nodePath).filter((l) => !(options.skip || []).includes(l.name));
  return element('fieldset', { class: 'op-group' }, element('legend', {}, title),
    leaves.map((l) => field(live, schema, l.path, {
      label: options.prefixLabel ? relLabel(nodePath, l.path) : undefined, guard: options.guard,
    })));
}

function relLabel(base, p) {
  return humanName(p.slice(base.length + 1).replace('/@props/', ' ').replace(/\/@props$/, '').replace(/@props\//, '')
    .replace(/\//g, ' '));
}

// Detaches every field's watcher inside El (before it is cleared).
export function release(el) {
  el.querySelectorAll('.op-field').forEach((f) => f.detach && f.detach());
  clear(el);
}
