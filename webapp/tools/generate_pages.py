#!/usr/bin/env python3
"""Writes the document (index.html) with the navigation in it: each page's
link, in the pages' order, with its label, its place, the files its
first visit fetches and the reads it makes first, read from its page.js.
The navigation is whole as soon as the document came, and app/boot.js
asks for the files of the page the address names at once, beside the
frame's, and for its first reads in one request (on a slow link each
round of imports is a round trip, and the reads waited for them all).

Usage: generate_pages.py <src/pages folder> <src/index.html> <out index.html>

A page.js names its label and place as operatorPage('Label', 10, ...) or
as `title: 'Label'` and `order: 10` of the object it exports; a page.js
that does neither fails the build, as does a document without its empty
navigation. Its own module and what it uses are the arguments of its
pageModule(import.meta.url, './own.js', [...]) (tests/webapp/pages.test.js
checks that list against the imports); its first reads, the paths of its
`export const FIRST_READS = [...]` ("{rest}" for the rest of the address).
Standard library only.
"""

import html
import os
import posixpath
import re
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir, os.pardir, "catalogue"))
from tables import write_text  # noqa: E402

OPERATOR = re.compile(r"operatorPage\(\s*'((?:[^'\\]|\\.)+)'\s*,\s*(\d+)\s*,")
TITLE = re.compile(r"^\s*title:\s*'((?:[^'\\]|\\.)+)',\s*$", re.M)
ORDER = re.compile(r"^\s*order:\s*(\d+),\s*$", re.M)
MODULE = re.compile(r"pageModule\(import\.meta\.url, '([^']+)'(?:,\s*\[([^\]]*)\])?\)")
READS = re.compile(r"^export const FIRST_READS = \[([^\]]*)\];", re.M)
NAV = '<nav id="frame-nav"></nav>'
# The style sheet of the pages made with operatorPage (app/define.js adds it).
OPERATOR_STYLE = "app/operator.css"
# The tree's root: a page's first reads name the paths after it.
ROOT = "DeviceObject"


def entry(page, text):
    found = OPERATOR.search(text)
    if found:
        title, order = found.group(1), int(found.group(2))
    else:
        t, o = TITLE.search(text), ORDER.search(text)
        if not (t and o):
            raise ValueError("pages/%s/page.js names no label and place of its own" % page)
        title, order = t.group(1), int(o.group(1))
    folder = "pages/" + page
    files = [folder + "/page.js"]
    for own, uses in MODULE.findall(text):
        files.append(posixpath.normpath(posixpath.join(folder, own)))
        files += [posixpath.normpath(posixpath.join(folder, u)) for u in re.findall(r"'([^']+)'", uses)]
    if found:
        files.append(OPERATOR_STYLE)
    reads = READS.search(text)
    paths = [ROOT + "/" + p for p in re.findall(r"'([^'\s]+)'", reads.group(1))] if reads else []
    return {"id": page, "title": title.replace("\\'", "'"), "order": order, "files": list(dict.fromkeys(files)), "reads": paths}


def link(page):
    reads = ' data-reads="%s"' % html.escape(" ".join(page["reads"])) if page["reads"] else ""
    return '<a href="#/%s" data-page="%s" data-order="%d" data-files="%s"%s>%s</a>' % (
        page["id"], page["id"], page["order"], html.escape(" ".join(page["files"])), reads, html.escape(page["title"]))


def main(argv):
    if len(argv) != 4:
        sys.stderr.write(__doc__)
        return 2
    folder, source, out = argv[1:]
    pages = []
    for page in sorted(os.listdir(folder)):
        module = os.path.join(folder, page, "page.js")
        if os.path.isfile(module):
            with open(module, encoding="utf-8") as f:
                pages.append(entry(page, f.read()))
    pages.sort(key=lambda p: (p["order"], p["id"]))
    with open(source, encoding="utf-8") as f:
        document = f.read()
    if document.count(NAV) != 1:
        raise ValueError("%s has no %s" % (source, NAV))
    nav = '<nav id="frame-nav">\n' + "".join("    %s\n" % link(p) for p in pages) + "  </nav>"
    write_text(out, document.replace(NAV, nav))
    return 0


if __name__ == "__main__":
    try:
        sys.exit(main(sys.argv))
    except ValueError as e:
        sys.stderr.write("generate_pages: %s\n" % e)
        sys.exit(1)
