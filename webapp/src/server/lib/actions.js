// Operator actions on device variables outside the QVJ device tree, over the
// device's internal QVP port. Only the actions named here exist; each sends
// fixed QVP lines whose only variable parts are integers checked against
// the action's ranges. No client text ever reaches the QVP line.
//
//   POST /api/action/<name>   body: a JSON object of the action's integer arguments ({} or none when it has none)

import { HttpError, checkRequest, readBody } from './guard.js';
import { sendJson } from './files.js';
import { withLink, mountRoutes } from './qvp.js';

const BODY_LIMIT = 1024;
const ROUTE = '/api/action/';

// A QVP string value ("text") as text; the device escapes '"' and '\' with '\'.
function qvpText(value) {
  const m = /^"(.*)"$/.exec(value);
  return m ? m[1].replace(/\\(.)/g, '$1') : value;
}

// Reads one indexed variable: "<index>,<code>" answers "<code><index>,<value>".
async function readAt(link, index, code) {
  return link.ask(`${index},${code}`, `${code}${index},`);
}

// Writes true into an unindexed request variable; its answer echoes the value.
async function request(link, code) {
  return { accepted: (await link.ask(`1${code}`, code)) === '1' };
}

// name -> { args: { name: [min, max] }, run(link, args) -> answer }
const ACTIONS = {
  // One setting memory (1..200): whether it holds settings, its label and a few of them.
  'setmem.read': {
    args: { memory: [1, 200] },
    async run(link, { memory }) {
      const valid = (await readAt(link, memory, 'SMval')) === '1';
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

// The checked arguments of `action` from a request body, or an HttpError.
function checkArgs(action, body) {
  let given = {};
  if (body.length) {
    try {
      given = JSON.parse(body.toString('utf8'));
    } catch (e) {
      throw new HttpError(400, 'body is not JSON');
    }
  }
  if (given === null || typeof given !== 'object' || Array.isArray(given)) {
    throw new HttpError(400, 'arguments must be an object');
  }
  for (const key of Object.keys(given)) {
    if (!Object.prototype.hasOwnProperty.call(action.args, key)) throw new HttpError(400, `unknown argument "${key}"`.slice(0, 80));
  }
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

// Serves POST /api/action/<name> in front of `app`'s own request handler.
// qvpPort: a number, or a function giving it at each call.
function mountActions(app, { qvpPort }) {
  const portOf = typeof qvpPort === 'function' ? qvpPort : () => qvpPort;

  async function handle(req, res, route) {
    const refusal = checkRequest(req, app.port);
    if (refusal) throw refusal;
    const name = route.slice(ROUTE.length);
    const action = Object.prototype.hasOwnProperty.call(ACTIONS, name) ? ACTIONS[name] : null;
    if (!action || req.method !== 'POST') throw new HttpError(404, 'no such action');
    const args = checkArgs(action, await readBody(req, BODY_LIMIT));
    const answer = await withLink(portOf(), (link) => action.run(link, args));
    sendJson(res, 200, { action: name, ...answer });
  }

  mountRoutes(app, (route) => route.startsWith(ROUTE), handle);
}

export { mountActions, ACTIONS, checkArgs, qvpText };
