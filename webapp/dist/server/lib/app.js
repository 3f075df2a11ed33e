'use strict';
// The web server: static pages, the device API and the session's files.
//
//   GET  /api/get?path=P          the device's {"path","value"} or its error frame
//   POST /api/replace             {"path","value"}: the device's echo (refused: true when it kept another value)
//   GET  /api/events?path=P...    text/event-stream of "change" and "device" events
//   GET  /api/schema              dist/schema.json
//   POST /api/upload?kind=K       the body stored under the bundle's upload folder
//   GET  /files/<path>            a file under the bundle folder, inside the session

const http = require('http');
const path = require('path');
const { Bridge, BridgeError } = require('./bridge');
const { EventHub } = require('./events');
const { HttpError, checkRequest, readBody } = require('./guard');
const { resolveConfined, sendFile, sendJson } = require('./files');
const { storeUpload } = require('./upload');

const HOST = '127.0.0.1';
// A replace body: the device holds at most this much of one request.
const REPLACE_LIMIT = 1 << 20;

function errorBody(message) {
  return { error: [{ code: '', message }] };
}

// distDir: the served pages (…/webapp-bundle/dist); bundleDir: the folder
// /files/ and uploads use; sessionDir: where file links may lead.
function createApp({ httpPort, bridgePort, distDir, bundleDir, sessionDir, bridgeOptions = {}, log = console.log }) {
  const bridge = new Bridge({ port: bridgePort, ...bridgeOptions });
  const hub = new EventHub();
  let port = httpPort;
  bridge.on('change', (frame) => hub.change(frame));
  bridge.on('up', () => { hub.device('up'); log(`web server: device connected on port ${bridgePort}`); });
  bridge.on('down', () => { hub.device('down'); log('web server: device disconnected'); });

  async function api(req, res, url) {
    const route = url.pathname;
    if (route === '/api/get' && req.method === 'GET') {
      const target = url.searchParams.get('path');
      if (!target) throw new HttpError(400, 'path missing');
      sendJson(res, 200, await bridge.get(target));
    } else if (route === '/api/replace' && req.method === 'POST') {
      const body = await readBody(req, REPLACE_LIMIT);
      let request;
      try {
        request = JSON.parse(body.toString('utf8'));
      } catch (e) {
        throw new HttpError(400, 'body is not JSON');
      }
      if (!request || typeof request.path !== 'string' || !('value' in request)) {
        throw new HttpError(400, '"path" and "value" expected');
      }
      sendJson(res, 200, await bridge.replace(request.path, request.value));
    } else if (route === '/api/events' && req.method === 'GET') {
      const prefixes = url.searchParams.getAll('path').filter((p) => p !== '');
      if (prefixes.length === 0) throw new HttpError(400, 'path missing');
      hub.open(req, res, prefixes);
    } else if (route === '/api/schema' && req.method === 'GET') {
      await sendFile(res, path.join(distDir, 'schema.json'));
    } else if (route === '/api/upload' && req.method === 'POST') {
      const relative = await storeUpload(req, bundleDir, url.searchParams.get('kind'));
      sendJson(res, 200, { path: relative });
    } else {
      throw new HttpError(404, 'no such call');
    }
  }

  async function files(req, res, relative) {
    const file = await resolveConfined(bundleDir, relative, sessionDir);
    if (!file) throw new HttpError(404, 'not found');
    await sendFile(res, file, req.method);
  }

  async function pages(req, res, pathname) {
    let relative = pathname === '/' ? 'index.html' : pathname.slice(1);
    // The server's own code is not served; its pictures are.
    if (relative.startsWith('server/') && !relative.startsWith('server/assets/')) {
      throw new HttpError(404, 'not found');
    }
    const file = await resolveConfined(distDir, relative, distDir);
    if (!file) throw new HttpError(404, 'not found');
    await sendFile(res, file, req.method);
  }

  async function handle(req, res) {
    const refusal = checkRequest(req, port);
    if (refusal) throw refusal;
    const url = new URL(req.url, `http://${HOST}:${port}`);
    if (url.pathname.startsWith('/api/')) return api(req, res, url);
    if (req.method !== 'GET' && req.method !== 'HEAD') throw new HttpError(405, 'method not allowed');
    const raw = req.url.split('?')[0];
    if (raw.startsWith('/files/')) return files(req, res, raw.slice('/files/'.length));
    return pages(req, res, raw);
  }

  const server = http.createServer((req, res) => {
    handle(req, res).catch((error) => {
      if (res.headersSent) {
        res.destroy();
        return;
      }
      const status = error.status || 500;
      const body = error instanceof BridgeError ? error.frame : errorBody(error.message);
      if (status === 413) {
        // The rest of the body is not read: the connection ends with the answer.
        res.setHeader('Connection', 'close');
        res.on('finish', () => req.socket.destroy());
      }
      sendJson(res, status, body);
    });
  });

  return {
    bridge,
    hub,
    server,
    listen() {
      return new Promise((resolve, reject) => {
        server.once('error', reject);
        server.listen(httpPort || 0, HOST, () => {
          port = server.address().port;
          bridge.start();
          resolve(port);
        });
      });
    },
    get port() { return port; },
    close() {
      bridge.close();
      hub.close();
      server.closeAllConnections && server.closeAllConnections();
      return new Promise((resolve) => server.close(() => resolve()));
    },
  };
}

module.exports = { createApp };
