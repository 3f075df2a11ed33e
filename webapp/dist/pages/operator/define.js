// The page object the frame expects, for an operator's page: Mount(container,
// ctx) builds the page and returns its view; view.show(rest) follows deep links.
import { useStyle } from './style.js';

export function operatorPage(title, order, mount) {
  let view = null;
  return {
    title,
    order,
    async mount(container, ctx) {
      useStyle();
      view = await mount(container, ctx);
      container.dataset.ready = 'true';
    },
    async show(rest) {
      if (view && view.show && rest) await view.show(rest);
    },
  };
}
