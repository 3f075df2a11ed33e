// Outputs page: formats, custom formats and the output and screen pre-configuration.
import { operatorPage, pageModule } from '../../app/define.js';

export default operatorPage('Outputs', 50, async (container, ctx) => {
  /** @type {typeof import('./outputs.js')} */
  const { mountOutputs } = await pageModule(import.meta.url, './outputs.js',
    ['../../app/forms.js', '../../app/messages.js']);
  const view = await mountOutputs(container, ctx.device);
  return { show: (/** @type {string} */ rest) => (rest !== view.state.tab ? view.select(rest) : undefined) };
});
