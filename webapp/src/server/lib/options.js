// The options draxim gives the web server, and its folders.

import path from 'node:path';
import { fileURLToPath } from 'node:url';

// "--NAME=<number>" arguments as {NAME: number}.
function parseArgs(argv) {
  const opts = {};
  for (const arg of argv) {
    const m = /^--([A-Z0-9_]+)=(\d{1,5})$/.exec(arg);
    if (m && Number(m[2]) < 65536) opts[m[1]] = Number(m[2]);
  }
  return opts;
}

// dist: the served pages (<session>/QV_APPS/webapp-bundle/dist); bundle: the
// folder /files/ and uploads use; session: where file links may lead.
function folders() {
  const distDir = fileURLToPath(new URL('../..', import.meta.url));
  const bundleDir = path.resolve(distDir, '..');
  const sessionDir = path.resolve(bundleDir, '..', '..');
  return { distDir, bundleDir, sessionDir };
}

export { parseArgs, folders };
