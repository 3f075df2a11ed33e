'use strict';
// A stand-in for the device's internal QVJ port: answers "get" and "replace"
// from a table of leaf values the way the device does (errors at once, leaf
// answers and echoes after), refuses what a test marks refused, and lets a
// test push changes and drop every connection.

const net = require('net');
const { FrameReader, encode } = require('../../webapp/dist/server/lib/frames');

class FakeBridge {
  constructor(values = {}) {
    this.values = new Map(Object.entries(values));
    this.readOnly = new Set();
    this.limits = new Map();
    this.clients = new Set();
    this.connections = 0;
    this.server = net.createServer((socket) => this.accept(socket));
  }

  listen(port = 0) {
    return new Promise((resolve) => this.server.listen(port, '127.0.0.1', () => {
      this.port = this.server.address().port;
      resolve(this.port);
    }));
  }

  accept(socket) {
    this.connections += 1;
    this.clients.add(socket);
    this.emitConnection && this.emitConnection();
    socket.on('close', () => this.clients.delete(socket));
    socket.on('error', () => {});
    const reader = new FrameReader((frame) => this.onFrame(socket, frame));
    socket.on('data', (chunk) => reader.push(chunk));
  }

  onFrame(socket, bytes) {
    let request;
    try {
      request = JSON.parse(bytes.toString());
    } catch (e) {
      socket.write(encode({ error: [{ code: '', message: 'Failed to parse JsonDocument' }] }));
      return;
    }
    const path = request.path;
    if (!this.values.has(path)) {
      const children = [...this.values.keys()].filter((p) => p.startsWith(path + '/'));
      if (request.op === 'get' && children.length > 0) {
        const value = {};
        for (const child of children) value[child.slice(path.length + 1)] = this.values.get(child);
        socket.write(encode({ path, value }));
        return;
      }
      socket.write(encode({ error: [{ code: 'E12', message: JSON.stringify(path.split('/').pop()) }] }));
      return;
    }
    if (request.op === 'get') {
      setImmediate(() => socket.write(encode({ path, value: this.values.get(path) })));
      return;
    }
    if (request.op === 'replace') {
      const limit = this.limits.get(path);
      if (limit && (request.value < limit[0] || request.value > limit[1])) {
        socket.write(encode({ error: [{ code: 'E13', message: `"${path.split('/').pop()}": value` }] }));
        return;
      }
      if (!this.readOnly.has(path)) this.values.set(path, request.value);
      setImmediate(() => this.broadcast({ path, value: this.values.get(path) }));
    }
  }

  // A change made on the device: sent to every client.
  change(path, value) {
    this.values.set(path, value);
    this.broadcast({ path, value });
  }

  broadcast(message) {
    for (const socket of this.clients) socket.write(encode(message));
  }

  // Drops every connection and stops accepting (the device going away).
  async stop() {
    for (const socket of this.clients) socket.destroy();
    await new Promise((resolve) => this.server.close(() => resolve()));
  }

  // Accepts again on the same port (the device back).
  restart() {
    this.server = net.createServer((socket) => this.accept(socket));
    return this.listen(this.port);
  }

  // Resolves at the next accepted connection.
  nextConnection() {
    return new Promise((resolve) => { this.emitConnection = () => { this.emitConnection = null; resolve(); }; });
  }
}

module.exports = { FakeBridge };
