// The export request every file library of the device offers (stills,
// LUTs): slot and destination folder, the request, the device's status as a
// message, then a download link to the exported file.

import { element, clear } from './dom.js';
import { settle, stillRunning } from './messages.js';

// Starts the browser's download of a file under the bundle folder.
/**
 * @param {string} url
 * @param {string} [name]
 */
export function download(url, name) {
  const link = element('a', { href: url, download: name || '' });
  document.body.append(link);
  link.click();
  link.remove();
}

// Exports are written into a folder of the bundle that every session has.
export const EXPORT_FOLDER = 'dist/storage/tmp_ram';

// Base: the library's export node path; StateLeaf: its status leaf name;
// Words(status) -> [text, kind]; Say: the action's say (outcomes.js act);
// Dataset: the download link's data attributes.
/**
 * @typedef {import('./types.js').Path} Path
 * @typedef {import('./types.js').Value} Value
 * @typedef {typeof import('./device.js')} Device
 * @typedef {(status: Value) => [string, string]} Words
 * @typedef {(text: string, kind?: string) => void} Say
 */

/**
 * @param {import('./live.js').Live} live
 * @param {Device} device
 * @param {{ base: Path, stateLeaf: string, slot: Value, words: Words, say: Say, download: HTMLElement,
 *   dataset?: { [name: string]: string } }} request
 */
export async function libraryExport(live, device, { base, stateLeaf, slot, words, say, download: place, dataset }) {
  await live.set(`${base}/cmd/@props/slot`, slot);
  await live.set(`${base}/cmd/@props/path`, EXPORT_FOLDER);
  const done = settle(live, `${base}/status/@props/${stateLeaf}`, 60000);
  await live.set(`${base}/cmd/@props/xRequest`, 'EXPORT_OVERWRITE');
  const result = await done;
  if (stillRunning(result)) say('No answer from the device about the export within a minute.', 'error');
  else say(...words(result));
  await live.load(`${base}/status`, { fresh: true });
  const name = live.value(`${base}/status/@props/fileName`);
  clear(place);
  if (result === 'FINISH' && name) {
    place.append(element('a', { class: 'op-button', dataset: { role: 'download', ...dataset }, href: device.fileUrl(EXPORT_FOLDER + '/' + name), download: name }, `Download ${name}`));
  }
  return result;
}

// The kin of the files' imports (outcomes.js act's kin): one file's
// failure goes at the next outcome of another's.
export const FILE_IMPORT = 'file import';

// The import request of the same libraries: the file uploaded, its path and
// the automatic slot requested, the device's status said.
// Slot: the library number to fill; the device's own choice when absent.
/**
 * @param {import('./live.js').Live} live
 * @param {Device} device
 * @param {{ kind: 'still' | 'lut', file: File, base: Path, stateLeaf: string, words: Words, say: Say, slot?: Value }} request
 */
export async function libraryImport(live, device, { kind, file, base, stateLeaf, words, say, slot }) {
  say(`Sending ${file.name}…`, 'info');
  const relative = await device.upload(kind, file, file.name);
  await live.set(`${base}/cmd/@props/path`, relative);
  if (slot) await live.set(`${base}/cmd/@props/slot`, slot);
  const done = settle(live, `${base}/status/@props/${stateLeaf}`, 60000);
  await live.set(`${base}/cmd/@props/xRequest`, slot ? 'SPECIFIC_SLOT' : 'AUTO_SLOT');
  const result = await done;
  if (stillRunning(result)) say(`No answer from the device about ${file.name} within a minute: see the library for whether it was added.`, 'error');
  else {
    // Named: the file it is about.
    const [text, tone] = words(result);
    say(tone === 'error' ? text.replace(/^Import failed/, `Import of ${file.name} failed`) : `${text.replace(/\.$/, '')}: ${file.name}.`, tone);
  }
  return result;
}
