// Operator actions on device variables outside the QVJ device tree, over the
// device's internal QVP port. Only the actions named here exist; each sends
// fixed QVP lines whose only variable parts are integers checked against
// the action's ranges. No client text ever reaches the QVP line.
//
//   POST /api/action/<name>   body: a JSON object of the action's integer arguments ({} or none when it has none)

import { HttpError, SocketLog } from './errors.js';
import { readBody } from './guard.js';
import { sendJson } from './files.js';
import { withLink, portGetter } from './qvp.js';
import { LIMITS } from './limits.js';

/**
 * @typedef {import('./qvp.js').QvpLink} QvpLink
 * @typedef {{ [name: string]: number }} Args
 * @typedef {{ [field: string]: unknown }} Answer
 * @typedef {object} Action
 * @property {{ [name: string]: [number, number] }} args each argument's range
 * @property {(link: QvpLink, args: Args) => Promise<Answer>} run
 */

const BODY_LIMIT = LIMITS.actionBody;
const ROUTE = '/api/action/';

/**
 * A QVP string value ("text") as text; the device escapes '"' and '\' with '\'.
 * @param {string} value
 */
function qvpText(value) {
  const m = /^"(.*)"$/.exec(value);
  return m ? m[1].replace(/\\(.)/g, '$1') : value;
}

/**
 * Reads one indexed variable: "<index>,<code>" answers "<code><index>,<value>".
 * @param {QvpLink} link
 * @param {number} index
 * @param {string} code
 */
async function readAt(link, index, code) {
  return link.ask(`${index},${code}`, `${code}${index},`);
}

/**
 * Writes true into an unindexed request variable; its answer echoes the value.
 * @param {QvpLink} link
 * @param {string} code
 */
async function request(link, code) {
  return { accepted: (await link.ask(`1${code}`, code)) === '1' };
}

/** @type {{ [name: string]: Action }} */
const ACTIONS = {
  // One setting memory (1..200): whether it holds settings, its label and a few of them.
  'setmem.read': {
    args: { memory: [1, 200] },
    async run(link, { memory }) {
      const valid = (await readAt(link, memory, 'SMval')) === '1';
      /** @type {Answer} */
      const answer = { memory, valid, label: qvpText(await readAt(link, memory, 'SMlab')) };
      if (valid) {
        answer.brightness = Number(await readAt(link, memory, 'SMbri'));
        answer.contrast = Number(await readAt(link, memory, 'SMcon'));
        answer.saturation = Number(await readAt(link, memory, 'SMclr'));
        answer.source = Number(await readAt(link, memory, 'SMids'));
        answer.creatorInput = `IN_${Number(await readAt(link, memory, 'SMici')) + 1}`;
        answer.lastUsed = Number(await readAt(link, memory, 'SMalu'));
      }
      return answer;
    },
  },
  // Every setting memory emptied; the inputs' settings go back to their defaults.
  'setmem.deleteAll': { args: {}, run: (link) => request(link, 'SMdla') },
  // Every user slot of the EDID bank deleted (the factory slots stay).
  'edid.deleteAll': { args: {}, run: (link) => request(link, 'EBdla') },
  // The device paints no timer picture after its start until its snapshot
  // inhibition has been set and lifted: both, in that order.
  'snapshot.lift': {
    args: {},
    async run(link) {
      const set = await link.ask('1SNgin', 'SNgin');
      const lifted = await link.ask('0SNgin', 'SNgin');
      return { accepted: set === '1' && lifted === '0' };
    },
  },
};

/**
 * The checked arguments of `action` from a request body, or an HttpError.
 * @param {Action} action
 * @param {Buffer} body
 * @returns {Args}
 */
function checkArgs(action, body) {
  /** @type {any} what the client sent: checked below */
  let given = {};
  if (body.length) {
    try {
      given = JSON.parse(body.toString('utf8'));
    } catch {
      throw new HttpError(400, 'body is not JSON');
    }
  }
  if (given === null || typeof given !== 'object' || Array.isArray(given)) {
    throw new HttpError(400, 'arguments must be an object');
  }
  for (const key of Object.keys(given)) {
    if (!Object.prototype.hasOwnProperty.call(action.args, key)) throw new HttpError(400, `unknown argument "${key}"`.slice(0, 80));
  }
  /** @type {Args} */
  const args = {};
  for (const [key, [min, max]] of Object.entries(action.args)) {
    const value = given[key];
    if (!Number.isSafeInteger(value) || value < min || value > max) {
      throw new HttpError(400, `${key} must be an integer from ${min} to ${max}`);
    }
    args[key] = value;
  }
  return args;
}

/**
 * Serves POST /api/action/<name> on `app`.
 * @param {import('./app.js').WebApp} app
 * @param {{ qvpPort: import('./qvp.js').QvpPort }} options
 */
function mountActions(app, { qvpPort }) {
  const portOf = portGetter(qvpPort);
  const socketLog = new SocketLog(app.log);

  /** @type {import('./app.js').Handler} */
  async function handle(req, res, route) {
    const name = route.slice(ROUTE.length);
    const action = Object.prototype.hasOwnProperty.call(ACTIONS, name) ? ACTIONS[name] : null;
    if (!action || req.method !== 'POST') throw new HttpError(404, 'no such action');
    const args = checkArgs(action, await readBody(req, BODY_LIMIT));
    const answer = await withLink(portOf(), (link) => action.run(link, args), socketLog);
    sendJson(res, 200, { action: name, ...answer });
  }

  app.route((route) => route.startsWith(ROUTE), handle);
}

export { mountActions, ACTIONS, checkArgs, qvpText };
