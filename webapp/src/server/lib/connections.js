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
// not set on it.
//
// Progress is what the client has taken: what the system takes of an
// answer until it first holds some of it back is its buffers' fill and the
// client's window, taken whether the client reads or not, so an answer's
// stillness runs from its start until the system takes more after that.
//
// Places: a newcomer that finds every place taken waits in the lobby (its
// request read, nothing of it run), for placeWaitMs at most. Those whose
// request has been read take the places, in the order they came, and a
// place is given up for them at the next turn's check phase (what clients
// took meanwhile counts for them), in this order: a connection whose answer
// has stood still past answerStall, or that came longer ago than it and
// has asked nothing (a head that never ends too), the longest first; then
// one whose answer has been under way past answerLongMs (a client reading
// it slowly), the longest first; then one answered within its keep-alive,
// answered longest ago. An event stream, and a connection whose request
// waits for the device, for room or for its body, never give way. Those of
// the lobby that have asked nothing take only places free. A request whose
// answer is small (answerSmall) needs no place: it is served in the lobby
// too. A newcomer still waiting at the end of its wait is refused, 503 with
// what held the places; one that has sent only part of a head is answered
// 408, one that has sent nothing is closed.
//
// The lobby gives way as the places do, and never before a connection's
// own stall has passed (a newcomer's request may be on its way): with every
// seat taken, a newcomer takes the seat held longest past the stall by one
// that has asked nothing; else it waits at the lobby's door (as many again
// as its seats); else it takes the seat held longest past the stall (503 to
// one whose request was read); else it is refused. Every connection ended
// for another is answered or logged with its reason, and counted; the
// refusals and the closings are logged at most once a minute with their
// count. The places (and the lobby's seats) are fewer than the table's when
// the process's descriptors would not hold them (said once).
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
import { Refusals, SocketLog } from './errors.js';
import { LIMITS } from './limits.js';

/**
 * @typedef {import('node:net').Socket} Socket
 * @typedef {import('node:http').IncomingMessage} Request
 * @typedef {import('node:http').ServerResponse} Response
 * @typedef {object} Served a request of a connection
 * @property {Request} req
 * @property {Response} res
 * @property {() => void} run serves it (once)
 * @property {boolean} light its answer is small: it runs in the lobby too
 * @property {boolean} late read once the server was stopping (answered 503 at the turn that read it)
 * @typedef {object} Connection
 * @property {Socket} socket
 * @property {Served[]} requests answers not finished, in order; the first runs, the others wait for their turn
 * @property {number} since when it came, or its last answer went, or it last read while waiting
 * @property {number} cameAt when it came
 * @property {number | null} answeredAt when its last answer went (null before its first)
 * @property {number} readMark bytes read by then
 * @property {number} lastRead bytes read at the last check
 * @property {number} lastReadAt when they last grew
 * @property {number} windowFrom when the body's present window began
 * @property {number} windowMark bytes read by then
 * @property {number} taken bytes of its answers the system had taken at the last check
 * @property {number} step what the system took at the last check that saw it take some
 * @property {number} sentFrom bytes the system had taken when its present answers began
 * @property {number} tail what its last answers sent, while it waits
 * @property {number | null} headFrom when a check first saw bytes of its next head
 * @property {number} movedAt when its answers last moved, or had nothing waiting
 * @property {number | null} writtenFrom when its present answer's head was written (null before)
 * @property {boolean} filled the system has held back some of its present answer: what it takes from then is read
 * @property {boolean} seated it has a place (else it waits in the lobby)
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
const STALL_MS = LIMITS.answerStall;
const LONG_MS = LIMITS.answerLongMs;
const LOBBY = LIMITS.lobby;
const PLACE_WAIT_MS = LIMITS.placeWaitMs;
// An answer the system takes whole at once (its buffers are larger).
const SMALL_ANSWER = 64 << 10;
const CHECK_MS = 1000;
// A refused connection is kept this long at most for its client to read the
// refusal, and so many at once (those beyond are closed with it at once).
const REFUSED_LINGER_MS = 1000;
const REFUSED_LINGERING = 16;
// Descriptors a worker keeps for itself (its device connections, its
// channel, the files of its pages, the refused connections kept); a place
// may take two (its socket and a file it sends or stores), a seat of the
// lobby one and one at its door, and the lobby has as many seats as there
// are places.
const OWN_DESCRIPTORS = 64;
const CONNECTION_DESCRIPTORS = 2;
const LOBBY_DESCRIPTORS = 2;

/**
 * The process's limit of open descriptors (its soft limit, which Node
 * raises to the hard one at its start); Infinity when unknown.
 */
function descriptorLimit() {
  try {
    const line = fs.readFileSync('/proc/self/limits', 'utf8').split('\n').find((l) => l.startsWith('Max open files'));
    const soft = line ? Number(line.slice('Max open files'.length).trim().split(/\s+/)[0]) : NaN;
    if (soft > 0) return soft;
  } catch { /* not Linux's */ }
  return Infinity;
}

/**
 * The places a process whose descriptors are `descriptors` at most can
 * serve, at most `limit`; fewer are said.
 * @param {number} limit
 * @param {number} descriptors
 * @param {(line: string) => void} log
 */
function placesFor(limit, descriptors, log) {
  const places = Math.max(1, Math.min(limit, Math.floor((descriptors - OWN_DESCRIPTORS) / (CONNECTION_DESCRIPTORS + LOBBY_DESCRIPTORS))));
  if (places < limit) log(`web server: ${places} places for connections, not ${limit}: the process may open ${descriptors} descriptors`);
  return places;
}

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
 * @param {number} [retryMs] when to try again (none: not said)
 */
function rawAnswer(status, message, retryMs) {
  const body = JSON.stringify({ error: [{ code: '', message }] });
  const retry = retryMs === undefined ? '' : `Retry-After: ${Math.ceil(retryMs / 1000)}\r\n`;
  return `HTTP/1.1 ${status}\r\nConnection: close\r\n${retry}Content-Type: application/json\r\n`
    + `Content-Length: ${Buffer.byteLength(body)}\r\n\r\n${body}`;
}
const TIMED_OUT = rawAnswer('408 Request Timeout', 'the request took too long');
/**
 * The answer to a connection refused for want of a place.
 * @param {string} why
 * @param {number} stallMs
 */
function noPlace(why, stallMs) {
  return rawAnswer('503 Service Unavailable', `no place for a new connection${why}`, stallMs);
}
// How each rule's connections held their places, for the log.
const GIVEN = { evicted: 'asked nothing for', crowded: 'whose answer stood still for', outlasted: 'whose answer was under way for' };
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
 * @property {number} [lobby] newcomers waiting for a place at most
 * @property {number} [placeWaitMs] a newcomer waits this long at most for a place
 * @property {number} [waitingMs]
 * @property {number} [headMs]
 * @property {number} [bodyIdleMs]
 * @property {number} [bodyWindowMs]
 * @property {number} [bodyMinRate] bytes a second
 * @property {number} [answerMs]
 * @property {number} [answerMinRate] bytes a second
 * @property {number} [stallMs] a connection whose answer stood still this long gives way to a newcomer
 * @property {number} [idleMs] a connection answered within this long (its keep-alive) gives way after every other
 * @property {number} [longMs] one whose answer has been under way this long gives way, when none stood still
 * @property {number} [sendHold] bytes the system may hold before it takes more
 * @property {number} [descriptors] the process's limit of open descriptors (else read from the system)
 * @property {() => number} [now]
 * @property {(line: string) => void} [log] where the connections' errors and refusals go
 */

/** @type {Required<Omit<ConnectionOptions, 'sendHold' | 'descriptors'>> & Pick<ConnectionOptions, 'sendHold' | 'descriptors'>} */
const DEFAULTS = { limit: LIMIT, lobby: LOBBY, placeWaitMs: PLACE_WAIT_MS, waitingMs: WAITING_MS, headMs: HEAD_MS, bodyIdleMs: BODY_IDLE_MS,
  bodyWindowMs: BODY_WINDOW_MS, bodyMinRate: BODY_MIN_RATE, answerMs: ANSWER_MS, answerMinRate: ANSWER_MIN_RATE, stallMs: STALL_MS,
  idleMs: LIMITS.idleMs, longMs: LONG_MS, sendHold: undefined, descriptors: undefined, now: () => Date.now(), log: (line) => console.log(line) };

class Connections {
  /** @param {ConnectionOptions} [options] */
  constructor(options = {}) {
    const given = Object.fromEntries(Object.entries(options).filter(([, value]) => value !== undefined));
    const { limit, lobby, placeWaitMs, waitingMs, headMs, bodyIdleMs, bodyWindowMs, bodyMinRate, answerMs, answerMinRate, stallMs, idleMs, longMs,
      sendHold, descriptors, now, log } = { ...DEFAULTS, ...given };
    this.limit = placesFor(limit, descriptors === undefined ? descriptorLimit() : descriptors, log);
    this.lobbyLimit = Math.max(1, Math.min(lobby, this.limit));
    // Newcomers within their stall wait at the lobby's door past its seats, as many again.
    this.doorLimit = 2 * this.lobbyLimit;
    this.placeWaitMs = placeWaitMs;
    this.waitingMs = waitingMs;
    this.headMs = headMs;
    this.bodyIdleMs = bodyIdleMs;
    this.bodyWindowMs = bodyWindowMs;
    this.bodyMinRate = bodyMinRate;
    this.answerMs = answerMs;
    this.answerMinRate = answerMinRate;
    this.stallMs = stallMs;
    this.idleMs = idleMs;
    this.longMs = longMs;
    this.sendHold = sendHold === undefined ? sendBufferHold() : sendHold;
    this.now = now;
    this.log = log;
    this.socketLog = new SocketLog(log, now);
    /** @type {Map<Socket, Connection>} every connection, seated or in the lobby */
    this.open = new Map();
    // Those that have a place.
    this.seated = 0;
    /** @type {Map<Socket, Connection>} those waiting for a place, in the order they came */
    this.lobby = new Map();
    /** @type {Map<Socket, Connection>} those with no request being served, longest waiting first */
    this.waiting = new Map();
    /** @type {ReturnType<typeof setImmediate> | null} */
    this.settling = null;
    /** @type {ReturnType<typeof setInterval> | undefined} */
    this.timer = undefined;
    // Connections ended by each rule, since the start: for a newcomer's place
    // (or an answer's room) evicted (waiting for a request), crowded (its
    // answer still) and outlasted (its answer under way past longMs);
    // refused for want of a place, after their wait or with the lobby full.
    this.ended = { evicted: 0, refused: 0, waiting: 0, head: 0, body: 0, answer: 0, crowded: 0, outlasted: 0 };
    this.refusals = new Refusals('new connection', log, now);
    // Connections closed without a word for another's place or seat.
    this.closings = new Refusals('connection', log, now, 'closed for a newcomer');
    // Refused connections kept for their clients to read the refusal.
    this.lingering = 0;
    /** @type {(() => void) | null} While draining: called once no connection is left. */
    this.onDrained = null;
    /** @type {() => void} called at each check */
    this.onCheck = () => {};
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
    if (this.settling !== null) clearImmediate(this.settling);
    this.settling = null;
  }

  /**
   * Takes a new connection; false when it was closed at once. One that
   * comes while every place is taken waits in the lobby, its place settled
   * at the next turn's check phase (settle).
   * @param {Socket} socket
   */
  add(socket) {
    if (this.open.has(socket)) return true;
    if (socket.destroyed) return false;
    const now = this.now();
    /** @type {Connection} */
    const entry = { socket, requests: [], since: now, cameAt: now, answeredAt: null, readMark: bytesRead(socket), lastRead: 0, lastReadAt: now, windowFrom: now, windowMark: 0,
      taken: taken(socket), step: 0, sentFrom: 0, tail: 0, headFrom: null, movedAt: now, writtenFrom: null, filled: false, seated: false, last: null,
      stream: false, broken: false };
    this.open.set(socket, entry);
    this.waiting.set(socket, entry);
    socket.once('close', () => this.release(socket));
    this.socketLog.watch(socket, 'HTTP connection');
    socket.on('end', () => this.streamEnded(socket));
    if (this.lobby.size >= this.lobbyLimit && !this.makeSeat(now)) {
      this.refuse(entry, now, `: all ${this.limit} places and the lobby's ${this.lobbyLimit} seats and its door are taken, `
        + `each for less than ${this.stallMs / 1000} s`);
      return false;
    }
    if (this.seated < this.limit && this.lobby.size === 0) {
      this.seat(entry, now);
    } else {
      this.lobby.set(socket, entry);
      if (this.settling === null) this.settling = setImmediate(() => this.settle());
    }
    return true;
  }

  /**
   * A seat of the full lobby for a newcomer (whose request may be on its
   * way): the seat held longest past the stall by one that has asked
   * nothing (none, or a head that never ends); else one at the door; else
   * the seat held longest past the stall (one answered in the lobby, then
   * one whose request waits: 503); else, every seat and the door held
   * within the stall, the seat held longest by one that has asked nothing
   * (a crowd of fresh connections would else keep every newcomer out).
   * Whether the newcomer has one.
   * @param {number} now
   */
  makeSeat(now) {
    /** @type {(Connection | null)[]} the seat held longest of each kind: asked nothing, answered, asked (past the stall), asked nothing */
    const oldest = [null, null, null, null];
    for (const entry of this.lobby.values()) {
      const kind = this.seatKind(entry, now);
      if (kind < 0) continue;
      const held = oldest[kind];
      if (held === null || entry.cameAt < held.cameAt) oldest[kind] = entry;
    }
    const [unasked, answered, waiting, fresh] = oldest;
    if (unasked !== null) {
      this.giveUp(unasked, 'evicted', `one that asked nothing in ${this.secondsOf(now - unasked.cameAt)} s gave its seat in the lobby`);
      return true;
    }
    if (this.lobby.size < this.doorLimit) return true;
    if (answered !== null) {
      this.giveUp(answered, 'evicted', `one answered in the lobby ${this.secondsOf(now - answered.cameAt)} s ago gave its seat`);
      return true;
    }
    if (waiting !== null) {
      this.refuse(waiting, now, `: its seat in the lobby, held ${this.secondsOf(now - waiting.cameAt)} s, given to a newcomer`);
      return true;
    }
    if (fresh === null) return false;
    this.giveUp(fresh, 'evicted', `one that asked nothing in ${this.secondsOf(now - fresh.cameAt)} s gave its seat, every seat and the door taken`);
    return true;
  }

  /**
   * Which seats of the lobby give way first (makeSeat): 0 one past the
   * stall that asked nothing, 1 one answered in the lobby, 2 a request
   * waiting, 3 one within the stall that asked nothing; -1 none (being
   * served, answered within the stall, or a request within it).
   * @param {Connection} entry
   * @param {number} now
   */
  seatKind(entry, now) {
    if (this.lightRunning(entry)) return -1;
    const unasked = entry.requests.length === 0;
    if (now - entry.cameAt >= this.stallMs) {
      if (!unasked) return 2;
      return entry.answeredAt === null ? 0 : 1;
    }
    return unasked && entry.answeredAt === null ? 3 : -1;
  }

  /** @param {number} ms */
  secondsOf(ms) {
    return String(Math.round(ms / 100) / 10);
  }

  /**
   * Ends a connection for another's place or seat, counted under its rule
   * and logged with why (at most once a minute).
   * @param {Connection} entry
   * @param {'evicted' | 'crowded' | 'outlasted'} rule
   * @param {string} why
   */
  giveUp(entry, rule, why) {
    if (rule !== 'evicted') {
      this.crowdOut(entry.socket, rule, why);
      return;
    }
    this.closings.add(why);
    this.ended.evicted += 1;
    this.end(entry.socket);
  }

  /**
   * A connection takes its place; its request, if it came, runs.
   * @param {Connection} entry
   * @param {number} now
   */
  seat(entry, now) {
    this.lobby.delete(entry.socket);
    entry.seated = true;
    this.seated += 1;
    entry.since = now;
    if (entry.requests.length === 0) return;
    // Its time runs from its place.
    entry.lastReadAt = now;
    entry.windowFrom = now;
    entry.windowMark = bytesRead(entry.socket);
    this.startAnswer(entry, now);
    if (entry.last === null || entry.last === entry.requests[0].req) entry.requests[0].run();
  }

  // The lobby's newcomers, each in its turn: those past their wait are
  // refused; the others take the places free, then those given up for
  // them (givers), as many as there are.
  settle() {
    this.settling = null;
    if (this.lobby.size === 0) return;
    const now = this.now();
    for (const entry of [...this.lobby.values()]) {
      if (now - entry.cameAt < this.placeWaitMs || this.lightRunning(entry)) continue;
      if (entry.requests.length > 0) {
        this.refuse(entry, now, this.census());
      } else if (bytesRead(entry.socket) !== entry.readMark) {
        // A head that did not come whole within its wait: 408, as Node's own time-out says it.
        this.timeOut(entry, 'head', TIMED_OUT);
      } else {
        // Nothing asked: closed without a word, as an idle connection is.
        this.timeOut(entry, 'waiting');
      }
    }
    // Those whose request was read take the places, given up for them if
    // need be; the others (their request may be on its way) only places free.
    const waiting = [...this.lobby.values()];
    const asked = waiting.filter((entry) => entry.requests.length > 0 && !this.lightRunning(entry));
    let next = 0;
    while (next < asked.length && this.seated < this.limit) this.seat(asked[next++], now);
    if (next < asked.length) {
      for (const { entry, rule, ms } of this.givers(now, asked.length - next)) {
        this.giveUp(entry, rule, `a place ${GIVEN[rule]} ${this.secondsOf(ms)} s given to a newcomer that asked`);
        if (this.seated < this.limit) this.seat(asked[next++], now);
      }
    }
    for (const entry of waiting) {
      if (this.seated >= this.limit) break;
      if (this.lobby.has(entry.socket)) this.seat(entry, now);
    }
  }

  /**
   * The connections that give up their places for `count` newcomers, in
   * the order they do (the connections' rule in the table).
   * @param {number} now
   * @param {number} count
   * @returns {{ entry: Connection, rule: 'evicted' | 'crowded' | 'outlasted', ms: number }[]}
   */
  givers(now, count) {
    /** @typedef {{ entry: Connection, rule: 'evicted' | 'crowded' | 'outlasted', ms: number }} Giver */
    /** @type {Giver[]} */
    const still = [];
    /** @type {Giver[]} */
    const long = [];
    /** @type {Giver[]} */
    const idle = [];
    for (const entry of this.open.values()) {
      if (!entry.seated || entry.stream) continue;
      if (entry.requests.length === 0) {
        if (entry.answeredAt === null) {
          // One that came within the stall and asked nothing yet keeps its place: its request may be on its way.
          const ms = now - entry.cameAt;
          if (ms >= this.stallMs) still.push({ entry, rule: 'evicted', ms });
        } else {
          // Answered within its keep-alive (a page's next request may come): after every other.
          const ms = now - entry.answeredAt;
          (ms >= this.idleMs ? still : idle).push({ entry, rule: 'evicted', ms });
        }
        continue;
      }
      // One whose request waits for the device, for room or for its body: nothing of its client's to judge.
      if (!entry.requests[0].res.headersSent) continue;
      const ms = this.stillOf(entry, now);
      const underWay = this.writtenFor(entry, now);
      if (ms >= this.stallMs) still.push({ entry, rule: 'crowded', ms });
      else if (underWay !== null && underWay >= this.longMs) long.push({ entry, rule: 'outlasted', ms: underWay });
    }
    // Stable: of those alike, the one that came first.
    const sorted = (/** @type {Giver[]} */ list) => list.sort((x, y) => y.ms - x.ms);
    return [...sorted(still), ...sorted(long), ...sorted(idle)].slice(0, count);
  }

  /**
   * Whether a connection of the lobby is being served a small answer.
   * @param {Connection} entry
   */
  lightRunning(entry) {
    return entry.requests.length > 0 && entry.requests[0].light && entry.last === null;
  }

  // What holds the places when none is given up: the words of a refusal.
  census() {
    const counts = { reading: 0, waiting: 0, streams: 0, idle: 0 };
    for (const entry of this.open.values()) {
      if (!entry.seated) continue;
      if (entry.stream) counts.streams += 1;
      else if (entry.requests.length === 0) counts.idle += 1;
      else if (entry.requests[0].res.headersSent) counts.reading += 1;
      else counts.waiting += 1;
    }
    const parts = [];
    if (counts.reading) parts.push(`${counts.reading} answers being read, each under way for less than ${this.longMs / 1000} s`);
    if (counts.waiting) parts.push(`${counts.waiting} requests waiting for the device, for room or for their body`);
    if (counts.streams) parts.push(`${counts.streams} event streams`);
    if (counts.idle) parts.push(`${counts.idle} connections answered or opened within ${this.stallMs / 1000} s`);
    return ` within ${this.placeWaitMs / 1000} s: all ${this.limit} are held (${parts.join('; ')})`;
  }

  /**
   * Refuses a connection for want of a place: its answer, then its end
   * (its client may still be sending what it asks).
   * @param {Connection} entry
   * @param {number} now
   * @param {string} why the refusal's words after "no place for a new connection"
   */
  refuse(entry, now, why) {
    const { socket } = entry;
    this.ended.refused += 1;
    this.refusals.add(`no place for a new connection${why}`);
    this.release(socket);
    const first = entry.requests[0];
    if ((first && first.res.headersSent) || !socket.writable) {
      socket.destroy();
      return;
    }
    const refusal = noPlace(why, this.stallMs);
    if (this.lingering >= REFUSED_LINGERING) {
      socket.write(refusal);
      socket.destroy();
      return;
    }
    this.lingering += 1;
    socket.end(refusal);
    const timer = setTimeout(() => socket.destroy(), REFUSED_LINGER_MS);
    timer.unref();
    socket.once('close', () => {
      clearTimeout(timer);
      this.lingering -= 1;
    });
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
    this.lobby.delete(socket);
    const entry = this.open.get(socket);
    const released = this.open.delete(socket);
    if (entry && entry.seated) {
      entry.seated = false;
      this.seated -= 1;
      if (this.lobby.size > 0 && this.settling === null) this.settling = setImmediate(() => this.settle());
    }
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
        // Nothing of it was run: its request, if it came, is answered that the server stops.
        if (!entry.seated && !this.lightRunning(entry)) {
          this.end(entry.socket, entry.requests.length > 0 ? STOPPING : undefined);
          continue;
        }
      }
      if (this.open.size === 0) resolve();
    });
  }

  /**
   * Stopping, an answer's head is written: the last request read on its
   * connection is answered with its end (Connection: close), and nothing
   * more of the connection is read, so that no request read goes
   * unanswered; one with requests read behind it stays kept alive for them.
   * @param {Connection} entry
   * @param {Request} req
   * @param {Response} res
   */
  lastWhileStopping(entry, req, res) {
    const { requests } = entry;
    if (requests.length === 0 || requests[requests.length - 1].res !== res) return;
    res.shouldKeepAlive = false;
    // A body still to come is read (and dropped) for its answer to be read.
    if (req.complete) entry.socket.pause();
  }

  // Ends every connection left, with 503 where no answer has begun or a
  // next head has begun to come. The caller's bound is a timer, which runs
  // before the loop reads what came meanwhile: that is read first, and a
  // request read then is answered (503) before its connection ends, within
  // REFUSED_LINGER_MS.
  async endAll() {
    await new Promise((resolve) => setImmediate(resolve));
    /** @type {Promise<unknown>[]} */
    const answering = [];
    for (const entry of [...this.open.values()]) {
      const first = entry.requests[0];
      if (first && first.late && !first.res.headersSent) {
        answering.push(new Promise((resolve) => entry.socket.once('close', resolve)));
        continue;
      }
      const asking = first ? !first.res.headersSent : bytesRead(entry.socket) !== entry.readMark;
      this.end(entry.socket, asking ? STOPPING : undefined);
    }
    if (answering.length === 0) return;
    /** @type {ReturnType<typeof setTimeout> | undefined} */
    let timer;
    await Promise.race([Promise.all(answering), new Promise((resolve) => { timer = setTimeout(resolve, REFUSED_LINGER_MS); })]);
    clearTimeout(timer);
    for (const entry of [...this.open.values()]) this.end(entry.socket);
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
   * @param {boolean} [light] its answer is small (the connection need not have a place for it)
   */
  begin(req, res, run, light = false) {
    const socket = req.socket;
    const entry = this.open.get(socket);
    if (!entry) return;
    let ran = false;
    entry.requests.push({ req, res, light, late: this.onDrained !== null, run: () => {
      if (ran) return;
      ran = true;
      run();
    } });
    // A small read's wait as the server saw it, from its connection's coming (its first request) or its
    // head: said with its answer (Server-Timing), never measured on the client's clock.
    const waitFrom = entry.answeredAt === null && entry.requests.length === 1 ? entry.cameAt : this.now();
    // When its answer is first written: what it waited for before (the device, room) is not its client's time.
    const { writeHead } = res;
    if (typeof writeHead === 'function') {
      res.writeHead = /** @type {any} */ ((/** @type {any[]} */ ...args) => {
        const now = this.now();
        if (entry.requests[0] && entry.requests[0].res === res && entry.writtenFrom === null) entry.writtenFrom = now;
        if (light) res.setHeader('Server-Timing', `wait;dur=${Math.max(0, now - waitFrom)}`);
        if (this.onDrained) this.lastWhileStopping(entry, req, res);
        return writeHead.apply(res, /** @type {any} */ (args));
      });
    }
    this.waiting.delete(socket);
    const now = this.now();
    entry.lastRead = bytesRead(socket);
    entry.lastReadAt = now;
    entry.windowFrom = now;
    entry.windowMark = entry.lastRead;
    if (entry.requests.length === 1) this.startAnswer(entry, now);
    // A response closes once it has finished, or with its connection.
    res.once('close', () => this.answered(entry, req));
    if (entry.requests.length === 1 && entry.last === null && (entry.seated || light)) entry.requests[0].run();
    // Asked in the lobby: its place is settled at this turn's check phase.
    else if (!entry.seated && this.settling === null) this.settling = setImmediate(() => this.settle());
  }

  /**
   * The first of a connection's requests begins: its answer's progress counted afresh.
   * @param {Connection} entry
   * @param {number} now
   */
  startAnswer(entry, now) {
    entry.taken = taken(entry.socket);
    entry.sentFrom = entry.taken;
    entry.step = 0;
    entry.tail = 0;
    entry.headFrom = null;
    entry.movedAt = now;
    entry.writtenFrom = null;
    entry.filled = false;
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
    const [{ res }] = entry.requests.splice(at, 1);
    if (entry.last === req) {
      // What came behind it was not run.
      this.end(entry.socket);
      return;
    }
    if (!this.open.has(entry.socket)) return;
    if (entry.broken) this.endBroken(entry);
    if (entry.requests.length > 0) {
      if (at === 0) this.nextTurn(entry);
      return;
    }
    if (!this.open.has(entry.socket)) return;
    // Stopping: it ends, unless its answer went kept alive (under way as the
    // stop began): its client may send the next request at once, which is
    // answered (then it closes), as on an idle connection.
    if (this.onDrained && !res.shouldKeepAlive) {
      this.end(entry.socket);
      return;
    }
    entry.since = this.now();
    entry.answeredAt = entry.since;
    // Served in the lobby: its wait for a place begins anew, in its turn.
    if (!entry.seated) entry.cameAt = entry.since;
    entry.readMark = bytesRead(entry.socket);
    const sent = taken(entry.socket) - entry.sentFrom;
    entry.tail = sent > SMALL_ANSWER ? sent : 0;
    // Node's idle time-out would close it before the client has what the system holds.
    if (entry.tail > 0) entry.socket.setTimeout(0);
    this.waiting.delete(entry.socket);
    this.waiting.set(entry.socket, entry);
  }

  /**
   * The next request's turn on a connection whose answer went: it runs, in
   * a place or, its answer small, in the lobby.
   * @param {Connection} entry
   */
  nextTurn(entry) {
    if (entry.last !== null || !this.open.has(entry.socket) || !(entry.seated || entry.requests[0].light)) return;
    this.startAnswer(entry, this.now());
    entry.requests[0].run();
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
    this.settle();
    this.refusals.say();
    this.closings.say();
    this.onCheck();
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
    // In the lobby its wait is its bound (settle).
    if (!entry.seated) return;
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
   * What the system has taken of a served connection's answers since the
   * last look. What it takes until a look first finds some of the answer
   * held back is its buffers' fill and the client's window, which it takes
   * whether the client reads or not: no move.
   * @param {Connection} entry
   * @param {number} now
   */
  noteMove(entry, now) {
    const { socket } = entry;
    this.writtenFor(entry, now);
    const sent = taken(socket);
    if (socket.writableLength === 0) {
      // Nothing waits: the system has all that was written.
      entry.step = 0;
      entry.taken = sent;
      entry.movedAt = now;
      return;
    }
    if (sent !== entry.taken) {
      entry.step = sent - entry.taken;
      entry.taken = sent;
      if (entry.filled) entry.movedAt = now;
    }
    entry.filled = true;
  }

  /**
   * How long a served connection's answers have stood still: the system
   * has taken none of them while some waited to be taken (0 while nothing
   * waits: none is written yet, or the system has all of it).
   * @param {Connection} entry
   * @param {number} now
   */
  stillOf(entry, now) {
    this.noteMove(entry, now);
    return now - entry.movedAt;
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
   * How long the system has taken none of a served connection's answer
   * while some of it waited (stillOf); null for a connection not served.
   * @param {Socket} socket
   * @returns {number | null}
   */
  stillFor(socket) {
    const entry = this.open.get(socket);
    if (!entry || !entry.seated || entry.requests.length === 0) return null;
    return this.stillOf(entry, this.now());
  }

  /**
   * How long a served connection's answer has been under way (null for a
   * connection not served, or one whose answer has not begun).
   * @param {Socket} socket
   * @returns {number | null}
   */
  underWayFor(socket) {
    const entry = this.open.get(socket);
    if (!entry || !entry.seated) return null;
    return this.writtenFor(entry, this.now());
  }

  /**
   * How long a connection's present answer has been written, from its head
   * (or the first look that saw it written; null while none is): what it
   * waited for the device or for room is not its client's time.
   * @param {Connection} entry
   * @param {number} now
   */
  writtenFor(entry, now) {
    const first = entry.requests[0];
    if (!first || !first.res.headersSent) return null;
    if (entry.writtenFrom === null) entry.writtenFrom = now;
    return now - entry.writtenFrom;
  }

  /**
   * Ends a connection whose answer stands still (or has been under way
   * past longMs), for another's place or room.
   * @param {Socket} socket
   * @param {'crowded' | 'outlasted'} [rule]
   * @param {string} [why] for the log
   */
  crowdOut(socket, rule = /** @type {'crowded' | 'outlasted'} */ ('crowded'), why = `an answer ${rule === 'crowded' ? 'standing still' : 'long under way'} ended for another's room`) {
    if (!this.open.has(socket)) return;
    this.ended[rule] += 1;
    this.closings.add(why);
    this.release(socket);
    // Reset: what the system holds of the answer goes at once (a close
    // would wait behind it for a client that reads nothing).
    socket.resetAndDestroy();
  }

  // The counts the server reports.
  stats() {
    return { connections: this.open.size, seated: this.seated, lobby: this.lobby.size, waiting: this.waiting.size, ended: { ...this.ended } };
  }
}

export { Connections, descriptorLimit, placesFor, rawAnswer, OWN_DESCRIPTORS, REFUSED_LINGER_MS, LIMIT, BODY_IDLE_MS, BODY_WINDOW_MS, BODY_MIN_RATE, ANSWER_MS, ANSWER_MIN_RATE, TIMED_OUT };
