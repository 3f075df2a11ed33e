'use strict';
// Log export and trace marking over the device's internal QVP port: the
// variables they use are not in the QVJ device tree. Only these calls exist;
// no client text ever reaches the QVP line.
//
//   GET  /api/logs          {"status","statusName","archives":[{"name","path","size","mtime"}]}
//   POST /api/logs/export   starts an export into the bundle's exports/logs/ folder
//   POST /api/logs/mark     adds the marker line to the device's information trace

const fs = require('fs');
const net = require('net');
const path = require('path');
const { HttpError, checkRequest, readBody } = require('./guard');
const { sendJson } = require('./files');

const HOST = '127.0.0.1';
const DEFAULT_QVP_PORT = 10500;
const ANSWER_TIMEOUT_MS = 5000;
// How long an export request waits for the device to take it up.
const EXPORT_START_MS = 5000;
// Archives land here, under the bundle folder, so /files/ serves them.
const EXPORT_FOLDER = 'exports/logs';
const STATUS_NAMES = ['NO_REQUEST', 'IN_TRANSITION', 'FINISH', 'ERROR_INVALID_PATH', 'ERROR_NO_FREE_SPACE',
  'ERROR_COPY'];
const ARCHIVE_NAME = /^TRV_BackupFile_[0-9]+_[0-9_]+\.zip$/;

// The QVP port from the session's settings.ini ("QVP_INT_PORT" outside any
// group, or in [General]); the device's default when absent.
function qvpPortFromSettings(file) {
  let text;
  try {
    text = fs.readFileSync(file, 'utf8');
  } catch (e) {
    return DEFAULT_QVP_PORT;
  }
  let group = '';
  for (const raw of text.split(/\r?\n/)) {
    const line = raw.trim();
    const section = /^\[(.*)\]$/.exec(line);
    if (section) {
      group = section[1];
      continue;
    }
    const m = /^QVP_INT_PORT\s*=\s*(\d+)$/.exec(line);
    if (m && (group === '' || group === 'General')) {
      const port = Number(m[1]);
      if (port > 0 && port < 65536) return port;
    }
  }
  return DEFAULT_QVP_PORT;
}

// One connection to the device's QVP port. The device also sends every
// change to each client, so lines are kept and a wait names the line it needs.
class QvpLink {
  constructor(port) {
    this.lines = [];
    this.waiters = new Set();
    this.failure = null;
    this.socket = net.connect(port, HOST);
    this.socket.setEncoding('utf8');
    let buffer = '';
    this.socket.on('data', (chunk) => {
      buffer += chunk;
      let cut;
      while ((cut = buffer.indexOf('\n')) >= 0) {
        this.lines.push(buffer.slice(0, cut).trim());
        buffer = buffer.slice(cut + 1);
      }
      if (buffer.length > 65536) this.fail(new HttpError(502, 'answer too long'));
      this.check();
    });
    this.socket.on('error', () => this.fail(new HttpError(503, 'device not connected')));
    this.socket.on('close', () => this.fail(new HttpError(503, 'device not connected')));
  }

  fail(error) {
    if (!this.failure) this.failure = error;
    this.check();
  }

  check() {
    for (const waiter of [...this.waiters]) waiter();
  }

  // The position of the next line to come.
  mark() {
    return this.lines.length;
  }

  // The value text of the first line from `from` on that starts with `code`;
  // with `answer`, an error line "E<n>" there is thrown as the device's refusal.
  wait(code, from, { answer = false, timeoutMs = ANSWER_TIMEOUT_MS } = {}) {
    return new Promise((resolve, reject) => {
      const timer = setTimeout(() => done(new HttpError(504, 'device did not answer')), timeoutMs);
      const done = (error, value) => {
        clearTimeout(timer);
        this.waiters.delete(waiter);
        if (error) reject(error); else resolve(value);
      };
      let next = from;
      const waiter = () => {
        for (; next < this.lines.length; next += 1) {
          const line = this.lines[next];
          if (line.startsWith(code)) return done(null, line.slice(code.length));
          if (answer && /^E\d+$/.test(line)) {
            const error = new HttpError(502, `device refused (${line})`);
            error.code = line;
            return done(error);
          }
        }
        if (this.failure) done(this.failure);
      };
      this.waiters.add(waiter);
      waiter();
    });
  }

  // Sends one line and waits for its answer.
  ask(line, code) {
    if (/[\r\n\0]/.test(line)) return Promise.reject(new HttpError(400, 'bad request line'));
    const from = this.mark();
    this.socket.write(line + '\n');
    return this.wait(code, from, { answer: true });
  }

  close() {
    this.socket.destroy();
  }
}

async function withLink(port, use) {
  const link = new QvpLink(port);
  try {
    return await use(link);
  } finally {
    link.close();
  }
}

function statusOf(text) {
  const value = Number(text);
  return { status: value, statusName: STATUS_NAMES[value] || 'UNKNOWN' };
}

// The archives of the export folder, newest first.
async function listArchives(folder) {
  let names;
  try {
    names = await fs.promises.readdir(folder);
  } catch (e) {
    return [];
  }
  const archives = [];
  for (const name of names.filter((n) => ARCHIVE_NAME.test(n))) {
    try {
      const stat = await fs.promises.lstat(path.join(folder, name));
      if (!stat.isFile()) continue;
      archives.push({ name, path: `${EXPORT_FOLDER}/${name}`, size: stat.size, mtime: stat.mtimeMs });
    } catch (e) { /* gone meanwhile */ }
  }
  return archives.sort((a, b) => b.mtime - a.mtime || (a.name < b.name ? 1 : -1));
}

// Serves the calls of this module in front of `app`'s own request handler.
// qvpPort: a number, or a function giving it at each call.
function mountLogs(app, { bundleDir, sessionDir, qvpPort }) {
  const portOf = typeof qvpPort === 'function' ? qvpPort : () => qvpPort;
  const folder = path.join(bundleDir, EXPORT_FOLDER);
  // The device runs in the session folder: the path it is given is relative to it.
  const devicePath = path.relative(sessionDir, folder).split(path.sep).join('/');

  async function handle(req, res, route) {
    const refusal = checkRequest(req, app.port);
    if (refusal) throw refusal;
    if (req.method === 'POST') await readBody(req, 0);
    const port = portOf();
    if (route === '/api/logs' && req.method === 'GET') {
      const status = statusOf(await withLink(port, (link) => link.ask('TEsta', 'TEsta')));
      sendJson(res, 200, { ...status, archives: await listArchives(folder) });
    } else if (route === '/api/logs/export' && req.method === 'POST') {
      if (!/^[A-Za-z0-9_./-]{1,254}$/.test(devicePath)) throw new HttpError(500, 'export folder unusable');
      try {
        await fs.promises.mkdir(folder, { recursive: true });
      } catch (e) {
        throw new HttpError(500, `cannot create the export folder (${e.code})`);
      }
      const status = await withLink(port, async (link) => {
        await link.ask(`"${devicePath}"TEpat`, 'TEpat');
        // The status the device sends once it takes this request up, not the
        // one a previous export left.
        const from = link.mark();
        await link.ask('1TEreq', 'TEreq');
        try {
          return await link.wait('TEsta', from, { timeoutMs: EXPORT_START_MS });
        } catch (e) {
          if (e.status !== 504) throw e;
          return link.ask('TEsta', 'TEsta');
        }
      });
      sendJson(res, 200, statusOf(status));
    } else if (route === '/api/logs/mark' && req.method === 'POST') {
      await withLink(port, (link) => link.ask('1TEumk', 'TEumk'));
      sendJson(res, 200, { marked: true, time: new Date().toISOString() });
    } else {
      throw new HttpError(404, 'no such call');
    }
  }

  const inner = app.server.listeners('request');
  app.server.removeAllListeners('request');
  app.server.on('request', (req, res) => {
    const route = req.url.split('?')[0];
    if (route !== '/api/logs' && !route.startsWith('/api/logs/')) {
      for (const listener of inner) listener.call(app.server, req, res);
      return;
    }
    handle(req, res, route).catch((error) => {
      if (res.headersSent) {
        res.destroy();
        return;
      }
      const body = { error: [{ code: error.code || '', message: error.message }] };
      if (error.status === 413) {
        res.setHeader('Connection', 'close');
        res.on('finish', () => req.socket.destroy());
      }
      sendJson(res, error.status || 500, body);
    });
  });
}

module.exports = { mountLogs, QvpLink, qvpPortFromSettings, listArchives, EXPORT_FOLDER, STATUS_NAMES };
