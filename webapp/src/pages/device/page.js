// Device page: identity, back panel, versions, counters, LAN, clock.
import { operatorPage } from '../../app/define.js';

export default operatorPage('Device', 60, async (container, ctx) => (await import('./device.js')).mountDevice(container, ctx.device));
