// Errors of the web server: the shape of every error answer (the device's
// own error frame, {"error":[{"code","message"}]}), the HTTP status of each
// of the device's error codes, and the log of socket errors.

/**
 * @typedef {import('../../app/types.js').ErrorEntry} ErrorEntry
 * @typedef {import('../../app/types.js').ErrorFrame} ErrorFrame
 * @typedef {import('node:events').EventEmitter & { remoteAddress?: string, remotePort?: number }} Watched
 */

// The device's error codes, each with the HTTP status of a request the
// device (or the server's check of the tree, with the device's code and
// message) refused with it.
const DEVICE_STATUS = new Map([
  ['E10', 400], // a keyword missing or not allowed
  ['E11', 400], // an operation the device does not have
  ['E12', 404], // a path the tree does not have
  ['E13', 400], // an index or a value refused
]);
// A refusal without one of those codes (a check of the server's own).
const REFUSED_STATUS = 400;
// The device refused a line the server wrote itself (QVP: the log and
// action calls): the device's fault as the client sees it, whatever its code.
const LINE_REFUSED_STATUS = 502;
// The code of a path the tree does not have.
const PATH_ERROR = 'E12';

/**
 * An error frame of one entry.
 * @param {string} message
 * @param {string} [code]
 * @returns {ErrorFrame}
 */
function errorFrame(message, code = '') {
  return { error: [{ code, message }] };
}

// A request refused or failed with an HTTP status: its answer is `frame`
// (an error frame of the message and code unless given), with `headers`.
class HttpError extends Error {
  /**
   * @param {number} status
   * @param {string} message
   * @param {{ [name: string]: string } | null} [headers]
   * @param {{ code?: string, frame?: ErrorFrame }} [more]
   */
  constructor(status, message, headers = null, { code = '', frame } = {}) {
    super(message);
    this.status = status;
    this.headers = headers;
    this.code = code;
    this.frame = frame || errorFrame(message, code);
  }
}

// A request the device or the bridge refused: its answer is `frame`.
class BridgeError extends HttpError {
  /**
   * @param {number} status
   * @param {ErrorFrame} frame
   */
  constructor(status, frame) {
    super(status, frame && frame.error && frame.error[0] ? frame.error[0].message : 'bridge error', null, { frame });
  }
}

/**
 * The HTTP status of a request refused with the device's `code`.
 * @param {string | undefined} code
 */
function deviceStatus(code) {
  return (code !== undefined && DEVICE_STATUS.get(code)) || REFUSED_STATUS;
}

/**
 * The device's refusal of a request: its error entries, the status of the first one's code.
 * @param {ErrorEntry[]} errors
 */
function deviceRefusal(errors) {
  return new BridgeError(deviceStatus(errors[0] && errors[0].code), { error: errors });
}

/**
 * The device's refusal (an error line such as "E12") of a line the server wrote.
 * @param {string} code
 */
function lineRefusal(code) {
  return new HttpError(LINE_REFUSED_STATUS, `device refused (${code})`, null, { code });
}

/**
 * The system's code of an error ("EADDRINUSE", "ENOENT"), else its message.
 * @param {unknown} error
 * @returns {string}
 */
function errorCode(error) {
  if (error && typeof error === 'object') {
    const { code, message } = /** @type {{ code?: unknown, message?: unknown }} */ (error);
    if (typeof code === 'string') return code;
    if (typeof message === 'string') return message;
  }
  return String(error);
}

// Lines of one kind are logged at most this often (a page may make many).
const LOG_EVERY_MS = 10000;

/**
 * A logger of one kind of line, at most one every LOG_EVERY_MS; the next
 * one logged tells how many were left out since the last.
 * @param {() => number} now
 * @param {(line: string) => void} log
 * @returns {(line: string) => void}
 */
function rarely(now, log) {
  let loggedAt = -Infinity;
  let unlogged = 0;
  return (line) => {
    if (now() - loggedAt < LOG_EVERY_MS) {
      unlogged += 1;
      return;
    }
    log(unlogged > 0 ? `${line} (${unlogged} more since the last such line)` : line);
    loggedAt = now();
    unlogged = 0;
  };
}

// Refusals of one kind are logged at most this often, with their count.
const REFUSALS_LOG_MS = 60 * 1000;

// The refusals of one kind (new connections, large reads, event streams):
// each counted, and logged with their count and the words of the last at
// most once every REFUSALS_LOG_MS; `say` logs those left once it has passed.
class Refusals {
  /**
   * @param {string} what what is refused, e.g. "new connection" (its plural adds an s)
   * @param {(line: string) => void} log
   * @param {() => number} now
   * @param {string} [done] what was done to them
   */
  constructor(what, log, now, done = 'refused (503)') {
    this.what = what;
    this.done = done;
    this.log = log;
    this.now = now;
    this.unsaid = 0;
    this.words = '';
    this.saidAt = -Infinity;
  }

  /** @param {string} words the refusal's, as its answer says them */
  add(words) {
    this.unsaid += 1;
    this.words = words;
    this.say();
  }

  say() {
    const now = this.now();
    if (this.unsaid === 0 || now - this.saidAt < REFUSALS_LOG_MS) return;
    const n = this.unsaid;
    const since = this.saidAt === -Infinity ? '' : ` in the last ${Math.round((now - this.saidAt) / 1000)} s`;
    this.log(`web server: ${n} ${this.what}${n === 1 ? '' : 's'} ${this.done}${since}, the last: ${this.words}`);
    this.unsaid = 0;
    this.saidAt = now;
  }
}

/**
 * Says, in the log, a connection that a listening server could not take
 * (the system refused its accept: no descriptor left, say), at most one
 * line every LOG_EVERY_MS; the server goes on.
 * @param {import('node:net').Server} server
 * @param {string} name which port, for the line
 * @param {(line: string) => void} log
 * @param {() => number} [now]
 */
function sayAcceptErrors(server, name, log, now = () => Date.now()) {
  const line = rarely(now, log);
  server.on('error', (error) => {
    const code = errorCode(error);
    line(`web server: ${name}: a connection could not be taken (${code}${code === 'EMFILE' || code === 'ENFILE'
      ? ': no descriptor left; the system reset it' : ''})`);
  });
}

// The errors of the server's sockets, in its log: a connection's first
// error, with what connection it was (one line per connection at most),
// and for each kind of connection at most one line every LOG_EVERY_MS (the
// next telling how many were left out). Every error is counted.
class SocketLog {
  /**
   * @param {(line: string) => void} log
   * @param {() => number} [now]
   */
  constructor(log, now = () => Date.now()) {
    this.log = log;
    this.now = now;
    /** @type {Map<string, (line: string) => void>} */
    this.kinds = new Map();
    // Connections that had an error, since the start.
    this.count = 0;
  }

  /**
   * Listens for the errors of `socket` (its one listener that logs them).
   * @param {Watched} socket
   * @param {string} kind what the connection is, e.g. "HTTP connection"
   * @param {string} [detail] which one, when its peer's address does not tell
   */
  watch(socket, kind, detail) {
    const which = detail !== undefined ? detail : peer(socket);
    let seen = false;
    socket.on('error', (error) => {
      if (seen) return;
      seen = true;
      this.count += 1;
      let line = this.kinds.get(kind);
      if (!line) {
        line = rarely(this.now, this.log);
        this.kinds.set(kind, line);
      }
      line(`web server: ${kind}${which ? ' ' + which : ''}: ${errorCode(error)}`);
    });
  }
}

/**
 * "from <address>:<port>" of a connection's peer, or "" before it is known.
 * @param {Watched} socket
 */
function peer(socket) {
  return socket.remotePort ? `from ${socket.remoteAddress}:${socket.remotePort}` : '';
}

export {
  HttpError, BridgeError, errorFrame, errorCode, deviceStatus, deviceRefusal, lineRefusal, rarely, sayAcceptErrors, SocketLog, Refusals,
  DEVICE_STATUS, PATH_ERROR, LINE_REFUSED_STATUS, LOG_EVERY_MS,
};
