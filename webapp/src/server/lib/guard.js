// Request checks of the web server: the Host and Origin a request may carry
// (loopback names of the server's own port only), requests a browser makes
// for another site's page, bodies read under a limit and JSON bodies under a
// nesting limit.

import { HttpError } from './errors.js';

// Arrays and objects nested deeper than this in a JSON body are refused.
const NESTING_LIMIT = 64;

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

/**
 * null when the request may go on, else the refusal. `navigable`: a page a
 * link of another site may open (the request is then a top-level navigation).
 * @param {import('node:http').IncomingMessage} req
 * @param {number} port
 * @param {{ navigable?: boolean }} [options]
 * @returns {HttpError | null}
 */
function checkRequest(req, port, { navigable = false } = {}) {
  const hosts = allowedHosts(port);
  const host = String(single(req.headers.host) || '').toLowerCase();
  if (!hosts.has(host)) return new HttpError(403, 'host not allowed');
  const origin = single(req.headers.origin);
  if (origin !== undefined) {
    let ok = false;
    try {
      const url = new URL(origin);
      ok = url.protocol === 'http:' && hosts.has(url.host.toLowerCase());
    } catch {
      ok = false;
    }
    if (!ok) return new HttpError(403, 'origin not allowed');
  }
  // Browsers say which site a request comes from; scripts say nothing.
  const site = single(req.headers['sec-fetch-site']);
  if (site !== undefined && site !== 'same-origin' && site !== 'none') {
    const navigation = single(req.headers['sec-fetch-mode']) === 'navigate' && req.method === 'GET';
    if (!(navigable && navigation)) return new HttpError(403, 'requests of other sites are not served');
  }
  return null;
}

/**
 * Reads the body into one buffer; refuses it (413) from its announced length
 * or as soon as more than `limit` bytes have come.
 * @param {import('node:http').IncomingMessage} req
 * @param {number} limit
 * @returns {Promise<Buffer>}
 */
function readBody(req, limit) {
  return new Promise((resolve, reject) => {
    const announced = req.headers['content-length'];
    if (announced !== undefined && Number(announced) > limit) {
      reject(new HttpError(413, 'body too large'));
      return;
    }
    /** @type {Buffer[]} */
    const chunks = [];
    let size = 0;
    let failed = false;
    req.on('data', (chunk) => {
      if (failed) return;
      size += chunk.length;
      if (size > limit) {
        failed = true;
        chunks.length = 0;
        req.pause();
        reject(new HttpError(413, 'body too large'));
        return;
      }
      chunks.push(chunk);
    });
    req.on('end', () => { if (!failed) resolve(Buffer.concat(chunks)); });
    req.on('error', (e) => { if (!failed) { failed = true; reject(new HttpError(400, e.message)); } });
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

export { checkRequest, readBody, parseJson, nestingDepth, NESTING_LIMIT };
