// Timers page: the four timers and the pictures the device paints of them.
import { operatorPage, pageModule } from '../../app/define.js';

export default operatorPage('Timers', 75, async (container, ctx) => {
  /** @type {typeof import('./timers.js')} */
  const { mountTimers } = await pageModule(import.meta.url, './timers.js',
    ['../../app/forms.js', '../../app/pictures.js', '../../app/timercount.js']);
  return mountTimers(container, ctx.device);
});
