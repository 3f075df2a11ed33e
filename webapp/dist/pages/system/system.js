// System: configuration export (to a file for download or to a bank slot)
// and import (an uploaded .qvc or a bank slot: extraction, module choice,
// load, then the device's restart shown), the two bank slots, factory
// reset, and reboot / shut down, each with its progress and a confirmation.

import { Live, path } from '../operator/live.js';
import { h, clear, select, message, attempt, redrawer } from '../operator/dom.js';
import { field, release, format, entryOf } from '../operator/forms.js';
import { EXPORT_FOLDER } from '../presets/presets.js';

const C = (rest) => path('system/configuration/' + rest);
const SH = (rest) => path('system/shutdown/' + rest);

const EXPORT = {
  IN_PROGRESS: ['Exporting the configuration…', 'info'],
  DONE: ['Configuration exported.', 'ok'],
  ERROR_NO_CONFIG_FOUND: ['Export failed: no configuration to export.', 'error'],
  ERROR_INVALID_PATH: ['Export failed: the destination folder does not exist.', 'error'],
  ERROR_NO_FREE_SPACE: ['Export failed: not enough free space on the device.', 'error'],
  ERROR_NO_FREE_SPACE_FRAME_LIB: ['Export failed: not enough free space for the frame library.', 'error'],
  ERROR_COPY: ['Export failed: the archive could not be written.', 'error'],
};
const EXTRACT = {
  IN_PROGRESS: ['Reading the archive…', 'info'],
  DONE: ['Archive read: choose the modules to load.', 'ok'],
  DONE_VERSION_WARNING: ['Archive read; it comes from another version: check the modules before loading.', 'info'],
  ERROR_NO_FILE: ['Import failed: the device finds no archive at that path.', 'error'],
  ERROR_VERSION_NEWER: ['Import failed: the archive comes from a newer version.', 'error'],
  ERROR_VERSION_INCOMPATIBLE: ['Import failed: the archive comes from an incompatible version.', 'error'],
  ERROR_SIZE_MAX: ['Import failed: the archive is too big.', 'error'],
};
const APPLY = {
  IN_PROGRESS: ['Loading the configuration…', 'info'],
  REBOOT_STARTED: ['Configuration loaded: the device restarts.', 'ok'],
  NO_CONFIG_FOUND: ['Load failed: no configuration was read first.', 'error'],
};
const said = (table, s) => table[s] || [s === 'NO_REQUEST' ? '' : format(s), 'info'];
const FINAL = (s) => s && s !== 'IN_PROGRESS' && s !== 'NO_REQUEST';

// Waits until the status at P is final (not in progress), at most TimeoutMs.
function finished(live, p, timeoutMs) {
  return new Promise((resolve) => {
    const stop = live.watch(p, (lp, v) => { if (lp === p && FINAL(v)) { stop(); clearTimeout(t); resolve(v); } });
    const t = setTimeout(() => { stop(); resolve(live.value(p)); }, timeoutMs);
  });
}

export async function mountSystem(root, device) {
  const live = new Live(device);
  const schema = await device.schema();
  const modules = (entryOf(schema, C('backup/export/cmd/@props/xRequest')) || {}).keys || [];
  const slots = ['SLOT_1', 'SLOT_2'];
  const state = { exportModules: new Set(modules), loadModules: new Set(), dest: 'EXTERNAL', resetMode: 'DEFAULT', resetFilter: null, restarting: false };
  const v = (p) => live.value(p);

  const status = h('div', { class: 'op-message', dataset: { role: 'status' } });
  const exportPanel = h('div', { class: 'op-panel', dataset: { role: 'export' } });
  const importPanel = h('div', { class: 'op-panel', dataset: { role: 'import' } });
  const bankPanel = h('div', { class: 'op-panel', dataset: { role: 'banks' } });
  const resetPanel = h('div', { class: 'op-panel', dataset: { role: 'reset' } });
  const powerPanel = h('div', { class: 'op-panel', dataset: { role: 'power' } });
  const download = h('div', { class: 'op-row' });
  clear(root).append(h('div', { class: 'op-page op-column op-system' }, status, download,
    h('div', { class: 'op-split op-split-even' }, h('div', { class: 'op-column' }, exportPanel, bankPanel), h('div', { class: 'op-column' }, importPanel, resetPanel, powerPanel))));

  const bar = (p) => h('progress', { max: 100, value: Number(v(p)) || 0, dataset: { role: 'progress' } });
  const checks = (list, chosen, role, enabled = () => true) => h('div', { class: 'op-checks', dataset: { role } }, list.map((m) => {
    const box = h('input', { type: 'checkbox', value: m, checked: chosen.has(m), disabled: !enabled(m),
      onchange: () => { if (box.checked) chosen.add(m); else chosen.delete(m); } });
    return h('label', { class: 'op-check' }, box, format(m));
  }));

  function offerDownload(name, role) {
    clear(download);
    if (name) download.append(h('a', { class: 'op-button', dataset: { role }, href: device.fileUrl(EXPORT_FOLDER + '/' + name), download: name }, `Download ${name}`));
  }

  function drawExport() {
    clear(exportPanel);
    const st = v(C('backup/export/status/@props/status'));
    exportPanel.append(h('h3', {}, 'Export the configuration'),
      checks(modules, state.exportModules, 'exportModules'),
      h('div', { class: 'op-row' }, h('span', {}, 'to'),
        select([['EXTERNAL', 'a file to download'], ['SLOT_1', 'bank slot 1'], ['SLOT_2', 'bank slot 2']], state.dest, (x) => { state.dest = x; }, { dataset: { role: 'destination' } }),
        h('button', { type: 'button', class: 'op-button op-primary', dataset: { cmd: 'export' }, onclick: exportConfig }, 'Export')),
      h('div', { class: 'op-row' }, bar(C('backup/export/status/@props/progress')), h('span', { dataset: { role: 'exportStatus', status: st } }, said(EXPORT, st)[0])));
  }

  async function exportConfig() {
    if (!state.exportModules.size) { message(status, 'Choose at least one module to export.', 'error'); return; }
    await attempt(status, async () => {
      const bank = state.dest !== 'EXTERNAL';
      await live.set(C('backup/export/cmd/@props/destination'), bank ? 'BANK' : 'EXTERNAL');
      if (bank) await live.set(C('backup/export/cmd/@props/slot'), state.dest);
      else await live.set(C('backup/export/cmd/@props/path'), EXPORT_FOLDER);
      const done = finished(live, C('backup/export/status/@props/status'), 300000);
      await live.set(C('backup/export/cmd/@props/xRequest'), modules.filter((m) => state.exportModules.has(m)));
      const result = await done;
      message(status, ...said(EXPORT, result));
      await live.load(C('backup/export/status'));
      if (result === 'DONE' && !bank) offerDownload(v(C('backup/export/status/@props/fileName')), 'download');
      if (bank) await live.load(C('storage'));
    });
  }

  function drawBanks() {
    release(bankPanel);
    const rows = slots.map((n) => {
      const s = (k) => v(C(`storage/$bank/@items/${n}/status/@props/${k}`));
      const empty = s('status') === 'EMPTY';
      return h('tr', { dataset: { slot: n } }, h('td', {}, format(n)), h('td', { class: s('status') === 'VALID' ? 'op-ok-text' : '' }, format(s('status'))),
        h('td', {}, field(live, schema, C(`storage/$bank/@items/${n}/control/@props/label`))), h('td', {}, s('timestamp') || ''),
        h('td', { title: (s('module') || []).join(', ') }, `${(s('module') || []).length} modules`),
        h('td', {}, h('button', { type: 'button', class: 'op-button', dataset: { cmd: 'bankExport' }, disabled: empty, onclick: () => exportBank(n) }, 'Download'),
          h('button', { type: 'button', class: 'op-button', dataset: { cmd: 'bankImport' }, disabled: empty, onclick: () => extract('BANK', n) }, 'Import'),
          h('button', { type: 'button', class: 'op-button op-danger', dataset: { cmd: 'bankDelete' }, disabled: empty, onclick: () => deleteBank(n) }, 'Delete')));
    });
    bankPanel.append(h('h3', {}, 'Configuration bank'), h('table', { class: 'op-table' },
      h('thead', {}, h('tr', {}, ['Slot', 'State', 'Label', 'Saved', 'Content', ''].map((t) => h('th', {}, t)))), h('tbody', {}, rows)));
  }

  async function exportBank(n) {
    await attempt(status, async () => {
      const base = `storage/$bank/@items/${n}/export/`;
      await live.set(C(base + 'cmd/@props/path'), EXPORT_FOLDER);
      const done = finished(live, C(base + 'status/@props/status'), 300000);
      await live.set(C(base + 'cmd/@props/xRequest'), false);
      await live.set(C(base + 'cmd/@props/xRequest'), true);
      const result = await done;
      message(status, ...said(EXPORT, result));
      await live.load(C(base + 'status'));
      if (result === 'DONE') offerDownload(v(C(base + 'status/@props/fileName')), 'bankDownload');
    });
  }

  async function deleteBank(n) {
    if (!window.confirm(`Delete the configuration saved in ${format(n)}?`)) return;
    await attempt(status, async () => {
      await live.set(C(`storage/$bank/@items/${n}/delete/cmd/@props/xRequest`), false);
      await live.set(C(`storage/$bank/@items/${n}/delete/cmd/@props/xRequest`), true);
      message(status, `${format(n)} deleted.`, 'ok');
    });
  }

  function drawImport() {
    clear(importPanel);
    const ex = (k) => v(C('backup/import/extract/status/@props/' + k));
    const ap = v(C('backup/import/apply/status/@props/status'));
    const found = ex('module') || [];
    const file = h('input', { type: 'file', accept: '.qvc', dataset: { role: 'archiveFile' } });
    importPanel.append(...[h('h3', {}, 'Import a configuration'),
      h('div', { class: 'op-row' }, file, h('button', { type: 'button', class: 'op-button', dataset: { cmd: 'extract' },
        onclick: () => (file.files[0] ? uploadArchive(file.files[0]) : message(status, 'Choose a .qvc archive first.', 'error')) }, 'Read the archive')),
      h('div', { class: 'op-row' }, bar(C('backup/import/extract/status/@props/progress')),
        h('span', { dataset: { role: 'extractStatus', status: ex('status') } }, said(EXTRACT, ex('status'))[0])),
      found.length ? h('div', {},
        h('div', { class: 'op-muted' }, `From version ${ex('versionUpdater') || '?'} (variables ${ex('versionVariable')}); the archive holds:`),
        checks(found, state.loadModules, 'loadModules'),
        h('div', { class: 'op-row' }, field(live, schema, C('backup/import/apply/cmd/@props/stillOption'), { label: 'Stills' }),
          h('button', { type: 'button', class: 'op-button op-primary', dataset: { cmd: 'load' }, onclick: loadConfig }, 'Load and restart'))) : null,
      h('div', { class: 'op-row' }, bar(C('backup/import/apply/status/@props/progress')), h('span', { dataset: { role: 'applyStatus', status: ap } }, said(APPLY, ap)[0]))]
      .filter(Boolean));
  }

  async function uploadArchive(file) {
    if (!/\.qvc$/i.test(file.name)) { message(status, `"${file.name}" is not a configuration archive (.qvc).`, 'error'); status.dataset.refused = 'page'; return; }
    delete status.dataset.refused;
    await attempt(status, async () => {
      message(status, `Sending ${file.name}…`, 'info');
      const relative = await device.upload('archive', file, file.name);
      await extract('EXTERNAL', relative);
    });
  }

  async function extract(source, where) {
    await attempt(status, async () => {
      await live.set(C('backup/import/extract/cmd/@props/source'), source);
      await live.set(C(source === 'BANK' ? 'backup/import/extract/cmd/@props/slot' : 'backup/import/extract/cmd/@props/path'), where);
      const done = finished(live, C('backup/import/extract/status/@props/status'), 300000);
      await live.set(C('backup/import/extract/cmd/@props/xRequest'), false);
      await live.set(C('backup/import/extract/cmd/@props/xRequest'), true);
      const result = await done;
      await live.load(C('backup/import/extract/status'));
      state.loadModules = new Set(v(C('backup/import/extract/status/@props/module')) || []);
      message(status, ...said(EXTRACT, result));
      drawImport();
    });
  }

  async function loadConfig() {
    const chosen = (v(C('backup/import/extract/status/@props/module')) || []).filter((m) => state.loadModules.has(m));
    if (!chosen.length) { message(status, 'Choose at least one module to load.', 'error'); return; }
    if (!window.confirm(`Load ${chosen.length} modules into the device? It restarts afterwards.`)) return;
    await attempt(status, async () => {
      state.restarting = true;
      await live.set(C('backup/import/apply/cmd/@props/xRequest'), chosen);
      message(status, 'Loading the configuration; the device restarts afterwards…', 'info');
    });
  }

  function drawReset() {
    clear(resetPanel);
    const valid = v(C('reset/status/@props/filterValidity')) || [];
    if (!state.resetFilter) state.resetFilter = new Set(valid);
    const st = v(C('reset/status/@props/status'));
    const modes = ((entryOf(schema, C('reset/cmd/@props/mode')) || {}).literals || []).filter((m) => m !== 'NONE');
    resetPanel.append(h('h3', {}, 'Factory reset'),
      h('div', { class: 'op-row' }, h('span', {}, 'Mode'), select(modes.map((m) => [m, format(m)]), state.resetMode, (x) => { state.resetMode = x; }, { dataset: { role: 'resetMode' } })),
      h('div', { class: 'op-muted' }, 'Modules reset (the device allows these):'),
      checks(modules, state.resetFilter, 'resetFilter', (m) => valid.includes(m)),
      h('div', { class: 'op-row' }, h('button', { type: 'button', class: 'op-button op-danger', dataset: { cmd: 'reset' }, onclick: factoryReset }, 'Reset'),
        bar(C('reset/status/@props/progress')), h('span', { dataset: { role: 'resetStatus', status: st } }, st === 'NO_REQUEST' ? '' : format(st))));
  }

  async function factoryReset() {
    const chosen = modules.filter((m) => state.resetFilter.has(m));
    if (!window.confirm(`Factory reset (${format(state.resetMode)}) of ${chosen.length} modules? The device restarts.`)) return;
    await attempt(status, async () => {
      state.restarting = true;
      await live.set(C('reset/cmd/@props/mode'), state.resetMode);
      await live.set(C('reset/cmd/@props/filter'), chosen);
      await live.set(C('reset/cmd/@props/xRequest'), false);
      await live.set(C('reset/cmd/@props/xRequest'), true);
      message(status, 'Factory reset running; the device restarts afterwards…', 'info');
    });
  }

  function drawPower() {
    clear(powerPanel);
    const st = v(SH('status/@props/status'));
    const ask = (what, text) => attempt(status, async () => {
      if (!window.confirm(text)) return;
      state.restarting = what === 'REBOOT';
      await live.set(SH('cmd/@props/xRequest'), what);
      message(status, what === 'REBOOT' ? 'The device restarts…' : 'The device shuts down.', 'info');
    });
    powerPanel.append(h('h3', {}, 'Power'),
      h('div', { class: 'op-row' },
        h('button', { type: 'button', class: 'op-button', dataset: { cmd: 'reboot' }, onclick: () => ask('REBOOT', 'Restart the device now?') }, 'Restart'),
        h('button', { type: 'button', class: 'op-button op-danger', dataset: { cmd: 'shutdown' }, onclick: () => ask('SHUTDOWN', 'Shut the device down now? It must be switched on again by hand.') }, 'Shut down'),
        bar(SH('status/@props/progress')), h('span', {}, st && st !== 'NONE' ? format(st) : '')),
      h('div', { class: 'op-muted' }, 'Log export and trace marking are not offered: their variables are not in the device-object tree the web interface reaches.'));
  }

  function drawAll() { drawExport(); drawBanks(); drawImport(); drawReset(); drawPower(); }

  async function loadAll() {
    await live.loadAll([path('system/configuration'), path('system/shutdown')]);
    drawAll();
  }

  const later = redrawer();
  live.watch(C('backup/export/status'), () => later(drawExport));
  live.watch(C('backup/import'), () => later(drawImport));
  live.watch(C('storage'), () => later(drawBanks));
  live.watch(C('reset'), () => later(drawReset));
  live.watch(SH(''), () => later(drawPower));
  live.listen([path('system/configuration'), path('system/shutdown')], () => attempt(status, loadAll));
  device.onDeviceState((s) => {
    root.dataset.device = s;
    if (s === 'down' && state.restarting) message(status, 'The device is restarting…', 'info');
    if (s === 'up' && state.restarting) { state.restarting = false; message(status, 'The device is back.', 'ok'); status.dataset.back = 'true'; }
  });
  await attempt(status, loadAll);
  return { live };
}
