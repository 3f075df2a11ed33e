'use strict';
// The floor under the web API's rates: Node's own HTTP server in as many
// processes as the web server has workers, answering every request with a
// constant of the size of a leaf's answer, no work done.
//   node bare_http.js <processes>   prints the port it listens on
const cluster = require('cluster');
const http = require('http');

const processes = Math.max(1, Number(process.argv[2]) || 1);
const body = Buffer.from('{"path":"DeviceObject/system/@props/label","value":"Device label"}');

if (cluster.isPrimary) {
  cluster.schedulingPolicy = cluster.SCHED_NONE;
  let listening = 0;
  for (let i = 0; i < processes; i += 1) {
    cluster.fork().on('message', (port) => {
      listening += 1;
      if (listening === processes) console.log(port);
    });
  }
} else {
  const server = http.createServer((req, res) => {
    res.writeHead(200, { 'Content-Type': 'application/json', 'Content-Length': body.length });
    res.end(body);
  });
  server.listen(0, '127.0.0.1', () => process.send(server.address().port));
  // Ends with its primary.
  setInterval(() => { if (!process.connected) process.exit(0); }, 500);
}
