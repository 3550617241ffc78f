#!/usr/bin/env python3
"""Writes the desktop icons into packaging/icons/hicolor: the app icon as SVG and as PNG at the usual sizes.

Usage: python3 tools/art/gen_icons.py [--out DIR]     (DIR defaults to the repo's packaging/icons/hicolor)

The SVG is the same drawing as assets/Sprites/icon.svg (scenes.app_icon). The PNGs are rendered from
it with rsvg-convert (Debian package librsvg2-bin), since menus and docks that do not read SVG ask for
fixed sizes. Deterministic: running it twice gives byte-identical files.
"""

import argparse
import os
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import scenes  # noqa: E402
from svgkit import write  # noqa: E402

ICON_NAME = "com.hoglet.Hoglet"
PNG_SIZES = (16, 22, 24, 32, 48, 64, 128, 256, 512)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--out", default=os.path.normpath(os.path.join(here, "..", "..", "packaging", "icons", "hicolor")))
    args = ap.parse_args()
    svg = write(args.out, f"scalable/apps/{ICON_NAME}.svg", scenes.app_icon())
    files = [svg]
    for size in PNG_SIZES:
        rel = f"{size}x{size}/apps/{ICON_NAME}.png"
        os.makedirs(os.path.dirname(os.path.join(args.out, rel)), exist_ok=True)
        subprocess.run(["rsvg-convert", "--width", str(size), "--height", str(size), "--output",
                        os.path.join(args.out, rel), os.path.join(args.out, svg)], check=True)
        files.append(rel)
    print(f"wrote {len(files)} files under {args.out}")


if __name__ == "__main__":
    main()
