"""Pictures for the moments that matter: the farewell, the card of what happened while the player was
away, the pet saved from starving, the reward of a video, fresh water being poured in, and the
photo's flash."""

import math
import random

import pet
from homes import INNER
from svgkit import (PAL, circle, ellipse, f, group, heart_path, line, linear_gradient, path, polygon,
                    radial_gradient, rect, sparkle_path, star_points, stroke_style, svg_doc, write)

W, H = 540, 960


def _pet(kind, k, tx, ty, s, flip=False):
    sx = -s if flip else s
    return group(pet.still(kind, k), transform=f"translate({f(tx)} {f(ty)}) scale({f(sx)} {f(s)})")


def _cloud(cx, cy, s, colour="#ffffff", op=1.0):
    return [ellipse(cx, cy, 90 * s, 34 * s, fill=colour, opacity=op),
            circle(cx - 40 * s, cy - 18 * s, 36 * s, fill=colour, opacity=op),
            circle(cx + 22 * s, cy - 28 * s, 46 * s, fill=colour, opacity=op),
            circle(cx + 66 * s, cy - 6 * s, 28 * s, fill=colour, opacity=op)]


def farewell(k):
    """The last goodbye: the pet asleep on a soft cloud drifting up into a calm evening sky, with a
    little flower and a few stars. The lower third stays quiet for the farewell's words."""
    rng = random.Random(80)
    defs = pet.defs() + [linear_gradient("eve", [(0, "#4a4f8a"), (0.45, "#9b8fc4"), (0.8, "#f4c6c8"), (1, "#ffe2c8")]),
                         radial_gradient("glow", [(0, "#fff6e0", 0.9), (1, "#fff6e0", 0)])]
    b = [rect(0, 0, W, H, fill="url(#eve)")]
    for i in range(26):
        x, y = rng.uniform(20, 520), rng.uniform(20, 520)
        r = rng.uniform(3, 8)
        tw = 0.5 + 0.5 * math.sin(math.pi * k + i * 1.3)
        b.append(path(sparkle_path(x, y, r * (0.6 + 0.5 * tw)), fill="#fff8e0", opacity=f(0.45 + 0.5 * tw)))
    b += [circle(420, 120, 34, fill="#fff6d8"), circle(436, 110, 30, fill="#6a6aa8")]  # a crescent moon
    rise = -6 * k
    b += [circle(270, 420 + rise, 190, fill="url(#glow)")]
    b += _cloud(270, 500 + rise, 1.25, "#ffffff", 0.95)
    b += [ellipse(270, 480 + rise, 150, 20, fill="#f0e6f6", opacity=0.6)]
    b.append(_pet("sleep", k, 270 - 1.3 * 128, 470 + rise - 1.3 * 206, 1.3))
    # a small flower laid beside it
    fx, fy = 372, 468 + rise
    b += [path(f"M{fx},{fy + 20} Q{fx + 6},{fy + 6} {fx + 2},{fy - 10}", **stroke_style("#6fb06b", 4))]
    for j in range(6):
        a = math.radians(j * 60)
        b.append(ellipse(fx + 2 + 10 * math.cos(a), fy - 12 + 10 * math.sin(a), 7, 4.5, fill="#ffffff", stroke="#f0c0d0",
                         stroke_width=1.5, transform=f"rotate({j * 60} {f(fx + 2 + 10 * math.cos(a))} "
                                                     f"{f(fy - 12 + 10 * math.sin(a))})"))
    b.append(circle(fx + 2, fy - 12, 5, fill=PAL["yellow"]))
    for j, (x, y, s) in enumerate([(180, 300, 10), (360, 260, 8), (300, 200, 6)]):
        y += rise * 2 - 6 * k
        b += [path(heart_path(x, y, s), fill="#ffc2d4", opacity=f(0.75 - j * 0.15))]
    # the horizon far below, and a calm band for the words
    b += [path("M0,760 Q140,730 270,748 Q400,730 540,756 L540,960 L0,960 Z", fill="#ffe9d6", opacity=0.75)]
    return svg_doc(W, H, "\n".join(b), defs)


def away_card():
    """The card's picture: the pet peeking out beside a round clock, glad to see the player back."""
    w, h = 360, 200
    defs = pet.defs() + [radial_gradient("face", [(0, "#ffffff"), (1, "#f3ece2")])]
    b = [ellipse(180, 176, 150, 18, fill="#e8d9c6", opacity=0.7)]
    b += [circle(110, 100, 70, fill="#ffd9b8", stroke=PAL["ink"], stroke_width=6),
          circle(110, 100, 56, fill="url(#face)", stroke="#e2cdb6", stroke_width=3)]
    for i in range(12):
        a = math.radians(i * 30)
        r0 = 44 if i % 3 else 38
        b.append(line(110 + r0 * math.cos(a), 100 + r0 * math.sin(a), 110 + 50 * math.cos(a), 100 + 50 * math.sin(a),
                      **stroke_style(PAL["ink"], 4 if i % 3 == 0 else 2.5)))
    b += [line(110, 100, 110, 64, **stroke_style(PAL["ink"], 6)), line(110, 100, 138, 112, **stroke_style(PAL["ink"], 5)),
          circle(110, 100, 6, fill="#f0a04a"),
          path(sparkle_path(40, 40, 12), fill=PAL["yellow"], stroke=PAL["yellow_dark"], stroke_width=1.5),
          path(sparkle_path(196, 30, 8), fill=PAL["yellow"], stroke=PAL["yellow_dark"], stroke_width=1.2)]
    b.append(_pet("fond", 0, 180, 196 - 0.72 * 216, 0.72, flip=False))
    return svg_doc(w, h, "\n".join(b), defs)


def saved_card():
    """The first death forgiven: the pet, thin but safe, hugging a full bowl under a big heart."""
    w, h = 360, 200
    defs = pet.defs()
    b = [ellipse(180, 184, 150, 14, fill="#e8d9c6", opacity=0.7)]
    b += [path(heart_path(180, 70, 52), fill="#ffd0dc", stroke="#f0a0b8", stroke_width=4)]
    b.append(_pet("eat", 0, 100, 196 - 0.66 * 216, 0.66))
    bx, by = 108, 168
    b += [path(f"M{bx - 40},{by - 14} Q{bx - 38},{by + 16} {bx},{by + 16} Q{bx + 38},{by + 16} {bx + 40},{by - 14} Z",
               fill=PAL["peach"], stroke=PAL["ink"], stroke_width=4, stroke_linejoin="round"),
          ellipse(bx, by - 14, 40, 9, fill="#f7e6d2", stroke=PAL["ink"], stroke_width=3)]
    for j, (x, y) in enumerate([(-18, -20), (0, -24), (18, -20), (-8, -30), (10, -30)]):
        b += [circle(bx + x, by + y, 8, fill="#e39a55", stroke="#a9632e", stroke_width=2)]
    b += [path(sparkle_path(300, 50, 12), fill=PAL["yellow"], stroke=PAL["yellow_dark"], stroke_width=1.5),
          path(sparkle_path(60, 40, 9), fill=PAL["yellow"], stroke=PAL["yellow_dark"], stroke_width=1.2)]
    return svg_doc(w, h, "\n".join(b), defs)


def reward(k):
    """A rewarded video has paid out: a gift bursting open in a ring of light, with coins and stars."""
    s = 256
    defs = [radial_gradient("burst", [(0, "#fff6c4", 1), (0.6, "#ffe08a", 0.6), (1, "#ffe08a", 0)]),
            linear_gradient("box", [(0, "#ff9fb8"), (1, "#f07f9a")])]
    b = [circle(128, 128, 126, fill="url(#burst)")]
    for i in range(12):
        a = math.radians(i * 30 + k * 15)
        b.append(polygon([(128, 128), (128 + 124 * math.cos(a - 0.09), 128 + 124 * math.sin(a - 0.09)),
                          (128 + 124 * math.cos(a + 0.09), 128 + 124 * math.sin(a + 0.09))], fill="#fff6c4",
                         opacity=0.55))
    b += [rect(78, 132, 100, 80, 8, fill="url(#box)", stroke="#c9506e", stroke_width=4),
          rect(118, 132, 20, 80, fill=PAL["yellow"], stroke="#d9a030", stroke_width=2),
          rect(70, 112, 116, 26, 6, fill="#ffb3c6", stroke="#c9506e", stroke_width=4,
               transform=f"rotate({-14 - 6 * k} 70 138)"),
          path("M128,112 Q100,80 110,70 Q124,66 128,108 Q132,66 146,70 Q156,80 128,112 Z", fill=PAL["yellow"],
               stroke="#d9a030", stroke_width=3)]
    for x, y, r in [(62, 70, 14), (196, 62, 16), (206, 150, 12)]:
        b += [circle(x, y - k * 6, r, fill="#ffd45a", stroke="#d9a030", stroke_width=3),
              circle(x - r * 0.3, y - k * 6 - r * 0.3, r * 0.3, fill="#fff6c4")]
    b += [polygon(star_points(40, 160 - k * 4, 14, 6), fill=PAL["yellow"], stroke=PAL["yellow_dark"], stroke_width=2,
                  stroke_linejoin="round"),
          path(sparkle_path(222, 210 - k * 4, 12), fill=PAL["white"])]
    return svg_doc(s, s, "\n".join(b), defs)


def pour(k):
    """Fresh water pouring in: a jug tips at the top right and a clear stream splashes into the home.
    Four frames: tipping in, the full stream, the full stream splashing, the last drops."""
    defs = [linear_gradient("jug", [(0, "#dff4ff"), (1, "#9fd0ec")]),
            linear_gradient("stream", [(0, "#e6fbff", 0.95), (1, "#bfeaf6", 0.85)], x2=1, y2=0)]
    tilt = [-28, -52, -56, -40][k]
    width = [8, 30, 34, 12][k]
    jx, jy = 420, 200
    b = []
    x0, x1 = INNER[0], INNER[2]
    sx = 318  # where the stream falls
    if width:
        top = jy + 30
        bottom = 640
        b += [path(f"M{sx - width / 2},{top} Q{sx - width / 2 - 6},{(top + bottom) / 2} {sx - width * 0.35},{bottom} "
                   f"L{sx + width * 0.35},{bottom} Q{sx + width / 2 + 6},{(top + bottom) / 2} {sx + width / 2},{top} Z",
                   fill="url(#stream)", stroke="#8fcbe6", stroke_width=2, opacity=0.9),
              line(sx - width * 0.15, top + 20, sx - width * 0.1, bottom - 30, **stroke_style(PAL["white"], 3, opacity=0.8))]
        # the splash where it lands, spreading rings and drops
        n = [3, 6, 9, 4][k]
        for i in range(n):
            a = math.radians(200 + i * 140 / max(1, n - 1))
            r = 30 + 12 * (i % 3) + 10 * k
            b.append(ellipse(sx + r * math.cos(a), bottom - 10 + r * 0.6 * math.sin(a), 6, 8, fill="#e6fbff",
                             stroke="#8fcbe6", stroke_width=1.5))
        for i in range(2 + (k % 2)):
            r = 40 + i * 34 + 8 * k
            b.append(ellipse(sx, bottom + 6, r, r * 0.28, fill="none", stroke=PAL["white"], stroke_width=3,
                             opacity=f(0.85 - i * 0.25)))
    # the jug, tipped about its base corner
    jug = [path("M-40,-60 L40,-60 Q52,0 36,56 L-36,56 Q-52,0 -40,-60 Z", fill="url(#jug)", stroke="#5a96cc",
                stroke_width=4, stroke_linejoin="round"),
           path("M-40,-60 L-62,-74 L-40,-44 Z", fill="#cfeaf8", stroke="#5a96cc", stroke_width=4, stroke_linejoin="round"),
           path("M40,-40 Q78,-30 70,10 Q64,34 38,34", **stroke_style("#5a96cc", 8)),
           path("M-24,-40 Q-30,0 -20,40", **stroke_style(PAL["white"], 6, opacity=0.7)),
           rect(-40, -10, 80, 50, 10, fill="#a9dcf2", opacity=0.6)]
    b.append(group(jug, transform=f"translate({jx} {jy}) rotate({tilt})"))
    return svg_doc(W, H, "\n".join(b), defs)


def fresh(k):
    """Just after a water change: the water glints clean, sparkles fading out over the frames."""
    rng = random.Random(90)
    b = []
    fade = [1.0, 0.75, 0.45][k]
    x0, y0, x1, y1 = INNER
    for i in range(22):
        x, y = rng.uniform(x0 + 20, x1 - 20), rng.uniform(y0 + 20, y1 - 20)
        r = rng.uniform(8, 18) * (0.7 + 0.3 * ((i + k) % 3) / 2)
        b.append(path(sparkle_path(x, y, r), fill=PAL["white"], opacity=f(0.9 * fade)))
    for i in range(3):
        x = x0 + 60 + i * 150 + k * 30
        b.append(path(f"M{x},{y0} L{x + 36},{y0} L{x - 80},{y1} L{x - 116},{y1} Z", fill=PAL["white"],
                      opacity=f(0.18 * fade)))
    return svg_doc(W, H, "\n".join(b))


def flash():
    """Plain white: the photo's flash (the game stretches it over the screen and fades it out)."""
    return svg_doc(16, 16, rect(0, 0, 16, 16, fill="#ffffff"))


def generate(root):
    out = []
    for k in range(2):
        out.append(write(root, f"Moments/farewell/{k}.svg", farewell(k)))
    for k in range(2):
        out.append(write(root, f"Moments/reward/{k}.svg", reward(k)))
    out += [write(root, "Moments/away.svg", away_card()), write(root, "Moments/saved.svg", saved_card())]
    for k in range(4):
        out.append(write(root, f"Water/pour/{k}.svg", pour(k)))
    for k in range(3):
        out.append(write(root, f"Water/fresh/{k}.svg", fresh(k)))
    out.append(write(root, "UI/flash.svg", flash()))
    return out
