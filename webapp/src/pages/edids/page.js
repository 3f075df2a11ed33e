// EDIDs page: the EDID bank, the editing area and each input's EDID.
import { operatorPage, pageModule } from '../../app/define.js';

// What the page reads first, asked by app/boot.js as the document comes:
// every input at once (their labels and EDIDs, 9 KB as sent) rather than
// 64 paths of them.
/** @type {import('../../app/types.js').FirstRead[]} */
export const FIRST_READS = ['system/edid/$bank', 'system/edid/edit', '$input/@items', '$still/@items'];

export default operatorPage('EDIDs', 80, async (container, ctx) => {
  /** @type {typeof import('./edids.js')} */
  const { mountEdids } = await pageModule(import.meta.url, './edids.js',
    ['../../app/forms.js', '../../app/names.js']);
  return mountEdids(container, ctx.device, FIRST_READS);
});
