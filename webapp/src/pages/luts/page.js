// LUTs page: the conversion, correction and keyer LUT libraries.
import { operatorPage } from '../../app/define.js';

export default operatorPage('LUTs', 85, async (container, ctx) => (await import('./luts.js')).mountLuts(container, ctx.device));
