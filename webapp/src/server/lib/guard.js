// Request checks of the web server: the Host, Origin and Referer a request
// may carry (loopback names of the server's own port only), requests a
// browser makes for another site's page, bodies read under a limit (and a
// budget of bytes shared by the requests waiting) and JSON bodies under a
// nesting limit.

import { HttpError } from './errors.js';
import { LIMITS } from './limits.js';

// Arrays and objects nested deeper than this in a JSON body are refused.
const NESTING_LIMIT = LIMITS.nesting;

/** @type {number | null} */
let hostsPort = null;
/** @type {Set<string>} */
let hostsOfPort = new Set();

/**
 * The Host values of the server's own port.
 * @param {number} port
 */
function allowedHosts(port) {
  if (port !== hostsPort) {
    hostsPort = port;
    hostsOfPort = new Set([`127.0.0.1:${port}`, `localhost:${port}`]);
  }
  return hostsOfPort;
}

/**
 * The first of a header's values.
 * @param {string | string[] | undefined} value
 */
function single(value) {
  return Array.isArray(value) ? value[0] : value;
}

// The headers the checks read, which a request may carry once at most:
// Node keeps the first of two Host headers, and a second could name another.
const ONCE = new Set(['host', 'origin', 'referer', 'sec-fetch-site', 'sec-fetch-mode']);
const ONCE_LENGTHS = new Set([...ONCE].map((name) => name.length));

/**
 * The first of those headers a request carries more than once, or null.
 * @param {string[]} raw the request's raw headers, names and values
 */
function repeated(raw) {
  /** @type {string[]} */
  const seen = [];
  for (let i = 0; i < raw.length; i += 2) {
    if (!ONCE_LENGTHS.has(raw[i].length)) continue;
    const name = raw[i].toLowerCase();
    if (!ONCE.has(name)) continue;
    if (seen.includes(name)) return raw[i];
    seen.push(name);
  }
  return null;
}

/**
 * null when the request may go on, else the refusal. `navigable`: a page a
 * link of another site may open (the request is then a top-level navigation).
 * @param {import('node:http').IncomingMessage} req
 * @param {number} port
 * @param {{ navigable?: boolean }} [options]
 * @returns {HttpError | null}
 */
function checkRequest(req, port, { navigable = false } = {}) {
  const twice = repeated(req.rawHeaders);
  if (twice !== null) return new HttpError(400, `two ${twice} headers`);
  const hosts = allowedHosts(port);
  const host = String(single(req.headers.host) || '').toLowerCase();
  if (!hosts.has(host)) return new HttpError(403, 'host not allowed');
  if (foreign(req, hosts, navigable)) return new HttpError(403, 'origin not allowed');
  // Browsers say which site a request comes from; scripts say nothing.
  const site = single(req.headers['sec-fetch-site']);
  if (site !== undefined && site !== 'same-origin' && site !== 'none') {
    const navigation = single(req.headers['sec-fetch-mode']) === 'navigate' && req.method === 'GET';
    if (!(navigable && navigation)) return new HttpError(403, 'requests of other sites are not served');
  }
  return null;
}

/**
 * Whether the page that asked is another site's: its Origin, or without one
 * its Referer (the server's own pages send none); a link of another site
 * may open the pages.
 * @param {import('node:http').IncomingMessage} req
 * @param {Set<string>} hosts
 * @param {boolean} navigable
 */
function foreign(req, hosts, navigable) {
  const origin = single(req.headers.origin);
  if (origin !== undefined) return !ownPage(origin, hosts);
  const referer = single(req.headers.referer);
  if (referer === undefined || (navigable && (req.method === 'GET' || req.method === 'HEAD'))) return false;
  return !ownPage(referer, hosts);
}

/**
 * Whether a URL (an Origin or a Referer) is one of the server's own pages.
 * @param {string} text
 * @param {Set<string>} hosts
 */
function ownPage(text, hosts) {
  try {
    const url = new URL(text);
    return url.protocol === 'http:' && hosts.has(url.host.toLowerCase());
  } catch {
    return false;
  }
}

// Bytes held by requests at once, at most `limit`.
class Budget {
  /** @param {number} limit */
  constructor(limit) {
    this.limit = limit;
    this.used = 0;
  }

  /**
   * Takes `bytes` when they fit; whether they did.
   * @param {number} bytes
   */
  take(bytes) {
    if (this.used + bytes > this.limit) return false;
    this.used += bytes;
    return true;
  }

  /**
   * Takes `bytes` whether they fit or not (what is held already).
   * @param {number} bytes
   */
  force(bytes) {
    this.used += bytes;
  }

  /** @param {number} bytes */
  give(bytes) {
    this.used = Math.max(0, this.used - bytes);
  }
}

// Checks that a request's body must pass once it is in (a write's beat).
/** @type {WeakMap<import('node:http').IncomingMessage, () => void>} */
const bodyChecks = new WeakMap();

/**
 * Has `check` run once `req`'s body is in, before readBody gives it: what
 * it throws refuses the request.
 * @param {import('node:http').IncomingMessage} req
 * @param {() => void} check
 */
function whenBodyIn(req, check) {
  bodyChecks.set(req, check);
}

/**
 * The refusal of the check `req`'s body must pass now that it is in
 * (whenBodyIn), or null.
 * @param {import('node:http').IncomingMessage} req
 * @returns {HttpError | null}
 */
function bodyRefusal(req) {
  const check = bodyChecks.get(req);
  try {
    if (check) check();
    return null;
  } catch (error) {
    return /** @type {HttpError} */ (error);
  }
}

/**
 * Reads the body into one buffer; refuses it (413) from its announced length
 * or as soon as more than `limit` bytes have come. With a budget, the body's
 * bytes are taken from it (its announced length at once, else as they come;
 * 503 when they do not fit): the caller gives back the body's length once
 * done with it, and nothing on a refusal.
 * @param {import('node:http').IncomingMessage} req
 * @param {number} limit
 * @param {Budget | null} [budget]
 * @returns {Promise<Buffer>}
 */
function readBody(req, limit, budget = null) {
  return new Promise((resolve, reject) => {
    const announced = req.headers['content-length'];
    if (announced !== undefined && Number(announced) > limit) {
      reject(new HttpError(413, 'body too large'));
      return;
    }
    const busy = () => new HttpError(503, 'too many writes waiting');
    let taken = 0;
    if (budget && announced !== undefined) {
      if (!budget.take(Number(announced))) {
        reject(busy());
        return;
      }
      taken = Number(announced);
    }
    /** @type {Buffer[]} */
    const chunks = [];
    let size = 0;
    let failed = false;
    /** @param {HttpError} error */
    const fail = (error) => {
      failed = true;
      chunks.length = 0;
      if (budget) budget.give(taken);
      reject(error);
    };
    req.on('data', (chunk) => {
      if (failed) return;
      size += chunk.length;
      if (size > limit) {
        req.pause();
        fail(new HttpError(413, 'body too large'));
        return;
      }
      if (budget && size > taken) {
        if (!budget.take(size - taken)) {
          req.pause();
          fail(busy());
          return;
        }
        taken = size;
      }
      chunks.push(chunk);
    });
    req.on('end', () => {
      if (failed) return;
      // What was taken beyond the body (a length that said more) goes back now.
      if (budget && taken > size) budget.give(taken - size);
      const refusal = bodyRefusal(req);
      if (refusal) fail(refusal);
      else resolve(Buffer.concat(chunks));
    });
    const broken = (/** @type {string} */ message) => { if (!failed) fail(new HttpError(400, message)); };
    req.on('error', (e) => broken(e.message));
    req.on('close', () => { if (!req.complete) broken('request aborted'); });
  });
}

/**
 * The deepest nesting of arrays and objects in a JSON text, counted without
 * parsing it; stops counting past `limit`.
 * @param {string} text
 * @param {number} [limit]
 */
function nestingDepth(text, limit = NESTING_LIMIT) {
  let depth = 0;
  let deepest = 0;
  let inString = false;
  for (let i = 0; i < text.length; i++) {
    const c = text.charCodeAt(i);
    if (inString) {
      if (c === 0x5c) i += 1;
      else if (c === 0x22) inString = false;
    } else if (c === 0x22) {
      inString = true;
    } else if (c === 0x7b || c === 0x5b) {
      depth += 1;
      if (depth > deepest) {
        deepest = depth;
        if (deepest > limit) return deepest;
      }
    } else if (c === 0x7d || c === 0x5d) {
      depth -= 1;
    }
  }
  return deepest;
}

/**
 * A JSON body: 400 when it is not JSON or nests deeper than the limit.
 * @param {Buffer} buffer
 * @param {number} [limit]
 * @returns {any} what the body holds: the caller checks its shape
 */
function parseJson(buffer, limit = NESTING_LIMIT) {
  const text = buffer.toString('utf8');
  if (nestingDepth(text, limit) > limit) throw new HttpError(400, `the body nests deeper than ${limit} levels`);
  try {
    return JSON.parse(text);
  } catch {
    throw new HttpError(400, 'body is not JSON');
  }
}

export { checkRequest, readBody, whenBodyIn, bodyRefusal, parseJson, nestingDepth, Budget, NESTING_LIMIT };
