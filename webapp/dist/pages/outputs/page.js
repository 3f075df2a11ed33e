// Outputs page: formats, custom formats and the output and screen pre-configuration.
import { mountOutputs } from './outputs.js';
import { useStyle } from '../operator/style.js';

let view = null;

export default {
  title: 'Outputs',
  order: 50,
  async mount(container, context) {
    useStyle();
    view = await mountOutputs(container, context.device);
    container.dataset.ready = 'true';
  },
  async show(rest) {
    if (view && rest && rest !== view.state.tab) await view.select(rest);
  },
};
