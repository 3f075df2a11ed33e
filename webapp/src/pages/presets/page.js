// Presets page: screen presets with preset files, master presets, layer memories, multiviewer presets.
import { operatorPage, pageModule } from '../../app/define.js';

export default operatorPage('Presets', 20, async (container, ctx) => {
  /** @type {typeof import('./presets.js')} */
  const { mountPresets } = await pageModule(import.meta.url, './presets.js',
    ['../../app/exports.js', '../../app/forms.js', '../../app/messages.js']);
  const view = await mountPresets(container, ctx.device);
  return { show: (/** @type {string} */ rest) => (rest !== view.state.tab ? view.select(rest) : undefined) };
});
