'use strict';
// Uploads: the body stored under the bundle's upload folder with a fresh name
// made of random letters and the sent name reduced to a safe base name.

const crypto = require('crypto');
const fs = require('fs');
const path = require('path');
const { HttpError } = require('./guard');

// The largest file the device takes for each kind of import, in bytes.
const LIMITS = {
  still: 39321600,
  lut: 2097152,
  edid: 32768,
  archive: 2152726528,
  preset: 16777216,
};

const UPLOAD_FOLDER = 'uploads';

// The last step of `name` with anything but letters, digits, ".", "-" and "_"
// replaced; never empty, never "." or "..", at most 100 characters.
function safeBaseName(name) {
  let text = String(name || '');
  try {
    text = decodeURIComponent(text);
  } catch (e) {
    /* kept as sent */
  }
  const last = text.split(/[\\/]/).pop();
  let base = last.replace(/[^A-Za-z0-9._-]/g, '_').replace(/^\.+/, '');
  if (base.length > 100) {
    const ext = path.extname(base).slice(0, 12);
    base = base.slice(0, 100 - ext.length) + ext;
  }
  return base === '' ? 'upload' : base;
}

// Streams the request body into <bundle>/uploads/<kind>/<fresh>_<name>;
// returns the stored path relative to the bundle.
function storeUpload(req, bundleDir, kind) {
  const limit = LIMITS[kind];
  if (limit === undefined) return Promise.reject(new HttpError(400, 'unknown upload kind'));
  const announced = req.headers['content-length'];
  if (announced !== undefined && Number(announced) > limit) {
    return Promise.reject(new HttpError(413, 'file too large for ' + kind));
  }
  const name = crypto.randomBytes(8).toString('hex') + '_' + safeBaseName(req.headers['x-file-name']);
  const relative = path.posix.join(UPLOAD_FOLDER, kind, name);
  const target = path.join(bundleDir, UPLOAD_FOLDER, kind, name);
  return new Promise((resolve, reject) => {
    fs.mkdirSync(path.dirname(target), { recursive: true });
    const out = fs.createWriteStream(target, { flags: 'wx', mode: 0o644 });
    let size = 0;
    let failed = false;
    const fail = (error) => {
      if (failed) return;
      failed = true;
      req.unpipe(out);
      req.pause();
      // The file may still be being opened: it is removed once closed.
      const remove = () => fs.rm(target, { force: true }, () => reject(error));
      if (out.closed) {
        remove();
      } else {
        out.once('close', remove);
        out.destroy();
      }
    };
    req.on('data', (chunk) => {
      size += chunk.length;
      if (size > limit) fail(new HttpError(413, 'file too large for ' + kind));
    });
    req.on('error', (e) => fail(new HttpError(400, e.message)));
    out.on('error', (e) => fail(new HttpError(500, 'cannot store the file: ' + e.code)));
    out.on('finish', () => { if (!failed) resolve(relative); });
    req.pipe(out);
  });
}

module.exports = { LIMITS, safeBaseName, storeUpload, UPLOAD_FOLDER };
