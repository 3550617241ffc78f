#!/usr/bin/env python3
"""The pet's committed art, drawn with rsvg-convert, against what a player should see of it:
- the poses a player watches most (walking, eating, sleeping, the two reactions to a tap) have enough
  frames to move smoothly, and walking plays at least 8 a second;
- it squashes and stretches: its outline's height changes from frame to frame while it walks and hops;
- its hunger shows in its body, not only in the thought bubble: inside the body's box (which the bubble
  stays out of) a hungry pet covers less than a content one, and a weak one less again.

Usage: python3 tests/tools/pet_art_test.py [SPRITES_DIR]   (default: the repo's assets/Sprites)
Exits 77 (skipped) without rsvg-convert.
"""
import json
import os
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, os.path.join(ROOT, "tools", "art"))
from outline import readpng  # noqa: E402

SIZE = 128  # pixels the pet's square art is drawn at


def mask(svg, tmp):
    png = os.path.join(tmp, "pet.png")
    subprocess.run(["rsvg-convert", "-w", str(SIZE), "-h", str(SIZE), "-o", png, svg], check=True)
    _, _, rows = readpng(png)
    return [[r[x * 4 + 3] > 128 for x in range(SIZE)] for r in rows]


def height(m):
    ys = [y for y, row in enumerate(m) if any(row)]
    return ys[-1] - ys[0] + 1


def covered(m, box, view):
    x0, y0, x1, y1 = (round(v * SIZE / view) for v in box)
    return sum(m[y][x] for y in range(y0, y1) for x in range(x0, x1))


def main():
    sprites = sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "assets", "Sprites")
    if not shutil.which("rsvg-convert"):
        print("SKIPPED: rsvg-convert is not installed (apt-get install librsvg2-bin)")
        return 77
    pet = os.path.join(sprites, "Pet")
    with open(os.path.join(pet, "pet.json"), encoding="utf-8") as fh:
        meta = json.load(fh)
    anims, view = meta["animations"], meta["viewBox"]
    failures = []

    def check(ok, what):
        print(("ok   " if ok else "FAIL ") + what)
        if not ok:
            failures.append(what)

    for name, least in {"Walk": 8, "Eat": 6, "Sleep": 6, "Amae": 6, "Hikkomi": 6}.items():
        check(anims[name]["frames"] >= least, f"{name}: {anims[name]['frames']} frames (at least {least})")
    check(anims["Walk"]["fps"] >= 8, f"Walk plays at {anims['Walk']['fps']} frames a second (at least 8)")

    with tempfile.TemporaryDirectory() as tmp:
        for name in ("Walk", "Amae"):
            hs = [height(mask(os.path.join(pet, name, f"{k}.svg"), tmp)) for k in range(anims[name]["frames"])]
            check(max(hs) >= min(hs) * 1.05, f"{name} squashes and stretches: outline heights {hs}")
        # The waiting pose's body box, in the art's units (art without one: the same box).
        body = meta.get("body", [32, 52, 244, 218])
        area = {}
        for mood in ("content", "hungry", "weak"):
            folder = pet if mood == "content" else os.path.join(pet, mood)
            area[mood] = covered(mask(os.path.join(folder, "Wait", "0.svg"), tmp), body, view)
        check(area["hungry"] <= area["content"] * 0.95,
              f"hungry body covers {area['hungry']} px, content {area['content']} (at most 95%)")
        check(area["weak"] <= area["hungry"] * 0.97,
              f"weak body covers {area['weak']} px, hungry {area['hungry']} (at most 97%)")
    if failures:
        print(f"{len(failures)} checks failed")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
