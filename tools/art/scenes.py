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


def food():
    """A round pellet filling most of its box, with a dark rim so it stands out on any water."""
    defs = [radial_gradient("pellet", [(0, "#ffc98a"), (0.7, "#e39a55"), (1, "#c47a3c")], cx=0.38, cy=0.35, r=0.7)]
    b = [ellipse(32, 33, 27, 25, fill="url(#pellet)", stroke="#8a4a22", stroke_width=3.5),
         ellipse(23, 24, 8, 5, fill=PAL["white"], opacity=0.75),
         circle(40, 40, 2.6, fill="#a9632e"), circle(29, 44, 2.2, fill="#a9632e"), circle(44, 29, 2, fill="#a9632e")]
    return svg_doc(64, 64, "\n".join(b), defs)


def dirt(kind):
    """Dirt in the water, dark and outlined with a pale rim so it shows on clear and murky water alike."""
    rng = random.Random(20 + kind)
    b = []
    rim = dict(stroke="#fff8e6", stroke_width=3, stroke_opacity=0.55)
    if kind == 1:  # specks of muck
        for _ in range(7):
            x, y, r = rng.uniform(24, 72), rng.uniform(24, 72), rng.uniform(6, 13)
            b.append(ellipse(x, y, r, r * rng.uniform(0.6, 0.9), fill=rng.choice(["#5a4a2e", "#4a3c24", "#6e5a36"]),
                             **rim))
            b.append(ellipse(x - r * 0.3, y - r * 0.3, r * 0.3, r * 0.2, fill="#8c7a52"))
    elif kind == 2:  # a fallen leaf, browned
        b += [path("M16,74 Q20,28 70,18 Q80,60 30,80 Z", fill="#8e6f30", stroke="#fff8e6", stroke_width=7,
                   stroke_opacity=0.45, stroke_linejoin="round"),
              path("M16,74 Q20,28 70,18 Q80,60 30,80 Z", fill="#8e6f30", stroke="#5a4420", stroke_width=3,
                   stroke_linejoin="round"),
              path("M22,76 Q44,50 70,20", **stroke_style("#5a4420", 2.5)),
              path("M36,62 L30,48 M48,50 L46,36 M42,58 L56,58", **stroke_style("#5a4420", 2))]
    else:  # a slimy clump of algae
        for _ in range(9):
            x, y, r = rng.uniform(28, 68), rng.uniform(32, 68), rng.uniform(9, 15)
            b.append(circle(x, y, r, fill=rng.choice(["#4f6a2e", "#3f5a26", "#5f7a36"]), **rim))
        b += [path("M30,46 q8,-6 14,0 q6,6 14,0", **stroke_style("#a8c070", 2.5, opacity=0.8))]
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


def _pet_at(kind, tx, ty, s, flip=False):
    sx = -s if flip else s
    t = f"translate({f(tx)} {f(ty)}) scale({f(sx)} {f(s)})"
    return group(pet.still(kind), transform=t)


def _logo_body(x, y, scale):
    """The hedgehog next to the word HOGLET in rounded strokes, 400 x 200 at scale 1."""
    parts = [_pet_at("fond", x - 6 * scale, y + 10 * scale, scale * 0.58)]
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
    b.append(_pet_at("cheer", 270 - 1.7 * 128, 700 - 1.7 * 216, 1.7))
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
    b.append(group(pet.still("wait"), transform="translate(-30 -66) scale(1.36)"))
    return svg_doc(256, 256, "\n".join(b), defs)


def generate(root):
    out = [write(root, "Food.svg", food()),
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
