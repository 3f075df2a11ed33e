// Server-sent event streams: each browser stream names path prefixes and gets
// the device's change frames under them, and the device's up/down state.
//
// Bounds: at most `streamLimit` streams (503 above), `prefixLimit` prefixes a
// stream; a stream holds at most `backlogLimit` bytes its browser has not
// taken: past that it is ended (its browser opens it again and reads what it
// shows anew). Prefixes are indexed, so a change costs the depth of its path.
//
// A page whose subscriptions change opens a new stream naming the one it
// replaces (after=<id>): the old one then gets "handover" and ends, so every
// change goes out on exactly one of the two, in order.

import crypto from 'node:crypto';
import { HttpError } from './guard.js';

function canonicalPrefix(prefix) {
  return String(prefix).split('/').filter((s) => s !== '').join('/');
}

// Whether `prefix` covers `path` (both canonical).
function covers(prefix, path) {
  return path === prefix || prefix === '' || path.startsWith(prefix + '/');
}

class EventHub {
  constructor({ heartbeatMs = 15000, backlogLimit = 256 << 10, streamLimit = 64, prefixLimit = 1000 } = {}) {
    this.streams = new Map();
    // prefix -> streams holding it
    this.index = new Map();
    this.backlogLimit = backlogLimit;
    this.streamLimit = streamLimit;
    this.prefixLimit = prefixLimit;
    this.state = 'down';
    this.dropped = 0;
    this.heartbeat = setInterval(() => this.broadcast(': keep-alive\n\n'), heartbeatMs);
    this.heartbeat.unref();
  }

  get count() {
    return this.streams.size;
  }

  // Checks a stream's request; throws the HttpError that refuses it.
  check(prefixes, after = null) {
    if (prefixes.length === 0) throw new HttpError(400, 'path missing');
    if (prefixes.length > this.prefixLimit) throw new HttpError(400, `at most ${this.prefixLimit} paths a stream`);
    // A stream that replaces another takes its place.
    const freed = after !== null && this.streams.has(after) ? 1 : 0;
    if (this.streams.size - freed >= this.streamLimit) throw new HttpError(503, 'too many event streams');
  }

  // Keeps `res` open as an event stream for the given prefixes.
  open(req, res, prefixes, { after = null } = {}) {
    this.check(prefixes, after);
    const list = [...new Set(prefixes.map(canonicalPrefix))].filter((p) => p !== '');
    if (list.length === 0) throw new HttpError(400, 'path missing');
    res.writeHead(200, {
      'Content-Type': 'text/event-stream; charset=utf-8',
      'Cache-Control': 'no-store',
      Connection: 'keep-alive',
      'X-Accel-Buffering': 'no',
      'X-Content-Type-Options': 'nosniff',
    });
    if (res.socket) res.socket.setNoDelay(true);
    const id = crypto.randomBytes(12).toString('hex');
    const stream = { id, res, prefixes: list, pending: [], pendingBytes: 0, ended: false };
    const previous = after ? this.streams.get(after) : null;
    if (previous) this.handOver(previous);
    this.streams.set(id, stream);
    for (const prefix of list) {
      let set = this.index.get(prefix);
      if (!set) {
        set = new Set();
        this.index.set(prefix, set);
      }
      set.add(stream);
    }
    res.on('drain', () => this.drain(stream));
    const drop = () => this.remove(stream);
    req.on('close', drop);
    res.on('close', drop);
    res.on('error', drop);
    this.send(stream, `retry: 1000\n\nevent: hello\ndata: ${JSON.stringify({ id })}\n\n`
      + `event: device\ndata: ${JSON.stringify({ state: this.state })}\n\n`);
    return stream;
  }

  unregister(stream) {
    if (this.streams.get(stream.id) !== stream) return;
    this.streams.delete(stream.id);
    for (const prefix of stream.prefixes) {
      const set = this.index.get(prefix);
      if (set && set.delete(stream) && set.size === 0) this.index.delete(prefix);
    }
  }

  remove(stream) {
    this.unregister(stream);
    stream.pending = [];
    stream.pendingBytes = 0;
  }

  // The stream a new one replaces: it takes no more changes, and ends once
  // what it still holds has gone with "handover" last.
  handOver(stream) {
    this.unregister(stream);
    stream.ended = true;
    this.write(stream, 'event: handover\ndata: {}\n\n');
    if (stream.pending.length === 0) stream.res.end();
  }

  change(frame) {
    const path = frame.path;
    const targets = new Set();
    let prefix = path;
    for (;;) {
      const set = this.index.get(prefix);
      if (set) for (const stream of set) targets.add(stream);
      const cut = prefix.lastIndexOf('/');
      if (cut < 0) break;
      prefix = prefix.slice(0, cut);
    }
    if (targets.size === 0) return;
    // A frame's bytes are one line of compact JSON.
    const data = frame.bytes ? frame.bytes.toString('utf8') : JSON.stringify(frame);
    const text = `event: change\ndata: ${data}\n\n`;
    for (const stream of targets) this.send(stream, text);
  }

  send(stream, text) {
    if (this.streams.get(stream.id) !== stream) return;
    this.write(stream, text);
  }

  // Writes to the socket while it takes them; behind that, one queue whose
  // size is bounded, written as one piece when the socket drains.
  write(stream, text) {
    const res = stream.res;
    if (res.destroyed) return;
    if (stream.pending.length === 0 && !res.writableNeedDrain) {
      res.write(text);
      return;
    }
    stream.pending.push(text);
    stream.pendingBytes += text.length;
    if (stream.pendingBytes > this.backlogLimit) {
      this.dropped += 1;
      this.remove(stream);
      res.destroy();
    }
  }

  drain(stream) {
    if (stream.pending.length === 0 || stream.res.destroyed) return;
    const text = stream.pending.join('');
    stream.pending = [];
    stream.pendingBytes = 0;
    stream.res.write(text);
    if (stream.ended) stream.res.end();
  }

  device(state) {
    this.state = state;
    this.broadcast(`event: device\ndata: ${JSON.stringify({ state })}\n\n`);
  }

  broadcast(text) {
    for (const stream of [...this.streams.values()]) this.send(stream, text);
  }

  close() {
    clearInterval(this.heartbeat);
    for (const stream of this.streams.values()) stream.res.end();
    this.streams.clear();
    this.index.clear();
  }
}

export { EventHub, covers, canonicalPrefix };
