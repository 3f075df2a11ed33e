// The page frame: the header with the device's label, model, version, ready
// and connection indicators, the navigation, and the router that shows one
// page at a time.
//
// Pages are ES modules at pages/<id>/page.js, listed by the build in
// pages/index.json. Each exports by default
//   { title, order, mount(container, context), show?(rest), hide?() }
// The URL "#/<id>/<rest>" shows page <id>; `rest` (the text after the
// page's id, decoded) is handed to show(). mount() runs once, on the first
// visit; the page keeps its container (hidden while another page is shown).

import * as device from './device.js';
import { literalLabel } from './labels.js';

const HEADER = {
  label: device.ROOT + '/system/@props/label',
  model: device.ROOT + '/system/@props/dev',
  version: device.ROOT + '/system/version/cxp/@props/software',
  // Shown as the version while the software version is empty.
  updater: device.ROOT + '/system/version/@props/updater',
  ready: device.ROOT + '/system/@props/ready',
};

const pages = new Map();
let current = null;
let deviceLabel = '';

const versions = { version: '', updater: '' };

function setField(id, value) {
  if (id === 'version' || id === 'updater') {
    versions[id] = value === undefined || value === null ? '' : String(value);
    document.getElementById('version').textContent = versions.version || versions.updater;
    return;
  }
  const el = document.getElementById(id);
  if (id === 'ready') {
    el.dataset.state = value === undefined ? '' : String(value === true);
    el.title = value === true ? 'The device is ready' : 'The device is not ready';
    return;
  }
  el.textContent = value === undefined || value === null ? '' : id === 'model' ? literalLabel('ENUM_DEV', value) : String(value);
  if (id === 'label') {
    deviceLabel = el.textContent;
    updateTitle();
  }
}

function updateTitle() {
  const page = current && pages.get(current);
  document.title = [deviceLabel || 'Device', page ? page.module.title : ''].filter(Boolean).join(' - ');
}

async function readHeader() {
  await Promise.all(Object.entries(HEADER).map(async ([id, path]) => {
    try {
      setField(id, await device.get(path));
    } catch {
      /* shown again at the next connection */
    }
  }));
}

function watchHeader() {
  const byPath = new Map(Object.entries(HEADER).map(([id, path]) => [path, id]));
  device.subscribe(Object.values(HEADER), (frame) => {
    const id = byPath.get(frame.path);
    if (id) setField(id, frame.value);
  });
  let wasUp = false;
  device.onDeviceState((state) => {
    const up = state === 'up';
    document.getElementById('connection').dataset.state = state;
    document.getElementById('connection').title = up ? 'Connected to the device' : 'Device not connected';
    document.getElementById('frame-down').hidden = up;
    document.body.dataset.device = state;
    if (up && !wasUp) readHeader();
    if (!up) setField('ready', undefined);
    wasUp = up;
  });
}

// "#/<id>/<rest>" -> { id, rest }
export function parseHash(hash) {
  const text = (hash || '').replace(/^#\/?/, '');
  const cut = text.indexOf('/');
  const id = decodeURIComponent(cut < 0 ? text : text.slice(0, cut));
  let rest = cut < 0 ? '' : text.slice(cut + 1);
  try {
    rest = decodeURIComponent(rest);
  } catch {
    /* kept as written */
  }
  return { id, rest };
}

// The URL that shows page `id` with `rest`.
export function pageHref(id, rest = '') {
  const tail = rest ? '/' + encodeURI(rest).replace(/#/g, '%23') : '';
  return '#/' + encodeURIComponent(id) + tail;
}

// Shows page `id` with `rest`; `replace` keeps the browser history entry.
export function navigate(id, rest = '', { replace = false } = {}) {
  const href = pageHref(id, rest);
  if (replace) history.replaceState(null, '', href);
  else history.pushState(null, '', href);
  route();
}

async function route() {
  let { id, rest } = parseHash(location.hash);
  if (!pages.has(id)) {
    const first = [...pages.keys()][0];
    if (!first) return;
    id = first;
    rest = '';
    history.replaceState(null, '', pageHref(id));
  }
  const entry = pages.get(id);
  if (current !== id) {
    if (current) {
      const old = pages.get(current);
      old.container.hidden = true;
      if (old.module.hide) old.module.hide();
    }
    current = id;
    for (const link of document.querySelectorAll('#frame-nav a')) {
      link.classList.toggle('active', link.dataset.page === id);
    }
    entry.container.hidden = false;
    updateTitle();
    requestAnimationFrame(fitPanels);
    if (!entry.mounted) {
      entry.mounted = (async () => entry.module.mount(entry.container, context(id)))();
    }
  }
  await entry.mounted;
  if (entry.module.show) await entry.module.show(rest);
}

function context(id) {
  return {
    device,
    id,
    navigate,
    pageHref,
    // Replaces this page's part of the URL without a new history entry.
    setRest(rest) {
      if (current === id) history.replaceState(null, '', pageHref(id, rest));
    },
  };
}

async function loadPages() {
  const res = await fetch('pages/index.json', { cache: 'no-store' });
  const ids = await res.json();
  const loaded = await Promise.all(ids.map(async (id) => {
    try {
      const module = (await import(`../pages/${id}/page.js`)).default;
      return { id, module };
    } catch (e) {
      console.error(`page ${id} not loaded`, e);
      return null;
    }
  }));
  const main = document.getElementById('frame-main');
  const nav = document.getElementById('frame-nav');
  loaded.filter(Boolean)
    .sort((a, b) => (a.module.order ?? 100) - (b.module.order ?? 100) || a.id.localeCompare(b.id))
    .forEach(({ id, module }) => {
      const container = document.createElement('section');
      container.className = 'page';
      container.id = 'page-' + id;
      container.dataset.page = id;
      container.hidden = true;
      main.appendChild(container);
      const link = document.createElement('a');
      link.href = pageHref(id);
      link.dataset.page = id;
      link.textContent = module.title || id;
      nav.appendChild(link);
      pages.set(id, { module, container, mounted: null });
    });
}

// The page area's height as --page-height (the header's height follows the
// navigation's lines), for pages that fit a panel to the window.
function watchPageHeight() {
  const main = document.getElementById('frame-main');
  const set = () => {
    document.documentElement.style.setProperty('--page-height', main.clientHeight + 'px');
    fitPanels();
  };
  new ResizeObserver(set).observe(main);
  set();
  // A page drawn anew (a tab, a list) has its panels fitted again.
  let queued = false;
  new MutationObserver(() => {
    if (queued) return;
    queued = true;
    requestAnimationFrame(() => { queued = false; fitPanels(); });
  }).observe(main, { childList: true, subtree: true });
}

// The scrolled panels of the page shown (a side list, a tall table) end at
// the bottom of the page area: one scroll bar, the panel's, not the page's too.
const FITTED = '.op-side, .op-tall';
const BOTTOM_ROOM = 16;
function fitPanels() {
  const page = current && pages.get(current);
  if (!page || page.container.hidden) return;
  const bottom = page.container.getBoundingClientRect().bottom - BOTTOM_ROOM;
  for (const panel of page.container.querySelectorAll(FITTED)) {
    // Where the panel starts with the page scrolled to its top.
    const top = panel.getBoundingClientRect().top + page.container.scrollTop;
    const room = Math.floor(bottom - top);
    if (room > 120) panel.style.maxHeight = room + 'px';
  }
}

async function start() {
  watchPageHeight();
  watchHeader();
  await loadPages();
  window.addEventListener('hashchange', route);
  await route();
  document.body.dataset.frame = 'ready';
  // The first page shows the device's values: the page is interactive.
  performance.mark('frame-ready');
}

start();
