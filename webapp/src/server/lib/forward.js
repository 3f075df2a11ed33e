// The external QVJ port: each client gets its own connection to the
// device's internal QVJ port, at most `limit()` clients at a time (the
// device admits 10, some of them the web server's own). A client that has
// ended its stream holds no place: its device connection is ended too,
// after what it sent. With every place taken, a new client is judged once
// the ends already received are handled, and takes the place of the
// oldest one that has sent nothing yet and came less than SILENT_YIELD_MS
// ago (a browser's unused preconnection; a client that only listens keeps
// its place). A connection that opens like an HTTP request or carries a
// Host: header line (a web page's request sent to this port) is closed
// before anything it sent reaches the device. A reset of the device's
// connection (the device letting its client go) is passed on as a reset.

import net from 'node:net';
import { SocketLog, errorCode, rarely } from './errors.js';
import { listenedPort } from './options.js';
import { LIMITS } from './limits.js';

const HOST = '127.0.0.1';
// An HTTP request line: a method, one space, a path, "*" or an absolute URL.
const REQUEST_LINE = /^[A-Z]{1,16} (?:[/*]|[A-Za-z][A-Za-z0-9+.-]*:\/\/)/;
// What the start of a connection may be while it can still become one.
const REQUEST_LINE_START = /^[A-Z]{0,16}$|^[A-Z]{1,16} (?:[A-Za-z][A-Za-z0-9+.-]*(?::\/?)?)?$/;
const HOST_LINE = /\nhost:/i;
// What ends a QVJ frame.
const EOT = 0x04;
const HELD_LIMIT = LIMITS.qvjStartBytes;
// A browser drops a preconnection it has not used after about 10 s.
const SILENT_YIELD_MS = LIMITS.qvjSilentMs;

// Watches the bytes a client sends: 'pass' (send them on), 'hold' (the
// start of the connection may still be an HTTP request line: keep them until
// more come) or 'refuse'.
class ProtocolGuard {
  constructor() {
    this.start = '';
    this.decided = false;
    // The end of what came before, so that a line start is seen across chunks.
    this.tail = '\n';
  }

  /**
   * @param {Buffer} chunk
   * @returns {'pass' | 'hold' | 'refuse'}
   */
  push(chunk) {
    const text = chunk.toString('latin1');
    if (HOST_LINE.test(this.tail + text)) return 'refuse';
    this.tail = (this.tail + text).slice(-5);
    if (this.decided) return 'pass';
    this.start += text;
    if (REQUEST_LINE.test(this.start)) return 'refuse';
    // eslint-disable-next-line no-control-regex -- a QVJ frame ends with EOT (0x04)
    const line = this.start.split(/[\n\x04]/)[0];
    if (line.length < this.start.length || this.start.length >= HELD_LIMIT || !REQUEST_LINE_START.test(line)) {
      this.decided = true;
      this.start = '';
      return 'pass';
    }
    return 'hold';
  }
}

/**
 * Ends the oldest client that has sent nothing yet and came less than
 * SILENT_YIELD_MS before `now`, for a new one; whether one went.
 * @param {Set<net.Socket>} clients
 * @param {Map<net.Socket, number>} silent
 * @param {number} now
 */
function yieldSilent(clients, silent, now) {
  const oldest = [...silent].find(([, came]) => came > now - SILENT_YIELD_MS)?.[0];
  if (!oldest) return false;
  clients.delete(oldest);
  silent.delete(oldest);
  oldest.destroy();
  return true;
}

/**
 * Passes what a client sends on to its device connection once the guard
 * lets it, and what the device sends back. The device letting the client go
 * (its answers waited past the device's bound, say) resets the client's
 * connection, so that it learns at once that it was cut, as on the device's
 * own port: a reset that came while the device's connection was not read
 * (its client slower) reads as its end, and an end in the midst of a frame
 * is one too.
 * @param {net.Socket} client
 * @param {net.Socket} device
 * @param {{ spoke: () => void, refuse: () => void, ended: () => void, cut: () => void }} hooks
 */
function join(client, device, hooks) {
  const guard = new ProtocolGuard();
  /** @type {Buffer[]} */
  let held = [];
  let framed = true;
  const cut = () => {
    if (client.destroyed) return;
    hooks.cut();
    client.resetAndDestroy();
    device.destroy();
  };
  device.on('data', (chunk) => { framed = chunk[chunk.length - 1] === EOT; });
  device.on('end', () => {
    if (framed) client.end();
    else cut();
  });
  device.on('error', (/** @type {{ code?: string }} */ e) => { if (e.code === 'ECONNRESET') cut(); });
  client.on('data', (chunk) => {
    hooks.spoke();
    const verdict = guard.push(chunk);
    if (verdict === 'refuse') {
      hooks.refuse();
      return;
    }
    if (verdict === 'hold') {
      held.push(chunk);
      return;
    }
    const data = held.length > 0 ? Buffer.concat([...held, chunk]) : chunk;
    held = [];
    if (!device.write(data)) client.pause();
  });
  device.on('drain', () => client.resume());
  device.pipe(client, { end: false });
  client.on('end', () => {
    hooks.ended();
    device.end();
  });
}

/**
 * @typedef {object} ForwardOptions
 * @property {number} bridgePort the device's internal QVJ port
 * @property {() => number} [limit] the number of clients admitted now
 * @property {(line: string) => void} [log]
 * @property {string} [host]
 * @property {() => number} [now]
 */

/**
 * The external QVJ port's server (not listening yet), forwarding to the device's `bridgePort`.
 * @param {ForwardOptions} options
 * @returns {net.Server & { clients: Set<net.Socket> }}
 */
function forward({ bridgePort, limit = () => 9, log = console.log, host = HOST, now = () => Date.now() }) {
  /** @type {Set<net.Socket>} in the order they came */
  const clients = new Set();
  /** @type {Map<net.Socket, number>} the clients that have sent nothing yet, and when they came */
  const silent = new Map();
  const refusedLine = rarely(now, log);
  const refused = () => refusedLine(`web server: QVJ port ${listenedPort(server)}: closed a connection `
    + 'that sent an HTTP request (a web page may be trying to reach the device); nothing of it was run');
  const letGoLine = rarely(now, log);
  const letGo = () => letGoLine(`web server: QVJ port ${listenedPort(server)}: closed a connection `
    + 'that had sent nothing, for a new one (every place was taken)');
  const resetLine = rarely(now, log);
  const reset = (/** @type {string} */ peer) => resetLine(`web server: QVJ port ${listenedPort(server)}: the device reset the `
    + `connection of the client from ${peer} (see its error trace: it lets go of a client whose answers wait past its bound); `
    + 'the client\'s was reset too');
  const socketLog = new SocketLog(log, now);
  const server = net.createServer((client) => {
    // Clients that closed just before it came may not be handled yet: their
    // ends are read in this turn of the event loop, before its check phase.
    if (clients.size >= limit()) {
      client.once('error', () => client.destroy());
      setImmediate(() => admit(client));
    } else admit(client);
  });
  /** @param {net.Socket} client */
  const admit = (client) => {
    if (client.destroyed) return;
    if (clients.size >= limit() && yieldSilent(clients, silent, now())) letGo();
    if (clients.size >= limit()) {
      client.destroy();
      return;
    }
    clients.add(client);
    silent.set(client, now());
    const device = net.connect(bridgePort, host);
    socketLog.watch(client, 'QVJ client');
    socketLog.watch(device, 'device connection', `(for the QVJ client from ${client.remoteAddress}:${client.remotePort}) `
      + `to port ${bridgePort}`);
    const close = () => {
      clients.delete(client);
      silent.delete(client);
      client.destroy();
      device.destroy();
    };
    join(client, device, {
      spoke: () => silent.delete(client),
      refuse: () => {
        refused();
        close();
      },
      // Its end read: its place is free, the device gets the end after what it sent.
      ended: () => {
        clients.delete(client);
        silent.delete(client);
      },
      cut: () => {
        reset(`${client.remoteAddress}:${client.remotePort}`);
        clients.delete(client);
        silent.delete(client);
      },
    });
    for (const socket of [client, device]) {
      socket.on('error', close);
      socket.on('close', close);
    }
  };
  // Once it listens, an error of its own is one of an accepting (no descriptor left): it goes on.
  const failed = rarely(now, log);
  server.on('listening', () => server.on('error', (e) => failed(`web server: QVJ port ${listenedPort(server)}: `
    + errorCode(e))));
  return Object.assign(server, { clients });
}

export { forward, ProtocolGuard, REQUEST_LINE, SILENT_YIELD_MS };
