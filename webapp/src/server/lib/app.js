// The web server: static pages, the device API and the session's files.
//
//   GET  /api/get?path=P          the device's {"path","value"} or its error frame
//   POST /api/replace             {"path","value"}: the device's echo (refused: true when it kept another value)
//   GET  /api/events?path=P...    text/event-stream of "change" and "device" events
//   GET  /api/schema              dist/schema.json
//   POST /api/upload?kind=K       the body stored under the bundle's upload folder
//   GET  /files/<path>            a file under the bundle folder, inside the session
//
// Every handler runs under one guard: what it throws becomes this request's
// error answer (or the end of its connection once an answer has started),
// never the end of the server.

import http from 'node:http';
import path from 'node:path';
import { Bridge, BridgeError } from './bridge.js';
import { EventHub } from './events.js';
import { HttpError, checkRequest, readBody, parseJson } from './guard.js';
import { Schema } from './schema.js';
import { PageCache, openConfined, pathSteps, sendDownload, sendJson, sendJsonTo, sendPage } from './files.js';
import { Uploads } from './upload.js';

const HOST = '127.0.0.1';
// A replace body: the device holds at most this much of one request.
const REPLACE_LIMIT = 1 << 20;
// Top-level entries of the dist folder that are pages and their modules.
const PAGE_FOLDERS = new Set(['app', 'pages']);
// HTTP connections served at once; more are closed as they come.
const CONNECTION_LIMIT = 512;

function errorBody(message, code = '') {
  return { error: [{ code, message }] };
}

// The route and query of a request target ("/a/b?x=1"); null unless it is a
// path (a proxy's absolute form or "*" are not served).
function target(req) {
  const raw = String(req.url || '');
  if (!raw.startsWith('/')) return null;
  const cut = raw.indexOf('?');
  const route = cut < 0 ? raw : raw.slice(0, cut);
  let query;
  try {
    query = new URLSearchParams(cut < 0 ? '' : raw.slice(cut + 1));
  } catch (e) {
    return null;
  }
  return { route, query };
}

// distDir: the served pages (…/webapp-bundle/dist); bundleDir: the folder
// /files/ and uploads use; sessionDir: where file links may lead.
function createApp({ httpPort, bridgePort, distDir, bundleDir, sessionDir, bridgeOptions = {}, hubOptions = {},
  uploadOptions = {}, schema = null, log = console.log }) {
  const deviceSchema = schema || Schema.load(path.join(distDir, 'schema.json'), log);
  const bridge = new Bridge({ port: bridgePort, schema: deviceSchema, ...bridgeOptions });
  const hub = new EventHub(hubOptions);
  const uploads = new Uploads(bundleDir, { log, ...uploadOptions });
  const pageCache = new PageCache();
  // Routes other modules add: [owns(route), handle(req, res, route, query)].
  const mounted = [];
  let port = httpPort;
  bridge.on('change', (frame) => hub.change(frame));
  bridge.on('up', () => { hub.device('up'); log(`web server: device connected on port ${bridgePort}`); });
  bridge.on('down', () => { hub.device('down'); log('web server: device disconnected'); });
  bridge.on('fault', (e) => log(`web server: a device frame was not handled (${e.message})`));

  const api = new Map([
    ['/api/get', { GET: async (req, res, query) => {
      const at = query.get('path');
      if (!at) throw new HttpError(400, 'path missing');
      await sendJsonTo(req, res, 200, (await bridge.get(at)).bytes);
    } }],
    ['/api/replace', { POST: async (req, res) => {
      const request = parseJson(await readBody(req, REPLACE_LIMIT));
      if (!request || typeof request !== 'object' || Array.isArray(request) || typeof request.path !== 'string'
        || !Object.prototype.hasOwnProperty.call(request, 'value')) {
        throw new HttpError(400, '"path" and "value" expected');
      }
      await sendJsonTo(req, res, 200, await bridge.replace(request.path, request.value));
    } }],
    ['/api/events', { GET: async (req, res, query) => {
      const prefixes = query.getAll('path').filter((p) => p !== '');
      if (req.method === 'HEAD') {
        hub.check(prefixes);
        res.writeHead(200, { 'Content-Type': 'text/event-stream; charset=utf-8', 'Cache-Control': 'no-store' });
        res.end();
        return;
      }
      hub.open(req, res, prefixes, { after: query.get('after') });
    } }],
    ['/api/schema', { GET: async (req, res) => {
      const opened = await openConfined(distDir, ['schema.json'], distDir);
      if (!opened) throw new HttpError(404, 'no schema');
      await sendPage(req, res, opened, pageCache);
    } }],
    ['/api/upload', { POST: async (req, res, query) => {
      sendJson(res, 200, { path: await uploads.store(req, query.get('kind')) });
    } }],
  ]);

  async function files(req, res, relative) {
    const steps = pathSteps(relative);
    // Uploads wait for the device's import: no page reads them back.
    if (!steps || steps.length === 0 || steps[0] === 'uploads') throw new HttpError(404, 'not found');
    const server = path.join(distDir, 'server');
    const opened = await openConfined(bundleDir, steps, sessionDir, (real) => {
      // The server's code, reached by any path or link, is not served; its pictures are.
      const code = path.relative(server, real);
      return code.startsWith('..') || path.isAbsolute(code) || code.startsWith('assets' + path.sep);
    });
    if (!opened) throw new HttpError(404, 'not found');
    sendDownload(req, res, opened);
  }

  async function pages(req, res, route) {
    const steps = pathSteps(route.slice(1));
    if (!steps) throw new HttpError(404, 'not found');
    const page = steps.length === 0 || (steps.length === 1 && steps[0] === 'index.html');
    if (!page && !(steps.length > 1 && PAGE_FOLDERS.has(steps[0]))) throw new HttpError(404, 'not found');
    const opened = await openConfined(distDir, page ? ['index.html'] : steps, distDir);
    if (!opened) throw new HttpError(404, 'not found');
    await sendPage(req, res, opened, pageCache);
  }

  async function handle(req, res) {
    const at = target(req);
    if (!at) throw new HttpError(400, 'bad request target');
    const { route, query } = at;
    for (const [owns, handler] of mounted) {
      if (owns(route)) {
        const refusal = checkRequest(req, port);
        if (refusal) throw refusal;
        return handler(req, res, route, query);
      }
    }
    const api_ = route.startsWith('/api/');
    const refusal = checkRequest(req, port, { navigable: !api_ });
    if (refusal) throw refusal;
    if (api_) {
      const methods = api.get(route);
      if (!methods) throw new HttpError(404, 'no such call');
      const run = methods[req.method === 'HEAD' ? 'GET' : req.method];
      if (!run) throw new HttpError(405, 'method not allowed', { Allow: Object.keys(methods).join(', ') + (methods.GET ? ', HEAD' : '') });
      return run(req, res, query);
    }
    if (req.method !== 'GET' && req.method !== 'HEAD') {
      throw new HttpError(405, 'method not allowed', { Allow: 'GET, HEAD' });
    }
    if (route.startsWith('/files/')) return files(req, res, route.slice('/files/'.length));
    return pages(req, res, route);
  }

  // The answer for an error thrown while handling `req`.
  function fail(req, res, error) {
    if (res.headersSent || res.destroyed) {
      res.destroy();
      return;
    }
    let status = error && error.status;
    let body;
    if (error instanceof BridgeError) {
      body = error.frame;
    } else if (error instanceof HttpError) {
      body = errorBody(error.message, error.code || '');
    } else {
      status = 500;
      body = errorBody('the web server failed on this request');
      log(`web server: ${req.method} ${String(req.url).slice(0, 200)} failed (${error && error.message})`);
    }
    if (status === 413 || !req.complete) {
      // The rest of the body is not read: the connection ends with the answer.
      res.setHeader('Connection', 'close');
      res.on('finish', () => req.socket && req.socket.destroy());
    }
    try {
      sendJson(res, status || 500, body, error && error.headers);
    } catch (e) {
      res.destroy();
    }
  }

  function serve(req, res) {
    let running;
    try {
      running = handle(req, res);
    } catch (error) {
      fail(req, res, error);
      return;
    }
    running.catch((error) => fail(req, res, error));
  }

  const server = http.createServer({ maxHeaderSize: 16384 }, serve);
  server.headersTimeout = 20000;
  server.requestTimeout = 0;
  server.keepAliveTimeout = 5000;
  let connections = 0;
  server.on('connection', (socket) => {
    connections += 1;
    socket.once('close', () => { connections -= 1; });
    if (connections > CONNECTION_LIMIT) socket.destroy();
  });
  server.on('clientError', (error, socket) => {
    if (socket.writable && !socket.destroyed) socket.end('HTTP/1.1 400 Bad Request\r\nConnection: close\r\n\r\n');
    else socket.destroy();
  });

  return {
    bridge,
    hub,
    server,
    uploads,
    schema: deviceSchema,
    // Serves the requests whose route `owns` accepts with `handle(req, res,
    // route, query)`, under the same checks and guard as the app's own.
    route(owns, handler) {
      mounted.push([owns, handler]);
    },
    // Serves a connection accepted elsewhere.
    accept(socket) {
      server.emit('connection', socket);
    },
    // Starts the bridge without listening (connections are handed over).
    start() {
      bridge.start();
      uploads.startSweeping();
    },
    listen() {
      return new Promise((resolve, reject) => {
        server.once('error', reject);
        server.listen(httpPort || 0, HOST, () => {
          port = server.address().port;
          this.start();
          resolve(port);
        });
      });
    },
    get port() { return port; },
    set port(value) { port = value; },
    close() {
      bridge.close();
      hub.close();
      uploads.stop();
      if (server.closeAllConnections) server.closeAllConnections();
      return new Promise((resolve) => {
        if (!server.listening) {
          resolve();
          return;
        }
        server.close(() => resolve());
      });
    },
  };
}

export { createApp, target, REPLACE_LIMIT };
