// The pages' files as a browser on a slow link fetches them: every module
// the frame reaches by its imports is asked for at once by index.html (one
// round trip, not one a step of the imports: on Slow 3G a step costs 2 s).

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
  const [, entry] = /<script type="module" src="([^"]+)"><\/script>/.exec(html) || [];
  assert.strictEqual(entry, 'app/frame.js');
  const needed = [...reached(entry)].filter((f) => f !== entry).sort();
  assert.deepStrictEqual([...asked].sort(), needed);
});
