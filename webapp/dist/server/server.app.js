'use strict';
// Web interface of the simulated device: serves a status page on the HTTP
// port, reading the device's values over the bridge (internal QVJ) port, and
// forwards QVJ connections accepted on the external QVJ port to the bridge.
// Node.js standard library only; ends when killed.

const http = require('http');
const net = require('net');

const HOST = '127.0.0.1';
const EOT = 0x04;

function parseArgs(argv) {
  const opts = {};
  for (const arg of argv) {
    const m = /^--([A-Z0-9_]+)=(\d+)$/.exec(arg);
    if (m) opts[m[1]] = Number(m[2]);
  }
  return opts;
}

const opts = parseArgs(process.argv.slice(2));
const httpPort = opts.HTTP_PORT || 3000;
const qvjPort = opts.QVJ_PORT;
const bridgePort = opts.BRIDGE_PORT || 10506;

const FIELDS = [
  ['label', 'DeviceObject/system/@props/label'],
  ['model', 'DeviceObject/system/@props/dev'],
  ['version', 'DeviceObject/system/version/cxp/@props/software'],
  ['ready', 'DeviceObject/system/@props/ready'],
];

// Sends one "get" per field on a fresh bridge connection and collects the
// value messages whose path matches; gives up after a short time.
function readStatus() {
  return new Promise((resolve) => {
    const result = {};
    const wanted = new Map(FIELDS.map(([key, path]) => [path, key]));
    let buffer = Buffer.alloc(0);
    const sock = net.connect(bridgePort, HOST);
    const finish = () => { sock.destroy(); resolve(result); };
    const timer = setTimeout(finish, 2000);
    sock.on('connect', () => {
      for (const [, path] of FIELDS) {
        sock.write(JSON.stringify({ op: 'get', path }));
        sock.write(Buffer.from([EOT]));
      }
    });
    sock.on('data', (chunk) => {
      buffer = Buffer.concat([buffer, chunk]);
      let end;
      while ((end = buffer.indexOf(EOT)) >= 0) {
        const frame = buffer.subarray(0, end).toString('utf8');
        buffer = buffer.subarray(end + 1);
        try {
          const msg = JSON.parse(frame);
          const key = msg && typeof msg.path === 'string' ? wanted.get(msg.path) : undefined;
          if (key !== undefined) result[key] = msg.value;
        } catch (e) { /* not a JSON frame: ignore */ }
      }
      if (Object.keys(result).length === FIELDS.length) { clearTimeout(timer); finish(); }
    });
    sock.on('error', () => { clearTimeout(timer); finish(); });
  });
}

function escapeHtml(value) {
  return String(value === undefined ? '' : value)
    .replace(/&/g, '&amp;').replace(/</g, '&lt;').replace(/>/g, '&gt;').replace(/"/g, '&quot;');
}

const server = http.createServer(async (req, res) => {
  const status = await readStatus();
  if (req.url === '/status.json') {
    res.writeHead(200, { 'Content-Type': 'application/json' });
    res.end(JSON.stringify(status));
    return;
  }
  const rows = FIELDS.map(([key]) =>
    `<tr><th>${key}</th><td id="${key}">${escapeHtml(status[key])}</td></tr>`).join('\n');
  res.writeHead(200, { 'Content-Type': 'text/html; charset=utf-8' });
  res.end(`<!DOCTYPE html>
<html><head><meta charset="utf-8"><title>${escapeHtml(status.label)}</title>
<meta http-equiv="refresh" content="5"></head>
<body><h1>${escapeHtml(status.label)}</h1><table>
${rows}
</table></body></html>
`);
});
server.listen(httpPort, HOST);

if (qvjPort) {
  net.createServer((client) => {
    const bridge = net.connect(bridgePort, HOST);
    client.pipe(bridge);
    bridge.pipe(client);
    const close = () => { client.destroy(); bridge.destroy(); };
    client.on('error', close);
    bridge.on('error', close);
    client.on('close', close);
    bridge.on('close', close);
  }).listen(qvjPort, HOST);
}
