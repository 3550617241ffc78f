#!/usr/bin/env python3
"""Lays generated SVGs out on one sheet for a visual check (needs rsvg-convert from librsvg2-bin).

Usage: python3 tools/art/contact_sheet.py OUT.png CELL_PX FILE.svg [FILE.svg ...]

Each file is inlined into a nested <svg> cell (its ids prefixed so gradients do not clash) on a light
checkerboard, so transparency and the edges of each image show. The sheet is for looking at only; it
is never committed.
"""

import math
import re
import subprocess
import sys


def inline(svg_text, prefix, x, y, size):
    m = re.search(r'viewBox="([^"]+)"', svg_text)
    vb = m.group(1)
    body = svg_text[svg_text.index(">", svg_text.index("<svg")) + 1: svg_text.rindex("</svg>")]
    body = re.sub(r'id="([^"]+)"', lambda mm: f'id="{prefix}{mm.group(1)}"', body)
    body = re.sub(r'url\(#([^)]+)\)', lambda mm: f'url(#{prefix}{mm.group(1)})', body)
    return (f'<svg x="{x}" y="{y}" width="{size}" height="{size}" viewBox="{vb}" '
            f'preserveAspectRatio="xMidYMid meet">{body}</svg>')


def main():
    out, cell, files = sys.argv[1], int(sys.argv[2]), sys.argv[3:]
    cols = min(len(files), max(1, int(math.ceil(math.sqrt(len(files) * 1.6)))))
    rows = int(math.ceil(len(files) / cols))
    pad = 6
    w, h = cols * (cell + pad) + pad, rows * (cell + pad) + pad
    parts = [f'<rect width="{w}" height="{h}" fill="#8a8a8a"/>']
    for i, fn in enumerate(files):
        x = pad + (i % cols) * (cell + pad)
        y = pad + (i // cols) * (cell + pad)
        parts.append(f'<rect x="{x}" y="{y}" width="{cell}" height="{cell}" fill="#f4f4f4"/>')
        with open(fn, encoding="utf-8") as fh:
            parts.append(inline(fh.read(), f"c{i}_", x, y, cell))
    sheet = (f'<svg xmlns="http://www.w3.org/2000/svg" width="{w}" height="{h}" '
             f'viewBox="0 0 {w} {h}">' + "".join(parts) + "</svg>")
    tmp = out + ".svg"
    with open(tmp, "w", encoding="utf-8") as fh:
        fh.write(sheet)
    subprocess.run(["rsvg-convert", "-o", out, tmp], check=True)


if __name__ == "__main__":
    main()
