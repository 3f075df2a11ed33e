// Stills page: the still library and the still slots.
import { operatorPage, pageModule } from '../../app/define.js';

// What the page reads first, asked by app/boot.js as the document comes:
// every input at once (their labels and snapshots) rather than 96 paths of them.
/** @type {import('../../app/types.js').FirstRead[]} */
export const FIRST_READS = ['$still/library', '$still/@items', '$input/@items'];

export default operatorPage('Stills', 70, async (container, ctx) => {
  /** @type {typeof import('./stills.js')} */
  const { mountStills } = await pageModule(import.meta.url, './stills.js',
    ['../../app/exports.js', '../../app/forms.js', '../../app/messages.js', '../../app/names.js']);
  return mountStills(container, ctx.device, FIRST_READS);
});
