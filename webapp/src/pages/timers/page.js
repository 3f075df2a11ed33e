// Timers page: the four timers and the pictures the device paints of them.
import { operatorPage, pageModule } from '../../app/define.js';

// What the page reads first, asked by app/boot.js as the document comes.
/** @type {import('../../app/types.js').FirstRead[]} */
export const FIRST_READS = ['$timer'];

export default operatorPage('Timers', 75, async (container, ctx) => {
  /** @type {typeof import('./timers.js')} */
  const { mountTimers } = await pageModule(import.meta.url, './timers.js',
    ['../../app/forms.js', '../../app/pictures.js', '../../app/timercount.js']);
  return mountTimers(container, ctx.device);
});
