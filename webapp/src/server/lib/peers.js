// Who a client is. Every client connects from 127.0.0.1, so its address
// says nothing: the kernel's table of TCP sockets (/proc/net/tcp, tcp6)
// names the client end's user and socket, and the socket is found among
// the descriptors of the processes that user may look at (the server's own
// user's). A client is its process when found, else its user, else its
// address. Looked up only when the answers' room is contested, and at most
// once each LOOK_MS for sockets not known yet: until then one is "unknown".

import fs from 'node:fs';
import path from 'node:path';

const TABLES = ['/proc/net/tcp', '/proc/net/tcp6'];
const PROC = '/proc';
const LOOK_MS = 200;
const UNKNOWN = 'unknown';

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
 * The processes holding the sockets `inodes`, among those whose descriptors
 * may be read.
 * @param {Set<string>} inodes
 * @param {string} proc
 * @returns {Map<string, number>} inode -> pid
 */
function holders(inodes, proc) {
  /** @type {Map<string, number>} */
  const found = new Map();
  let pids;
  try {
    pids = fs.readdirSync(proc).filter((name) => /^\d+$/.test(name));
  } catch {
    return found;
  }
  for (const pid of pids) {
    if (found.size === inodes.size) break;
    const folder = path.join(proc, pid, 'fd');
    let fds;
    try {
      fds = fs.readdirSync(folder);
    } catch {
      continue;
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
  return found;
}

class Peers {
  /** @param {{ tables?: string[], proc?: string, now?: () => number }} [options] */
  constructor({ tables = TABLES, proc = PROC, now = () => Date.now() } = {}) {
    this.tables = tables;
    this.proc = proc;
    this.now = now;
    /** @type {WeakMap<Socket, string>} */
    this.known = new WeakMap();
    this.lookedAt = -Infinity;
  }

  /**
   * The peer of each of `sockets` (server ends).
   * @param {Socket[]} sockets
   * @returns {Map<Socket, string>}
   */
  of(sockets) {
    const unknown = sockets.filter((s) => !this.known.has(s));
    if (unknown.length > 0 && this.now() - this.lookedAt >= LOOK_MS) {
      this.lookedAt = this.now();
      this.lookUp(unknown);
    }
    return new Map(sockets.map((s) => [s, this.known.get(s) || UNKNOWN]));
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
    const pids = holders(new Set([...owners.values()].map((o) => o.inode)), this.proc);
    for (const [socket, owner] of owners) {
      const pid = pids.get(owner.inode);
      this.known.set(socket, pid === undefined ? `user ${owner.uid}` : `process ${pid}`);
    }
  }
}

export { Peers, clientEnds, LOOK_MS, UNKNOWN };
