// The HTTP connections a worker serves. Each is counted once and uncounted
// exactly once, however it leaves (closed, handed over, errored, timed out).
//
// Time-outs, checked once a second (the clock is injectable):
// - idle: a connection that sends nothing for IDLE_MS after it came or after
//   its last answer is closed;
// - head: a request's head must be complete within HEAD_MS of its first
//   bytes (408, closed);
// - body: a body must not pause for BODY_MS, nor come slower than
//   BODY_MIN_RATE bytes a second once BODY_MS have passed (408, closed);
// - answer: a connection whose answer its client takes no byte of for
//   ANSWER_MS is closed (an event stream too).
// Places: at most `limit` connections; when every place is taken, a new
// connection takes the place of the one that has waited longest for its next
// request (requests being served keep theirs), and is closed only when none
// waits.
//
// Errors: a connection's first one is logged (SocketLog), and its error
// listener stays for good: Node's server drops its own when it hands a
// connection over (a tunnel asked for), and an error after that would end
// the worker.
//
// Pipelining: the requests of a connection run one after the other, each
// once the answer before it has gone, so they are answered in order and a
// connection that ends with an answer (an event stream's, one whose body is
// not read, the last before bytes that are no request) never ran what came
// behind it.

import { SocketLog } from './errors.js';

/**
 * @typedef {import('node:net').Socket} Socket
 * @typedef {import('node:http').IncomingMessage} Request
 * @typedef {import('node:http').ServerResponse} Response
 * @typedef {object} Connection
 * @property {Socket} socket
 * @property {{ req: Request, res: Response, run: () => void }[]} requests answers not finished, in
 *   order; the first runs, the others wait for their turn
 * @property {number} since when it came, or when its last answer ended
 * @property {number} readMark bytes read by then
 * @property {number | null} headFrom when the first bytes of its next head were seen
 * @property {number} lastRead bytes read at the last check
 * @property {number} lastReadAt when they last grew
 * @property {number} bodyFrom when the request whose body comes was read
 * @property {number} bodyMark bytes read by then
 * @property {number} flushedAt when its answers last had nothing waiting, or last drained
 * @property {boolean} drained a 'drain' since the last check
 * @property {Request | null} last the request it ends with: nothing behind it runs
 * @property {boolean} stream the last is an event stream's
 * @property {boolean} broken bytes that are no request came after the last
 */

const LIMIT = 512;
const IDLE_MS = 5000;
const HEAD_MS = 10000;
const BODY_MS = 30000;
const BODY_MIN_RATE = 16 << 10;
const ANSWER_MS = 30000;
const CHECK_MS = 1000;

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
 * @typedef {object} ConnectionOptions
 * @property {number} [limit]
 * @property {number} [idleMs]
 * @property {number} [headMs]
 * @property {number} [bodyMs]
 * @property {number} [bodyMinRate] bytes a second
 * @property {number} [answerMs]
 * @property {() => number} [now]
 * @property {(line: string) => void} [log] where the connections' errors go
 */

class Connections {
  /** @param {ConnectionOptions} [options] */
  constructor({ limit = LIMIT, idleMs = IDLE_MS, headMs = HEAD_MS, bodyMs = BODY_MS, bodyMinRate = BODY_MIN_RATE,
    answerMs = ANSWER_MS, now = () => Date.now(), log = console.log } = {}) {
    this.limit = limit;
    this.idleMs = idleMs;
    this.headMs = headMs;
    this.bodyMs = bodyMs;
    this.bodyMinRate = bodyMinRate;
    this.answerMs = answerMs;
    this.now = now;
    this.socketLog = new SocketLog(log, now);
    /** @type {Map<Socket, Connection>} */
    this.open = new Map();
    /** @type {Map<Socket, Connection>} those with no request being served, longest waiting first */
    this.waiting = new Map();
    /** @type {ReturnType<typeof setInterval> | undefined} */
    this.timer = undefined;
    // Connections ended by each rule, since the start.
    this.ended = { evicted: 0, refused: 0, idle: 0, head: 0, body: 0, answer: 0 };
    /** @type {(() => void) | null} While draining: called once no connection is left. */
    this.onDrained = null;
  }

  get count() {
    return this.open.size;
  }

  start(everyMs = CHECK_MS) {
    clearInterval(this.timer);
    this.timer = setInterval(() => this.check(), everyMs);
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
    if (this.onDrained) {
      socket.destroy();
      return false;
    }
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
    const read = bytesRead(socket);
    /** @type {Connection} */
    const entry = { socket, requests: [], since: now, readMark: read, headFrom: null, lastRead: read, lastReadAt: now,
      bodyFrom: now, bodyMark: read, flushedAt: now, drained: false, last: null, stream: false, broken: false };
    this.open.set(socket, entry);
    this.waiting.set(socket, entry);
    socket.once('close', () => this.release(socket));
    this.socketLog.watch(socket, 'HTTP connection');
    socket.on('drain', () => { entry.drained = true; });
    // A client that ends its side still gets its answers, but an event
    // stream under way has no end of its own: its connection goes now.
    socket.on('end', () => {
      const first = entry.requests[0];
      if (entry.stream && first && first.req === entry.last && first.res.headersSent && this.open.get(socket) === entry) {
        this.end(socket);
      }
    });
    return true;
  }

  /**
   * Uncounts a connection (it closed, or went to another process); again: nothing.
   * @param {Socket} socket
   */
  release(socket) {
    this.waiting.delete(socket);
    const released = this.open.delete(socket);
    if (this.onDrained && this.open.size === 0) this.onDrained();
    return released;
  }

  /**
   * Takes no new connection and ends each it has once the requests read on
   * it are answered (those answers say so); idle connections and event
   * streams (which have no end of their own) at once. Resolves when none is
   * left.
   * @returns {Promise<void>}
   */
  drain() {
    return new Promise((resolve) => {
      this.onDrained = resolve;
      for (const entry of [...this.open.values()]) {
        if (entry.requests.length === 0 || entry.stream) {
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
   * its connection ends with, nor on a connection closed or handed over
   * (Node's parser goes on with what it had read).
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
    entry.bodyFrom = now;
    entry.bodyMark = bytesRead(socket);
    entry.lastRead = entry.bodyMark;
    entry.lastReadAt = now;
    entry.headFrom = null;
    // A response closes once it has finished, or with its connection.
    res.once('close', () => this.answered(entry, req));
    if (entry.requests.length === 1 && entry.last === null) run();
  }

  /**
   * @param {Connection} entry
   * @param {Request} req
   */
  answered(entry, req) {
    const at = entry.requests.findIndex((r) => r.req === req);
    if (at < 0) return;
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
    entry.headFrom = null;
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

  // Ends the connections past their time-outs.
  check() {
    const now = this.now();
    for (const entry of [...this.open.values()]) this.checkOne(entry, now);
  }

  /**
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
    if (read !== entry.lastRead) {
      entry.lastRead = read;
      entry.lastReadAt = now;
    }
    if (entry.requests.length === 0) this.checkWaiting(entry, now, read);
    else this.checkServed(entry, now, read);
  }

  // One that waits for its next request: idle until its head begins.
  /**
   * @param {Connection} entry
   * @param {number} now
   * @param {number} read
   */
  checkWaiting(entry, now, read) {
    if (read === entry.readMark) {
      if (now - entry.since >= this.idleMs) this.timeOut(entry, 'idle');
      return;
    }
    if (entry.headFrom === null) entry.headFrom = now;
    if (now - entry.headFrom >= this.headMs) this.timeOut(entry, 'head', TIMED_OUT);
  }

  // One being served: its last request's body, then its answers.
  /**
   * @param {Connection} entry
   * @param {number} now
   * @param {number} read
   */
  checkServed(entry, now, read) {
    const { socket } = entry;
    const last = entry.requests[entry.requests.length - 1];
    // A body's time runs once the answers before it have gone (they are bounded on their own).
    if (entry.requests.length > 1) {
      entry.bodyFrom = now;
      entry.bodyMark = read;
      entry.lastReadAt = now;
    }
    if (!last.req.complete) {
      const elapsed = now - entry.bodyFrom;
      const slow = elapsed >= this.bodyMs && ((read - entry.bodyMark) * 1000) / elapsed < this.bodyMinRate;
      if (now - entry.lastReadAt >= this.bodyMs || slow) {
        this.timeOut(entry, 'body', last.res.headersSent ? undefined : TIMED_OUT);
        return;
      }
    }
    if (socket.writableLength === 0 || entry.drained) entry.flushedAt = now;
    entry.drained = false;
    if (now - entry.flushedAt >= this.answerMs) this.timeOut(entry, 'answer');
  }

  /**
   * @param {Connection} entry
   * @param {'idle' | 'head' | 'body' | 'answer'} rule
   * @param {string} [answer]
   */
  timeOut(entry, rule, answer) {
    this.ended[rule] += 1;
    this.end(entry.socket, answer);
  }

  // The counts the server reports.
  stats() {
    return { connections: this.open.size, waiting: this.waiting.size, ended: { ...this.ended } };
  }
}

export { Connections, LIMIT, IDLE_MS, HEAD_MS, BODY_MS, BODY_MIN_RATE, ANSWER_MS };
