// Screens page: program and preview of a screen with take, cut and T-bar.
import { mountScreens } from './screens.js';
import { useStyle } from '../operator/style.js';

let view = null;

export default {
  title: 'Screens',
  order: 10,
  async mount(container, context) {
    useStyle();
    view = await mountScreens(container, context.device, { onScreen: (s) => context.setRest(s) });
    container.dataset.ready = 'true';
  },
  async show(rest) {
    if (view && rest && rest !== view.state.screen) await view.choose(rest);
  },
};
