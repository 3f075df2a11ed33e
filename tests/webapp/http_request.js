// One HTTP request to a test server on 127.0.0.1, with its own Host header:
// {status, headers, text, json} (json null when the body is not JSON).

import http from 'node:http';

/**
 * @typedef {object} Answer
 * @property {number | undefined} status
 * @property {{ [name: string]: string }} headers (set-cookie, the one list, is not used)
 * @property {string} text
 * @property {any} json the body as JSON, null when it is not
 */

/**
 * @typedef {{ method?: string, route: string, headers?: import('node:http').OutgoingHttpHeaders, body?: unknown }} Request
 */

/**
 * @param {number} port
 * @param {Request} request
 * @returns {Promise<Answer>}
 */
function request(port, { method = 'GET', route, headers = {}, body }) {
  return new Promise((resolve, reject) => {
    const req = http.request({ host: '127.0.0.1', port, method, path: route,
      headers: { Host: `127.0.0.1:${port}`, ...headers } }, (res) => {
      /** @type {Buffer[]} */
      const chunks = [];
      res.on('data', (c) => chunks.push(c));
      res.on('end', () => {
        const text = Buffer.concat(chunks).toString();
        let json = null;
        try { json = JSON.parse(text); } catch { /* not JSON */ }
        resolve({ status: res.statusCode, headers: /** @type {{ [name: string]: string }} */ (res.headers), text, json });
      });
    });
    req.on('error', reject);
    if (body !== undefined) req.write(typeof body === 'string' || Buffer.isBuffer(body) ? body : JSON.stringify(body));
    req.end();
  });
}

export { request };
