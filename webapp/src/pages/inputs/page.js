// Inputs page: signals, picture settings, setting memories and pre-configuration.
import { operatorPage, pageModule } from '../../app/define.js';

export default operatorPage('Inputs', 40, async (container, ctx) => {
  /** @type {typeof import('./inputs.js')} */
  const { mountInputs } = await pageModule(import.meta.url, './inputs.js',
    ['../../app/forms.js']);
  const view = await mountInputs(container, ctx.device, { onInput: (i) => ctx.setRest(i) });
  return { show: (/** @type {string} */ rest) => (rest !== view.state.input ? view.choose(rest) : undefined) };
});
