// Device page: identity, back panel, versions, counters, LAN, clock.
import { operatorPage, pageModule } from '../../app/define.js';

export default operatorPage('Device', 60, async (container, ctx) => {
  /** @type {typeof import('./device.js')} */
  const { mountDevice } = await pageModule(import.meta.url, './device.js',
    ['../../app/forms.js']);
  return mountDevice(container, ctx.device);
});
