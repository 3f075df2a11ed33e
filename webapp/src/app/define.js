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
        view = await mount(container, ctx);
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
