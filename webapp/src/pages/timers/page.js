// Timers page: the four timers and the pictures the device paints of them.
import { operatorPage } from '../../app/define.js';

export default operatorPage('Timers', 75, async (container, ctx) => (await import('./timers.js')).mountTimers(container, ctx.device));
