// Device page: identity, back panel, versions, counters, LAN, clock.
import { mountDevice } from './device.js';
import { useStyle } from '../operator/style.js';

export default {
  title: 'Device',
  order: 60,
  async mount(container, context) {
    useStyle();
    await mountDevice(container, context.device);
    container.dataset.ready = 'true';
  },
};
