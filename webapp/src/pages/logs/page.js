// Logs page: export of the device's trace files as an archive (its progress,
// then download) and marking of the information trace. Both go through the
// server's /api/logs calls: the variables are not in the device tree.

import { disable, element } from '../../app/dom.js';
import { failed, note, outcome } from '../../app/outcomes.js';

/**
 * @typedef {import('../../app/types.js').Page} Page
 * @typedef {import('../../app/types.js').PageView} PageView
 * @typedef {{ name: string, path: string, size: number, mtime: number }} Archive
 * @typedef {{ status: number, statusName: string, archives: Archive[] }} ExportState
 */

const STYLE = new URL('./logs.css', import.meta.url).href;
const POLL_MS = 250;
// Without a sign that the device took the request up, an error status is
// taken as this export's only after this long.
const SETTLE_MS = 2000;
const EXPORT_LIMIT_MS = 12 * 60 * 1000;

// The device's export statuses as a person reads them.
/** @type {{ [status: string]: [string, string] }} */
export const STATUS_TEXT = {
  NO_REQUEST: ['idle', 'No export requested since the device started.'],
  IN_TRANSITION: ['busy', 'The device is exporting its logs…'],
  FINISH: ['done', 'The logs are exported: the archive is ready for download.'],
  ERROR_INVALID_PATH: ['error', 'The export failed: the export folder does not exist on the device.'],
  ERROR_NO_FREE_SPACE: ['error', 'The export failed: not enough free space on the device for the archive.'],
  ERROR_COPY: ['error', 'The export failed: the device could not write the archive (folder not writable, archiving or copy failed).'],
};
const MARKER = '**** USER MARKING ****';

/**
 * A call of the server's /api/logs routes: its JSON answer, or an Error
 * that says what went wrong.
 * @param {'GET' | 'POST'} method
 * @param {string} route
 * @returns {Promise<any>}
 */
async function call(method, route) {
  const res = await fetch(route, { method, cache: 'no-store' });
  let body = null;
  try { body = await res.json(); } catch { /* no JSON */ }
  if (!res.ok) {
    const reason = body && body.error && body.error[0] ? body.error[0].message : res.statusText;
    if (res.status === 503) throw new Error('The device is not connected.');
    if (res.status === 504) throw new Error('The device did not answer.');
    throw new Error(res.status === 502 ? `The device refused the request (${reason}).` : `The request failed (${reason}).`);
  }
  return body;
}

/** @param {number} bytes */
function size(bytes) {
  return bytes < 1024 ? `${bytes} B` : bytes < 1 << 20 ? `${(bytes / 1024).toFixed(1)} KiB` : `${(bytes / (1 << 20)).toFixed(1)} MiB`;
}

/** @param {number} ms */
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// What a line says (app/outcomes.js), the action named by its data-action:
// 'done' and 'error' its outcome, 'busy' and 'idle' a word.
/**
 * @param {HTMLElement} node
 * @param {string} kind
 * @param {string} text
 */
function say(node, kind, text) {
  node.dataset.kind = kind;
  if (kind === 'done' || kind === 'error') outcome(node, node.dataset.action || '', text, kind === 'done' ? 'ok' : 'error');
  else note(node, text);
}

/**
 * The line's action failed (E: what was thrown).
 * @param {HTMLElement} node
 * @param {unknown} e
 */
function fail(node, e) {
  node.dataset.kind = 'error';
  failed(node, node.dataset.action || '', e);
}

// The page's two panels: the export with its status, progress and archives,
// and the marking of the trace.
function layout() {
  const rows = element('tbody');
  const parts = {
    message: element('div', { class: 'logs-message', role: 'status', dataset: { role: 'export-status', action: 'Log export' } }),
    bar: element('progress', { max: '1', dataset: { role: 'export-progress' } }),
    exportButton: element('button', { type: 'button', class: 'primary', dataset: { role: 'export' } }, 'Export the logs'),
    rows,
    table: element('table', { class: 'grid', dataset: { role: 'archives' } },
      element('thead', {}, element('tr', {}, element('th', {}, 'archive'), element('th', {}, 'size'), element('th', {}, 'made'), element('th', {}, ''))),
      rows),
    markButton: element('button', { type: 'button', dataset: { role: 'mark' } }, 'Mark the trace'),
    markMessage: element('div', { class: 'logs-message', role: 'status', dataset: { role: 'mark-status', action: 'Marking the trace' } }),
    marks: element('ul', { class: 'logs-muted', dataset: { role: 'marks' } }),
  };
  parts.bar.hidden = true;
  const box = element('div', { class: 'logs' },
    element('div', { class: 'logs-panel' }, element('h3', {}, 'Log export'),
      element('div', { class: 'logs-muted' }, 'The device packs its trace files and its description into one archive.'),
      element('div', { class: 'logs-row' }, parts.exportButton, parts.bar), parts.message, parts.table),
    element('div', { class: 'logs-panel' }, element('h3', {}, 'Trace marking'),
      element('div', { class: 'logs-muted' }, 'Writes the line ', element('code', {}, MARKER),
        ' into the device\'s information trace, to find a moment in the exported logs.'),
      element('div', { class: 'logs-row' }, parts.markButton), parts.markMessage, parts.marks));
  return { box, parts };
}

// The mounted page: the export's status and archives as the server lists
// them, an export under way, the marks made.
class LogsView {
  /**
   * @param {HTMLElement} container
   * @param {typeof import('../../app/device.js')} device
   */
  constructor(container, device) {
    this.device = device;
    this.exporting = false;
    const { box, parts } = layout();
    this.parts = parts;
    container.append(box);
    parts.exportButton.addEventListener('click', () => this.runExport());
    parts.markButton.addEventListener('click', () => this.mark());
    device.onDeviceState((state) => { if (state === 'up' && !this.exporting) this.refresh(); });
  }

  /** @param {{ status: number, statusName: string }} state */
  showStatus(state) {
    const { message, bar } = this.parts;
    const [kind, text] = STATUS_TEXT[state.statusName] || ['error', `Unknown export status ${state.status}.`];
    say(message, kind, text);
    message.dataset.status = state.statusName;
    bar.hidden = kind === 'idle' || kind === 'error';
    if (kind === 'busy') bar.removeAttribute('value'); else bar.value = kind === 'done' ? 1 : 0;
  }

  /** @param {Archive[]} archives */
  showArchives(archives) {
    this.parts.rows.replaceChildren(...archives.map((a) => element('tr', { dataset: { archive: a.name, mtime: String(a.mtime) } },
      element('td', {}, a.name), element('td', {}, size(a.size)), element('td', {}, new Date(a.mtime).toLocaleString()),
      element('td', {}, element('a', { href: this.device.fileUrl(a.path), download: a.name, dataset: { role: 'download' } }, 'Download')))));
    this.parts.table.hidden = archives.length === 0;
  }

  /** @returns {Promise<ExportState | null>} */
  async refresh() {
    try {
      /** @type {ExportState} */
      const state = await call('GET', '/api/logs');
      this.showStatus(state);
      this.showArchives(state.archives);
      return state;
    } catch (e) {
      fail(this.parts.message, e);
      return null;
    }
  }

  async runExport() {
    if (this.exporting) return;
    const { message, bar, exportButton, rows } = this.parts;
    this.exporting = true;
    disable(exportButton, 'An export is under way.');
    const before = new Map([...rows.children].map((r) => [/** @type {HTMLElement} */ (r).dataset.archive, /** @type {HTMLElement} */ (r).dataset.mtime]));
    this.showStatus({ status: 1, statusName: 'IN_TRANSITION' });
    delete message.dataset.status;
    try {
      const state = await waitForExport(before);
      this.showStatus(state);
      this.showArchives(state.archives);
    } catch (e) {
      bar.hidden = true;
      fail(message, e);
    } finally {
      this.exporting = false;
      disable(exportButton, '');
    }
  }

  async mark() {
    const { markButton, markMessage, marks } = this.parts;
    disable(markButton, 'The mark is being written.');
    try {
      const answer = await call('POST', '/api/logs/mark');
      const time = new Date(answer.time).toLocaleTimeString();
      say(markMessage, 'done', `Marked at ${time}.`);
      marks.prepend(element('li', {}, `${time}: ${MARKER}`));
    } catch (e) {
      fail(markMessage, e);
    } finally {
      disable(markButton, '');
    }
  }
}

/**
 * Asks for an export and follows it to its end: the status once an archive
 * other than those `before` (name -> mtime) is there, or an error status
 * that is this export's.
 * @param {Map<string | undefined, string | undefined>} before
 * @returns {Promise<ExportState>}
 */
async function waitForExport(before) {
  const start = Date.now();
  // The answer is the status the device gave when it took the request up.
  const started = await call('POST', '/api/logs/export');
  let seenBusy = started.statusName === 'IN_TRANSITION';
  for (;;) {
    /** @type {ExportState} */
    const state = await call('GET', '/api/logs');
    const fresh = state.archives.some((a) => before.get(a.name) !== String(a.mtime));
    const elapsed = Date.now() - start;
    seenBusy = seenBusy || state.statusName === 'IN_TRANSITION';
    const settled = state.statusName === 'FINISH' ? fresh
      : state.statusName.startsWith('ERROR') && (seenBusy || elapsed > SETTLE_MS);
    if (settled) return state;
    if (elapsed > EXPORT_LIMIT_MS) throw new Error('The device did not finish the export.');
    await sleep(POLL_MS);
  }
}

/** @type {Page} */
export default {
  title: 'Logs',
  order: 850,
  async mount(container, ctx) {
    if (!document.querySelector(`link[href="${STYLE}"]`)) {
      document.head.append(element('link', { rel: 'stylesheet', href: STYLE }));
    }
    const view = new LogsView(container, ctx.device);
    await view.refresh();
    container.dataset.ready = 'true';
    return {
      // Every visit shows the device's present status (another client may export).
      show: async () => { if (!view.exporting) await view.refresh(); },
    };
  },
};
