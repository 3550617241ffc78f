"""Backgrounds, world objects, effects, the loading and welcome pictures, ad stand-ins and the app icon."""

import math
import random

import pet
from svgkit import (PAL, circle, ellipse, f, group, heart_path, line, linear_gradient, path, polygon,
                    radial_gradient, rect, sparkle_path, star_points, stroke_style, stroke_word, svg_doc,
                    word_width, write)

W, H = 540, 960


def _wavy(x0, x1, y, amp, waves, bottom):
    """A closed shape whose top edge is a gentle wave from x0 to x1 at height y, down to `bottom`."""
    n = waves * 2
    step = (x1 - x0) / n
    d = f"M{f(x0)},{f(y)}"
    for i in range(n):
        cx = x0 + step * (i + 0.5)
        d += f" Q{f(cx)},{f(y + (amp if i % 2 else -amp))} {f(x0 + step * (i + 1))},{f(y)}"
    d += f" L{f(x1)},{f(bottom)} L{f(x0)},{f(bottom)} Z"
    return d


def _bubbles(rng, n, x0, x1, y0, y1, rmin=4, rmax=11):
    out = []
    for _ in range(n):
        x, y, r = rng.uniform(x0, x1), rng.uniform(y0, y1), rng.uniform(rmin, rmax)
        out.append(circle(x, y, r, fill=PAL["white"], fill_opacity=0.25, stroke=PAL["white"], stroke_width=2,
                          stroke_opacity=0.8))
        out.append(circle(x - r * 0.35, y - r * 0.35, r * 0.25, fill=PAL["white"], opacity=0.9))
    return out


def _pebbles(rng, n, x0, x1, y0, y1, colours):
    out = []
    for _ in range(n):
        x, y = rng.uniform(x0, x1), rng.uniform(y0, y1)
        rx = rng.uniform(9, 18)
        c = rng.choice(colours)
        out.append(ellipse(x, y, rx, rx * rng.uniform(0.55, 0.75), fill=c, stroke="#000000", stroke_opacity=0.06, stroke_width=1))
        out.append(ellipse(x - rx * 0.3, y - rx * 0.22, rx * 0.35, rx * 0.16, fill=PAL["white"], opacity=0.45))
    return out


def _seaweed(x, base, height, sway, colour, dark, leaves=5):
    top = base - height
    d = f"M{f(x)},{f(base)} C{f(x + sway)},{f(base - height * 0.35)} {f(x - sway)},{f(base - height * 0.7)} {f(x + sway * 0.5)},{f(top)}"
    out = [path(d, **stroke_style(dark, 9)), path(d, **stroke_style(colour, 5))]
    for i in range(leaves):
        t = (i + 1) / (leaves + 1)
        # point on the cubic at t
        px = ((1 - t) ** 3 * x + 3 * (1 - t) ** 2 * t * (x + sway) + 3 * (1 - t) * t * t * (x - sway)
              + t ** 3 * (x + sway * 0.5))
        py = base - height * t
        side = 1 if i % 2 else -1
        rot = -35 * side
        out.append(ellipse(px + side * 14, py, 17, 7, fill=colour, stroke=dark, stroke_width=2,
                           transform=f"rotate({rot} {f(px + side * 14)} {f(py)})"))
    return out


def _glass_shine(x, y0, y1):
    return [path(f"M{x},{y0} L{x + 26},{y0} L{x - 40},{y1} L{x - 66},{y1} Z", fill=PAL["white"], opacity=0.13),
            path(f"M{x + 44},{y0} L{x + 54},{y0} L{x - 12},{y1} L{x - 22},{y1} Z", fill=PAL["white"], opacity=0.12)]


def home_level0():
    rng = random.Random(10)
    defs = [
        linear_gradient("wall", [(0, "#fff1e0"), (1, "#ffe0c7")]),
        linear_gradient("water", [(0, "#d9f4f6"), (1, "#a9dde4")]),
        linear_gradient("sand", [(0, PAL["sand"]), (1, PAL["sand_dark"])]),
        linear_gradient("table", [(0, "#eac9a1"), (1, "#d9ad7f")]),
    ]
    b = [rect(0, 0, W, H, fill="url(#wall)")]
    for i in range(40):  # soft polka dots on the wallpaper
        x, y = (i % 8) * 72 + (36 if (i // 8) % 2 else 0), (i // 8) * 30 + 12
        b.append(circle(x, y, 6, fill="#ffc9a8", opacity=0.45))
    b += [rect(0, 892, W, 68, fill="url(#table)"), rect(0, 888, W, 10, fill="#f3d8b6")]
    b += [ellipse(270, 896, 250, 10, fill="#b98358", opacity=0.25)]
    # the tank
    b += [rect(18, 132, 504, 762, 30, fill=PAL["glass"], stroke="#bcdfe4", stroke_width=6),
          rect(26, 166, 488, 720, 22, fill="url(#water)"),
          path(_wavy(26, 514, 172, 5, 6, 200), fill="#e9fafb", opacity=0.8)]
    b += [path(_wavy(26, 514, 826, 8, 4, 864), fill="url(#sand)"), rect(26, 856, 488, 30, 20, fill="url(#sand)")]
    b += _pebbles(rng, 22, 50, 490, 836, 872, ["#f4b9b2", "#d9d2e9", "#c6e2d4", "#f7e1a8", "#e3d3c5"])
    b += _bubbles(rng, 9, 60, 480, 240, 760)
    b += _glass_shine(120, 170, 880)
    b += [rect(12, 122, 516, 22, 11, fill="#a9d8e6", stroke="#86c1d4", stroke_width=3)]
    return svg_doc(W, H, "\n".join(b), defs)


def home_level1():
    rng = random.Random(11)
    defs = [
        linear_gradient("wall", [(0, "#e6f6ec"), (1, "#cdebd9")]),
        linear_gradient("water", [(0, "#cdf0ee"), (0.55, "#a3dcd8"), (1, "#86c9c8")]),
        linear_gradient("sand", [(0, "#f6e2b6"), (1, "#e4c58f")]),
        linear_gradient("wood", [(0, "#d9a877"), (1, "#b9855a")]),
    ]
    b = [rect(0, 0, W, H, fill="url(#wall)")]
    for i in range(10):  # pale stripes
        b.append(rect(i * 56 + 8, 0, 24, H, fill=PAL["white"], opacity=0.25))
    b += [rect(0, 900, W, 60, fill="url(#wood)")]
    b += [rect(6, 104, 528, 806, 26, fill="url(#wood)"),
          rect(18, 150, 504, 744, 16, fill="url(#water)"),
          path(_wavy(18, 522, 158, 6, 7, 186), fill="#e6fbf8", opacity=0.75)]
    # light rays in the water
    for x in (120, 260, 400):
        b.append(path(f"M{x},158 L{x + 40},158 L{x + 10},880 L{x - 60},880 Z", fill=PAL["white"], opacity=0.10))
    b += [path(_wavy(18, 522, 820, 10, 3, 870), fill="url(#sand)"), rect(18, 850, 504, 44, 14, fill="url(#sand)")]
    # plants stand along the sides so the middle stays open for the pet
    b += _seaweed(46, 850, 300, 22, PAL["leaf"], PAL["leaf_dark"], 6)
    b += _seaweed(82, 856, 200, -16, "#a8dcb0", PAL["leaf_dark"], 4)
    b += _seaweed(494, 850, 340, -24, PAL["leaf"], PAL["leaf_dark"], 7)
    b += _seaweed(458, 858, 190, 18, "#a8dcb0", PAL["leaf_dark"], 4)
    b += _pebbles(rng, 14, 120, 420, 840, 880, ["#f4c2b9", "#e3d8f0", "#fbe6b0"])
    # a shell and a starfish on the sand
    b += [path("M300,868 Q286,846 300,836 Q314,846 300,868 Z", fill="#ffd5cf", stroke="#ee9f98", stroke_width=2),
          polygon(star_points(210, 862, 16, 7), fill="#ffb38a", stroke="#ec8c5e", stroke_width=2,
                  stroke_linejoin="round")]
    # bubbles rising from an air stone
    b += [ellipse(400, 872, 18, 8, fill="#9fb7c6")]
    for i, (y, r) in enumerate([(840, 6), (790, 8), (730, 6), (660, 9), (580, 7), (500, 10), (410, 8)]):
        b.append(circle(400 + (8 if i % 2 else -6), y, r, fill=PAL["white"], fill_opacity=0.3, stroke=PAL["white"],
                        stroke_width=2, stroke_opacity=0.85))
    b += _bubbles(rng, 6, 120, 360, 260, 700)
    b += _glass_shine(110, 152, 890)
    b += [rect(0, 96, W, 20, 10, fill="#c99466"), rect(0, 894, W, 14, 7, fill="#c99466")]
    return svg_doc(W, H, "\n".join(b), defs)


def _hut(x, y, s):
    """A little wooden house for the hedgehog, bottom-left at (x, y), s pixels wide."""
    h = s * 0.7
    return [
        rect(x + s * 0.08, y - h, s * 0.84, h, s * 0.06, fill="#e7b586", stroke="#b57e52", stroke_width=3),
        path(f"M{f(x - s * 0.06)},{f(y - h + 4)} L{f(x + s * 0.5)},{f(y - h - s * 0.45)} "
             f"L{f(x + s * 1.06)},{f(y - h + 4)} Z", fill="#f19a8f", stroke="#d0736a", stroke_width=3,
             stroke_linejoin="round"),
        path(f"M{f(x + s * 0.32)},{f(y)} L{f(x + s * 0.32)},{f(y - h * 0.5)} "
             f"Q{f(x + s * 0.5)},{f(y - h * 0.85)} {f(x + s * 0.68)},{f(y - h * 0.5)} L{f(x + s * 0.68)},{f(y)} Z",
             fill="#7a5238"),
        circle(x + s * 0.5, y - h - s * 0.14, s * 0.07, fill="#fff2c4", stroke="#d0736a", stroke_width=2),
    ]


def home_level2():
    rng = random.Random(12)
    defs = [
        linear_gradient("sky", [(0, "#bfe3ff"), (1, "#e9f6ff")]),
        linear_gradient("grass", [(0, "#b8e6a8"), (1, "#93d184")]),
        linear_gradient("water", [(0, "#bdeef5"), (0.6, "#8fd8e6"), (1, "#74c6d9")]),
        radial_gradient("rock", [(0, "#e3ddd6"), (1, "#b9aea4")], cx=0.4, cy=0.35, r=0.7),
    ]
    b = [rect(0, 0, W, H, fill="url(#grass)"), rect(0, 0, W, 150, fill="url(#sky)")]
    b += [ellipse(110, 60, 56, 22, fill=PAL["white"], opacity=0.9), ellipse(150, 48, 40, 22, fill=PAL["white"], opacity=0.9),
          ellipse(420, 84, 60, 20, fill=PAL["white"], opacity=0.85), ellipse(456, 72, 34, 18, fill=PAL["white"], opacity=0.85)]
    b += [path(_wavy(0, W, 140, 10, 4, 170), fill="#a6dc95")]
    # the pool, edged with round stones
    b += [rect(14, 150, 512, 770, 70, fill="#cfc6bc"),
          rect(28, 166, 484, 738, 58, fill="url(#water)")]
    for x in range(40, 520, 30):
        b.append(ellipse(x, 160, 19, 13, fill="url(#rock)", stroke="#a69a8f", stroke_width=2))
        b.append(ellipse(x + 12, 910, 19, 13, fill="url(#rock)", stroke="#a69a8f", stroke_width=2))
    for y in range(200, 900, 34):
        b.append(ellipse(20, y, 13, 19, fill="url(#rock)", stroke="#a69a8f", stroke_width=2))
        b.append(ellipse(520, y + 14, 13, 19, fill="url(#rock)", stroke="#a69a8f", stroke_width=2))
    # sparkling ripples
    for _ in range(14):
        x, y = rng.uniform(70, 470), rng.uniform(220, 840)
        b.append(path(f"M{f(x - 24)},{f(y)} Q{f(x)},{f(y - 8)} {f(x + 24)},{f(y)}",
                      **stroke_style(PAL["white"], 3, opacity=0.5)))
    # lily pads and a flower near the edges
    for x, y, r in [(470, 240, 30), (84, 300, 24), (452, 600, 26)]:
        ry = r * 0.7
        p1 = (x + r * math.cos(math.radians(-20)), y + ry * math.sin(math.radians(-20)))
        p2 = (x + r * math.cos(math.radians(20)), y + ry * math.sin(math.radians(20)))
        b.append(path(f"M{x},{y} L{f(p1[0])},{f(p1[1])} A{f(r)},{f(ry)} 0 1 0 {f(p2[0])},{f(p2[1])} Z",
                      fill="#8fcf8a", stroke="#6fb06b", stroke_width=2, stroke_linejoin="round"))
        b.append(path(f"M{x},{y} L{f(x - r * 0.6)},{f(y - ry * 0.3)}", **stroke_style("#6fb06b", 2)))
    b += [polygon(star_points(470, 232, 13, 6, 6), fill="#ffc2d4", stroke="#ee93ae", stroke_width=2,
                  stroke_linejoin="round"), circle(470, 232, 4.5, fill=PAL["yellow"])]
    # rocks in the corners and the house on a little island
    b += [ellipse(460, 850, 64, 36, fill="url(#rock)", stroke="#a69a8f", stroke_width=3),
          ellipse(420, 866, 40, 24, fill="url(#rock)", stroke="#a69a8f", stroke_width=3),
          ellipse(104, 852, 92, 34, fill="#a8dc98", stroke="#82bf72", stroke_width=3)]
    b += _hut(56, 846, 96)
    b += [circle(30 + i * 80, 128, 7, fill=c) for i, c in
          enumerate(["#ffc2d4", PAL["yellow"], "#d9c8f2", "#ffc2d4", PAL["yellow"], "#d9c8f2", "#ffc2d4"])]
    return svg_doc(W, H, "\n".join(b), defs)


def water_tint():
    defs = [linear_gradient("murk", [(0, "#8c9a5a"), (1, "#6f6238")])]
    b = [rect(0, 0, W, H, fill="url(#murk)")]
    rng = random.Random(5)
    for _ in range(16):
        x, y = rng.uniform(0, W), rng.uniform(0, H)
        r = rng.uniform(40, 110)
        b.append(ellipse(x, y, r, r * 0.6, fill=rng.choice(["#a3ad6a", "#5f5430"]), opacity=0.35))
    return svg_doc(W, H, "\n".join(b), defs)


def food():
    defs = [radial_gradient("pellet", [(0, "#ffc98a"), (0.7, "#e39a55"), (1, "#c47a3c")], cx=0.38, cy=0.35, r=0.7)]
    b = [ellipse(32, 34, 20, 18, fill="url(#pellet)", stroke="#a9632e", stroke_width=2.5),
         ellipse(25, 27, 6, 4, fill=PAL["white"], opacity=0.7),
         circle(38, 38, 2, fill="#b06a34"), circle(30, 42, 1.6, fill="#b06a34"), circle(41, 30, 1.4, fill="#b06a34")]
    return svg_doc(64, 64, "\n".join(b), defs)


def dirt(kind):
    rng = random.Random(20 + kind)
    b = []
    if kind == 1:  # specks of muck
        for _ in range(7):
            x, y, r = rng.uniform(22, 74), rng.uniform(22, 74), rng.uniform(5, 12)
            b.append(ellipse(x, y, r, r * rng.uniform(0.6, 0.9), fill=rng.choice(["#8b7a52", "#7a6a45", "#9c8a5c"]),
                             opacity=0.85))
    elif kind == 2:  # a fallen leaf
        b += [path("M16,74 Q20,28 70,18 Q80,60 30,80 Z", fill="#b8a25a", stroke="#8e7a3c", stroke_width=3,
                   stroke_linejoin="round"),
              path("M22,76 Q44,50 70,20", **stroke_style("#8e7a3c", 2.5)),
              path("M36,62 L30,48 M48,50 L46,36 M42,58 L56,58", **stroke_style("#8e7a3c", 2))]
    else:  # a fluffy clump of algae
        for _ in range(9):
            x, y, r = rng.uniform(26, 70), rng.uniform(30, 70), rng.uniform(9, 16)
            b.append(circle(x, y, r, fill=rng.choice(["#7f9a52", "#6d8646", "#93a860"]), opacity=0.8))
        b += [path("M30,46 q8,-6 14,0 q6,6 14,0", **stroke_style("#56703a", 2.5, opacity=0.7))]
    return svg_doc(96, 96, "\n".join(b))


def tap_effect():
    b = [circle(64, 64, 40, fill="none", stroke=PAL["white"], stroke_width=7, opacity=0.9),
         circle(64, 64, 40, fill="none", stroke="#ffd27a", stroke_width=3),
         circle(64, 64, 24, fill="#fff6d8", opacity=0.5)]
    for i in range(8):
        a = math.radians(i * 45 + 22.5)
        x, y = 64 + 54 * math.cos(a), 64 + 54 * math.sin(a)
        if i % 2:
            b.append(circle(x, y, 4.5, fill=PAL["heart"]))
        else:
            b.append(path(sparkle_path(x, y, 9), fill=PAL["yellow"], stroke=PAL["yellow_dark"], stroke_width=1.5))
    return svg_doc(128, 128, "\n".join(b))


def particle():
    defs = [radial_gradient("glow", [(0, PAL["white"], 1), (0.45, "#fff3c4", 0.9), (1, "#ffe08a", 0)])]
    b = [circle(16, 16, 15, fill="url(#glow)"), path(sparkle_path(16, 16, 9), fill=PAL["white"], opacity=0.95)]
    return svg_doc(32, 32, "\n".join(b), defs)


def heart():
    defs = [linear_gradient("h", [(0, "#ffb0c4"), (1, "#ff7fa0")])]
    b = [path(heart_path(32, 32, 20), fill="url(#h)", stroke="#e8628a", stroke_width=3, stroke_linejoin="round"),
         ellipse(22, 24, 5, 3.2, fill=PAL["white"], opacity=0.75, transform="rotate(-30 22 24)")]
    return svg_doc(64, 64, "\n".join(b), defs)


def _pet_at(frame_name, index, tx, ty, s, flip=False):
    frames = pet.animations()[frame_name][0]
    sx = -s if flip else s
    t = f"translate({f(tx)} {f(ty)}) scale({f(sx)} {f(s)})"
    return group(frames[index], transform=t)


def _logo_body(x, y, scale):
    """The hedgehog next to the word HOGLET in rounded strokes, 400 x 200 at scale 1."""
    parts = [_pet_at("Amae", 1, x - 6 * scale, y + 10 * scale, scale * 0.58)]
    h, asp, sp = 50 * scale, 0.6, 0.25
    wx, wy = x + 146 * scale, y + 76 * scale
    outline, _ = stroke_word("HOGLET", wx, wy, h, "#8a5a3b", 19 * scale, spacing=sp, aspect=asp)
    fill, _ = stroke_word("HOGLET", wx, wy, h, "#ffd9a8", 9 * scale, spacing=sp, aspect=asp)
    parts += [outline, fill]
    ww = word_width("HOGLET", h, spacing=sp, aspect=asp)
    parts += [path(sparkle_path(wx + ww - 4 * scale, wy - 22 * scale, 12 * scale), fill=PAL["yellow"],
                   stroke=PAL["yellow_dark"], stroke_width=1.5),
              path(sparkle_path(wx + 10 * scale, wy + h + 28 * scale, 7 * scale), fill=PAL["yellow"],
                   stroke=PAL["yellow_dark"], stroke_width=1.2)]
    return parts


def logo():
    return svg_doc(400, 200, "\n".join(_logo_body(0, 0, 1.0)), pet.defs())


def loading_bg():
    rng = random.Random(30)
    defs = [linear_gradient("bg", [(0, "#fff3e4"), (0.6, "#e4f5f4"), (1, "#c6ebee")])]
    b = [rect(0, 0, W, H, fill="url(#bg)")]
    b += _bubbles(rng, 14, 30, 510, 560, 940, 6, 18)
    for _ in range(10):
        x, y = rng.uniform(30, 510), rng.uniform(40, 520)
        b.append(path(sparkle_path(x, y, rng.uniform(6, 12)), fill=PAL["white"], opacity=0.9))
    b += [path(_wavy(0, W, 880, 14, 3, H), fill="#f3dcae")]
    return svg_doc(W, H, "\n".join(b), defs)


def bar(fill):
    if fill:
        defs = [linear_gradient("bar", [(0, "#ffd08f"), (1, "#ff9f5a")])]
        b = [rect(0, 0, 400, 32, 16, fill="url(#bar)"), rect(10, 5, 380, 8, 4, fill=PAL["white"], opacity=0.45)]
    else:
        defs = []
        b = [rect(1.5, 1.5, 397, 29, 14.5, fill="#f1e4d6", stroke="#d7bfa6", stroke_width=3)]
    return svg_doc(400, 32, "\n".join(b), defs)


def push_bg():
    rng = random.Random(40)
    defs = pet.defs() + [linear_gradient("bg", [(0, "#ffe9f0"), (0.5, "#fff6e6"), (1, "#dff4f6")]),
                         radial_gradient("sun", [(0, PAL["white"], 0.9), (1, "#fff6e6", 0)])]
    b = [rect(0, 0, W, H, fill="url(#bg)"), circle(270, 420, 300, fill="url(#sun)")]
    for _ in range(26):  # confetti
        x, y = rng.uniform(20, 520), rng.uniform(30, 900)
        c = rng.choice(["#ffc2d4", "#ffe08a", "#bfe8d2", "#cfe0ff", "#d9c8f2"])
        if rng.random() < 0.5:
            b.append(circle(x, y, rng.uniform(5, 9), fill=c))
        else:
            b.append(rect(x, y, 14, 8, 3, fill=c, transform=f"rotate({rng.randint(0, 180)} {f(x)} {f(y)})"))
    b += [ellipse(270, 720, 230, 60, fill="#bfe8d2"), ellipse(270, 712, 200, 46, fill="#d4f1e1")]
    b.append(_pet_at("Amae", 2, 270 - 1.7 * 128, 700 - 1.7 * 216, 1.7))
    b += [path(heart_path(120, 260, 26), fill=PAL["heart"], stroke=PAL["heart_dark"], stroke_width=3),
          path(heart_path(430, 300, 20), fill=PAL["heart"], stroke=PAL["heart_dark"], stroke_width=3)]
    return svg_doc(W, H, "\n".join(b), defs)


def _ad_badge(x, y, s=1.0):
    """The mark of our own test ad network: a striped 'TEST AD' tag."""
    w = word_width("TEST AD", 18 * s) + 24 * s
    t, _ = stroke_word("TEST AD", x + 12 * s, y + 9 * s, 18 * s, PAL["white"], 4 * s)
    return [rect(x, y, w, 36 * s, 10 * s, fill="#7d8bd6", stroke="#5c69b8", stroke_width=2), t], w


def _close_x(cx, cy, r):
    return [circle(cx, cy, r, fill="#4a4458", opacity=0.8),
            path(f"M{f(cx - r * 0.4)},{f(cy - r * 0.4)} L{f(cx + r * 0.4)},{f(cy + r * 0.4)} "
                 f"M{f(cx + r * 0.4)},{f(cy - r * 0.4)} L{f(cx - r * 0.4)},{f(cy + r * 0.4)}",
                 **stroke_style(PAL["white"], r * 0.25))]


def _stripes(w, h, colour, gap=40, inset=0):
    """Diagonal stripes across a band h high, kept inside x = inset .. w - inset."""
    out = []
    lo, hi = inset, w - inset
    for x in range(-h, w, gap):
        pts = [(x, 0), (x + gap / 2, 0), (x + gap / 2 + h, h), (x + h, h)]
        pts = [(min(hi, max(lo, px)), py) for px, py in pts]
        if max(px for px, _ in pts) - min(px for px, _ in pts) > 1:
            out.append(polygon(pts, fill=colour, opacity=0.35))
    return out


def ad_full(rewarded):
    w, h = 480, 720
    defs = [linear_gradient("adbg", [(0, "#eef0ff"), (1, "#dfe3fb")])]
    b = [rect(0, 0, w, h, 24, fill="url(#adbg)", stroke="#9aa4e0", stroke_width=6)]
    b += [group(_stripes(w, 60, "#b8c0f0", inset=30), transform="translate(0 6)")]
    badge, bw = _ad_badge((w - (word_width("TEST AD", 36) + 48)) / 2, 110, 2.0)
    b += badge
    # a generic product: a ball of yarn toy on a stand
    b += [circle(240, 370, 110, fill="#ffffff", opacity=0.7),
          circle(240, 370, 80, fill="#ffb3c6", stroke="#e7849f", stroke_width=5)]
    for k in range(-2, 3):
        b.append(path(f"M{170 + k * 4},{330 + k * 20} Q240,{300 + k * 30} {310 + k * 4},{350 + k * 20}",
                      **stroke_style("#e7849f", 4)))
    if rewarded:
        b += [circle(240, 560, 58, fill="#7d8bd6"), polygon([(222, 528), (222, 592), (276, 560)], fill=PAL["white"])]
        b += [rect(120, 640, 240, 20, 10, fill="#c9cff2"), rect(120, 640, 150, 20, 10, fill="#7d8bd6")]
    else:
        b += [rect(110, 540, 260, 84, 42, fill="#7d8bd6", stroke="#5c69b8", stroke_width=4),
              polygon([(225, 562), (225, 602), (258, 582)], fill=PAL["white"])]
        b += _close_x(440, 40, 24)
    return svg_doc(w, h, "\n".join(b), defs)


def ad_banner():
    w, h = 540, 84
    b = [rect(0, 0, w, h, 0, fill="#eef0ff"), group(_stripes(w, h, "#c9cff2", 48)),
         rect(0, 0, w, 4, fill="#9aa4e0"), rect(14, 14, 56, 56, 14, fill="#ffb3c6", stroke="#e7849f", stroke_width=3),
         circle(42, 42, 14, fill=PAL["white"], opacity=0.8)]
    badge, _ = _ad_badge(86, 24, 1.0)
    b += badge
    b += [rect(250, 26, 170, 12, 6, fill="#b8c0f0"), rect(250, 46, 120, 12, 6, fill="#c9cff2"),
          rect(440, 22, 86, 40, 20, fill="#7d8bd6"), polygon([(476, 32), (476, 52), (494, 42)], fill=PAL["white"])]
    return svg_doc(w, h, "\n".join(b))


def ad_native():
    w, h = 400, 200
    b = [rect(2, 2, w - 4, h - 4, 20, fill="#f6f7ff", stroke="#9aa4e0", stroke_width=4),
         rect(20, 20, 160, 160, 16, fill="#ffe0ea"), circle(100, 100, 50, fill="#ffb3c6", stroke="#e7849f", stroke_width=4)]
    badge, _ = _ad_badge(196, 20, 0.8)
    b += badge
    b += [rect(196, 74, 180, 14, 7, fill="#c9cff2"), rect(196, 98, 150, 14, 7, fill="#d9ddf6"),
          rect(196, 122, 120, 14, 7, fill="#d9ddf6"), rect(196, 146, 110, 34, 17, fill="#7d8bd6")]
    return svg_doc(w, h, "\n".join(b))


def ad_promo():
    b = [rect(4, 4, 120, 120, 28, fill="#eef0ff", stroke="#9aa4e0", stroke_width=4),
         polygon(star_points(64, 66, 36, 16), fill=PAL["yellow"], stroke=PAL["yellow_dark"], stroke_width=3,
                 stroke_linejoin="round"),
         rect(70, 86, 52, 32, 10, fill="#7d8bd6")]
    t, _ = stroke_word("AD", 80, 93, 18, PAL["white"], 4)
    b.append(t)
    return svg_doc(128, 128, "\n".join(b))


def app_icon():
    defs = pet.defs() + [linear_gradient("ibg", [(0, "#ffe8d2"), (1, "#bfe8e6")])]
    b = [rect(0, 0, 256, 256, 56, fill="url(#ibg)"),
         circle(208, 52, 10, fill=PAL["white"], opacity=0.8), circle(36, 208, 14, fill=PAL["white"], opacity=0.5)]
    # the face, large: the head and front of the body of the waiting pose, zoomed in
    b.append(group(pet.animations()["Wait"][0][0], transform="translate(-30 -66) scale(1.36)"))
    return svg_doc(256, 256, "\n".join(b), defs)


def generate(root):
    out = [write(root, "Home/level0.svg", home_level0()),
           write(root, "Home/level1.svg", home_level1()),
           write(root, "Home/level2.svg", home_level2()),
           write(root, "Water/tint.svg", water_tint()),
           write(root, "Food.svg", food()),
           write(root, "Dirt.svg", dirt(1)), write(root, "Dirt2.svg", dirt(2)), write(root, "Dirt3.svg", dirt(3)),
           write(root, "TapEffect.svg", tap_effect()), write(root, "Particle.svg", particle()),
           write(root, "Heart.svg", heart()),
           write(root, "Loading/bg.svg", loading_bg()), write(root, "Loading/logo.svg", logo()),
           write(root, "Loading/bar_bg.svg", bar(False)), write(root, "Loading/bar_fill.svg", bar(True)),
           write(root, "Push/bg.svg", push_bg()),
           write(root, "Ads/interstitial.svg", ad_full(False)), write(root, "Ads/rewarded.svg", ad_full(True)),
           write(root, "Ads/banner.svg", ad_banner()), write(root, "Ads/native.svg", ad_native()),
           write(root, "Ads/promo.svg", ad_promo()),
           write(root, "icon.svg", app_icon())]
    return out
