// Presets page: screen presets with preset files, master presets, layer memories, multiviewer presets.
import { operatorPage } from '../../app/define.js';

export default operatorPage('Presets', 20, async (container, ctx) => {
  const { mountPresets } = await import('./presets.js');
  const view = await mountPresets(container, ctx.device);
  return { show: (/** @type {string} */ rest) => (rest !== view.state.tab ? view.select(rest) : undefined) };
});
