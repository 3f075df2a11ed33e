// Files served read-only.
// - The pages: the server's own files under the dist folder (index.html,
//   app/, pages/, the schema), with a Content-Security-Policy that allows the
//   server's own scripts only, validators (ETag, 304) and compression; kept
//   in memory while unchanged.
// - /files/<path>: under the bundle folder, the opened file's real path
//   inside the session folder; never active content (attachment, a policy
//   with no script, types that run nothing).
// A path is checked as steps after decoding; a file is opened first and the
// opened file's real path checked, so a link swapped meanwhile leads nowhere.

import crypto from 'node:crypto';
import fs from 'node:fs';
import path from 'node:path';
import zlib from 'node:zlib';
import { promisify } from 'node:util';
import { HttpError, errorFrame } from './errors.js';
import { LIMITS } from './limits.js';
import { pack } from './packed.js';

/**
 * @typedef {import('node:http').IncomingMessage} Request
 * @typedef {import('node:http').ServerResponse} Response
 * @typedef {{ [name: string]: string | number }} Headers
 * @typedef {{ method?: string, headers: import('node:http').IncomingHttpHeaders }} RequestHead
 */

/**
 * A file opened by openConfined: its handle (the caller closes it), its
 * status and its real path.
 * @typedef {{ handle: fs.promises.FileHandle, stat: fs.Stats, real: string }} Opened
 */

/**
 * A page's file in memory.
 * @typedef {object} CacheEntry
 * @property {number} size
 * @property {number} mtimeMs
 * @property {number} ino
 * @property {Buffer} body
 * @property {Map<string, Promise<Buffer>>} forms compressed forms, by encoding
 * @property {number} bytes of the body and the forms made
 * @property {string} etag
 */

const gzip = promisify(zlib.gzip);
const brotli = promisify(zlib.brotliCompress);

const PAGE_POLICY = "default-src 'self'; script-src 'self'; style-src 'self' 'unsafe-inline'; "
  + "img-src 'self' data: blob:; connect-src 'self' blob: data:; font-src 'self'; worker-src 'self'; object-src 'none'; "
  + "base-uri 'none'; form-action 'self'; frame-ancestors 'none'";
const FILE_POLICY = "default-src 'none'; sandbox";

const TYPES = new Map(Object.entries({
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
}));
// Types a browser may run or render as a document: a file the server did
// not ship goes out as bytes.
const ACTIVE = new Set(['.html', '.htm', '.js', '.mjs', '.svg', '.xml', '.xhtml', '.css']);
// Fonts too: a TrueType font is some 200 KB, half of it gzipped (4 s of Slow 3G).
const COMPRESSIBLE = new Set(['.html', '.js', '.mjs', '.css', '.json', '.svg', '.txt', '.ttf']);
// Files of the pages kept in memory, and the answers compressed, from this size.
const CACHE_FILE_LIMIT = LIMITS.pageFile;
const CACHE_LIMIT = LIMITS.pageCache;
const COMPRESS_FROM = 1024;

/** @param {string} file */
function contentType(file) {
  return TYPES.get(path.extname(file).toLowerCase()) || 'application/octet-stream';
}

/**
 * @param {string} child
 * @param {string} parent
 */
function inside(child, parent) {
  const rel = path.relative(parent, child);
  return rel === '' || (!rel.startsWith('..') && !path.isAbsolute(rel));
}

// The steps of a URL path after decoding ("a%2fb/./c" -> ["a", "b", "c"]);
// null when it cannot be decoded or climbs ("..") or holds a NUL.
/**
 * @param {string} relative
 * @returns {string[] | null}
 */
function pathSteps(relative) {
  let decoded;
  try {
    decoded = decodeURIComponent(relative);
  } catch {
    return null;
  }
  if (decoded.includes('\0')) return null;
  const steps = decoded.split(/[\\/]+/).filter((s) => s !== '' && s !== '.');
  return steps.includes('..') ? null : steps;
}

// The real path of an open file: the one the system opened, whatever the
// links on the way became meanwhile.
/**
 * @param {fs.promises.FileHandle} handle
 * @param {string} candidate
 */
async function openedPath(handle, candidate) {
  try {
    return await fs.promises.readlink(`/proc/self/fd/${handle.fd}`);
  } catch {
    const real = await fs.promises.realpath(candidate);
    const [a, b] = await Promise.all([handle.stat(), fs.promises.stat(real)]);
    if (a.dev !== b.dev || a.ino !== b.ino) throw new Error('file changed while opened');
    return real;
  }
}

/**
 * Closes a file read from; a close that fails leaves nothing to undo (the
 * descriptor is released either way).
 * @param {fs.promises.FileHandle} handle
 */
function closeFile(handle) {
  return handle.close().catch(() => {});
}

// {handle, stat, real} of the regular file `steps` names under `base`, whose
// opened real path lies inside `confine` and passes `accept(real)`; null otherwise.
/**
 * @param {string} base
 * @param {string[]} steps
 * @param {string} confine
 * @param {(real: string, realConfine: string) => boolean} [accept]
 * @returns {Promise<Opened | null>}
 */
async function openConfined(base, steps, confine, accept = () => true) {
  const candidate = path.join(base, ...steps);
  if (!inside(candidate, base)) return null;
  let handle = null;
  try {
    handle = await fs.promises.open(candidate, fs.constants.O_RDONLY | fs.constants.O_NONBLOCK | fs.constants.O_NOCTTY);
    const stat = await handle.stat();
    const real = await openedPath(handle, candidate);
    const realConfine = await fs.promises.realpath(confine);
    if (stat.isFile() && inside(real, realConfine) && accept(real, realConfine)) return { handle, stat, real };
  } catch {
    /* missing, unreadable, or changed while opened */
  }
  if (handle) await closeFile(handle);
  return null;
}

// The real path of `relative` under `base` inside `confine`, or null (the
// checks of openConfined, the file closed again).
/**
 * @param {string} base
 * @param {string} relative
 * @param {string} confine
 */
async function resolveConfined(base, relative, confine) {
  const steps = pathSteps(relative);
  if (!steps) return null;
  const opened = await openConfined(base, steps, confine);
  if (!opened) return null;
  await closeFile(opened.handle);
  return opened.real;
}

/**
 * @param {RequestHead} req
 * @param {string} name
 */
function acceptsEncoding(req, name) {
  const header = String(req.headers['accept-encoding'] || '');
  for (const part of header.split(',')) {
    const [token, ...params] = part.trim().split(';');
    if (token.trim().toLowerCase() !== name) continue;
    const q = params.map((p) => /^\s*q\s*=\s*([0-9.]+)\s*$/.exec(p)).find(Boolean);
    return !q || Number(q[1]) > 0;
  }
  return false;
}

/**
 * @param {RequestHead} req
 * @param {string} etag
 */
function notModified(req, etag) {
  const header = req.headers['if-none-match'];
  if (!header) return false;
  return header.split(',').some((t) => {
    const tag = t.trim();
    return tag === '*' || tag === etag || tag.replace(/^W\//, '') === etag.replace(/^W\//, '');
  });
}

const SECURITY = { 'X-Content-Type-Options': 'nosniff', 'Cross-Origin-Resource-Policy': 'same-origin' };

// The pages' files in memory: one entry a real path while its size, time
// and inode stay; compressed forms made at their first request. Bodies and
// forms together take at most `limit` bytes (past it, the cache starts anew).
class PageCache {
  constructor(limit = CACHE_LIMIT) {
    /** @type {Map<string, CacheEntry>} */
    this.entries = new Map();
    this.bytes = 0;
    this.limit = limit;
  }

  /**
   * @param {Opened} opened
   * @returns {Promise<CacheEntry>}
   */
  async entry(opened) {
    const { handle, stat, real } = opened;
    const known = this.entries.get(real);
    if (known && known.size === stat.size && known.mtimeMs === stat.mtimeMs && known.ino === stat.ino) return known;
    const body = await handle.readFile();
    const entry = {
      size: stat.size, mtimeMs: stat.mtimeMs, ino: stat.ino, body, forms: new Map(), bytes: body.length,
      etag: `"${crypto.createHash('sha256').update(body).digest('base64url').slice(0, 27)}"`,
    };
    if (known) this.bytes -= known.bytes;
    this.entries.delete(real);
    if (this.bytes + body.length > this.limit) this.clear();
    this.entries.set(real, entry);
    this.bytes += body.length;
    return entry;
  }

  clear() {
    this.entries.clear();
    this.bytes = 0;
  }

  /**
   * The body in the encoding the request takes best: [bytes, encoding].
   * @param {CacheEntry} entry
   * @param {RequestHead} req
   * @param {string} file
   * @returns {Promise<[Buffer, string | null]>}
   */
  async form(entry, req, file) {
    if (entry.body.length < COMPRESS_FROM || !COMPRESSIBLE.has(path.extname(file).toLowerCase())) {
      return [entry.body, null];
    }
    const encoding = acceptsEncoding(req, 'br') ? 'br' : acceptsEncoding(req, 'gzip') ? 'gzip' : null;
    if (!encoding) return [entry.body, null];
    let made = entry.forms.get(encoding);
    if (!made) {
      made = encoding === 'br'
        ? brotli(entry.body, { params: { [zlib.constants.BROTLI_PARAM_QUALITY]: 9 } })
        : gzip(entry.body, { level: 9 });
      entry.forms.set(encoding, made);
      made.then((form) => {
        if (this.entries.get(file) !== entry) return;
        if (this.bytes + form.length > this.limit) {
          this.clear();
          return;
        }
        entry.bytes += form.length;
        this.bytes += form.length;
      }, () => entry.forms.delete(encoding));
    }
    return [await made, encoding];
  }
}

/**
 * Sends one of the server's own files (opened by openConfined).
 * @param {Request} req
 * @param {Response} res
 * @param {Opened} opened
 * @param {PageCache} cache
 */
async function sendPage(req, res, opened, cache) {
  const file = opened.real;
  let entry;
  try {
    entry = opened.stat.size <= CACHE_FILE_LIMIT ? await cache.entry(opened) : null;
  } finally {
    await closeFile(opened.handle);
  }
  if (!entry) throw new HttpError(404, 'not found');
  /** @type {Headers} */
  const headers = {
    'Content-Type': contentType(file),
    'Cache-Control': 'no-cache',
    ETag: entry.etag,
    Vary: 'Accept-Encoding',
    'Content-Security-Policy': PAGE_POLICY,
    'X-Frame-Options': 'DENY',
    'Referrer-Policy': 'no-referrer',
    ...SECURITY,
  };
  if (notModified(req, entry.etag)) {
    res.writeHead(304, headers);
    res.end();
    return;
  }
  const [body, encoding] = await cache.form(entry, req, file);
  if (encoding) headers['Content-Encoding'] = encoding;
  headers['Content-Length'] = body.length;
  res.writeHead(200, headers);
  if (req.method === 'HEAD') res.end();
  else endWith(res, body);
}

// A body larger than this is written a part at a time, each once the
// socket has taken the one before, so that its answer's progress shows in
// the socket's counts (lib/connections.js): a part counts once the system
// has taken all of it. draxim lets 16 KiB wait unsent on the HTTP port's
// connections, so the system takes a part of this size even from a client
// that reads nothing, and one more each time a slow client has read as much.
const WRITE_PART = 16 << 10;
// A client that reads as fast as it is written takes a large answer in one
// turn of the loop: at most this much is written a turn, the rest in the
// turns after, so that other clients are served between (a 10.9 MiB answer in
// one turn held the worker 9-51 ms: bench/webui/results/2027-01-01-final-room.md).
const TURN_BYTES = 256 << 10;

/**
 * Ends an answer with `body`.
 * @param {Response} res
 * @param {Buffer | string} body
 */
function endWith(res, body) {
  if (body.length <= WRITE_PART) {
    res.end(body);
    return;
  }
  writeWhole(res, body, null);
}

/**
 * Writes `body` in parts, at most TURN_BYTES a turn of the loop; then
 * `then` (null: the answer ends with its last part).
 * @param {Response} res
 * @param {Buffer | string} body
 * @param {(() => void) | null} then
 */
function writeWhole(res, body, then) {
  const bytes = Buffer.isBuffer(body) ? body : Buffer.from(body);
  let at = 0;
  // Bytes written since the last turn given up. A drain can come within the
  // same turn (the response's cork is lifted at the end of the tick, and what
  // the system takes at once drains it), so the count goes on over drains.
  let turn = 0;
  const next = () => {
    while (!res.destroyed) {
      if (turn >= TURN_BYTES) {
        turn = 0;
        setImmediate(next);
        return;
      }
      const part = bytes.subarray(at, at + WRITE_PART);
      at += part.length;
      turn += part.length;
      if (at >= bytes.length) {
        if (!then) {
          res.end(part);
        } else if (res.write(part)) {
          then();
        } else {
          res.once('drain', then);
        }
        return;
      }
      if (!res.write(part)) {
        res.once('drain', next);
        return;
      }
    }
  };
  next();
}

/**
 * A file name for Content-Disposition: printable ASCII without quotes.
 * @param {string} file
 */
function dispositionName(file) {
  return path.basename(file).replace(/[^A-Za-z0-9._()-]/g, '_').slice(0, 120) || 'file';
}

// Sends a file of the bundle folder (opened by openConfined) as a download
// that never runs: its length as opened, the reading ended with the answer.
/**
 * @param {RequestHead} req
 * @param {Response} res
 * @param {Opened} opened
 */
function sendDownload(req, res, opened) {
  const { handle, stat, real } = opened;
  const ext = path.extname(real).toLowerCase();
  const etag = `W/"${stat.size.toString(16)}-${Math.floor(stat.mtimeMs).toString(16)}-${stat.ino.toString(16)}"`;
  /** @type {Headers} */
  const headers = {
    'Content-Type': ACTIVE.has(ext) ? 'application/octet-stream' : contentType(real),
    'Cache-Control': 'no-cache',
    ETag: etag,
    'Content-Disposition': `attachment; filename="${dispositionName(real)}"`,
    'Content-Security-Policy': FILE_POLICY,
    ...SECURITY,
  };
  if (notModified(req, etag) || req.method === 'HEAD' || stat.size === 0) {
    const status = notModified(req, etag) ? 304 : 200;
    if (status === 200) headers['Content-Length'] = stat.size;
    closeFile(handle);
    res.writeHead(status, headers);
    res.end();
    return;
  }
  headers['Content-Length'] = stat.size;
  res.writeHead(200, headers);
  const stream = handle.createReadStream({ start: 0, end: stat.size - 1, autoClose: true });
  const stop = () => stream.destroy();
  res.on('close', stop);
  stream.on('error', () => res.destroy());
  stream.pipe(res);
}

/**
 * Opens and sends a file as a download (for callers outside the server).
 * @param {Response} res
 * @param {string} file
 * @param {string} [method]
 * @param {RequestHead} [req]
 */
async function sendFile(res, file, method = 'GET', req = { method, headers: {} }) {
  const opened = await openConfined(path.dirname(file), [path.basename(file)], path.dirname(file));
  if (!opened) {
    sendJson(res, 404, errorFrame('not found'));
    return;
  }
  sendDownload(req, res, opened);
}

/** @param {number} length */
function jsonHeaders(length) {
  return {
    'Content-Type': 'application/json',
    'Content-Length': length,
    'Cache-Control': 'no-store',
    ...SECURITY,
  };
}

/**
 * @param {Response} res
 * @param {number} status
 * @param {unknown} body
 * @param {Headers | null} [extra]
 */
function sendJson(res, status, body, extra = null) {
  const text = JSON.stringify(body);
  res.writeHead(status, { ...jsonHeaders(Buffer.byteLength(text)), ...(extra || {}) });
  res.end(text);
}

// A JSON answer (a value, or bytes of JSON text), compressed past a packet
// when the request takes brotli or gzip (bench_slow_link.py loopback: what
// it costs the operator on the machine itself).
/**
 * @param {Request} req
 * @param {Response} res
 * @param {number} status
 * @param {Buffer | unknown} body
 */
function sendJsonTo(req, res, status, body) {
  const text = Buffer.isBuffer(body) ? body : Buffer.from(JSON.stringify(body));
  const encoding = jsonEncoding(req, text.length);
  if (!encoding) {
    res.writeHead(status, jsonHeaders(text.length));
    endWith(res, text);
    return Promise.resolve();
  }
  return pack([text], encoding).then((packed) => sendPacked(res, status, packed, encoding));
}

/**
 * The encoding a JSON answer of `length` bytes is sent in (null: as it is).
 * @param {RequestHead} req
 * @param {number} length
 * @returns {'br' | 'gzip' | null}
 */
function jsonEncoding(req, length) {
  if (length < COMPRESS_FROM) return null;
  return acceptsEncoding(req, 'br') ? 'br' : acceptsEncoding(req, 'gzip') ? 'gzip' : null;
}

/**
 * A JSON answer compressed in `encoding`.
 * @param {Response} res
 * @param {number} status
 * @param {Buffer} packed
 * @param {string} encoding
 */
function sendPacked(res, status, packed, encoding) {
  res.writeHead(status, { ...jsonHeaders(packed.length), 'Content-Encoding': encoding, Vary: 'Accept-Encoding' });
  endWith(res, packed);
}

/**
 * A JSON answer of several parts, sent in turn as they are (never joined).
 * @param {Response} res
 * @param {number} status
 * @param {Buffer[]} parts
 */
function sendParts(res, status, parts) {
  res.writeHead(status, jsonHeaders(parts.reduce((sum, part) => sum + part.length, 0)));
  let at = 0;
  const next = () => {
    while (at < parts.length && !res.destroyed) {
      const part = parts[at];
      at += 1;
      if (at === parts.length) {
        endWith(res, part);
        return;
      }
      if (part.length > WRITE_PART) {
        // A large part in its pieces, a few a turn, then the rest.
        writeWhole(res, part, next);
        return;
      }
      if (!res.write(part)) {
        res.once('drain', next);
        return;
      }
    }
  };
  next();
}

export {
  contentType, inside, pathSteps, openConfined, resolveConfined, PageCache, sendPage, sendDownload, sendFile,
  sendJson, sendJsonTo, sendPacked, sendParts, jsonEncoding, endWith, acceptsEncoding, PAGE_POLICY, FILE_POLICY,
};
