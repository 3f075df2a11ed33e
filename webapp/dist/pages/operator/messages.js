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

export function exportMessage(status) { return EXPORT[status] || [String(status), 'info']; }
export function importMessage(status) { return IMPORT[status] || [String(status), 'info']; }

// Waits until Read() gives a value other than the in-progress one (at most TimeoutMs).
export function settle(live, p, timeoutMs = 15000) {
  return new Promise((resolve) => {
    const done = (v) => { stop(); clearTimeout(timer); resolve(v); };
    const stop = live.watch(p, (lp, v) => { if (lp === p && v !== 'IN_PROGRESS') done(v); });
    const timer = setTimeout(() => done(live.value(p)), timeoutMs);
  });
}
