#!/usr/bin/env python3
"""Checks the boxes homes.json gives (needs rsvg-convert): every living piece of every home draws
only inside its own box, and every home's key props lie inside their boxes, between the display
plate and the button row.

Usage: python3 tools/art/check_life.py [-v]      (-v: every piece's box and where it draws)

Each piece's frames, and each home's props, are drawn on the whole canvas, unclipped, at half size; an
opaque pixel more than a pixel outside the boxes is reported (the game would cut a piece off there,
and a prop outside its box could hide under the button row). Exits 1 if any is found.
"""
import os
import re
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import homes  # noqa: E402
from outline import readpng  # noqa: E402
from svgkit import group, svg_doc  # noqa: E402

SCALE = 0.5


def outside(png, boxes, seen):
    """Opaque pixels outside every box of `boxes` (x, y, w, h); `seen` (x0, y0, x1, y1 in canvas
    units) grows to hold every opaque pixel."""
    w, h, rows = readpng(png)
    scaled = [tuple(v * SCALE for v in b) for b in boxes]
    n = 0
    for yy, r in enumerate(rows):
        for xx in range(w):
            if r[xx * 4 + 3] > 24:
                seen[0], seen[1] = min(seen[0], xx / SCALE), min(seen[1], yy / SCALE)
                seen[2], seen[3] = max(seen[2], (xx + 1) / SCALE), max(seen[3], (yy + 1) / SCALE)
                if not any(x - 1 <= xx < x + bw + 1 and y - 1 <= yy < y + bh + 1 for x, y, bw, bh in scaled):
                    n += 1
    return n


def render(tmp, elements, defs=()):
    svg, png = os.path.join(tmp, "p.svg"), os.path.join(tmp, "p.png")
    with open(svg, "w", encoding="utf-8") as fh:
        fh.write(svg_doc(homes.W, homes.H, group(elements), list(defs)))
    subprocess.run(["rsvg-convert", "-z", str(SCALE), "-o", png, svg], check=True)
    return png


def main():
    bad = 0
    all_homes = list(homes.HOMES) + [homes.variant(s) for s in homes.VARIANTS]
    with tempfile.TemporaryDirectory() as tmp:
        for h in all_homes:
            seen = [homes.W, homes.H, 0, 0]
            # (the props' gradients belong to the still picture: only where they are drawn matters here)
            art = [re.sub(r"url\(#[^)]+\)", "#888888", e) for e in h.prop_art()]
            boxes = [(x0, y0, x1 - x0, y1 - y0) for x0, y0, x1, y1 in h.props.values()]
            for name, (x0, y0, x1, y1) in h.props.items():
                if y0 < homes.HUD_BOTTOM or y1 > homes.BUTTONS_TOP:
                    bad += 1
                    print(f"{h.name}: its {name} ({y0}..{y1}) is not between the display plate and the buttons")
            n = outside(render(tmp, art), boxes, seen)
            if n:
                bad += 1
                print(f"{h.name}: {n} pixels of its props outside their boxes; drawn within "
                      f"{[int(v) for v in seen]}")
            for p in h.pieces():
                worst, seen = 0, [homes.W, homes.H, 0, 0]
                for k in range(0, p.frames, max(1, p.frames // 10)):
                    worst = max(worst, outside(render(tmp, p.draw(k / p.frames), p.defs), [p.box], seen))
                x0, y0 = max(0, int(seen[0]) - 2), max(0, int(seen[1]) - 2)
                x1, y1 = min(homes.W, int(seen[2]) + 2), min(homes.H, int(seen[3]) + 2)
                if "-v" in sys.argv:
                    print(f"{h.name}/{p.name}: box {p.box}, drawn within {(x0, y0, x1 - x0, y1 - y0)}")
                if worst:
                    bad += 1
                    x0, y0 = max(0, int(seen[0]) - 2), max(0, int(seen[1]) - 2)
                    x1, y1 = min(homes.W, int(seen[2]) + 2), min(homes.H, int(seen[3]) + 2)
                    print(f"{h.name}/{p.name}: {worst} pixels outside its box {p.box}; drawn within "
                          f"{(x0, y0, x1 - x0, y1 - y0)}")
    print("every piece and prop inside its box" if not bad else f"{bad} homes or pieces fail")
    sys.exit(1 if bad else 0)


if __name__ == "__main__":
    main()
