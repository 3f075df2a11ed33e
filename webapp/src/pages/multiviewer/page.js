// Multiviewer page: the widgets of the multiviewer outputs.
import { operatorPage, pageModule } from '../../app/define.js';

export default operatorPage('Multiviewer', 30, async (container, ctx) => {
  /** @type {typeof import('./multiviewer.js')} */
  const { mountMultiviewer } = await pageModule(import.meta.url, './multiviewer.js');
  return mountMultiviewer(container, ctx.device);
});
