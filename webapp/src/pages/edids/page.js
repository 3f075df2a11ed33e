// EDIDs page: the EDID bank, the editing area and each input's EDID.
import { operatorPage } from '../../app/define.js';

export default operatorPage('EDIDs', 80, async (container, ctx) => (await import('./edids.js')).mountEdids(container, ctx.device));
