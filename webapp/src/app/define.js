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

/**
 * Runs a page's mount; a page whose own module could not be fetched (the
 * first step of every mount) is tried again a few times before the error
 * is shown, instead of the page staying blank for good.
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
