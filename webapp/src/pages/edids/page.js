// EDIDs page: the EDID bank, the editing area and each input's EDID.
import { operatorPage, pageModule } from '../../app/define.js';

export default operatorPage('EDIDs', 80, async (container, ctx) => {
  /** @type {typeof import('./edids.js')} */
  const { mountEdids } = await pageModule(import.meta.url, './edids.js',
    ['../../app/forms.js', '../../app/names.js']);
  return mountEdids(container, ctx.device);
});
