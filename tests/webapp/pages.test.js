// The pages' files as a browser on a slow link fetches them: every module
// the frame reaches by its imports is asked for at once by index.html, and
// every module a page's own module reaches (and the frame does not) is
// named where the page asks for it, to be asked for beside it (one round
// trip, not one a step of the imports: on Slow 3G a step costs 2 s).

import test from 'node:test';
import assert from 'node:assert';
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const src = path.join(path.dirname(fileURLToPath(import.meta.url)), '..', '..', 'webapp', 'src');

/**
 * The modules `file` (relative to src/) reaches by its static imports, itself included.
 * @param {string} file
 * @param {Set<string>} [seen]
 */
function reached(file, seen = new Set()) {
  if (seen.has(file)) return seen;
  seen.add(file);
  const text = fs.readFileSync(path.join(src, file), 'utf8');
  for (const [, spec] of text.matchAll(/^import\s[^'"]*?from\s+'([^']+)';?$|^import\s+'([^']+)';?$/gm)) {
    if (spec && spec.startsWith('.')) reached(path.posix.join(path.posix.dirname(file), spec), seen);
  }
  return seen;
}

test('index.html asks for every module the frame imports at once', () => {
  const html = fs.readFileSync(path.join(src, 'index.html'), 'utf8');
  const asked = new Set([...html.matchAll(/<link rel="modulepreload" href="([^"]+)">/g)].map((m) => m[1]));
  const scripts = [...html.matchAll(/<script type="module" src="([^"]+)"><\/script>/g)].map((m) => m[1]);
  // The first page's files asked for by a module that imports nothing (it
  // runs as soon as it came), then the frame.
  assert.deepStrictEqual(scripts, ['app/boot.js', 'app/frame.js']);
  assert.deepStrictEqual([...reached('app/boot.js')], ['app/boot.js']);
  const entry = 'app/frame.js';
  // The device module takes the first reads boot.js asked for: its import is the document's script.
  const needed = [...reached(entry)].filter((f) => !scripts.includes(f)).sort();
  assert.deepStrictEqual([...asked].sort(), needed);
});

test('each page names the modules its own module uses, to be asked for beside it', () => {
  const frame = reached('app/frame.js');
  const pages = fs.readdirSync(path.join(src, 'pages')).filter((d) => fs.existsSync(path.join(src, 'pages', d, 'page.js')));
  let asked = 0;
  for (const page of pages) {
    const dir = `pages/${page}`;
    const entry = `${dir}/page.js`;
    const text = fs.readFileSync(path.join(src, entry), 'utf8');
    const loaded = new Set([...frame, ...reached(entry)]);
    for (const [, specifier, list] of text.matchAll(/pageModule\(import\.meta\.url, '([^']+)'(?:,\s*\[([^\]]*)\])?\)/g)) {
      asked += 1;
      const own = path.posix.join(dir, specifier);
      const named = [...(list || '').matchAll(/'([^']+)'/g)].map((m) => path.posix.join(dir, m[1])).sort();
      const needed = [...reached(own)].filter((f) => f !== own && !loaded.has(f)).sort();
      assert.deepStrictEqual(named, needed, `${entry}: ${specifier}`);
    }
  }
  assert.ok(asked >= pages.length - 1, 'every page but one reads its own module');
});
