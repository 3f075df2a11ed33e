#!/usr/bin/env python3
"""Makes the files the Debian package adds to the programs, into OUT:

  icons/scalable/<name>.svg, icons/<n>x<n>/<name>.png  the launcher's mark (the
      logo without its words), drawn with rsvg-convert at the theme's sizes
  copyright    the machine-readable copyright, from the launcher's licence
  changelog.gz, man/<page>.1.gz   compressed without a time stamp

  package_files.py NAME VERSION LOGO LICENCE CHANGELOG OUT MANPAGE...
"""
import gzip
import re
import subprocess
import sys
import xml.etree.ElementTree as ET
from pathlib import Path

SVG = "http://www.w3.org/2000/svg"
# The sizes of the hicolor theme's fixed-size application folders.
ICON_SIZES = (16, 22, 24, 32, 48, 64, 128, 256, 512)


def fail(message):
    sys.exit("package_files: " + message)


def mark_svg(logo):
    """The logo's drawing without its text, cropped to its first rectangle."""
    ET.register_namespace("", SVG)
    root = ET.parse(logo).getroot()
    shapes = [e for e in root if e.tag != "{%s}text" % SVG]
    frame = next((e for e in shapes if e.tag == "{%s}rect" % SVG), None)
    if frame is None:
        fail(logo + ": no rectangle to crop the mark to")
    box = [frame.get(k) for k in ("x", "y", "width", "height")]
    icon = ET.Element("{%s}svg" % SVG, {"width": box[2], "height": box[3], "viewBox": " ".join(box)})
    icon.text = "\n"
    for shape in shapes:
        shape.tail = "\n"
    icon.extend(shapes)
    return ET.tostring(icon, encoding="unicode") + "\n"


def write_gzip(data, target):
    target.parent.mkdir(parents=True, exist_ok=True)
    with open(target, "wb") as raw:
        with gzip.GzipFile(filename="", mode="wb", compresslevel=9, fileobj=raw, mtime=0) as packed:
            packed.write(data)


def manual_page(page, name, version):
    """The page with the package's version in its title line."""
    text = Path(page).read_text(encoding="utf-8")
    title, _, rest = text.partition("\n")
    fields = re.findall(r'"[^"]*"|\S+', title)
    if len(fields) < 5 or fields[0] != ".TH":
        fail(page + ": the first line is not a .TH line with a source field")
    fields[4] = f'"{name} {version}"'
    return (" ".join(fields) + "\n" + rest).encode("utf-8")


def copyright_text(name, licence, years):
    lines = Path(licence).read_text(encoding="utf-8").rstrip().splitlines()
    holders = [l[len("Copyright "):].strip() for l in lines if l.startswith("Copyright ")]
    if not holders:
        fail(licence + ": no line starting with 'Copyright '")
    holder = re.sub(r"\.?\s*All rights reserved\.?$", "", holders[0]).rstrip(".")
    title = lines[0].strip()
    short = re.sub(r"[^A-Za-z0-9]+", "-", title.split(" - ")[0]).strip("-") + "-Licence"
    body = "\n".join(" " + l if l.strip() else " ." for l in lines)
    return (
        "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"
        f"Upstream-Name: {name}\n\n"
        "Files: *\n"
        f"Copyright: {years} {holder}\n"
        f"License: {short}\n\n"
        f"License: {short}\n{body}\n"
    )


def changelog_version(changelog, name):
    first = Path(changelog).read_text(encoding="utf-8").splitlines()[0]
    match = re.match(r"(\S+) \(([^)]+)\) ", first)
    if not match or match.group(1) != name:
        fail(f"{changelog}: the first line is not an entry of {name}")
    return match.group(2)


def changelog_years(changelog):
    """The years of the releases, as a copyright notice gives them."""
    text = Path(changelog).read_text(encoding="utf-8")
    years = sorted({int(y) for y in re.findall(r"^ -- .*?, \d+ \w+ (\d{4}) ", text, re.M)})
    if not years:
        fail(changelog + ": no dated entry")
    return str(years[0]) if len(years) == 1 else f"{years[0]}-{years[-1]}"


def main(argv):
    if len(argv) < 7:
        fail("usage: package_files.py NAME VERSION LOGO LICENCE CHANGELOG OUT MANPAGE...")
    name, version, logo, licence, changelog, out = argv[1:7]
    pages = argv[7:]
    out = Path(out)
    newest = changelog_version(changelog, name)
    if newest != version:
        fail(f"{changelog} ends at {newest}, the programs are {version}: add the entry of {version}")

    scalable = out / "icons" / "scalable" / (name + ".svg")
    scalable.parent.mkdir(parents=True, exist_ok=True)
    scalable.write_text(mark_svg(logo), encoding="utf-8")
    for size in ICON_SIZES:
        png = out / "icons" / f"{size}x{size}" / (name + ".png")
        png.parent.mkdir(parents=True, exist_ok=True)
        subprocess.run(["rsvg-convert", "-w", str(size), "-h", str(size), "-o", str(png), str(scalable)],
                       check=True)

    (out / "copyright").write_text(copyright_text(name, licence, changelog_years(changelog)), encoding="utf-8")
    write_gzip(Path(changelog).read_bytes(), out / "changelog.gz")
    for page in pages:
        write_gzip(manual_page(page, name, version), out / "man" / (Path(page).name + ".gz"))


if __name__ == "__main__":
    main(sys.argv)
