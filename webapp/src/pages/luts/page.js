// LUTs page: the conversion, correction and keyer LUT libraries.
import { operatorPage, pageModule } from '../../app/define.js';

export default operatorPage('LUTs', 85, async (container, ctx) => {
  /** @type {typeof import('./luts.js')} */
  const { mountLuts } = await pageModule(import.meta.url, './luts.js',
    ['../../app/exports.js', '../../app/forms.js', '../../app/messages.js', './hdr.js']);
  return mountLuts(container, ctx.device);
});
