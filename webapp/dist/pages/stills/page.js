// Stills page: the still library and the still slots.
import { mountStills } from './stills.js';
import { operatorPage } from '../operator/define.js';

export default operatorPage('Stills', 70, (container, ctx) => mountStills(container, ctx.device));
