// Fields generated from the device schema, bound to live values: a change
// is written through the API, its outcome said at the field (outcomes.js,
// named by the field and the value), and the field returns to the
// device's value. The field's own words (its limit, an edit the device
// changed under it or that was not sent) are said beside.

import { element, clear, disable, LEAVING, UNSENT } from './dom.js';
import { LIVE, act, answered, keepLine, notSent, outcome, refuse, resumeLine, waitsText, withdraw } from './outcomes.js';
import { literalLabel, ipAddress, FIELD_NAMES as NAMES, unitOf, clockText } from './labels.js';

/**
 * @typedef {import('./types.js').SchemaTree} SchemaTree
 * @typedef {import('./types.js').Item} Item
 * @typedef {import('./live.js').Live} Live
 */

/**
 * The schema key of a path: the dimension values after "@items" left out.
 * @param {string} p
 */
export function schemaKey(p) {
  const parts = p.split('/');
  const out = [];
  for (let i = 0; i < parts.length; i++) {
    out.push(parts[i]);
    if (parts[i] === '@items') i++;
  }
  return out.join('/');
}

/**
 * The schema's entry of the path P.
 * @param {SchemaTree | null | undefined} schema
 * @param {string} p
 * @returns {Item | undefined}
 */
export function entryOf(schema, p) {
  return schema && schema.items ? schema.items[schemaKey(p)] : undefined;
}

/**
 * The literals of an enumerated leaf (or the keys of a map).
 * @param {SchemaTree} schema
 * @param {string} p
 * @returns {string[]}
 */
export function literals(schema, p) {
  const e = entryOf(schema, p);
  return (e && e.kind === 'leaf' && (e.literals || e.keys)) || [];
}

/**
 * The labels of a dimension's items (their numbers where it has none).
 * @param {SchemaTree | null | undefined} schema
 * @param {string} dim
 * @returns {string[]}
 */
export function labels(schema, dim) {
  const d = schema && schema.dimensions && schema.dimensions[dim];
  if (!d) return [];
  if (d.labels) return d.labels;
  const out = [];
  for (let v = d.min; v <= d.max; v++) out.push(String(v));
  return out;
}

/**
 * Leaf paths below a node path, in schema order, each with its entry.
 * @param {SchemaTree} schema
 * @param {string} nodePath
 */
export function leavesUnder(schema, nodePath) {
  /** @type {{ path: string, entry: import('./types.js').Leaf, name: string }[]} */
  const out = [];
  const key = schemaKey(nodePath);
  /**
   * @param {string} realPath
   * @param {string} k
   */
  const visit = (realPath, k) => {
    const e = schema.items[k];
    if (!e) return;
    if (e.kind === 'leaf') { out.push({ path: realPath, entry: e, name: realPath.split('/').pop() || '' }); return; }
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
/** @param {string | undefined} name */
export function humanName(name) {
  if (name !== undefined && NAMES[name]) return NAMES[name];
  const words = String(name).replace(/^x(?=[A-Z])/, '').replace(/([a-z0-9])([A-Z])/g, '$1 $2')
    .split(/[\s_]+/).filter(Boolean);
  return words.map((w, i) => {
    if (ACRONYMS.has(w.toLowerCase()) || w.length === 1) return w.toUpperCase();
    // One spelling on every page.
    if (/^colou?r$/i.test(w)) return i === 0 ? 'Colour' : 'colour';
    if (/^[A-Z0-9]+$/.test(w)) return w;
    return i === 0 ? w[0].toUpperCase() + w.slice(1) : w.toLowerCase();
  }).join(' ');
}

// Writes a request variable. An apply request acts on a change of value
// only, so it is written false first; the others act on every write. One
// that saves, recalls or exports what lies under `after` goes once the
// page's writes of those paths asked before it are answered, `say` telling
// meanwhile what action `name` waits for.
/**
 * @param {Live} live
 * @param {string} p
 * @param {{ after?: Path[], say?: (text: string) => void, name?: string }} [options]
 */
export async function request(live, p, { after = [], say, name = '' } = {}) {
  const waits = after.length ? waitsText(name, live.device.writesUnder(after)) : '';
  if (waits && say) say(waits);
  if (/\/xApply$/.test(p)) await live.set(p, false, { after });
  return live.set(p, true, { after });
}

// The operator's action Name on Line that writes the request at P (after:
// see request), saying Text once it is done.
/**
 * @param {Element} line
 * @param {Live} live
 * @param {string} p
 * @param {string} name
 * @param {string} text
 * @param {Path[]} [after]
 */
export async function requestAct(line, live, p, name, text, after = []) {
  await act(line, name, async (say) => { await request(live, p, { after, say, name }); say(text, 'ok'); });
}

/**
 * @typedef {import('./types.js').Path} Path
 * @typedef {import('./types.js').Value} Value
 * @typedef {import('./types.js').Leaf} Leaf
 * @typedef {[string, number]} Unit a unit's name and the scale of a value in it
 * @typedef {object} FieldOptions
 * @property {string} [label] the field's name (the leaf's by default)
 * @property {Unit} [unit]
 * @property {(value?: Value, p?: Path) => string | null | undefined | false} [guard] a reason to refuse a write (of Value at P), shown in place of it
 * @property {boolean} [readOnly]
 * @property {boolean} [compact] a set of flags folded in a summary
 * @property {string[]} [only] a set of flags: the keys shown (the screen's layers), the others kept as the device has them
 * @property {(on: string[], shown: string[]) => string} [summary] a folded set's summary, from the keys on and shown
 * @property {boolean} [clock] seconds written as a time: m:ss or h:mm:ss (or seconds)
 * @property {{ name: (literal: Value) => string }} [names] the names of an enumeration's literals (sources'
 *   labels): its menu is one the store relabels (select[data-names])
 * @typedef {object} Control
 * @property {HTMLElement} input what shows the value and takes the operator's change
 * @property {(value: Value) => void} render shows the device's value
 * @property {() => string | null} [pending] the text typed and not sent, if any
 * @property {(text: string, why: string) => void} [resume] takes an edit not sent elsewhere, held until Enter
 * @typedef {object} FieldParts what a control is made from
 * @property {Live} live the live store
 * @property {Path} p
 * @property {Leaf} entry
 * @property {string} name
 * @property {Unit | null | undefined} unit
 * @property {HTMLElement} note where the field's words and its outcomes are said
 * @property {HTMLElement} wrap the field
 * @property {FieldOptions} options
 * @property {(value: Value, taken?: (value: Value) => string) => Promise<void>} write taken: what to say of the value
 *   the device took
 * @property {(typed: string, why: string) => void} refused says that what was typed is refused by the page
 * @property {(text: string) => void} dropped says that what was typed was dropped, not sent (it stands until
 *   taken off or a write of the field succeeds)
 */

/**
 * A request leaf's button (xApply is written false first).
 * @param {FieldParts} f
 * @returns {Control}
 */
function requestControl({ live, p, name, options, write }) {
  const input = element('button', {
    type: 'button', class: 'op-button',
    onclick: () => {
      if (/\/xApply$/.test(p) && !(options.guard && options.guard())) live.set(p, false).then(() => write(true));
      else write(true);
    },
  }, name);
  return { input, render: () => {} };
}

/**
 * A set of flags: a check box a key, folded in a summary when compact.
 * @param {FieldParts} f
 * @returns {Control}
 */
function flagsControl({ live, p, entry, options, write }) {
  const every = entry.keys || [];
  const keys = options.only ? every.filter((k) => /** @type {string[]} */ (options.only).includes(k)) : every;
  const flags = element('span', { class: 'op-flags' });
  // The keys not shown keep what the device has.
  /** @param {string[]} chosen */
  const send = (chosen) => {
    const now = live.value(p);
    const kept = new Set(Array.isArray(now) ? now.filter((k) => !keys.includes(k)) : []);
    return write(every.filter((k) => kept.has(k) || chosen.includes(k)));
  };
  /** @type {HTMLInputElement[]} */
  const boxes = keys.map((k) => {
    const b = element('input', { type: 'checkbox', value: k, onchange: () => send(boxes.filter((x) => x.checked).map((x) => x.value)) });
    flags.append(element('label', { class: 'op-flag' }, b, literalLabel(entry.enum, k)));
    return b;
  });
  const summary = options.compact ? element('summary', {}) : null;
  /** @param {Value} v */
  const render = (v) => {
    const set = new Set(Array.isArray(v) ? v : []);
    boxes.forEach((b) => { b.checked = set.has(b.value); });
    const on = keys.filter((k) => set.has(k));
    if (summary) summary.textContent = options.summary ? options.summary(on, keys) : `${on.length} of ${keys.length} selected`;
  };
  if (!summary) return { input: flags, render };
  const all = element('button', { type: 'button', class: 'op-button', onclick: () => send(keys.slice()) }, 'all');
  const none = element('button', { type: 'button', class: 'op-button', onclick: () => send([]) }, 'none');
  return { input: element('details', { class: 'op-flags-box' }, summary, element('div', { class: 'op-row' }, all, none), flags), render };
}

// A control typed into (a number, a text, an address, JSON). Without an
// edit of the operator's it shows the device's value, focused or not. While
// one is being typed, a change of the device's value is said beside it, with
// the value, before anything is sent: Enter sends the operator's, Escape
// (or leaving the field) takes the device's. A value the device cannot take
// (out of its range, not a number) is refused here, in the operator's words,
// and the device's value shown again.
/**
 * @typedef {{ value?: Value, why?: string, taken?: (value: Value) => string }} Parsed what was typed: the value to write
 *   (and, when the device cannot hold it as typed, what to say of the value it took after the field's name), or why not
 * @typedef {object} Typed
 * @property {(value: Value) => string} show the device's value as the field shows it
 * @property {(text: string) => Parsed} parse
 * @property {(value: Value) => string} [said] the device's value in a note (valueText by default)
 */

/**
 * @param {FieldParts} f
 * @param {HTMLInputElement} input
 * @param {Typed} typed
 * @returns {Control}
 */
function typedControl({ live, p, entry, unit, note, wrap, write, refused, dropped }, input, { show, parse, said }) {
  /** @type {{ base: Value, held?: string } | null} the device's value when the operator began typing; held: why an edit carried over from another field waits */
  let editing = null;
  const deviceText = (/** @type {Value} */ v) => (said ? said(v) : valueText(entry, v, unit));
  const conflict = () => editing !== null && !sameValue(live.value(p), editing.base);
  // The edit ends, the device's value shown; Why: it was dropped, said
  // on the field's line (its words leave the room to it).
  const settle = (/** @type {string} */ why) => {
    editing = null;
    wrap.classList.remove('op-conflict');
    input.value = show(live.value(p));
    setNote(note, why ? '' : atRest(note));
    if (why) dropped(why);
  };
  /** @type {string | null} the text last sent */
  let sent = null;
  const commit = (/** @type {boolean} */ meant) => {
    if (!editing) return;
    const typedText = input.value;
    if (editing.held && !meant) { settle(`${typedText.trim() || 'Yours'} was not sent: ${editing.held}`); return; }
    if (conflict() && !meant) { settle(`${typedText.trim() || 'Yours'} was not sent: the device changed it to ${deviceText(live.value(p))} meanwhile.`); return; }
    const got = parse(typedText);
    if (got.why !== undefined) { settle(''); refused(typedText.trim(), `${got.why}. The device keeps ${deviceText(live.value(p))}.`); return; }
    editing = null;
    sent = typedText;
    wrap.classList.remove('op-conflict');
    write(/** @type {Value} */ (got.value), got.taken);
  };
  const begin = () => { if (!editing) editing = { base: live.value(p) }; };
  input.addEventListener('input', () => { sent = null; begin(); });
  input.addEventListener('keydown', (e) => {
    if (e.key === 'Enter') commit(true);
    else if (e.key === 'Escape' && editing) settle('');
  });
  // A step of the arrows or the spinner is meant; a change as the field is
  // left is not, when the device's value changed under it. A change with no
  // typing before (a value filled in) is an edit of its own, unless it is
  // what was just sent or what the device holds.
  input.addEventListener('change', () => {
    if (editing && input.matches(':disabled')) return;
    if (!editing && (input.value === sent || input.value === show(live.value(p)))) return;
    begin();
    commit(document.activeElement === input);
  });
  // A field disabled under the operator's typing (its form locked) keeps the
  // edit and where the focus was, for Enter once it is enabled again.
  input.addEventListener('blur', () => {
    if (editing && input.matches(':disabled')) { wrap.dataset.focusHeld = 'true'; return; }
    commit(false);
  });
  input.addEventListener('focus', () => { delete wrap.dataset.focusHeld; });
  input.addEventListener(UNSENT, (e) => {
    if (editing && input.value !== show(live.value(p)) && e instanceof CustomEvent) e.detail.count += 1;
  });
  input.addEventListener(LEAVING, (e) => {
    const why = (e instanceof CustomEvent && e.detail) || 'you left the page';
    if (editing && input.value !== show(live.value(p))) settle(`${input.value.trim() || 'Yours'} was not sent: ${why}.`);
    else if (editing) settle('');
  });
  /** @param {Value} v */
  const render = (v) => {
    if (!editing) { input.value = v === undefined ? '' : show(v); return; }
    const moved = conflict();
    wrap.classList.toggle('op-conflict', moved || !!editing.held);
    setNote(note, moved ? `Changed on the device to ${deviceText(v)} meanwhile: Enter sends yours, Esc takes the device's.` : heldNote() || atRest(note));
  };
  const heldNote = () => (editing && editing.held ? `${input.value.trim()} not sent: ${editing.held} Enter sends it, Esc drops it.` : '');
  // An edit of the same value elsewhere that could not be sent (its field
  // went), typed here again, waiting for Enter.
  /** @type {(text: string, why: string) => void} */
  const resume = (text, why) => {
    input.value = text;
    editing = { base: live.value(p), held: why };
    sent = null;
    wrap.classList.add('op-conflict');
    setNote(note, heldNote());
  };
  return { input, render, pending: () => (editing ? input.value : null), resume };
}

/**
 * A field's line of outcomes (inside its note).
 * @param {HTMLElement} wrap
 */
const lineOf = (wrap) => /** @type {HTMLElement | null} */ (wrap.querySelector(':scope > .op-field-note > .op-field-said'));

/**
 * What a field's line said goes once the device's value is another than
 * the one its failure kept (see field()).
 * @param {HTMLElement} wrap
 * @param {Value} v the device's value now
 */
function clearRefusal(wrap, v) {
  const line = lineOf(wrap);
  if (!line || wrap.dataset.refusedAt === undefined || wrap.dataset.refusedAt === JSON.stringify(v ?? null)) return;
  delete wrap.dataset.refusedAt;
  answered(line, wrap.dataset.path || '');
}

// An edit sent: what the page refused at its other fields (a value out of
// range, nothing sent) is past, their fields show the device's values.
/** @param {HTMLElement} wrap */
function dropRefusalsBeside(wrap) {
  const page = wrap.closest('.page') || document;
  for (const other of page.querySelectorAll('.op-field')) {
    const line = other !== wrap && lineOf(/** @type {HTMLElement} */ (other));
    if (line) withdraw(line);
  }
}

// What a field's note says when nothing is to be said: a hint once given
// stays, so that no line comes and goes under the controls that follow.
/** @param {HTMLElement} note */
const atRest = (note) => note.dataset.rest || '';

// A field's words in its note (beside its outcomes); at rest (a limit not
// reached) they read plain, what asks for the operator's attention as a
// warning.
/**
 * @param {HTMLElement} note
 * @param {string} text
 */
function setNote(note, text) {
  const words = note.querySelector(':scope > .op-field-words') || note;
  words.textContent = text;
  note.classList.toggle('op-plain', text !== '' && text === note.dataset.rest);
}

/**
 * @param {Value} a
 * @param {Value} b
 */
function sameValue(a, b) {
  return a === b || JSON.stringify(a) === JSON.stringify(b);
}

/**
 * An address as people write it, "192.168.2.140".
 * @param {FieldParts} f
 * @returns {Control}
 */
function addressControl(f) {
  const input = element('input', { type: 'text', inputmode: 'decimal', class: 'op-ip', size: 15 });
  return typedControl(f, input, {
    show: (v) => ipAddress(v),
    parse: (text) => {
      const bytes = text.trim().split('.').map((x) => (/^\d{1,3}$/.test(x) ? Number(x) : NaN));
      if (bytes.length !== 4 || bytes.some((b) => !(b >= 0 && b <= 255))) return { why: 'An address is four numbers from 0 to 255, as 192.168.2.140' };
      return { value: bytes };
    },
  });
}

/**
 * The range of a number as the operator reads it: "0-100 %", "-512 to 512 px".
 * @param {Leaf} entry
 * @param {Unit | null | undefined} unit
 */
export function rangeText(entry, unit) {
  const scale = unit ? unit[1] : 1;
  const lo = scaled(entry.min, scale), hi = scaled(entry.max, scale);
  const tail = unit ? ` ${unit[0]}` : '';
  if (typeof lo !== 'number' || typeof hi !== 'number') return '';
  return lo < 0 ? `${lo} to ${hi}${tail}` : `${lo}-${hi}${tail}`;
}

/**
 * A number shown in the unit's scale (tenths of a second as seconds),
 * written back in the device's; pixels are whole.
 * @param {FieldParts} f
 * @returns {Control}
 */
function numberControl(f) {
  const { entry, unit } = f;
  const scale = unit ? unit[1] : 1;
  const whole = (entry.type !== 'FLOAT' || (unit && unit[0] === 'px')) && scale === 1;
  // The range said as the operator types (a value out of it is marked).
  const input = element('input', {
    type: 'number', min: scaled(entry.min, scale), max: scaled(entry.max, scale), step: whole ? 1 : 'any', title: rangeText(entry, unit) || undefined,
  });
  return typedControl(f, input, {
    show: (v) => String(scaled(whole && typeof v === 'number' ? Math.round(v) : v, scale)),
    parse: (text) => {
      const number = parseFloat(text);
      if (!Number.isFinite(number)) return { why: `Not a number: ${rangeText(entry, unit) || 'a number'} is wanted` };
      // Rid of the division's error (0.15 / 0.1 is 1.4999…), then whole.
      const raw = Number((number / scale).toFixed(9));
      const value = whole || entry.type !== 'FLOAT' ? Math.round(raw) : raw;
      if ((entry.min !== undefined && value < entry.min) || (entry.max !== undefined && value > entry.max)) return { why: `Out of range: ${rangeText(entry, unit)}` };
      // A value between two of the device's steps: said as the one it took.
      if (unit && scale !== 1 && scaled(value, scale) !== number) {
        return { value, taken: (v) => `set to ${valueText(entry, v, unit)}, the nearest the device takes (steps of ${Number(scale.toPrecision(2))} ${unit[0]}).` };
      }
      return { value };
    },
  });
}

/**
 * A number of seconds as a time: "1:30" is 90 s, "1:00:00" an hour, a
 * plain number seconds; the range said as times.
 * @param {string} text
 * @param {Leaf} entry
 * @returns {Parsed}
 */
export function parseClock(text, entry) {
  const range = `${clockText(entry.min ?? 0)} to ${clockText(entry.max ?? 0)}`;
  const m = /^\s*([-\u2212+]?)\s*(\d+)(?::(\d+))?(?::(\d+))?\s*$/.exec(text);
  const parts = m ? [m[2], m[3], m[4]].filter((x) => x !== undefined).map(Number) : [];
  // Minutes and seconds after a colon are two digits below 60.
  const tail = m ? [m[3], m[4]].filter((x) => x !== undefined) : [];
  if (!m || tail.some((x) => x.length !== 2 || Number(x) > 59)) return { why: `Not a time: m:ss, h:mm:ss or seconds, ${range}` };
  const seconds = parts.reduce((total, x) => total * 60 + x, 0) * (m[1] === '-' || m[1] === '\u2212' ? -1 : 1);
  if ((entry.min !== undefined && seconds < entry.min) || (entry.max !== undefined && seconds > entry.max)) return { why: `Out of range: ${range}` };
  return { value: seconds };
}

const OPPOSITE = { top: 'bottom', bottom: 'top', left: 'right', right: 'left' };

/**
 * Why a crop edge at P (a leaf top, bottom, left or right beside its
 * opposite) may not take Value: the two edges together would leave nothing
 * of the picture. Null when it may, or when Whole (the picture's size across
 * that edge: 'width' or 'height') is not known.
 * @param {Live} live
 * @param {Path} p
 * @param {Value} value
 * @param {(across: 'width' | 'height') => number} whole
 * @param {(x: number) => string} said an amount as the operator reads it
 * @returns {string | null}
 */
export function cropRefusal(live, p, value, whole, said) {
  const m = /\/(top|bottom|left|right)$/.exec(p);
  if (!m) return null;
  const edge = /** @type {keyof typeof OPPOSITE} */ (m[1]);
  const other = OPPOSITE[edge];
  const across = edge === 'top' || edge === 'bottom' ? 'height' : 'width';
  const size = whole(across);
  const otherValue = Number(live.value(p.replace(/[^/]+$/, other))) || 0;
  const total = Number(value) + otherValue;
  if (!(size > 0) || total < size) return null;
  return `Nothing would be left of the picture's ${across}: ${edge} ${said(Number(value))} and ${other} ${said(otherValue)} crop ${said(total)} of ${said(size)}.`;
}

/**
 * Seconds typed and shown as a time (m:ss, h:mm:ss).
 * @param {FieldParts} f
 * @returns {Control}
 */
function clockControl(f) {
  const { entry } = f;
  const input = element('input', { type: 'text', inputmode: 'numeric', class: 'op-clock', size: 9, placeholder: 'm:ss',
    title: `m:ss or h:mm:ss, ${clockText(entry.min ?? 0)} to ${clockText(entry.max ?? 0)}` });
  /** @param {Value} v */
  const show = (v) => (typeof v === 'number' ? clockText(v) : '');
  return typedControl(f, input, { show, parse: (text) => parseClock(text, entry), said: show });
}

/**
 * A text; the device's limit of its length is said at the field.
 * @param {FieldParts} f
 * @returns {Control}
 */
function textControl(f) {
  const max = f.entry.maxLength;
  const input = element('input', { type: 'text', maxlength: max });
  if (max) lengthLimit(input, f.note, max);
  return typedControl(f, input, { show: (v) => (v === undefined || v === null ? '' : String(v)), parse: (text) => ({ value: text }) });
}

/**
 * The device's limit of a text's length, said in Note: a plain hint
 * until it is reached, then that the device keeps no more (and that a
 * longer text typed or pasted was cut).
 * @param {HTMLInputElement} input its maxlength the limit
 * @param {HTMLElement} note
 * @param {number} max
 * @param {string} [hint] the note at rest
 */
export function lengthLimit(input, note, max, hint = `Up to ${max} characters.`) {
  let cut = false;
  const say = () => {
    note.dataset.rest = hint;
    const full = cut ? `Cut to ${max} characters: the device keeps no more.` : `${max} characters at most: the device keeps no more.`;
    setNote(note, input.value.length >= max ? full : hint);
  };
  input.addEventListener('beforeinput', (e) => {
    const adding = e.data ?? (e.dataTransfer ? e.dataTransfer.getData('text/plain') : '');
    const kept = input.value.length - Math.abs((input.selectionEnd ?? 0) - (input.selectionStart ?? 0));
    cut = kept + adding.length > max;
  });
  // The hint stays once said: a note line going as the field is left
  // would move the controls below it under the operator's pointer.
  input.addEventListener('focus', () => { if (!note.textContent) say(); });
  input.addEventListener('input', say);
}

/**
 * A value written as JSON (tables, structures).
 * @param {FieldParts} f
 * @returns {Control}
 */
function jsonControl(f) {
  const input = element('input', { type: 'text', class: 'op-json' });
  return typedControl(f, input, {
    show: (v) => (v === undefined ? '' : JSON.stringify(v)),
    parse: (text) => {
      try { return { value: JSON.parse(text) }; } catch (e) { return { why: 'Not JSON: ' + /** @type {Error} */ (e).message }; }
    },
  });
}

/**
 * A list of an enumeration's literals by their labels, or by the names
 * options.names gives (written again by the store's relabel()).
 * @param {FieldParts} f
 * @returns {Control}
 */
function literalsControl({ entry, options, write }) {
  const names = options.names;
  /** @param {string} l */
  const text = (l) => (names ? names.name(l) : literalLabel(entry.enum, l));
  const list = element('select', { onchange: () => write(list.value) },
    (entry.literals || []).map((l) => element('option', { value: l }, text(l))));
  if (names) list.dataset.names = '';
  return { input: list, render: (v) => { if (v !== undefined) list.value = v; } };
}

/**
 * The control of a leaf by its type: a value shown when it may not be
 * written, a check box, a list of literals, flags, an address, a text, a
 * number, or JSON.
 * @param {FieldParts} f
 * @param {boolean} writable
 * @returns {Control}
 */
function controlFor(f, writable) {
  const { entry, unit, write } = f;
  const type = entry.type;
  if (!writable) {
    const shownValue = element('span', { class: 'op-field-value' });
    return { input: shownValue, render: (v) => { shownValue.textContent = valueText(entry, v, unit); } };
  }
  if (type === 'BOOL') {
    const box = element('input', { type: 'checkbox', onchange: () => write(box.checked) });
    return { input: box, render: (v) => { box.checked = v === true; } };
  }
  if (type === 'ENUM') return literalsControl(f);
  if (type === 'MAP_ENUM' && entry.keys) return flagsControl(f);
  if (entry.sizeFrom === 'DIM_IPV4_FIELD') return addressControl(f);
  if (type === 'STRING') return textControl(f);
  if (f.options.clock && typeof entry.max === 'number') return clockControl(f);
  if (type === 'FLOAT' || /WORD|BYTE/.test(type || '') && !entry.itemType) return numberControl(f);
  return jsonControl(f);
}

/**
 * The name of a field's write of Value, as its outcome says it: the field
 * and the value ("Position H 520 px").
 * @param {string} name
 * @param {Leaf} entry
 * @param {Value} value
 * @param {(value: Value) => string} said
 */
function writeName(name, entry, value, said) {
  if (entry.type === 'BOOL') return `${name} ${value ? 'on' : 'off'}`;
  const text = said(value);
  return `${name} ${entry.type === 'STRING' ? `"${text.length > 24 ? text.slice(0, 23) + '…' : text}"` : text}`;
}

/**
 * The write of a field's value: refused by the guard, or written and the
 * device's answer said at the field's line (outcomes.js, keyed by the
 * path: a later write of the field answers an earlier one); the field
 * shows the device's value after. Nothing is sent while the device is
 * away (the page is read-only then).
 * @param {Live} live
 * @param {Path} p
 * @param {{ wrap: HTMLElement, note: HTMLElement, line: HTMLElement, label: string, name: (value: Value) => string,
 *   options: FieldOptions, render: () => ((value: Value) => void), said: (value: Value) => string }} field
 */
function fieldWriter(live, p, { wrap, note, line, label, name, options, render, said }) {
  // The field's writes asked so far: what a write left is this field's only while no later one was asked.
  let asked = 0;
  /**
   * @param {Value} value
   * @param {(value: Value) => string} [taken]
   */
  return async (value, taken) => {
    setNote(note, atRest(note));
    delete wrap.dataset.refusedAt;
    delete wrap.dataset.wrote;
    delete wrap.dataset.replaced;
    // A guard may forbid the write (its reason is shown in place of it).
    const why = options.guard && options.guard(value, p);
    if (why || (live.device.isUp && !live.device.isUp())) {
      if (why) {
        wrap.dataset.refusedAt = JSON.stringify(live.value(p) ?? null);
        refuse(line, name(value), notSent(name(value), why), { key: p });
      }
      render()(live.value(p));
      return;
    }
    dropRefusalsBeside(wrap);
    const mine = ++asked;
    /** @type {Value} what the device answered this write with */
    let echo;
    const done = await act(line, name(value), async (say) => {
      const frame = await live.set(p, value);
      echo = frame && 'echo' in frame ? frame.echo : live.value(p);
      if (frame && frame.refused) {
        wrap.dataset.refusedAt = JSON.stringify(frame.value ?? null);
        say(`${name(value)} was refused: the device keeps ${said(frame.value)}.`, 'error');
      } else if (taken) say(`${label} ${taken(live.value(p))}`, 'ok');
      return true;
    }, { key: p });
    if (!done) wrap.dataset.refusedAt = JSON.stringify(live.value(p) ?? null);
    else if (wrap.dataset.refusedAt === undefined && mine === asked) {
      // Another client's write may have come just before or after this one:
      // the device's answer to it says which value was this one's.
      wrap.dataset.wrote = JSON.stringify(echo ?? null);
      replacedSince(wrap, note, live.value(p), said);
    }
    render()(live.value(p));
  };
}

/**
 * The device's value of a field (V) is not the one the operator's write
 * there left (the device's answer to it): another client's replaced it,
 * however close the two writes. Said beside the field, as a change under
 * an edit is, until the operator's next write of it; taken off when the
 * device's value is the operator's again (a change of the other write,
 * done before this one, that came late).
 * @param {HTMLElement} wrap
 * @param {HTMLElement} note
 * @param {Value} v
 * @param {(value: Value) => string} said
 */
function replacedSince(wrap, note, v, said) {
  const wrote = wrap.dataset.wrote;
  if (wrote === undefined) return;
  if (wrote === JSON.stringify(v ?? null)) {
    if (wrap.dataset.replaced === undefined) return;
    delete wrap.dataset.replaced;
    if (!wrap.classList.contains('op-conflict')) setNote(note, atRest(note));
    return;
  }
  if (wrap.classList.contains('op-conflict')) return;
  wrap.dataset.replaced = 'true';
  setNote(note, `Changed on the device to ${said(v)} since yours (${said(JSON.parse(wrote))}).`);
}

/**
 * Names a control for a screen reader also where the name is not shown
 * (table cells).
 * @param {HTMLElement} input
 * @param {string} name
 * @param {Unit | null | undefined} unit
 */
function nameControl(input, name, unit) {
  if (name.trim() && input.tagName !== 'DETAILS') input.setAttribute('aria-label', unit ? `${name} (${unit[0]})` : name);
}

/**
 * The unit a field shows its value in: none for a time.
 * @param {Path} p
 * @param {Leaf} entry
 * @param {FieldOptions} options
 */
const unitFor = (p, entry, options) => (options.clock ? null : options.unit || unitOf(p, entry));

/**
 * One labelled field for the leaf at P, kept current from Live.
 * @param {Live} live
 * @param {SchemaTree} schema
 * @param {Path} p
 * @param {FieldOptions} [options]
 */
export function field(live, schema, p, options = {}) {
  const entry = /** @type {Leaf} */ (entryOf(schema, p) || { type: 'STRING', writable: true });
  const name = options.label || humanName(p.split('/').pop());
  // The field's words, then what its writes came to (a live region).
  const line = element('span', { class: 'op-field-said', ...LIVE });
  const note = element('span', { class: 'op-field-note' }, element('span', { class: 'op-field-words' }), line);
  const wrap = element('label', { class: 'op-field', dataset: { path: p } }, element('span', { class: 'op-field-name' }, name));
  const writable = entry.writable !== false && !options.readOnly;
  /** @type {Control | null} */
  let control = null;
  const unit = unitFor(p, entry, options);
  const isRequest = /^x[A-Z]/.test(p.split('/').pop() || '') && entry.type === 'BOOL';
  /** @param {Value} v */
  const said = (v) => valueText(entry, v, unit);
  /** @param {Value} v */
  const actionName = (v) => (isRequest ? name : writeName(name, entry, v, said));
  const write = fieldWriter(live, p, {
    wrap, note, line, label: name, name: actionName, options, render: () => (control ? control.render : () => {}), said,
  });
  /** @type {(typed: string, why: string) => void} */
  const refused = (typed, why) => {
    wrap.dataset.refusedAt = JSON.stringify(live.value(p) ?? null);
    const action = `${name} ${typed || '(empty)'}`;
    refuse(line, action, notSent(action, why), { key: p });
  };
  /** @type {(text: string) => void} */
  const dropped = (text) => outcome(line, name, text, 'error', { key: p });
  /** @type {FieldParts} */
  const parts = { live, p, entry, name, unit, note, wrap, options, write, refused, dropped };
  control = isRequest && writable ? requestControl(parts) : controlFor(parts, writable);
  const { input, render } = control;
  if (isRequest && writable) wrap.replaceChildren(input, note);
  else wrap.append(input, unit && writable ? element('span', { class: 'op-unit' }, unit[0]) : '', note);
  input.dataset.path = p;
  if (!isRequest) nameControl(input, name, unit);
  render(live.value(p));
  keptFor(wrap, line);
  const stop = live.watch(p, (/** @type {Path} */ lp, /** @type {Value} */ v) => {
    if (lp !== p) return;
    render(v);
    clearRefusal(wrap, v);
    if (!isRequest) replacedSince(wrap, note, v, said);
    flash(wrap);
  });
  /** @type {any} */ (wrap).detach = stop;
  Object.assign(wrap, { pending: control.pending, resume: control.resume });
  return wrap;
}

/**
 * The edits typed and not sent in the fields inside El, by path, and the
 * path of the field that has the focus (before El is drawn again).
 * @param {Element} el
 * @returns {{ edits: Map<Path, string>, focused: Path | null }}
 */
export function pendingEdits(el) {
  /** @type {Map<Path, string>} */
  const edits = new Map();
  el.querySelectorAll('.op-field').forEach((/** @type {any} */ f) => {
    const text = f.pending && f.pending();
    if (text !== null && text !== undefined) edits.set(f.dataset.path, text);
  });
  const active = document.activeElement;
  const focusedField = active && el.contains(active) ? active.closest('.op-field') : el.querySelector(".op-field[data-focus-held='true']");
  return { edits, focused: focusedField instanceof HTMLElement ? focusedField.dataset.path || null : null };
}

/**
 * Carries edits pendingEdits() found into the fields inside El, by their new
 * paths (MapPath: an old path's new one, null when it has none), held there
 * with Why until Enter; the focus goes back where it was.
 * @param {Element} el
 * @param {{ edits: Map<Path, string>, focused: Path | null }} saved
 * @param {(p: Path) => Path | null} mapPath
 * @param {string} why
 * @returns {number} how many edits were carried
 */
export function carryEdits(el, { edits, focused }, mapPath, why) {
  let carried = 0;
  /** @param {Path} p */
  const fieldAt = (p) => /** @type {any} */ ([...el.querySelectorAll('.op-field')].find((f) => /** @type {HTMLElement} */ (f).dataset.path === p));
  for (const [p, text] of edits) {
    const to = mapPath(p);
    const f = to && fieldAt(to);
    if (f && f.resume) { f.resume(text, why); carried++; }
  }
  const to = focused && mapPath(focused);
  const f = to && fieldAt(to);
  if (f) {
    // A field still locked takes the focus once it is enabled (refocusHeld).
    f.dataset.focusHeld = 'true';
    refocusHeld(el);
  }
  return carried;
}

/**
 * Gives the focus back to the field inside El that kept it while it was
 * disabled, once it is enabled.
 * @param {Element} el
 */
export function refocusHeld(el) {
  const f = /** @type {HTMLElement | null} */ (el.querySelector(".op-field[data-focus-held='true']"));
  const input = f && /** @type {HTMLElement | null} */ (f.querySelector('input, select, textarea'));
  if (!f || !input || input.matches(':disabled')) return;
  input.focus({ preventScroll: true });
  delete f.dataset.focusHeld;
}

/**
 * @param {Value} v
 * @param {number} scale
 * @returns {Value}
 */
function scaled(v, scale) {
  if (typeof v !== 'number') return v;
  return scale === 1 ? v : Math.round(v * scale * 10) / 10;
}

// A value as an operator reads it: an enumeration's label, a list of
// labels, yes/no, a number with its unit (Unit: [unit, scale]).
/**
 * @param {Item | undefined} item
 * @param {Value} v
 * @param {Unit | null | undefined} unit
 * @returns {string}
 */
export function valueText(item, v, unit) {
  if (v === undefined) return '…';
  const entry = item && 'type' in item ? item : undefined;
  if (entry && entry.sizeFrom === 'DIM_IPV4_FIELD') return ipAddress(v);
  if (entry && entry.type === 'ENUM') return literalLabel(entry.enum, v);
  if (entry && entry.type === 'MAP_ENUM' && Array.isArray(v)) return v.length ? v.map((k) => literalLabel(entry.enum, k)).join(', ') : 'none';
  if (unit && typeof v === 'number') return `${scaled(v, unit[1])} ${unit[0]}`;
  return format(v);
}

/**
 * The value of the leaf at P as an operator reads it.
 * @param {SchemaTree} schema
 * @param {string} p
 * @param {Value} v
 */
export function shown(schema, p, v) {
  const entry = entryOf(schema, p);
  return valueText(entry, v, unitOf(p, entry));
}

/**
 * @param {Value} v
 * @returns {string}
 */
export function format(v) {
  if (v === undefined) return '…';
  if (Array.isArray(v)) return v.length ? v.join(', ') : '—';
  if (typeof v === 'boolean') return v ? 'yes' : 'no';
  if (v === null || v === '') return '—';
  return String(v);
}

/**
 * A version or count the device publishes as its text, null when it does not
 * know it (it publishes 0 or nothing then).
 * @param {Value} v
 * @returns {string | null}
 */
export function known(v) {
  if (v === undefined || v === null || v === '' || v === 0 || v === '0') return null;
  return String(v);
}

/** @param {HTMLElement} el */
export function flash(el) {
  el.classList.remove('op-flash');
  void el.offsetWidth;
  el.classList.add('op-flash');
}

/**
 * Fields for every leaf below NodePath, grouped under a heading.
 * @param {Live} live
 * @param {SchemaTree} schema
 * @param {string} title
 * @param {string} nodePath
 * @param {{ skip?: string[], prefixLabel?: boolean, guard?: FieldOptions['guard'] }} [options]
 */
export function group(live, schema, title, nodePath, options = {}) {
  const leaves = leavesUnder(schema, nodePath).filter((l) => !(options.skip || []).includes(l.name));
  return element('fieldset', { class: 'op-group' }, element('legend', {}, title),
    leaves.map((l) => field(live, schema, l.path, {
      label: options.prefixLabel ? relLabel(nodePath, l.path) : undefined, guard: options.guard,
    })));
}

/**
 * @param {string} base
 * @param {string} p
 */
function relLabel(base, p) {
  return humanName(p.slice(base.length + 1).replace('/@props/', ' ').replace(/\/@props$/, '').replace(/@props\//, '')
    .replace(/\//g, ' '));
}

// A page drawn anew (the device back, another layer chosen and this one
// again) still says what was not done: a new field's line takes what the
// released field of its path said (outcomes.js keepLine() and resumeLine()), and
// the value its failure kept.
/**
 * @param {HTMLElement} wrap
 * @param {HTMLElement} line
 */
function keptFor(wrap, line) {
  const was = resumeLine(wrap.dataset.path || '', line);
  const old = was && /** @type {HTMLElement | null} */ (was.closest('.op-field'));
  if (old && old.dataset.refusedAt !== undefined) wrap.dataset.refusedAt = old.dataset.refusedAt;
}

/**
 * Detaches every field's watcher inside El (before it is cleared); what
 * their lines say is kept for the fields of their paths drawn next.
 * @param {Element} el
 */
export function release(el) {
  el.querySelectorAll('.op-field').forEach((/** @type {any} */ f) => {
    if (f.detach) f.detach();
    const line = lineOf(f);
    if (line) keepLine(f.dataset.path, line);
  });
  clear(el);
}

/**
 * A control that can do nothing now: disabled, and Why said in Note beside
 * it (its description); enabled again, Note empty, when Why is empty.
 * @param {HTMLButtonElement | HTMLSelectElement | HTMLInputElement} control
 * @param {HTMLElement} note
 * @param {string} why
 */
export function unavailable(control, note, why) {
  disable(control, why, note);
}
