// LUTs page: the conversion, correction and keyer LUT libraries.
import { mountLuts } from './luts.js';
import { operatorPage } from '../operator/define.js';

export default operatorPage('LUTs', 85, (container, ctx) => mountLuts(container, ctx.device));
