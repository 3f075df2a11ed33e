// What a worker keeps of its HTTP connections beyond Node's own time-outs
// (a head's, and an idle kept-alive connection's: lib/app.js sets them).
// Each connection is counted once and uncounted exactly once, however it
// leaves (closed, errored, timed out, evicted).
//
// Its rules (places, the waiting, head, body and answer time-outs) are
// rows of the limits table (lib/limits.js), checked once a second on an
// injectable clock. What moves of an answer is seen here only when the
// system takes more of it: its send buffer (grown up to the system's
// tcp_wmem maximum) takes more only once a good part of it has gone, which
// a client reading at 48 kB/s takes some 30 s to make room for. So a
// connection is given, beyond answerMs, the time the bytes the system last
// took (up to half its largest send buffer) take at answerMinRate. Once a
// large answer has all gone to the system, its connection waits, beyond
// waitingMs, for what the system still holds to reach the client at that
// rate (up to twice the largest send buffer), and Node's idle time-out is
// not set on it. When the places are all taken, a new connection takes the
// place of the one that has waited longest for its next request.
//
// Pipelining: the requests of a connection run one after the other, each
// once the answer before it has gone, so they are answered in order, one
// answer at a time waits on a connection, and a connection that ends with an
// answer (an event stream's, one whose body is not read, the last before
// bytes that are no request) never ran what came behind it.
//
// Errors: a connection's first one is logged (SocketLog), and its error
// listener stays for good.

import fs from 'node:fs';
import { SocketLog } from './errors.js';
import { LIMITS } from './limits.js';

/**
 * @typedef {import('node:net').Socket} Socket
 * @typedef {import('node:http').IncomingMessage} Request
 * @typedef {import('node:http').ServerResponse} Response
 * @typedef {object} Connection
 * @property {Socket} socket
 * @property {{ req: Request, res: Response, run: () => void }[]} requests answers not finished, in
 *   order; the first runs, the others wait for their turn
 * @property {number} since when it came, or its last answer went, or it last read while waiting
 * @property {number} readMark bytes read by then
 * @property {number} lastRead bytes read at the last check
 * @property {number} lastReadAt when they last grew
 * @property {number} windowFrom when the body's present window began
 * @property {number} windowMark bytes read by then
 * @property {number} taken bytes of its answers the system had taken at the last check
 * @property {number} step what the system took at the last check that saw it take some
 * @property {number} sentFrom bytes the system had taken when its present answers began
 * @property {number} tail what its last answers sent, while it waits
 * @property {number | null} firstTakeAt when the system was first seen taking its present answers
 * @property {number | null} fill what the system had taken once the first take's time had passed
 * @property {boolean} read the system took more after that: its client reads
 * @property {number | null} headFrom when a check first saw bytes of its next head
 * @property {number} movedAt when its answers last moved, or had nothing waiting
 * @property {Request | null} last the request it ends with: nothing behind it runs
 * @property {boolean} stream the last is an event stream's
 * @property {boolean} broken bytes that are no request came after the last
 */

const LIMIT = LIMITS.connections;
const WAITING_MS = LIMITS.waitingMs;
const HEAD_MS = LIMITS.headMs;
const BODY_IDLE_MS = LIMITS.bodyIdleMs;
const BODY_WINDOW_MS = LIMITS.bodyWindowMs;
const BODY_MIN_RATE = LIMITS.bodyMinRate;
const ANSWER_MS = LIMITS.answerMs;
const ANSWER_MIN_RATE = LIMITS.answerMinRate;
const FILL_MS = LIMITS.answerFill;
// An answer the system takes whole at once (its buffers are larger).
const SMALL_ANSWER = 64 << 10;
const CHECK_MS = 1000;

// Bytes the system may hold of a connection's answers before it takes more
// (half its largest TCP send buffer).
function sendBufferHold() {
  try {
    const max = Number(fs.readFileSync('/proc/sys/net/ipv4/tcp_wmem', 'utf8').trim().split(/\s+/)[2]);
    if (max > 0) return Math.floor(max / 2);
  } catch { /* not Linux's */ }
  return 2 << 20;
}

/**
 * An answer written on the connection itself, which ends with it.
 * @param {string} status
 * @param {string} message
 */
function rawAnswer(status, message) {
  const body = JSON.stringify({ error: [{ code: '', message }] });
  return `HTTP/1.1 ${status}\r\nConnection: close\r\nContent-Type: application/json\r\n`
    + `Content-Length: ${body.length}\r\n\r\n${body}`;
}
const TIMED_OUT = rawAnswer('408 Request Timeout', 'the request took too long');
const BAD_REQUEST = rawAnswer('400 Bad Request', 'bad request');
const STOPPING = rawAnswer('503 Service Unavailable', 'the web server is stopping');

/**
 * The bytes a socket has read (its handle counts them, also when Node's
 * HTTP parser reads them itself).
 * @param {Socket} socket
 */
function bytesRead(socket) {
  return Number(socket.bytesRead) || 0;
}

/**
 * The bytes of its answers the system has taken from a socket: its writes
 * done (a large answer is written a part at a time: lib/files.js endWith).
 * @param {Socket} socket
 */
function taken(socket) {
  return socket.bytesWritten - socket.writableLength;
}

/**
 * @typedef {object} ConnectionOptions
 * @property {number} [limit]
 * @property {number} [waitingMs]
 * @property {number} [headMs]
 * @property {number} [bodyIdleMs]
 * @property {number} [bodyWindowMs]
 * @property {number} [bodyMinRate] bytes a second
 * @property {number} [answerMs]
 * @property {number} [answerMinRate] bytes a second
 * @property {number} [fillMs] what the system takes within this of its first take of an answer is no sign of reading
 * @property {number} [sendHold] bytes the system may hold before it takes more
 * @property {() => number} [now]
 * @property {(line: string) => void} [log] where the connections' errors go
 */

class Connections {
  /** @param {ConnectionOptions} [options] */
  constructor({ limit = LIMIT, waitingMs = WAITING_MS, headMs = HEAD_MS, bodyIdleMs = BODY_IDLE_MS, bodyWindowMs = BODY_WINDOW_MS, bodyMinRate = BODY_MIN_RATE,
    answerMs = ANSWER_MS, answerMinRate = ANSWER_MIN_RATE, fillMs = FILL_MS, sendHold = sendBufferHold(), now = () => Date.now(),
    log = console.log } = {}) {
    this.limit = limit;
    this.waitingMs = waitingMs;
    this.headMs = headMs;
    this.bodyIdleMs = bodyIdleMs;
    this.bodyWindowMs = bodyWindowMs;
    this.bodyMinRate = bodyMinRate;
    this.answerMs = answerMs;
    this.answerMinRate = answerMinRate;
    this.fillMs = fillMs;
    this.sendHold = sendHold;
    this.now = now;
    this.socketLog = new SocketLog(log, now);
    /** @type {Map<Socket, Connection>} */
    this.open = new Map();
    /** @type {Map<Socket, Connection>} those with no request being served, longest waiting first */
    this.waiting = new Map();
    /** @type {ReturnType<typeof setInterval> | undefined} */
    this.timer = undefined;
    // Connections ended by each rule, since the start.
    this.ended = { evicted: 0, refused: 0, waiting: 0, head: 0, body: 0, answer: 0, crowded: 0 };
    /** @type {(() => void) | null} While draining: called once no connection is left. */
    this.onDrained = null;
  }

  get count() {
    return this.open.size;
  }

  start(everyMs = CHECK_MS) {
    clearInterval(this.timer);
    const timer = setInterval(() => setImmediate(() => { if (this.timer === timer) this.check(); }), everyMs);
    this.timer = timer;
    this.timer.unref();
  }

  stop() {
    clearInterval(this.timer);
  }

  /**
   * Takes a new connection; false when it was closed for want of a place.
   * @param {Socket} socket
   */
  add(socket) {
    if (this.open.has(socket)) return true;
    if (socket.destroyed) return false;
    if (this.open.size >= this.limit) {
      const oldest = this.waiting.keys().next();
      if (oldest.done) {
        this.ended.refused += 1;
        socket.destroy();
        return false;
      }
      this.ended.evicted += 1;
      this.end(oldest.value);
    }
    const now = this.now();
    /** @type {Connection} */
    const entry = { socket, requests: [], since: now, readMark: bytesRead(socket), lastRead: 0, lastReadAt: now, windowFrom: now, windowMark: 0,
      taken: taken(socket), step: 0, sentFrom: 0, tail: 0, firstTakeAt: null, fill: null, read: false, headFrom: null, movedAt: now, last: null, stream: false, broken: false };
    this.open.set(socket, entry);
    this.waiting.set(socket, entry);
    socket.once('close', () => this.release(socket));
    this.socketLog.watch(socket, 'HTTP connection');
    socket.on('end', () => this.streamEnded(socket));
    return true;
  }

  /**
   * A client that ends its side still gets its answers, but an event stream
   * under way has no end of its own: once its client's side has ended (before
   * the stream began or after), the stream ends, and its connection with it.
   * @param {Socket} socket
   */
  streamEnded(socket) {
    const entry = this.open.get(socket);
    if (!entry || !entry.stream || !socket.readableEnded) return;
    const first = entry.requests[0];
    if (first && first.req === entry.last && first.res.headersSent) first.res.end();
  }

  /**
   * Uncounts a connection; again: nothing.
   * @param {Socket} socket
   */
  release(socket) {
    this.waiting.delete(socket);
    const released = this.open.delete(socket);
    if (this.onDrained && this.open.size === 0) this.onDrained();
    return released;
  }

  /**
   * Ends each connection once the requests read on it are answered (those
   * answers say so), one that comes after its first answer; event streams
   * (which have no end of their own) at once. An idle connection is left
   * for the caller's bound (endAll): what its client sends meanwhile is
   * answered, never met by a close. Resolves when none is left.
   * @returns {Promise<void>}
   */
  drain() {
    return new Promise((resolve) => {
      this.onDrained = resolve;
      for (const entry of [...this.open.values()]) {
        if (entry.stream) {
          this.end(entry.socket);
          continue;
        }
        for (const { res } of entry.requests) if (!res.headersSent) res.shouldKeepAlive = false;
      }
      if (this.open.size === 0) resolve();
    });
  }

  // Ends every connection left, with 503 where no answer has begun.
  endAll() {
    for (const entry of [...this.open.values()]) {
      const first = entry.requests[0];
      this.end(entry.socket, first && !first.res.headersSent ? STOPPING : undefined);
    }
  }

  /**
   * Closes a connection and uncounts it.
   * @param {Socket} socket
   * @param {string} [answer] written first when no answer of it has begun
   */
  end(socket, answer) {
    this.release(socket);
    if (answer && socket.writable && !socket.destroyed) socket.write(answer);
    socket.destroy();
  }

  /**
   * A request whose head has come: `run` serves it in its turn (at once when
   * no answer before it is to come), never when it came behind the request
   * its connection ends with, nor on a connection closed (Node's parser goes
   * on with what it had read).
   * @param {Request} req
   * @param {Response} res
   * @param {() => void} run
   */
  begin(req, res, run) {
    const socket = req.socket;
    const entry = this.open.get(socket);
    if (!entry) return;
    entry.requests.push({ req, res, run });
    this.waiting.delete(socket);
    if (this.onDrained) res.shouldKeepAlive = false;
    const now = this.now();
    entry.lastRead = bytesRead(socket);
    entry.lastReadAt = now;
    entry.windowFrom = now;
    entry.windowMark = entry.lastRead;
    if (entry.requests.length === 1) {
      entry.taken = taken(socket);
      entry.sentFrom = entry.taken;
      entry.step = 0;
      entry.tail = 0;
      entry.firstTakeAt = null;
      entry.fill = null;
      entry.read = false;
      entry.headFrom = null;
      entry.movedAt = now;
    }
    // A response closes once it has finished, or with its connection.
    res.once('close', () => this.answered(entry, req));
    if (entry.requests.length === 1 && entry.last === null) run();
  }

  /**
   * Whether `req` was answered before its body came (lib/app.js reads the
   * rest and drops it): until the rest has come the connection is that
   * body's, under a body's rules, and its bytes are no next head. Its
   * answer is taken as done once they have.
   * @param {Connection} entry
   * @param {Request} req
   */
  bodyToCome(entry, req) {
    if (entry.last === req || req.complete || req.destroyed || !this.open.has(entry.socket)) return false;
    const again = () => this.answered(entry, req);
    req.once('end', again);
    req.once('close', again);
    return true;
  }

  /**
   * @param {Connection} entry
   * @param {Request} req
   */
  answered(entry, req) {
    const at = entry.requests.findIndex((r) => r.req === req);
    if (at < 0) return;
    if (this.bodyToCome(entry, req)) return;
    entry.requests.splice(at, 1);
    if (entry.last === req) {
      // What came behind it was not run.
      this.end(entry.socket);
      return;
    }
    if (!this.open.has(entry.socket)) return;
    if (entry.broken) this.endBroken(entry);
    if (entry.requests.length > 0) {
      // The next one's turn.
      if (at === 0 && entry.last === null && this.open.has(entry.socket)) entry.requests[0].run();
      return;
    }
    if (!this.open.has(entry.socket)) return;
    if (this.onDrained) {
      this.end(entry.socket);
      return;
    }
    entry.since = this.now();
    entry.readMark = bytesRead(entry.socket);
    const sent = taken(entry.socket) - entry.sentFrom;
    entry.tail = sent > SMALL_ANSWER ? sent : 0;
    // Node's idle time-out would close it before the client has what the system holds.
    if (entry.tail > 0) entry.socket.setTimeout(0);
    this.waiting.delete(entry.socket);
    this.waiting.set(entry.socket, entry);
  }

  /**
   * Its connection ends with `req`'s answer: nothing behind it runs (an
   * event stream's, with `stream`). Again: nothing.
   * @param {Request} req
   * @param {boolean} [stream]
   */
  endWith(req, stream = false) {
    const entry = this.open.get(req.socket);
    if (!entry || entry.last !== null) return;
    entry.last = req;
    entry.stream = stream;
  }

  /**
   * Bytes that are no request came on a connection: it ends once the
   * answers still to come have gone (a request whose body they cut gets
   * 400 in its turn). Whether there are any (else nothing is done).
   * @param {Socket} socket
   */
  breakOff(socket) {
    const entry = this.open.get(socket);
    if (!entry || entry.requests.length === 0) return false;
    entry.broken = true;
    this.endBroken(entry);
    return true;
  }

  /** @param {Connection} entry */
  endBroken(entry) {
    const { requests, socket } = entry;
    if (requests.length === 0) {
      this.end(socket);
    } else if (requests.length === 1 && !requests[0].req.complete) {
      // Its body never comes whole, and nothing of it was answered or written.
      this.end(socket, requests[0].res.headersSent ? undefined : BAD_REQUEST);
    }
  }

  /**
   * Whether `req` is still the only request of its connection.
   * @param {Request} req
   */
  alone(req) {
    const entry = this.open.get(req.socket);
    return !!entry && entry.requests.length === 1 && entry.requests[0].req === req;
  }

  // Ends the connections past their time-outs. Run once the loop has taken
  // the I/O that waited (start()): after the worker itself stood still on a
  // loaded machine, what its clients sent or took meanwhile counts for them.
  check() {
    const now = this.now();
    for (const entry of [...this.open.values()]) this.checkOne(entry, now);
  }

  /**
   * A connection being served: its last request's body, then its answers.
   * @param {Connection} entry
   * @param {number} now
   */
  checkOne(entry, now) {
    const { socket } = entry;
    if (socket.destroyed) {
      this.release(socket);
      return;
    }
    const read = bytesRead(socket);
    if (entry.requests.length === 0) {
      this.checkWaiting(entry, now, read);
      return;
    }
    if (read !== entry.lastRead) {
      entry.lastRead = read;
      entry.lastReadAt = now;
    }
    const last = entry.requests[entry.requests.length - 1];
    // A body's time runs once the answers before it have gone (they are bounded on their own).
    if (entry.requests.length > 1 || last.req.complete) {
      entry.windowFrom = now;
      entry.windowMark = read;
      entry.lastReadAt = now;
    } else {
      const slow = this.bodyTooSlow(entry, now, read);
      if (slow) {
        this.timeOut(entry, 'body', last.res.headersSent ? undefined : slow);
        return;
      }
    }
    this.noteMove(entry, now);
    if (now - entry.movedAt >= this.answerMs + this.draining(entry.step, 1)) this.timeOut(entry, 'answer');
  }

  /**
   * What the system has taken of a served connection's answers since the last look.
   * @param {Connection} entry
   * @param {number} now
   */
  noteMove(entry, now) {
    const { socket } = entry;
    const sent = taken(socket);
    if (sent !== entry.taken) {
      entry.step = sent - entry.taken;
      entry.taken = sent;
      entry.movedAt = now;
      if (entry.firstTakeAt === null) entry.firstTakeAt = now;
      else if (entry.fill !== null) entry.read = true;
    } else if (socket.writableLength === 0) {
      entry.step = 0;
      entry.movedAt = now;
    }
    if (entry.fill === null && entry.firstTakeAt !== null && now - entry.firstTakeAt >= this.fillMs) entry.fill = sent;
  }

  /**
   * The time a client moving at the slowest rate counted takes to read what
   * the system holds of `bytes` sent, at most `holds` times its send buffer's hold.
   * @param {number} bytes
   * @param {number} holds
   */
  draining(bytes, holds) {
    return (Math.min(bytes, holds * this.sendHold) * 1000) / this.answerMinRate;
  }

  /**
   * A connection with no request being served: its next head, or nothing.
   * @param {Connection} entry
   * @param {number} now
   * @param {number} read
   */
  checkWaiting(entry, now, read) {
    if (read !== entry.readMark) {
      entry.readMark = read;
      entry.since = now;
      if (entry.headFrom === null) entry.headFrom = now;
    }
    if (entry.headFrom !== null && now - entry.headFrom >= this.headMs) {
      this.timeOut(entry, 'head', TIMED_OUT);
    } else if (now - entry.since >= this.waitingMs + this.draining(entry.tail, 4)) {
      this.timeOut(entry, 'waiting');
    }
  }

  /**
   * The answer to a body under way that has paused for its idle time, or
   * came slower than its rate over its last window (a new window begins
   * then); null while it comes.
   * @param {Connection} entry
   * @param {number} now
   * @param {number} read
   */
  bodyTooSlow(entry, now, read) {
    if (now - entry.lastReadAt >= this.bodyIdleMs) {
      return rawAnswer('408 Request Timeout', `nothing of the request came for ${Math.round(this.bodyIdleMs / 1000)} s`);
    }
    const elapsed = now - entry.windowFrom;
    if (elapsed < this.bodyWindowMs) return null;
    const rate = ((read - entry.windowMark) * 1000) / elapsed;
    if (rate < this.bodyMinRate) {
      const kib = (/** @type {number} */ n) => String(Math.floor((n / 1024) * 10) / 10);
      return rawAnswer('408 Request Timeout', `too slow: ${kib(rate)} KiB/s, at least ${kib(this.bodyMinRate)}`);
    }
    entry.windowFrom = now;
    entry.windowMark = read;
    return null;
  }

  /**
   * @param {Connection} entry
   * @param {'waiting' | 'head' | 'body' | 'answer'} rule
   * @param {string} [answer]
   */
  timeOut(entry, rule, answer) {
    this.ended[rule] += 1;
    this.end(entry.socket, answer);
  }

  /**
   * How long the system has taken none of a served connection's answer,
   * and whether its client has begun to read it: the system took more once
   * the time of its first take (its buffers filling) had passed. Null while
   * nothing of it is written (the device is still asked).
   * @param {Socket} socket
   * @returns {{ stillMs: number, read: boolean } | null}
   */
  progress(socket) {
    const entry = this.open.get(socket);
    if (!entry || entry.requests.length === 0) return null;
    const now = this.now();
    this.noteMove(entry, now);
    if (entry.firstTakeAt === null) return null;
    return { stillMs: now - entry.movedAt, read: entry.read };
  }

  /**
   * Ends a connection whose answer stands still to make room for others'.
   * @param {Socket} socket
   */
  crowdOut(socket) {
    if (!this.open.has(socket)) return;
    this.ended.crowded += 1;
    this.release(socket);
    // Reset: what the system holds of the answer goes at once (a close
    // would wait behind it for a client that reads nothing).
    socket.resetAndDestroy();
  }

  // The counts the server reports.
  stats() {
    return { connections: this.open.size, waiting: this.waiting.size, ended: { ...this.ended } };
  }
}

export { Connections, LIMIT, BODY_IDLE_MS, BODY_WINDOW_MS, BODY_MIN_RATE, ANSWER_MS, ANSWER_MIN_RATE, TIMED_OUT };
