// One event stream of the web server carrying the union of several prefix
// lists. A new list opens a new stream naming the one it replaces: the server
// ends the old one with "handover" once it has sent it every change made
// before the new one was registered, and sends every later change on the new
// one. The new stream's changes wait until the handover, so every change
// arrives once and in order. A list that comes while a stream is still
// opening, or before a handover, waits for it: replacing such a stream would
// lose its changes. A stream that ends any other way (dropped by the server
// for falling behind, the server gone) may have lost changes: the state
// goes down and up again, and the pages read what they show anew.
//
// The server beats on every stream (its time, every second): once a stream
// said hello, nothing for the server's lateMs means the link is lost (it
// holds its bytes, or dropped them without a word): the state goes down,
// saying so, and a new stream is opened. While a new stream opens, the one
// handing over keeps the link watched; once it has, the new one has lateMs
// and the time its request took to reach the server to say hello. A watch
// that fires late (its timers held) looks again once what waited came. The last beat's
// time stamps the page's writes (a write the server gets lateMs after it is
// refused, never run late).

/**
 * @typedef {import('./types.js').Frame} Frame
 * @typedef {import('./types.js').StreamState} StreamState
 */

/**
 * What a stream needs of the browser's EventSource.
 * @typedef {object} Source
 * @property {number} readyState
 * @property {(type: string, listener: (event: { data: string }) => void) => void} addEventListener
 * @property {() => void} close
 * @typedef {{ new (url: string): Source, OPEN: number, CLOSED: number }} SourceClass
 */

/**
 * A stream of the server: its source, its id once it said hello, the
 * changes it holds until the one before it hands over, and its prefixes.
 * @typedef {{ source: Source, id: string | null, waiting: Frame[] | null, list: string[], openedAt: number }} Stream
 */

export const ROOT = 'DeviceObject';
// Watched while nothing is subscribed: the stream still carries the state.
const IDLE_PREFIX = ROOT + '/system/@props/ready';
// A stream the server refused or closed for good is opened again after this.
const REOPEN_MIN_MS = 1000;
const REOPEN_MAX_MS = 10000;
// Silence after which the link is taken as lost, until the server says its own.
const LATE_MS = 5000;
// A watch that fires this much late looks again this long after.
const LOOK_AGAIN_MS = 1000;

/**
 * Whether `prefix` covers `path` (both canonical).
 * @param {string} prefix
 * @param {string} path
 */
export function covers(prefix, path) {
  return path === prefix || path.startsWith(prefix + '/');
}

/**
 * An event's data; null unless JSON.
 * @param {{ data: string }} event
 * @returns {any}
 */
function parse(event) {
  try {
    return JSON.parse(event.data);
  } catch {
    return null;
  }
}

// The most an event's lines may hold together (its data, or a line not yet
// ended): above any device frame the server relays (readLimit, 16 MiB).
export const EVENT_LIMIT = 32 * 1024 * 1024;

/**
 * An event of a stream as it is dispatched.
 * @typedef {{ type: string, data: string, lastEventId: string }} StreamEvent
 */

/**
 * Reads text/event-stream text as it comes, in pieces cut anywhere: lines
 * end with CRLF, LF or CR; `event`, `data`, `id` and `retry` fields; lines
 * starting with ":" are comments. `push` is false once an event or a line
 * has grown past `limit` characters: nothing more is read.
 */
export class EventParser {
  /**
   * @param {(event: StreamEvent) => void} onEvent
   * @param {{ limit?: number, onRetry?: (ms: number) => void }} [options]
   */
  constructor(onEvent, { limit = EVENT_LIMIT, onRetry = () => {} } = {}) {
    this.onEvent = onEvent;
    this.onRetry = onRetry;
    this.limit = limit;
    this.rest = '';
    // The piece before ended with CR: an LF starting this one ends nothing.
    this.afterCR = false;
    this.type = '';
    /** @type {string[]} */
    this.data = [];
    this.size = 0;
    this.lastEventId = '';
    this.idBuffer = '';
    this.over = false;
  }

  /**
   * @param {string} text
   * @returns {boolean} false once past the bound
   */
  push(text) {
    if (this.over) return false;
    // A piece that decoded to nothing (half a character) keeps a CR's end.
    if (text === '') return true;
    let from = 0;
    if (this.afterCR && text.startsWith('\n')) from = 1;
    this.afterCR = false;
    const lineEnd = /\r\n|\r|\n/g;
    lineEnd.lastIndex = from;
    let rest = this.rest;
    for (let m = lineEnd.exec(text); m; m = lineEnd.exec(text)) {
      // A CR that ends the piece may be the first half of a CRLF.
      if (m[0] === '\r' && m.index === text.length - 1) this.afterCR = true;
      this.line(rest + text.slice(from, m.index));
      rest = '';
      from = m.index + m[0].length;
      if (this.over) return false;
    }
    this.rest = rest + text.slice(from);
    if (this.rest.length + this.size > this.limit) this.over = true;
    return !this.over;
  }

  /** @param {string} line */
  line(line) {
    if (line === '') {
      this.dispatch();
      return;
    }
    if (line.startsWith(':')) return;
    const colon = line.indexOf(':');
    const field = colon < 0 ? line : line.slice(0, colon);
    let value = colon < 0 ? '' : line.slice(colon + 1);
    if (value.startsWith(' ')) value = value.slice(1);
    if (field === 'event') this.type = value;
    else if (field === 'data') {
      this.data.push(value);
      this.size += value.length + 1;
      if (this.size > this.limit) this.over = true;
    } else if (field === 'id') {
      if (!value.includes('\0')) this.idBuffer = value;
    } else if (field === 'retry') {
      if (/^\d{1,9}$/.test(value)) this.onRetry(Number(value));
    }
  }

  dispatch() {
    this.lastEventId = this.idBuffer;
    const type = this.type || 'message';
    const data = this.data;
    this.type = '';
    this.data = [];
    this.size = 0;
    if (data.length === 0) return;
    this.onEvent({ type, data: data.join('\n'), lastEventId: this.lastEventId });
  }
}

/**
 * @typedef {object} FetchSourceOptions
 * @property {typeof fetch} [fetch]
 * @property {(fn: () => void, ms: number) => unknown} [setTimer]
 * @property {(timer: unknown) => void} [clearTimer]
 * @property {number} [limit] the parser's bound
 */

/**
 * The part of EventSource the streams use, over a fetch without
 * credentials: Chromium serves those on connections apart from the six a
 * document's own requests share, so the stream holds none of them while the
 * page's files come (on a slow link a round of 2 s each). Same as
 * EventSource: CONNECTING until an answer of 200 in text/event-stream (any
 * other: CLOSED, "error"); once it ends or breaks (or an event passes the
 * bound) CONNECTING again, "error", and asked anew after the retry the
 * server set; close() ends it for good.
 */
export class FetchSource {
  static CONNECTING = 0;
  static OPEN = 1;
  static CLOSED = 2;

  /**
   * @param {string} url
   * @param {FetchSourceOptions} [options]
   */
  constructor(url, { fetch = globalThis.fetch.bind(globalThis), setTimer = (fn, ms) => setTimeout(fn, ms),
    clearTimer = (timer) => clearTimeout(/** @type {number} */ (timer)), limit = EVENT_LIMIT } = {}) {
    this.url = url;
    this.fetch = fetch;
    this.setTimer = setTimer;
    this.clearTimer = clearTimer;
    this.limit = limit;
    this.readyState = FetchSource.CONNECTING;
    this.retryMs = 3000;
    this.lastEventId = '';
    /** @type {Map<string, ((event: StreamEvent | { type: string, data: string }) => void)[]>} */
    this.listeners = new Map();
    /** @type {AbortController | null} the request under way */
    this.controller = null;
    /** @type {unknown} */
    this.timer = null;
    this.connect();
  }

  /**
   * @param {string} type
   * @param {(event: any) => void} listener
   */
  addEventListener(type, listener) {
    const list = this.listeners.get(type) || [];
    this.listeners.set(type, list);
    list.push(listener);
  }

  /** @param {StreamEvent | { type: string, data: string }} event */
  emit(event) {
    for (const listener of [...(this.listeners.get(event.type) || [])]) listener(event);
  }

  close() {
    this.readyState = FetchSource.CLOSED;
    this.clearTimer(this.timer);
    this.timer = null;
    const controller = this.controller;
    this.controller = null;
    if (controller) controller.abort();
  }

  connect() {
    this.timer = null;
    const controller = new AbortController();
    this.controller = controller;
    /** @type {Record<string, string>} */
    const headers = { Accept: 'text/event-stream' };
    if (this.lastEventId) headers['Last-Event-ID'] = this.lastEventId;
    const ours = () => this.controller === controller;
    this.fetch(this.url, { credentials: 'omit', cache: 'no-store', headers, signal: controller.signal })
      .then(async (res) => {
        if (!ours()) return;
        if (res.status !== 200 || !/^text\/event-stream(;|$)/i.test((res.headers.get('content-type') || '').trim()) || !res.body) {
          controller.abort();
          this.fail();
          return;
        }
        this.readyState = FetchSource.OPEN;
        this.emit({ type: 'open', data: '' });
        const parser = new EventParser((event) => {
          this.lastEventId = event.lastEventId;
          if (ours()) this.emit(event);
        }, { limit: this.limit, onRetry: (ms) => { this.retryMs = ms; } });
        const reader = res.body.getReader();
        const decoder = new TextDecoder();
        for (;;) {
          const { done, value } = await reader.read();
          if (!ours()) return;
          if (done) break;
          if (!parser.push(decoder.decode(value, { stream: true }))) break;
        }
        controller.abort();
        this.again();
      })
      .catch(() => {
        if (ours()) this.again();
      });
  }

  // Refused: closed for good.
  fail() {
    this.controller = null;
    this.readyState = FetchSource.CLOSED;
    this.emit({ type: 'error', data: '' });
  }

  // Ended or broken: asked anew after the retry, unless closed meanwhile.
  again() {
    this.controller = null;
    this.readyState = FetchSource.CONNECTING;
    this.emit({ type: 'error', data: '' });
    if (this.readyState === FetchSource.CONNECTING && !this.controller) this.timer = this.setTimer(() => this.connect(), this.retryMs);
  }
}

/**
 * The streams' source unless one is given: the stand-in where the browser
 * can read a fetch as it comes, else its EventSource, and the streams'
 * timers (a test sets its own).
 * @type {{ Source: SourceClass, setTimer: (fn: () => void, ms: number) => unknown, clearTimer: (timer: unknown) => void }}
 */
export const sources = {
  Source: typeof fetch === 'function' && typeof ReadableStream === 'function' && typeof TextDecoder === 'function'
    ? FetchSource : globalThis.EventSource,
  setTimer: (fn, ms) => setTimeout(fn, ms),
  clearTimer: (timer) => clearTimeout(/** @type {number} */ (timer)),
};

/**
 * @typedef {object} StreamOptions
 * @property {SourceClass} [Source] the browser's EventSource, or a stand-in
 * @property {(fn: () => void, ms: number) => unknown} [setTimer]
 * @property {(timer: unknown) => void} [clearTimer]
 * @property {() => number} [now] milliseconds, for a stream's time to open
 * @property {(t: number) => void} [onBeat] told the server's time of each beat
 * @property {(prefixes: string[]) => void} [onLive] told the prefixes of each stream the server
 *   registered (its hello): every change under them made after a read they cover began comes
 */

export class Streams {
  /**
   * @param {(frame: Frame) => void} onFrame
   * @param {(state: StreamState) => void} onState
   * @param {StreamOptions} [options]
   */
  constructor(onFrame, onState, { Source = sources.Source, setTimer = sources.setTimer,
    clearTimer = sources.clearTimer, now = () => performance.now(),
    onBeat = () => {}, onLive = () => {} } = {}) {
    this.onFrame = onFrame;
    this.now = now;
    this.onState = onState;
    this.onBeat = onBeat;
    this.onLive = onLive;
    /** @type {string[] | null} the prefixes of the current stream, once the server registered it */
    this.live = null;
    this.lateMs = LATE_MS;
    /** @type {unknown} the silence that says the link is lost */
    this.silence = null;
    this.Source = Source;
    this.setTimer = setTimer;
    this.clearTimer = clearTimer;
    // {source, id, waiting: frames held until the previous one hands over}
    /** @type {Stream | null} */
    this.current = null;
    /** @type {Stream | null} */
    this.previous = null;
    /** @type {string | null} */
    this.key = null;
    /** @type {string[]} */
    this.list = [];
    this.reopenMs = REOPEN_MIN_MS;
    /** @type {unknown} */
    this.reopenTimer = null;
    // Changes may have been lost since the pages last read.
    this.lost = false;
    // A new list waits until the stream opening says hello and the one
    // before it has handed over.
    this.deferred = false;
    /** @type {StreamState} */
    this.state = { server: 'down', device: 'down' };
  }

  /**
   * @param {Partial<StreamState>} change (silentMs: the link was lost)
   * @param {boolean} [again] part of a read anew
   */
  setState(change, again = false) {
    /** @type {StreamState} */
    const next = { server: change.server || this.state.server, device: change.device || this.state.device };
    if (next.server === 'down') next.device = 'down';
    if (next.server === 'down' && change.silentMs) next.silentMs = change.silentMs;
    if (next.server === this.state.server && next.device === this.state.device && next.silentMs === this.state.silentMs) return;
    this.state = next;
    this.onState(again ? { ...next, again } : next);
  }

  // Something came on Stream: its link holds, until lateMs of silence. The
  // stream handing over counts until the new one says hello.
  /** @param {Stream} stream */
  heard(stream) {
    if (stream === this.current ? stream.id === null : stream !== this.previous) return;
    this.watch(this.lateMs);
  }

  /** @param {number} ms */
  watch(ms) {
    this.clearTimer(this.silence);
    const due = this.now() + ms;
    this.silence = this.setTimer(() => {
      this.silence = null;
      // Fired late (a worker without pages, or a page in the background,
      // held its timers): the events that waited behind it come first.
      if (this.now() - due > LOOK_AGAIN_MS) this.watch(LOOK_AGAIN_MS);
      else this.silent();
    }, ms);
  }

  // Nothing came for lateMs: the link is lost; a new stream is opened.
  silent() {
    this.silence = null;
    if (!this.current) return;
    this.current.source.close();
    if (this.previous) {
      this.previous.source.close();
      this.previous = null;
    }
    this.lost = false;
    this.live = null;
    this.setState({ server: 'down', silentMs: this.lateMs });
    this.reopenLater();
  }

  // Changes may have been missed: down and up again, so that pages read anew.
  resync() {
    if (this.state.server !== 'up' || this.state.device !== 'up') return;
    const up = this.state;
    this.setState({ server: 'down' }, true);
    this.setState(up, true);
  }

  /** @param {string[]} prefixes */
  setPrefixes(prefixes) {
    const list = [...new Set(prefixes)].sort();
    const key = list.join('\n');
    if (this.current && key === this.key) return;
    this.key = key;
    this.list = list;
    if (this.settling()) this.deferred = true;
    else this.open();
  }

  // A stream is opening (the server has not said hello yet) or handing over.
  settling() {
    const current = this.current;
    if (this.previous) return true;
    return !!current && current.id === null && current.source.readyState !== this.Source.CLOSED && this.state.server === 'up';
  }

  // The list that waited is opened once nothing is settling.
  openDeferred() {
    if (this.deferred && !this.settling()) this.open();
  }

  open() {
    this.clearTimer(this.reopenTimer);
    this.reopenTimer = null;
    this.deferred = false;
    const old = this.current;
    const Source = this.Source;
    let after = null;
    const handover = !!old && !!old.id && old.source.readyState === Source.OPEN;
    // Handing over, the old stream's beats keep the link watched.
    if (!handover) {
      this.clearTimer(this.silence);
      this.silence = null;
    }
    if (handover && old) {
      // The stream before this one (if any) has not handed over yet: its
      // changes are lost to this one, which reads anew.
      if (this.previous) this.dropPrevious(true);
      this.previous = old;
      after = old.id;
    } else if (old) {
      old.source.close();
      if (this.previous) this.dropPrevious(true);
      this.lost = true;
    }
    const query = (this.list.length ? this.list : [IDLE_PREFIX]).map((p) => 'path=' + encodeURIComponent(p));
    if (after) query.push('after=' + encodeURIComponent(after));
    /** @type {Stream} */
    const stream = { source: new Source('/api/events?' + query.join('&')), id: null, waiting: after ? [] : null, list: this.list,
      openedAt: this.now() };
    this.current = stream;
    this.follow(stream);
  }

  // What the server sends on Stream.
  /** @param {Stream} stream */
  follow(stream) {
    const { source } = stream;
    const Source = this.Source;
    source.addEventListener('hello', (event) => {
      if (stream !== this.current) return;
      const data = parse(event);
      const reopened = stream.id !== null;
      stream.id = data && typeof data.id === 'string' ? data.id : null;
      if (data && Number.isFinite(data.lateMs) && data.lateMs > 0) this.lateMs = data.lateMs;
      this.heard(stream);
      this.reopenMs = REOPEN_MIN_MS;
      // The browser opened it again by itself after it ended: changes were lost.
      if (reopened) this.lost = true;
      this.live = stream.list;
      this.onLive(stream.list);
      this.openDeferred();
    });
    source.addEventListener('beat', (event) => {
      const data = parse(event);
      this.heard(stream);
      if (stream === this.current && data && Number.isFinite(data.t)) this.onBeat(data.t);
    });
    source.addEventListener('change', (event) => {
      this.heard(stream);
      const frame = parse(event);
      if (!frame) return;
      if (stream === this.current) {
        if (stream.waiting) stream.waiting.push(frame);
        else this.onFrame(frame);
      } else if (this.previous && stream === this.previous) {
        this.onFrame(frame);
      }
    });
    source.addEventListener('handover', () => {
      if (this.previous && stream === this.previous) this.dropPrevious(false);
    });
    source.addEventListener('device', (event) => {
      if (stream !== this.current) return;
      this.heard(stream);
      const data = parse(event);
      const wasUp = this.state.server === 'up' && this.state.device === 'up';
      this.setState({ server: 'up', device: data && data.state === 'up' ? 'up' : 'down' });
      // Coming up, the pages read anew anyway; already up, they are told.
      if (this.lost && !stream.waiting) {
        this.lost = false;
        if (wasUp) this.resync();
      }
    });
    source.addEventListener('error', () => {
      if (this.previous && stream === this.previous) {
        // Ended before it handed over: what it still had is lost.
        this.dropPrevious(true);
        return;
      }
      if (stream !== this.current) return;
      this.clearTimer(this.silence);
      this.silence = null;
      this.live = null;
      this.setState({ server: 'down' });
      this.lost = false;
      if (source.readyState === Source.CLOSED) this.reopenLater();
    });
  }

  // The stream before the current one is done: the current one's held
  // changes go out; `lost` when it ended without handing over.
  /** @param {boolean} lost */
  dropPrevious(lost) {
    const previous = this.previous;
    this.previous = null;
    if (previous) previous.source.close();
    const current = this.current;
    // The link watched and the new stream yet to say hello: its request
    // reached the server (or the link is gone), its answer is on the way.
    if (previous && this.silence !== null && current && current.id === null) {
      this.watch(this.lateMs + Math.max(0, this.now() - current.openedAt));
    }
    if (current && current.waiting) {
      const waiting = current.waiting;
      current.waiting = null;
      for (const frame of waiting) this.onFrame(frame);
    }
    if (lost) this.resync();
    this.openDeferred();
  }

  // Refused (too many streams) or closed for good: opened again, later each time.
  reopenLater() {
    if (this.reopenTimer) return;
    const delay = this.reopenMs;
    this.reopenMs = Math.min(this.reopenMs * 2, REOPEN_MAX_MS);
    this.reopenTimer = this.setTimer(() => {
      this.reopenTimer = null;
      this.open();
    }, delay);
  }
}
