#!/usr/bin/env python3
"""Checks that every SVG under a folder stays inside what the game's renderer (nanosvg) draws.

Usage: python3 tools/art/check_svg.py [DIR]      (DIR defaults to the repo's assets/Sprites)

Each file must be well-formed XML with a viewBox, and use only the elements and attributes listed
below; anything else (text, filters, masks, clip paths, patterns, CSS, <use>, images) is reported.
Every url(#id) must name a gradient defined in the same file. Exits 1 if any file fails.
"""

import os
import re
import sys
import xml.etree.ElementTree as ET

NS = "{http://www.w3.org/2000/svg}"
ELEMENTS = {"svg", "g", "defs", "path", "rect", "circle", "ellipse", "line", "polyline", "polygon",
            "linearGradient", "radialGradient", "stop"}
ATTRS = {"xmlns", "width", "height", "viewBox", "id", "d", "x", "y", "rx", "ry", "cx", "cy", "r", "fx", "fy",
         "x1", "y1", "x2", "y2", "points", "fill", "stroke", "stroke-width", "stroke-linecap", "stroke-linejoin",
         "fill-opacity", "stroke-opacity", "opacity", "transform", "offset", "stop-color", "stop-opacity",
         "gradientUnits", "gradientTransform"}
COLOUR = re.compile(r"^(none|#[0-9a-fA-F]{3}|#[0-9a-fA-F]{6}|url\(#[A-Za-z0-9_]+\))$")


def check(fn):
    errors = []
    try:
        root = ET.parse(fn).getroot()
    except ET.ParseError as e:
        return [f"not well-formed: {e}"]
    if root.tag != NS + "svg" or "viewBox" not in root.attrib:
        errors.append("root is not an <svg> with a viewBox")
    ids = {e.get("id") for e in root.iter() if e.get("id")}
    for e in root.iter():
        tag = e.tag.replace(NS, "")
        if tag not in ELEMENTS:
            errors.append(f"unsupported element <{tag}>")
        for k, v in e.attrib.items():
            if k not in ATTRS:
                errors.append(f"unsupported attribute {k} on <{tag}>")
            if k in ("fill", "stroke", "stop-color") and not COLOUR.match(v):
                errors.append(f"colour {k}={v!r} on <{tag}> is not #rgb, #rrggbb, none or url(#id)")
            for ref in re.findall(r"url\(#([^)]+)\)", v):
                if ref not in ids:
                    errors.append(f"url(#{ref}) is not defined in this file")
    return errors


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    top = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "..", "assets", "Sprites")
    bad = 0
    count = 0
    for dirpath, _, files in sorted(os.walk(top)):
        for name in sorted(files):
            if not name.endswith(".svg"):
                continue
            count += 1
            fn = os.path.join(dirpath, name)
            for err in check(fn):
                bad += 1
                print(f"{os.path.relpath(fn, top)}: {err}")
    print(f"checked {count} SVG files, {bad} problems")
    sys.exit(1 if bad else 0)


if __name__ == "__main__":
    main()
