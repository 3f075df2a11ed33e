// The Page of an operator's page (types.js): mount(container, ctx) builds
// the page and resolves to its view; view.show(rest) follows deep links.
import { useStyle } from './style.js';

/**
 * @typedef {import('./types.js').Page} Page
 * @typedef {import('./types.js').PageView} PageView
 * @typedef {import('./types.js').PageContext} PageContext
 */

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
      const shown = /** @type {PageView} */ (view || {});
      // A visit without a deep link keeps what the page shows.
      return {
        async show(rest) {
          if (shown.show && rest) await shown.show(rest);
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

/**
 * A page's own module, read at its first visit.
 * @param {string} base the page.js's import.meta.url
 * @param {string} specifier the module, relative to base ("./panel.js")
 * @returns {Promise<any>}
 */
export async function pageModule(base, specifier) {
  const url = new URL(specifier, base);
  const key = url.href;
  const failed = failedModules.get(key) || 0;
  if (failed > 0) url.searchParams.set('retry', String(failed));
  try {
    return await import(url.href);
  } catch (error) {
    failedModules.set(key, failed + 1);
    throw error;
  }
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
  for (let attempt = 1; ; ++attempt) {
    try {
      return await mount(container, ctx);
    } catch (error) {
      const fetching = error instanceof TypeError && /dynamically imported module/.test(error.message);
      if (!fetching || attempt >= 4) {
        container.textContent = `This page could not be loaded (${error instanceof Error ? error.message : error}): reload the browser's page.`;
        throw error;
      }
      await new Promise((resolve) => setTimeout(resolve, 250 * attempt));
    }
  }
}
