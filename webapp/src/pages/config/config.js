// Configuration: export of the device configuration to a file or a bank slot,
// import from an uploaded archive or a bank slot (extraction, module choice,
// load and the device's restart), the two bank slots, the hardware
// information file, factory reset, reboot and shut down.

import {
  styleFilePage, progressBar, statusLine, confirmButton, maskToSet, setToMask, moduleChooser, download,
} from './widgets.js';
import { disable, element, LEAVING_ASKED } from '../../app/dom.js';
import { Live, ROOT, path, readValues, under } from '../../app/live.js';
import { waitsText } from '../../app/outcomes.js';
import { field, known, unavailable } from '../../app/forms.js';
import { STARTUP_MODE, STARTUP_SLOT, followStartup, modeName, restartQuestion, slotSaved } from '../../app/startup.js';
import { dateText } from '../../app/labels.js';
import { said } from '../../app/messages.js';

/**
 * @typedef {{ [status: string]: [string, string] }} Messages a status's text and tone
 * @typedef {import('../../app/device-paths.js').Under} Under
 */

const CFG = path('system/configuration');
const EXPORT = path('system/configuration/backup/export');
const EXTRACT = path('system/configuration/backup/import/extract');
const APPLY = path('system/configuration/backup/import/apply');
const BANK = path('system/configuration/storage');
const RESET = path('system/configuration/reset');
const HARDWARE = path('system/hardware/export');
const SHUTDOWN = path('system/shutdown');
// The nodes of the requests the page asks for and follows.
const REQUESTS = [EXPORT, EXTRACT, APPLY, RESET, HARDWARE];
// The paths under each of the nodes above, checked against the tree.
/** @param {Under['system/configuration/backup/export']} rest */
const inExport = (rest) => under('system/configuration/backup/export', [])(rest);
/** @param {Under['system/configuration/backup/import/extract']} rest */
const inExtract = (rest) => under('system/configuration/backup/import/extract', [])(rest);
/** @param {Under['system/configuration/backup/import/apply']} rest */
const inApply = (rest) => under('system/configuration/backup/import/apply', [])(rest);
/** @param {Under['system/configuration/storage']} rest */
const inBank = (rest) => under('system/configuration/storage', [])(rest);
/** @param {Under['system/configuration/reset']} rest */
const inReset = (rest) => under('system/configuration/reset', [])(rest);
/** @param {Under['system/hardware/export']} rest */
const inHardware = (rest) => under('system/hardware/export', [])(rest);
/** @param {Under['system/shutdown']} rest */
const inShutdown = (rest) => under('system/shutdown', [])(rest);
// Exports are written into the web application's folder itself, served under /files/.
const EXPORT_FOLDER = '';

/** @type {Messages} */
const EXPORT_MESSAGES = {
  NO_REQUEST: ['', 'info'],
  IN_PROGRESS: ['Exporting…', 'busy'],
  DONE: ['Export done.', 'ok'],
  ERROR_NO_CONFIG_FOUND: ['This bank slot holds no configuration.', 'error'],
  ERROR_INVALID_PATH: ['The export folder does not exist on the device.', 'error'],
  ERROR_NO_FREE_SPACE: ['Not enough free space on the device for the export.', 'error'],
  ERROR_NO_FREE_SPACE_FRAME_LIB: ['The configuration is too large to export (more than 2 GiB, mostly stills).', 'error'],
  ERROR_COPY: ['The archive could not be copied.', 'error'],
  ERROR_UNKNOWN_DESTINATION: ['Unknown export destination.', 'error'],
};

/** @type {Messages} */
const EXTRACT_MESSAGES = {
  NO_REQUEST: ['', 'info'],
  IN_PROGRESS: ['Reading the archive…', 'busy'],
  DONE: ['Archive read: choose the modules to load.', 'ok'],
  DONE_VERSION_WARNING: ['Archive read. It comes from another version of the device: values may be translated.', 'ok'],
  ERROR_NO_FILE: ['No archive found.', 'error'],
  ERROR_VERSION_NEWER: ['The archive comes from a newer version of the device and cannot be loaded.', 'error'],
  ERROR_VERSION_INCOMPATIBLE: ['The archive comes from another kind of device.', 'error'],
  ERROR_SIZE_MAX: ['The archive is too large (more than 2 GiB and 5 MiB).', 'error'],
  ERROR_NO_FREE_SPACE: ['Not enough free space on the device to unpack the archive.', 'error'],
  ERROR_INCORRECT_FORMAT: ['This file is not a configuration archive of this device.', 'error'],
  ERROR_CORRUPTED_FILE: ['The archive is damaged or not a configuration archive.', 'error'],
  ERROR_NO_MODULE_AVAILABLE: ['The archive holds no module this device can load.', 'error'],
  ERROR_UNKNOWN_SOURCE: ['Unknown import source.', 'error'],
};

/** @type {Messages} */
const LOAD_MESSAGES = {
  NO_REQUEST: ['', 'info'],
  IN_PROGRESS: ['Loading the configuration…', 'busy'],
  REBOOT_STARTED: ['Configuration loaded: the device restarts to apply it.', 'busy'],
  NO_CONFIG_FOUND: ['None of the chosen modules is in the archive.', 'error'],
};

/** @type {{ [status: string]: string }} */
const BANK_STATUS = {
  EMPTY: 'Empty', VALID: 'Valid', VALID_WARNING: 'Valid (other version)', INVALID: 'Damaged',
};

/** @type {Messages} */
const HARDWARE_MESSAGES = {
  NO_REQUEST: ['', 'info'],
  IN_PROGRESS: ['Writing the hardware information…', 'busy'],
  DONE: ['Hardware information written.', 'ok'],
  ERROR_NO_FILE: ['The hardware information file could not be written.', 'error'],
};

/** @type {{ [mode: string]: string }} */
const RESET_MODES = {
  DEFAULT: 'Default: the chosen modules back to their defaults (protected settings kept)',
  OUT_OF_MY_BOX: 'Out of my box: every module, protected settings included',
  OUT_OF_THE_BOX: 'Out of the box: as delivered from the factory',
};

/** @type {{ [option: string]: string }} */
const STILL_OPTIONS = {
  MERGE_AND_REPLACE: 'Merge, replacing stills of the same slot',
  MERGE_WITHOUT_REPLACE: 'Merge, keeping the device\'s stills',
  SQUASH: 'Replace the whole still library',
};

/**
 * What a configuration archive does not restore: the screens' layers.
 * @param {string | null} mode the device's start-up mode
 */
export function screensSentence(mode) {
  const name = modeName;
  const now = mode ? ` The device's start-up mode is now ${name(mode)}; loading the General module replaces it with the archive's.` : '';
  return 'A configuration archive does not hold what the screens show. Loading it restarts the device, and the screens then start ' +
    `as the start-up mode says: empty with ${name('BLANK')} (the program goes black), the start-up master preset with ` +
    `${name('DEFAULT_MASTERMEM')}, as they were before the restart with ${name('STATE_BEFORE_SHUTDOWN')}. ` +
    `Presets, stills and the other chosen settings are loaded.${now}`;
}

// "2026_12_19_18_07_41" -> "19 December 2026, 18:07:41".
/** @param {import('../../app/types.js').Value} time */
export function slotTime(time) {
  const m = /^(\d+)_(\d+)_(\d+)_(\d+)_(\d+)_(\d+)$/.exec(String(time));
  return m ? `${dateText(Number(m[1]), Number(m[2]), Number(m[3]))}, ${m[4]}:${m[5]}:${m[6]}` : String(time);
}

/**
 * @typedef {import('../../app/types.js').Path} Path
 * @typedef {import('../../app/types.js').Value} Value
 * @typedef {import('../../app/types.js').Frame} Frame
 * @typedef {ReturnType<typeof statusLine>} StatusLine
 * @typedef {Map<Path, (value: Value) => void>} Handlers
 */

/**
 * @param {string} title
 * @param {...Node} children
 */
function section(title, ...children) {
  return element('section', { class: 'card' }, element('h2', {}, title), ...children);
}

/**
 * @param {string} name
 * @param {string[]} slots
 * @param {string} first the text of the first choice, 'EXTERNAL'
 */
function slotSelect(name, slots, first) {
  return element('select', { name },
    element('option', { value: 'EXTERNAL' }, first),
    ...slots.map((s, i) => element('option', { value: s }, 'bank slot ' + (i + 1))));
}

/**
 * @param {string} name
 * @param {{ [value: string]: string }} choices
 */
function choiceSelect(name, choices) {
  return element('select', { name }, ...Object.entries(choices).map(([v, t]) => element('option', { value: v }, t)));
}

/** @param {...(Node | string)} children */
const row = (...children) => element('div', { class: 'row' }, ...children);

// The mounted page's state, shared by its sections: the device, the
// configuration modules and bank slots, and what the page asked for.
class ConfigState {
  /**
   * @param {typeof import('../../app/device.js')} device
   * @param {import('../../app/types.js').SchemaTree} schema
   */
  constructor(device, schema) {
    this.device = device;
    this.schema = schema;
    // The values shown by fields (the start-up section's).
    this.live = new Live(device);
    /** @type {string[]} */
    this.moduleKeys = /** @type {import('../../app/types.js').Leaf} */ (schema.items[EXPORT + '/cmd/@props/xRequest']).keys || [];
    this.slots = device.dimensionLabels(schema, 'DIM_DEV_CFG_BANK_SLOT');
    this.labelLength = /** @type {import('../../app/types.js').Leaf} */ (schema.items[BANK + '/$bank/@items/control/@props/label']).maxLength || 64;
    // Why the device goes down: 'load', 'reset' or 'power', or null.
    /** @type {string | null} */
    this.rebooting = null;
    // A load was asked from this page since the device came up.
    this.loading = false;
    // The requests this page asked for whose outcome it has not shown yet:
    // shown when the page reads anew, since it may have come meanwhile.
    /** @type {Set<string>} */
    this.awaiting = new Set();
  }

  /**
   * @param {string} slot
   * @param {Under['system/configuration/storage/$bank/@items/#']} rest
   */
  slotPath(slot, rest) {
    return under('system/configuration/storage/$bank/@items/#', [slot])(rest);
  }

  /**
   * Writes a leaf; a refusal is said on `line`. After: see device.replace.
   * @param {Path} leaf
   * @param {Value} value
   * @param {StatusLine} [line]
   * @param {{ after?: Path[] }} [options]
   */
  async write(leaf, value, line, options) {
    try {
      await this.device.replace(leaf, value, options);
      return true;
    } catch (e) {
      if (line) line.fail(e);
      return false;
    }
  }

  /**
   * A link that downloads the file `name` the device wrote.
   * @param {HTMLAnchorElement} link
   * @param {string} name
   */
  offer(link, name) {
    link.href = this.device.fileUrl(name);
    link.download = name;
    link.textContent = 'Download ' + name;
    link.hidden = false;
  }
}

/** @param {ConfigState} cfg */
function exportSection(cfg) {
  const { moduleKeys } = cfg;
  const modules = moduleChooser('export', moduleKeys, moduleKeys.filter((k) => k !== 'LOGS'));
  const dest = slotSelect('export-destination', cfg.slots, 'a file to download');
  // The device puts the logs in every export to a file, chosen or not.
  const logsNote = element('p', { class: 'note', dataset: { role: 'logsNote' } }, 'An export to a file always carries the logs.');
  const holdLogs = () => { modules.hold('LOGS', dest.value === 'EXTERNAL'); logsNote.hidden = dest.value !== 'EXTERNAL'; };
  dest.addEventListener('change', holdLogs);
  holdLogs();
  const progress = progressBar('export');
  const status = statusLine('export', 'Export');
  const link = element('a', { class: 'download', 'data-download': 'export', hidden: true });
  /** @type {string | null} */
  let wanted = null;
  const button = element('button', { type: 'button', class: 'primary', 'data-action': 'export' }, 'Export');
  button.addEventListener('click', async () => {
    holdLogs();
    const chosen = modules.get();
    if (chosen.size === 0) { status.set('Choose at least one module.', 'error'); return; }
    link.hidden = true;
    const target = dest.value;
    wanted = target;
    cfg.awaiting.add(EXPORT);
    status.set('Exporting…', 'busy');
    progress.set(0);
    const ok = target === 'EXTERNAL'
      ? await cfg.write(inExport('cmd/@props/path'), EXPORT_FOLDER, status)
        && await cfg.write(inExport('cmd/@props/destination'), 'EXTERNAL', status)
      : await cfg.write(inExport('cmd/@props/destination'), 'BANK', status)
        && await cfg.write(inExport('cmd/@props/slot'), target, status);
    if (!ok) return;
    // The archive holds every setting: the page's writes not answered yet go first.
    const waits = waitsText('Export', cfg.device.writesUnder([ROOT]));
    if (waits) status.set(waits, 'busy');
    await cfg.write(inExport('cmd/@props/xRequest'), setToMask(chosen, moduleKeys), status, { after: [ROOT] });
  });
  /** @param {Value} value */
  const showStatus = async (value) => {
    status.set(...said(EXPORT_MESSAGES, value));
    if (value === 'DONE' && wanted === 'EXTERNAL') {
      const name = await cfg.device.get(inExport('status/@props/fileName'));
      cfg.offer(link, name);
      wanted = null;
      download(link.href, name);
    } else if (value !== 'IN_PROGRESS' && value !== 'NO_REQUEST') {
      wanted = null;
    }
  };
  const selectAll = element('button', { type: 'button', onclick: () => modules.set(new Set(moduleKeys)) }, 'All');
  const selectNone = element('button', { type: 'button', onclick: () => modules.set(new Set()) }, 'None');
  const box = section('Export the configuration',
    row(element('span', {}, 'Modules'), selectAll, selectNone),
    modules.element,
    logsNote,
    row(element('label', {}, 'Export to ', dest), button),
    progress.element, status.element, link);
  /** @type {Handlers} */
  const handlers = new Map([
    [inExport('status/@props/status'), showStatus],
    [inExport('status/@props/progress'), (v) => progress.set(v)],
  ]);
  return { element: box, handlers };
}

/**
 * The archive to read, checked before it goes: its name, or why it cannot.
 * @param {File | undefined} file
 */
function archiveRefusal(file) {
  if (!file) return 'Choose a .qvc file first.';
  if (!/\.qvc$/i.test(file.name)) return 'A configuration archive ends in .qvc.';
  if (file.size > 2152726528) return 'The archive is too large (more than 2 GiB and 5 MiB).';
  return '';
}

/**
 * Sends the chosen archive (or names the bank slot) and asks the device to read it.
 * @param {ConfigState} cfg
 * @param {string} source 'EXTERNAL' or a bank slot
 * @param {File | undefined} file
 * @param {{ status: StatusLine, progress: ReturnType<typeof progressBar> }} extract
 */
async function requestExtract(cfg, source, file, { status, progress }) {
  if (source === 'EXTERNAL') {
    const refused = archiveRefusal(file);
    if (refused || !file) { status.set(refused, 'error'); return; }
    status.set('Sending the archive to the device…', 'busy');
    let uploaded;
    try {
      uploaded = await cfg.device.upload('archive', file);
    } catch (e) {
      status.fail(e);
      return;
    }
    if (!await cfg.write(inExtract('cmd/@props/source'), 'EXTERNAL', status)) return;
    if (!await cfg.write(inExtract('cmd/@props/path'), uploaded, status)) return;
  } else {
    if (!await cfg.write(inExtract('cmd/@props/source'), 'BANK', status)) return;
    if (!await cfg.write(inExtract('cmd/@props/slot'), source, status)) return;
  }
  progress.set(0);
  status.set('Reading the archive…', 'busy');
  cfg.awaiting.add(EXTRACT);
  await cfg.write(inExtract('cmd/@props/xRequest'), true, status);
}

// Why Load cannot act before an archive was read.
const NOTHING_READ = 'Read an archive first: its modules are loaded from it.';

/** @param {ConfigState} cfg */
function loadArea(cfg) {
  const modules = moduleChooser('import', cfg.moduleKeys, []);
  modules.enable(new Set());
  const stillOption = choiceSelect('still-option', STILL_OPTIONS);
  const progress = progressBar('load');
  const status = statusLine('load', 'Load');
  const button = element('button', { type: 'button', class: 'primary', 'data-action': 'load', cannot: NOTHING_READ }, 'Load into the device');
  // What an archive does not restore, said before the load.
  const screensNote = element('p', { class: 'note', 'data-role': 'screensNote' });
  const showScreensNote = async () => {
    let mode = null;
    try { mode = await cfg.device.get(STARTUP_MODE); } catch { /* said without it */ }
    screensNote.textContent = screensSentence(mode);
  };
  const box = element('div', { class: 'load-area', hidden: true },
    row(element('span', {}, 'Modules to load')), modules.element,
    screensNote,
    row(element('label', {}, 'Stills ', stillOption), button),
    progress.element, status.element);
  button.addEventListener('click', async () => {
    const chosen = modules.get();
    if (chosen.size === 0) { status.set('Choose at least one module.', 'error'); return; }
    cfg.loading = true;
    cfg.awaiting.add(APPLY);
    progress.set(0);
    if (!await cfg.write(inApply('cmd/@props/stillOption'), stillOption.value, status)) return;
    await cfg.write(inApply('cmd/@props/xRequest'), setToMask(chosen, cfg.moduleKeys), status);
  });
  /** @type {Handlers} */
  const handlers = new Map([
    [inApply('status/@props/status'), (v) => {
      if (cfg.loading || v !== 'NO_REQUEST') status.set(...said(LOAD_MESSAGES, v));
      if (v === 'REBOOT_STARTED') cfg.rebooting = 'load';
    }],
    [inApply('status/@props/progress'), (v) => progress.set(v)],
  ]);
  return { element: box, modules, button, status, showScreensNote, handlers };
}

/** @param {ConfigState} cfg */
function importSection(cfg) {
  const file = element('input', { type: 'file', accept: '.qvc', name: 'import-file', 'aria-label': 'Configuration archive (.qvc)' });
  const source = slotSelect('import-source', cfg.slots, 'the file chosen here');
  const extract = { progress: progressBar('extract'), status: statusLine('extract', 'Reading the archive') };
  const versions = element('div', { class: 'versions', 'data-versions': '' });
  const load = loadArea(cfg);
  const extractButton = element('button', { type: 'button', class: 'primary', 'data-action': 'extract' }, 'Read archive');
  const cancelButton = element('button', { type: 'button', 'data-action': 'extract-cancel' }, 'Cancel');
  // The archive read is this page's: its load area is shown.
  let ours = false;
  extractButton.addEventListener('click', () => {
    load.element.hidden = true;
    ours = true;
    return requestExtract(cfg, source.value, file.files ? file.files[0] : undefined, extract);
  });
  cancelButton.addEventListener('click', () => cfg.write(inExtract('cmd/@props/xCancel'), true, extract.status));
  /** @param {Value} value */
  const showExtract = async (value) => {
    extract.status.set(...said(EXTRACT_MESSAGES, value));
    if (value !== 'DONE' && value !== 'DONE_VERSION_WARNING') {
      // An archive read again (here or elsewhere): nothing to load until it is read.
      disable(load.button, NOTHING_READ);
      if (value !== 'IN_PROGRESS') load.element.hidden = true;
      if (value === 'NO_REQUEST') {
        extract.progress.hide();
        versions.textContent = '';
      }
      return;
    }
    const [modules, updater, vervar] = await Promise.all(/** @type {const} */ (['module', 'versionUpdater', 'versionVariable'])
      .map((leaf) => cfg.device.get(inExtract(`status/@props/${leaf}`))));
    const present = maskToSet(modules, cfg.moduleKeys);
    load.modules.enable(present);
    load.modules.set(new Set([...present].filter((k) => k !== 'LOGS')));
    const variables = known(vervar);
    versions.textContent = `Archive version ${known(updater) || 'not known'}${variables ? ` (variables ${variables})` : ''}`;
    load.element.hidden = !ours;
    disable(load.button, '');
    if (ours) await load.showScreensNote();
  };
  const box = section('Import a configuration',
    row(element('label', {}, 'From ', source), file, extractButton, cancelButton),
    extract.progress.element, extract.status.element, versions, load.element);
  /** @type {Handlers} */
  const handlers = new Map([
    [inExtract('status/@props/status'), showExtract],
    [inExtract('status/@props/progress'), (v) => extract.progress.set(v)],
    ...load.handlers,
  ]);
  return { element: box, handlers, loadStatus: load.status };
}

/**
 * One bank slot's row: its label, status, time, version and modules, and
 * its download and delete buttons.
 * @param {ConfigState} cfg
 * @param {string} slot
 * @param {number} i
 * @param {StatusLine} status
 * @param {Set<string>} wanted the slots whose archive this page asked for
 */
function slotRow(cfg, slot, i, status, wanted) {
  const label = element('input', { type: 'text', maxlength: cfg.labelLength, 'data-slot-label': slot, placeholder: 'label' });
  label.addEventListener('change', () => cfg.write(cfg.slotPath(slot, 'control/@props/label'), label.value, status));
  const cells = {
    status: element('td', { 'data-slot-status': slot }),
    time: element('td'), version: element('td'), modules: element('td', { class: 'modules-cell' }),
    progress: progressBar('bank-' + slot),
  };
  const downloadButton = element('button', { type: 'button', 'data-action': 'bank-download-' + slot }, 'Download');
  downloadButton.addEventListener('click', async () => {
    wanted.add(slot);
    cells.progress.set(0);
    if (await cfg.write(cfg.slotPath(slot, 'export/cmd/@props/path'), EXPORT_FOLDER, status)) {
      await cfg.write(cfg.slotPath(slot, 'export/cmd/@props/xRequest'), true, status);
    }
  });
  const remove = confirmButton('Delete', `Delete the configuration of slot ${i + 1}?`,
    () => cfg.write(cfg.slotPath(slot, 'delete/cmd/@props/xRequest'), true, status), { name: 'bank-delete-' + slot });
  const tr = element('tr', { 'data-slot': slot },
    element('td', {}, String(i + 1)), cells.status, element('td', {}, label), cells.time, cells.version, cells.modules,
    element('td', { class: 'actions' }, downloadButton, remove.element, cells.progress.element));
  return { row: tr, label, cells, downloadButton, deleteButton: remove.button, number: i + 1 };
}

/**
 * Shows what the device says of a slot.
 * @param {ConfigState} cfg
 * @param {string} slot
 * @param {ReturnType<typeof slotRow>} entry
 */
async function refreshSlot(cfg, slot, entry) {
  const [status, label, time, version, vervar, modules] = await readValues(cfg.device, /** @type {const} */ (['status/@props/status',
    'control/@props/label', 'status/@props/timestamp', 'status/@props/versionUpdater', 'status/@props/versionVariable',
    'status/@props/module']).map((leaf) => cfg.slotPath(slot, leaf)));
  const filled = status !== 'EMPTY';
  entry.cells.status.textContent = BANK_STATUS[status] || status;
  entry.cells.status.dataset.value = status;
  if (document.activeElement !== entry.label) entry.label.value = label;
  entry.cells.time.textContent = filled ? slotTime(time) : '';
  entry.cells.version.textContent = filled ? `${version} (${vervar})` : '';
  const names = [...maskToSet(modules, cfg.moduleKeys)];
  entry.cells.modules.textContent = filled ? names.length + ' modules' : '';
  entry.cells.modules.title = names.join(', ');
  for (const button of [entry.downloadButton, entry.deleteButton]) disable(button, filled ? '' : `Slot ${entry.number} is empty.`);
}

/** @param {ConfigState} cfg */
function bankSection(cfg) {
  const body = element('tbody');
  const status = statusLine('bank', 'The stored configurations\' request');
  /** @type {Map<string, ReturnType<typeof slotRow>>} */
  const rows = new Map();
  /** @type {Set<string>} */
  const wanted = new Set();
  for (const [i, slot] of cfg.slots.entries()) {
    const entry = slotRow(cfg, slot, i, status, wanted);
    rows.set(slot, entry);
    body.append(entry.row);
  }
  const deleteAll = confirmButton('Delete both', 'Delete the configurations of both slots?',
    () => cfg.write(inBank('control/@props/xDelete'), true, status), { name: 'bank-delete-all' });
  const deleteAllWhy = element('span', { class: 'note', 'data-why': 'bank-delete-all', hidden: true });
  const box = section('Configurations kept on the device',
    element('table', { class: 'grid bank' },
      element('thead', {}, element('tr', {}, ...['Slot', 'Status', 'Label', 'Saved', 'Version', 'Modules', 'Actions'].map((t) => element('th', {}, t)))),
      body),
    row(deleteAll.element, deleteAllWhy), status.element);
  /**
   * A slot's row as the device says it, and "Delete both" disabled while both are empty.
   * @param {string} slot
   * @param {ReturnType<typeof slotRow>} entry
   */
  const update = async (slot, entry) => {
    await refreshSlot(cfg, slot, entry);
    const empty = [...rows.values()].every((e) => e.cells.status.dataset.value === 'EMPTY');
    unavailable(deleteAll.button, deleteAllWhy, empty ? 'Both slots are empty.' : '');
  };
  /**
   * @param {string} slot
   * @param {Value} value
   */
  const showExport = async (slot, value) => {
    const [text, tone] = said(EXPORT_MESSAGES, value);
    if (value !== 'NO_REQUEST') status.set(text.replace('Export', 'Copy'), tone);
    if (value === 'DONE' && wanted.has(slot)) {
      wanted.delete(slot);
      const name = await cfg.device.get(cfg.slotPath(slot, 'export/status/@props/fileName'));
      download(cfg.device.fileUrl(name), name);
      status.set('Slot archive ready: ' + name, 'ok');
      /** @type {ReturnType<typeof slotRow>} */ (rows.get(slot)).cells.progress.hide();
    } else if (value !== 'IN_PROGRESS') {
      wanted.delete(slot);
    }
  };
  /** @param {Frame} frame a change under a slot */
  const onFrame = (frame) => {
    const m = frame.path.match(/\/\$bank\/@items\/([^/]+)\//);
    const entry = m ? rows.get(m[1]) : undefined;
    if (!m || !entry) return;
    if (frame.path.endsWith('/export/status/@props/status')) showExport(m[1], frame.value);
    else if (frame.path.endsWith('/export/status/@props/progress')) entry.cells.progress.set(frame.value);
    else if (/\/(status|control)\/@props\//.test(frame.path)) update(m[1], entry);
  };
  const refresh = async () => {
    await Promise.all([...rows].map(([slot, entry]) => update(slot, entry)));
    // A slot's archive asked for may have been made while the page did not hear.
    for (const slot of [...wanted]) await showExport(slot, await cfg.device.get(cfg.slotPath(slot, 'export/status/@props/status')));
  };
  return { element: box, onFrame, refresh };
}

/** @param {ConfigState} cfg */
function hardwareSection(cfg) {
  const status = statusLine('hardware', 'Hardware export');
  const link = element('a', { class: 'download', 'data-download': 'hardware', hidden: true });
  let wanted = false;
  const button = element('button', { type: 'button', 'data-action': 'hardware' }, 'Write hardware information file');
  button.addEventListener('click', async () => {
    wanted = true;
    cfg.awaiting.add(HARDWARE);
    link.hidden = true;
    if (await cfg.write(inHardware('cmd/@props/path'), EXPORT_FOLDER, status)) {
      await cfg.write(inHardware('cmd/@props/xRequest'), true, status);
    }
  });
  /** @param {Value} value */
  const show = async (value) => {
    status.set(...said(HARDWARE_MESSAGES, value));
    if (value === 'DONE' && wanted) {
      wanted = false;
      cfg.offer(link, await cfg.device.get(inHardware('status/@props/fileName')));
    }
  };
  /** @type {Handlers} */
  const handlers = new Map([[inHardware('status/@props/status'), show]]);
  return { element: section('Hardware information', row(button), status.element, link), handlers };
}

/** @param {ConfigState} cfg */
function resetSection(cfg) {
  const mode = choiceSelect('reset-mode', RESET_MODES);
  const modules = moduleChooser('reset', cfg.moduleKeys, []);
  const progress = progressBar('reset');
  const status = statusLine('reset', 'Reset');
  mode.addEventListener('change', () => { modules.element.hidden = mode.value !== 'DEFAULT'; });
  const reset = confirmButton('Reset', 'Reset the device? Settings are lost and the device restarts.', async () => {
    progress.set(0);
    status.set('Resetting…', 'busy');
    cfg.rebooting = 'reset';
    cfg.awaiting.add(RESET);
    if (mode.value === 'DEFAULT'
        && !await cfg.write(inReset('cmd/@props/filter'), setToMask(modules.get(), cfg.moduleKeys), status)) return;
    if (!await cfg.write(inReset('cmd/@props/mode'), mode.value, status)) return;
    await cfg.write(inReset('cmd/@props/xRequest'), true, status);
  }, { name: 'reset', primary: true });
  /** @type {Handlers} */
  const handlers = new Map([
    [inReset('status/@props/status'), (v) => {
      status.set({ IN_PROGRESS: 'Resetting…', DONE: 'Reset done.' }[/** @type {string} */ (v)] || '', v === 'DONE' ? 'ok' : 'busy');
    }],
    [inReset('status/@props/progress'), (v) => progress.set(v)],
    [inReset('status/@props/filterValidity'), (v) => {
      const allowed = maskToSet(v, cfg.moduleKeys);
      modules.enable(allowed);
      if (modules.get().size === 0) modules.set(allowed);
    }],
  ]);
  const box = section('Factory reset', row(element('label', {}, 'Mode ', mode)),
    modules.element, row(reset.element), progress.element, status.element);
  return { element: box, handlers, mode, progress, status };
}

/** @param {ConfigState} cfg */
function powerSection(cfg) {
  const status = statusLine('power', 'Reboot or shut down');
  /**
   * @param {string} request
   * @param {string} text
   */
  const power = (request, text) => async () => {
    status.set(text, 'busy');
    cfg.rebooting = 'power';
    window.dispatchEvent(new CustomEvent(LEAVING_ASKED, { detail: request }));
    try {
      await cfg.device.replace(inShutdown('cmd/@props/xRequest'), request);
    } catch (e) {
      // No answer: the device went as asked. A refusal: it stays.
      const code = /** @type {{ status?: number }} */ (e).status;
      if (code === 0 || code === 503) return;
      window.dispatchEvent(new CustomEvent(LEAVING_ASKED, { detail: null }));
      status.fail(e);
    }
  };
  const reboot = confirmButton('Reboot', () => rebootQuestion(cfg), power('REBOOT', 'The device restarts…'), { name: 'reboot' });
  const shutdown = confirmButton('Shut down', 'Shut the device down now? It stays off until it is started again.',
    power('SHUTDOWN', 'The device shuts down…'), { name: 'shutdown' });
  const deviceState = element('span', { class: 'device-state', 'data-device-state': '' });
  const box = section('Power', row(reboot.element, shutdown.element), row('Device ', deviceState), status.element, startupSection(cfg));
  return { element: box, status, deviceState };
}

// The question before a restart, with whether the start-up master preset
// holds a save as the device says it now.
/** @param {ConfigState} cfg */
async function rebootQuestion(cfg) {
  // A mode just chosen on this page is the one the restart uses.
  await cfg.live.settled([STARTUP_MODE, STARTUP_SLOT]);
  const mode = cfg.live.value(STARTUP_MODE), slot = cfg.live.value(STARTUP_SLOT);
  /** @type {Value} */
  let saved;
  if (mode === 'DEFAULT_MASTERMEM') {
    try { saved = await cfg.live.load(slotSaved(slot), { fresh: true }); } catch { /* said as not known */ }
  }
  return restartQuestion(mode, slot, saved);
}

// What the screens start with: the start-up mode and its master preset,
// fields that follow the device.
/** @param {ConfigState} cfg */
function startupSection(cfg) {
  cfg.live.listen([path('masterPresetBank/control/startup')], () => cfg.live.load(path('masterPresetBank/control/startup/@props'), { fresh: true }));
  followStartup(cfg.live, cfg.device);
  return element('div', { class: 'startup' }, element('h3', {}, 'Start-up'),
    element('p', { class: 'note' }, 'What the screens show when the device starts (after a restart, a reset or a configuration load).'),
    field(cfg.live, cfg.schema, STARTUP_MODE, { label: 'Screens at start-up' }),
    field(cfg.live, cfg.schema, STARTUP_SLOT, { label: 'Master preset at start-up' }));
}

/**
 * Builds the page's sections in `container`.
 * @param {HTMLElement} container
 * @param {ConfigState} cfg
 */
function build(container, cfg) {
  const exporting = exportSection(cfg);
  const importing = importSection(cfg);
  const bank = bankSection(cfg);
  const hardware = hardwareSection(cfg);
  const reset = resetSection(cfg);
  const power = powerSection(cfg);
  container.append(exporting.element, importing.element, bank.element,
    element('div', { class: 'columns' }, hardware.element, reset.element, power.element));
  /** @type {Handlers} */
  const handlers = new Map([...exporting.handlers, ...importing.handlers, ...hardware.handlers, ...reset.handlers]);
  // A request's outcome, once shown, is no longer awaited.
  for (const node of REQUESTS) {
    const leaf = node + '/status/@props/status', show = /** @type {(value: Value) => void} */ (handlers.get(leaf));
    handlers.set(leaf, (v) => {
      if (v !== 'IN_PROGRESS') cfg.awaiting.delete(node);
      return show(v);
    });
  }
  return { handlers, bank, reset, power, loadStatus: importing.loadStatus };
}

/**
 * Reads every value the page shows. Outcomes and progress of earlier
 * requests are not this visit's news: a request's status is shown while one
 * is in progress, or when this page asked for it and has not shown its end.
 * @param {ConfigState} cfg
 * @param {ReturnType<typeof build>} parts
 */
async function readAll(cfg, parts) {
  const shown = new Set(cfg.awaiting);
  // Every value in a few requests, the slots' and the start-up's beside them.
  const nodes = [EXPORT, EXTRACT, APPLY, RESET];
  const leaves = [...new Set([...nodes.map((node) => node + '/status/@props/status'), ...parts.handlers.keys()])];
  const [read] = await Promise.all([readValues(cfg.device, leaves), cfg.live.load(path('masterPresetBank/control/startup/@props')), parts.bank.refresh()]);
  const values = new Map(leaves.map((leaf, n) => [leaf, read[n]]));
  for (const node of nodes) if (values.get(node + '/status/@props/status') === 'IN_PROGRESS') shown.add(node);
  for (const [leaf, handler] of parts.handlers) {
    const owner = REQUESTS.find((p) => leaf.startsWith(p + '/status/'));
    if (owner && !shown.has(owner) && !leaf.endsWith('/filterValidity')) continue;
    handler(values.get(leaf));
  }
  parts.reset.mode.value = 'DEFAULT';
}

/**
 * The device's changes shown as they come, and its restarts followed.
 * @param {HTMLElement} container
 * @param {ConfigState} cfg
 * @param {ReturnType<typeof build>} parts
 */
function watch(container, cfg, parts) {
  const { loadStatus, reset, power } = parts;
  cfg.device.subscribe([CFG, HARDWARE, SHUTDOWN], (frame) => {
    const handler = parts.handlers.get(frame.path);
    if (handler) handler(frame.value);
    else parts.bank.onFrame(frame);
  });
  cfg.device.onDeviceState(async (state) => {
    power.deviceState.textContent = state === 'up' ? 'running' : 'not connected';
    power.deviceState.dataset.state = state;
    if (state === 'down') {
      if (cfg.rebooting === 'load') loadStatus.set('The device is restarting…', 'busy');
      if (cfg.rebooting === 'reset') reset.status.set('The device restarts after the reset…', 'busy');
      return;
    }
    if (container.dataset.ready !== 'true') return;
    await readAll(cfg, parts);
    if (cfg.rebooting === 'load') loadStatus.set('The device is back with the loaded configuration.', 'ok');
    if (cfg.rebooting === 'reset') {
      reset.progress.hide();
      reset.status.set('Reset done: the device is back.', 'ok');
    }
    power.status.set(cfg.rebooting === 'power' ? 'The device is back.' : '', 'ok');
    cfg.rebooting = null;
    cfg.loading = false;
  });
}

/**
 * @param {HTMLElement} container
 * @param {import('../../app/types.js').PageContext} ctx
 */
export async function mountConfig(container, ctx) {
  const cfg = new ConfigState(ctx.device, await ctx.device.schema());
  styleFilePage(container, new URL('./config.css', import.meta.url).href);
  const parts = build(container, cfg);
  watch(container, cfg, parts);
  await readAll(cfg, parts);
  container.dataset.ready = 'true';
  return {};
}
