'use strict';
// Files served read-only: the pages under the dist folder and /files/<path>
// under the bundle folder, whose resolved target (links followed) must stay
// inside the session folder.

const fs = require('fs');
const path = require('path');

const TYPES = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.mjs': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.json': 'application/json',
  '.png': 'image/png',
  '.jpg': 'image/jpeg',
  '.jpeg': 'image/jpeg',
  '.gif': 'image/gif',
  '.bmp': 'image/bmp',
  '.tif': 'image/tiff',
  '.tiff': 'image/tiff',
  '.svg': 'image/svg+xml',
  '.ttf': 'font/ttf',
  '.woff2': 'font/woff2',
  '.txt': 'text/plain; charset=utf-8',
  '.log': 'text/plain; charset=utf-8',
  '.ini': 'text/plain; charset=utf-8',
  '.cube': 'text/plain; charset=utf-8',
  '.bin': 'application/octet-stream',
  '.zip': 'application/zip',
};

function contentType(file) {
  return TYPES[path.extname(file).toLowerCase()] || 'application/octet-stream';
}

function inside(child, parent) {
  const rel = path.relative(parent, child);
  return rel === '' || (!rel.startsWith('..') && !path.isAbsolute(rel));
}

// The real path of `relative` under `base`, or null when the text climbs out
// of `base` or its target (links followed) lies outside `confine`.
async function resolveConfined(base, relative, confine) {
  let decoded;
  try {
    decoded = decodeURIComponent(relative);
  } catch (e) {
    return null;
  }
  if (decoded.includes('\0')) return null;
  const steps = decoded.split(/[\\/]+/).filter((s) => s !== '' && s !== '.');
  if (steps.includes('..')) return null;
  const candidate = path.join(base, ...steps);
  if (!inside(candidate, base)) return null;
  let real;
  let realConfine;
  try {
    real = await fs.promises.realpath(candidate);
    realConfine = await fs.promises.realpath(confine);
  } catch (e) {
    return null;
  }
  return inside(real, realConfine) ? real : null;
}

// Sends a regular file; 404 when it is missing or not a file.
// The file is opened first and its size taken from the open file: one that
// the device replaces meanwhile is sent whole, as it was when opened.
async function sendFile(res, file, method = 'GET') {
  let handle = null;
  let stat = null;
  try {
    handle = await fs.promises.open(file, fs.constants.O_RDONLY | fs.constants.O_NONBLOCK);
    stat = await handle.stat();
  } catch (e) {
    stat = null;
  }
  if (!stat || !stat.isFile()) {
    if (handle) await handle.close().catch(() => {});
    sendJson(res, 404, { error: [{ code: '', message: 'not found' }] });
    return;
  }
  res.writeHead(200, {
    'Content-Type': contentType(file),
    'Content-Length': stat.size,
    'Cache-Control': 'no-cache',
    'X-Content-Type-Options': 'nosniff',
  });
  if (method === 'HEAD') {
    await handle.close().catch(() => {});
    res.end();
    return;
  }
  const stream = handle.createReadStream({ autoClose: true });
  stream.on('error', () => res.destroy());
  stream.pipe(res);
}

function sendJson(res, status, body) {
  const text = JSON.stringify(body);
  res.writeHead(status, {
    'Content-Type': 'application/json',
    'Content-Length': Buffer.byteLength(text),
    'Cache-Control': 'no-store',
    'X-Content-Type-Options': 'nosniff',
  });
  res.end(text);
}

module.exports = { contentType, inside, resolveConfined, sendFile, sendJson };
