// One event stream of the web server carrying the union of several prefix
// lists. A new list opens a new stream; the one before keeps delivering until
// the new one is open, so no change falls between the two.

export const ROOT = 'DeviceObject';
// Watched while nothing is subscribed: the stream still carries the state.
const IDLE_PREFIX = ROOT + '/system/@props/ready';

export function covers(prefix, path) {
  return path === prefix || path.startsWith(prefix + '/');
}

export class Streams {
  // onFrame({path, value}); onState({server: 'up'|'down', device: 'up'|'down'})
  constructor(onFrame, onState) {
    this.onFrame = onFrame;
    this.onState = onState;
    this.source = null;
    this.previous = null;
    this.key = null;
    this.state = { server: 'down', device: 'down' };
  }

  setState(change) {
    const next = { ...this.state, ...change };
    if (next.server === 'down') next.device = 'down';
    if (next.server === this.state.server && next.device === this.state.device) return;
    this.state = next;
    this.onState(next);
  }

  dropPrevious() {
    if (this.previous) this.previous.close();
    this.previous = null;
  }

  setPrefixes(prefixes) {
    const list = [...new Set(prefixes)].sort();
    const key = list.join('\n');
    if (this.source && key === this.key) return;
    this.key = key;
    if (this.source) {
      if (this.source.readyState === EventSource.OPEN) {
        this.dropPrevious();
        this.previous = this.source;
      } else {
        this.source.close();
      }
    }
    const query = (list.length ? list : [IDLE_PREFIX]).map((p) => 'path=' + encodeURIComponent(p)).join('&');
    const next = new EventSource('/api/events?' + query);
    this.source = next;
    next.addEventListener('change', (event) => {
      if (next !== this.source && next !== this.previous) return;
      let frame;
      try {
        frame = JSON.parse(event.data);
      } catch (e) {
        return;
      }
      this.onFrame(frame);
    });
    next.addEventListener('device', (event) => {
      if (next !== this.source) return;
      let state = 'down';
      try {
        state = JSON.parse(event.data).state === 'up' ? 'up' : 'down';
      } catch (e) {
        /* down */
      }
      this.setState({ server: 'up', device: state });
    });
    next.addEventListener('open', () => {
      if (next !== this.source) return;
      this.dropPrevious();
      this.setState({ server: 'up' });
    });
    next.addEventListener('error', () => {
      if (next !== this.source) return;
      this.dropPrevious();
      this.setState({ server: 'down' });
    });
  }
}
