// The configuration page's building blocks: a progress bar, a status line,
// an inline confirmation, module masks and the download of a file the
// device wrote.

import { disable, element } from '../../app/dom.js';
import { failed, note, outcome } from '../../app/outcomes.js';

/**
 * Gives `container` the shared look of the file pages, plus a style sheet of its own.
 * @param {HTMLElement} container
 * @param {string} ownSheet
 */
export function styleFilePage(container, ownSheet) {
  container.classList.add('filepage');
  for (const href of [new URL('./widgets.css', import.meta.url).href, ownSheet]) {
    if (href && !document.querySelector(`link[href="${href}"]`)) {
      document.head.append(element('link', { rel: 'stylesheet', href }));
    }
  }
}

/**
 * A labelled progress bar: set(percent) shows it, hide() takes it away.
 * @param {string} name
 */
export function progressBar(name) {
  const bar = element('progress', { max: 100, value: 0 });
  const label = element('span', { class: 'percent' }, '');
  const root = element('div', { class: 'progress', 'data-progress': name, hidden: true }, bar, label);
  return {
    element: root,
    /** @param {import('../../app/types.js').Value} percent */
    set(percent) {
      const value = Math.max(0, Math.min(100, Number(percent) || 0));
      bar.value = value;
      label.textContent = value + ' %';
      root.hidden = false;
      root.dataset.value = String(value);
    },
    hide() { root.hidden = true; },
  };
}

// A section's line of outcomes (app/outcomes.js), its action named Action:
// set(text, tone) says what its request came to ('ok' and 'error' as the
// action's outcome, 'info' and 'busy' as a word), fail(e) that it failed.
/**
 * @param {string} name
 * @param {string} action
 */
export function statusLine(name, action) {
  const root = element('div', { class: 'status-line', 'data-status': name, role: 'status' });
  return {
    element: root,
    /**
     * @param {string} text
     * @param {string} [tone]
     */
    set(text, tone = 'info') {
      if (text && (tone === 'ok' || tone === 'error')) outcome(root, action, text, tone);
      else note(root, text || '', 'info');
      root.dataset.tone = tone;
    },
    /** @param {unknown} e */
    fail(e) {
      failed(root, action, e);
      root.dataset.tone = 'error';
    },
  };
}

// A button that asks once more before `action` runs: the first click shows
// the question with confirm and cancel buttons beside it, the focus on
// Cancel; Escape or Cancel closes it, the focus back on the button.
/**
 * @param {string} label
 * @param {string | (() => string | Promise<string>)} question asked at each click when a function
 * @param {() => unknown} action
 * @param {{ name?: string, primary?: boolean }} [options]
 */
export function confirmButton(label, question, action, { name, primary = false } = {}) {
  const button = element('button', { type: 'button', class: primary ? 'primary' : '', 'data-action': name }, label);
  const yes = element('button', { type: 'button', class: 'primary', 'data-confirm': name }, 'Yes, ' + label.toLowerCase());
  const no = element('button', { type: 'button', 'data-cancel': name }, 'Cancel');
  const text = element('span', { class: 'question' }, typeof question === 'string' ? question : '');
  const ask = element('span', { class: 'confirm', role: 'group', 'aria-label': label + '?', hidden: true }, text, yes, no);
  /** @param {boolean} refocus */
  const close = (refocus) => {
    const had = ask.contains(document.activeElement);
    ask.hidden = true;
    button.hidden = false;
    if (refocus && had) button.focus();
  };
  button.addEventListener('click', async () => {
    ask.hidden = false;
    button.hidden = true;
    no.focus();
    if (typeof question !== 'function') return;
    // Asked anew each time (what it says may have changed), yes waiting for it.
    disable(yes, 'The question is being asked of the device.');
    text.textContent = '…';
    try { text.textContent = await question(); } finally { disable(yes, ''); }
  });
  ask.addEventListener('keydown', (e) => {
    if (e.key !== 'Escape') return;
    e.preventDefault();
    close(true);
  });
  no.addEventListener('click', () => close(true));
  yes.addEventListener('click', async () => { close(false); await action(); });
  return { element: element('span', { class: 'confirm-button' }, button, ask), button };
}

// Module masks travel as the list of the names set (["GENERAL", "INPUT"]).
/**
 * @param {import('../../app/types.js').Value} value
 * @param {string[]} keys
 * @returns {Set<string>}
 */
export function maskToSet(value, keys) {
  const set = new Set();
  if (!Array.isArray(value)) return set;
  value.forEach((/** @type {unknown} */ item, /** @type {number} */ i) => {
    if (typeof item === 'string') set.add(item);
    else if (item === true && keys[i]) set.add(keys[i]);
  });
  return set;
}

/**
 * @param {Set<string>} set
 * @param {string[]} keys
 */
export function setToMask(set, keys) {
  return keys.filter((key) => set.has(key));
}

// Readable names of the configuration modules.
/** @type {{ [key: string]: string }} */
export const MODULE_NAMES = {
  GENERAL: 'General', FRONTPANEL: 'Front panel', COMM_INTERFACE: 'Communication', INPUT: 'Inputs',
  INPUT_EDID: 'Input EDIDs', OUTPUT: 'Outputs', MULTIVIEWER: 'Multiviewer', STILL: 'Still settings',
  STILL_BANK: 'Still library', PRESET_BANK: 'Presets', CUSTOM_FORMAT_BANK: 'Custom formats',
  MTVW_BANK: 'Multiviewer presets', EDID_BANK: 'EDID bank', WEBAPP_SETTINGS: 'Web interface settings',
  AUDIO: 'Audio', GPO: 'GPO', LUT_BANK: 'LUTs', HDR_INFO_BANK: 'HDR infoframes', LOGS: 'Logs',
};

// A set of checkboxes over `keys`; get() the checked ones, set(names) checks them,
// enable(names) allows only those, hold(key, held) ticks and locks one.
/**
 * @param {string} name
 * @param {string[]} keys
 * @param {string[]} [checked]
 */
export function moduleChooser(name, keys, checked = keys) {
  /** @type {Map<string, HTMLInputElement>} */
  const boxes = new Map();
  const root = element('div', { class: 'modules', 'data-modules': name });
  for (const key of keys) {
    const box = element('input', { type: 'checkbox', value: key, checked: checked.includes(key) });
    boxes.set(key, box);
    root.append(element('label', { class: 'module' }, box, element('span', {}, MODULE_NAMES[key] || key)));
  }
  return {
    element: root,
    get() { return new Set([...boxes].filter(([, box]) => box.checked && !box.disabled).map(([key]) => key)); },
    /** @param {Set<string>} names */
    set(names) {
      for (const [key, box] of boxes) {
        if (box.dataset.chosen !== undefined) box.dataset.chosen = String(names.has(key));
        else box.checked = names.has(key);
      }
    },
    /** @param {Set<string>} names */
    enable(names) {
      for (const [key, box] of boxes) {
        box.disabled = !names.has(key);
        box.parentElement?.classList.toggle('absent', !names.has(key));
      }
    },
    // A module the device takes whatever is chosen: ticked and locked while
    // `held`, the operator's choice back after.
    /**
     * @param {string} key
     * @param {boolean} held
     */
    hold(key, held) {
      const box = boxes.get(key);
      if (!box || held === box.disabled) return;
      if (held) {
        box.dataset.chosen = String(box.checked);
        box.checked = true;
      } else {
        box.checked = box.dataset.chosen === 'true';
        delete box.dataset.chosen;
      }
      box.disabled = held;
    },
  };
}

export { download } from '../../app/exports.js';

