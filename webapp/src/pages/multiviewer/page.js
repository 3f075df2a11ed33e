// Multiviewer page: the widgets of the multiviewer outputs.
import { operatorPage, pageModule } from '../../app/define.js';

export default operatorPage('Multiviewer', 30, async (container, ctx) => {
  /** @type {typeof import('./multiviewer.js')} */
  const { mountMultiviewer } = await pageModule(import.meta.url, './multiviewer.js',
    ['../../app/canvas.js', '../../app/forms.js', '../../app/names.js', '../../app/pictures.js', '../../app/show.js']);
  return mountMultiviewer(container, ctx.device);
});
