// The page frame: the header with the device's label, model, version, ready
// and connection indicators, the navigation, and the router that shows one
// page at a time.
//
// Pages are ES modules at pages/<id>/page.js, whose links the build writes
// into the document's navigation with their labels and places (the
// navigation is whole before any page's code came; app/boot.js asks for the
// first page's files at once). Each exports by default a Page (types.js):
//   { title, order, mount(container, context) -> view { show?(rest), hide?() } }
// The URL "#/<id>/<rest>" shows page <id>; `rest` (the text after the
// page's id, decoded) is handed to the view's show(). mount() runs once, on
// the first visit; the page keeps its container (hidden while another page
// is shown) and its view, which holds the page's state.

import * as device from './device.js';
import { literalLabel } from './labels.js';
import { Absence } from './connection.js';
import { Live, path } from './live.js';
import { pageEntry } from './define.js';
import { LEAVING, LEAVING_ASKED, UNSENT } from './dom.js';
import { incompleteText, linkChanged, settleLines } from './outcomes.js';
import { HEADER_READS } from './boot.js';

/**
 * @typedef {import('./types.js').Page} Page
 * @typedef {import('./types.js').PageView} PageView
 * @typedef {import('./types.js').PageContext} PageContext
 * @typedef {import('./types.js').Value} Value
 * @typedef {{ id: string, title: string, order: number, module: Page | null, container: HTMLElement,
 *   mounted: Promise<void> | null, view: PageView | null }} Entry a page: its module once it came
 * @typedef {{ id: string, title: string, order: number }} Listed a page as the build lists it
 */

const HEADER = {
  label: path('system/@props/label'),
  model: path('system/@props/dev'),
  version: path('system/version/cxp/@props/software'),
  // Shown as the version while the software version is empty.
  updater: path('system/version/@props/updater'),
  ready: path('system/@props/ready'),
  // Not shown: what the device says it does as it goes (a restart, a shutdown).
  leaving: path('system/shutdown/status/@props/status'),
  // And the request it took: the device may close the web server's
  // connection before its status says it (a restart asked on QVP).
  leavingAsked: path('system/shutdown/cmd/@props/xRequest'),
  // A configuration loaded restarts the device to apply it.
  loading: path('system/configuration/backup/import/apply/status/@props/status'),
};

// The nodes the header's values are read from, each in one answer (shared
// with the pages that read them too: followed, they are read once).
// (app/boot.js asks for them with the page's first reads).
const HEADER_BY_PATH = new Map(Object.entries(HEADER).map(([id, leaf]) => [leaf, id]));

const READY_POLL_MS = 1000;

// The header's values that say the device is leaving, by where they say it.
/** @type {{ [id: string]: 'status' | 'request' | 'load' }} */
const LEAVING_FROM = { leaving: 'status', leavingAsked: 'request', loading: 'load' };

/** @param {string} id */
function byId(id) {
  return /** @type {HTMLElement} */ (document.getElementById(id));
}

/** @param {Value} value */
const text = (value) => (value === undefined || value === null ? '' : String(value));

// The header's fields as the device gives them; `onLabel` hears of the
// device's label (the window's title shows it).
class Header {
  /**
   * @param {(label: string) => void} onLabel
   * @param {Promise<void>} firstPage settles once the first page is drawn
   */
  constructor(onLabel, firstPage) {
    this.onLabel = onLabel;
    this.firstPage = firstPage;
    this.versions = { version: '', updater: '' };
    this.absence = new Absence((said) => this.showAway(said));
    /** @type {import('./connection.js').Said} */
    this.shown = null;
    this.queued = false;
    /** @type {ReturnType<typeof setTimeout> | undefined} */
    this.readyTimer = undefined;
    this.live = new Live(device);
  }

  // While the device is away the pages are read-only (nothing there can be
  // sent) and one banner says why; drawn once the state settled in this
  // turn (a stream opened again goes down and up at once).
  /** @param {import('./connection.js').Said} said */
  showAway(said) {
    this.shown = said;
    if (this.queued) return;
    this.queued = true;
    queueMicrotask(() => {
      this.queued = false;
      const banner = byId('frame-down');
      banner.hidden = !this.shown;
      banner.textContent = this.shown ? this.shown.text : '';
      banner.dataset.kind = this.shown ? this.shown.kind : '';
      const main = byId('frame-main');
      // What was typed and not sent is dropped here, before the fields go
      // inert: the browser moves the focus out of them without a blur when
      // its window is not the focused one.
      if (this.shown && !main.inert) {
        for (const input of main.querySelectorAll('.op-field input, .op-field textarea')) {
          input.dispatchEvent(new CustomEvent(LEAVING, { detail: 'the page went read-only' }));
        }
      }
      main.inert = !!this.shown;
      document.body.dataset.readOnly = String(!!this.shown);
    });
  }

  /**
   * @param {string} id a key of HEADER
   * @param {Value} value
   */
  set(id, value) {
    const from = LEAVING_FROM[id];
    if (from) {
      // A load's restart is said in its own words.
      this.absence.said(from === 'load' ? (value === 'REBOOT_STARTED' ? 'REBOOT' : null) : value, from);
      return;
    }
    if (id === 'version' || id === 'updater') {
      this.versions[id] = text(value);
      byId('version').textContent = this.versions.version || this.versions.updater;
      return;
    }
    const field = byId(id);
    if (id === 'ready') {
      field.dataset.state = value === undefined ? '' : String(value === true);
      field.title = value === true ? 'The device is ready' : 'The device is not ready';
      this.followReady(value);
      return;
    }
    field.textContent = value === undefined || value === null ? '' : id === 'model' ? literalLabel('ENUM_DEV', value) : String(value);
    if (id === 'label') this.onLabel(field.textContent);
  }

  // A device that starts becomes ready without telling its clients: while
  // it is up and not ready, its state is read again each READY_POLL_MS.
  /** @param {Value} value */
  followReady(value) {
    clearTimeout(this.readyTimer);
    if (value === true || value === undefined) return;
    this.readyTimer = setTimeout(async () => {
      try {
        const ready = await device.get(HEADER.ready);
        if (document.body.dataset.device === 'up') this.set('ready', ready);
      } catch {
        /* read again when the device is back */
      }
    }, READY_POLL_MS);
  }

  // Read in a few answers (the nodes that hold them), not one a value: on a
  // slow link each answer waits its turn for one of a handful of connections.
  // Those the document's first request asked come with the page's; any
  // other waits for the first page's reads: the header's four would take
  // every place of the reads' lane as the page asks for its own (on Slow
  // 3G its reads then waited 2 s, the page drawn that much later).
  // First: only those, as the frame starts (the device's values, read as
  // the document came, shown before its event stream is heard).
  /** @param {boolean} [first] */
  async read(first = false) {
    await Promise.all(HEADER_READS.map(async (node) => {
      const asked = device.hasFirstRead(node);
      if (first && !asked) return;
      if (!asked) await this.firstPage;
      try {
        await this.live.load(node);
      } catch {
        return; /* shown again at the next connection */
      }
      for (const [id, leaf] of Object.entries(HEADER)) {
        if (leaf.startsWith(`${node}/`) && this.live.values.has(leaf)) this.set(id, this.live.value(leaf));
      }
    }));
  }

  watch() {
    // A page's own shutdown or restart request, as it is sent: the device
    // may be gone before its echo reaches the page.
    window.addEventListener(LEAVING_ASKED, (e) => this.set('leavingAsked', /** @type {CustomEvent} */ (e).detail));
    this.live.listen(HEADER_READS);
    this.read(true);
    device.subscribe(Object.values(HEADER), (frame) => {
      const id = HEADER_BY_PATH.get(frame.path);
      if (id) this.set(id, frame.value);
    });
    let wasUp = false;
    device.onDeviceState((state, detail) => {
      const up = state === 'up';
      byId('connection').dataset.state = state;
      byId('connection').title = up ? 'Connected to the device' : 'Device not connected';
      this.absence.update(detail);
      document.body.dataset.device = state;
      if (up && !wasUp) {
        this.read();
        // What the lines said of reads the link failed no longer holds.
        linkChanged();
      }
      if (!up) {
        // Not before it was first up: the first reads may have shown it already.
        if (wasUp) this.set('ready', undefined);
        // One banner says it: what a page's line said of it first goes.
        linkChanged();
      }
      wasUp = up;
    });
  }
}

/**
 * "#/<id>/<rest>" -> { id, rest }
 * @param {string} hash
 */
export function parseHash(hash) {
  const hashText = (hash || '').replace(/^#\/?/, '');
  const cut = hashText.indexOf('/');
  const id = decodeURIComponent(cut < 0 ? hashText : hashText.slice(0, cut));
  let rest = cut < 0 ? '' : hashText.slice(cut + 1);
  try {
    rest = decodeURIComponent(rest);
  } catch {
    /* kept as written */
  }
  return { id, rest };
}

/**
 * The fragment of the address the document was opened at ("#/stills"):
 * what it was asked for, whatever an anchor made of the address since.
 */
function openedAt() {
  const opened = typeof performance !== 'undefined' && performance.getEntriesByType('navigation')[0];
  if (!opened) return location.hash;
  const at = opened.name.indexOf('#');
  return at < 0 ? '' : opened.name.slice(at);
}

/**
 * The URL that shows page `id` with `rest`.
 * @param {string} id
 * @param {string} [rest]
 */
export function pageHref(id, rest = '') {
  const tail = rest ? '/' + encodeURI(rest).replace(/#/g, '%23') : '';
  return '#/' + encodeURIComponent(id) + tail;
}

/**
 * The pages the build lists in the navigation, with their labels and places.
 * @returns {Listed[]}
 */
function pageList() {
  return [...byId('frame-nav').querySelectorAll('a[data-page]')].map((a) => {
    const link = /** @type {HTMLElement} */ (a);
    return { id: link.dataset.page || '', title: link.textContent || '', order: Number(link.dataset.order) };
  });
}

/**
 * A page's entry module, or null when it does not load.
 * @param {string} id
 * @returns {Promise<{ id: string, module: Page } | null>}
 */
async function loadEntry(id) {
  try {
    /** @type {Page} */
    const module = (await pageEntry(new URL(`../pages/${id}/page.js`, import.meta.url).href)).default;
    return { id, module };
  } catch (e) {
    console.error(`page ${id} not loaded`, e);
    return null;
  }
}

/**
 * The code of a listed page whose module has not come, or what says on the
 * page that it did not.
 * @param {Entry} entry
 * @returns {Promise<Page>}
 */
async function pageCode(entry) {
  const found = await loadEntry(entry.id);
  if (found) return found.module;
  entry.container.textContent = 'This page could not be loaded: reload the browser\'s page.';
  throw new Error(`page ${entry.id} not loaded`);
}

// The scrolled panels of the page shown (a side list, a tall table) end at
// the bottom of the page area: one scroll bar, the panel's, not the page's too.
const FITTED = '.op-side, .op-tall';
const BOTTOM_ROOM = 16;

// What the page area says until the page shown is drawn: the page that
// loads, how many files (its code, its style) and how many of the answers it
// asked of the device have come (on a slow link a page takes half a
// minute; it is never a blank area, nor a line that stands, meanwhile).
class LoadingLine {
  /** @param {HTMLElement} line */
  constructor(line) {
    this.line = line;
    /** @type {Map<string, { title: string, from: { asked: number, answered: number, files: number } }>} the pages being loaded */
    this.pages = new Map();
    /** @type {string | null} the page shown */
    this.shown = null;
    this.counts = { asked: 0, answered: 0 };
    // The files that came, the device's answers apart.
    this.files = 0;
    const heard = () => { if (this.shown !== null && this.pages.has(this.shown)) this.say(); };
    device.onCalls((counts) => {
      this.counts = counts;
      heard();
    });
    if (typeof PerformanceObserver === 'function') {
      new PerformanceObserver((list) => {
        this.files += list.getEntries().filter((e) => !/\/api\//.test(e.name)).length;
        heard();
      }).observe({ type: 'resource' });
    }
  }

  /**
   * Page Id begins to load; returns what ends it.
   * @param {string} id
   * @param {string} title
   */
  begin(id, title) {
    this.pages.set(id, { title, from: { ...this.counts, files: this.files } });
    this.say();
    return () => {
      this.pages.delete(id);
      this.say();
    };
  }

  /** @param {string} id the page now shown */
  show(id) {
    this.shown = id;
    this.say();
  }

  say() {
    const page = this.shown === null ? undefined : this.pages.get(this.shown);
    this.line.hidden = !page;
    if (!page) return;
    const answered = this.counts.answered - page.from.answered, waiting = this.counts.asked - this.counts.answered;
    const files = this.files - page.from.files;
    const said = [files ? `${files} file${files === 1 ? '' : 's'}` : '',
      answered || waiting ? `${answered} answer${answered === 1 ? '' : 's'} from the device, ${waiting} on the way` : ''].filter(Boolean);
    this.line.textContent = said.length ? `Loading ${page.title}: ${said.join(', ')}…` : `Loading ${page.title}…`;
  }
}

// The pages, their links and containers, and the one shown.
class Router {
  constructor() {
    /** @type {Map<string, Entry>} */
    this.pages = new Map();
    /** @type {string | null} */
    this.current = null;
    this.deviceLabel = '';
    this.main = byId('frame-main');
    this.nav = byId('frame-nav');
    // Every page of the list added (until then a page not known may still come).
    this.complete = false;
    this.loading = new LoadingLine(byId('frame-loading'));
    // The rest of the address of the page shown, as last routed.
    this.shownRest = '';
  }

  /**
   * Pages the navigation lists (their modules come later), or the modules
   * of pages: a page listed already takes its module.
   * @param {(Listed | { id: string, module: Page })[]} pages
   */
  add(pages) {
    for (const page of pages) {
      const { id } = page;
      const module = 'module' in page ? page.module : null;
      const known = this.pages.get(id);
      if (known) {
        if (module) known.module = module;
        continue;
      }
      const title = 'title' in page ? page.title : (module && module.title) || id;
      const order = 'order' in page ? page.order : (module && module.order) ?? 100;
      const container = document.createElement('section');
      container.className = 'page';
      container.id = 'page-' + id;
      container.dataset.page = id;
      container.hidden = true;
      this.main.appendChild(container);
      // The document's link, where the build wrote it.
      const written = [...this.nav.querySelectorAll('a[data-page]')].find((a) => /** @type {HTMLElement} */ (a).dataset.page === id);
      const link = /** @type {HTMLAnchorElement} */ (written || document.createElement('a'));
      link.href = pageHref(id);
      link.dataset.page = id;
      link.textContent = title;
      // The page shown is where its link leads: no history entry that the
      // browser's Back would then go back to without changing anything.
      link.addEventListener('click', (e) => { if (this.current === id) e.preventDefault(); });
      this.nav.appendChild(link);
      this.pages.set(id, { id, title, order, module, container, mounted: null, view: null });
    }
    // The navigation in the pages' order, whenever they came.
    const order = (/** @type {Element} */ a) => {
      const entry = this.pages.get(/** @type {HTMLElement} */ (a).dataset.page || '');
      return entry ? entry.order : 100;
    };
    const links = [...this.nav.children].sort((a, b) => order(a) - order(b)
      || String(/** @type {HTMLElement} */ (a).dataset.page).localeCompare(String(/** @type {HTMLElement} */ (b).dataset.page)));
    this.nav.append(...links);
  }

  /** @param {string} label */
  setLabel(label) {
    this.deviceLabel = label;
    this.updateTitle();
  }

  /**
   * A navigation that scrolls sideways (a short, narrow window) shows the
   * page's link. Its own scroll alone: scrollIntoView would also move where
   * some browsers' Tab goes on from.
   * @param {HTMLElement} link
   */
  showLink(link) {
    const nav = this.nav;
    if (nav.scrollWidth <= nav.clientWidth) return;
    const at = link.getBoundingClientRect();
    const room = nav.getBoundingClientRect();
    if (at.left < room.left) nav.scrollLeft -= room.left - at.left;
    else if (at.right > room.right) nav.scrollLeft += at.right - room.right;
  }

  updateTitle() {
    const page = this.shown();
    document.title = [this.deviceLabel || 'Device', page ? page.title : ''].filter(Boolean).join(' - ');
  }

  shown() {
    return this.current ? this.pages.get(this.current) : undefined;
  }

  /**
   * Shows page `id` with `rest`; `replace` keeps the browser history entry.
   * @param {string} id
   * @param {string} [rest]
   * @param {{ replace?: boolean }} [options]
   */
  navigate(id, rest = '', { replace = false } = {}) {
    const href = pageHref(id, rest);
    if (replace) history.replaceState(null, '', href);
    else history.pushState(null, '', href);
    this.route();
  }

  async route() {
    let { id, rest } = parseHash(location.hash);
    // A page still on its way is shown once it is there.
    if (!this.pages.has(id) && !this.complete) return;
    if (!this.pages.has(id)) {
      // An address that names no page (an anchor's, as the skip link's
      // before the frame's code came to take its click; a page not listed)
      // never turns the page into another: the page shown stays, else the
      // one the document was opened at, else the navigation's first (its
      // links are in the pages' order); the address is put back to it.
      const kept = this.shown();
      const opened = parseHash(openedAt());
      const link = /** @type {HTMLElement | null} */ (this.nav.firstElementChild);
      const first = kept ? kept.id : this.pages.has(opened.id) ? opened.id : link && link.dataset.page;
      if (!first) return;
      rest = kept ? this.shownRest : first === opened.id ? opened.rest : '';
      id = first;
      history.replaceState(null, '', pageHref(id, rest));
      if (kept) return;
    }
    this.shownRest = rest;
    const entry = /** @type {Entry} */ (this.pages.get(id));
    if (this.current !== id) this.switchTo(entry);
    await entry.mounted;
    if (entry.view && entry.view.show) await entry.view.show(rest);
  }

  /** @param {Entry} entry */
  switchTo(entry) {
    const old = this.shown();
    if (old) {
      const focused = document.activeElement;
      if (focused && old.container.contains(focused)) focused.dispatchEvent(new CustomEvent(LEAVING));
      old.container.hidden = true;
      if (old.view && old.view.hide) old.view.hide();
      // What its lines said of past actions is not said on coming back (by
      // the browser's Back or a link): its failures stay, and actions under way.
      settleLines(old.container);
    }
    this.current = entry.id;
    device.showing(entry.id);
    for (const link of this.nav.querySelectorAll('a')) {
      link.classList.toggle('active', link.dataset.page === entry.id);
      if (link.dataset.page === entry.id) this.showLink(link);
    }
    entry.container.hidden = false;
    this.updateTitle();
    requestAnimationFrame(() => this.fitPanels());
    this.loading.show(entry.id);
    if (!entry.mounted) {
      const done = this.loading.begin(entry.id, entry.title);
      entry.mounted = (async () => {
        try {
          // Listed, its code not come yet: asked for now.
          if (!entry.module) entry.module = await pageCode(entry);
          entry.view = (await entry.module.mount(entry.container, this.context(entry.id))) || {};
        } finally {
          done();
        }
      })();
    }
  }

  /**
   * @param {string} id
   * @returns {PageContext}
   */
  context(id) {
    const shown = parseHash(location.hash);
    return {
      device,
      id,
      rest: shown.id === id ? shown.rest : '',
      navigate: (page, rest, options) => this.navigate(page, rest, options),
      pageHref,
      // Replaces this page's part of the URL without a new history entry.
      setRest: (rest) => {
        if (this.current !== id) return;
        this.shownRest = rest;
        history.replaceState(null, '', pageHref(id, rest));
      },
    };
  }

  // The page area's height as --page-height (the header's height follows the
  // navigation's lines), for pages that fit a panel to the window.
  watchPageHeight() {
    const set = () => {
      document.documentElement.style.setProperty('--page-height', this.main.clientHeight + 'px');
      this.fitPanels();
    };
    new ResizeObserver(set).observe(this.main);
    set();
    // A page drawn anew (a tab, a list) has its panels fitted again.
    let queued = false;
    new MutationObserver(() => {
      if (queued) return;
      queued = true;
      requestAnimationFrame(() => { queued = false; this.fitPanels(); });
    }).observe(this.main, { childList: true, subtree: true });
  }

  // The skip link's target: the shown page, from where Tab goes on to its
  // first control.
  focusPage() {
    const page = this.shown();
    if (!page) return;
    page.container.tabIndex = -1;
    page.container.focus();
  }

  fitPanels() {
    const page = this.shown();
    if (!page || page.container.hidden) return;
    const bottom = page.container.getBoundingClientRect().bottom - BOTTOM_ROOM;
    for (const panel of page.container.querySelectorAll(FITTED)) {
      // Where the panel starts with the page scrolled to its top.
      const top = panel.getBoundingClientRect().top + page.container.scrollTop;
      const room = Math.floor(bottom - top);
      if (room > 120) /** @type {HTMLElement} */ (panel).style.maxHeight = room + 'px';
    }
  }
}

// Shows the first page and marks when it is drawn.
/** @param {Router} router */
async function showFirst(router) {
  try {
    await router.route();
  } catch {
    /* said on the page */
  }
  // The first page shows the device's values: the page is interactive.
  performance.mark('frame-ready');
}

async function start() {
  const router = new Router();
  router.watchPageHeight();
  /** @type {() => void} */
  let drawn = () => {};
  new Header((label) => router.setLabel(label), new Promise((resolve) => { drawn = () => resolve(undefined); })).watch();
  byId('skip-link').addEventListener('click', (e) => { e.preventDefault(); router.focusPage(); });
  // The parts of the page whose reads are asked again, said above it until they are whole.
  device.onReadsAgain((paths) => {
    const line = byId('frame-incomplete'), said = incompleteText(paths);
    line.hidden = said === '';
    if (line.textContent !== said) line.textContent = said;
  });
  // A reload or a close while a field holds what was typed and not sent:
  // the browser asks first (its own question), the value kept on a no.
  window.addEventListener('beforeunload', (e) => {
    const unsent = { count: 0 };
    for (const input of document.querySelectorAll('.op-field input, .op-field textarea')) input.dispatchEvent(new CustomEvent(UNSENT, { detail: unsent }));
    if (unsent.count === 0) return;
    e.preventDefault();
    e.returnValue = '';
  });
  window.addEventListener('hashchange', () => router.route());
  // Every page reads the schema: asked for now, beside the page's own code.
  device.schema().catch(() => { /* asked again by the page */ });
  // The page asked for first, the navigation's other pages once it is
  // shown: on a slow link its code and reads come before theirs.
  // The page the address names, else the one the document was opened at
  // (an anchor may have changed the address before this code came).
  const listed = pageList();
  const listedId = (/** @type {string} */ at) => listed.some((page) => page.id === at);
  const hashId = parseHash(location.hash).id, openedId = parseHash(openedAt()).id;
  const id = listedId(hashId) || !listedId(openedId) ? hashId : openedId;
  const guessed = /^[a-z][a-z0-9-]*$/.test(id)
    ? import(new URL(`../pages/${id}/page.js`, import.meta.url).href).catch(() => null) : Promise.resolve(null);
  // The whole navigation at once, from the list.
  router.add(listed);
  router.complete = true;
  const first = listedId(id) ? await guessed : null;
  if (first) router.add([{ id, module: /** @type {Page} */ (first.default) }]);
  await showFirst(router);
  drawn();
  // The other pages' code, for their first visit: in the reads' lane, so
  // that a CUT clicked as the page is drawn finds the browser's connection
  // kept for it free.
  const others = await Promise.all(listed.filter((page) => page.id !== router.current && !(router.pages.get(page.id) || {}).module)
    .map((page) => device.inReadLane(() => loadEntry(page.id))));
  router.add(/** @type {{ id: string, module: Page }[]} */ (others.filter((page) => page !== null)));
  // A page asked for meanwhile.
  if (parseHash(location.hash).id !== router.current) await router.route();
  document.body.dataset.frame = 'ready';
}

start();
