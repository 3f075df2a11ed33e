// Stills page: the still library and the still slots.
import { operatorPage } from '../../app/define.js';

export default operatorPage('Stills', 70, async (container, ctx) => (await import('./stills.js')).mountStills(container, ctx.device));
