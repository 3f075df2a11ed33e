// Screens page: program and preview of a screen with take, cut and T-bar.
import { operatorPage, pageModule } from '../../app/define.js';

export default operatorPage('Screens', 10, async (container, ctx) => {
  /** @type {typeof import('./screens.js')} */
  const { mountScreens } = await pageModule(import.meta.url, './screens.js',
    ['../../app/canvas.js', '../../app/forms.js', '../../app/names.js', '../../app/pictures.js', '../../app/show.js', '../../app/startup.js']);
  const view = await mountScreens(container, ctx.device, { screen: ctx.rest || undefined, onScreen: (s) => ctx.setRest(s) });
  return { show: (/** @type {string} */ rest) => (rest !== view.state.screen ? view.choose(rest) : undefined) };
});
