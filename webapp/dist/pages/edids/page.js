// EDIDs page: the EDID bank, the editing area and each input's EDID.
import { mountEdids } from './edids.js';
import { operatorPage } from '../operator/define.js';

export default operatorPage('EDIDs', 80, (container, ctx) => mountEdids(container, ctx.device));
