// Multiviewer page: the widgets of the multiviewer outputs.
import { mountMultiviewer } from './multiviewer.js';
import { useStyle } from '../operator/style.js';

export default {
  title: 'Multiviewer',
  order: 30,
  async mount(container, context) {
    useStyle();
    await mountMultiviewer(container, context.device);
    container.dataset.ready = 'true';
  },
};
