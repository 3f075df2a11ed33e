// Timers page: the four timers and the pictures the device paints of them.
import { mountTimers } from './timers.js';
import { operatorPage } from '../operator/define.js';

export default operatorPage('Timers', 75, (container, ctx) => mountTimers(container, ctx.device));
