// The page object the frame expects, for an operator's page: Mount(container,
// ctx) builds the page and returns its view; view.show(rest) follows deep links.
import { useStyle } from './style.js';

export function operatorPage(title, order, mount) {
  let view = null;
  return {
    title,
    order,
    // The page's own module is read at its first visit; the page is shown
    // once it shows the device's values (nothing moves while it fills).
    async mount(container, ctx) {
      useStyle();
      container.style.visibility = 'hidden';
      try {
        view = await mount(container, ctx);
      } finally {
        container.style.visibility = '';
      }
      container.dataset.ready = 'true';
    },
    async show(rest) {
      if (view && view.show && rest) await view.show(rest);
    },
  };
}
