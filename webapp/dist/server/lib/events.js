'use strict';
// Server-sent event streams: each browser stream names path prefixes and gets
// the device's change frames under them, and the device's up/down state.

function covers(prefix, path) {
  return path === prefix || prefix === '' || path.startsWith(prefix.endsWith('/') ? prefix : prefix + '/');
}

class EventHub {
  constructor({ heartbeatMs = 15000, backlogLimit = 4 << 20 } = {}) {
    this.streams = new Set();
    this.backlogLimit = backlogLimit;
    this.state = 'down';
    this.heartbeat = setInterval(() => this.broadcast(': keep-alive\n\n'), heartbeatMs);
    this.heartbeat.unref();
  }

  // Keeps `res` open as an event stream for the given prefixes.
  open(req, res, prefixes) {
    res.writeHead(200, {
      'Content-Type': 'text/event-stream; charset=utf-8',
      'Cache-Control': 'no-store',
      Connection: 'keep-alive',
      'X-Accel-Buffering': 'no',
    });
    res.socket.setNoDelay(true);
    const stream = { res, prefixes: prefixes.map((p) => p.replace(/\/+$/, '')) };
    this.streams.add(stream);
    res.write('retry: 1000\n\n');
    res.write(`event: device\ndata: ${JSON.stringify({ state: this.state })}\n\n`);
    const drop = () => this.streams.delete(stream);
    req.on('close', drop);
    res.on('error', drop);
  }

  change(frame) {
    let text = null;
    for (const stream of this.streams) {
      if (!stream.prefixes.some((p) => covers(p, frame.path))) continue;
      if (text === null) text = `event: change\ndata: ${JSON.stringify(frame)}\n\n`;
      this.write(stream, text);
    }
  }

  // A stream that does not read what it is sent is ended rather than held in
  // memory; its browser opens it again.
  write(stream, text) {
    if (stream.res.writableLength > this.backlogLimit) {
      this.streams.delete(stream);
      stream.res.destroy();
      return;
    }
    stream.res.write(text);
  }

  device(state) {
    this.state = state;
    this.broadcast(`event: device\ndata: ${JSON.stringify({ state })}\n\n`);
  }

  broadcast(text) {
    for (const stream of this.streams) this.write(stream, text);
  }

  close() {
    clearInterval(this.heartbeat);
    for (const stream of this.streams) stream.res.end();
    this.streams.clear();
  }
}

module.exports = { EventHub, covers };
