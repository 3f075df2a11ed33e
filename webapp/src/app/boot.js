// The first module the document runs, before the frame's code has come: it
// asks for the files of the page the address names (the navigation's first
// without one), as its link lists them, beside the frame's own, and for the
// page's first reads in one request (its link lists them too: "{rest}" is
// the rest of the address, a screen's name). On a slow link a page's
// module, its imports and its style sheet would otherwise wait for the frame
// to run, then for each other, and its reads for all of them: a round trip
// each. app/device.js takes the reads' answers (firstReads) when the page
// asks for them, and the schema's (firstSchema). No imports: it runs as
// soon as it came.

/**
 * The first reads asked: their paths and the web server's answer, one
 * {status, frame} a path in their order (null when it failed).
 * @typedef {{ paths: string[], answer: Promise<{ status: number, frame: any }[] | null> }} FirstReads
 */

/** @type {FirstReads | null} */
let asked = null;
// The nodes the header shows (the device's model, version, ready state; a
// restart or a load as it goes), asked with every page's first reads: the
// header is filled as the page is, not one round trip after it.
export const HEADER_READS = ['DeviceObject/system/@props', 'DeviceObject/system/version', 'DeviceObject/system/shutdown',
  'DeviceObject/system/configuration/backup/import/apply/status/@props'];
/** @type {Promise<any> | null} the schema's answer (null when it failed) */
let schemaAsked = null;

function boot() {
  // Every page reads the schema: asked at once, without credentials, on
  // connections apart from the six the document's files share.
  schemaAsked = fetch(new URL('api/schema', document.baseURI).href, { credentials: 'omit' })
    .then((res) => (res.ok ? res.json() : null)).catch(() => null);
  const nav = document.getElementById('frame-nav');
  const [first, ...rest] = location.hash.replace(/^#\/?/, '').split('/');
  let id = '';
  let more = '';
  try {
    id = decodeURIComponent(first || '');
    more = decodeURIComponent(rest.join('/'));
  } catch {
    /* no page of the list */
  }
  const links = nav ? [...nav.querySelectorAll('a[data-page]')] : [];
  const link = /** @type {HTMLElement | undefined} */ (links.find((a) => /** @type {HTMLElement} */ (a).dataset.page === id) || links[0]);
  if (!link) return;
  for (const file of (link.dataset.files || '').split(' ').filter(Boolean)) {
    const href = new URL(file, document.baseURI).href;
    const style = file.endsWith('.css');
    // Asked once: the page's own way of asking (define.js) finds these.
    if (document.querySelector(`link[href="${href}"]`)) continue;
    const preload = document.createElement('link');
    preload.rel = style ? 'stylesheet' : 'modulepreload';
    preload.href = href;
    document.head.append(preload);
  }
  // A path naming the rest only for a page the address names, with a rest that is a name.
  const named = link.dataset.page === id && /^[A-Za-z0-9_-]+$/.test(more) ? more : null;
  const paths = [...(link.dataset.reads || '').split(' ').filter(Boolean)
    .map((p) => (p.includes('{rest}') ? (named ? p.replace('{rest}', named) : null) : p))
    .filter((p) => p !== null), ...HEADER_READS];
  const query = paths.map((p) => 'path=' + encodeURIComponent(/** @type {string} */ (p))).join('&');
  asked = {
    paths: /** @type {string[]} */ (paths),
    answer: fetch(new URL('api/get?' + query, document.baseURI).href, { credentials: 'omit' }).then(async (res) => {
      const body = await res.json();
      // One path is answered as a read of it alone.
      if (paths.length === 1) return [{ status: res.status, frame: body }];
      return res.ok && Array.isArray(body) && body.length === paths.length ? body : null;
    }).catch(() => null),
  };
}

if (typeof document !== 'undefined') boot();

/**
 * The first reads this document asked, handed over once (null: none, or taken).
 * @returns {FirstReads | null}
 */
export function firstReads() {
  const reads = asked;
  asked = null;
  return reads;
}

/**
 * The schema this document asked, handed over once (null: none, or taken).
 * @returns {Promise<any> | null}
 */
export function firstSchema() {
  const schema = schemaAsked;
  schemaAsked = null;
  return schema;
}
