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
 * @typedef {{ method?: string, route: string, headers?: import('node:http').OutgoingHttpHeaders, body?: unknown,
 *   agent?: import('node:http').Agent | false }} Request (agent false: a connection of its own)
 */

/**
 * An answer cut short settles too, never a wait for good: status -1, its
 * text saying the status that came and the start of what came.
 * @param {number} port
 * @param {Request} request
 * @returns {Promise<Answer>}
 */
function request(port, { method = 'GET', route, headers = {}, body, agent }) {
  return new Promise((resolve, reject) => {
    const req = http.request({ host: '127.0.0.1', port, method, path: route, agent,
      headers: { Host: `127.0.0.1:${port}`, ...headers } }, (res) => {
      /** @type {Buffer[]} */
      const chunks = [];
      const headersOf = /** @type {{ [name: string]: string }} */ (res.headers);
      res.on('data', (c) => chunks.push(c));
      res.on('end', () => {
        const text = Buffer.concat(chunks).toString();
        let json = null;
        try { json = JSON.parse(text); } catch { /* not JSON */ }
        resolve({ status: res.statusCode, headers: headersOf, text, json });
      });
      const cut = () => resolve({ status: -1, headers: headersOf, json: null,
        text: `${res.statusCode} cut short: ${Buffer.concat(chunks).toString().slice(0, 200)}` });
      res.on('error', cut);
      res.on('close', () => { if (!res.complete) cut(); });
    });
    req.on('error', reject);
    if (body !== undefined) req.write(typeof body === 'string' || Buffer.isBuffer(body) ? body : JSON.stringify(body));
    req.end();
  });
}

export { request };
