// The Page of an operator's page (types.js): mount(container, ctx) builds
// the page and resolves to its view; view.show(rest) follows deep links.

/**
 * @typedef {import('./types.js').Page} Page
 * @typedef {import('./types.js').PageView} PageView
 * @typedef {import('./types.js').PageContext} PageContext
 * @typedef {PageView & { visit?: () => (void | Promise<void>) }} OperatorView what an operator's page's mount
 *   resolves to: show(rest) for a deep link, visit() at every visit, hide() when another page is shown
 */

// The operator's style sheet, added to the document once (app/boot.js may
// have added it already, for the first page).
const STYLE = new URL('./operator.css', import.meta.url).href;

function useStyle() {
  if (document.querySelector(`link[href="${STYLE}"]`)) return;
  const link = document.createElement('link');
  link.rel = 'stylesheet';
  link.href = STYLE;
  document.head.append(link);
}

/**
 * @param {string} title
 * @param {number} order
 * @param {(container: HTMLElement, ctx: PageContext) => Promise<object | void> | object | void} mount builds
 *   the page; resolves to what it keeps of it, a view whose show(rest) follows deep links
 * @returns {Page}
 */
export function operatorPage(title, order, mount) {
  return {
    title,
    order,
    // The page's own module is read at its first visit; the page is shown
    // once it shows the device's values (nothing moves while it fills).
    async mount(container, ctx) {
      useStyle();
      container.style.visibility = 'hidden';
      /** @type {object | void} */
      let view;
      try {
        view = await mountOnce(mount, container, ctx);
      } finally {
        container.style.visibility = '';
      }
      container.dataset.ready = 'true';
      const shown = /** @type {OperatorView} */ (view || {});
      // A visit without a deep link keeps what the page shows; visit() is
      // told of every visit (a page whose values go stale asks again).
      return {
        async show(rest) {
          if (shown.visit) await shown.visit();
          if (shown.show && rest) await shown.show(rest);
        },
        hide() {
          if (shown.hide) shown.hide();
        },
      };
    },
  };
}

// How often each page module failed to be fetched, by address. A browser
// may keep a failed import of an address for good (Debian 12's first
// Chromium does), so the next try asks under a new address: the same one with
// a query, which the server ignores.
/** @type {Map<string, number>} */
const failedModules = new Map();

// Tries of a module whose fetch fails, the first included; the pause after
// the nth is n times this.
const MODULE_TRIES = 4;
const MODULE_PAUSE_MS = 250;

/**
 * Imports the module at `href`, under a new address when it failed before.
 * @param {string} href
 * @returns {Promise<any>}
 */
async function importAnew(href) {
  const url = new URL(href);
  const failed = failedModules.get(href) || 0;
  if (failed > 0) url.searchParams.set('retry', String(failed));
  try {
    return await import(url.href);
  } catch (error) {
    failedModules.set(href, failed + 1);
    throw error;
  }
}

/**
 * Whether `error` is a module's fetch that failed (not an error of its code).
 * @param {unknown} error
 */
function fetchFailed(error) {
  return error instanceof TypeError && /dynamically imported module/.test(error.message);
}

/**
 * Runs `task` again while it fails for a module's fetch, a few times.
 * @template T
 * @param {() => Promise<T>} task
 * @returns {Promise<T>}
 */
async function whileFetchFails(task) {
  for (let attempt = 1; ; ++attempt) {
    try {
      return await task();
    } catch (error) {
      if (!fetchFailed(error) || attempt >= MODULE_TRIES) throw error;
      await new Promise((resolve) => setTimeout(resolve, MODULE_PAUSE_MS * attempt));
    }
  }
}

/**
 * A page's own module, read at its first visit, with the modules it uses
 * (`uses`, relative to base: those it reaches by its imports that the
 * frame does not) asked for beside it: one round trip, not one a step of
 * its imports (2 s each on Slow 3G). tests/webapp/pages.test.js checks the
 * list against the imports.
 * @param {string} base the page.js's import.meta.url
 * @param {string} specifier the module, relative to base ("./panel.js")
 * @param {string[]} [uses]
 * @returns {Promise<any>}
 */
export function pageModule(base, specifier, uses = []) {
  // Its own first, then what it uses.
  const own = importAnew(new URL(specifier, base).href);
  for (const used of uses) {
    const href = new URL(used, base).href;
    if ([...document.querySelectorAll('link[rel="modulepreload"]')].some((l) => /** @type {HTMLLinkElement} */ (l).href === href)) continue;
    const link = document.createElement('link');
    link.rel = 'modulepreload';
    link.href = href;
    document.head.append(link);
  }
  return own;
}

/**
 * A page's entry (its page.js), which the frame reads at its start: fetched
 * again, under a new address, a few times when its fetch fails, so that a
 * page does not drop out of the navigation for one lost answer.
 * @param {string} href
 * @returns {Promise<any>}
 */
export function pageEntry(href) {
  return whileFetchFails(() => importAnew(href));
}

/**
 * Runs a page's mount; a page whose own module could not be fetched (the
 * first step of every mount, through pageModule) is tried again a few times
 * before the error is shown, instead of the page staying blank for good.
 * @param {(container: HTMLElement, ctx: PageContext) => Promise<object | void> | object | void} mount
 * @param {HTMLElement} container
 * @param {PageContext} ctx
 * @returns {Promise<object | void>}
 */
async function mountOnce(mount, container, ctx) {
  try {
    return await whileFetchFails(async () => mount(container, ctx));
  } catch (error) {
    container.textContent = `This page could not be loaded (${error instanceof Error ? error.message : error}): reload the browser's page.`;
    throw error;
  }
}
