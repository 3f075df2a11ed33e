// Outputs: format command and published status of the outputs and the
// monitoring outputs, custom formats, and the output and screen
// pre-configuration with the device's validity before apply.

import { Live, path } from '../operator/live.js';
import { h, clear, select, message, attempt, redrawer } from '../operator/dom.js';
import { labels, field, group, release, format, request, humanName } from '../operator/forms.js';

const TABS = [['outputs', 'Outputs'], ['monitoring', 'Monitoring outputs'], ['custom', 'Custom formats'],
  ['preoutputs', 'Output pre-configuration'], ['prescreens', 'Screen pre-configuration']];

export async function mountOutputs(root, device, options = {}) {
  const live = new Live(device);
  const schema = await device.schema();
  const outputs = labels(schema, 'DIM_OUTPUT');
  const monitors = labels(schema, 'DIM_MOC_OUTPUT');
  const customSlots = labels(schema, 'DIM_CUSTOM_FORMAT_SLOT');
  const preScreens = labels(schema, 'DIM_SCREEN');
  const state = { tab: options.tab || 'outputs', output: outputs[0], monitor: monitors[0], custom: customSlots[0], screen: preScreens[0], all: false };
  const v = (p) => live.value(p);

  const status = h('div', { class: 'op-message' });
  const tabs = h('div', { class: 'op-tabs' });
  const body = h('div', {});
  clear(root).append(h('div', { class: 'op-page op-outputs op-column' }, tabs, status, body));

  function drawTabs() {
    clear(tabs).append(...TABS.map(([id, text]) => h('button', {
      type: 'button', class: 'op-tab' + (state.tab === id ? ' op-active' : ''), dataset: { tab: id },
      onclick: () => { state.tab = id; drawTabs(); drawBody(); },
    }, text)));
  }

  const req = (p, text, label, cmd) => h('button', {
    type: 'button', class: 'op-button', dataset: { cmd },
    onclick: () => attempt(status, async () => { await request(live, p); message(status, text, 'ok'); }),
  }, label);

  // One format block: the command (mode, formats and rate offered by the
  // device) with its update request, and the status it publishes.
  function formatBlock(base, name) {
    const st = (n) => v(base + '/status/@props/' + n);
    const cmd = (n) => base + '/format/control/@props/' + n;
    const offered = (n) => v(base + '/format/status/@props/' + n);
    const choice = (n, list) => {
      const p = cmd(n);
      const values = (list || []).slice();
      if (v(p) !== undefined && !values.includes(v(p))) values.unshift(v(p));
      return h('label', { class: 'op-field' }, h('span', { class: 'op-field-name' }, humanName(n)),
        select(values, v(p), (value) => attempt(status, () => live.set(p, value)), { dataset: { role: n } }));
    };
    const valid = st('isValid');
    return h('div', { class: 'op-panel', dataset: { output: name } },
      h('h3', {}, name),
      h('div', { class: 'op-columns' },
        h('fieldset', { class: 'op-group' }, h('legend', {}, 'Command'),
          field(live, schema, cmd('mode'), { label: 'Format mode' }),
          choice('internalFormat', offered('internalFormatValidity')),
          choice('masterFormat', offered('masterFormatValidity')),
          choice('masterRate', offered('masterRateValidity')),
          req(cmd('xUpdate'), `${name}: format command sent.`, 'Apply format', 'update')),
        h('fieldset', { class: 'op-group op-status', dataset: { role: 'status', valid: String(valid) } }, h('legend', {}, 'Published status'),
          h('div', { dataset: { role: 'format' } }, h('b', {}, format(st('format'))), ` ${st('sizeH') || 0}×${st('sizeV') || 0} · ${((st('rate') || 0) / 1000).toFixed(2)} Hz · ${format(st('formatKind'))}`),
          h('div', { class: valid === 'VALID' ? 'op-ok-text' : 'op-bad-text', dataset: { role: 'validity' } },
            valid === 'VALID' ? 'valid' : valid === 'FORMAT_RATE_INVALID' ? 'invalid: this format cannot run at this rate' : format(valid)),
          h('div', {}, `mode ${format(st('mode'))} · framelock ${format(st('framelockReference'))} ${format(st('framelockStatus'))}`),
          h('div', {}, `enabled ${format(st('isEnabled'))} · busy ${format(st('isBusy'))} · total ${st('totalH') || 0}×${st('totalV') || 0}`))));
  }

  function plugBlock(base) {
    const ps = (n) => v(base + '/$plug/@items/1/status/@props/' + n);
    return h('fieldset', { class: 'op-group' }, h('legend', {}, 'Plug'),
      h('div', {}, `${format(ps('type'))} · ${ps('isHdmiMode') ? 'HDMI' : ps('type') === 'HDMI' ? 'DVI' : format(ps('type'))} mode · colour space ${format(ps('colorSpace'))} · ${format(ps('colorDepth'))}`),
      h('div', {}, `HDCP ${format(ps('isHdcp'))}${ps('hasHdcpWarning') ? ' (warning)' : ''} · monitor ${ps('isMonitorDetected') ? format(ps('monitorName')) || 'detected' : 'none'}`),
      ps('type') === 'DISPLAY_PORT' ? h('div', {}, `DisplayPort ${format(ps('dpLinkCount'))} at ${format(ps('dpLinkRate'))}`) : '',
      field(live, schema, base + '/$plug/@items/1/control/@props/colorSpace', { label: 'Colour space' }),
      field(live, schema, base + '/$plug/@items/1/control/@props/enableHdcp', { label: 'HDCP' }),
      field(live, schema, base + '/$plug/@items/1/control/@props/forceDviMode', { label: 'Force DVI' }));
  }

  function outputList(list, current, prefix, pick) {
    return h('div', { class: 'op-list op-output-list' }, list.filter((o) => state.all || v(path(`${prefix}/${o}/status/@props/isAvailable`))).map((o) =>
      h('button', { type: 'button', class: 'op-list-item' + (o === current ? ' op-active' : ''), dataset: { output: o }, onclick: () => pick(o) },
        h('b', {}, `${prefix === '$output/@items' ? 'Output' : 'Monitoring'} ${o}`),
        h('small', {}, `${format(v(path(`${prefix}/${o}/status/@props/format`)))} · ${v(path(`${prefix}/${o}/status/@props/isValid`)) === 'VALID' ? 'valid' : 'invalid'}`))));
  }

  function drawOutputs() {
    const base = path(`$output/@items/${state.output}`);
    body.append(h('div', { class: 'op-page' },
      h('aside', { class: 'op-side' },
        h('label', { class: 'op-check' }, h('input', { type: 'checkbox', checked: state.all, onchange: (e) => { state.all = e.target.checked; drawBody(); } }), 'show absent outputs'),
        outputList(outputs, state.output, '$output/@items', (o) => { state.output = o; drawBody(); })),
      h('main', { class: 'op-main' },
        field(live, schema, base + '/control/@props/label', { label: 'Label' }),
        formatBlock(base, `Output ${state.output}`), plugBlock(base))));
  }

  function drawMonitoring() {
    const base = path(`$monitoring/@items/${state.monitor}`);
    body.append(h('div', { class: 'op-page' },
      h('aside', { class: 'op-side' }, outputList(monitors, state.monitor, '$monitoring/@items', (o) => { state.monitor = o; drawBody(); })),
      h('main', { class: 'op-main' }, formatBlock(base, `Monitoring output ${state.monitor}`), plugBlock(base))));
  }

  function drawCustom() {
    const slot = (n, rest) => path(`customFormats/$bank/@items/${n}/${rest}`);
    const cs = (n) => v(path('customFormats/create/status/@props/' + n));
    const rows = customSlots.map((n) => {
      const s = (k) => v(slot(n, 'status/@props/' + k));
      return h('tr', { class: n === state.custom ? 'op-active' : '', dataset: { slot: n }, onclick: () => { state.custom = n; drawBody(); } },
        h('td', {}, n), h('td', {}, v(slot(n, 'control/@props/userName')) || ''), h('td', {}, s('baseName') || ''),
        h('td', { class: s('isValid') ? 'op-ok-text' : '' }, s('isValid') ? 'saved' : '—'),
        h('td', {}, s('isValid') ? `${s('hUtil')}×${s('vUtil')} · ${((s('rate') || 0) / 1000).toFixed(2)} Hz · ${format(s('mode'))}` : ''));
    });
    const n = state.custom;
    body.append(h('div', { class: 'op-split' },
      h('div', { class: 'op-panel' }, h('h3', {}, 'Custom format slots'),
        h('table', { class: 'op-table' }, h('thead', {}, h('tr', {}, ['Slot', 'Name', 'Base', 'State', 'Timing'].map((t) => h('th', {}, t)))), h('tbody', {}, rows)),
        h('div', { class: 'op-row' },
          req(path(`customFormats/create/loadFromCustom/$bank/@items/${n}/@props/xRequest`), `Slot ${n} loaded into the editor.`, `Edit slot ${n}`, 'load'),
          req(path(`customFormats/create/save/$bank/@items/${n}/@props/xRequest`), `Editor saved to slot ${n}.`, `Save editor to slot ${n}`, 'save'),
          h('button', { type: 'button', class: 'op-button op-danger', dataset: { cmd: 'delete' },
            onclick: () => window.confirm(`Delete custom format ${n}?`) && attempt(status, async () => { await live.set(slot(n, 'control/@props/xDelete'), true); message(status, `Custom format ${n} deleted.`, 'ok'); }) }, 'Delete'))),
      h('div', { class: 'op-panel' }, h('h3', {}, 'Editor'),
        group(live, schema, 'Timing', path('customFormats/create/settings')),
        h('div', { class: 'op-row' },
          req(path('customFormats/create/control/@props/xCheck'), 'Custom format checked.', 'Check', 'check'),
          req(path('customFormats/create/control/@props/xReset'), 'Editor reset.', 'Reset', 'reset')),
        h('div', { dataset: { role: 'check' } }, `Result ${format(cs('checkResult'))} · ${format(cs('checkStatus'))} · total ${cs('hTotal') || 0}×${cs('vTotal') || 0} · ` +
          `${((cs('pixelFrequency') || 0) / 1e6).toFixed(2)} MHz · capability ${format(cs('capability'))}`))));
  }

  function preStatus(base) {
    const err = v(base + '/status/@props/error');
    const changed = v(base + '/status/@props/hasChanged');
    return h('div', { class: 'op-row' },
      req(base + '/control/@props/xCopyFromCurrent', 'Pending configuration copied from the applied one.', 'Copy from applied', 'copy'),
      req(base + '/control/@props/xCheck', 'Pending configuration checked.', 'Check', 'check'),
      req(base + '/control/@props/xApply', 'Pending configuration applied.', 'Apply', 'apply'),
      h('span', { class: err ? 'op-bad-text' : 'op-ok-text', dataset: { role: 'validity', error: String(!!err) } },
        err ? 'the pending configuration has errors: it cannot be applied as it stands' : 'the pending configuration is valid'),
      h('span', { class: 'op-muted' }, changed ? ' · differs from the applied one' : ' · same as the applied one'));
  }

  function drawPreOutputs() {
    const base = path('preconfig/resources/new');
    const o = state.output;
    const n = (rest) => `${base}/$output/@items/${o}/${rest}`;
    const cur = (k) => v(path(`preconfig/resources/current/$output/@items/${o}/status/@props/${k}`));
    const st = (k) => v(n('status/@props/' + k));
    const rows = outputs.map((x) => h('tr', { class: x === o ? 'op-active' : '', dataset: { output: x }, onclick: () => { state.output = x; drawBody(); } },
      h('td', {}, x), h('td', {}, format(v(`${base}/$output/@items/${x}/status/@props/mode`))),
      h('td', {}, format(v(`${base}/$output/@items/${x}/control/@props/useInScreen`))),
      h('td', {}, format(v(`${base}/$output/@items/${x}/status/@props/usedInScreen`))),
      h('td', {}, format(v(`${base}/$output/@items/${x}/status/@props/global`))),
      h('td', {}, format(v(path(`preconfig/resources/current/$output/@items/${x}/status/@props/usedInScreen`))))));
    body.append(preStatus(base), h('div', { class: 'op-split op-split-even' },
      h('div', { class: 'op-panel op-scroll op-tall' }, h('table', { class: 'op-table' },
        h('thead', {}, h('tr', {}, ['Output', 'Mode', 'Asked screen', 'Checked', 'Use', 'Applied screen'].map((t) => h('th', {}, t)))), h('tbody', {}, rows))),
      h('div', { class: 'op-panel' }, h('h3', {}, `Output ${o}: pending`),
        ['mode', 'useInScreen', 'plugMode', 'group', 'dpBoxMode', 'auxCapability', 'auxAdvanced', 'enableRotation', 'enableClone', 'cloneSource']
          .map((k) => field(live, schema, n('control/@props/' + k))),
        group(live, schema, 'Format helper', n('control/helper')),
        h('fieldset', { class: 'op-group' }, h('legend', {}, 'Checked by the device'),
          h('div', {}, `capability ${format(st('capability'))} (offered ${format(st('capabilityValidity'))})`),
          h('div', {}, `plug mode ${format(st('plugMode'))} (offered ${format(st('plugModeValidity'))})`),
          h('div', {}, `group ${format(st('group'))} (offered ${format(st('groupValidity'))})`),
          h('div', {}, `helper ${format(v(n('status/helper/@props/helperError')))} · format ${format(v(n('status/helper/@props/format')))} ${format(v(n('status/helper/@props/rate')))}`)),
        h('fieldset', { class: 'op-group' }, h('legend', {}, 'Applied'),
          h('div', {}, `mode ${format(cur('mode'))} · screen ${format(cur('usedInScreen'))} · capability ${format(cur('capability'))} · group ${format(cur('group'))}`)))));
  }

  function drawPreScreens() {
    const base = path('preconfig/resources/new');
    const s = state.screen;
    const n = (rest) => `${base}/$screen/@items/${s}/${rest}`;
    const st = (k) => v(n('status/@props/' + k));
    const rows = preScreens.map((x) => {
      const xs = (k) => v(`${base}/$screen/@items/${x}/status/@props/${k}`);
      const bad = (xs('exceedingLayerCapabilities') || 0) > 0 || (xs('exceedingOutputCapabilities') || 0) > 0;
      return h('tr', { class: x === s ? 'op-active' : '', dataset: { screen: x }, onclick: () => { state.screen = x; drawBody(); } },
        h('td', {}, x), h('td', {}, format(xs('mode'))), h('td', {}, format(xs('outputCount'))), h('td', {}, format(xs('layerCount'))),
        h('td', { class: bad ? 'op-bad-text' : '' }, bad ? 'exceeds the resources' : ''),
        h('td', {}, format(v(path(`preconfig/resources/current/$screen/@items/${x}/status/@props/mode`)))));
    });
    const usedBy = outputs.filter((o) => v(`${base}/$output/@items/${o}/control/@props/useInScreen`) === 'S' + s);
    const layerRows = labels(schema, 'DIM_LAYER').slice(1, 17).map((l) => {
      const lp = (rest) => n(`$layer/@items/${l}/${rest}`);
      return h('tr', { dataset: { layer: l } }, h('td', {}, l), h('td', {}, field(live, schema, lp('control/@props/capability'), { label: ' ' })),
        h('td', {}, format(v(lp('status/@props/capability')))), h('td', {}, v(lp('status/@props/isGhost')) ? 'added' : ''));
    });
    body.append(preStatus(base), h('div', { class: 'op-split op-split-even' },
      h('div', { class: 'op-panel op-scroll op-tall' }, h('table', { class: 'op-table' },
        h('thead', {}, h('tr', {}, ['Screen', 'Pending mode', 'Outputs', 'Layers', '', 'Applied mode'].map((t) => h('th', {}, t)))), h('tbody', {}, rows))),
      h('div', { class: 'op-panel' }, h('h3', {}, `Screen ${s}: pending`),
        field(live, schema, n('control/@props/mode')), field(live, schema, n('control/@props/mixingMode')),
        h('div', { class: 'op-row' }, 'Outputs on this screen: ', h('b', {}, usedBy.length ? usedBy.join(', ') : 'none'),
          h('span', { class: 'op-muted' }, ' (set on the output pre-configuration)')),
        h('fieldset', { class: 'op-group' }, h('legend', {}, 'Layer allocation'),
          h('div', { dataset: { role: 'allocation' } }, `${format(st('layerCount'))} layers · ${format(st('outputCount'))} outputs · ` +
            `output capabilities used ${format(st('usedOutputCapabilities'))}, left ${format(st('remainingOutputCapabilities'))}, exceeding ${format(st('exceedingOutputCapabilities'))} · ` +
            `layers exceeding ${format(st('exceedingLayerCapabilities'))}`),
          h('table', { class: 'op-table' }, h('thead', {}, h('tr', {}, ['Layer', 'Asked', 'Allocated', ''].map((t) => h('th', {}, t)))), h('tbody', {}, layerRows))))));
  }

  function drawBody() {
    release(body);
    if (state.tab === 'outputs') drawOutputs();
    else if (state.tab === 'monitoring') drawMonitoring();
    else if (state.tab === 'custom') drawCustom();
    else if (state.tab === 'preoutputs') drawPreOutputs();
    else drawPreScreens();
  }

  async function loadAll() {
    await live.loadAll([
      ...outputs.flatMap((o) => [path(`$output/@items/${o}/status/@props`), path(`$output/@items/${o}/format`),
        path(`$output/@items/${o}/control/@props`), path(`$output/@items/${o}/$plug/@items/1/status/@props`), path(`$output/@items/${o}/$plug/@items/1/control/@props`)]),
      ...monitors.flatMap((o) => [path(`$monitoring/@items/${o}/status/@props`), path(`$monitoring/@items/${o}/format`),
        path(`$monitoring/@items/${o}/$plug/@items/1/status/@props`), path(`$monitoring/@items/${o}/$plug/@items/1/control/@props`)]),
      path('customFormats/$bank/@items'), path('customFormats/create/settings'), path('customFormats/create/status'), path('customFormats/create/control'),
      path('preconfig/resources/new/control'), path('preconfig/resources/new/status'), path('preconfig/resources/current/status'),
      ...outputs.flatMap((o) => [path(`preconfig/resources/new/$output/@items/${o}/control`), path(`preconfig/resources/new/$output/@items/${o}/status/@props`),
        path(`preconfig/resources/new/$output/@items/${o}/status/helper`), path(`preconfig/resources/current/$output/@items/${o}/status/@props`)]),
      ...preScreens.flatMap((s) => [path(`preconfig/resources/new/$screen/@items/${s}/control`), path(`preconfig/resources/new/$screen/@items/${s}/status`),
        path(`preconfig/resources/current/$screen/@items/${s}/status/@props`)]),
    ]);
    const first = outputs.find((o) => v(path(`$output/@items/${o}/status/@props/isAvailable`)));
    if (first && !v(path(`$output/@items/${state.output}/status/@props/isAvailable`))) state.output = first;
  }

  async function loadScreenLayers(s) {
    await live.loadAll(labels(schema, 'DIM_LAYER').slice(1, 17).map((l) => path(`preconfig/resources/new/$screen/@items/${s}/$layer/@items/${l}`)));
  }

  const later = redrawer();
  const drawUnlessEditing = () => {
    // A field being edited keeps its focus: the page is redrawn after it.
    if (document.activeElement && body.contains(document.activeElement) && document.activeElement.tagName === 'INPUT') { setTimeout(redraw, 300); return; }
    drawBody();
  };
  const redraw = () => later(drawUnlessEditing);
  for (const p of ['$output/@items', '$monitoring/@items', 'customFormats', 'preconfig/resources']) live.watch(path(p), redraw);
  live.listen([path('$output/@items'), path('$monitoring/@items'), path('customFormats'), path('preconfig/resources')], () => attempt(status, loadAll).then(drawBody));
  drawTabs();
  await attempt(status, loadAll);
  await attempt(status, () => loadScreenLayers(state.screen));
  drawBody();
  const origDraw = drawBody;
  return {
    live, state,
    select: async (tab) => { state.tab = tab; drawTabs(); if (tab === 'prescreens') await loadScreenLayers(state.screen); origDraw(); },
  };
}
