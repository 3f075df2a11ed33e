'use strict';
// Clients for the web API figures, each in a process of its own so that the
// clients are not what is measured.
//   node api_clients.js rate <http|node-http|qvj> <port> <clients> <seconds> <path>
//     requests a second, all clients together: each client reads `path` one
//     request after the other (HTTP/1.1 keep-alive on a raw socket, or with
//     Node's HTTP client, or QVJ frames).
//   node api_clients.js latency <http port> <seconds> <path>
//     milliseconds of each read of `path`, one after the other: p50 p99 max.
//   node api_clients.js loop <http|qvj> <port> <path>
//     reads `path` over and over until killed (the load beside a measure).

const { fork } = require('child_process');
const http = require('http');
const net = require('net');

// An HTTP/1.1 client on one kept-alive connection, as lean as the QVJ one:
// the request's bytes written, the answer's end found from its length.
function rawHttpReader(port) {
  const socket = net.connect(port, '127.0.0.1');
  socket.setNoDelay(true);
  let waiting = null;
  let buffer = '';
  socket.on('data', (chunk) => {
    buffer += chunk.toString('latin1');
    for (;;) {
      const head = buffer.indexOf('\r\n\r\n');
      if (head < 0) return;
      const length = /\r\ncontent-length: *(\d+)/i.exec(buffer.slice(0, head));
      const end = head + 4 + (length ? Number(length[1]) : 0);
      if (buffer.length < end) return;
      const status = Number(buffer.slice(9, 12));
      buffer = buffer.slice(end);
      const done = waiting;
      waiting = null;
      if (done) done(status);
    }
  });
  const ready = new Promise((resolve) => socket.once('connect', resolve));
  return async (path) => {
    await ready;
    return new Promise((resolve) => {
      waiting = resolve;
      socket.write(`GET /api/get?path=${encodeURIComponent(path)} HTTP/1.1\r\nHost: 127.0.0.1:${port}\r\n\r\n`);
    });
  };
}

// Node's own HTTP client (as heavy as a browser's, per request).
function httpReader(port) {
  const agent = new http.Agent({ keepAlive: true, maxSockets: 1 });
  return (path) => new Promise((resolve) => {
    const req = http.get({ host: '127.0.0.1', port, path: '/api/get?path=' + encodeURIComponent(path), agent,
      headers: { Host: `127.0.0.1:${port}` } }, (res) => {
      res.resume();
      res.on('end', () => resolve(res.statusCode));
    });
    req.on('error', () => resolve(0));
  });
}

// A QVJ client: a read is answered by the next frame's end (nothing else is
// sent to it while the figures are taken: no changes are made meanwhile).
function qvjReader(port) {
  const socket = net.connect(port, '127.0.0.1');
  socket.setNoDelay(true);
  let waiting = null;
  socket.on('data', (chunk) => {
    if (waiting && chunk.indexOf(4) >= 0) {
      const done = waiting;
      waiting = null;
      done(200);
    }
  });
  const ready = new Promise((resolve) => socket.once('connect', resolve));
  return async (path) => {
    await ready;
    return new Promise((resolve) => {
      waiting = resolve;
      socket.write(JSON.stringify({ op: 'get', path }) + '\x04');
    });
  };
}

async function one(kind, port, seconds, path) {
  const read = kind === 'http' ? rawHttpReader(port) : kind === 'node-http' ? httpReader(port) : qvjReader(port);
  await read(path);
  let count = 0;
  let errors = 0;
  const end = Date.now() + seconds * 1000;
  while (Date.now() < end) {
    if ((await read(path)) === 200) count += 1;
    else errors += 1;
  }
  return { count, errors };
}

async function main() {
  const [mode, ...args] = process.argv.slice(2);
  if (mode === 'one') {
    const [kind, port, seconds, path] = args;
    process.send(await one(kind, Number(port), Number(seconds), path));
    process.exit(0);
  }
  if (mode === 'rate') {
    const [kind, port, clients, seconds, path] = args;
    const results = await Promise.all([...Array(Number(clients))].map(() => new Promise((resolve) => {
      const child = fork(__filename, ['one', kind, port, seconds, path]);
      child.on('message', resolve);
    })));
    const count = results.reduce((n, r) => n + r.count, 0);
    const errors = results.reduce((n, r) => n + r.errors, 0);
    console.log(JSON.stringify({ rate: Math.round(count / Number(seconds)), errors }));
    return;
  }
  if (mode === 'latency') {
    const [port, seconds, path] = args;
    const read = httpReader(Number(port));
    const times = [];
    let errors = 0;
    const end = Date.now() + Number(seconds) * 1000;
    while (Date.now() < end) {
      const start = process.hrtime.bigint();
      if ((await read(path)) !== 200) errors += 1;
      times.push(Number(process.hrtime.bigint() - start) / 1e6);
      await new Promise((r) => setTimeout(r, 5));
    }
    times.sort((a, b) => a - b);
    const at = (p) => times[Math.min(times.length - 1, Math.floor(p * times.length))];
    console.log(JSON.stringify({ samples: times.length, p50: at(0.5), p99: at(0.99), max: times[times.length - 1], errors }));
    return;
  }
  if (mode === 'loop') {
    const [kind, port, path] = args;
    const read = kind === 'http' ? httpReader(Number(port)) : qvjReader(Number(port));
    for (;;) await read(path);
  }
  throw new Error('usage: api_clients.js rate|latency|loop ...');
}

main();
