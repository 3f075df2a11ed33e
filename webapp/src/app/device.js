// The device as the pages see it: reads and writes through the web server's
// API, change events by path prefix, the device's up/down state and the
// schema of the device-object tree. One module instance per browser page.

import { ROOT, Streams, covers } from './streams.js';
import { firstReads, firstSchema } from './boot.js';

/**
 * @typedef {import('./types.js').Path} Path
 * @typedef {import('./types.js').Value} Value
 * @typedef {import('./types.js').Frame} Frame
 * @typedef {import('./types.js').ReplaceAnswer} ReplaceAnswer
 * @typedef {import('./types.js').ErrorFrame} ErrorFrame
 * @typedef {import('./types.js').DeviceState} DeviceState
 * @typedef {import('./types.js').StreamState} StreamState
 * @typedef {import('./types.js').SchemaTree} SchemaTree
 * @typedef {import('./types.js').Description} Description
 */

export { ROOT };

// A refusal of the web server or of the device: `status` is the HTTP status
// (0 when the server could not be reached), `frame` the error frame, `code`
// the device's code ("E13"); the message is the operator's words, never a
// protocol's code.
// A call the link's loss ended: `unsent` when it never left (asked while
// the link was lost, or waiting its turn), `lost` when it was on its way
// (the device may have taken it: the page shows what it did once back).
// `busy`: a write that goes at once or not at all (a TAKE) found the one of
// its path before it unanswered, and was not sent. `overtaken`: a TAKE or a
// CUT went before it was answered, and it was called off (unsent: before it
// left; else it may have reached the device first). `late`: the web server
// did not run it, its stamp of the link being too old when it came (409,
// or a 400 about its beat): `ms` how long it was on its way.
export class DeviceError extends Error {
  /**
   * @param {number} status
   * @param {ErrorFrame | null} frame
   * @param {{ lost?: boolean, unsent?: boolean, busy?: boolean, overtaken?: boolean, late?: boolean, ms?: number }} [link]
   */
  constructor(status, frame, link = {}) {
    const first = frame && Array.isArray(frame.error) ? frame.error[0] : undefined;
    super(link.busy ? 'The one asked before it has had no answer yet: nothing was sent.'
      : link.lost ? 'The device cannot be reached: no answer came.'
        : link.unsent ? 'The device cannot be reached: nothing was sent.' : refusalText(status, first));
    this.status = status;
    this.frame = frame;
    this.code = (first && first.code) || '';
    this.lost = !!link.lost;
    this.unsent = !!(link.unsent || link.busy);
    this.busy = !!link.busy;
    this.overtaken = !!link.overtaken;
    this.late = !!link.late;
    this.ms = link.ms || 0;
    // A request leaf's write (a Save, a TAKE) rather than a value's: replace() says.
    this.request = false;
    // An answer that came not whole (cut, not JSON, not what was asked).
    this.cut = false;
  }
}

/**
 * An answer that came not whole: what the web server sent could not be
 * taken for what was asked (502).
 * @param {string} message
 */
function notWhole(message) {
  const e = new DeviceError(502, { error: [{ code: '', message }] });
  e.cut = true;
  return e;
}

// What the device's codes mean to an operator.
/** @type {{ [code: string]: string }} */
const CODE_WORDS = {
  E10: 'The device could not read the request.',
  E11: 'The device does not take this request.',
  E12: 'The device has no such setting.',
  E13: 'The device does not take this value.',
};

/**
 * A refusal as the operator reads it.
 * @param {number} status
 * @param {import('./types.js').ErrorEntry | undefined} first the error frame's first entry
 */
function refusalText(status, first) {
  const code = (first && first.code) || '';
  if (status === 0) return 'The web server cannot be reached: nothing was done.';
  if (CODE_WORDS[code]) return CODE_WORDS[code];
  const said = first && first.message;
  if (status === 503 && (!said || /not connected|closing/.test(said))) return 'The device is not connected: nothing was done.';
  if (status === 413) return 'Too large for the device.';
  if (/^E\d+$/.test(code)) return 'The device refused the request.';
  return said ? said[0].toUpperCase() + said.slice(1) + '.' : `The request failed (HTTP ${status}).`;
}

/**
 * Whether a write's refusal says its stamp of the link was too old or not
 * one the server gave (409, or 400 naming the beat): not run, not refused.
 * @param {number} status
 * @param {any} body
 */
function lateRefusal(status, body) {
  if (status === 409) return true;
  const first = body && Array.isArray(body.error) ? body.error[0] : undefined;
  return status === 400 && !!first && !first.code && /beat/i.test(String(first.message || ''));
}

// Reads in flight at once; the others wait their turn, the shown page's
// before those of a page left meanwhile (a tab of a thousand rows left at
// once would otherwise hold up the next page until they all came). The
// browser has six connections to the server: one is the event stream's,
// and one stays free for an operator's write, which never waits behind the
// reads (on a slow link a read takes seconds: a CUT behind sixty of them
// would land half a minute late); each write on its way takes a read's
// place, so that one stays free for the next (a TAKE beside a slow edit).
// A call in flight also holds file
// descriptors in the browser's page process until its body is read (a
// page that asked for a thousand values at once ran out of them).
export const READS_AT_ONCE = 4;

class ReadQueue {
  /** @param {number} limit */
  constructor(limit) {
    this.limit = limit;
    this.running = 0;
    // The operator's writes on their way.
    this.writes = 0;
    /** @type {{ page: string | null, go: () => void }[]} */
    this.reads = [];
    /** @type {string | null} the page shown now */
    this.shown = null;
  }

  // The next waiting read: the shown page's oldest, else the oldest.
  /** @returns {(() => void) | undefined} */
  next() {
    // One of the page's own fetches (its code) first, else the shown page's.
    let i = this.reads.length && this.reads[0].page === null ? 0 : this.reads.findIndex((read) => read.page === this.shown);
    if (i < 0) i = 0;
    const [read] = this.reads.splice(i, 1);
    return read && read.go;
  }

  /**
   * Runs `task` once fewer than `limit` reads run (First: ahead of those waiting).
   * @template T
   * @param {() => Promise<T>} task
   * @param {boolean} [first]
   * @returns {Promise<T>}
   */
  async run(task, first = false) {
    if (this.running < this.room()) {
      this.running += 1;
    } else {
      // The turn is handed over with the place: `running` stays.
      const page = first ? null : this.shown;
      await new Promise((resolve) => {
        const read = { page, go: () => resolve(undefined) };
        if (first) this.reads.unshift(read);
        else this.reads.push(read);
      });
    }
    try {
      return await task();
    } finally {
      const next = this.running <= this.room() ? this.next() : undefined;
      if (next) next();
      else this.running -= 1;
    }
  }

  // The reads that may be on their way beside the writes.
  room() {
    return Math.max(1, this.limit - this.writes);
  }

  /**
   * A write leaves (1) or is answered (-1): the reads waiting go as room frees.
   * @param {number} step
   */
  writing(step) {
    this.writes += step;
    while (this.running < this.room() && this.reads.length > 0) {
      this.running += 1;
      const next = this.next();
      if (next) next();
    }
  }
}

const calls = new ReadQueue(READS_AT_ONCE);

// The link as the event stream last heard it: the server's time of its last
// beat (it stamps the page's writes: one the server gets too late after it
// is refused, never run), and whether the link is lost (the stream heard
// nothing for the server's lateMs). While it is lost a call is refused at
// once, and the calls on their way were ended when it was found lost.
const link = { beat: /** @type {number | null} */ (null), lost: false };
/** @type {Set<AbortController>} the calls on their way */
const onTheirWay = new Set();

/** @param {boolean} lost */
function linkLost(lost) {
  link.lost = lost;
  if (!lost) return;
  link.beat = null;
  for (const going of onTheirWay) going.abort();
}

// The calls asked and answered so far, for what a page says while it
// loads (the frame's loading line).
const counted = { asked: 0, answered: 0 };
/** @type {Set<(counts: { asked: number, answered: number }) => void>} */
const countListeners = new Set();
const tellCounts = () => { for (const fn of countListeners) fn({ ...counted }); };

/** The calls asked and answered so far. */
export function callCounts() {
  return { ...counted };
}

/**
 * Listener({asked, answered}) at each call asked or answered; returns its removal.
 * @param {(counts: { asked: number, answered: number }) => void} listener
 */
export function onCalls(listener) {
  countListeners.add(listener);
  return () => { countListeners.delete(listener); };
}

// The page's writes by lane. A write of a path is sent once the earlier
// writes of that path are answered (a field changed twice keeps its order),
// never behind another path's: a TAKE never waits for a layer's edit or a
// Save. An action of the server's (a deletion of every memory) reaches paths
// the page cannot name: it waits for every earlier write, and the writes
// asked after it wait for it (a brightness changed, then "Delete all
// memories": they travel on connections of their own, and the later could
// reach the device first). A write that goes at once or not at all (a
// TAKE, a CUT: `now`) waits for nothing, and is refused when one of its
// path is still unanswered: never sent late. A write that saves, recalls
// or exports what lies under some paths (a screen's Save: `after` its
// screen) waits for the writes of those paths asked before it.
/** @type {Map<string, Promise<unknown>>} the last write of each path not answered yet */
const lanes = new Map();
/** @type {Set<{ path: string, going: AbortController }>} the writes of paths not answered yet */
const writing = new Set();
// Why a write was called off.
const OVERTAKEN = 'overtaken';
/** @type {Set<Promise<unknown>>} every write not answered yet */
const unanswered = new Set();
/** @type {Promise<unknown> | null} the last action not answered yet */
let lastAction = null;

/**
 * Runs `task` as a write of lane `key`, after what it waits for (a write
 * that waits for nothing is sent in the order asked).
 * @template T
 * @param {string} key the path written, or '' for an action
 * @param {() => Promise<T>} task
 * @param {{ now?: boolean, busyWith?: Path[], after?: Path[] }} [options]
 * @returns {Promise<T>}
 */
function inLane(key, task, { now = false, busyWith = [], after = [] } = {}) {
  if (now && [key, ...busyWith.map(canonicalPath)].some((k) => lanes.has(k))) return Promise.reject(new DeviceError(0, null, { busy: true }));
  const under = after.map(canonicalPath);
  const depends = [...lanes].filter(([k]) => k !== key && under.some((prefix) => covers(prefix, k))).map(([, p]) => p);
  const before = now ? [] : key === '' ? [...unanswered] : [lanes.get(key), lastAction, ...depends].filter((p) => p);
  const run = (before.length ? Promise.all(before) : Promise.resolve()).then(task);
  const done = run.catch(() => undefined);
  unanswered.add(done);
  if (key === '') lastAction = done;
  else lanes.set(key, done);
  done.then(() => {
    unanswered.delete(done);
    if (lanes.get(key) === done) lanes.delete(key);
    if (lastAction === done) lastAction = null;
  });
  return run;
}

/**
 * Runs `task`, a fetch of the pages' own (a page's code, read in the
 * background), in the reads' lane ahead of the reads waiting: the browser's
 * connection kept for the operator's writes stays free.
 * @template T
 * @param {() => Promise<T>} task
 * @returns {Promise<T>}
 */
export function inReadLane(task) {
  return calls.run(task, true);
}

/**
 * The page shown now: the reads it asks for go before those of pages left.
 * @param {string | null} page
 */
export function showing(page) {
  calls.shown = page;
}

/**
 * A call of the web server's API: its JSON answer, or a DeviceError.
 * @param {string} url
 * @param {RequestInit} [options]
 * @returns {Promise<any>}
 */
/**
 * @param {string} url
 * @param {RequestInit} [options]
 * @param {'read' | 'write' | 'upload'} [lane] a write (a person's action)
 *   goes at once, ahead of the reads, stamped with the last beat heard
 * @param {AbortController} [going] what calls it off (a write overtaken)
 * @returns {Promise<any>}
 */
function call(url, options = {}, lane = 'read', going = new AbortController()) {
  counted.asked += 1;
  tellCounts();
  const send = async () => {
    if (link.lost) throw new DeviceError(0, null, { unsent: true });
    if (going.signal.aborted) throw new DeviceError(0, null, { unsent: true, overtaken: true });
    onTheirWay.add(going);
    const headers = lane === 'write' && link.beat !== null ? { ...options.headers, 'X-Beat': String(link.beat) } : options.headers;
    /** @type {Response | undefined} */
    let res;
    let text = '';
    const sent = performance.now();
    if (lane === 'write') calls.writing(1);
    try {
      res = await fetch(url, { ...options, headers, signal: going.signal, priority: lane === 'write' ? 'high' : 'low' });
      text = await res.text();
    } catch {
      throw new DeviceError(0, null, endedOnTheWay(going, !!res));
    } finally {
      onTheirWay.delete(going);
      if (lane === 'write') calls.writing(-1);
    }
    const body = answerBody(res, text);
    if (!res.ok) {
      const late = lane === 'write' && lateRefusal(res.status, body);
      throw new DeviceError(res.status, body, late ? { late, ms: performance.now() - sent } : {});
    }
    return body;
  };
  return (lane === 'read' ? calls.run(send) : send()).finally(() => {
    counted.answered += 1;
    tellCounts();
  });
}

/**
 * How a call that failed on its way ended: called off by a TAKE or CUT,
 * ended by the link's loss or cut once its answer began (it may have been
 * done), or it did not reach the web server.
 * @param {AbortController} going
 * @param {boolean} answered its answer began
 */
function endedOnTheWay(going, answered) {
  if (!going.signal.aborted && !answered) return {};
  return going.signal.reason === OVERTAKEN ? { overtaken: true } : { lost: true };
}

/**
 * An answer's JSON (null when empty, or a refusal's that is not JSON); an
 * answer of success that is not JSON is a failure, never taken as null.
 * @param {Response} res
 * @param {string} text
 * @returns {any}
 */
function answerBody(res, text) {
  if (text === '') return null;
  try {
    return JSON.parse(text);
  } catch {
    if (res.ok) throw notWhole('the web server\'s answer could not be read');
    return null;
  }
}

// Changes received while an answer is on its way: an answer made before a
// change can reach the page after the change's event (they come on separate
// connections), so the changes seen meanwhile are laid over it and a stale
// answer never hides a newer value.
/** @type {Set<{ path: Path, changes: Frame[] }>} */
const pendingAnswers = new Set();

/**
 * @param {Path} prefix
 * @param {Path} path
 */
function stepsBelow(prefix, path) {
  return path.slice(prefix.length + 1).split('/');
}

/**
 * @param {Value} value
 * @param {string[]} steps
 * @param {Value} leaf
 * @returns {Value}
 */
function withValueAt(value, steps, leaf) {
  if (steps.length === 0) return leaf;
  if (!value || typeof value !== 'object' || Array.isArray(value) || !(steps[0] in value)) return value;
  return { ...value, [steps[0]]: withValueAt(value[steps[0]], steps.slice(1), leaf) };
}

/**
 * @param {Value} value
 * @param {string[]} steps
 * @returns {Value}
 */
function valueAt(value, steps) {
  for (const step of steps) value = value && typeof value === 'object' ? value[step] : undefined;
  return value;
}

// `value` (the answer for `path`) with `changes` applied in their order. An
// element of a dimension is answered inside an object named after it: the
// changes go inside that object.
/**
 * @param {Path} path
 * @param {Value} value
 * @param {Frame[]} changes
 * @returns {Value}
 */
export function overlayChanges(path, value, changes) {
  const steps = path.split('/');
  const last = steps[steps.length - 1];
  if (steps.length >= 2 && steps[steps.length - 2] === '@items' && value && typeof value === 'object' &&
      !Array.isArray(value) && Object.keys(value).length === 1 && last in value) {
    return { [last]: overlayOn(path, value[last], changes) };
  }
  return overlayOn(path, value, changes);
}

/**
 * @param {Path} path
 * @param {Value} value
 * @param {Frame[]} changes
 * @returns {Value}
 */
function overlayOn(path, value, changes) {
  for (const frame of changes) {
    if (frame.path === path) {
      value = frame.value;
    } else if (covers(path, frame.path)) {
      value = withValueAt(value, stepsBelow(path, frame.path), frame.value);
    } else if (covers(frame.path, path)) {
      const inner = valueAt(frame.value, stepsBelow(frame.path, path));
      if (inner !== undefined) value = inner;
    }
  }
  return value;
}

// Runs `request` (resolving with a {path, value} answer for `path`) and lays
// the changes under or above `path` received meanwhile over its value.
/**
 * @template {{ value: Value }} T
 * @param {Path} path
 * @param {() => Promise<T>} request
 * @returns {Promise<T>}
 */
async function answerWithChanges(path, request) {
  /** @type {{ path: Path, changes: Frame[] }} */
  const pending = { path: canonicalPath(path), changes: [] };
  pendingAnswers.add(pending);
  try {
    const answer = await request();
    if (answer && typeof answer === 'object' && 'value' in answer) return withChanges(pending, answer);
    return answer;
  } finally {
    pendingAnswers.delete(pending);
  }
}

/**
 * `frame` with the changes heard while it came laid over it.
 * @template {{ value: Value }} F
 * @param {{ path: Path, changes: Frame[] }} pending
 * @param {F} frame
 * @returns {F}
 */
function withChanges(pending, frame) {
  return pending.changes.length ? { ...frame, value: overlayChanges(pending.path, frame.value, pending.changes) } : frame;
}

/**
 * The frame of `path` in one part of a read of several paths, or null.
 * @param {any} part
 * @param {Path} path
 * @returns {Frame | null}
 */
function framePart(part, path) {
  return part && part.status === 200 && wholeFrame(part.frame, path) ? part.frame : null;
}

/**
 * Whether `frame` answers a read of `path`: it names that path and holds a
 * value (an inner item's is never null; a leaf's may be).
 * @param {any} frame
 * @param {Path} path
 * @returns {frame is Frame}
 */
function wholeFrame(frame, path) {
  if (!frame || typeof frame !== 'object' || frame.path !== path || frame.value === undefined) return false;
  const steps = path.split('/');
  return frame.value !== null || (steps.length >= 2 && steps[steps.length - 2] === '@props');
}

// A read whose answer came not whole (cut once it began, not JSON, naming
// another path or not of its kind) or did not reach the web server while
// the link is up is asked again, READ_TRIES times in all, the pause after
// the nth try READ_PAUSE_MS doubled n - 1 times. While it is asked again
// its path is listed (readsAgain()): the pages say that part is incomplete.
export const READ_TRIES = 6;
export const READ_PAUSE_MS = 250;

/** @type {Map<Path, number>} the paths asked again, by the reads asking them */
const askedAgain = new Map();
/** @type {Set<(paths: Path[]) => void>} */
const againListeners = new Set();
const tellAgain = () => { for (const fn of againListeners) fn([...askedAgain.keys()]); };

/** The paths whose reads are being asked again. */
export function readsAgain() {
  return [...askedAgain.keys()];
}

/**
 * Listener(paths) each time the paths asked again change; returns its removal.
 * @param {(paths: Path[]) => void} listener
 */
export function onReadsAgain(listener) {
  againListeners.add(listener);
  return () => { againListeners.delete(listener); };
}

/** @param {Path[]} paths @param {number} step */
function askingAgain(paths, step) {
  for (const p of paths) {
    const n = (askedAgain.get(p) || 0) + step;
    if (n > 0) askedAgain.set(p, n);
    else askedAgain.delete(p);
  }
  tellAgain();
}

/**
 * Whether a read's failure is one to ask again: its answer not whole, or
 * no answer while the link is up (one the link's loss ended is not: the
 * pages read anew once it is back).
 * @param {unknown} e
 */
function askAgainAfter(e) {
  if (!(e instanceof DeviceError) || link.lost) return false;
  return e.cut || (e.status === 0 && !e.unsent);
}

// How a read waits before it is asked again (a test's clock in its place).
export const readsClock = {
  /** @type {(ms: number) => Promise<void>} */
  pause: (ms) => new Promise((resolve) => { setTimeout(resolve, ms); }),
};

/** @param {number} tries the tries made */
function pauseAfter(tries) {
  return readsClock.pause(READ_PAUSE_MS * 2 ** (tries - 1));
}

/**
 * The failure of a read still not whole after its last try: said as such,
 * never as a web server out of reach beside a link that is up.
 * @param {unknown} e
 * @param {number} tries
 */
function stillNotWhole(e, tries) {
  if (!(e instanceof DeviceError) || !askAgainAfter(e)) return e;
  return notWhole(`no whole answer came in ${tries} tries`);
}

/**
 * A path as the server answers it: no empty steps.
 * @param {Path} path
 * @returns {Path}
 */
export function canonicalPath(path) {
  return String(path).split('/').filter((s) => s !== '').join('/');
}

// The device's {"path","value"} answer for `path` (with the changes of
// `path` received while it came, for the paths the page subscribed to).
// An answer that names another path is no answer for it.
/**
 * @param {Path} path
 * @returns {Promise<Frame>}
 */
export function getFrame(path) {
  const first = early.get(canonicalPath(path));
  if (first) return fromEarly(path, first);
  return readFrame(path);
}

/**
 * @param {Path} path
 * @returns {Promise<Frame>}
 */
function readFrame(path) {
  const key = canonicalPath(path);
  return answerWithChanges(path, async () => {
    for (let tries = 1; ; tries++) {
      try {
        /** @type {Frame} */
        const answer = await call('/api/get?path=' + encodeURIComponent(path));
        if (!wholeFrame(answer, key)) throw notWhole('the answer is not the one asked for');
        return answer;
      } catch (e) {
        if (tries >= READ_TRIES || !askAgainAfter(e)) throw tries > 1 ? stillNotWhole(e, tries) : e;
      } finally {
        if (tries > 1) askingAgain([key], -1);
      }
      askingAgain([key], 1);
      await pauseAfter(tries);
    }
  });
}

// The page's first reads, asked by app/boot.js as the document came (one
// request, before the page's code): each answer is taken once, by the
// page's read of its path, with the changes heard since this module ran
// laid over it, as over any answer on its way. The server read them before
// an event stream named their paths: a change made in between reaches no
// stream, so each path taken is read again once a stream that names it is
// registered, and that answer goes to the pages as a change (a value that
// differs is drawn anew). Dropped unused after EARLY_KEEP_MS, or once the
// device goes away.
const EARLY_KEEP_MS = 30000;
/** @typedef {{ pending: { path: Path, changes: Frame[] }, answer: Promise<Frame | null> }} Early */
/** @type {Map<Path, Early>} */
const early = new Map();
/** @type {Set<Path>} early answers taken, read again once a registered stream names them */
const renewing = new Set();
/** @type {Path[] | null} the prefixes of the stream the server registered last */
let livePrefixes = null;

/**
 * The first reads asked for this page, their answers taken as the page
 * reads their paths.
 * @param {import('./boot.js').FirstReads} reads
 * @param {(drop: () => void, ms: number) => unknown} [later] runs `drop` once they have been kept long enough (the page's timer)
 */
export function expectFirstReads(reads, later = (drop, ms) => setTimeout(drop, ms)) {
  reads.paths.forEach((asked, n) => {
    const path = canonicalPath(asked);
    const pending = { path, changes: [] };
    pendingAnswers.add(pending);
    early.set(path, { pending, answer: reads.answer.then((parts) => framePart(parts && parts[n], path), () => null) });
  });
  later(dropEarly, EARLY_KEEP_MS);
}

// Whether the page's first reads hold an answer of `path` not taken yet
// (a read of several paths would not take it).
/** @param {Path} path */
export function hasFirstRead(path) {
  return early.has(canonicalPath(path));
}

function dropEarly() {
  for (const first of early.values()) pendingAnswers.delete(first.pending);
  early.clear();
}

/**
 * The early answer of `path`, or its read when none came.
 * @param {Path} path
 * @param {Early} first
 * @returns {Promise<Frame>}
 */
async function fromEarly(path, first) {
  const key = canonicalPath(path);
  early.delete(key);
  // Counted as any call, on its way until its answer came.
  counted.asked += 1;
  tellCounts();
  let frame;
  try {
    frame = await first.answer;
  } finally {
    pendingAnswers.delete(first.pending);
    counted.answered += 1;
    tellCounts();
  }
  if (!frame) return readFrame(path);
  renewing.add(key);
  renewEarly();
  return withChanges(first.pending, frame);
}

// The early answers taken that a registered stream names: read again
// (each with the changes heard meanwhile), handed on as changes.
function renewEarly() {
  const live = livePrefixes;
  if (!live) return;
  const due = [...renewing].filter((p) => live.some((prefix) => covers(prefix, p)));
  if (due.length === 0) return;
  for (const p of due) renewing.delete(p);
  getFrames(due).then((frames) => { for (const frame of frames) if (frame) dispatch(frame); }, () => undefined);
}

/**
 * The device's frames of `paths` in one request (a read of several), in
 * their order, each with the changes of its path heard while it came; null
 * for a path refused.
 * @param {Path[]} paths
 * @returns {Promise<(Frame | null)[]>}
 */
export async function getFrames(paths) {
  const keys = paths.map(canonicalPath);
  const pendings = keys.map((path) => ({ path, changes: /** @type {Frame[]} */ ([]) }));
  for (const pending of pendings) pendingAnswers.add(pending);
  /** @type {(Frame | null)[]} */
  const frames = keys.map(() => null);
  // The paths still to read: at first all of them, then those not answered whole.
  let due = keys.map((_, n) => n);
  try {
    for (let tries = 1; ; tries++) {
      const asked = due.map((n) => keys[n]);
      try {
        const answer = await call('/api/get?' + asked.map((p) => 'path=' + encodeURIComponent(p)).join('&'));
        // One path is answered as a read of it alone.
        /** @type {{ status: number, frame: any }[]} */
        const parts = asked.length === 1 ? [{ status: 200, frame: answer }] : answer;
        const cut = due.filter((n, i) => {
          const part = Array.isArray(parts) ? parts[i] : undefined;
          frames[n] = framePart(part, keys[n]);
          // A part refused by the device is its answer; one missing or not whole is not.
          return !frames[n] && !(part && typeof part.status === 'number' && part.status !== 200);
        });
        if (cut.length === 0) break;
        due = cut;
        throw notWhole('the answer is not the one asked for');
      } catch (e) {
        if (tries >= READ_TRIES || !askAgainAfter(e)) throw tries > 1 ? stillNotWhole(e, tries) : e;
      } finally {
        if (tries > 1) askingAgain(asked, -1);
      }
      askingAgain(due.map((n) => keys[n]), 1);
      await pauseAfter(tries);
    }
    return frames.map((frame, n) => frame && withChanges(pendings[n], frame));
  } finally {
    for (const pending of pendings) pendingAnswers.delete(pending);
  }
}

/**
 * The prefixes of the stream the server registered last (null: none).
 * @param {Path[] | null} prefixes
 */
function streamLive(prefixes) {
  livePrefixes = prefixes;
  renewEarly();
}

/**
 * The device's value at `path`.
 * @param {Path} path
 * @returns {Promise<Value>}
 */
export async function get(path) {
  return (await getFrame(path)).value;
}

// Writes `value` at `path`, after the earlier writes of that path (and
// actions); resolves with the device's echo {"path","value"[,"refused":true]}
// or rejects with a DeviceError. `now`: at once or not at all (a TAKE),
// refused while a write of its path or of `busyWith` is unanswered (a CUT
// while a TAKE of its group is); `overtakes`: the paths under which the writes not answered yet are called
// off as it goes (a preview's edits, which would land on the program once
// the TAKE went); `after`: the paths under which the writes asked before it
// are answered before it goes (what a Save saves).
/**
 * @param {Path} path
 * @param {Value} value
 * @param {{ now?: boolean, busyWith?: Path[], overtakes?: Path[], after?: Path[] }} [options]
 * @returns {Promise<ReplaceAnswer>}
 */
export function replace(path, value, options = {}) {
  const key = canonicalPath(path);
  const request = /^x[A-Z]/.test(key.split('/').pop() || '');
  const write = { path: key, going: new AbortController() };
  const run = inLane(key, () => {
    for (const prefix of options.overtakes || []) {
      for (const other of writing) if (other !== write && covers(canonicalPath(prefix), other.path)) other.going.abort(OVERTAKEN);
    }
    return answerWithChanges(path, async () => {
      /** @type {ReplaceAnswer} */
      const answer = await call('/api/replace', {
        method: 'POST',
        headers: { 'Content-Type': 'application/json' },
        body: JSON.stringify({ path, value }),
      }, 'write', write.going);
      return answer && typeof answer === 'object' && 'value' in answer ? { ...answer, echo: answer.value } : answer;
    });
  }, options).catch((e) => {
    if (e instanceof DeviceError) e.request = request;
    throw e;
  });
  writing.add(write);
  run.finally(() => writing.delete(write)).catch(() => undefined);
  return run;
}

/**
 * The paths under `prefixes` whose writes are not answered yet, in the
 * order asked (what an action `after` them waits for).
 * @param {Path[]} prefixes
 * @returns {Path[]}
 */
export function writesUnder(prefixes) {
  const under = prefixes.map(canonicalPath);
  return [...new Set([...writing].map((w) => w.path).filter((p) => under.some((prefix) => covers(prefix, p))))];
}

// Runs one of the server's named actions on variables outside the device
// tree (/api/action/<name>) with its integer arguments, after every write
// asked for before (and before those asked after it); resolves with its
// answer. A chore (the page's own, no operator's: the timer pictures
// allowed) goes in the reads' lane instead, never before an operator's write.
/**
 * @param {string} name
 * @param {{ [name: string]: number }} [args]
 * @param {{ chore?: boolean }} [options]
 * @returns {Promise<any>} the action's answer (the API table says what it holds)
 */
export function action(name, args = {}, { chore = false } = {}) {
  const ask = () => call('/api/action/' + encodeURIComponent(name), {
    method: 'POST',
    headers: { 'Content-Type': 'application/json' },
    body: JSON.stringify(args),
  }, chore ? 'read' : 'write');
  return chore ? ask() : inLane('', ask);
}

// Where the device's timers stand, as the web server followed them from the
// device's start ({timers: {TIMER_1: {type, keptMs, runMs, known}}}).
/** @returns {Promise<{ timers: { [timer: string]: import('./types.js').TimerAnswer } }>} */
export function timers() {
  return call('/api/timers');
}

/**
 * Stores a file for an import; resolves with the path the import takes.
 * @param {'still' | 'lut' | 'edid' | 'archive' | 'preset'} kind
 * @param {Blob} blob
 * @param {string} [name] the file's name (a File's own by default)
 * @returns {Promise<string>}
 */
export async function upload(kind, blob, name) {
  const body = await call('/api/upload?kind=' + encodeURIComponent(kind), {
    method: 'POST',
    headers: { 'X-File-Name': encodeURIComponent(name || (blob instanceof File ? blob.name : '') || 'upload') },
    body: blob,
  }, 'upload');
  return body.path;
}

/**
 * URL of a file under the bundle folder (thumbnails, snapshots, exports).
 * @param {string} relative
 */
export function fileUrl(relative) {
  return '/files/' + String(relative).split('/').map(encodeURIComponent).join('/');
}

// ---------------------------------------------------------------- events
// The page's subscriptions go, as one prefix list, to the worker that holds
// the browser's one event stream for every page of the interface (a stream
// of the page's own where shared workers are missing).

/** @type {Set<{ prefixes: Path[], onChange: (frame: Frame) => void }>} */
const subscriptions = new Set();
/** @type {Set<(state: DeviceState, detail: StreamState) => void>} */
const stateListeners = new Set();
/** @type {StreamState} */
let state = { server: 'down', device: 'down' };
/** @type {{ update: (prefixes: Path[]) => void } | null} */
let transport = null;
let updateQueued = false;

/** @param {StreamState} next */
function publishState(next) {
  // Kept without the mark of a read anew, which is for this call's listeners.
  const wasUp = isUp();
  state = { server: next.server, device: next.device };
  // What was read before the device went away is no answer for after.
  if (wasUp && !isUp()) dropEarly();
  if (next.server !== 'up') livePrefixes = null;
  linkLost(next.server === 'down' && !!next.silentMs);
  const summary = isUp() ? 'up' : 'down';
  for (const listener of stateListeners) listener(summary, { ...next });
}

/** @param {Frame} frame */
function dispatch(frame) {
  for (const pending of pendingAnswers) {
    if (covers(pending.path, frame.path) || covers(frame.path, pending.path)) pending.changes.push(frame);
  }
  for (const sub of subscriptions) {
    if (sub.prefixes.some((p) => covers(p, frame.path))) {
      try {
        sub.onChange(frame);
      } catch (e) {
        console.error(e);
      }
    }
  }
}

function prefixList() {
  return [...new Set([...subscriptions].flatMap((s) => s.prefixes))];
}

/** @returns {{ update: (prefixes: Path[]) => void }} */
function openTransport() {
  if (typeof SharedWorker === 'function') {
    try {
      const worker = new SharedWorker(new URL('./events-worker.js', import.meta.url),
        { type: 'module', name: 'device-events' });
      const port = worker.port;
      port.onmessage = ({ data }) => {
        if (data.type === 'change') dispatch(data.frame);
        else if (data.type === 'state') publishState(data.state);
        else if (data.type === 'beat') link.beat = data.t;
        else if (data.type === 'live') streamLive(data.prefixes);
      };
      port.start();
      window.addEventListener('pagehide', () => port.postMessage({ type: 'bye' }));
      window.addEventListener('pageshow', (event) => {
        if (event.persisted) port.postMessage({ type: 'prefixes', prefixes: prefixList() });
      });
      return { update: (prefixes) => port.postMessage({ type: 'prefixes', prefixes }) };
    } catch {
      /* a stream of the page's own */
    }
  }
  const own = new Streams(dispatch, publishState, { onBeat: (t) => { link.beat = t; }, onLive: streamLive });
  return { update: (prefixes) => own.setPrefixes(prefixes) };
}

function queueUpdate() {
  if (updateQueued) return;
  updateQueued = true;
  queueMicrotask(() => {
    updateQueued = false;
    transport = transport || openTransport();
    transport.update(prefixList());
  });
}

// Calls onChange(frame) for every change under one of `prefixes` (paths of
// the device-object tree); returns the function that ends the subscription.
/**
 * @param {Path | Path[]} prefixes
 * @param {(frame: Frame) => void} onChange
 * @returns {() => void}
 */
export function subscribe(prefixes, onChange) {
  const list = (Array.isArray(prefixes) ? prefixes : [prefixes]).map(canonicalPath);
  const sub = { prefixes: list, onChange };
  subscriptions.add(sub);
  queueUpdate();
  return () => {
    if (subscriptions.delete(sub)) queueUpdate();
  };
}

// Calls listener(state) with 'up' or 'down' now and on every change: 'up'
// while the web server is reachable and connected to the device.
/**
 * @param {(state: DeviceState, detail: StreamState) => void} listener
 * @returns {() => void} the end of the calls
 */
export function onDeviceState(listener) {
  stateListeners.add(listener);
  if (!transport) queueUpdate();
  listener(isUp() ? 'up' : 'down', { ...state });
  return () => { stateListeners.delete(listener); };
}

export function isUp() {
  return state.server === 'up' && state.device === 'up';
}

// ---------------------------------------------------------------- schema

/** @type {Promise<SchemaTree> | null} */
let schemaPromise = null;

/**
 * The schema of the device tree (read once).
 * @returns {Promise<SchemaTree>}
 */
export function schema() {
  if (!schemaPromise) {
    schemaPromise = readSchema().catch((e) => {
      schemaPromise = null;
      throw e;
    });
  }
  return schemaPromise;
}

/**
 * @param {any} tree
 * @returns {tree is SchemaTree}
 */
function isSchema(tree) {
  return !!tree && typeof tree === 'object' && !!tree.items && !!tree.dimensions;
}

/** Resolves once the device is up (at once when it is). */
function untilUp() {
  return new Promise((resolve) => {
    let done = false;
    const stop = onDeviceState((now) => {
      if (now !== 'up' || done) return;
      done = true;
      queueMicrotask(() => stop());
      resolve(undefined);
    });
  });
}

// Tries of the schema a lost link ended, the first included.
const SCHEMA_TRIES = 3;

// The schema is the server's for good: a read the link's loss ended (a
// page that comes as the link goes and comes back) is asked again once the
// device is there, rather than leaving the page undrawn.
async function readSchema() {
  // The answer app/boot.js asked for with the document, when it came whole.
  const withDocument = firstSchema();
  const first = withDocument && await withDocument;
  if (isSchema(first)) return first;
  for (let tries = 1; ; tries++) {
    try {
      const tree = await call('/api/schema');
      if (!isSchema(tree)) throw new DeviceError(502, { error: [{ code: '', message: 'the web server\'s schema could not be read' }] });
      return tree;
    } catch (e) {
      if (!(e instanceof DeviceError) || e.status !== 0 || tries >= SCHEMA_TRIES) throw e;
      await untilUp();
    }
  }
}

// The schema entry of a concrete path ("DeviceObject/a/$b/@items/3/c"):
// { key, item, dims: [{dimension, value}], element } where key is the
// schema's path (dimension values left out), element is true when the path
// ends on one item of a dimension; null for a path the tree does not have.
/**
 * @param {SchemaTree} tree
 * @param {Path} path
 * @returns {Description | null}
 */
export function describeIn(tree, path) {
  const steps = String(path).split('/').filter((s) => s !== '');
  if (steps[0] !== tree.root) return null;
  let key = tree.root;
  /** @type {Description['dims']} */
  const dims = [];
  let element = false;
  for (let i = 1; i < steps.length; i++) {
    const item = tree.items[key];
    if (!item) return null;
    if (item.kind === 'dim' && !element) {
      const labels = dimensionLabels(tree, item.dimension);
      if (!labels.includes(steps[i])) return null;
      dims.push({ dimension: item.dimension, value: steps[i] });
      element = true;
      continue;
    }
    if (item.kind === 'leaf' || !(item.children || []).includes(steps[i])) return null;
    key += '/' + steps[i];
    element = false;
  }
  return { key, item: tree.items[key], dims, element };
}

/**
 * @param {Path} path
 * @returns {Promise<Description | null>}
 */
export async function describe(path) {
  return describeIn(await schema(), path);
}

/** @type {WeakMap<import('./types.js').Dimension, string[]>} The items of numbered dimensions. */
const numberedValues = new WeakMap();

// The path steps that name the items of a dimension: its labels, or its
// values when it has none.
/**
 * @param {SchemaTree} tree
 * @param {string} name
 * @returns {string[]}
 */
export function dimensionLabels(tree, name) {
  const dim = tree.dimensions[name];
  if (!dim) return [];
  if (dim.labels) return dim.labels;
  let values = numberedValues.get(dim);
  if (!values) {
    values = [];
    for (let v = dim.min; v <= dim.max && values.length < 4096; v++) values.push(String(v));
    numberedValues.set(dim, values);
  }
  return values;
}

// Child steps of a concrete path: the items of a dimension node (by label),
// the children of any other item.
/**
 * @param {SchemaTree} tree
 * @param {Path} path
 * @returns {string[]}
 */
export function childrenIn(tree, path) {
  const found = describeIn(tree, path);
  if (!found || !found.item || found.item.kind === 'leaf') return [];
  if (found.item.kind === 'dim' && !found.element) return dimensionLabels(tree, found.item.dimension);
  return found.item.children || [];
}

const asked = firstReads();
if (asked) expectFirstReads(asked);
