// Multiviewer page: the widgets of the multiviewer outputs.
import { operatorPage, pageModule } from '../../app/define.js';

// What the page reads first, asked by app/boot.js as the document comes:
// the first multiviewer output's state and layout, and every input and
// still slot at once (the widgets' labels and pictures are in them).
/** @type {import('../../app/types.js').FirstRead[]} */
export const FIRST_READS = ['$monitoring/@items/1/status/@props', '$monitoring/@items/1/control/@props', '$monitoring/@items/1/layout',
  '$input/@items', '$still/@items'];

export default operatorPage('Multiviewer', 30, async (container, ctx) => {
  /** @type {typeof import('./multiviewer.js')} */
  const { mountMultiviewer } = await pageModule(import.meta.url, './multiviewer.js',
    ['../../app/canvas.js', '../../app/forms.js', '../../app/names.js', '../../app/pictures.js', '../../app/show.js']);
  return mountMultiviewer(container, ctx.device);
});
