// Inputs page: signals, picture settings, setting memories and pre-configuration.
import { operatorPage } from '../../app/define.js';

export default operatorPage('Inputs', 40, async (container, ctx) => {
  const { mountInputs } = await import('./inputs.js');
  const view = await mountInputs(container, ctx.device, { onInput: (i) => ctx.setRest(i) });
  return { show: (/** @type {string} */ rest) => (rest !== view.state.input ? view.choose(rest) : undefined) };
});
