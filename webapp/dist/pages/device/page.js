// Device page: identity, back panel, versions, counters, LAN, clock.
import { mountDevice } from './device.js';
import { operatorPage } from '../operator/define.js';

export default operatorPage('Device', 60, (container, ctx) => mountDevice(container, ctx.device));
