'use strict';
// A simulated day of one operator's pages against the web server, compressed
// into minutes: page visits (the page, the schema, its reads, a write or
// two), each re-subscribing its event stream (a new stream naming the one
// it replaces), reconnects (a stream dropped and opened anew), uploads and
// log exports with their downloads. Meanwhile a small GET is timed over and
// over on a connection of its own, and every few seconds the server's counts
// (the file it writes with DRX_WEB_STATS) and the RSS of its three processes
// are sampled.
//   node soak.js <http port> <stats file> <bundle folder> <visits> [tabs]
// Prints one JSON line a sample, then one line with the whole run.

const fs = require('fs');
const http = require('http');
const path = require('path');

const [port, statsFile, bundleDir] = [Number(process.argv[2]), process.argv[3], process.argv[4]];
const VISITS = Number(process.argv[5]) || 25000;
const TABS = Number(process.argv[6]) || 4;
const SAMPLE_MS = 5000;
const PROBE_MS = 20;
const LABEL = 'DeviceObject/system/@props/label';
const BRIGHT = 'DeviceObject/system/frontPanel/@props/lcdBrightness';
// What the pages read when they open, a few at a time.
const PAGES = [
  ['DeviceObject/system/@props', 'DeviceObject/system/frontPanel/@props', LABEL],
  ['DeviceObject/$input/@items/IN_1/status/@props', 'DeviceObject/$input/@items/IN_2/status/@props',
    'DeviceObject/$input/@items/IN_1/control/@props'],
  ['DeviceObject/$still/@items', 'DeviceObject/$still/library'],
  ['DeviceObject/$timer/@items/TIMER_1/control/@props', 'DeviceObject/$timer/@items/TIMER_2/control/@props'],
  ['DeviceObject/$output/@items/1/control/@props', 'DeviceObject/preconfig/stills'],
];
const PREFIXES = [['DeviceObject/system'], ['DeviceObject/$input'], ['DeviceObject/$still', 'DeviceObject/preconfig'],
  ['DeviceObject/$timer'], ['DeviceObject/$output']];

const totals = { requests: 0, failed: 0, streams: 0, reconnects: 0, uploads: 0, exports: 0, downloads: 0 };
/** @type {{ status: number, route: string }[]} */
const failures = [];

function request(agent, method, route, body, headers = {}) {
  return new Promise((resolve) => {
    const req = http.request({ host: '127.0.0.1', port, method, path: route, agent,
      headers: { Host: `127.0.0.1:${port}`, ...headers } }, (res) => {
      const chunks = [];
      res.on('data', (c) => chunks.push(c));
      res.on('end', () => {
        totals.requests += 1;
        if (res.statusCode >= 400) {
          totals.failed += 1;
          if (failures.length < 20) failures.push({ status: res.statusCode, route: route.slice(0, 80) });
        }
        resolve({ status: res.statusCode, body: Buffer.concat(chunks) });
      });
      res.on('error', () => resolve({ status: 0, body: Buffer.alloc(0) }));
    });
    req.on('error', () => {
      totals.requests += 1;
      totals.failed += 1;
      if (failures.length < 20) failures.push({ status: 0, route: route.slice(0, 80) });
      resolve({ status: 0, body: Buffer.alloc(0) });
    });
    if (body !== undefined) req.write(body);
    req.end();
  });
}

// An event stream on a connection of its own, as a page's: resolves with
// its id once the server said hello; `drop` ends it.
function stream(prefixes, after) {
  return new Promise((resolve) => {
    const query = prefixes.map((p) => 'path=' + encodeURIComponent(p)).join('&') + (after ? '&after=' + after : '');
    const req = http.get({ host: '127.0.0.1', port, path: '/api/events?' + query, agent: false,
      headers: { Host: `127.0.0.1:${port}` } }, (res) => {
      let text = '';
      const drop = () => req.destroy();
      res.on('data', (c) => {
        if (text === null) return;
        text += c;
        const m = /event: hello\ndata: (.*)\n/.exec(text);
        if (m) {
          text = null;
          totals.streams += 1;
          resolve({ id: JSON.parse(m[1]).id, drop });
        }
      });
      res.on('error', () => {});
      res.on('end', () => { if (text !== null) resolve({ id: null, drop }); });
    });
    req.on('error', () => resolve({ id: null, drop: () => {} }));
  });
}

async function visit(tab, n, state) {
  const pick = PAGES[n % PAGES.length];
  await request(tab, 'GET', '/');
  if (n % 10 === 0) await request(tab, 'GET', '/api/schema', undefined, { 'Accept-Encoding': 'gzip' });
  await Promise.all(pick.map((p) => request(tab, 'GET', '/api/get?path=' + encodeURIComponent(p))));
  // The page's stream replaces the last one (a reconnect now and then: the old one dropped first).
  const reconnect = n % 25 === 0;
  if (reconnect && state.stream) {
    state.stream.drop();
    state.stream = null;
    totals.reconnects += 1;
  }
  const next = await stream(PREFIXES[n % PREFIXES.length], state.stream ? state.stream.id : null);
  if (state.stream) state.stream.drop();
  state.stream = next;
  await request(tab, 'POST', '/api/replace', JSON.stringify({ path: BRIGHT, value: 40 + (n % 50) }),
    { 'Content-Type': 'application/json' });
  if (n % 200 === 0) await upload(tab, n);
  if (n % 2000 === 1000) await exportLogs(tab);
}

async function upload(tab, n) {
  const answer = await request(tab, 'POST', '/api/upload?kind=edid', Buffer.alloc(256, n % 256),
    { 'X-File-Name': `soak-${n}.bin` });
  if (answer.status !== 200) return;
  totals.uploads += 1;
  // The device's import removes its source: so does the soak.
  const stored = JSON.parse(answer.body.toString()).path;
  fs.rmSync(path.join(bundleDir, stored), { force: true });
}

async function exportLogs(tab) {
  const started = await request(tab, 'POST', '/api/logs/export');
  if (started.status !== 200) return;
  totals.exports += 1;
  for (let i = 0; i < 100; i += 1) {
    const logs = JSON.parse((await request(tab, 'GET', '/api/logs')).body.toString() || '{}');
    if (logs.statusName === 'FINISH' && logs.archives && logs.archives.length) {
      const got = await request(tab, 'GET', '/files/' + logs.archives[0].path);
      if (got.status === 200) totals.downloads += 1;
      return;
    }
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
}

// The small GET's latency, ms, on a kept connection of its own.
const probe = { agent: new http.Agent({ keepAlive: true, maxSockets: 1 }), window: [], all: [], running: true };
async function probing() {
  while (probe.running) {
    const started = process.hrtime.bigint();
    await request(probe.agent, 'GET', '/api/get?path=' + encodeURIComponent(LABEL));
    const ms = Number(process.hrtime.bigint() - started) / 1e6;
    probe.window.push(ms);
    probe.all.push(ms);
    await new Promise((resolve) => setTimeout(resolve, PROBE_MS));
  }
}

function p99(values) {
  if (values.length === 0) return 0;
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.min(sorted.length - 1, Math.floor(sorted.length * 0.99))];
}

function rssKb(pid) {
  try {
    const m = /VmRSS:\s+(\d+)/.exec(fs.readFileSync(`/proc/${pid}/status`, 'utf8'));
    return m ? Number(m[1]) : -1;
  } catch {
    return -1;
  }
}

function readStats() {
  try {
    return JSON.parse(fs.readFileSync(statsFile, 'utf8'));
  } catch {
    return null;
  }
}

// What the server holds: each worker's connections (those with a place, those waiting for a request, those in the
// lobby), streams, writes, answers (bytes, answers held, those waiting for room) and requests at the device; uploads
// being received in the primary and the bytes reserved for them.
function held(stats) {
  const each = (key) => stats.workers.map((w) => (w ? key(w) : -1));
  return {
    connections: each((w) => w.connections),
    seated: each((w) => w.seated),
    waiting: each((w) => w.waiting),
    lobby: each((w) => w.lobby),
    streams: each((w) => w.streams),
    writesBytes: each((w) => w.writesBytes),
    answersBytes: each((w) => w.answersBytes),
    answersHeld: each((w) => w.answers.answers),
    answersWaiting: each((w) => w.answersWaiting),
    deviceRequests: each((w) => w.deviceRequests),
    uploads: stats.uploads.receiving,
    uploadsBytes: stats.uploads.reservedBytes,
  };
}

function sample(started) {
  const stats = readStats();
  const pids = stats ? [stats.pid, ...stats.workers.map((w) => (w ? w.pid : 0))] : [];
  const line = { seconds: Math.round((Date.now() - started) / 1000), ...totals, p99Ms: Number(p99(probe.window).toFixed(2)),
    rssKb: pids.map(rssKb), held: stats ? held(stats) : null };
  probe.window = [];
  console.log(JSON.stringify(line));
  return line;
}

async function main() {
  const started = Date.now();
  // The start: the first counts every worker answered (one still starting has none).
  const first = await new Promise((resolve) => {
    const wait = () => {
      const stats = readStats();
      if (stats && stats.workers.every((w) => w)) resolve(held(stats));
      else setTimeout(wait, 100);
    };
    wait();
  });
  const samples = [];
  const timer = setInterval(() => samples.push(sample(started)), SAMPLE_MS);
  const probing_ = probing();
  let next = 0;
  await Promise.all(Array.from({ length: TABS }, async () => {
    // A browser's pool for one site: six connections, kept alive.
    const tab = new http.Agent({ keepAlive: true, maxSockets: 6 });
    const state = { stream: null };
    while (next < VISITS) await visit(tab, next++, state);
    if (state.stream) state.stream.drop();
    tab.destroy();
  }));
  probe.running = false;
  await probing_;
  probe.agent.destroy();
  clearInterval(timer);
  samples.push(sample(started));
  // Once every client has gone, what the server holds goes back to where it started.
  const end = Date.now() + 30000;
  let last = null;
  while (Date.now() < end) {
    const stats = readStats();
    last = stats ? held(stats) : null;
    if (last && JSON.stringify(last) === JSON.stringify(first) && stats.time > Date.now() - 1500) break;
    await new Promise((resolve) => setTimeout(resolve, 250));
  }
  console.log(JSON.stringify({ done: true, seconds: Math.round((Date.now() - started) / 1000), ...totals, failures,
    p99Ms: Number(p99(probe.all).toFixed(2)), windowsP99Ms: samples.map((s) => s.p99Ms), heldAtStart: first,
    heldAtEnd: last, rssKb: samples.map((s) => s.rssKb) }));
}

main().catch((e) => {
  console.error(e);
  process.exit(1);
});
