// One raw connection to a test server: bytes written as given (each piece
// in one write, so that pipelined requests go in one packet), the answers
// read back and parsed from the bytes that came.

import net from 'node:net';

/**
 * An answer parsed from the bytes of a connection.
 * @typedef {{ status: number, headers: { [name: string]: string }, body: string, complete: boolean }} RawAnswer
 */

/**
 * A chunked body from `at`: its text, where it ends, whether it is whole.
 * @param {string} text
 * @param {number} at
 */
function chunked(text, at) {
  let body = '';
  for (;;) {
    const line = text.indexOf('\r\n', at);
    if (line < 0) break;
    const size = parseInt(text.slice(at, line), 16);
    if (!(size >= 0) || text.length < line + 2 + size + 2) break;
    body += text.slice(line + 2, line + 2 + size);
    at = line + 2 + size + 2;
    if (size === 0) return { body, end: at, complete: true };
  }
  return { body, end: text.length, complete: false };
}

/**
 * The answers in `text` (latin1), in order; the last may be incomplete (an
 * event stream still open, or cut short). `heads`: which answers are to a
 * HEAD request (they have no body, whatever their length says).
 * @param {string} text
 * @param {boolean[]} [heads]
 * @returns {RawAnswer[]}
 */
function answersOf(text, heads = []) {
  /** @type {RawAnswer[]} */
  const answers = [];
  let at = 0;
  while (at < text.length) {
    const end = text.indexOf('\r\n\r\n', at);
    if (end < 0) break;
    const lines = text.slice(at, end).split('\r\n');
    const m = /^HTTP\/1\.[01] (\d{3})/.exec(lines[0]);
    if (!m) break;
    const status = Number(m[1]);
    /** @type {{ [name: string]: string }} */
    const headers = {};
    for (const line of lines.slice(1)) {
      const cut = line.indexOf(':');
      if (cut > 0) headers[line.slice(0, cut).trim().toLowerCase()] = line.slice(cut + 1).trim();
    }
    at = end + 4;
    let body = '';
    let complete = true;
    if (heads[answers.length] || status === 304 || status === 204) {
      body = '';
    } else if (headers['content-length'] !== undefined) {
      body = text.slice(at, at + Number(headers['content-length']));
      complete = body.length === Number(headers['content-length']);
      at += body.length;
    } else if (/chunked/i.test(headers['transfer-encoding'] || '')) {
      ({ body, end: at, complete } = chunked(text, at));
    }
    answers.push({ status, headers, body, complete });
  }
  return answers;
}

/**
 * A connection: `send` writes one piece, `until` waits for what came to pass a
 * check, `closed` settles once the server has closed it (with everything
 * that came). A wait that never ends fails after a minute, saying what came.
 * @param {number} port
 */
function connection(port) {
  const socket = net.connect(port, '127.0.0.1');
  /** @type {Buffer[]} */
  const chunks = [];
  /** @type {(() => void)[]} */
  let waiters = [];
  let ended = false;
  const text = () => Buffer.concat(chunks).toString('latin1');
  const wake = () => { for (const w of [...waiters]) w(); };
  socket.on('data', (chunk) => { chunks.push(chunk); wake(); });
  socket.on('error', () => {});
  socket.on('close', () => { ended = true; wake(); });
  const connected = new Promise((resolve) => socket.once('connect', resolve));
  /**
   * @param {(text: string, ended: boolean) => boolean} check
   * @param {string} what
   * @returns {Promise<string>}
   */
  const until = (check, what) => new Promise((resolve, reject) => {
    const timer = setTimeout(() => {
      waiters = waiters.filter((w) => w !== test);
      reject(new Error(`no ${what} within 60 s; came: ${JSON.stringify(text().slice(0, 2000))}`));
    }, 60000);
    const test = () => {
      if (!check(text(), ended)) return;
      clearTimeout(timer);
      waiters = waiters.filter((w) => w !== test);
      resolve(text());
    };
    waiters.push(test);
    test();
  });
  return {
    socket,
    /** @param {string | Buffer} bytes */
    async send(bytes) {
      await connected;
      socket.write(bytes);
    },
    until,
    text,
    get ended() { return ended; },
    closed: () => until((_, done) => done, 'close by the server'),
    close: () => socket.destroy(),
  };
}

/**
 * A request's bytes.
 * @param {number} port
 * @param {string} method
 * @param {string} route
 * @param {unknown} [body] JSON unless a string
 * @param {{ [name: string]: string }} [headers]
 */
function requestText(port, method, route, body, headers = {}) {
  const data = body === undefined ? '' : typeof body === 'string' ? body : JSON.stringify(body);
  const lines = [`${method} ${route} HTTP/1.1`, `Host: 127.0.0.1:${port}`];
  for (const [name, value] of Object.entries(headers)) lines.push(`${name}: ${value}`);
  if (body !== undefined) lines.push('Content-Type: application/json', `Content-Length: ${Buffer.byteLength(data)}`);
  return lines.join('\r\n') + '\r\n\r\n' + data;
}

export { answersOf, connection, requestText };
