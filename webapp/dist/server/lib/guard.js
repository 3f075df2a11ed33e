'use strict';
// Request checks of the web server: the Host and Origin a request may carry
// (loopback names of the server's own port only) and bodies read under a limit.

class HttpError extends Error {
  constructor(status, message) {
    super(message);
    this.status = status;
  }
}

function allowedHosts(port) {
  return new Set([`127.0.0.1:${port}`, `localhost:${port}`]);
}

// null when the request may go on, else the refusal's status and text.
function checkRequest(req, port) {
  const hosts = allowedHosts(port);
  const host = String(req.headers.host || '').toLowerCase();
  if (!hosts.has(host)) return new HttpError(403, 'host not allowed');
  if (req.method !== 'GET' && req.method !== 'HEAD') {
    const origin = req.headers.origin;
    if (origin !== undefined) {
      let ok = false;
      try {
        const url = new URL(origin);
        ok = url.protocol === 'http:' && hosts.has(url.host.toLowerCase());
      } catch (e) {
        ok = false;
      }
      if (!ok) return new HttpError(403, 'origin not allowed');
    }
  }
  return null;
}

// Reads the body into one buffer; refuses it (413) from its announced length
// or as soon as more than `limit` bytes have come.
function readBody(req, limit) {
  return new Promise((resolve, reject) => {
    const announced = req.headers['content-length'];
    if (announced !== undefined && Number(announced) > limit) {
      reject(new HttpError(413, 'body too large'));
      return;
    }
    const chunks = [];
    let size = 0;
    let failed = false;
    req.on('data', (chunk) => {
      if (failed) return;
      size += chunk.length;
      if (size > limit) {
        failed = true;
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

module.exports = { HttpError, checkRequest, readBody };
