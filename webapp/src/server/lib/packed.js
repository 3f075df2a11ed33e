// The compressed forms of the device's large answers. A form is made once
// for an item's bytes and served to every read of it that brings the same
// bytes (the device answers each read anew: equal bytes are the same
// state), as nginx serves a static answer compressed once. Everything it
// makes is counted in the answers' room: the compressor's state and what it
// writes in the read's own room (PACK_STATE, taken with the read's, so that a
// read that would pass the room waits for it), the form and the bytes it was
// made of while they are kept (room.keep: dropped when a read needs the
// room, or when the item's bytes change). The compressor's window is bounded.

import zlib from 'node:zlib';

/**
 * @typedef {import('./answerroom.js').AnswerRoom} AnswerRoom
 * @typedef {import('./answerroom.js').Share} Share
 * @typedef {import('./answerroom.js').Kept} Kept
 * @typedef {'br' | 'gzip'} Encoding
 * @typedef {object} Forms an item's bytes and the forms made of them
 * @property {Buffer} raw
 * @property {Map<Encoding, Promise<Buffer>>} forms
 * @property {Kept} kept
 */

// The device's answers in brotli at its fastest: the largest subtree
// (10.9 MiB) in 51 KB and 2 ms with a window of 1 MiB (49 KB with 4 MiB),
// where gzip's fastest made 363 KB in 8 ms.
const JSON_QUALITY = 1;
const BROTLI_WINDOW = 20;
// What a compressor holds while it works, at most: its window and tables,
// and the parts it has written before they are joined.
const PACK_STATE = 2 << 20;
// Items whose forms are kept at most (their bytes are the room's).
const KEPT_ITEMS = 8;

/**
 * Compresses `parts` (one text in turn, never joined) in `encoding`.
 * @param {Buffer[]} parts
 * @param {Encoding} encoding
 * @returns {Promise<Buffer>}
 */
function pack(parts, encoding) {
  const size = parts.reduce((sum, part) => sum + part.length, 0);
  const stream = encoding === 'br'
    ? zlib.createBrotliCompress({ params: { [zlib.constants.BROTLI_PARAM_QUALITY]: JSON_QUALITY,
      [zlib.constants.BROTLI_PARAM_LGWIN]: BROTLI_WINDOW, [zlib.constants.BROTLI_PARAM_SIZE_HINT]: size } })
    : zlib.createGzip({ level: 1 });
  return new Promise((resolve, reject) => {
    /** @type {Buffer[]} */
    const out = [];
    stream.on('data', (chunk) => out.push(chunk));
    stream.on('error', reject);
    stream.on('end', () => resolve(out.length === 1 ? out[0] : Buffer.concat(out)));
    for (const part of parts) stream.write(part);
    stream.end();
  });
}

class Packer {
  /** @param {AnswerRoom} room */
  constructor(room) {
    this.room = room;
    /** @type {Map<string, Forms>} item -> its last bytes and their forms, the oldest first */
    this.items = new Map();
    // Forms made, reads served a form made before, items whose bytes changed, forms dropped for the room.
    this.counts = { made: 0, reused: 0, changed: 0, dropped: 0 };
  }

  /**
   * The form of a read's `parts` in `encoding`: the compressor's state
   * counted in `share` while it works (null: in the read's room already).
   * @param {Buffer[]} parts
   * @param {Encoding} encoding
   * @param {Share | null} share
   */
  once(parts, encoding, share) {
    if (share) share.add(PACK_STATE);
    this.counts.made += 1;
    return pack(parts, encoding);
  }

  /**
   * The form of `item`'s answer `bytes` in `encoding`, made once while the
   * item's bytes stay the same (its compressor's state is in the read's room).
   * @param {string} item
   * @param {Buffer} bytes
   * @param {Encoding} encoding
   * @returns {Promise<Buffer>}
   */
  form(item, bytes, encoding) {
    let forms = this.items.get(item);
    if (forms && forms.raw !== bytes && !forms.raw.equals(bytes)) {
      this.counts.changed += 1;
      this.forget(item, forms);
      forms = undefined;
    }
    if (!forms) {
      if (this.items.size >= KEPT_ITEMS) {
        const [oldest, its] = /** @type {[string, Forms]} */ (this.items.entries().next().value);
        this.forget(oldest, its);
      }
      const made = /** @type {Forms} */ ({ raw: bytes, forms: new Map() });
      made.kept = this.room.keep(bytes.length, () => {
        this.counts.dropped += 1;
        if (this.items.get(item) === made) this.items.delete(item);
      });
      forms = made;
      this.items.set(item, forms);
    }
    const found = forms.forms.get(encoding);
    if (found) {
      this.counts.reused += 1;
      return found;
    }
    const its = forms;
    const making = this.once([bytes], encoding, null);
    its.forms.set(encoding, making);
    making.then((packed) => its.kept.add(packed.length), () => this.forget(item, its));
    return making;
  }

  /**
   * @param {string} item
   * @param {Forms} forms
   */
  forget(item, forms) {
    if (this.items.get(item) === forms) this.items.delete(item);
    forms.kept.give();
  }

  stats() {
    return { ...this.counts, items: this.items.size };
  }
}

export { Packer, pack, PACK_STATE, JSON_QUALITY };
