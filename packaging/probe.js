'use strict';
// Network probes of the installed package's check, on Debian's own Node.js:
//   node probe.js ports N            N distinct free ports of 127.0.0.1
//   node probe.js free PORT          exit 0 when PORT can be listened on
//   node probe.js qvp PORT SECONDS   asks SYrdy until the device answers SYrdy1
//   node probe.js get URL SECONDS    GET until an answer comes; exit 0 on 200
const http = require('http');
const net = require('net');

const [command, ...args] = process.argv.slice(2);
const AttemptMs = 250;
const MaxLine = 4096;

function listen(port) {
  return new Promise((resolve, reject) => {
    const server = net.createServer();
    server.once('error', reject);
    server.listen(port, '127.0.0.1', () => resolve(server));
  });
}

function untilDeadline(seconds, attempt) {
  const deadline = Date.now() + Number(seconds) * 1000;
  const again = () =>
    attempt().then(
      (done) => done || (Date.now() < deadline ? new Promise((r) => setTimeout(r, AttemptMs)).then(again) : false),
      () => (Date.now() < deadline ? new Promise((r) => setTimeout(r, AttemptMs)).then(again) : false),
    );
  return again();
}

function askReady(port) {
  return new Promise((resolve, reject) => {
    const socket = net.connect(Number(port), '127.0.0.1');
    let text = '';
    socket.setTimeout(5000, () => socket.destroy(new Error('no answer')));
    socket.on('connect', () => socket.write('SYrdy\n'));
    socket.on('data', (data) => {
      text += data.toString('latin1');
      const lines = text.split(/\r?\n/);
      if (lines.some((line) => line === 'SYrdy1')) {
        console.log('QVP 127.0.0.1:' + port + ': SYrdy1');
        socket.destroy();
        resolve(true);
      } else if (lines.some((line) => line.startsWith('SYrdy')) || text.length > MaxLine) {
        socket.destroy();
        resolve(false);
      }
    });
    socket.on('error', reject);
    socket.on('close', () => resolve(false));
  });
}

function get(url) {
  return new Promise((resolve, reject) => {
    const request = http.get(url, (response) => {
      let body = '';
      response.setEncoding('utf8');
      response.on('data', (chunk) => {
        if (body.length < MaxLine) body += chunk;
      });
      response.on('end', () => {
        console.log('GET ' + url + ': ' + response.statusCode + ' ' + body.trim());
        if (response.statusCode !== 200) process.exitCode = 1;
        resolve(true);
      });
    });
    request.setTimeout(5000, () => request.destroy(new Error('no answer')));
    request.on('error', reject);
  });
}

async function main() {
  switch (command) {
    case 'ports': {
      const servers = [];
      for (let i = 0; i < Number(args[0]); ++i) servers.push(await listen(0));
      console.log(servers.map((s) => s.address().port).join(' '));
      servers.forEach((s) => s.close());
      return true;
    }
    case 'free':
      return listen(Number(args[0])).then(
        (server) => (server.close(), true),
        () => false,
      );
    case 'qvp':
      return untilDeadline(args[1], () => askReady(args[0]));
    case 'get':
      return untilDeadline(args[1], () => get(args[0]));
    default:
      console.error('usage: probe.js ports N | free PORT | qvp PORT SECONDS | get URL SECONDS');
      return false;
  }
}

main().then((ok) => {
  if (!ok) process.exitCode = 1;
});
