// An editor per leaf type, made from the leaf's schema entry: a switch for a
// bool, a list of literals for an enumeration, a number field with its limits,
// a text field, and a JSON editor for arrays and structures. Each editor is
// { element, set(value), reset() } and calls commit(value) when the user
// changes it; a read-only leaf's editor is disabled.

import { literalLabel } from '../../app/labels.js';

/**
 * @typedef {import('../../app/types.js').Leaf} Leaf
 * @typedef {import('../../app/types.js').Value} Value
 * @typedef {(value: Value) => void} Commit
 * @typedef {(typed: string, why: string) => void} Refuse says why what was typed was not sent
 * @typedef {{ element: HTMLElement, set: (value: Value) => void, reset: () => void }} Editor
 */

const INTEGER = new Set(['BYTE', 'WORD', 'DWORD', 'SWORD', 'SDWORD']);

/**
 * @param {Leaf} item
 * @param {Commit} commit
 * @returns {Editor}
 */
function boolEditor(item, commit) {
  const input = document.createElement('input');
  input.type = 'checkbox';
  input.className = 'editor switch';
  input.addEventListener('change', () => commit(input.checked));
  let last = false;
  return {
    element: input,
    set(value) { last = value === true; input.checked = last; },
    reset() { input.checked = last; },
  };
}

/**
 * @param {Leaf} item
 * @param {Commit} commit
 * @returns {Editor}
 */
function enumEditor(item, commit) {
  const select = document.createElement('select');
  select.className = 'editor enum';
  for (const literal of item.literals || []) {
    const option = document.createElement('option');
    option.value = literal;
    // The device's literal, with the operator's label beside it.
    const label = literalLabel(item.enum, literal);
    option.textContent = label === literal ? literal : `${literal} · ${label}`;
    select.append(option);
  }
  /** @type {Value} */
  let last = null;
  select.addEventListener('change', () => commit(select.value));
  return {
    element: select,
    set(value) {
      last = value;
      if (!(item.literals || []).includes(value)) {
        const option = document.createElement('option');
        option.value = String(value);
        option.textContent = String(value);
        select.append(option);
      }
      select.value = String(value);
    },
    reset() { if (last !== null) select.value = String(last); },
  };
}

/**
 * @param {Leaf} item
 * @param {Commit} commit
 * @param {Refuse} refuse
 * @returns {Editor}
 */
function numberEditor(item, commit, refuse) {
  const input = document.createElement('input');
  input.type = 'number';
  input.className = 'editor number';
  if (item.min !== undefined) input.min = String(item.min);
  if (item.max !== undefined) input.max = String(item.max);
  input.step = INTEGER.has(item.type) ? '1' : 'any';
  /** @type {Value} */
  let last = null;
  input.addEventListener('change', () => {
    if (input.value === '') { input.value = last ?? ''; return; }
    const typed = input.value;
    const value = Number(typed);
    // Out of the leaf's limits: said at its row, nothing sent, its value back.
    if ((item.min !== undefined && value < item.min) || (item.max !== undefined && value > item.max)) {
      input.value = last ?? '';
      refuse(typed, `Out of range: ${item.min} to ${item.max}. The device keeps ${last}.`);
      return;
    }
    commit(value);
  });
  input.addEventListener('keydown', (event) => { if (event.key === 'Escape') input.value = last ?? ''; });
  return {
    element: input,
    set(value) { last = value; input.value = value === undefined || value === null ? '' : String(value); },
    reset() { input.value = last ?? ''; },
  };
}

/**
 * @param {Leaf} item
 * @param {Commit} commit
 * @returns {Editor}
 */
function textEditor(item, commit) {
  const input = document.createElement('input');
  input.type = 'text';
  input.className = 'editor text';
  if (item.maxLength) input.maxLength = item.maxLength;
  let last = '';
  input.addEventListener('change', () => commit(input.value));
  input.addEventListener('keydown', (event) => { if (event.key === 'Escape') input.value = last; });
  return {
    element: input,
    set(value) { last = value === undefined || value === null ? '' : String(value); input.value = last; },
    reset() { input.value = last; },
  };
}

/**
 * @param {Leaf} item
 * @param {Commit} commit
 * @param {Refuse} refuse
 * @returns {Editor}
 */
function jsonEditor(item, commit, refuse) {
  const box = document.createElement('div');
  box.className = 'editor json';
  const area = document.createElement('textarea');
  area.rows = 2;
  area.spellcheck = false;
  const apply = document.createElement('button');
  apply.type = 'button';
  apply.textContent = 'Apply';
  box.append(area, apply);
  /** @type {Value} */
  let last = null;
  apply.addEventListener('click', () => {
    let value;
    try {
      value = JSON.parse(area.value);
    } catch (e) {
      refuse(area.value, 'Not JSON: ' + /** @type {Error} */ (e).message);
      return;
    }
    commit(value);
  });
  return {
    element: box,
    set(value) {
      last = value;
      area.value = JSON.stringify(value);
      area.rows = Math.min(8, Math.max(1, Math.ceil(area.value.length / 60)));
    },
    reset() { area.value = JSON.stringify(last); },
  };
}

/**
 * @param {Leaf} item
 * @param {Commit} commit
 * @param {string} name the leaf's name, the controls' accessible name
 * @param {Refuse} [refuse]
 * @returns {Editor}
 */
export function editorFor(item, commit, name, refuse = () => {}) {
  let editor;
  if (item.type === 'BOOL') editor = boolEditor(item, commit);
  else if (item.type === 'ENUM' && item.literals) editor = enumEditor(item, commit);
  else if (INTEGER.has(item.type) || item.type === 'FLOAT') editor = numberEditor(item, commit, refuse);
  else if (item.type === 'STRING') editor = textEditor(item, commit);
  else editor = jsonEditor(item, commit, refuse);
  if (!item.writable) {
    for (const control of editor.element.matches('input, select')
      ? [editor.element] : editor.element.querySelectorAll('textarea, button')) {
      /** @type {HTMLInputElement} */ (control).disabled = true;
    }
    editor.element.classList.add('readonly');
  }
  if (name) {
    for (const control of editor.element.matches('input, select, textarea') ? [editor.element] : editor.element.querySelectorAll('input, select, textarea')) {
      control.setAttribute('aria-label', name);
    }
  }
  return editor;
}
