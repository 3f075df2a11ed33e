// Shared by every page of the web interface open in one browser: a single
// event stream (browsers allow few connections per server, and each page
// would otherwise hold one) whose changes go to the pages that subscribed to
// their paths. Pages post {type: 'prefixes', prefixes} and {type: 'bye'};
// they receive {type: 'change', frame}, {type: 'state', state},
// {type: 'beat', t} (the server's time of each beat: it stamps their writes)
// and {type: 'live', prefixes} (those of the stream the server registered).

import { Streams, covers } from './streams.js';

/**
 * What a page posts, and what it receives.
 * @typedef {{ type: 'prefixes', prefixes: string[] } | { type: 'bye' }} FromPage
 * @typedef {{ type: 'change', frame: import('./types.js').Frame }
 *   | { type: 'state', state: import('./types.js').StreamState } | { type: 'beat', t: number }
 *   | { type: 'live', prefixes: string[] }} ToPage
 */

/** @type {Map<MessagePort, string[]>} the pages and the prefixes each subscribed to */
const pages = new Map();
/** @type {number | null} the server's time of the last beat */
let lastBeat = null;

/**
 * @param {MessagePort} port
 * @param {ToPage} message
 */
function post(port, message) {
  port.postMessage(message);
}

const streams = new Streams(
  (frame) => {
    for (const [port, prefixes] of pages) {
      if (prefixes.some((p) => covers(p, frame.path))) post(port, { type: 'change', frame });
    }
  },
  (state) => {
    for (const port of pages.keys()) post(port, { type: 'state', state });
  },
  { onBeat: (t) => { lastBeat = t; for (const port of pages.keys()) post(port, { type: 'beat', t }); },
    onLive: (prefixes) => { for (const port of pages.keys()) post(port, { type: 'live', prefixes }); } });

function update() {
  streams.setPrefixes([...pages.values()].flat());
}

// The worker's scope: a shared worker's, whose pages connect.
const scope = /** @type {{ onconnect: ((event: MessageEvent) => void) | null }} */ (/** @type {unknown} */ (self));

scope.onconnect = (/** @type {MessageEvent} */ event) => {
  const port = event.ports[0];
  pages.set(port, []);
  port.onmessage = (/** @type {MessageEvent<FromPage | null>} */ { data }) => {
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
  post(port, { type: 'state', state: streams.state });
  if (lastBeat !== null && streams.state.server === 'up') post(port, { type: 'beat', t: lastBeat });
  if (streams.live) post(port, { type: 'live', prefixes: streams.live });
  update();
};
