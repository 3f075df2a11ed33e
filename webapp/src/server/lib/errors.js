// Errors of the web server and the shape of every error answer: the
// device's own error frame, {"error":[{"code","message"}]}.

/**
 * @typedef {import('../../app/types.js').ErrorEntry} ErrorEntry
 * @typedef {import('../../app/types.js').ErrorFrame} ErrorFrame
 */

/**
 * An error frame of one entry.
 * @param {string} message
 * @param {string} [code]
 * @returns {ErrorFrame}
 */
function errorFrame(message, code = '') {
  return { error: [{ code, message }] };
}

// A request refused or failed with an HTTP status: its answer is `frame`
// (an error frame of the message and code unless given), with `headers`.
class HttpError extends Error {
  /**
   * @param {number} status
   * @param {string} message
   * @param {{ [name: string]: string } | null} [headers]
   * @param {{ code?: string, frame?: ErrorFrame }} [more]
   */
  constructor(status, message, headers = null, { code = '', frame } = {}) {
    super(message);
    this.status = status;
    this.headers = headers;
    this.code = code;
    this.frame = frame || errorFrame(message, code);
  }
}

/**
 * The system's code of an error ("EADDRINUSE", "ENOENT"), else its message.
 * @param {unknown} error
 * @returns {string}
 */
function errorCode(error) {
  if (error && typeof error === 'object') {
    const { code, message } = /** @type {{ code?: unknown, message?: unknown }} */ (error);
    if (typeof code === 'string') return code;
    if (typeof message === 'string') return message;
  }
  return String(error);
}

export { HttpError, errorFrame, errorCode };
