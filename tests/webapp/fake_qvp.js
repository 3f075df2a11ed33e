'use strict';
// A line server on 127.0.0.1 standing in for the device's QVP port: it keeps
// every line received and hands each to `onLine(socket, line)` of a subclass.

const net = require('net');

class FakeQvpServer {
  constructor() {
    this.lines = [];
    this.sockets = new Set();
    this.server = net.createServer((socket) => {
      this.sockets.add(socket);
      socket.on('close', () => this.sockets.delete(socket));
      let buffer = '';
      socket.setEncoding('utf8');
      socket.on('error', () => {});
      socket.on('data', (chunk) => {
        buffer += chunk;
        let cut;
        while ((cut = buffer.indexOf('\n')) >= 0) {
          const line = buffer.slice(0, cut);
          buffer = buffer.slice(cut + 1);
          this.lines.push(line);
          this.onLine(socket, line);
        }
      });
    });
  }

  listen() {
    return new Promise((resolve) => this.server.listen(0, '127.0.0.1', () => resolve(this.server.address().port)));
  }

  // A change goes to every client, as the device sends it.
  broadcast(line) {
    for (const socket of this.sockets) socket.write(`${line}\n`);
  }

  stop() {
    return new Promise((resolve) => this.server.close(() => resolve()));
  }
}

module.exports = { FakeQvpServer };
