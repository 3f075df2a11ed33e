// The device's status codes of file requests as messages a person reads.

const EXPORT = {
  NO_REQUEST: ['No export made yet.', 'info'],
  IN_PROGRESS: ['Export in progress…', 'info'],
  DONE: ['Export done.', 'ok'],
  ERROR_INVALID_PATH: ['Export failed: the destination folder does not exist.', 'error'],
  ERROR_NO_FREE_SPACE: ['Export failed: not enough free space on the device.', 'error'],
  ERROR_COPY: ['Export failed: the file could not be written.', 'error'],
  ERROR_UNKNOWN_DESTINATION: ['Export failed: unknown destination.', 'error'],
};

const IMPORT = {
  NO_REQUEST: ['No file read yet.', 'info'],
  IN_PROGRESS: ['Reading the file…', 'info'],
  DONE: ['File read: choose the target slots and apply.', 'ok'],
  ERROR_NO_FILE: ['Import failed: the device finds no file at that path.', 'error'],
  ERROR_INVALID_FILE: ['Import failed: this is not a preset file (a JSON array of presets).', 'error'],
};

const STILL_IMPORT = {
  NO_REQUEST: ['No still imported yet.', 'info'],
  IN_TRANSITION: ['Importing the still…', 'info'],
  FINISH: ['Still imported.', 'ok'],
  ERROR_NO_SLOT_AVAILABLE: ['Import failed: the library is full (200 stills).', 'error'],
  ERROR_NO_FILE: ['Import failed: the device finds no file at that path.', 'error'],
  ERROR_SIZE_MAX: ['Import failed: the file is too big.', 'error'],
  ERROR_NO_FREE_SPACE: ['Import failed: not enough free space on the device.', 'error'],
  ERROR_INCORRECT_FORMAT: ['Import failed: this is not a picture format the device reads.', 'error'],
  ERROR_PIXEL_HEIGHT_MAX: ['Import failed: the picture is too tall.', 'error'],
  ERROR_PIXEL_WIDTH_MAX: ['Import failed: the picture is too wide.', 'error'],
  ERROR_PIXEL_SIZE_MAX: ['Import failed: the picture has too many pixels.', 'error'],
  ERROR_CORRUPTED_FILE: ['Import failed: the picture file is damaged.', 'error'],
};

const STILL_EXPORT = {
  NO_REQUEST: ['No still exported yet.', 'info'],
  IN_TRANSITION: ['Exporting the still…', 'info'],
  FINISH: ['Still exported.', 'ok'],
  ERROR_NO_STILL: ['Export failed: that library number holds no still.', 'error'],
  ERROR_INVALID_PATH: ['Export failed: the destination folder does not exist.', 'error'],
  ERROR_NO_FREE_SPACE: ['Export failed: not enough free space on the device.', 'error'],
  ERROR_COPY: ['Export failed: the file could not be written.', 'error'],
};

/**
 * A message [text, kind] by status, the status itself where the table has none.
 * @typedef {[string, string]} Message
 * @param {{ [status: string]: string[] }} table
 * @param {import('./types.js').Value} status
 * @returns {Message}
 */
export function said(table, status) {
  const found = table[String(status)];
  return found ? [found[0], found[1]] : [String(status), 'info'];
}

/** @param {import('./types.js').Value} status */
export function stillImportMessage(status) { return said(STILL_IMPORT, status); }
/** @param {import('./types.js').Value} status */
export function stillExportMessage(status) { return said(STILL_EXPORT, status); }

/** @param {import('./types.js').Value} status */
export function exportMessage(status) { return said(EXPORT, status); }
/** @param {import('./types.js').Value} status */
export function importMessage(status) { return said(IMPORT, status); }

const BUSY = new Set(['IN_PROGRESS', 'IN_TRANSITION']);

/**
 * Whether a file request's status says it still runs.
 * @param {import('./types.js').Value} status
 */
export const stillRunning = (status) => BUSY.has(/** @type {string} */ (status));

/**
 * Waits until the status at P leaves its in-progress value (at most TimeoutMs).
 * @param {import('./live.js').Live} live
 * @param {import('./types.js').Path} p
 * @param {number} [timeoutMs]
 * @returns {Promise<import('./types.js').Value>}
 */
export function settle(live, p, timeoutMs = 15000) {
  return new Promise((resolve) => {
    /** @param {import('./types.js').Value} v */
    const done = (v) => { stop(); clearTimeout(timer); resolve(v); };
    const stop = live.watch(p, (lp, v) => { if (lp === p && !BUSY.has(v)) done(v); });
    const timer = setTimeout(() => done(live.value(p)), timeoutMs);
  });
}

/**
 * Waits until the value at P is Want (at most TimeoutMs); whether it came.
 * @param {import('./live.js').Live} live
 * @param {import('./types.js').Path} p
 * @param {import('./types.js').Value} want
 * @param {number} [timeoutMs]
 * @returns {Promise<boolean>}
 */
export function becomes(live, p, want, timeoutMs = 15000) {
  return new Promise((resolve) => {
    /** @param {boolean} came */
    const done = (came) => { stop(); clearTimeout(timer); resolve(came); };
    const stop = live.watch(p, (lp, v) => { if (lp === p && v === want) done(true); });
    const timer = setTimeout(() => done(live.value(p) === want), timeoutMs);
  });
}
