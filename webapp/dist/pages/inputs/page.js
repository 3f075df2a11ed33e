// Inputs page: signals, picture settings, setting memories and pre-configuration.
import { mountInputs } from './inputs.js';
import { useStyle } from '../operator/style.js';

let view = null;

export default {
  title: 'Inputs',
  order: 40,
  async mount(container, context) {
    useStyle();
    view = await mountInputs(container, context.device, { onInput: (i) => context.setRest(i) });
    container.dataset.ready = 'true';
  },
  async show(rest) {
    if (view && rest && rest !== view.state.input) await view.choose(rest);
  },
};
