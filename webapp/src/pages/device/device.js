// Device: identity, the back panel with the cards in their slots, versions,
// usage counters, temperatures, the simulated LAN settings, clock and time zone.

import { Live, path, under } from '../../app/live.js';
import { element, svgElement, clear, redrawer } from '../../app/dom.js';
import { act, attempt } from '../../app/outcomes.js';
import { labels, field, group, release, format, shown, known } from '../../app/forms.js';
import { literalLabel, ipAddress, macAddress, dateText, spelled } from '../../app/labels.js';

/**
 * @typedef {import('../../app/types.js').Path} Path
 * @typedef {import('../../app/device-paths.js').Under} Under
 * @typedef {import('../../app/types.js').Value} Value
 * @typedef {import('../../app/types.js').SchemaTree} SchemaTree
 * @typedef {typeof import('../../app/device.js')} Device
 */

/**
 * The page's state: the cards the schema lists and the parts of the page.
 * @typedef {object} DevicePage
 * @property {Live} live
 * @property {SchemaTree} schema
 * @property {(p: Path) => Value} v a leaf's value
 * @property {string[]} cards
 * @property {(p: Path) => string} t a leaf's value as shown
 * @property {HTMLDivElement} status
 * @property {HTMLDivElement} identity
 * @property {HTMLDivElement} panel
 * @property {HTMLDivElement} versions
 * @property {HTMLDivElement} health
 * @property {HTMLDivElement} lan
 * @property {HTMLDivElement} clock
 * @property {HTMLElement} readAt when the values that go stale were asked for
 * @property {(fn: () => void) => void} later
 * @property {() => void} drawStatus draws what the device's state shows
 */

/** @type {(c: string, rest: Under['system/hardware/$card/@items/#']) => Path} */
const cardPath = (c, rest) => under('system/hardware/$card/@items/#', [c])(rest);

/**
 * @param {HTMLElement} root
 * @param {Device} device
 */
export async function mountDevice(root, device) {
  const pg = await devicePage(root, device);
  watchDevice(pg);
  await attempt(pg.status, () => loadAll(pg));
  let away = false;
  // The clock, counters and temperatures asked for again at each visit.
  return {
    live: pg.live,
    hide: () => { away = true; },
    visit: () => {
      if (!away) return undefined;
      away = false;
      return refresh(pg);
    },
  };
}

/**
 * @param {HTMLElement} root
 * @param {Device} device
 * @returns {Promise<DevicePage>}
 */
async function devicePage(root, device) {
  const live = new Live(device);
  const schema = await device.schema();
  /** @param {Path} p */
  const v = (p) => live.value(p);
  /** @type {DevicePage} */
  const pg = {
    live, schema, v,
    cards: labels(schema, 'DIM_CARD'),
    t: (p) => shown(schema, p, v(p)),
    status: element('div', { class: 'op-message' }),
    identity: element('div', { class: 'op-panel' }),
    panel: element('div', { class: 'op-panel' }),
    versions: element('div', { class: 'op-panel' }),
    health: element('div', { class: 'op-panel' }),
    lan: element('div', { class: 'op-panel' }),
    clock: element('div', { class: 'op-panel' }),
    readAt: element('p', { class: 'op-muted', dataset: { role: 'readAt' } }),
    later: redrawer(),
    drawStatus: () => { drawIdentity(pg); drawPanel(pg); drawVersions(pg); drawHealth(pg); drawTime(pg); },
  };
  clear(root).append(element('div', { class: 'op-page op-device op-column' }, pg.status,
    element('div', { class: 'op-columns' }, pg.identity, pg.clock), pg.panel,
    element('div', { class: 'op-columns op-columns-3' }, pg.versions, pg.health, pg.lan)));
  return pg;
}

/** @param {DevicePage} pg */
function drawIdentity(pg) {
  const { v, t, identity } = pg;
  /** @param {Under['system/@props']} n */
  const sys = (n) => v(path(`system/@props/${n}`));
  /** @param {Under['system/serial/@props']} n */
  const ser = (n) => v(path(`system/serial/@props/${n}`));
  // A number the device leaves at 0 has not been set: said so, not shown as 0.
  /** @param {Value} x */
  const set = (x) => known(x) ?? 'not set';
  clear(identity).append(element('h3', {}, 'Identity'),
    element('div', { dataset: { role: 'identity' } }, element('b', {}, format(sys('label'))), ` · model ${t(path('system/@props/dev'))} · platform ${format(sys('platformId'))}`),
    element('div', { dataset: { role: 'serial' } }, `Serial number ${set(ser('serialNumber'))} · reference ${set(ser('reference'))} · date code ${set(ser('dateCode'))}`),
    element('div', {}, `${t(path('system/hardware/device/@props/chassis'))} chassis · ${sys('isSimulated') ? 'simulated device' : 'hardware'} · ${sys('ready') ? 'ready' : 'starting'}`));
}

// The back panel: one slot per card position, in the chassis order.
/** @param {DevicePage} pg */
function drawPanel(pg) {
  const { v, cards, panel } = pg;
  const w = 70, gap = 6, hgt = 150;
  const svg = svgElement('svg', { class: 'op-backpanel', viewBox: `0 0 ${cards.length * (w + gap) + gap} ${hgt + 20}`, dataset: { role: 'backpanel' } });
  svg.append(svgElement('rect', { x: 0, y: 0, width: cards.length * (w + gap) + gap, height: hgt + 20, rx: 6, fill: '#0e121a', stroke: '#49535B' }));
  cards.forEach((c, i) => {
    const plugged = v(cardPath(c, '@props/isPlugged'));
    const type = v(cardPath(c, '@props/type'));
    const febe = [0, 1].map((k) => v(cardPath(c, `$febe/@items/${k}/@props/type`)));
    const febePlugged = [0, 1].map((k) => v(cardPath(c, `$febe/@items/${k}/@props/isPlugged`)));
    const x = gap + i * (w + gap);
    const g = svgElement('g', {
      class: 'op-slot' + (plugged ? ' op-filled' : ''),
      dataset: { card: c, type: plugged ? type : 'NONE', febe0: febePlugged[0] ? febe[0] : 'NONE', febe1: febePlugged[1] ? febe[1] : 'NONE' },
    });
    g.append(svgElement('rect', { x, y: 10, width: w, height: hgt, rx: 3 }),
      svgElement('text', { x: x + w / 2, y: 28, 'text-anchor': 'middle', 'font-size': 11, 'font-weight': 700 }, spelled(c)),
      svgElement('text', { x: x + w / 2, y: 46, 'text-anchor': 'middle', 'font-size': 10 }, plugged ? literalLabel('ENUM_CARD_TYPE', type) : 'empty'));
    febe.forEach((f, k) => {
      if (!plugged || !febePlugged[k] || !f || f === 'UNKNOWN') return;
      g.append(svgElement('rect', { x: x + 6, y: 62 + k * 40, width: w - 12, height: 32, rx: 2, fill: '#114268', stroke: '#54C8FF' }),
        svgElement('text', { x: x + w / 2, y: 82 + k * 40, 'text-anchor': 'middle', 'font-size': 9 }, literalLabel('ENUM_CARD_FEBE_TYPE', f)));
    });
    svg.append(g);
  });
  clear(panel).append(element('h3', {}, 'Back panel'), svg);
}

// The versions the device knows; one it publishes as 0 or empty is left out.
/**
 * @param {Value} software
 * @param {(n: Under['system/version/@props']) => Value} ver
 */
function versionsText(software, ver) {
  /** @type {[string, Value][]} */
  const parts = [['Software', software], ['variables', ver('variable')], ['updater', ver('updater')], ['web interface', ver('webTavi')]];
  return parts.filter(([, x]) => known(x) !== null).map(([name, x]) => `${name} ${known(x)}`).join(' · ') || 'Versions not known yet';
}

/** @param {DevicePage} pg */
function drawVersions(pg) {
  const { v, cards, versions } = pg;
  /** @param {Under['system/version/@props']} n */
  const ver = (n) => v(path(`system/version/@props/${n}`));
  const rows = cards.filter((c) => v(cardPath(c, '@props/isPlugged'))).map((c) => {
    const micro = [0, 1].filter((k) => v(cardPath(c, `$micro/@items/${k}/@props/isAvailable`)) && known(v(cardPath(c, `$micro/@items/${k}/@props/version`))))
      .map((k) => `microcontroller ${k + 1}: ${v(cardPath(c, `$micro/@items/${k}/@props/version`))}`);
    const fpga = [0, 1].filter((k) => v(cardPath(c, `$fpga/@items/${k}/@props/isAvailable`)) && known(v(cardPath(c, `$fpga/@items/${k}/@props/version`))))
      .map((k) => `FPGA ${k + 1}: ${v(cardPath(c, `$fpga/@items/${k}/@props/version`))}`);
    return element('tr', {}, element('td', {}, spelled(c)), element('td', {}, [...micro, ...fpga].join(' · ') || 'versions not known'));
  });
  clear(versions).append(element('h3', {}, 'Versions'),
    element('div', { dataset: { role: 'versions' } }, versionsText(v(path('system/version/cxp/@props/software')), ver)),
    element('div', { class: 'op-scroll', 'aria-label': 'Versions of the cards' }, element('table', { class: 'op-table' }, element('tbody', {}, rows))));
}

/** @param {DevicePage} pg */
function drawHealth(pg) {
  const { v, cards, schema, health } = pg;
  const modes = labels(schema, 'DIM_DEVICE_COUNTER_MODE');
  const counters = modes.map((m) => {
    /** @param {Under['system/counter/$mode/@items/#/@props']} n */
    const c = (n) => v(under('system/counter/$mode/@items/#/@props', [m])(n));
    return element('div', { dataset: { counter: m } }, `${COUNTERS[m] || spelled(m)}: ${hours(c('runningTime'))} running, ${plural(c('runningCycles'), 'start')}`);
  });
  const temps = [];
  for (const c of cards) {
    for (const sensor of labels(schema, 'DIM_TEMP_SENSOR')) {
      /** @param {Under['system/temperature/$card/@items/#/$sensor/@items/#/@props']} n */
      const temp = (n) => v(under('system/temperature/$card/@items/#/$sensor/@items/#/@props', [c, sensor])(n));
      if (!temp('isAvailable')) continue;
      temps.push(element('tr', {}, element('td', {}, spelled(c)), element('td', {}, spelled(sensor)), element('td', { class: temp('alarm') && temp('alarm') !== 'NONE' && temp('alarm') !== false ? 'op-bad-text' : '' },
        temp('isValid') ? celsius(temp('temperature')) : 'not measured')));
    }
  }
  clear(health).append(element('h3', {}, 'Usage and temperatures'), ...counters,
    element('div', { class: 'op-row' }, element('button', { type: 'button', class: 'op-button', dataset: { cmd: 'refresh' }, onclick: () => refresh(pg, 'Refreshed.') }, 'Refresh')),
    pg.readAt,
    element('div', { dataset: { role: 'device-temperature' } }, 'device temperature: ' +
      (v(path('system/temperature/device/@props/externalTemperatureIsValid'))
        ? celsius(v(path('system/temperature/device/@props/externalTemperature'))) : 'not measured')),
    element('div', { class: 'op-scroll', 'aria-label': 'Temperatures of the cards' }, element('table', { class: 'op-table' }, element('tbody', {}, temps.length ? temps : [element('tr', {}, element('td', { class: 'op-empty' }, 'No card reports a temperature sensor.'))]))));
}

/** @param {DevicePage} pg */
function drawLan(pg) {
  const { v, live, schema, lan } = pg;
  release(lan);
  lan.append(element('h3', {}, 'LAN (simulated)'),
    element('div', {}, `Host name ${format(v(path('system/network/adapter/@props/hostname')))} · MAC address ${macAddress(v(path('system/network/adapter/@props/macAddress')))}`),
    element('div', { dataset: { role: 'ipv4' } }, `IPv4 address ${ipAddress(v(path('system/network/ipv4/status/@props/ip')))}, mask ${maskText(v(path('system/network/ipv4/status/@props/netmask')))}, gateway ${ipAddress(v(path('system/network/ipv4/status/@props/gateway')))}`),
    group(live, schema, 'IPv4 settings', path('system/network/ipv4/control')));
}

/** @param {DevicePage} pg */
function drawClock(pg) {
  const { live, schema, clock } = pg;
  release(clock);
  clock.append(element('h3', {}, 'Clock and time zone'), element('div', { dataset: { role: 'clock' } }),
    field(live, schema, path('system/rtc/cmd/@props/timeZone'), { label: 'Time zone' }));
  drawTime(pg);
}

// The device's clock as it said it when last asked (see refresh()).
/** @param {DevicePage} pg */
function drawTime(pg) {
  const { v, clock } = pg;
  const shownAt = clock.querySelector('[data-role=clock]');
  if (!shownAt) return;
  /** @param {Under['system/rtc/status/@props']} n */
  const st = (n) => v(path(`system/rtc/status/@props/${n}`));
  /** @param {Value} x */
  const two = (x) => String(x ?? 0).padStart(2, '0');
  shownAt.textContent = st('isValid') ? `${dateText(st('year'), st('month'), st('day'))}, ${two(st('hours'))}:${two(st('minutes'))}:${two(st('seconds'))}` : 'clock not set';
}

// The device publishes its clock, usage counters and temperatures only when
// asked: asked for when the page opens, at each visit and on Refresh (their
// changes come as events); the page says when.
/**
 * @param {DevicePage} pg
 * @param {string} [said] what the status line says once asked
 */
async function refresh(pg, said) {
  const { live, status } = pg;
  /** @param {(text: string, kind?: string) => void} [say] */
  const ask = async (say) => {
    // Three requests of their own settings: side by side, not one round trip each.
    await Promise.all([live.set(path('system/rtc/cmd/@props/xRequest'), 'UPDATE_STATUS'),
      ...(/** @type {const} */ (['counter', 'temperature'])).map((k) => live.set(path(`system/${k}/control/@props/xRefresh`), true))]);
    await live.loadAll([path('system/counter'), path('system/temperature'), path('system/rtc/status')], { fresh: true });
    pg.readAt.textContent = `Clock, usage and temperatures as the device gave them at ${new Date().toLocaleTimeString('en-GB')} (this computer's time).`;
    if (said && say) say(said, 'ok');
  };
  await (said ? act(status, 'Refresh', ask) : attempt(status, () => ask()));
}

/** @param {DevicePage} pg */
function drawAll(pg) { drawIdentity(pg); drawPanel(pg); drawVersions(pg); drawHealth(pg); drawLan(pg); drawClock(pg); }

// What the page shows, the hardware in one answer (20 KB, not one a card);
// the clock, counters and temperatures asked for meanwhile.
/** @param {DevicePage} pg */
async function loadAll(pg) {
  await Promise.all([pg.live.loadAll([path('system/@props'), path('system/serial'), path('system/version'), path('system/hardware'),
    path('system/network'), path('system/rtc/cmd')]), refresh(pg)]);
  drawAll(pg);
}

// The device's changes of its state redraw it.
/** @param {DevicePage} pg */
function watchDevice(pg) {
  const { live } = pg;
  live.watch(path('system'), (p) => { if (!/\/control\/|\/cmd\//.test(p)) pg.later(pg.drawStatus); });
  live.listen([path('system/@props'), path('system/serial'), path('system/version'), path('system/hardware'), path('system/counter'),
    path('system/temperature'), path('system/network'), path('system/rtc')], () => attempt(pg.status, () => loadAll(pg)));
}

// Sensor readings are in hundredths of a degree.
/** @param {Value} t */
function celsius(t) { return typeof t === 'number' ? `${(t / 100).toFixed(1)} °C` : format(t); }

/** @type {{ [mode: string]: string }} */
const COUNTERS = { FROM_LAST_START: 'Since the last start', FROM_LAST_RESET: 'Since the last reset', FROM_FACTORY: 'Since delivery' };

// The usage counters count minutes.
/** @param {number | undefined} minutes */
function hours(minutes) {
  if (minutes === undefined) return '…';
  const h = Math.floor(minutes / 60), m = minutes % 60;
  return `${h} h ${String(m).padStart(2, '0')} min`;
}

// A network mask by its length, as "/24 (255.255.255.0)"; an address as it is.
/** @param {Value} mask */
function maskText(mask) {
  if (typeof mask !== 'number') return ipAddress(mask);
  const bits = Math.max(0, Math.min(32, mask));
  const full = bits ? (0xffffffff << (32 - bits)) >>> 0 : 0;
  return `/${bits} (${[24, 16, 8, 0].map((s) => (full >>> s) & 255).join('.')})`;
}

/**
 * @param {number | undefined} n
 * @param {string} word
 */
function plural(n, word) {
  return n === undefined ? '…' : `${n} ${word}${n === 1 ? '' : 's'}`;
}
