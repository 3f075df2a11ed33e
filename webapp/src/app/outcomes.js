// What the operator's actions came to, said on the line where each was
// asked (a page's status line), each naming its action. The one place the
// pages say outcomes:
//
// - act(line, name, fn): an action; fn(say) says its outcome, a failure it
//   throws is said as "<name> was refused by the device: …". A failure
//   stands beside what later actions say, until the same action succeeds,
//   a later outcome of it replaces it or the operator takes it off (its ×):
//   a write not done for the link's loss stays said once the link is back,
//   in words that still hold then. What an action says once a later one has begun
//   there is dropped unless it is a success (a check that reads what the
//   later action changed would say a wrong thing); a thrown failure is
//   always said. A success goes at the next outcome of an action begun
//   after it was said. An action not answered within a second says that it
//   waits for the device.
// - refuse(line, name, text): the page refuses the action before sending
//   it (a check of its own, at the click): said, in the error's colour, and
//   gone at the next outcome (or at withdraw(line): what it checked changed).
// - An action of a kin (act(…, { kin })): one file's import of many): its
//   failure also goes at the next outcome of another action of its kin.
// - A field's or a row's write is said at its own line, each with its key
//   (its path): a failure there goes, besides, once the value it kept is
//   changed (answered(line, key)).
// - note(line, text, kind): a word about no action (a "No" to a question):
//   it goes at the next outcome said there; note(line, '') takes the words
//   off the line, its standing failures kept. shows(line, text, kind): what
//   the device says of a request as it stands (an export's status).
// - A page left (by a link or the browser's Back) takes what its lines said
//   of past actions off them: coming back, a line says no success of before
//   as if just said; its failures stand.
// - attempt(line, fn): a background read; only its failure is said, and
//   goes at the next read of the line that succeeds (or once the device is
//   reached again: the pages read anew then).
// - Every line is a live region (a polite status; each failure in it an
//   alert): what it says is announced as it is said, what it said before
//   is not said again.

/**
 * @typedef {'ok' | 'info' | 'error'} Kind
 * @typedef {object} Entry one thing the line says
 * @property {string} key the action's (its name unless told), '' a note
 * @property {number} began when its action began (the line's order)
 * @property {number} at when it was said
 * @property {string} text
 * @property {Kind} kind
 * @property {boolean} stands a failure: stays beside later outcomes
 * @property {boolean} away a failure of the link
 * @property {boolean} waiting an action's "waiting for the device"
 * @property {boolean} [read] a background read's failure
 * @property {boolean} [display] what the device says of a request (shows())
 * @property {boolean} [refused] the page's refusal (refuse())
 * @property {string} [kin] the family of like actions it is one of (each file's import)
 * @typedef {{ entries: Entry[], last: Map<string, number>, ok: Map<string, number> }} LineState
 *   last: when each action last began; ok: when the last of each that succeeded began
 */

// Marks a line that says the link failed.
export const AWAY = 'data-away';
// What makes a line a live region (set where it is made, so that what it first says is announced too).
export const LIVE = { role: 'status', 'aria-atomic': 'false' };
// Marks a line that says a failure.
export const FAILING = 'op-failing';
// Marks every line said on (a page's status line, a field's, a row's).
const LINE = 'op-outcomes';

// A line says this many things at most (the oldest go first, successes before failures).
export const MOST = 5;
// An action not answered this long says it waits.
export const WAITING_MS = 1000;

/** @type {WeakMap<Element, LineState>} */
const lines = new WeakMap();
// Lines that say a failure of the link.
/** @type {Set<Element>} */
const awayLines = new Set();
// The order of actions and words on every line.
let clock = 0;

// A line drawn anew (its field drawn again) in the place of another: what
// is said to the old one goes to it (an action under way there).
/** @type {WeakMap<Element, Element>} */
const moved = new WeakMap();

/**
 * The line Line is now.
 * @param {Element} line
 */
function current(line) {
  for (let next = moved.get(line); next; next = moved.get(line)) line = next;
  return line;
}

/** @param {Element} line */
function stateOf(line) {
  line = current(line);
  let s = lines.get(line);
  if (!s) {
    s = { entries: [], last: new Map(), ok: new Map() };
    lines.set(line, s);
  }
  return s;
}

/**
 * Whether an error is the link's (the web server or the device out of
 * reach) rather than a refusal.
 * @param {unknown} e
 */
export function linkFailure(e) {
  const status = e && typeof e === 'object' ? /** @type {{ status?: number }} */ (e).status : undefined;
  return status === 0 || status === 503;
}

/** @param {string} text */
const lower = (text) => (/^[A-Z][a-z]/.test(text) ? text[0].toLowerCase() + text.slice(1) : text);
/** @param {string} text */
const sentence = (text) => (/[.!?…]$/.test(text) ? text : text + '.');

/**
 * @typedef {{ status?: number, code?: string, lost?: boolean, unsent?: boolean, busy?: boolean, overtaken?: boolean,
 *   late?: boolean, ms?: number, request?: boolean }} Failure what a DeviceError says of a failure
 */

// A write on its way this long whose stamp of the link the server refused
// had it go stale on the way (the server's beat is a second apart).
const LATE_SEEN_MS = 2000;

/**
 * Action Name refused by the web server for its stamp of the link: stale
 * (409; a 400 naming the beat once it was on its way for seconds), or not
 * one the server gave (its words).
 * @param {string} name
 * @param {Failure} err
 * @param {string} said
 */
function lateText(name, err, said) {
  const ms = err.ms || 0;
  if (err.status !== 409 && ms < LATE_SEEN_MS) return `${name} was not done: ${sentence(said)}`;
  return `${name} was not done: it reached the web server too late to be run (${Math.round(ms / 1000)} s on its way). Nothing was changed.`;
}

/**
 * Action Name not done (or not known to be) for the link or the web
 * server, or null for a refusal.
 * @param {string} name
 * @param {Failure} err
 * @param {string} said the error's words
 * @returns {string | null}
 */
function notDoneText(name, err, said) {
  if (err.busy) return `${name} was not sent: a TAKE or CUT asked before it has had no answer yet.`;
  if (err.overtaken && err.unsent) return `${name} was not sent: a TAKE or CUT went first.`;
  if (err.overtaken) return `${name} was called off: a TAKE or CUT went before it was answered, so it may not have been done. The page shows what the device holds.`;
  if (err.unsent) return `${name} was not sent: the device could not be reached.`;
  if (err.lost) return `${name}: no answer came before the link was lost, so it may not have been done. The page shows what the device holds.`;
  if (err.late) return lateText(name, err, said);
  if (err.status === 0) return `${name} was not done: it did not reach the web server.`;
  if (err.status === 503 && /not connected/.test(said)) return `${name} was not done: the device was not connected.`;
  return null;
}

/**
 * A failure of action Name as the operator reads it: words that still hold
 * once the link is back (a write not done stays said until answered).
 * @param {string} name
 * @param {unknown} e an Error, a DeviceError (a Failure), or a text
 */
export function failureText(name, e) {
  const err = /** @type {Failure} */ (e && typeof e === 'object' ? e : {});
  const said = lower(String((e instanceof Error && e.message) || e || 'it failed'));
  const notDone = notDoneText(name, err, said);
  if (notDone) return notDone;
  if (err.code === 'E13') return `${name} was refused by the device: ${err.request ? 'it did not take the request.' : 'the value is not one it takes.'}`;
  if (err.code && /^E\d+$/.test(err.code)) return `${name} was refused by the device: ${sentence(said.replace(/^the device /, 'it '))}`;
  if (typeof err.status === 'number') return `${name} was refused by the web server: ${sentence(said)}`;
  return `${name} failed: ${sentence(said)}`;
}

/** @type {WeakMap<Entry, HTMLElement>} what each thing said is drawn as */
const drawn = new WeakMap();

/**
 * The element of Entry on Line: a failure an alert, the standing one with
 * its × button.
 * @param {Element} line
 * @param {Entry} e
 */
function saidElement(line, e) {
  let said = drawn.get(e);
  if (said) return said;
  said = document.createElement('div');
  said.className = 'op-said op-' + e.kind;
  if (e.kind === 'error') said.setAttribute('role', 'alert');
  said.textContent = e.text;
  // A failure stands until the operator has read it, if nothing answers it.
  if (e.stands) said.append(dismissal(line, e));
  drawn.set(e, said);
  return said;
}

/**
 * Draws what Line says, in its order: what it said already stays as it is
 * drawn (a live region announces what is added, never the rest again).
 * @param {Element} line
 * @param {LineState} s
 */
function draw(line, s) {
  const shown = [...s.entries].sort((a, b) => a.began - b.began || a.at - b.at);
  for (const [name, value] of Object.entries(LIVE)) if (!line.hasAttribute(name)) line.setAttribute(name, value);
  const wanted = shown.map((e) => saidElement(line, e));
  for (const node of [...line.childNodes]) if (!wanted.includes(/** @type {HTMLElement} */ (node))) node.remove();
  wanted.forEach((said, i) => { if (line.children[i] !== said) line.insertBefore(said, line.children[i] || null); });
  const newest = shown.reduce((/** @type {Entry | null} */ n, e) => (!n || e.at > n.at ? e : n), null);
  // The line takes the kind of what it said last (its other classes stay).
  line.classList.add(LINE);
  line.classList.remove('op-ok', 'op-info', 'op-error');
  line.classList.add('op-' + (newest ? newest.kind : 'info'));
  // Whether anything it says is a failure (a field marks its control).
  line.classList.toggle(FAILING, shown.some((e) => e.kind === 'error'));
  const away = shown.some((e) => e.away);
  if (away) {
    line.setAttribute(AWAY, '');
    awayLines.add(line);
  } else {
    line.removeAttribute(AWAY);
    awayLines.delete(line);
  }
}

/**
 * The button that takes standing failure E off Line (its mark is the style
 * sheet's, so that the line's text is what it says).
 * @param {Element} line
 * @param {Entry} e
 */
function dismissal(line, e) {
  const button = document.createElement('button');
  button.type = 'button';
  button.className = 'op-dismiss';
  button.title = 'Read: take it off the line';
  button.setAttribute('aria-label', 'Take it off the line');
  button.addEventListener('click', () => {
    const held = line.contains(document.activeElement);
    drop(line, (x) => x === e);
    // The focus stays on the line's next button, else its page.
    const next = /** @type {HTMLElement | null} */ (line.querySelector('.op-dismiss'));
    if (held && next) next.focus();
  });
  return button;
}

/**
 * Says Entry on Line: it replaces what its action said before (a success
 * answers a failure), and takes away the successes and words said before
 * its action began (unless it is a "waiting", or says nothing).
 * @param {Element} line
 * @param {Omit<Entry, 'at'>} entry
 */
function put(line, entry) {
  line = current(line);
  const s = stateOf(line);
  // A later turn of the same action has succeeded: this is past.
  if (entry.key !== '' && (s.ok.get(entry.key) || 0) > entry.began) return;
  if (entry.key !== '' && entry.kind !== 'error' && !entry.waiting) s.ok.set(entry.key, entry.began);
  const at = ++clock;
  // An outcome of an action of a kin answers the failures of the others.
  const answersKin = !!entry.kin && !!entry.text && !entry.waiting && entry.kind !== 'info';
  s.entries = s.entries.filter((e) => {
    if (entry.waiting) return true;
    if (answersKin && e.stands && e.kin === entry.kin && e.key !== entry.key) return false;
    // A read's failure replaces the line's earlier one, nothing else.
    if (entry.read) return !(e.read && e.began <= entry.began);
    if (entry.key !== '' && e.key === entry.key) return e.began > entry.began;
    return !entry.text || e.stands || e.waiting || e.at > entry.began;
  });
  if (entry.text) s.entries.push({ ...entry, at });
  while (s.entries.length > MOST) {
    const i = s.entries.findIndex((e) => !e.stands);
    s.entries.splice(i < 0 ? 0 : i, 1);
  }
  draw(line, s);
}

/**
 * Takes away what Pred picks on Line.
 * @param {Element} line
 * @param {(e: Entry) => boolean} pred
 */
function drop(line, pred) {
  line = current(line);
  const s = lines.get(line);
  if (!s || !s.entries.some(pred)) return;
  s.entries = s.entries.filter((e) => !pred(e));
  draw(line, s);
}

/**
 * A word about no action on Line ('' takes the line's words away, its
 * standing failures stay).
 * @param {Element} line
 * @param {string} text
 * @param {Kind | string} [kind]
 */
export function note(line, text, kind = 'info') {
  const began = ++clock;
  if (!text) {
    drop(line, (e) => !e.stands && !e.waiting);
    return;
  }
  put(line, { key: '', began, text, kind: /** @type {Kind} */ (kind), stands: false, away: false, waiting: false });
}

/**
 * What the device says of a request as it stands (an export's status): a
 * word the line keeps until the next thing said there, also when its page
 * is left.
 * @param {Element} line
 * @param {string} text
 * @param {Kind | string} [kind]
 */
export function shows(line, text, kind = 'info') {
  const began = ++clock;
  if (!text) {
    drop(line, (e) => !e.stands && !e.waiting);
    return;
  }
  put(line, { key: '', began, text, kind: /** @type {Kind} */ (kind), stands: false, away: false, waiting: false, display: true });
}

/**
 * The page refuses action Name before anything is sent (a check of its
 * own, said at the operator's click): said as its outcome, which goes as a
 * success does (the state it was checked against may change).
 * @param {Element} line
 * @param {string} name
 * @param {string} text the reason, in the operator's words (a sentence)
 * @param {{ key?: string, kin?: string }} [options] key: what makes two actions the same (the name); kin: see act()
 */
export function refuse(line, name, text, { key = name, kin } = {}) {
  const began = ++clock;
  stateOf(line).last.set(key, began);
  put(line, { key, began, text, kind: 'error', stands: false, away: false, waiting: false, refused: true, kin });
}

/**
 * Action Name refused by the page, as the operator reads it.
 * @param {string} name
 * @param {string} why
 */
export const notSent = (name, why) => `${name} was not sent: ${sentence(lower(why))}`;

/**
 * What the page refused on Line goes (an action elsewhere changed what it
 * checked: a field's range beside another's).
 * @param {Element} line
 */
export function withdraw(line) {
  drop(line, (e) => !!e.refused);
}

/**
 * What action Key said on Line goes, its failures too: the value it was
 * about changed since (the device's, by another operator).
 * @param {Element} line
 * @param {string} key
 */
export function answered(line, key) {
  drop(line, (e) => e.key === key && !e.waiting);
}

/**
 * An outcome of action Name said outside act(), by a page that learns it
 * from a status the device publishes: a failure stands as one act() says,
 * a success answers it.
 * @param {Element} line
 * @param {string} name
 * @param {string} text
 * @param {Kind | string} kind
 * @param {{ key?: string }} [options] key: what makes two actions the same (the name)
 */
export function outcome(line, name, text, kind, { key = name } = {}) {
  const began = ++clock;
  stateOf(line).last.set(key, began);
  put(line, { key, began, text, kind: /** @type {Kind} */ (kind), stands: kind === 'error', away: false, waiting: false });
}

/**
 * Whether Line says a failure or waits for an action's answer (what a
 * line drawn anew in its place takes, see carry()).
 * @param {Element} line
 */
function holds(line) {
  const s = lines.get(current(line));
  return !!s && s.entries.some((e) => e.stands || e.waiting);
}

// Lines taken out of their page as it is drawn again (a field, a row), by
// what they were about (a path), for the line drawn next in their place.
/** @type {Map<string, Element>} */
const kept = new Map();

/**
 * Line, about to be taken out of its page, is kept for the line drawn next
 * about Key, if it says a failure or waits for an answer.
 * @param {string} key
 * @param {Element} line
 */
export function keepLine(key, line) {
  if (holds(line)) kept.set(key, line);
}

/**
 * Line, just made about Key, says what the line kept for Key said (carry());
 * returns that line, or null.
 * @param {string} key
 * @param {Element} line
 * @returns {Element | null}
 */
export function resumeLine(key, line) {
  const was = kept.get(key);
  if (!was) return null;
  kept.delete(key);
  carry(was, line);
  return was;
}

/**
 * Line To, drawn in the place of From (a field drawn again), says what
 * From said of failures and actions under way, and what is said to From
 * from now on.
 * @param {Element} from
 * @param {Element} to
 */
function carry(from, to) {
  from = current(from);
  const s = lines.get(from);
  if (!s || from === to || lines.has(to)) return;
  s.entries = s.entries.filter((e) => e.stands || e.waiting);
  lines.delete(from);
  awayLines.delete(from);
  moved.set(from, to);
  lines.set(to, s);
  draw(to, s);
}

/**
 * A failure of action Name said outside act() (E: what was thrown).
 * @param {Element} line
 * @param {string} name
 * @param {unknown} e
 */
export function failed(line, name, e) {
  const began = ++clock;
  stateOf(line).last.set(name, began);
  put(line, { key: name, began, text: failureText(name, e), kind: 'error', stands: true, away: linkFailure(e), waiting: false });
}

/**
 * What action Key said on Line goes, a failure of it excepted (what it
 * said no longer holds: a layer's place once the layer moved).
 * @param {Element} line
 * @param {string} key
 */
export function forget(line, key) {
  drop(line, (e) => e.key === key && !e.stands);
}

/**
 * Asks Question; a no is said on Line (Nothing: what stays as it was), so
 * that no older message stands for its answer.
 * @param {HTMLElement} line
 * @param {string} question
 * @param {string} nothing
 */
export function agreed(line, question, nothing) {
  if (window.confirm(question)) return true;
  note(line, nothing, 'info');
  return false;
}

// The device went away or is reached again: what the lines said of reads
// that failed for the link goes (the banner says the link; the pages read
// anew once it is back). A write not done stays said, naming what was not
// done, until the operator takes it off or the same action succeeds.
export function linkChanged() {
  for (const line of [...awayLines]) drop(line, (e) => e.away && !!e.read);
}

/**
 * The page holding Container is left: what its lines said of past actions
 * goes, their standing failures and the actions under way stay.
 * @param {Element} container
 */
export function settleLines(container) {
  for (const line of container.querySelectorAll('.op-message, .' + LINE)) drop(line, (e) => !e.stands && !e.waiting && !e.display);
}

/**
 * An operator's action on Line, named Name ("Save to slot 7"): fn(say)
 * runs it and says its outcome with say(text, kind); a failure it throws is
 * said, named. Resolves to fn's value (undefined when it failed).
 * @template T
 * @param {Element} line
 * @param {string} name
 * @param {(say: (text: string, kind?: Kind | string) => void) => T | Promise<T>} fn
 * @param {{ key?: string, kin?: string, apart?: boolean }} [options] key: what makes two actions the same (the name);
 *   kin: the family of like actions it is one of (each file's import), whose failures its outcome answers;
 *   apart: about a thing of its own (one input of many): a later action does not silence what it says
 * @returns {Promise<T | undefined>}
 */
export async function act(line, name, fn, { key = name, kin, apart = false } = {}) {
  const s = stateOf(line);
  const began = ++clock;
  s.last.set(key, began);
  const base = { key, began, away: false, kin };
  let said = false, dropped = false;
  const waiting = setTimeout(() => {
    if (!said) put(line, { ...base, text: `${name}: waiting for the device…`, kind: 'info', stands: false, waiting: true });
  }, WAITING_MS);
  /** @type {(text: string, kind?: Kind | string) => void} */
  const say = (text, kind = 'info') => {
    const k = /** @type {Kind} */ (kind);
    // A later action begun there: only a success of this one is still said
    // (unless it is about a thing of its own).
    if (k !== 'ok' && !apart && [...s.last.values()].some((b) => b > began)) {
      dropped = true;
      return;
    }
    said = true;
    put(line, { ...base, text, kind: k, stands: k === 'error', waiting: false });
  };
  try {
    const value = await fn(say);
    clearTimeout(waiting);
    // Done without a word: its waiting and its earlier failures go; with
    // a word dropped, only its waiting (it may not have succeeded).
    if (dropped && !said) drop(line, (e) => e.waiting && e.began === began);
    else if (!said) put(line, { ...base, text: '', kind: 'ok', stands: false, waiting: false });
    return value;
  } catch (e) {
    clearTimeout(waiting);
    said = true;
    put(line, { ...base, text: failureText(name, e), kind: 'error', stands: true, away: linkFailure(e), waiting: false });
    return undefined;
  }
}

// The key of a failed background read.
const READ_FAILED = '\u0000read';

/**
 * A background read's failure as the operator reads it.
 * @param {unknown} e
 */
export function readFailureText(e) {
  const err = /** @type {{ status?: number }} */ (e && typeof e === 'object' ? e : {});
  if (err.status === 0) return 'The device\'s values could not be read: the web server cannot be reached.';
  return `The device's values could not be read: ${sentence(lower(String((e instanceof Error && e.message) || e)))}`;
}

/** @param {string} step a path's step ("masterPresetBank") in words ("master preset bank") */
const stepWords = (step) => step.replace(/^\$/, '').replace(/([a-z0-9])([A-Z])/g, '$1 $2').toLowerCase();

/**
 * What a read of `p` feeds, in an operator's words: "S1's state", "Layer
 * 2's source", "the inputs", "the master preset bank's control".
 * @param {string} p a path of the device-object tree
 */
export function partName(p) {
  const steps = p.split('/').filter((s) => s !== '').slice(1);
  let at = -1;
  for (let i = 1; i < steps.length; i++) if (steps[i - 1] === '@items') at = i;
  /** @param {string[]} some */
  const words = (some) => some.filter((s) => s !== '@props' && s !== '@items').map(stepWords).join(' ');
  if (at < 0) {
    // A whole dimension is its items: "the inputs".
    const last = steps.length >= 2 && steps[steps.length - 1] === '@items' ? 's' : '';
    return `the ${words(steps) || 'device'}${last}`;
  }
  const label = steps[at], kind = at >= 2 ? stepWords(steps[at - 2]) : '';
  const who = /^\d+$/.test(label) && kind ? kind[0].toUpperCase() + kind.slice(1) + ' ' + label : label;
  return `${who}'s ${words(steps.slice(at + 1)) || 'state'}`;
}

/**
 * What a write of `p` changes, in an operator's words: "Layer 2's source"
 * (the setting's group), "Bank 21's label" (the setting when its group is
 * only the item's control or status), "the time zone" (one of the device's own).
 * @param {string} p
 */
export function settingName(p) {
  const steps = p.split('/').filter((s) => s !== '');
  const leaf = steps.length >= 3 && steps[steps.length - 2] === '@props' ? steps[steps.length - 1] : '';
  if (!leaf) return partName(p);
  // A setting of the device itself: its own name.
  if (!steps.includes('@items')) return `the ${stepWords(leaf)}`;
  /** @param {number} end the steps the item's path keeps */
  const ofItem = (end) => partName(steps.slice(0, end).join('/')).replace(/'s state$/, '') + `'s ${stepWords(leaf)}`;
  // A setting of the item itself, or of its control or status.
  if (steps[steps.length - 4] === '@items') return ofItem(-2);
  if (/^(control|status)$/.test(steps[steps.length - 3])) return ofItem(-3);
  return partName(steps.slice(0, -2).join('/'));
}

/**
 * What action `name` says while it waits for the writes of `paths` ('' when none).
 * @param {string} name
 * @param {string[]} paths
 */
export function waitsText(name, paths) {
  if (paths.length === 0) return '';
  const names = [...new Set(paths.map(settingName))];
  const shown = names.length > 3 ? [...names.slice(0, 2), `${names.length - 2} more settings`] : names;
  const list = shown.length > 1 ? shown.slice(0, -1).join(', ') + ' and ' + shown[shown.length - 1] : shown[0];
  return `${name} waits for ${list}…`;
}

/**
 * What the page says while the reads of `paths` are asked again (none: '').
 * @param {string[]} paths
 */
export function incompleteText(paths) {
  if (paths.length === 0) return '';
  const names = [...new Set(paths.map(partName))];
  const shown = names.length > 3 ? [...names.slice(0, 2), `${names.length - 2} more parts`] : names;
  const list = shown.length > 1 ? shown.slice(0, -1).join(', ') + ' and ' + shown[shown.length - 1] : shown[0];
  return `${list[0].toUpperCase()}${list.slice(1)} could not be read: asking again…`;
}

/**
 * A background read: its failure is said on Line (none while the device is
 * away: the frame's banner says it), and goes at the next read there that
 * succeeds.
 * @template T
 * @param {Element | null | undefined} line
 * @param {() => T | Promise<T>} fn
 * @returns {Promise<T | undefined>}
 */
export async function attempt(line, fn) {
  const began = ++clock;
  try {
    const value = await fn();
    if (line) drop(line, (e) => !!e.read && e.began < began);
    return value;
  } catch (e) {
    if (linkFailure(e) && document.body.dataset.device !== 'up') return undefined;
    if (line) {
      put(line, { key: READ_FAILED, began, text: readFailureText(e), kind: 'error', stands: true,
        away: linkFailure(e), waiting: false, read: true });
    }
    return undefined;
  }
}
