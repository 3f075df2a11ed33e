// Configuration: export of the device configuration to a file or a bank slot,
// import from an uploaded archive or a bank slot (extraction, module choice,
// load and the device's restart), the two bank slots, the hardware
// information file, factory reset, reboot and shut down.

import {
  styleFilePage, progressBar, statusLine, confirmButton, maskToSet, setToMask, moduleChooser, download, describeError,
} from './widgets.js';
import { element } from '../../app/dom.js';
import { literalLabel, dateText } from '../../app/labels.js';

const CFG = 'DeviceObject/system/configuration';
const EXPORT = CFG + '/backup/export';
const EXTRACT = CFG + '/backup/import/extract';
const APPLY = CFG + '/backup/import/apply';
const BANK = CFG + '/storage';
const RESET = CFG + '/reset';
const HARDWARE = 'DeviceObject/system/hardware/export';
const SHUTDOWN = 'DeviceObject/system/shutdown';
const STARTUP_MODE = 'DeviceObject/masterPresetBank/control/startup/@props/mode';
// Exports are written into the web application's folder itself, served under /files/.
const EXPORT_FOLDER = '';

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

const LOAD_MESSAGES = {
  NO_REQUEST: ['', 'info'],
  IN_PROGRESS: ['Loading the configuration…', 'busy'],
  REBOOT_STARTED: ['Configuration loaded: the device restarts to apply it.', 'busy'],
  NO_CONFIG_FOUND: ['None of the chosen modules is in the archive.', 'error'],
};

const BANK_STATUS = {
  EMPTY: 'Empty', VALID: 'Valid', VALID_WARNING: 'Valid (other version)', INVALID: 'Damaged',
};

const HARDWARE_MESSAGES = {
  NO_REQUEST: ['', 'info'],
  IN_PROGRESS: ['Writing the hardware information…', 'busy'],
  DONE: ['Hardware information written.', 'ok'],
  ERROR_NO_FILE: ['The hardware information file could not be written.', 'error'],
};

const RESET_MODES = {
  DEFAULT: 'Default: the chosen modules back to their defaults (protected settings kept)',
  OUT_OF_MY_BOX: 'Out of my box: every module, protected settings included',
  OUT_OF_THE_BOX: 'Out of the box: as delivered from the factory',
};

const STILL_OPTIONS = {
  MERGE_AND_REPLACE: 'Merge, replacing stills of the same slot',
  MERGE_WITHOUT_REPLACE: 'Merge, keeping the device\'s stills',
  SQUASH: 'Replace the whole still library',
};

// What a configuration archive does not restore: the screens' layers.
export function screensSentence(mode) {
  const name = (m) => `"${literalLabel('ENUM_STARTUP_SCREEN_MODE', m)}"`;
  const now = mode ? ` The device's start-up mode is now ${name(mode)}; loading the General module replaces it with the archive's.` : '';
  return 'A configuration archive does not hold what the screens show. Loading it restarts the device, and the screens then start ' +
    `as the start-up mode says: empty with ${name('BLANK')} (the program goes black), the start-up master preset with ` +
    `${name('DEFAULT_MASTERMEM')}, as they were before the restart with ${name('STATE_BEFORE_SHUTDOWN')}. ` +
    `Presets, stills and the other chosen settings are loaded.${now}`;
}

// "2026_12_19_18_07_41" -> "19 December 2026, 18:07:41".
export function slotTime(time) {
  const m = /^(\d+)_(\d+)_(\d+)_(\d+)_(\d+)_(\d+)$/.exec(String(time));
  return m ? `${dateText(Number(m[1]), Number(m[2]), Number(m[3]))}, ${m[4]}:${m[5]}:${m[6]}` : String(time);
}

function section(title, ...children) {
  return element('section', { class: 'card' }, element('h2', {}, title), ...children);
}

function message(table, value) {
  return table[value] || [String(value), 'info'];
}

export default {
  title: 'Configuration',
  order: 700,

  async mount(container, ctx) {
    const device = ctx.device;
    this.device = device;
    const schema = await device.schema();
    const moduleKeys = schema.items[EXPORT + '/cmd/@props/xRequest'].keys;
    const slots = device.dimensionLabels(schema, 'DIM_DEV_CFG_BANK_SLOT');
    const slotPath = (slot, rest) => `${BANK}/$bank/@items/${slot}/${rest}`;
    const labelLength = schema.items[BANK + '/$bank/@items/control/@props/label'].maxLength || 64;
    styleFilePage(container, new URL('./config.css', import.meta.url).href);
    const write = async (path, value, line) => {
      try {
        await device.replace(path, value);
        return true;
      } catch (e) {
        if (line) line.set(describeError(e), 'error');
        return false;
      }
    };

    // ------------------------------------------------------------ export
    const exportModules = moduleChooser('export', moduleKeys, moduleKeys.filter((k) => k !== 'LOGS'));
    const exportDest = element('select', { name: 'export-destination' },
      element('option', { value: 'EXTERNAL' }, 'a file to download'),
      ...slots.map((s, i) => element('option', { value: s }, 'bank slot ' + (i + 1))));
    const exportProgress = progressBar('export');
    const exportStatus = statusLine('export');
    const exportLink = element('a', { class: 'download', 'data-download': 'export', hidden: true });
    let exportWanted = null;
    const exportButton = element('button', { type: 'button', class: 'primary', 'data-action': 'export' }, 'Export');
    exportButton.addEventListener('click', async () => {
      const chosen = exportModules.get();
      if (chosen.size === 0) { exportStatus.set('Choose at least one module.', 'error'); return; }
      exportLink.hidden = true;
      const dest = exportDest.value;
      exportWanted = dest;
      exportStatus.set('Exporting…', 'busy');
      exportProgress.set(0);
      const ok = dest === 'EXTERNAL'
        ? await write(EXPORT + '/cmd/@props/path', EXPORT_FOLDER, exportStatus)
          && await write(EXPORT + '/cmd/@props/destination', 'EXTERNAL', exportStatus)
        : await write(EXPORT + '/cmd/@props/destination', 'BANK', exportStatus)
          && await write(EXPORT + '/cmd/@props/slot', dest, exportStatus);
      if (ok) await write(EXPORT + '/cmd/@props/xRequest', setToMask(chosen, moduleKeys), exportStatus);
    });
    const selectAll = element('button', { type: 'button', onclick: () => exportModules.set(new Set(moduleKeys)) }, 'All');
    const selectNone = element('button', { type: 'button', onclick: () => exportModules.set(new Set()) }, 'None');
    container.append(section('Export the configuration',
      element('div', { class: 'row' }, element('span', {}, 'Modules'), selectAll, selectNone),
      exportModules.element,
      element('p', { class: 'note' }, 'An export to a file always carries the logs.'),
      element('div', { class: 'row' }, element('label', {}, 'Export to ', exportDest), exportButton),
      exportProgress.element, exportStatus.element, exportLink));

    const showExportStatus = async (status) => {
      const [text, tone] = message(EXPORT_MESSAGES, status);
      exportStatus.set(text, tone);
      if (status === 'DONE' && exportWanted === 'EXTERNAL') {
        const name = await device.get(EXPORT + '/status/@props/fileName');
        exportLink.href = device.fileUrl(name);
        exportLink.download = name;
        exportLink.textContent = 'Download ' + name;
        exportLink.hidden = false;
        exportWanted = null;
        download(exportLink.href, name);
      } else if (status !== 'IN_PROGRESS' && status !== 'NO_REQUEST') {
        exportWanted = null;
      }
    };

    // ------------------------------------------------------------ import
    const importFile = element('input', { type: 'file', accept: '.qvc', name: 'import-file', 'aria-label': 'Configuration archive (.qvc)' });
    const importSource = element('select', { name: 'import-source' },
      element('option', { value: 'EXTERNAL' }, 'the file chosen here'),
      ...slots.map((s, i) => element('option', { value: s }, 'bank slot ' + (i + 1))));
    const extractProgress = progressBar('extract');
    const extractStatus = statusLine('extract');
    const versions = element('div', { class: 'versions', 'data-versions': '' });
    const importModules = moduleChooser('import', moduleKeys, []);
    importModules.enable(new Set());
    const stillOption = element('select', { name: 'still-option' },
      ...Object.entries(STILL_OPTIONS).map(([v, t]) => element('option', { value: v }, t)));
    const loadProgress = progressBar('load');
    const loadStatus = statusLine('load');
    const extractButton = element('button', { type: 'button', class: 'primary', 'data-action': 'extract' }, 'Read archive');
    const cancelButton = element('button', { type: 'button', 'data-action': 'extract-cancel' }, 'Cancel');
    const loadButton = element('button', { type: 'button', class: 'primary', 'data-action': 'load', disabled: true }, 'Load into the device');
    // What an archive does not restore, said before the load.
    const screensNote = element('p', { class: 'note', 'data-role': 'screensNote' });
    const showScreensNote = async () => {
      let mode = null;
      try { mode = await device.get(STARTUP_MODE); } catch { /* said without it */ }
      screensNote.textContent = screensSentence(mode);
    };
    const loadArea = element('div', { class: 'load-area', hidden: true },
      element('div', { class: 'row' }, element('span', {}, 'Modules to load')), importModules.element,
      screensNote,
      element('div', { class: 'row' }, element('label', {}, 'Stills ', stillOption), loadButton),
      loadProgress.element, loadStatus.element);
    let extractOurs = false;
    let loading = false;
    extractButton.addEventListener('click', async () => {
      const source = importSource.value;
      loadArea.hidden = true;
      extractOurs = true;
      if (source === 'EXTERNAL') {
        const file = importFile.files[0];
        if (!file) { extractStatus.set('Choose a .qvc file first.', 'error'); return; }
        if (!/\.qvc$/i.test(file.name)) { extractStatus.set('A configuration archive ends in .qvc.', 'error'); return; }
        if (file.size > 2152726528) { extractStatus.set('The archive is too large (more than 2 GiB and 5 MiB).', 'error'); return; }
        extractStatus.set('Sending the archive to the device…', 'busy');
        let path;
        try {
          path = await device.upload('archive', file);
        } catch (e) {
          extractStatus.set(describeError(e), 'error');
          return;
        }
        if (!await write(EXTRACT + '/cmd/@props/source', 'EXTERNAL', extractStatus)) return;
        if (!await write(EXTRACT + '/cmd/@props/path', path, extractStatus)) return;
      } else {
        if (!await write(EXTRACT + '/cmd/@props/source', 'BANK', extractStatus)) return;
        if (!await write(EXTRACT + '/cmd/@props/slot', source, extractStatus)) return;
      }
      extractProgress.set(0);
      extractStatus.set('Reading the archive…', 'busy');
      await write(EXTRACT + '/cmd/@props/xRequest', true, extractStatus);
    });
    cancelButton.addEventListener('click', () => write(EXTRACT + '/cmd/@props/xCancel', true, extractStatus));
    loadButton.addEventListener('click', async () => {
      const chosen = importModules.get();
      if (chosen.size === 0) { loadStatus.set('Choose at least one module.', 'error'); return; }
      loading = true;
      loadProgress.set(0);
      if (!await write(APPLY + '/cmd/@props/stillOption', stillOption.value, loadStatus)) return;
      await write(APPLY + '/cmd/@props/xRequest', setToMask(chosen, moduleKeys), loadStatus);
    });
    container.append(section('Import a configuration',
      element('div', { class: 'row' }, element('label', {}, 'From ', importSource), importFile, extractButton, cancelButton),
      extractProgress.element, extractStatus.element, versions, loadArea));

    const showExtract = async (status) => {
      const [text, tone] = message(EXTRACT_MESSAGES, status);
      extractStatus.set(text, tone);
      const usable = status === 'DONE' || status === 'DONE_VERSION_WARNING';
      if (!usable) {
        if (status !== 'IN_PROGRESS') loadArea.hidden = true;
        if (status === 'NO_REQUEST') {
          extractProgress.hide();
          versions.textContent = '';
        }
        return;
      }
      const [modules, updater, vervar] = await Promise.all([
        device.get(EXTRACT + '/status/@props/module'),
        device.get(EXTRACT + '/status/@props/versionUpdater'),
        device.get(EXTRACT + '/status/@props/versionVariable')]);
      const present = maskToSet(modules, moduleKeys);
      importModules.enable(present);
      importModules.set(new Set([...present].filter((k) => k !== 'LOGS')));
      versions.textContent = `Archive version ${updater || '?'} (variables ${vervar})`;
      loadArea.hidden = !extractOurs;
      loadButton.disabled = false;
      if (extractOurs) await showScreensNote();
    };

    // ------------------------------------------------------------ bank slots
    const bankBody = element('tbody');
    const bankStatus = statusLine('bank');
    const bankRows = new Map();
    const bankWanted = new Set();
    for (const [i, slot] of slots.entries()) {
      const label = element('input', { type: 'text', maxlength: labelLength, 'data-slot-label': slot, placeholder: 'label' });
      label.addEventListener('change', () => write(slotPath(slot, 'control/@props/label'), label.value, bankStatus));
      const cells = {
        status: element('td', { 'data-slot-status': slot }),
        time: element('td'), version: element('td'), modules: element('td', { class: 'modules-cell' }),
        progress: progressBar('bank-' + slot),
      };
      const downloadButton = element('button', { type: 'button', 'data-action': 'bank-download-' + slot }, 'Download');
      downloadButton.addEventListener('click', async () => {
        bankWanted.add(slot);
        cells.progress.set(0);
        if (await write(slotPath(slot, 'export/cmd/@props/path'), EXPORT_FOLDER, bankStatus)) {
          await write(slotPath(slot, 'export/cmd/@props/xRequest'), true, bankStatus);
        }
      });
      const remove = confirmButton('Delete', `Delete the configuration of slot ${i + 1}?`,
        () => write(slotPath(slot, 'delete/cmd/@props/xRequest'), true, bankStatus), { name: 'bank-delete-' + slot });
      const row = element('tr', { 'data-slot': slot },
        element('td', {}, String(i + 1)), cells.status, element('td', {}, label), cells.time, cells.version, cells.modules,
        element('td', { class: 'actions' }, downloadButton, remove.element, cells.progress.element));
      bankRows.set(slot, { row, label, cells, downloadButton, deleteButton: remove.button });
      bankBody.append(row);
    }
    const deleteAll = confirmButton('Delete both', 'Delete the configurations of both slots?',
      () => write(BANK + '/control/@props/xDelete', true, bankStatus), { name: 'bank-delete-all' });
    container.append(section('Configurations kept on the device',
      element('table', { class: 'grid bank' },
        element('thead', {}, element('tr', {}, ...['Slot', 'Status', 'Label', 'Saved', 'Version', 'Modules', 'Actions'].map((t) => element('th', {}, t)))),
        bankBody),
      element('div', { class: 'row' }, deleteAll.element), bankStatus.element));

    const refreshSlot = async (slot) => {
      const entry = bankRows.get(slot);
      const [status, label, time, version, vervar, modules] = await Promise.all([
        device.get(slotPath(slot, 'status/@props/status')),
        device.get(slotPath(slot, 'control/@props/label')),
        device.get(slotPath(slot, 'status/@props/timestamp')),
        device.get(slotPath(slot, 'status/@props/versionUpdater')),
        device.get(slotPath(slot, 'status/@props/versionVariable')),
        device.get(slotPath(slot, 'status/@props/module'))]);
      const filled = status !== 'EMPTY';
      entry.cells.status.textContent = BANK_STATUS[status] || status;
      entry.cells.status.dataset.value = status;
      if (document.activeElement !== entry.label) entry.label.value = label;
      entry.cells.time.textContent = filled ? slotTime(time) : '';
      entry.cells.version.textContent = filled ? `${version} (${vervar})` : '';
      const names = [...maskToSet(modules, moduleKeys)];
      entry.cells.modules.textContent = filled ? names.length + ' modules' : '';
      entry.cells.modules.title = names.join(', ');
      entry.downloadButton.disabled = !filled;
      entry.deleteButton.disabled = !filled;
    };
    const showBankExport = async (slot, status) => {
      const [text, tone] = message(EXPORT_MESSAGES, status);
      if (status !== 'NO_REQUEST') bankStatus.set(text.replace('Export', 'Copy'), tone);
      if (status === 'DONE' && bankWanted.has(slot)) {
        bankWanted.delete(slot);
        const name = await device.get(slotPath(slot, 'export/status/@props/fileName'));
        download(device.fileUrl(name), name);
        bankStatus.set('Slot archive ready: ' + name, 'ok');
        bankRows.get(slot).cells.progress.hide();
      } else if (status !== 'IN_PROGRESS') {
        bankWanted.delete(slot);
      }
    };

    // ------------------------------------------------------------ hardware information
    const hardwareStatus = statusLine('hardware');
    const hardwareLink = element('a', { class: 'download', 'data-download': 'hardware', hidden: true });
    let hardwareWanted = false;
    const hardwareButton = element('button', { type: 'button', 'data-action': 'hardware' }, 'Write hardware information file');
    hardwareButton.addEventListener('click', async () => {
      hardwareWanted = true;
      hardwareLink.hidden = true;
      if (await write(HARDWARE + '/cmd/@props/path', EXPORT_FOLDER, hardwareStatus)) {
        await write(HARDWARE + '/cmd/@props/xRequest', true, hardwareStatus);
      }
    });
    const showHardware = async (status) => {
      const [text, tone] = message(HARDWARE_MESSAGES, status);
      hardwareStatus.set(text, tone);
      if (status === 'DONE' && hardwareWanted) {
        hardwareWanted = false;
        const name = await device.get(HARDWARE + '/status/@props/fileName');
        hardwareLink.href = device.fileUrl(name);
        hardwareLink.download = name;
        hardwareLink.textContent = 'Download ' + name;
        hardwareLink.hidden = false;
      }
    };

    // ------------------------------------------------------------ factory reset
    const resetMode = element('select', { name: 'reset-mode' },
      ...Object.entries(RESET_MODES).map(([v, t]) => element('option', { value: v }, t)));
    const resetModules = moduleChooser('reset', moduleKeys, []);
    const resetProgress = progressBar('reset');
    const resetStatus = statusLine('reset');
    resetMode.addEventListener('change', () => { resetModules.element.hidden = resetMode.value !== 'DEFAULT'; });
    const reset = confirmButton('Reset', 'Reset the device? Settings are lost and the device restarts.', async () => {
      resetProgress.set(0);
      resetStatus.set('Resetting…', 'busy');
      this.rebooting = 'reset';
      if (resetMode.value === 'DEFAULT'
          && !await write(RESET + '/cmd/@props/filter', setToMask(resetModules.get(), moduleKeys), resetStatus)) return;
      if (!await write(RESET + '/cmd/@props/mode', resetMode.value, resetStatus)) return;
      await write(RESET + '/cmd/@props/xRequest', true, resetStatus);
    }, { name: 'reset', primary: true });

    // ------------------------------------------------------------ power
    const powerStatus = statusLine('power');
    const power = (request, text) => async () => {
      powerStatus.set(text, 'busy');
      this.rebooting = 'power';
      await write(SHUTDOWN + '/cmd/@props/xRequest', request, powerStatus);
    };
    const reboot = confirmButton('Reboot', 'Restart the device now?', power('REBOOT', 'The device restarts…'), { name: 'reboot' });
    const shutdown = confirmButton('Shut down', 'Shut the device down now? It stays off until it is started again.',
      power('SHUTDOWN', 'The device shuts down…'), { name: 'shutdown' });
    const deviceState = element('span', { class: 'device-state', 'data-device-state': '' });

    container.append(element('div', { class: 'columns' },
      section('Hardware information', element('div', { class: 'row' }, hardwareButton), hardwareStatus.element, hardwareLink),
      section('Factory reset', element('div', { class: 'row' }, element('label', {}, 'Mode ', resetMode)),
        resetModules.element, element('div', { class: 'row' }, reset.element), resetProgress.element, resetStatus.element),
      section('Power', element('div', { class: 'row' }, reboot.element, shutdown.element), element('div', { class: 'row' }, 'Device ', deviceState),
        powerStatus.element)));

    // ------------------------------------------------------------ device values
    const handlers = new Map([
      [EXPORT + '/status/@props/status', (v) => showExportStatus(v)],
      [EXPORT + '/status/@props/progress', (v) => exportProgress.set(v)],
      [EXTRACT + '/status/@props/status', (v) => showExtract(v)],
      [EXTRACT + '/status/@props/progress', (v) => extractProgress.set(v)],
      [APPLY + '/status/@props/status', (v) => {
        const [text, tone] = message(LOAD_MESSAGES, v);
        if (loading || v !== 'NO_REQUEST') loadStatus.set(text, tone);
        if (v === 'REBOOT_STARTED') this.rebooting = 'load';
      }],
      [APPLY + '/status/@props/progress', (v) => loadProgress.set(v)],
      [HARDWARE + '/status/@props/status', (v) => showHardware(v)],
      [RESET + '/status/@props/status', (v) => {
        resetStatus.set({ IN_PROGRESS: 'Resetting…', DONE: 'Reset done.' }[v] || '', v === 'DONE' ? 'ok' : 'busy');
      }],
      [RESET + '/status/@props/progress', (v) => resetProgress.set(v)],
      [RESET + '/status/@props/filterValidity', (v) => {
        const allowed = maskToSet(v, moduleKeys);
        resetModules.enable(allowed);
        if (resetModules.get().size === 0) resetModules.set(allowed);
      }],
    ]);
    const slotOf = (path) => {
      const m = path.match(/\/\$bank\/@items\/([^/]+)\//);
      return m ? m[1] : null;
    };
    const onFrame = (frame) => {
      const handler = handlers.get(frame.path);
      if (handler) { handler(frame.value); return; }
      const slot = slotOf(frame.path);
      if (!slot || !bankRows.has(slot)) return;
      if (frame.path.endsWith('/export/status/@props/status')) showBankExport(slot, frame.value);
      else if (frame.path.endsWith('/export/status/@props/progress')) bankRows.get(slot).cells.progress.set(frame.value);
      else if (/\/(status|control)\/@props\//.test(frame.path)) refreshSlot(slot);
    };
    device.subscribe([CFG, HARDWARE, SHUTDOWN], onFrame);

    const readAll = async () => {
      // Outcomes and progress of earlier requests are not this visit's news.
      const busy = new Set();
      for (const path of [EXPORT, EXTRACT, APPLY, RESET]) {
        if (await device.get(path + '/status/@props/status') === 'IN_PROGRESS') busy.add(path);
      }
      for (const [path, handler] of handlers) {
        const owner = [EXPORT, EXTRACT, APPLY, RESET, HARDWARE].find((p) => path.startsWith(p + '/status/'));
        if (owner && !busy.has(owner) && !path.endsWith('/filterValidity')) continue;
        handler(await device.get(path));
      }
      resetMode.value = 'DEFAULT';
      for (const slot of slots) await refreshSlot(slot);
    };
    device.onDeviceState(async (state) => {
      deviceState.textContent = state === 'up' ? 'running' : 'not connected';
      deviceState.dataset.state = state;
      if (state === 'down') {
        if (this.rebooting === 'load') loadStatus.set('The device is restarting…', 'busy');
        if (this.rebooting === 'reset') resetStatus.set('The device restarts after the reset…', 'busy');
        return;
      }
      if (container.dataset.ready !== 'true') return;
      await readAll();
      if (this.rebooting === 'load') loadStatus.set('The device is back with the loaded configuration.', 'ok');
      if (this.rebooting === 'reset') {
        resetProgress.hide();
        resetStatus.set('Reset done: the device is back.', 'ok');
      }
      powerStatus.set(this.rebooting === 'power' ? 'The device is back.' : '', 'ok');
      this.rebooting = null;
      loading = false;
    });
    await readAll();
    container.dataset.ready = 'true';
  },

  show() {},
};
