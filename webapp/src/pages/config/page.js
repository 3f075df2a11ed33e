// Configuration page: its module (config.js) is read at the first visit,
// not with every page's start.
import { pageModule } from '../../app/define.js';

/** @type {import('../../app/types.js').Page} */
export default {
  title: 'Configuration',
  order: 700,

  async mount(container, ctx) {
    /** @type {typeof import('./config.js')} */
    const { mountConfig } = await pageModule(import.meta.url, './config.js',
    ['../../app/forms.js', '../../app/messages.js', '../../app/startup.js', './widgets.js']);
    return mountConfig(container, ctx);
  },
};
