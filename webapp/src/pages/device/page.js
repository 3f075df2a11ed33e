// Device page: identity, back panel, versions, counters, LAN, clock.
import { operatorPage, pageModule } from '../../app/define.js';

// What the page reads first, asked by app/boot.js as the document comes
// (the device's identity and versions come with the header's).
/** @type {import('../../app/types.js').FirstRead[]} */
export const FIRST_READS = ['system/serial', 'system/hardware', 'system/network', 'system/rtc/cmd'];

export default operatorPage('Device', 60, async (container, ctx) => {
  /** @type {typeof import('./device.js')} */
  const { mountDevice } = await pageModule(import.meta.url, './device.js',
    ['../../app/forms.js']);
  return mountDevice(container, ctx.device);
});
