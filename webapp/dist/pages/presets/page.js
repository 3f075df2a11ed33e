// Presets page: screen presets with preset files, master presets, layer memories, multiviewer presets.
import { mountPresets } from './presets.js';
import { useStyle } from '../operator/style.js';

let view = null;

export default {
  title: 'Presets',
  order: 20,
  async mount(container, context) {
    useStyle();
    view = await mountPresets(container, context.device);
    container.dataset.ready = 'true';
  },
  show(rest) {
    if (view && rest && rest !== view.state.tab) view.select(rest);
  },
};
