// Who a client is. Every client connects from 127.0.0.1, so its address
// says nothing: the kernel's table of TCP sockets (/proc/net/tcp, tcp6)
// names the client end's user and socket, and the socket is found among
// the descriptors of the processes that user may look at (the server's own
// user's). A client is its process when found, else its user, else its
// address. Looked up only when the answers' room is contested, once a
// socket; the processes of the clients seen lately are looked at first.

import fs from 'node:fs';
import path from 'node:path';

const TABLES = ['/proc/net/tcp', '/proc/net/tcp6'];
const PROC = '/proc';
const LIKELY = 16;

/**
 * @typedef {import('node:net').Socket} Socket
 * @typedef {{ uid: number, inode: string }} Owner the client end's user and socket
 */

/**
 * The client ends of loopback TCP connections in the kernel's tables, by
 * "<its port>:<the server's port>".
 * @param {string[]} tables
 * @returns {Map<string, Owner>}
 */
function clientEnds(tables) {
  /** @type {Map<string, Owner>} */
  const ends = new Map();
  for (const table of tables) {
    let text;
    try {
      text = fs.readFileSync(table, 'latin1');
    } catch {
      continue;
    }
    for (const line of text.split('\n').slice(1)) {
      const fields = line.trim().split(/\s+/);
      if (fields.length < 10) continue;
      const port = (/** @type {string} */ field) => parseInt(field.slice(field.lastIndexOf(':') + 1), 16);
      ends.set(`${port(fields[1])}:${port(fields[2])}`, { uid: Number(fields[7]), inode: fields[9] });
    }
  }
  return ends;
}

/**
 * Adds to `found` the sockets of `inodes` that process `pid` holds.
 * @param {string} proc
 * @param {string} pid
 * @param {Set<string>} inodes
 * @param {Map<string, number>} found inode -> pid
 */
function lookIn(proc, pid, inodes, found) {
  const folder = path.join(proc, pid, 'fd');
  let fds;
  try {
    fds = fs.readdirSync(folder);
  } catch {
    return;
  }
  for (const fd of fds) {
    let target;
    try {
      target = fs.readlinkSync(path.join(folder, fd));
    } catch {
      continue;
    }
    const m = /^socket:\[(\d+)\]$/.exec(target);
    if (m && inodes.has(m[1]) && !found.has(m[1])) found.set(m[1], Number(pid));
  }
}

/**
 * The processes holding the sockets `inodes`: first among `likely` (the
 * clients seen before: a client's new connections are its own), then among
 * the processes of `uids` whose descriptors may be read.
 * @param {Set<string>} inodes
 * @param {Set<number>} uids
 * @param {Set<number>} likely
 * @param {string} proc
 * @returns {Map<string, number>} inode -> pid
 */
function holders(inodes, uids, likely, proc) {
  /** @type {Map<string, number>} */
  const found = new Map();
  for (const pid of likely) {
    if (found.size === inodes.size) return found;
    lookIn(proc, String(pid), inodes, found);
  }
  let pids;
  try {
    pids = fs.readdirSync(proc).filter((name) => /^\d+$/.test(name));
  } catch {
    return found;
  }
  for (const pid of pids) {
    if (found.size === inodes.size) break;
    if (likely.has(Number(pid))) continue;
    try {
      if (!uids.has(fs.statSync(path.join(proc, pid)).uid)) continue;
    } catch {
      continue;
    }
    lookIn(proc, pid, inodes, found);
  }
  return found;
}

class Peers {
  /** @param {{ tables?: string[], proc?: string }} [options] */
  constructor({ tables = TABLES, proc = PROC } = {}) {
    this.tables = tables;
    this.proc = proc;
    /** @type {WeakMap<Socket, string>} */
    this.known = new WeakMap();
    /** @type {Set<number>} the processes of the clients seen lately */
    this.likely = new Set();
  }

  /**
   * The peer of each of `sockets` (server ends). A look-up takes the
   * sockets of `open` not known yet too: one scan of a client's descriptors
   * (about 20 ms for 400) names all its connections, not one.
   * @param {Socket[]} sockets
   * @param {Iterable<Socket>} [open]
   * @returns {Map<Socket, string>}
   */
  of(sockets, open = []) {
    if (sockets.some((s) => !this.known.has(s))) {
      this.lookUp([...new Set([...sockets, ...open])].filter((s) => !this.known.has(s)));
    }
    return new Map(sockets.map((s) => [s, this.known.get(s) || `address ${s.remoteAddress}`]));
  }

  /** @param {Socket[]} sockets */
  lookUp(sockets) {
    const ends = clientEnds(this.tables);
    /** @type {Map<Socket, Owner>} */
    const owners = new Map();
    for (const socket of sockets) {
      const owner = ends.get(`${socket.remotePort}:${socket.localPort}`);
      if (owner) owners.set(socket, owner);
      else if (socket.remoteAddress) this.known.set(socket, `address ${socket.remoteAddress}`);
    }
    const inodes = new Set([...owners.values()].map((o) => o.inode));
    const pids = holders(inodes, new Set([...owners.values()].map((o) => o.uid)), this.likely, this.proc);
    for (const [socket, owner] of owners) {
      const pid = pids.get(owner.inode);
      if (pid !== undefined) {
        // Seen again: the latest of all.
        this.likely.delete(pid);
        this.likely.add(pid);
      }
      this.known.set(socket, pid === undefined ? `user ${owner.uid}` : `process ${pid}`);
    }
    // Bounded: the latest clients only.
    while (this.likely.size > LIKELY) this.likely.delete(/** @type {number} */ (this.likely.values().next().value));
  }
}

export { Peers, clientEnds };
