// The web server: static pages, the device API and the session's files.
//
//   GET  /api/get?path=P          the device's {"path","value"} or its error frame
//   GET  /api/get?path=P&path=Q…  [{"status","frame"}, …]: each path's, in the order asked
//   POST /api/replace             {"path","value"}: the device's echo (refused: true when it kept another value)
//   GET  /api/events?path=P...    text/event-stream of "change" and "device" events
//   GET  /api/schema              dist/schema.json
//   POST /api/upload?kind=K       the body stored under the bundle's upload folder
//   GET  /files/<path>            a file under the bundle folder, inside the session
//
// Every request passes the same checks (checkRequest) and runs under one
// guard: what its handler throws becomes this request's error answer (or
// the end of its connection once an answer has started), never the end of
// the server. Other modules add routes with route(); they get both. Node's
// HTTP server times out a head (HEAD_MS from the connection or from the
// request's first byte) and an idle kept-alive connection (IDLE_MS after its
// last answer); every connection is counted, given its place, and its body
// and answer timed out by `connections` (lib/connections.js); the bytes of
// the writes waiting and of the answers waiting to be sent are bounded.

import http from 'node:http';
import net from 'node:net';
import path from 'node:path';
import { Bridge } from './bridge.js';
import { EventHub } from './events.js';
import { HttpError, errorFrame, sayAcceptErrors } from './errors.js';
import { Budget, checkRequest, readBody, parseJson, whenBodyIn } from './guard.js';
import { AnswerRoom } from './answerroom.js';
import { LIMITS } from './limits.js';
import { Connections, TIMED_OUT } from './connections.js';
import { Schema } from './schema.js';
import { PageCache, jsonEncoding, openConfined, pathSteps, sendDownload, sendJson, sendJsonTo, sendPacked, sendPage,
  sendParts } from './files.js';
import { PACK_STATE, Packer } from './packed.js';
import { Uploads } from './upload.js';
import { DEFAULT_BRIDGE_PORT, listen } from './options.js';

/**
 * @typedef {import('node:http').IncomingMessage} Request
 * @typedef {import('node:http').ServerResponse} Response
 * @typedef {(req: Request, res: Response, route: string, query: Query) => Promise<void>} Handler
 * @typedef {{ [method: string]: Handler }} Methods
 */

/**
 * @typedef {object} AppOptions
 * @property {number | undefined} httpPort the port to listen on (0 or none: any free one)
 * @property {number | undefined} bridgePort the device's internal QVJ port
 * @property {string} distDir the served pages (…/webapp-bundle/dist)
 * @property {string} bundleDir the folder /files/ and uploads use
 * @property {string} sessionDir where file links may lead
 * @property {Omit<import('./bridge.js').BridgeOptions, 'port' | 'schema'>} [bridgeOptions]
 * @property {ConstructorParameters<typeof EventHub>[0]} [hubOptions]
 * @property {ConstructorParameters<typeof Uploads>[1]} [uploadOptions]
 * @property {import('./connections.js').ConnectionOptions & HttpTimes} [connectionOptions]
 * @property {number} [writesLimit] bytes of writes waiting at most
 * @property {Partial<import('./answerroom.js').RoomOptions>} [answerRoom] the answers waiting to be sent: bytes at most, and the times of their room
 * @property {Schema | null} [schema] the device schema (else read from distDir)
 * @property {(line: string) => void} [log]
 * @property {boolean} [announce] whether the device's coming and going is logged (one worker says it)
 * @property {(() => void) | null} [collect] collects the garbage now (the answers' memory given back)
 * @property {number} [collectFrom] after answers of this many bytes at once, once quiet
 */

/**
 * Node's own time-outs of the HTTP server.
 * @typedef {object} HttpTimes
 * @property {number} [headMs] a head complete within this of its connection, or of its first byte
 * @property {number} [idleMs] a kept-alive connection closed after this without a request
 * @property {number} [checkMs] how often Node checks the heads' time
 */

const REPLACE_LIMIT = LIMITS.replaceBody;
// Top-level entries of the dist folder that are pages and their modules.
const PAGE_FOLDERS = new Set(['app', 'pages']);
const WRITES_LIMIT = LIMITS.writes;
const ANSWERS_LIMIT = LIMITS.answerRoom;
// An idle process collects nothing by itself; under a steady load of large
// reads the garbage is collected as it comes, without a whole collection's pause.
const COLLECT_FROM = LIMITS.collectFrom;
const COLLECT_QUIET_MS = LIMITS.collectQuietMs;
const HEAD_MS = LIMITS.headMs;
const IDLE_MS = LIMITS.idleMs;
const HEAD_CHECK_MS = 1000;
// The body of a request answered before it was read is read and dropped up
// to this size, so that its client gets the answer; past it, the connection
// is closed with the answer.
const DISCARD_LIMIT = LIMITS.discard;

/**
 * Whether a request announces a body.
 * @param {Request} req
 */
function hasBody(req) {
  const length = req.headers['content-length'];
  return (length !== undefined && length !== '0') || req.headers['transfer-encoding'] !== undefined;
}

// A request's query, read as URLSearchParams reads it, parsed when first
// asked; a query of one plain name and its value (a read's "path=…") is
// only decoded.
class Query {
  /** @param {string} text */
  constructor(text) {
    this.text = text;
    /** @type {URLSearchParams | null} */
    this.params = null;
  }

  /**
   * @param {string} name
   * @returns {string | null}
   */
  get(name) {
    const { text } = this;
    if (this.params === null && text.charCodeAt(name.length) === 0x3d && text.startsWith(name)
      && text.indexOf('&') < 0 && text.indexOf('+') < 0 && name.indexOf('%') < 0) {
      try {
        return decodeURIComponent(text.slice(name.length + 1));
      } catch {
        // A bad escape: read as URLSearchParams reads it.
      }
    }
    return this.parsed().get(name);
  }

  /** @param {string} name */
  getAll(name) {
    return this.parsed().getAll(name);
  }

  // The paths of a read: one is only decoded (see get()).
  paths() {
    if (this.text.indexOf('&') < 0) {
      const one = this.get('path');
      return one === null ? [] : [one];
    }
    return this.getAll('path');
  }

  parsed() {
    if (this.params === null) this.params = new URLSearchParams(this.text);
    return this.params;
  }
}

/**
 * The route and query of a request target ("/a/b?x=1"); null unless it is a
 * path (a proxy's absolute form or "*" are not served).
 * @param {Request} req
 * @returns {{ route: string, query: Query } | null}
 */
function target(req) {
  const raw = String(req.url || '');
  if (!raw.startsWith('/')) return null;
  const cut = raw.indexOf('?');
  if (cut < 0) return { route: raw, query: new Query('') };
  return { route: raw.slice(0, cut), query: new Query(raw.slice(cut + 1)) };
}

/**
 * The body of a replace: {"path", "value"}.
 * @param {Buffer} body
 * @returns {{ path: string, value: unknown }}
 */
function replaceRequest(body) {
  const request = parseJson(body);
  if (!request || typeof request !== 'object' || Array.isArray(request) || typeof request.path !== 'string'
    || !Object.prototype.hasOwnProperty.call(request, 'value')) {
    throw new HttpError(400, '"path" and "value" expected');
  }
  return request;
}

class WebApp {
  /** @param {AppOptions} options */
  constructor({ httpPort, bridgePort, distDir, bundleDir, sessionDir, bridgeOptions = {}, hubOptions = {},
    uploadOptions = {}, connectionOptions = {}, writesLimit = WRITES_LIMIT, answerRoom = {}, schema = null,
    log = console.log, announce = true, collect = null, collectFrom = COLLECT_FROM }) {
    this.distDir = distDir;
    this.bundleDir = bundleDir;
    this.sessionDir = sessionDir;
    this.log = log;
    this.httpPort = httpPort || 0;
    /** The port the pages' requests name in their Host header. */
    this.port = this.httpPort;
    this.schema = schema || Schema.load(path.join(distDir, 'schema.json'), log);
    const port = bridgePort || DEFAULT_BRIDGE_PORT;
    this.bridge = new Bridge({ port, schema: this.schema, log, ...bridgeOptions });
    this.hub = new EventHub({ log, ...hubOptions });
    this.uploads = new Uploads(bundleDir, { log, ...uploadOptions });
    this.pageCache = new PageCache();
    const { headMs, idleMs, checkMs, ...rules } = connectionOptions;
    // A connection answered within its keep-alive gives way last: Node's own idle time-out is that keep-alive.
    const { connections, answers } = WebApp.places({ ...rules, idleMs }, { collect, ...answerRoom }, log);
    this.connections = connections;
    this.answers = answers;
    this.packer = new Packer(answers);
    this.answers.onEmpty = () => this.answersGone();
    // Set once it stops taking connections.
    this.stopping = false;
    this.writes = new Budget(writesLimit);
    this.collect = collect;
    this.collectFrom = collectFrom;
    // When an answer was last asked.
    this.answeredAt = 0;
    /** @type {unknown} the next look at the quiet, while one is due */
    this.collecting = null;
    /** @type {[(route: string) => boolean, Handler][]} Routes other modules add. */
    this.mounted = [];
    this.api = this.apiCalls();
    this.server = this.httpServer({ headMs, idleMs, checkMs });
    this.followBridge(port, announce);
  }

  /**
   * The connections and the answers' room, under one stall: an answer that
   * stood still this long gives way, for a newcomer's place or an answer's room.
   * @param {import('./connections.js').ConnectionOptions} rules
   * @param {Partial<import('./answerroom.js').RoomOptions>} answerRoom
   * @param {(line: string) => void} log
   */
  static places(rules, answerRoom, log) {
    const { stallMs = LIMITS.answerStall, ...room } = answerRoom;
    const connections = new Connections({ log, stallMs, ...rules });
    const answers = new AnswerRoom(connections, { limit: ANSWERS_LIMIT, small: LIMITS.answerSmall, stallMs, longMs: connections.longMs,
      waitMs: LIMITS.answerWaitMs, now: connections.now, log, ...room });
    return { connections, answers };
  }

  /**
   * @param {number} bridgePort
   * @param {boolean} announce
   */
  followBridge(bridgePort, announce) {
    const { bridge, hub, log } = this;
    const say = announce ? log : () => {};
    bridge.on('change', (frame) => hub.change(frame));
    bridge.on('up', () => { hub.device('up'); say(`web server: device connected on port ${bridgePort}`); });
    bridge.on('down', () => { hub.device('down'); say('web server: device disconnected'); });
    bridge.on('fault', (e) => log(`web server: a device frame was not handled (${e.message})`));
  }

  /** @returns {Map<string, Methods>} the calls of /api/ by route */
  apiCalls() {
    /** @type {[string, Methods][]} */
    const calls = [
      ['/api/get', { GET: (req, res, route, query) => this.getCall(req, res, query) }],
      ['/api/replace', { POST: (req, res) => this.replaceCall(req, res) }],
      ['/api/events', { GET: (req, res, route, query) => this.eventsCall(req, res, query) }],
      ['/api/schema', { GET: (req, res) => this.schemaCall(req, res) }],
      ['/api/upload', { POST: async (req, res, route, query) => {
        sendJson(res, 200, { path: await this.uploads.store(req, query.get('kind')) });
      } }],
    ];
    return new Map(calls);
  }

  /**
   * @param {Request} req
   * @param {Response} res
   * @param {Query} query
   */
  async getCall(req, res, query) {
    const paths = query.paths();
    if (paths.length > 1) return this.readMany(req, res, paths);
    const at = paths[0];
    if (!at) throw new HttpError(400, 'path missing');
    const found = this.bridge.resolvePath(at);
    // Its bytes are held from now until its client has taken them (or gone),
    // with its compressor's when its answer may be compressed.
    const size = this.bridge.answerSize(found);
    const expected = size + (size > LIMITS.answerSmall && jsonEncoding(req, size) ? PACK_STATE : 0);
    this.answeredAt = this.connections.now();
    const { share, frame } = await this.answers.read(expected, req.socket, found.path,
      () => this.bridge.getResolved(found, req.socket));
    if (res.destroyed) {
      share.give();
      return undefined;
    }
    res.once('close', share.give);
    // Larger than expected: held as it is (its next read asks for its size).
    share.atLeast(frame.bytes.length);
    const encoding = frame.bytes.length > LIMITS.answerSmall ? jsonEncoding(req, frame.bytes.length) : null;
    if (!encoding) return sendJsonTo(req, res, 200, frame.bytes);
    // A large answer compressed once for every read of the same bytes, its making and form in the room.
    const packed = await this.packer.form(found.path, frame.bytes, encoding);
    // The form is kept in the room: this read holds only what it sends of it.
    share.only(packed.length);
    if (!res.destroyed) sendPacked(res, 200, packed, encoding);
    return undefined;
  }

  /**
   * A read of several paths: each answer held in the room as a read of its
   * own, all of them sent in the order asked, each with its status (one
   * path's refusal is its own frame's). Their count and the bytes the schema
   * expects of them all are bounded (readPaths, readLimit), before anything
   * is asked.
   * @param {Request} req
   * @param {Response} res
   * @param {string[]} paths
   */
  async readMany(req, res, paths) {
    const { parts } = WebApp.manyExpected(this.bridge, paths);
    this.answeredAt = this.connections.now();
    /** @type {import('./answerroom.js').Share[]} */
    const shares = [];
    const giveAll = () => { for (const share of shares.splice(0)) share.give(); };
    /** @type {[number, Buffer][]} */
    const answers = await Promise.all(parts.map(async (part) => {
      if ('error' in part) return this.partFailed(req, part.error);
      try {
        const { share, frame } = await this.answers.read(part.expected, req.socket, part.found.path,
          () => this.bridge.getResolved(part.found, req.socket));
        shares.push(share);
        share.atLeast(frame.bytes.length);
        return /** @type {[number, Buffer]} */ ([200, frame.bytes]);
      } catch (e) {
        return this.partFailed(req, e);
      }
    }));
    if (res.destroyed) {
      giveAll();
      return undefined;
    }
    res.once('close', giveAll);
    // The parts go out in turn, never joined: a copy of them all the room would not count.
    /** @type {Buffer[]} */
    const body = [Buffer.from('[')];
    answers.forEach(([status, frame], n) => {
      body.push(Buffer.from(`${n ? ',' : ''}{"status":${status},"frame":`), frame, Buffer.from('}'));
    });
    body.push(Buffer.from(']'));
    const length = body.reduce((sum, part) => sum + part.length, 0);
    const encoding = jsonEncoding(req, length);
    if (!encoding) {
      sendParts(res, 200, body);
      return undefined;
    }
    // Compressed in the share of one of its large parts (none: every part small, as is the whole).
    const packed = await this.packer.once(body, encoding, shares[0] || null);
    if (!res.destroyed) sendPacked(res, 200, packed, encoding);
    return undefined;
  }

  /**
   * The paths of a read of several, resolved, each with the bytes its answer
   * is expected to take (or the refusal that is its answer), and the bytes
   * of them all; throws the refusal of the whole read, past readPaths or
   * readLimit.
   * @param {Bridge} bridge
   * @param {string[]} paths
   * @returns {{ parts: ({ found: import('./schema.js').Resolved, expected: number } | { error: unknown })[], total: number }}
   */
  static manyExpected(bridge, paths) {
    if (paths.length > LIMITS.readPaths) throw new HttpError(400, `at most ${LIMITS.readPaths} paths a read`);
    /** @type {({ found: import('./schema.js').Resolved, expected: number } | { error: unknown })[]} */
    const parts = paths.map((at) => {
      try {
        if (!at) throw new HttpError(400, 'path missing');
        const found = bridge.resolvePath(at);
        return { found, expected: bridge.answerSize(found) };
      } catch (error) {
        return { error };
      }
    });
    const total = parts.reduce((sum, part) => sum + ('expected' in part ? part.expected : 0), 0);
    if (total > bridge.frameLimit) {
      throw new HttpError(413, `the answers would be about ${total} bytes, more than ${bridge.frameLimit}: read fewer paths at once`);
    }
    return { parts, total };
  }

  /**
   * One path's refusal in a read of several: [status, its error frame's bytes].
   * @param {Request} req
   * @param {unknown} error
   * @returns {[number, Buffer]}
   */
  partFailed(req, error) {
    if (error instanceof HttpError) return [error.status, Buffer.from(JSON.stringify(error.frame))];
    this.log(`web server: ${req.method} ${String(req.url).slice(0, 200)} failed (${error instanceof Error ? error.message : error})`);
    return [500, Buffer.from(JSON.stringify(errorFrame('the web server failed on this read')))];
  }

  // Every answer has gone: once none has been asked for a while, the forms
  // kept for later reads are dropped and the large answers' memory collected
  // (below collectFrom held at once it is left to the collector's own pace).
  answersGone() {
    const room = this.answers;
    if (this.collecting || room.used === 0) return;
    const { timers } = room;
    const check = () => {
      const quiet = this.connections.now() - this.answeredAt;
      if (room.holding.size > 0 || quiet < COLLECT_QUIET_MS) {
        this.collecting = timers.set(check, COLLECT_QUIET_MS - Math.min(quiet, COLLECT_QUIET_MS) + 1);
        return;
      }
      this.collecting = null;
      room.dropKept();
      if (this.collect && room.peak >= this.collectFrom) {
        room.peak = 0;
        if (!room.sweep()) this.collect();
      } else {
        room.forget();
      }
    };
    this.collecting = timers.set(check, COLLECT_QUIET_MS);
  }

  /**
   * @param {Request} req
   * @param {Response} res
   */
  async replaceCall(req, res) {
    const body = await readBody(req, REPLACE_LIMIT, this.writes);
    try {
      const request = replaceRequest(body);
      const answer = await this.bridge.replace(request.path, request.value);
      await sendJsonTo(req, res, 200, answer);
    } finally {
      this.writes.give(body.length);
    }
  }

  /**
   * @param {Request} req
   * @param {Response} res
   * @param {Query} query
   */
  async eventsCall(req, res, query) {
    const prefixes = query.getAll('path').filter((p) => p !== '');
    if (req.method === 'HEAD') {
      this.hub.check(prefixes);
      res.writeHead(200, { 'Content-Type': 'text/event-stream; charset=utf-8', 'Cache-Control': 'no-store' });
      res.end();
      return;
    }
    // A stream takes its connection alone: nothing behind it is run, and one
    // asked behind another request or with more behind it is refused (what
    // came with it is parsed first).
    this.connections.endWith(req, true);
    await new Promise((resolve) => setImmediate(resolve));
    if (!this.connections.alone(req) || hasBody(req)) {
      throw new HttpError(400, 'an event stream takes a connection of its own', { Connection: 'close' });
    }
    if (req.socket.destroyed) return;
    this.hub.open(req, res, prefixes, { after: query.get('after') });
    this.connections.streamEnded(req.socket);
  }

  /**
   * @param {Request} req
   * @param {Response} res
   */
  async schemaCall(req, res) {
    const opened = await openConfined(this.distDir, ['schema.json'], this.distDir);
    if (!opened) throw new HttpError(404, 'no schema');
    await sendPage(req, res, opened, this.pageCache);
  }

  /**
   * @param {Request} req
   * @param {Response} res
   * @param {string} route
   * @param {Query} query
   */
  callApi(req, res, route, query) {
    const methods = this.api.get(route);
    if (!methods) throw new HttpError(404, 'no such call');
    const method = req.method === 'HEAD' ? 'GET' : String(req.method);
    const run = Object.prototype.hasOwnProperty.call(methods, method) ? methods[method] : undefined;
    if (!run) {
      const allow = Object.keys(methods).join(', ') + ('GET' in methods ? ', HEAD' : '');
      throw new HttpError(405, 'method not allowed', { Allow: allow });
    }
    return run(req, res, route, query);
  }

  /**
   * @param {Request} req
   * @param {Response} res
   * @param {string} relative
   */
  async files(req, res, relative) {
    const steps = pathSteps(relative);
    // Uploads wait for the device's import: no page reads them back.
    if (!steps || steps.length === 0 || steps[0] === 'uploads') throw new HttpError(404, 'not found');
    const server = path.join(this.distDir, 'server');
    const opened = await openConfined(this.bundleDir, steps, this.sessionDir, (real) => {
      // The server's code, reached by any path or link, is not served; its pictures are.
      const code = path.relative(server, real);
      return code.startsWith('..') || path.isAbsolute(code) || code.startsWith('assets' + path.sep);
    });
    if (!opened) throw new HttpError(404, 'not found');
    sendDownload(req, res, opened);
  }

  /**
   * @param {Request} req
   * @param {Response} res
   * @param {string} route
   */
  async pages(req, res, route) {
    const steps = pathSteps(route.slice(1));
    if (!steps) throw new HttpError(404, 'not found');
    const page = steps.length === 0 || (steps.length === 1 && steps[0] === 'index.html');
    if (!page && !(steps.length > 1 && PAGE_FOLDERS.has(steps[0]))) throw new HttpError(404, 'not found');
    const opened = await openConfined(this.distDir, page ? ['index.html'] : steps, this.distDir);
    if (!opened) throw new HttpError(404, 'not found');
    await sendPage(req, res, opened, this.pageCache);
  }

  /**
   * Throws a refusal; else the handler's promise (no async layer of its own:
   * each would cost every GET a promise and its microtask turns).
   * @param {Request} req
   * @param {Response} res
   * @returns {Promise<void>}
   */
  handle(req, res) {
    const at = target(req);
    if (!at) throw new HttpError(400, 'bad request target');
    const { route, query } = at;
    const mounted = this.mounted.find(([owns]) => owns(route));
    const api = route.startsWith('/api/');
    // The pages may be opened by a link of another site; nothing else.
    const refusal = checkRequest(req, this.port, { navigable: !api && !mounted });
    if (refusal) throw refusal;
    // A page's write runs only while the beat it names is fresh: at its head, and once its body is in.
    if (req.method === 'POST') {
      const beat = this.hub.beatOf(req);
      if (beat !== null) whenBodyIn(req, () => this.hub.refuseLate(beat));
    }
    if (mounted) return mounted[1](req, res, route, query);
    if (api) return this.callApi(req, res, route, query);
    if (req.method !== 'GET' && req.method !== 'HEAD') {
      throw new HttpError(405, 'method not allowed', { Allow: 'GET, HEAD' });
    }
    if (route.startsWith('/files/')) return this.files(req, res, route.slice('/files/'.length));
    return this.pages(req, res, route);
  }

  /**
   * The answer for an error thrown while handling `req`: its error frame,
   * or a 500 for what is no HttpError (logged).
   * @param {Request} req
   * @param {Response} res
   * @param {unknown} error
   */
  fail(req, res, error) {
    if (res.headersSent || res.destroyed) {
      res.destroy();
      return;
    }
    let status = 500;
    let frame = errorFrame('the web server failed on this request');
    let headers = null;
    if (error instanceof HttpError) {
      ({ status, frame, headers } = error);
    } else {
      const message = error instanceof Error ? error.message : String(error);
      this.log(`web server: ${req.method} ${String(req.url).slice(0, 200)} failed (${message})`);
    }
    if (!req.complete) {
      const announced = Number(req.headers['content-length']);
      if (status !== 413 && announced <= DISCARD_LIMIT) {
        // The rest is read and dropped: its client reads the answer.
        req.resume();
      } else {
        // The rest of the body is not read: the connection ends with the answer.
        res.setHeader('Connection', 'close');
        this.connections.endWith(req);
      }
    }
    try {
      sendJson(res, status || 500, frame, headers);
    } catch {
      res.destroy();
    }
  }

  /**
   * @param {Request} req
   * @param {Response} res
   */
  serve(req, res) {
    // One read once the server stops is answered that it stops.
    const late = this.stopping;
    // HTTP/1.0 has no Transfer-Encoding: a message framed by one is answered, then its connection ends.
    const misframed = req.httpVersionMinor === 0 && req.headers['transfer-encoding'] !== undefined;
    if (misframed) res.shouldKeepAlive = false;
    // In its turn on its connection (never behind the request it ends with).
    this.connections.begin(req, res, () => {
      /** @param {unknown} error */
      const failed = (error) => this.fail(req, res, error);
      if (late) {
        // After the turn that read it, so that those read with it are counted: the last read on the
        // connection ends it (Connection: close), each before it answered too.
        setImmediate(() => failed(new HttpError(503, 'the web server is stopping')));
        return;
      }
      try {
        const answered = this.handle(req, res);
        if (answered) answered.then(undefined, failed);
      } catch (error) {
        failed(error);
      }
    }, this.light(req));
    if (misframed) this.connections.endWith(req);
  }

  /**
   * Whether a request's answer is small: a read of an item the device
   * answers within answerSmall (or one refused at once), which its
   * connection is served without a place.
   * @param {Request} req
   */
  light(req) {
    if (req.method !== 'GET' && req.method !== 'HEAD') return false;
    const at = target(req);
    if (!at || at.route !== '/api/get') return false;
    try {
      const paths = at.query.paths();
      if (paths.length <= 1) return this.bridge.answerSize(this.bridge.resolvePath(String(paths[0]))) <= LIMITS.answerSmall;
      return WebApp.manyExpected(this.bridge, paths).total <= LIMITS.answerSmall;
    } catch {
      return true;
    }
  }

  /** @param {HttpTimes} times */
  httpServer({ headMs = HEAD_MS, idleMs = IDLE_MS, checkMs = HEAD_CHECK_MS }) {
    // A body's time is the connections' own rule (an upload may take long).
    const server = http.createServer({ maxHeaderSize: LIMITS.headBytes, headersTimeout: headMs, requestTimeout: 0,
      connectionsCheckingInterval: checkMs }, (req, res) => this.serve(req, res));
    server.keepAliveTimeout = idleMs;
    // A client that ends its side still gets the answers of what it sent.
    /** @type {{ httpAllowHalfOpen?: boolean }} */ (server).httpAllowHalfOpen = true;
    server.on('connection', (socket) => this.connections.add(socket));
    // A tunnel is not served; the answers before it still go.
    server.on('connect', (req, socket) => {
      if (this.connections.breakOff(/** @type {import('node:net').Socket} */ (socket))) return;
      socket.end('HTTP/1.1 405 Method Not Allowed\r\nConnection: close\r\nContent-Length: 0\r\n\r\n');
    });
    server.on('clientError', (error, socket) => {
      const connection = /** @type {import('node:net').Socket} */ (socket);
      if (/** @type {{ code?: string }} */ (error).code === 'ERR_HTTP_REQUEST_TIMEOUT') {
        // A head that did not come in time: 408, or nothing to one that sent nothing.
        this.connections.end(connection, connection.bytesRead > 0 ? TIMED_OUT : undefined);
        return;
      }
      // Behind answers still to come, the connection ends after them instead.
      if (this.connections.breakOff(connection)) return;
      const status = /** @type {{ code?: string }} */ (error).code === 'HPE_HEADER_OVERFLOW' ? '431 Request Header Fields Too Large'
        : '400 Bad Request';
      if (socket.writable && !socket.destroyed) socket.end(`HTTP/1.1 ${status}\r\nConnection: close\r\n\r\n`);
      else socket.destroy();
    });
    return server;
  }

  /**
   * Serves the requests whose route `owns` accepts with `handle`, under the
   * same checks and guard as the app's own.
   * @param {(route: string) => boolean} owns
   * @param {Handler} handler
   */
  route(owns, handler) {
    this.mounted.push([owns, handler]);
  }

  // Starts the bridge and the connections' checks.
  start() {
    this.bridge.start();
    this.uploads.startSweeping();
    // The refusals of the room and of the streams said with the connections' (once a minute at most).
    this.connections.onCheck = () => {
      this.answers.refusals.say();
      this.hub.refusals.say();
    };
    this.connections.start();
  }

  // The counts of what it holds now.
  stats() {
    return { ...this.connections.stats(), streams: this.hub.count, streamsRefused: this.hub.counts.refused,
      streamsGiven: this.hub.counts.given, writesBytes: this.writes.used,
      answersBytes: this.answers.used, answersWaiting: this.answers.waiters, answers: { ...this.answers.stats(), ...this.answers.memory(),
        packed: this.packer.stats() },
      deviceRequests: this.bridge.main.busy };
  }

  /**
   * Listens on its port of 127.0.0.1 (0: any free one), or on the socket
   * `fd` names, and starts; resolves with the port.
   * @param {number} [fd]
   * @returns {Promise<number>}
   */
  async listen(fd) {
    this.port = await listen(this.server, fd === undefined ? this.httpPort : { fd });
    sayAcceptErrors(this.server, `HTTP port ${this.port}`, this.log);
    this.start();
    return this.port;
  }

  /**
   * Serves the connections of `port` another process accepts and hands
   * over (take), and starts; the port.
   * @param {number} port
   */
  serveHanded(port) {
    this.port = port;
    this.start();
    return port;
  }

  /**
   * A connection accepted elsewhere (paused, nothing of it read), served as its own.
   * @param {import('node:net').Socket} socket
   */
  take(socket) {
    // As its own server's: a client that ends its side still gets its answers.
    socket.allowHalfOpen = true;
    this.server.emit('connection', socket);
  }

  /**
   * Stops: the requests already read are answered, within `boundMs` (503
   * after it to those whose answer has not begun), and those read meanwhile
   * (new connections are still taken) are answered 503 at once; then closes
   * the port and every connection.
   * @param {number} boundMs
   */
  async drain(boundMs) {
    this.stopping = true;
    // No new connection (refused once every copy of the port's socket is
    // closed); the idle ones stay, for what their clients send meanwhile
    // (net's close: http's also closes those).
    net.Server.prototype.close.call(this.server);
    /** @type {ReturnType<typeof setTimeout> | undefined} */
    let timer;
    await Promise.race([this.connections.drain(), new Promise((resolve) => { timer = setTimeout(resolve, boundMs); })]);
    clearTimeout(timer);
    await this.connections.endAll();
    await this.close();
  }

  close() {
    this.bridge.close();
    this.hub.close();
    this.uploads.stop();
    this.connections.stop();
    if (this.server.closeAllConnections) this.server.closeAllConnections();
    return new Promise((resolve) => {
      if (!this.server.listening) {
        resolve(undefined);
        return;
      }
      this.server.close(() => resolve(undefined));
    });
  }
}

/** @param {AppOptions} options */
function createApp(options) {
  return new WebApp(options);
}

export { createApp, WebApp, Query, target, REPLACE_LIMIT, WRITES_LIMIT, ANSWERS_LIMIT, DISCARD_LIMIT, HEAD_MS, IDLE_MS };
