#!/usr/bin/env python3
"""Writes the page list the frame reads first: each page's id, its
navigation label and its place, read from its page.js, so that the whole
navigation is drawn before any page's code came.

Usage: generate_pages.py <src/pages folder> <out pages/index.json>

A page.js names its label and place as operatorPage('Label', 10, ...) or
as `title: 'Label'` and `order: 10` of the object it exports; a page.js
that does neither fails the build. Standard library only.
"""

import json
import os
import re
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir, os.pardir, "catalogue"))
from tables import write_text  # noqa: E402

OPERATOR = re.compile(r"operatorPage\(\s*'((?:[^'\\]|\\.)+)'\s*,\s*(\d+)\s*,")
TITLE = re.compile(r"^\s*title:\s*'((?:[^'\\]|\\.)+)',\s*$", re.M)
ORDER = re.compile(r"^\s*order:\s*(\d+),\s*$", re.M)


def entry(page, text):
    found = OPERATOR.search(text)
    if found:
        return {"id": page, "title": found.group(1), "order": int(found.group(2))}
    title, order = TITLE.search(text), ORDER.search(text)
    if title and order:
        return {"id": page, "title": title.group(1), "order": int(order.group(1))}
    raise ValueError("pages/%s/page.js names no label and place of its own" % page)


def main(argv):
    if len(argv) != 3:
        sys.stderr.write(__doc__)
        return 2
    folder, out = argv[1], argv[2]
    pages = []
    for page in sorted(os.listdir(folder)):
        module = os.path.join(folder, page, "page.js")
        if os.path.isfile(module):
            with open(module, encoding="utf-8") as f:
                pages.append(entry(page, f.read()))
    write_text(out, json.dumps(pages, indent=1) + "\n")
    return 0


if __name__ == "__main__":
    try:
        sys.exit(main(sys.argv))
    except ValueError as e:
        sys.stderr.write("generate_pages: %s\n" % e)
        sys.exit(1)
