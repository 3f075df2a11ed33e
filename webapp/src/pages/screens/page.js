// Screens page: program and preview of a screen with take, cut and T-bar.
import { operatorPage, pageModule } from '../../app/define.js';

// What the page reads first, the largest first (the inputs, 58 KB as
// JSON, 9 KB as sent); app/boot.js asks for them as the document comes.
/** @type {import('../../app/types.js').FirstRead[]} */
export const FIRST_READS = ['$input/@items', '$output/@items', '$still', '$screen/@items/{rest}', '$screenGroup/@items', 'masterPresetBank/control/startup/@props'];

export default operatorPage('Screens', 10, async (container, ctx) => {
  /** @type {typeof import('./screens.js')} */
  const { mountScreens } = await pageModule(import.meta.url, './screens.js',
    ['../../app/canvas.js', '../../app/forms.js', '../../app/names.js', '../../app/pictures.js', '../../app/show.js', '../../app/startup.js']);
  const view = await mountScreens(container, ctx.device, { screen: ctx.rest || undefined, onScreen: (s) => ctx.setRest(s), first: FIRST_READS });
  return { show: (/** @type {string} */ rest) => (rest !== view.state.screen ? view.choose(rest) : undefined) };
});
