// Stills page: the still library and the still slots.
import { operatorPage, pageModule } from '../../app/define.js';

export default operatorPage('Stills', 70, async (container, ctx) => {
  /** @type {typeof import('./stills.js')} */
  const { mountStills } = await pageModule(import.meta.url, './stills.js',
    ['../../app/exports.js', '../../app/forms.js', '../../app/messages.js', '../../app/names.js']);
  return mountStills(container, ctx.device);
});
