// Shared by every page of the web interface open in one browser: a single
// event stream (browsers allow few connections per server, and each page
// would otherwise hold one) whose changes go to the pages that subscribed to
// their paths. Pages post {type: 'prefixes', prefixes} and {type: 'bye'};
// they receive {type: 'change', frame} and {type: 'state', state}.

import { Streams, covers } from './streams.js';

const pages = new Map();

const streams = new Streams(
  (frame) => {
    for (const [port, prefixes] of pages) {
      if (prefixes.some((p) => covers(p, frame.path))) port.postMessage({ type: 'change', frame });
    }
  },
  (state) => {
    for (const port of pages.keys()) port.postMessage({ type: 'state', state });
  });

function update() {
  streams.setPrefixes([...pages.values()].flat());
}

self.onconnect = (event) => {
  const port = event.ports[0];
  pages.set(port, []);
  port.onmessage = ({ data }) => {
    if (!data) return;
    if (data.type === 'prefixes' && Array.isArray(data.prefixes)) {
      pages.set(port, data.prefixes.map(String));
      update();
    } else if (data.type === 'bye') {
      pages.delete(port);
      update();
    }
  };
  port.start();
  port.postMessage({ type: 'state', state: streams.state });
  update();
};
