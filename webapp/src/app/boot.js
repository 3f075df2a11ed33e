// The first module the document runs, before the frame's code has come: it
// asks for the files of the page the address names (the navigation's first
// without one), as its link lists them, beside the frame's own. On a slow
// link a page's module, its imports and its style sheet would otherwise
// wait for the frame to run, then for each other: a round trip each.
// No imports: it runs as soon as it came.

const nav = document.getElementById('frame-nav');
const [first] = location.hash.replace(/^#\/?/, '').split('/');
let id = '';
try {
  id = decodeURIComponent(first || '');
} catch {
  /* no page of the list */
}
const links = nav ? [...nav.querySelectorAll('a[data-page]')] : [];
const link = /** @type {HTMLElement | undefined} */ (links.find((a) => /** @type {HTMLElement} */ (a).dataset.page === id) || links[0]);
for (const file of link ? (link.dataset.files || '').split(' ').filter(Boolean) : []) {
  const href = new URL(file, document.baseURI).href;
  const style = file.endsWith('.css');
  // Asked once: the page's own way of asking (define.js) finds these.
  if (document.querySelector(`link[href="${href}"]`)) continue;
  const asked = document.createElement('link');
  asked.rel = style ? 'stylesheet' : 'modulepreload';
  asked.href = href;
  document.head.append(asked);
}
