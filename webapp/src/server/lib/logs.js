// Log export and trace marking over the device's internal QVP port: the
// variables they use are not in the QVJ device tree. Only these calls exist;
// no client text ever reaches the QVP line.
//
//   GET  /api/logs          {"status","statusName","archives":[{"name","path","size","mtime"}]}
//   POST /api/logs/export   starts an export into the bundle's exports/logs/ folder
//   POST /api/logs/mark     adds the marker line to the device's information trace

import fs from 'node:fs';
import path from 'node:path';
import { HttpError, SocketLog, errorCode } from './errors.js';
import { readBody } from './guard.js';
import { sendJson } from './files.js';
import { QvpLink, withLink, qvpPortFromSettings, portGetter } from './qvp.js';
import { LIMITS } from './limits.js';

// How long an export request waits for the device to take it up.
const EXPORT_START_MS = LIMITS.exportStartMs;
// Archives land here, under the bundle folder, so /files/ serves them.
const EXPORT_FOLDER = 'exports/logs';
const STATUS_NAMES = ['NO_REQUEST', 'IN_TRANSITION', 'FINISH', 'ERROR_INVALID_PATH', 'ERROR_NO_FREE_SPACE',
  'ERROR_COPY'];
// The device's names, "(n)" added when one of the same second exists.
const ARCHIVE_NAME = /^TRV_BackupFile_[0-9]+_[0-9_]+(\([0-9]+\))?\.zip$/;
// Archives wait for their download this long, the newest ARCHIVE_COUNT_LIMIT of them.
const ARCHIVE_LIFETIME_MS = LIMITS.logArchiveMs;
const ARCHIVE_COUNT_LIMIT = LIMITS.logArchives;

/**
 * The export status the device reports, with its name.
 * @param {string} text
 */
function statusOf(text) {
  const value = Number(text);
  return { status: value, statusName: STATUS_NAMES[value] || 'UNKNOWN' };
}

/**
 * @typedef {{ name: string, path: string, size: number, mtime: number }} Archive
 */

/**
 * The archives of the export folder, newest first.
 * @param {string} folder
 * @returns {Promise<Archive[]>}
 */
async function listArchives(folder) {
  let names;
  try {
    names = await fs.promises.readdir(folder);
  } catch {
    return [];
  }
  /** @type {Archive[]} */
  const archives = [];
  for (const name of names.filter((n) => ARCHIVE_NAME.test(n))) {
    try {
      const stat = await fs.promises.lstat(path.join(folder, name));
      if (!stat.isFile()) continue;
      archives.push({ name, path: `${EXPORT_FOLDER}/${name}`, size: stat.size, mtime: stat.mtimeMs });
    } catch { /* gone meanwhile */ }
  }
  return archives.sort((a, b) => b.mtime - a.mtime || (a.name < b.name ? 1 : -1));
}

/**
 * Removes the archives past their lifetime or beyond the newest ones kept
 * (every one with `all`); returns those kept.
 * @param {string} folder
 * @param {{ all?: boolean, now?: number }} [options]
 */
async function sweepArchives(folder, { all = false, now = Date.now() } = {}) {
  const archives = await listArchives(folder);
  /** @type {Archive[]} */
  const kept = [];
  for (const [n, archive] of archives.entries()) {
    if (all || n >= ARCHIVE_COUNT_LIMIT || now - archive.mtime >= ARCHIVE_LIFETIME_MS) {
      await fs.promises.rm(path.join(folder, archive.name), { force: true }).catch(() => kept.push(archive));
    } else {
      kept.push(archive);
    }
  }
  return kept;
}

/**
 * Starts a log export into `folder` (the device's `devicePath`); the status
 * the device gives once it takes the request up.
 * @param {number} port
 * @param {string} folder
 * @param {string} devicePath
 * @param {SocketLog} socketLog
 */
async function startExport(port, folder, devicePath, socketLog) {
  if (!/^[A-Za-z0-9_./-]{1,254}$/.test(devicePath)) throw new HttpError(500, 'export folder unusable');
  try {
    await fs.promises.mkdir(folder, { recursive: true });
  } catch (e) {
    throw new HttpError(500, `cannot create the export folder (${errorCode(e)})`);
  }
  return withLink(port, async (link) => {
    await link.ask(`"${devicePath}"TEpat`, 'TEpat');
    // The status the device sends once it takes this request up, not the
    // one a previous export left.
    const from = link.mark();
    await link.ask('1TEreq', 'TEreq');
    try {
      return await link.wait('TEsta', from, { timeoutMs: EXPORT_START_MS });
    } catch (e) {
      if (!(e instanceof HttpError) || e.status !== 504) throw e;
      return link.ask('TEsta', 'TEsta');
    }
  }, socketLog);
}

/**
 * Serves the calls of this module on `app`.
 * @param {import('./app.js').WebApp} app
 * @param {{ bundleDir: string, sessionDir: string, qvpPort: import('./qvp.js').QvpPort }} options
 */
function mountLogs(app, { bundleDir, sessionDir, qvpPort }) {
  const portOf = portGetter(qvpPort);
  const folder = path.join(bundleDir, EXPORT_FOLDER);
  // The device runs in the session folder: the path it is given is relative to it.
  const devicePath = path.relative(sessionDir, folder).split(path.sep).join('/');
  const socketLog = new SocketLog(app.log);

  /** @type {{ [call: string]: (res: import('node:http').ServerResponse, port: number) => Promise<void> }} */
  const calls = {
    'GET /api/logs': async (res, port) => {
      const status = statusOf(await withLink(port, (link) => link.ask('TEsta', 'TEsta'), socketLog));
      sendJson(res, 200, { ...status, archives: await sweepArchives(folder) });
    },
    'POST /api/logs/export': async (res, port) => {
      sendJson(res, 200, statusOf(await startExport(port, folder, devicePath, socketLog)));
    },
    'POST /api/logs/mark': async (res, port) => {
      await withLink(port, (link) => link.ask('1TEumk', 'TEumk'), socketLog);
      sendJson(res, 200, { marked: true, time: new Date().toISOString() });
    },
  };

  /** @type {import('./app.js').Handler} */
  async function handle(req, res, route) {
    // These calls take no body.
    if (req.method === 'POST') await readBody(req, 0);
    const port = portOf();
    const name = `${req.method} ${route}`;
    const call = Object.prototype.hasOwnProperty.call(calls, name) ? calls[name] : null;
    if (!call) throw new HttpError(404, 'no such call');
    await call(res, port);
  }

  app.route((route) => route === '/api/logs' || route.startsWith('/api/logs/'), handle);
}

export { mountLogs, QvpLink, qvpPortFromSettings, listArchives, sweepArchives, EXPORT_FOLDER, STATUS_NAMES,
  ARCHIVE_LIFETIME_MS, ARCHIVE_COUNT_LIMIT };
