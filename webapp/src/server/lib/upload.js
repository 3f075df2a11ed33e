// Uploads: the body stored under the bundle's upload folder with a fresh name
// made of random letters and the sent name reduced to a safe base name. The
// five kinds the device imports, each with the device's own size limit. The
// uploads' room, lifetime and disk margin are rows of the limits table
// (lib/limits.js), over the whole server: an upload takes a place in one
// ledger (the primary's, for its workers) while it is received, its bytes
// reserved as they arrive (a step ahead at most, never what it only
// announces), the disk's room checked at each step, and counts once: its
// reservation, never its partial file too (written under a name of its
// own, "<file>.part-<pid of the worker>", made the upload's once whole). How
// slowly a body may come is the connections' rule: so an upload holds its
// bytes no longer than they take at the slowest rate.
const PARTIAL = /\.part-(\d+)$/;

import crypto from 'node:crypto';
import fs from 'node:fs';
import path from 'node:path';
import { HttpError, errorCode, rarely } from './errors.js';
import { bodyRefusal } from './guard.js';
import { LIMITS } from './limits.js';

// The largest file the device takes for each kind of import, in bytes.
const KINDS = new Map([
  ['still', LIMITS.stillUpload],
  ['lut', LIMITS.lutUpload],
  ['edid', LIMITS.edidUpload],
  ['archive', LIMITS.archiveUpload],
  ['preset', LIMITS.presetUpload],
]);

const UPLOAD_FOLDER = 'uploads';
const UPLOAD_LIFETIME_MS = LIMITS.uploadLifetimeMs;
const UPLOAD_BYTES_LIMIT = LIMITS.uploadRoom;
// What a file takes on the disk at least: many small uploads count as what they take.
const FILE_BYTES = LIMITS.uploadFileMin;
const SWEEP_MS = 60 * 1000;
// A refusal for the uploads' room counts the folder again first when the
// last count is older than this (a refusal costs one listing a second at most).
const RECOUNT_MS = 1000;
// An upload's reservation grows by this much at a time, or by what came.
const GROW_STEP = LIMITS.uploadAhead;
// Room left on the disk beside the uploads.
const DISK_MARGIN = LIMITS.uploadDiskMargin;
const ROOM_TAKEN = "the uploads' room is taken";
const DISK_FULL = 'no room on the disk for the upload';

// The last step of `name` with anything but letters, digits, ".", "-" and "_"
// replaced; never empty, never "." or "..", at most 100 characters.
/** @param {unknown} name */
function safeBaseName(name) {
  let text = String(name || '');
  try {
    text = decodeURIComponent(text);
  } catch {
    /* kept as sent */
  }
  const last = text.split(/[\\/]/).pop() || '';
  let base = last.replace(/[^A-Za-z0-9._-]/g, '_').replace(/^\.+/, '');
  if (base.length > 100) {
    const ext = path.extname(base).slice(0, 12);
    base = base.slice(0, 100 - ext.length) + ext;
  }
  return base === '' ? 'upload' : base;
}

/** @typedef {{ file: string, size: number, mtimeMs: number }} StoredUpload */

/**
 * An upload's place: its reservation grows by `want` bytes (at least
 * `need`; what was granted: 0 when the uploads' room is taken, -1 when the
 * disk's is), and is given back with the size of the file stored, or null
 * when none was.
 * @typedef {{ grow: (want: number, need: number) => Promise<number>, release: (stored: number | null) => void }} Place
 * @typedef {() => Promise<Place | null>} Reserve asks for a place (null: refused)
 */

/**
 * The bytes a file of `size` takes.
 * @param {number} size
 */
const onDisk = (size) => Math.max(size, FILE_BYTES);

// The places of the uploads being received, against the uploads kept on
// disk: at most `bytesLimit` bytes, kept and being received together. The
// uploads kept are counted from the folder at the first place asked, then
// once a minute (count()), and again before a refusal when the last count
// is older than RECOUNT_MS (an import removes its source meanwhile);
// between counts, what was stored since is added: a place never lists the
// folder itself.
class UploadLedger {
  /**
   * @param {{ list: () => Promise<StoredUpload[]>, free?: () => Promise<number>, bytesLimit?: number, now?: () => number }} options
   *   list: the uploads kept now; free: the disk's room for them
   */
  constructor({ list, free = async () => Infinity, bytesLimit = UPLOAD_BYTES_LIMIT, now = () => Date.now() }) {
    this.list = list;
    this.free = free;
    this.bytesLimit = bytesLimit;
    this.now = now;
    /** @type {Map<string, number>} bytes reserved, by the reservation's key */
    this.reservations = new Map();
    this.reservedBytes = 0;
    // The bytes of the uploads stored since the start: one that ends while
    // the disk is listed is counted by its reservation's end as well (at
    // worst twice, never not).
    this.storedBytes = 0;
    // The bytes kept on disk when last counted, storedBytes then, and when.
    this.keptBytes = 0;
    this.keptFrom = 0;
    this.countedAt = -Infinity;
    /** @type {Promise<void> | null} the count under way */
    this.counting = null;
    // Counts of the folder since the start.
    this.counts = 0;
    /** @type {ReturnType<typeof setInterval> | undefined} */
    this.timer = undefined;
  }

  // The bytes kept and reserved now.
  used() {
    return this.keptBytes + (this.storedBytes - this.keptFrom) + this.reservedBytes;
  }

  // Counts the uploads kept (one count at a time: a second asked meanwhile waits for it).
  count() {
    if (!this.counting) {
      const stored = this.storedBytes;
      this.counting = this.list().then((kept) => {
        this.keptBytes = kept.reduce((n, u) => n + onDisk(u.size), 0);
        this.keptFrom = stored;
        this.countedAt = this.now();
        this.counts += 1;
      }).finally(() => { this.counting = null; });
    }
    return this.counting;
  }

  // Counts again every `everyMs`.
  startCounting(everyMs = SWEEP_MS) {
    clearInterval(this.timer);
    this.timer = setInterval(() => this.count().catch(() => {}), everyMs);
    this.timer.unref();
  }

  /**
   * Whether `bytes` more fit; when they do not and the last count is old,
   * after counting again.
   * @param {number} bytes
   */
  async fits(bytes) {
    if (this.countedAt === -Infinity) await this.count();
    if (this.used() + bytes <= this.bytesLimit) return true;
    if (this.now() - this.countedAt < RECOUNT_MS) return false;
    await this.count();
    return this.used() + bytes <= this.bytesLimit;
  }

  /**
   * A place under `key`, with nothing reserved yet; whether there was one.
   * @param {string} key
   */
  async reserve(key) {
    const fits = await this.fits(FILE_BYTES);
    if (!fits || this.reservations.has(key)) return false;
    this.reservations.set(key, 0);
    return true;
  }

  /**
   * Grows the reservation of `key` by `want` bytes, or what room is left
   * when that is `need` or more; what it grew by (0: the room is taken, -1:
   * the disk's is).
   * @param {string} key
   * @param {number} want
   * @param {number} need
   */
  async grow(key, want, need) {
    const free = await this.free().catch(() => Infinity);
    if (!(await this.fits(need))) return 0;
    const held = this.reservations.get(key);
    if (held === undefined) return 0;
    const room = this.bytesLimit - this.used();
    if (room < need) return 0;
    // A step ahead takes at most half the room left: what others need stays.
    const bytes = Math.max(need, Math.min(want, Math.floor(room / 2)));
    if (free - DISK_MARGIN < need) return -1;
    this.reservations.set(key, held + bytes);
    this.reservedBytes += bytes;
    return bytes;
  }

  /**
   * Ends a reservation: with the size of the file it stored, or null.
   * @param {string} key
   * @param {number | null} stored
   */
  release(key, stored) {
    const bytes = this.reservations.get(key);
    if (bytes === undefined) return;
    this.reservations.delete(key);
    this.reservedBytes -= bytes;
    if (stored !== null) this.storedBytes += onDisk(stored);
  }

  /**
   * Ends every reservation whose key starts with `prefix` (a worker that ended).
   * @param {string} prefix
   */
  releaseAll(prefix) {
    for (const key of [...this.reservations.keys()]) if (key.startsWith(prefix)) this.release(key, null);
  }

  stats() {
    return { receiving: this.reservations.size, reservedBytes: this.reservedBytes };
  }
}

// The uploads of one bundle folder: stored, counted, removed when old.
/**
 * @typedef {object} UploadOptions
 * @property {number} [lifetimeMs]
 * @property {number} [bytesLimit]
 * @property {Reserve} [reserve] where places are asked for (else a ledger of this folder alone)
 * @property {() => Promise<number>} [free] the disk's room for that ledger (else the folder's file system's)
 * @property {() => number} [now]
 * @property {(line: string) => void} [log]
 */

class Uploads {
  /**
   * @param {string} bundleDir
   * @param {UploadOptions} [options]
   */
  constructor(bundleDir, { lifetimeMs = UPLOAD_LIFETIME_MS,
    bytesLimit = UPLOAD_BYTES_LIMIT, reserve, free, now = () => Date.now(), log = () => {} } = {}) {
    this.root = path.join(bundleDir, UPLOAD_FOLDER);
    this.bundleDir = bundleDir;
    this.lifetimeMs = lifetimeMs;
    this.now = now;
    this.log = log;
    /** @type {UploadLedger | null} Its own ledger, when no other is named. */
    this.ledger = reserve ? null : new UploadLedger({ list: () => this.sweep(), free: free || (() => this.free()),
      bytesLimit, now });
    /** @type {Reserve} */
    this.reserve = reserve || localReserve(/** @type {UploadLedger} */ (this.ledger));
    /** @type {ReturnType<typeof setInterval> | undefined} */
    this.timer = undefined;
  }

  // The disk's room for uploads, in bytes.
  async free() {
    const at = await fs.promises.access(this.root).then(() => this.root, () => this.bundleDir);
    const stats = await fs.promises.statfs(at);
    return stats.bavail * stats.bsize;
  }

  // Removes every upload (what an earlier run left).
  async clear() {
    await fs.promises.rm(this.root, { recursive: true, force: true }).catch((e) => {
      this.log(`web server: cannot remove old uploads (${errorCode(e)})`);
    });
  }

  // Removes every upload again every `everyMs` once older than the lifetime
  // (and counts those left, for its own ledger).
  startSweeping(everyMs = SWEEP_MS) {
    const failed = rarely(() => Date.now(), this.log);
    const { ledger } = this;
    const sweep = ledger ? () => ledger.count() : () => this.sweep();
    this.timer = setInterval(() => sweep().catch((e) => failed(`web server: old uploads not removed (${errorCode(e)})`)), everyMs);
    this.timer.unref();
  }

  stop() {
    clearInterval(this.timer);
  }

  /**
   * The stored uploads: the files in the kinds' folders, nothing behind a
   * link (a link in the folder is neither followed nor counted).
   * @returns {Promise<StoredUpload[]>}
   */
  async list() {
    /** @type {StoredUpload[]} */
    const found = [];
    for (const kind of await folderEntries(this.root)) {
      if (!kind.isDirectory()) continue;
      const folder = path.join(this.root, kind.name);
      for (const entry of await folderEntries(folder)) {
        if (!entry.isFile()) continue;
        const file = path.join(folder, entry.name);
        try {
          const stat = await fs.promises.lstat(file);
          if (stat.isFile()) found.push({ file, size: stat.size, mtimeMs: stat.mtimeMs });
        } catch { /* gone meanwhile */ }
      }
    }
    return found;
  }

  /**
   * Removes the partial files of a worker that ended.
   * @param {number} pid
   */
  async removePartial(pid) {
    for (const upload of await this.list()) {
      const m = PARTIAL.exec(upload.file);
      if (m && Number(m[1]) === pid) await fs.promises.rm(upload.file, { force: true }).catch(() => {});
    }
  }

  // Removes the uploads older than the lifetime; the rest (those being received left out).
  async sweep() {
    /** @type {StoredUpload[]} */
    const kept = [];
    for (const upload of await this.list()) {
      if (PARTIAL.test(upload.file)) continue;
      if (this.now() - upload.mtimeMs >= this.lifetimeMs) {
        await fs.promises.rm(upload.file, { force: true }).catch(() => kept.push(upload));
      } else {
        kept.push(upload);
      }
    }
    return kept;
  }

  // Streams the request body into <bundle>/uploads/<kind>/<fresh>_<name>;
  // resolves with the stored path relative to the bundle.
  /**
   * @param {import('node:http').IncomingMessage} req
   * @param {string | null} kind
   * @returns {Promise<string>}
   */
  async store(req, kind) {
    const limit = kind === null ? undefined : KINDS.get(kind);
    if (kind === null || limit === undefined) {
      throw new HttpError(400, `unknown upload kind: one of ${[...KINDS.keys()].join(', ')}`);
    }
    const announced = req.headers['content-length'];
    if (announced !== undefined && Number(announced) > limit) throw new HttpError(413, 'file too large for ' + kind);
    const place = await this.reserve();
    if (!place) throw new HttpError(503, ROOM_TAKEN);
    /** @type {number | null} */
    let stored = null;
    try {
      // The client may have gone while the place was asked for.
      if (req.destroyed || (req.socket && req.socket.destroyed)) throw new HttpError(400, 'upload aborted');
      const received = await this.receive(req, kind, limit, place);
      stored = received.size;
      return received.relative;
    } finally {
      place.release(stored);
    }
  }

  /**
   * Makes the folder of `target`; nothing is stored behind a link: the
   * uploads' folder and the kind's are real folders.
   * @param {string} target
   */
  async folderFor(target) {
    let real = true;
    try {
      await fs.promises.mkdir(path.dirname(target), { recursive: true });
      for (const folder of [this.root, path.dirname(target)]) real = real && (await fs.promises.lstat(folder)).isDirectory();
    } catch (e) {
      throw new HttpError(500, 'cannot store the file: ' + errorCode(e));
    }
    if (!real) throw new HttpError(500, 'cannot store the file: a link stands where the uploads\' folder is');
  }

  /**
   * @param {import('node:http').IncomingMessage} req
   * @param {string} kind
   * @param {number} limit
   * @param {Place} place its reservation grows with what arrives
   * @returns {Promise<{ relative: string, size: number }>}
   */
  async receive(req, kind, limit, place) {
    const name = crypto.randomBytes(8).toString('hex') + '_' + safeBaseName(req.headers['x-file-name']);
    const relative = path.posix.join(UPLOAD_FOLDER, kind, name);
    const target = path.join(this.root, kind, name);
    await this.folderFor(target);
    const partial = `${target}.part-${process.pid}`;
    return new Promise((resolve, reject) => {
      const out = fs.createWriteStream(partial, { flags: 'wx', mode: 0o644 });
      let size = 0;
      let failed = false;
      /** @param {HttpError} error */
      const fail = (error) => {
        if (failed) return;
        failed = true;
        req.pause();
        // The file may still be being opened: it is removed once closed.
        const remove = () => fs.rm(partial, { force: true }, () => reject(error));
        if (out.closed) {
          remove();
        } else {
          out.once('close', remove);
          out.destroy();
        }
      };
      let granted = 0;
      /** @type {Promise<void>} */
      let growing = Promise.resolve();
      // Reasons the body waits: its reservation growing, the file's writes.
      let holds = 0;
      const hold = () => {
        holds += 1;
        req.pause();
      };
      const go = () => {
        holds -= 1;
        if (holds === 0 && !failed) req.resume();
      };
      req.on('data', (chunk) => {
        if (failed) return;
        size += chunk.length;
        if (size > limit) {
          fail(new HttpError(413, 'file too large for ' + kind));
          return;
        }
        if (size > granted) {
          hold();
          growing = growing.then(async () => {
            const need = size - granted;
            if (need > 0 && !failed) {
              const bytes = await place.grow(Math.min(Math.max(need, GROW_STEP), limit - granted), need);
              if (bytes > 0) granted += bytes;
              else fail(bytes < 0 ? new HttpError(507, DISK_FULL) : new HttpError(503, ROOM_TAKEN));
            }
            go();
          });
        }
        if (!out.write(chunk)) {
          hold();
          out.once('drain', go);
        }
      });
      req.on('end', () => {
        // What a write must pass once its body is in (a page's beat): else nothing is stored.
        const refusal = bodyRefusal(req);
        if (refusal) fail(refusal);
        else growing.then(() => { if (!failed) out.end(); });
      });
      onBroken(req, fail);
      out.on('error', (e) => fail(new HttpError(500, 'cannot store the file: ' + errorCode(e))));
      out.on('close', () => {
        if (failed || !out.writableFinished) return;
        fs.rename(partial, target, (error) => {
          if (!error) resolve({ relative, size });
          else fs.rm(partial, { force: true }, () => reject(new HttpError(500, 'cannot store the file: ' + errorCode(error))));
        });
      });
    });
  }
}

/**
 * The entries of a real folder (none for a link or a folder gone).
 * @param {string} folder
 * @returns {Promise<fs.Dirent[]>}
 */
async function folderEntries(folder) {
  try {
    if (!(await fs.promises.lstat(folder)).isDirectory()) return [];
    return await fs.promises.readdir(folder, { withFileTypes: true });
  } catch {
    return [];
  }
}

/**
 * Calls `fail` when a request body breaks off.
 * @param {import('node:http').IncomingMessage} req
 * @param {(error: HttpError) => void} fail
 */
function onBroken(req, fail) {
  req.on('error', (e) => fail(new HttpError(400, e.message)));
  req.on('aborted', () => fail(new HttpError(400, 'upload aborted')));
  req.on('close', () => { if (!req.complete) fail(new HttpError(400, 'upload aborted')); });
}

/**
 * Reservations in a ledger of this process.
 * @param {UploadLedger} ledger
 * @returns {Reserve}
 */
function localReserve(ledger) {
  let next = 0;
  return async () => {
    const key = String(++next);
    if (!(await ledger.reserve(key))) return null;
    return { grow: (want, need) => ledger.grow(key, want, need), release: (stored) => ledger.release(key, stored) };
  };
}

export { KINDS, ROOM_TAKEN, DISK_FULL, GROW_STEP, FILE_BYTES, safeBaseName, Uploads, UploadLedger, localReserve, UPLOAD_FOLDER,
  UPLOAD_LIFETIME_MS, UPLOAD_BYTES_LIMIT };
