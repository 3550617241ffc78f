#!/usr/bin/env python3
"""Draws the contact sheet of the game's living art: every home level and its variations with the pet
drawn as the game draws it there (just moved in, and grown until it outgrows the home), a home's living
pieces, the pet's animations and hunger looks, the water from fresh to murky, and the moments (farewell,
away card, saved, reward, pouring, fresh water, the head-up display over a home). Needs rsvg-convert
(librsvg2-bin).

Usage: python3 tools/art/sheet.py [--sprites DIR] [--out FILE.png]
       (defaults: the repo's assets/Sprites and docs/img/contact_sheet.png)

Each cell is layered from the generated SVGs the way the game stacks them (a home's still picture and
its living pieces, its murk at the opacity the water quality gives, dirt, pet), with a caption
underneath; the pet's size in a home follows the game's rule (its body a share of the home's width that
grows from SHARE_NEW at scale 1 to SHARE_MAX when it has outgrown the home). The captions are for
this sheet only; the game's own art never holds text.
"""

import argparse
import json
import os
import random
import re
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

from contact_sheet import inline  # noqa: E402

CW = 180               # cell width for canvas-sized (540 x 960) pictures
CH = CW * 960 // 540   # 320
SQ = 150               # square cells (pet, small pictures)
PAD, CAP = 10, 22
MURK_MAX = 0.8         # the murk's opacity at 0 % water, as the game draws it
SHARE_NEW, SHARE_MAX, OUTGROWN = 0.22, 0.40, 6.5  # the pet's body width / the home's, as the game draws it


def body_share(scale):
    """The share of the home's inner width the pet's body is drawn at, for the simulation's scale."""
    return max(0.12, min(SHARE_MAX, SHARE_NEW + (SHARE_MAX - SHARE_NEW) * (scale - 1) / (OUTGROWN - 1)))


def murk_opacity(quality):
    return MURK_MAX * (100 - quality) / 100


class Sheet:
    def __init__(self, sprites):
        self.sprites = sprites
        self.parts = []
        self.y = PAD
        self.width = PAD
        self.n = 0

    def _svg(self, rel):
        with open(os.path.join(self.sprites, rel + ".svg"), encoding="utf-8") as fh:
            return fh.read()

    def layer(self, rel, x, y, w, h, op=1.0):
        self.n += 1
        svg = inline(self._svg(rel), f"s{self.n}_", x, y, w)
        svg = svg.replace(f'height="{w}"', f'height="{h}"', 1)
        return f'<g opacity="{op:.3f}">{svg}</g>' if op < 1 else svg

    def row(self, title, cells, cell_w, cell_h):
        self.parts.append(f'<text x="{PAD}" y="{self.y + 16}" font-family="sans-serif" font-size="16" '
                          f'font-weight="bold" fill="#4a3a33">{title}</text>')
        self.y += 24
        x = PAD
        for caption, layers in cells:
            self.parts.append(f'<rect x="{x}" y="{self.y}" width="{cell_w}" height="{cell_h}" fill="#f4f4f4"/>')
            for rel, lx, ly, lw, lh, op in layers:
                s = cell_w / (540 if cell_h > cell_w else lw if lw else 256)
                if cell_h > cell_w:  # canvas cell: layer coordinates are canvas pixels
                    s = cell_w / 540
                    self.parts.append(self.layer(rel, x + lx * s, self.y + ly * s, lw * s, lh * s, op))
                else:  # square cell: the layer fills it
                    self.parts.append(self.layer(rel, x, self.y, cell_w, cell_h, op))
            self.parts.append(f'<text x="{x + cell_w / 2}" y="{self.y + cell_h + 16}" text-anchor="middle" '
                              f'font-family="sans-serif" font-size="13" fill="#4a3a33">{caption}</text>')
            x += cell_w + PAD
        self.width = max(self.width, x)
        self.y += cell_h + CAP + PAD

    def write(self, out):
        w, h = self.width, self.y
        svg = (f'<svg xmlns="http://www.w3.org/2000/svg" width="{w}" height="{h}" viewBox="0 0 {w} {h}">'
               f'<rect width="{w}" height="{h}" fill="#e2dcd4"/>' + "".join(self.parts) + "</svg>")
        tmp = out + ".tmp.svg"
        with open(tmp, "w", encoding="utf-8") as fh:
            fh.write(svg)
        try:
            subprocess.run(["rsvg-convert", "-o", out, tmp], check=True)
        finally:
            os.remove(tmp)


def full(rel, op=1.0):
    return (rel, 0, 0, 540, 960, op)


def pet_at(rel, cx, feet_y, px):
    """The pet's frame drawn px canvas pixels wide, its feet (y 206 of its box) on feet_y."""
    return (rel, cx - px / 2, feet_y - px * 206 / 256, px, px, 1.0)


def pet_in(home, scale, rel="Pet/Wait/0", body=None, dx=0.0):
    """The pet drawn in `home` (an entry of homes.json) as the game draws it at the simulation's scale:
    its body a share of the inner area's width, standing in the inner area's lower middle."""
    x0, y0, x1, y1 = home["inner"]
    bx0, by0, bx1, by1 = body
    px = body_share(scale) * (x1 - x0) / ((bx1 - bx0) / 256)
    feet = y0 + (y1 - y0) * 0.62
    return pet_at(rel, (x0 + x1) / 2 + dx * (x1 - x0), feet, px)


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--sprites", default=os.path.normpath(os.path.join(HERE, "..", "..", "assets", "Sprites")))
    ap.add_argument("--out", default=os.path.normpath(os.path.join(HERE, "..", "..", "docs", "img",
                                                                    "contact_sheet.png")))
    args = ap.parse_args()
    with open(os.path.join(args.sprites, "Home", "homes.json"), encoding="utf-8") as fh:
        homes = json.load(fh)
    os.makedirs(os.path.dirname(args.out), exist_ok=True)
    sh = Sheet(args.sprites)

    with open(os.path.join(args.sprites, "Pet", "pet.json"), encoding="utf-8") as fh:
        pet = json.load(fh)
    by_name = {h["name"]: h for h in homes["levels"] + homes["variants"]}

    def home(name, k=0):
        """A home's still and its living pieces at tick k."""
        h = by_name[name]
        layers = [full(f"Home/{name}/0")]
        for p in h.get("life", []):
            x, y, w, hh = p["box"]
            layers.append((f"Home/{name}/life/{p['name']}/{k % p['frames']}", x, y, w, hh, 1.0))
        return layers

    body = pet["body"]
    levels = homes["levels"]
    sh.row("Homes by level: the pet as drawn just after moving in (a newborn in the first)",
           [(f"level {i}, {h['inner'][2] - h['inner'][0]} wide", home(h["name"], i * 3)
             + [pet_in(h, 1.0 if i == 0 else OUTGROWN * i / (i + 1), body=body)])
            for i, h in enumerate(levels)], CW, CH)
    sh.row("... and grown until it outgrows the home (scale 6.5: its body 40 % of the home's width)",
           [(f"level {i}", home(h["name"], i * 3 + 7) + [pet_in(h, OUTGROWN, "Pet/Walk/2", body=body)])
            for i, h in enumerate(levels)], CW, CH)
    sh.row("After level 5: variations of the lagoon",
           [(f"level {6 + i}: {v['name'].split('_')[-1]}", home(v["name"], i * 5)
             + [pet_in(v, OUTGROWN * (6 + i) / (7 + i), "Pet/Kyoro3/1", body=body)])
            for i, v in enumerate(homes["variants"])], CW, CH)
    sh.row("Living pieces of level 1, every fourth frame (played at %d fps)" % homes["life"]["fps"],
           [(f"frame {k}", home("level1", k)) for k in range(0, 24, 4)], CW, CH)
    anims = pet["animations"]
    sh.row("The pet's animations (frames: %s)" % ", ".join(f"{n} {a['frames']}" for n, a in anims.items()
                                                           if n in ("Walk", "Eat", "Amae", "Hikkomi", "Sleep")),
           [(f"{n} {i}", [(f"Pet/{n}/{i}", 0, 0, 256, 256, 1.0)])
            for n, i in (("Walk", 0), ("Walk", 2), ("Walk", 4), ("Walk", 6), ("Eat", 0), ("Eat", 1), ("Eat", 2),
                         ("Amae", 0), ("Amae", 2), ("Amae", 3), ("Hikkomi", 0), ("Hikkomi", 3), ("Sleep", 0),
                         ("Mezame", 3))], SQ // 2 * 2 - 40, SQ // 2 * 2 - 40)

    rng = random.Random(3)
    spots = [(rng.uniform(80, 460), rng.uniform(240, 760), rng.choice(["Dirt", "Dirt2", "Dirt3"]),
              rng.uniform(50, 66)) for _ in range(10)]
    water = []
    for q in (100, 70, 40, 10):
        layers = home("level2") + [full(homes["levels"][2]["murk"], murk_opacity(q))] if q < 100 else home("level2")
        for x, y, rel, s in spots[:(100 - q) // 10]:
            layers.append((rel, x - s / 2, y - s / 2, s, s, 1.0))
        layers.append(pet_in(levels[2], 5.0, body=body))
        water.append((f"water {q} %", layers))
    water.append(("just changed", home("level2") + [full("Water/fresh/0"), pet_in(levels[2], 5.0, body=body)]))
    water.append(("pouring", home("level2") + [full("Water/pour/1")]))
    sh.row("Water quality: murk and dirt as it falls", water, CW, CH)

    moods = [("content", ""), ("peckish", "peckish/"), ("hungry", "hungry/"), ("weak", "weak/")]
    sh.row("Hunger looks: body and thought bubble (waiting and walking; looking around follows the same looks)",
           [(f"{m} ({a})", [(f"Pet/{d}{a}/{i}", 0, 0, 256, 256, 1.0)])
            for m, d in moods for a, i in (("Wait", 0), ("Walk", 2))], SQ, SQ)

    hud = home("level3", 5) + [("UI/hud", 0, 0, 540, 150, 1.0),
                                ("UI/icon_day", 34, 28, 38, 38, 1.0), ("UI/icon_size", 280, 28, 38, 38, 1.0),
                                ("UI/icon_food", 34, 78, 38, 38, 1.0), ("UI/meter_bg", 78, 98, 120, 16, 1.0),
                                ("UI/meter_food", 78, 98, 84, 16, 1.0), ("UI/icon_water", 280, 78, 38, 38, 1.0),
                                ("UI/meter_bg", 324, 98, 120, 16, 1.0), ("UI/meter_water", 324, 98, 40, 16, 1.0),
                                ("UI/name_tag", 190, 420, 160, 40, 1.0),
                                pet_in(levels[3], 5.5, "Pet/hungry/Walk/0", body=body)]
    sh.row("Moments",
           [("farewell", [full("Moments/farewell/0")]), ("main screen: HUD plate, name tag", hud)], CW, CH)
    sh.row("Cards and effects",
           [("away card", [("Moments/away", 0, 0, 360, 200, 1.0)]),
            ("life forgiven", [("Moments/saved", 0, 0, 360, 200, 1.0)]),
            ("reward", [("Moments/reward/0", 0, 0, 256, 256, 1.0)]),
            ("pellet", [("Food", 0, 0, 64, 64, 1.0)]),
            ("dirt", [("Dirt", 0, 0, 96, 96, 1.0)]), ("leaf", [("Dirt2", 0, 0, 96, 96, 1.0)]),
            ("algae", [("Dirt3", 0, 0, 96, 96, 1.0)])], SQ, SQ)
    sh.write(args.out)
    print(f"wrote {args.out}")


if __name__ == "__main__":
    main()
