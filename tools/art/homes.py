"""The pet's homes: six homes for levels 0-5, each grander than the last, and decorated variations of
the grandest for every level after that.

Every home is drawn on the 540 x 960 canvas and shares one layout, so the interface can rely on it:

- the top band (y < HUD_BOTTOM) holds only the backdrop (wall or sky), never a feature of the home:
  the head-up display's plate sits there;
- the water fills a rounded shape of its own, and the pet's drawn outline stays inside the home's
  inner area (listed in homes.json), which lies in the water and above the button row at the bottom
  of the screen;
- decoration stays near the sides and the bottom so the middle is open for the pet.

Each home has its frames `Home/<name>/<n>.svg`, the still picture with one living frame each
(bubbles rising, plants swaying, light moving), played slowly in a loop, and a murk overlay
`Home/<name>_murk.svg` shaped exactly like its water, which the game fades in as the water quality
falls. `Home/homes.json` lists them with their areas.
"""

import math
import random

from svgkit import (PAL, circle, ellipse, f, group, line, linear_gradient, path, polygon, radial_gradient,
                    rect, sparkle_path, star_points, stroke_style, svg_doc, write)

W, H = 540, 960
HUD_BOTTOM = 150          # the head-up display's band: backdrop only
LIFE_FRAMES = 4           # frames of the living overlay
LIFE_FPS = 3              # played this slowly: the home breathes, it does not flicker
INNER = (40, 196, 500, 808)  # the inner area most homes share (x0, y0, x1, y1); homes.json has each one


def _phase(k):
    return 2 * math.pi * k / LIFE_FRAMES


# ---------------------------------------------------------------------------------------------
# Shared pieces


def _wavy(x0, x1, y, amp, waves, bottom, shift=0.0):
    """A closed shape whose top edge is a gentle wave from x0 to x1 at height y, down to `bottom`."""
    n = waves * 2
    step = (x1 - x0) / n
    d = f"M{f(x0)},{f(y)}"
    for i in range(n):
        cx = x0 + step * (i + 0.5)
        a = amp * (1 if i % 2 else -1) * (math.cos(shift) if shift else 1)
        d += f" Q{f(cx)},{f(y + a)} {f(x0 + step * (i + 1))},{f(y)}"
    d += f" L{f(x1)},{f(bottom)} L{f(x0)},{f(bottom)} Z"
    return d


def _bubble(x, y, r, op=1.0):
    return [circle(x, y, r, fill=PAL["white"], fill_opacity=0.28 * op, stroke=PAL["white"], stroke_width=2.2,
                   stroke_opacity=0.9 * op),
            circle(x - r * 0.35, y - r * 0.35, r * 0.28, fill=PAL["white"], opacity=0.9 * op)]


def _bubble_column(k, x, y_bottom, y_top, spacing, r0, wobble=6.0, seed=0):
    """Bubbles rising from (x, y_bottom) to y_top; over the frames each moves up by spacing / frames, so
    the loop is seamless. Bubbles grow a little as they rise and fade just under the surface."""
    out = []
    t = k / LIFE_FRAMES
    n = int((y_bottom - y_top) / spacing) + 1
    for i in range(n):
        y = y_bottom - (i + t) * spacing
        if y < y_top:
            continue
        rise = (y_bottom - y) / (y_bottom - y_top)
        r = r0 * (0.7 + 0.6 * rise)
        bx = x + wobble * math.sin(i * 1.7 + seed + t * 2 * math.pi)
        op = 1.0 if rise < 0.85 else max(0.0, (1 - rise) / 0.15)
        out += _bubble(bx, y, r, op)
    return out


def _pebbles(rng, n, x0, x1, y0, y1, colours, rmin=9, rmax=18):
    out = []
    for _ in range(n):
        x, y = rng.uniform(x0, x1), rng.uniform(y0, y1)
        rx = rng.uniform(rmin, rmax)
        out.append(ellipse(x, y, rx, rx * rng.uniform(0.55, 0.75), fill=rng.choice(colours), stroke="#000000",
                           stroke_opacity=0.08, stroke_width=1))
        out.append(ellipse(x - rx * 0.3, y - rx * 0.22, rx * 0.35, rx * 0.16, fill=PAL["white"], opacity=0.45))
    return out


def _cubic_point(p0, p1, p2, p3, t):
    u = 1 - t
    return (u ** 3 * p0[0] + 3 * u * u * t * p1[0] + 3 * u * t * t * p2[0] + t ** 3 * p3[0],
            u ** 3 * p0[1] + 3 * u * u * t * p1[1] + 3 * u * t * t * p2[1] + t ** 3 * p3[1])


def _seaweed(x, base, height, sway, colour, dark, leaves=5, width=5):
    """A frond of seaweed; `sway` bends its top sideways (the living frames vary it)."""
    p0, p1 = (x, base), (x + sway * 0.6, base - height * 0.35)
    p2, p3 = (x - sway * 0.4, base - height * 0.7), (x + sway, base - height)
    d = f"M{f(p0[0])},{f(p0[1])} C{f(p1[0])},{f(p1[1])} {f(p2[0])},{f(p2[1])} {f(p3[0])},{f(p3[1])}"
    out = [path(d, **stroke_style(dark, width + 4)), path(d, **stroke_style(colour, width))]
    for i in range(leaves):
        t = (i + 1) / (leaves + 1)
        px, py = _cubic_point(p0, p1, p2, p3, t)
        side = 1 if i % 2 else -1
        cx = px + side * 14
        out.append(ellipse(cx, py, 17, 7, fill=colour, stroke=dark, stroke_width=2,
                           transform=f"rotate({f(-35 * side + sway * 0.4)} {f(cx)} {f(py)})"))
    return out


def _rays(k, xs, y0, y1, op=0.10, drift=10):
    """Soft beams of light slanting down through the water; they drift and brighten in turn."""
    out = []
    for i, x in enumerate(xs):
        dx = drift * math.sin(_phase(k) + i * 1.9)
        o = op * (0.65 + 0.35 * math.sin(_phase(k) + i * 2.3))
        out.append(path(f"M{f(x + dx)},{y0} L{f(x + dx + 44)},{y0} L{f(x + dx * 0.3 + 8)},{y1} "
                        f"L{f(x + dx * 0.3 - 70)},{y1} Z", fill=PAL["white"], opacity=f(o)))
    return out


def _surface_glints(k, x0, x1, y, n, seed):
    """Little bright dashes dancing on the water's surface."""
    rng = random.Random(seed)
    out = []
    for i in range(n):
        x = rng.uniform(x0 + 20, x1 - 20)
        yy = y + rng.uniform(0, 30)
        ln = 10 + 8 * (0.5 + 0.5 * math.sin(_phase(k) + i * 1.3))
        o = 0.35 + 0.45 * (0.5 + 0.5 * math.sin(_phase(k) + i * 2.1))
        out.append(line(x - ln, yy, x + ln, yy, **stroke_style(PAL["white"], 3, opacity=f(o))))
    return out


def _ripples(k, spots, colour="#ffffff"):
    """Rings spreading on still water, each a quarter cycle behind the last."""
    out = []
    for i, (x, y, rmax) in enumerate(spots):
        t = ((k + i) % LIFE_FRAMES) / LIFE_FRAMES
        r = rmax * (0.3 + 0.7 * t)
        out.append(ellipse(x, y, r, r * 0.35, fill="none", stroke=colour, stroke_width=2.5,
                           opacity=f(0.75 * (1 - t) + 0.1)))
    return out


def _falling(k, seed, columns, y_top, y_bottom, spacing):
    """Points drifting down in loose columns: each moves a quarter of `spacing` a frame and sways, so
    the loop of frames is seamless. Returns [(x, y, column)]."""
    rng = random.Random(seed)
    pts = []
    t = k / LIFE_FRAMES
    for c in range(columns):
        x0 = 30 + (W - 60) * (c + rng.uniform(0.2, 0.8)) / columns
        offset = rng.uniform(0, spacing)
        n = int((y_bottom - y_top) / spacing) + 1
        for j in range(n):
            y = y_top + (offset + (j + t) * spacing) % (n * spacing)
            if y > y_bottom:
                continue
            pts.append((x0 + 12 * math.sin(2 * math.pi * (j / 3 + t) + c), y, c))
    return pts


def _sparkles(k, spots):
    out = []
    for i, (x, y, r) in enumerate(spots):
        s = 0.5 + 0.5 * math.sin(_phase(k) + i * 1.7)
        out.append(path(sparkle_path(x, y, r * (0.5 + 0.6 * s)), fill=PAL["white"], opacity=f(0.4 + 0.6 * s)))
    return out


def _rounded_rect_path(x0, y0, x1, y1, r):
    return (f"M{f(x0 + r)},{f(y0)} L{f(x1 - r)},{f(y0)} Q{f(x1)},{f(y0)} {f(x1)},{f(y0 + r)} "
            f"L{f(x1)},{f(y1 - r)} Q{f(x1)},{f(y1)} {f(x1 - r)},{f(y1)} L{f(x0 + r)},{f(y1)} "
            f"Q{f(x0)},{f(y1)} {f(x0)},{f(y1 - r)} L{f(x0)},{f(y0 + r)} Q{f(x0)},{f(y0)} {f(x0 + r)},{f(y0)} Z")


def _blob_path(cx, cy, rx, ry, seed, n=28, wob=0.02, power=5.0):
    """A natural pond outline: a rounded, squarish oval (a superellipse) with a gently wobbling edge, so
    it holds a rectangle nearly as large as itself."""
    rng = random.Random(seed)
    pts = []
    for i in range(n):
        a = 2 * math.pi * i / n
        k = 1 + rng.uniform(-wob, wob)
        c, s = math.cos(a), math.sin(a)
        pts.append((cx + rx * k * math.copysign(abs(c) ** (2 / power), c),
                    cy + ry * k * math.copysign(abs(s) ** (2 / power), s)))
    # a closed smooth curve through the midpoints, with the points as controls
    mids = [((pts[i][0] + pts[(i + 1) % n][0]) / 2, (pts[i][1] + pts[(i + 1) % n][1]) / 2) for i in range(n)]
    d = f"M{f(mids[-1][0])},{f(mids[-1][1])}"
    for i in range(n):
        d += f" Q{f(pts[i][0])},{f(pts[i][1])} {f(mids[i][0])},{f(mids[i][1])}"
    return d + " Z"


def _murk(water_d, inner, seed):
    """The murk overlay: the water's own shape, cloudy green-brown with floating specks, fully opaque (the
    game sets its opacity from the water quality)."""
    rng = random.Random(seed)
    defs = [linear_gradient("murk", [(0, "#7d8c4c"), (0.6, "#6b6a3a"), (1, "#56492a")])]
    b = [path(water_d, fill="url(#murk)")]
    # clouds of suspended muck and drifting specks, kept inside the water by a rounded inset
    x0, y0, x1, y1 = inner
    for _ in range(14):
        x, y = rng.uniform(x0 + 40, x1 - 40), rng.uniform(y0 + 30, y1 - 40)
        r = rng.uniform(40, 90)
        b.append(ellipse(x, y, r, r * 0.55, fill=rng.choice(["#96a25e", "#4f4526", "#6f7a40"]), opacity=0.4))
    for _ in range(70):
        x, y = rng.uniform(x0 + 6, x1 - 6), rng.uniform(y0 + 6, y1 - 6)
        b.append(circle(x, y, rng.uniform(1.5, 4), fill=rng.choice(["#3f3520", "#c9c79a"]), opacity=0.7))
    return svg_doc(W, H, "\n".join(b), defs)


# ---------------------------------------------------------------------------------------------
# Level 0: a small glass tank on a table in a cosy room


WATER0 = _rounded_rect_path(30, 180, 510, 818, 20)


def level0():
    rng = random.Random(10)
    defs = [linear_gradient("wall", [(0, "#fff1e0"), (1, "#ffe0c7")]),
            linear_gradient("water", [(0, "#d9f4f6"), (1, "#a9dde4")]),
            linear_gradient("sand", [(0, PAL["sand"]), (1, PAL["sand_dark"])]),
            linear_gradient("table", [(0, "#eac9a1"), (1, "#d9ad7f")])]
    b = [rect(0, 0, W, H, fill="url(#wall)")]
    for i in range(8 * 33):  # soft polka dots on the wallpaper
        x, y = (i % 8) * 72 + (36 if (i // 8) % 2 else 0), (i // 8) * 30 + 12
        b.append(circle(x, y, 6, fill="#ffc9a8", opacity=0.4))
    b += [rect(0, 846, W, 114, fill="url(#table)"), rect(0, 842, W, 10, fill="#f3d8b6"),
          ellipse(270, 850, 252, 10, fill="#b98358", opacity=0.25)]
    b += [rect(20, 162, 500, 680, 30, fill=PAL["glass"], stroke="#bcdfe4", stroke_width=6),
          path(WATER0, fill="url(#water)"),
          path(_wavy(30, 510, 188, 5, 6, 214), fill="#e9fafb", opacity=0.8)]
    b += [path(_wavy(30, 510, 770, 8, 4, 812), fill="url(#sand)"), rect(30, 796, 480, 22, 16, fill="url(#sand)")]
    b += _pebbles(rng, 20, 56, 484, 780, 808, ["#f4b9b2", "#d9d2e9", "#c6e2d4", "#f7e1a8", "#e3d3c5"])
    b += [path("M120,180 L146,180 L80,818 L54,818 Z", fill=PAL["white"], opacity=0.13),
          path("M164,180 L174,180 L108,818 L98,818 Z", fill=PAL["white"], opacity=0.12)]
    b += [rect(12, 154, 516, 20, 10, fill="#a9d8e6", stroke="#86c1d4", stroke_width=3)]
    # a tiny air stone in the corner: the starter tank's one gadget
    b += [ellipse(462, 800, 16, 7, fill="#9fb7c6")]
    # a half log to hide in, and a little ceramic mushroom beside it
    b += [path("M300,808 L300,772 Q300,738 340,738 L396,738 Q436,738 436,772 L436,808 Z", fill="#c98f64",
               stroke="#8a5a3b", stroke_width=3, stroke_linejoin="round"),
          path("M320,808 L320,780 Q320,758 346,758 L390,758 Q416,758 416,780 L416,808 Z", fill="#6e4630"),
          ellipse(436, 773, 10, 35, fill="#e7b98f", stroke="#8a5a3b", stroke_width=3),
          ellipse(436, 773, 5, 22, fill="none", stroke="#c98f64", stroke_width=2),
          path("M312,744 Q340,730 372,740", **stroke_style("#8fcf9f", 4)),
          rect(196, 786, 12, 22, 4, fill="#fff4e4", stroke="#d9b89a", stroke_width=2),
          path("M182,790 Q202,756 222,790 Z", fill="#f07f7f", stroke="#c9606e", stroke_width=2.5,
               stroke_linejoin="round"),
          circle(196, 778, 3, fill=PAL["white"]), circle(208, 782, 2.5, fill=PAL["white"])]
    return svg_doc(W, H, "\n".join(b), defs)


def level0_life(k):
    b = _bubble_column(k, 462, 790, 200, 62, 6, seed=1)
    b += _seaweed(76, 808, 120, 10 * math.sin(_phase(k)), PAL["leaf"], PAL["leaf_dark"], 3)
    b += _surface_glints(k, 30, 510, 196, 6, 100)
    return svg_doc(W, H, "\n".join(b))


# ---------------------------------------------------------------------------------------------
# Level 1: a bigger wood-framed aquarium with plants


WATER1 = _rounded_rect_path(24, 174, 516, 822, 14)


def level1():
    rng = random.Random(11)
    defs = [linear_gradient("wall", [(0, "#e6f6ec"), (1, "#cdebd9")]),
            linear_gradient("water", [(0, "#cdf0ee"), (0.55, "#a3dcd8"), (1, "#86c9c8")]),
            linear_gradient("sand", [(0, "#f6e2b6"), (1, "#e4c58f")]),
            linear_gradient("wood", [(0, "#d9a877"), (1, "#b9855a")])]
    b = [rect(0, 0, W, H, fill="url(#wall)")]
    for i in range(10):  # pale stripes
        b.append(rect(i * 56 + 8, 0, 24, H, fill=PAL["white"], opacity=0.25))
    b += [rect(0, 852, W, 108, fill="url(#wood)"), rect(0, 852, W, 8, fill="#e4b98b")]
    b += [rect(8, 156, 524, 690, 24, fill="url(#wood)"), path(WATER1, fill="url(#water)"),
          path(_wavy(24, 516, 182, 6, 7, 208), fill="#e6fbf8", opacity=0.75)]
    b += [path(_wavy(24, 516, 760, 10, 3, 822), fill="url(#sand)"), rect(24, 796, 492, 26, 12, fill="url(#sand)")]
    b += _pebbles(rng, 14, 130, 410, 784, 812, ["#f4c2b9", "#e3d8f0", "#fbe6b0"])
    b += [path("M300,812 Q286,790 300,780 Q314,790 300,812 Z", fill="#ffd5cf", stroke="#ee9f98", stroke_width=2),
          polygon(star_points(214, 804, 16, 7), fill="#ffb38a", stroke="#ec8c5e", stroke_width=2,
                  stroke_linejoin="round"),
          ellipse(404, 812, 18, 8, fill="#9fb7c6")]
    # a little treasure chest and a castle tower: the aquarium's ornaments
    b += [rect(120, 774, 46, 30, 5, fill="#c98a4e", stroke="#8e5a2e", stroke_width=3),
          path("M120,782 Q143,758 166,782 Z", fill="#d99a5c", stroke="#8e5a2e", stroke_width=3),
          rect(138, 784, 10, 10, 2, fill=PAL["yellow"], stroke="#8e5a2e", stroke_width=2)]
    b += [rect(440, 700, 44, 104, 4, fill="#d8cfc6", stroke="#a99d92", stroke_width=3),
          polygon([(434, 702), (490, 702), (462, 664)], fill="#f19a8f", stroke="#d0736a", stroke_width=3,
                  stroke_linejoin="round"),
          path("M452,804 L452,776 Q462,764 472,776 L472,804 Z", fill="#7d6f64"),
          rect(456, 724, 12, 16, 6, fill="#7d6f64")]
    b += [rect(0, 148, W, 18, 9, fill="#c99466"), rect(0, 838, W, 14, 7, fill="#c99466")]
    return svg_doc(W, H, "\n".join(b), defs)


def level1_life(k):
    p = _phase(k)
    b = _rays(k, [130, 270, 410], 182, 820, 0.10)
    b += _seaweed(50, 812, 300, 20 * math.sin(p), PAL["leaf"], PAL["leaf_dark"], 6)
    b += _seaweed(86, 816, 190, -14 * math.sin(p + 1), "#a8dcb0", PAL["leaf_dark"], 4)
    b += _seaweed(494, 812, 330, -22 * math.sin(p + 0.5), PAL["leaf"], PAL["leaf_dark"], 7)
    b += _seaweed(420, 816, 170, 14 * math.sin(p + 2), "#a8dcb0", PAL["leaf_dark"], 4)
    b += _bubble_column(k, 404, 800, 196, 58, 7, seed=2)
    b += _bubble_column(k, 143, 770, 196, 90, 4, wobble=3, seed=5)
    b += _surface_glints(k, 24, 516, 190, 7, 101)
    return svg_doc(W, H, "\n".join(b))


# ---------------------------------------------------------------------------------------------
# Level 2: a garden pool edged with round stones


WATER2 = _rounded_rect_path(30, 178, 510, 824, 56)


def _rock_defs():
    return radial_gradient("rock", [(0, "#e3ddd6"), (1, "#b9aea4")], cx=0.4, cy=0.35, r=0.7)


def _hut(x, y, s, roof="#f19a8f", roof_dark="#d0736a"):
    """A little wooden house for the hedgehog, bottom-left at (x, y), s pixels wide."""
    h = s * 0.7
    return [rect(x + s * 0.08, y - h, s * 0.84, h, s * 0.06, fill="#e7b586", stroke="#b57e52", stroke_width=3),
            path(f"M{f(x - s * 0.06)},{f(y - h + 4)} L{f(x + s * 0.5)},{f(y - h - s * 0.45)} "
                 f"L{f(x + s * 1.06)},{f(y - h + 4)} Z", fill=roof, stroke=roof_dark, stroke_width=3,
                 stroke_linejoin="round"),
            path(f"M{f(x + s * 0.32)},{f(y)} L{f(x + s * 0.32)},{f(y - h * 0.5)} "
                 f"Q{f(x + s * 0.5)},{f(y - h * 0.85)} {f(x + s * 0.68)},{f(y - h * 0.5)} L{f(x + s * 0.68)},{f(y)} Z",
                 fill="#7a5238"),
            circle(x + s * 0.5, y - h - s * 0.14, s * 0.07, fill="#fff2c4", stroke=roof_dark, stroke_width=2)]


def _lily(x, y, r, flower=None):
    ry = r * 0.7
    p1 = (x + r * math.cos(math.radians(-20)), y + ry * math.sin(math.radians(-20)))
    p2 = (x + r * math.cos(math.radians(20)), y + ry * math.sin(math.radians(20)))
    out = [path(f"M{f(x)},{f(y)} L{f(p1[0])},{f(p1[1])} A{f(r)},{f(ry)} 0 1 0 {f(p2[0])},{f(p2[1])} Z",
                fill="#8fcf8a", stroke="#6fb06b", stroke_width=2, stroke_linejoin="round"),
           path(f"M{f(x)},{f(y)} L{f(x - r * 0.6)},{f(y - ry * 0.3)}", **stroke_style("#6fb06b", 2))]
    if flower:
        out += [polygon(star_points(x, y - 6, r * 0.45, r * 0.2, 6), fill=flower, stroke="#ee93ae", stroke_width=2,
                        stroke_linejoin="round"), circle(x, y - 6, r * 0.15, fill=PAL["yellow"])]
    return out


def level2():
    defs = [linear_gradient("sky", [(0, "#bfe3ff"), (1, "#e9f6ff")]),
            linear_gradient("grass", [(0, "#b8e6a8"), (1, "#93d184")]),
            linear_gradient("water", [(0, "#bdeef5"), (0.6, "#8fd8e6"), (1, "#74c6d9")]), _rock_defs()]
    b = [rect(0, 0, W, H, fill="url(#grass)"), rect(0, 0, W, 150, fill="url(#sky)"),
         path(_wavy(0, W, 140, 8, 4, 170), fill="#a6dc95")]
    b += [ellipse(110, 64, 56, 20, fill=PAL["white"], opacity=0.8), ellipse(150, 54, 40, 20, fill=PAL["white"], opacity=0.8),
          ellipse(420, 92, 60, 18, fill=PAL["white"], opacity=0.75)]
    b += [rect(16, 162, 508, 676, 68, fill="#cfc6bc"), path(WATER2, fill="url(#water)")]
    for x in range(44, 520, 30):
        b.append(ellipse(x, 170, 19, 13, fill="url(#rock)", stroke="#a69a8f", stroke_width=2))
        b.append(ellipse(x - 8, 832, 19, 13, fill="url(#rock)", stroke="#a69a8f", stroke_width=2))
    for y in range(206, 816, 34):
        b.append(ellipse(22, y, 13, 19, fill="url(#rock)", stroke="#a69a8f", stroke_width=2))
        b.append(ellipse(518, y + 14, 13, 19, fill="url(#rock)", stroke="#a69a8f", stroke_width=2))
    b += [ellipse(456, 792, 60, 32, fill="url(#rock)", stroke="#a69a8f", stroke_width=3),
          ellipse(414, 806, 36, 22, fill="url(#rock)", stroke="#a69a8f", stroke_width=3),
          ellipse(106, 798, 88, 30, fill="#a8dc98", stroke="#82bf72", stroke_width=3)]
    b += _hut(60, 794, 90)
    # flowers along the grass below the pool
    for i, c in enumerate(["#ffc2d4", PAL["yellow"], "#d9c8f2", "#ffc2d4", PAL["yellow"], "#d9c8f2", "#ffc2d4"]):
        b += [circle(40 + i * 76, 870 + (i % 2) * 16, 8, fill=c), circle(40 + i * 76, 870 + (i % 2) * 16, 3, fill="#ffffff")]
    return svg_doc(W, H, "\n".join(b), defs)


def level2_life(k):
    p = _phase(k)
    b = []
    for i, (x, y, r, fl) in enumerate([(466, 250, 30, "#ffc2d4"), (84, 320, 24, None), (452, 610, 26, None),
                                       (96, 560, 20, "#fff0a8")]):
        b += [group(_lily(x, y, r, fl), transform=f"translate(0 {f(2.5 * math.sin(p + i))}) "
                                                   f"rotate({f(4 * math.sin(p + i * 1.3))} {x} {y})")]
    b += _ripples(k, [(200, 300, 40), (360, 480, 46), (240, 690, 36), (150, 430, 30)])
    b += _surface_glints(k, 40, 500, 220, 10, 102)
    # a dragonfly visiting the pool, hovering a little differently each frame
    dx, dy = 300 + 30 * math.sin(p), 230 + 10 * math.cos(p * 2)
    wing = 0.6 + 0.4 * (k % 2)
    b += [ellipse(dx - 10, dy - 8, 14, 5 * wing, fill="#e9f6ff", stroke="#8fb9d8", stroke_width=1.5, opacity=0.85),
          ellipse(dx + 10, dy - 8, 14, 5 * wing, fill="#e9f6ff", stroke="#8fb9d8", stroke_width=1.5, opacity=0.85),
          line(dx, dy - 14, dx, dy + 16, **stroke_style("#5a96cc", 4)), circle(dx, dy - 15, 4, fill="#3f6fa0")]
    return svg_doc(W, H, "\n".join(b))


# ---------------------------------------------------------------------------------------------
# Level 3: a park pond under a willow, with a red bridge and stone lanterns


WATER3 = _blob_path(270, 500, 254, 330, 3)


def _willow(x, y, frond_sway, flip=False, seed=0):
    """A willow leaning in from the side: a leafy crown at the corner and long, thin fronds hanging
    from it, each with small leaves, swaying as a curtain."""
    s = -1 if flip else 1
    rng = random.Random(40 + seed)
    out = [path(f"M{f(x)},{f(y + 160)} Q{f(x + s * 24)},{f(y + 70)} {f(x + s * 80)},{f(y + 24)}",
                **stroke_style("#8a6244", 20)),
           path(f"M{f(x + s * 30)},{f(y + 70)} Q{f(x + s * 90)},{f(y + 56)} {f(x + s * 150)},{f(y + 50)}",
                **stroke_style("#8a6244", 8))]
    fronds = []
    for i in range(15):
        fx = x + s * rng.uniform(20, 170)
        fy = y + rng.uniform(28, 64)
        ln = rng.uniform(110, 250)
        sw = frond_sway * rng.uniform(0.7, 1.3)
        d = f"M{f(fx)},{f(fy)} Q{f(fx + sw * 0.3)},{f(fy + ln * 0.5)} {f(fx + sw)},{f(fy + ln)}"
        fronds.append(path(d, **stroke_style("#6fa85a", 2.5)))
        for j in range(int(ln / 16)):
            t = (j + 1) / (ln / 16 + 1)
            lx, ly = fx + sw * t * t, fy + ln * t
            side = 1 if j % 2 else -1
            fronds.append(ellipse(lx + side * 4, ly, 6, 2.6, fill=rng.choice(["#9fd486", "#8cc874", "#b2e09a"]),
                                  transform=f"rotate({70 * side} {f(lx + side * 4)} {f(ly)})"))
    crown = []
    for _ in range(16):
        cx, cy = x + s * rng.uniform(0, 170), y + rng.uniform(8, 62)
        crown.append(circle(cx, cy, rng.uniform(16, 28), fill=rng.choice(["#8cc874", "#7fbf6a", "#9fd486"])))
    return out + crown + fronds


def _stone_lantern(x, y):
    return [rect(x - 10, y - 40, 20, 40, 3, fill="#c9c1b6", stroke="#8f867b", stroke_width=2.5),
            rect(x - 20, y - 62, 40, 22, 5, fill="#d8d0c5", stroke="#8f867b", stroke_width=2.5),
            rect(x - 10, y - 57, 20, 12, 3, fill="#ffe7a0"),
            path(f"M{x - 28},{y - 62} L{x},{y - 82} L{x + 28},{y - 62} Z", fill="#b9b0a4", stroke="#8f867b",
                 stroke_width=2.5, stroke_linejoin="round"),
            rect(x - 18, y - 4, 36, 8, 3, fill="#b9b0a4")]


def level3():
    rng = random.Random(13)
    defs = [linear_gradient("sky", [(0, "#ffe9d6"), (1, "#fff6ea")]),
            linear_gradient("lawn", [(0, "#c4e8a0"), (1, "#9ed27d")]),
            radial_gradient("water", [(0, "#c6f0ee"), (0.7, "#8fd3d8"), (1, "#6dbccb")], cx=0.45, cy=0.4, r=0.7),
            linear_gradient("bridge", [(0, "#f08a7a"), (1, "#d8604f")]), _rock_defs()]
    b = [rect(0, 0, W, H, fill="url(#lawn)"), rect(0, 0, W, 148, fill="url(#sky)"),
         path(_wavy(0, W, 138, 6, 6, 160), fill="#b5e093")]
    # distant park trees on the horizon, kept low in the band
    for x, r in [(40, 30), (96, 24), (450, 32), (506, 26), (250, 20)]:
        b.append(circle(x, 140 - r * 0.4, r, fill="#9ccf8a", opacity=0.7))
    b += [path(WATER3, fill="#e8d9b6"),
          group([path(WATER3, fill="url(#water)")], transform="translate(270 500) scale(0.97 0.975) translate(-270 -500)")]
    for _ in range(46):  # a ring of mossy stones around the pond
        a = rng.uniform(0, 2 * math.pi)
        x, y = 270 + 266 * math.cos(a), 500 + 340 * math.sin(a)
        if y < 170:
            continue
        b.append(ellipse(x, y, rng.uniform(10, 17), rng.uniform(8, 12), fill="url(#rock)", stroke="#8f9a84",
                         stroke_width=2))
    # lotus and reeds near the edges
    for x, y in [(470, 300), (70, 420), (480, 640)]:
        b += _lily(x, y, 22)
    b += _stone_lantern(64, 850) + _stone_lantern(486, 850)
    # the red arched bridge over the pond's bottom corner
    b += [path("M300,840 Q400,760 520,820 L520,846 Q400,790 300,866 Z", fill="url(#bridge)", stroke="#a9493c",
               stroke_width=3, stroke_linejoin="round")]
    for i in range(7):
        t = i / 6
        x = 300 + 220 * t
        y = 840 - 80 * 4 * t * (1 - t) * 0.95 + (20 * t)
        b.append(line(x, y, x, y - 26, **stroke_style("#a9493c", 4)))
    b.append(path("M300,814 Q400,734 520,794", **stroke_style("#d8604f", 6)))
    return svg_doc(W, H, "\n".join(b), defs)


def level3_life(k):
    p = _phase(k)
    b = _ripples(k, [(180, 330, 44), (330, 520, 50), (220, 700, 40), (380, 300, 34)])
    b += _surface_glints(k, 60, 480, 260, 12, 103)
    for i, (x, y) in enumerate([(470, 300), (70, 420), (480, 640)]):
        b += [group([polygon(star_points(x, y - 6, 12, 6, 8), fill="#ffd0de", stroke="#ee93ae", stroke_width=2,
                             stroke_linejoin="round"), circle(x, y - 6, 3.5, fill=PAL["yellow"])],
                    transform=f"translate(0 {f(2 * math.sin(p + i))})")]
    b += _willow(-14, 150, 12 * math.sin(p))
    b += _willow(554, 150, -12 * math.sin(p + 0.7), flip=True, seed=1)
    # petals drifting down through the air
    for x, y, _ in _falling(k, 33, 5, 210, 770, 190):
        b.append(ellipse(x, y, 6, 3.5, fill="#ffd0de", stroke="#f0a0b8", stroke_width=1,
                         transform=f"rotate({f(30 * math.sin(p + x))} {f(x)} {f(y)})"))
    return svg_doc(W, H, "\n".join(b))


# ---------------------------------------------------------------------------------------------
# Level 4: a mountain lake with a dock, a rowing boat and a log cabin


WATER4 = ("M0,230 Q70,206 140,218 Q270,196 400,216 Q470,206 540,224 L540,830 Q420,846 300,836 "
          "Q160,846 0,826 Z")


def _pine(x, y, s, c="#5fa27a", d="#467f5e"):
    return [rect(x - s * 0.07, y - s * 0.25, s * 0.14, s * 0.25, fill="#8a6244"),
            polygon([(x - s * 0.45, y - s * 0.2), (x, y - s * 0.8), (x + s * 0.45, y - s * 0.2)], fill=c, stroke=d,
                    stroke_width=2.5, stroke_linejoin="round"),
            polygon([(x - s * 0.36, y - s * 0.5), (x, y - s * 1.05), (x + s * 0.36, y - s * 0.5)], fill=c, stroke=d,
                    stroke_width=2.5, stroke_linejoin="round")]


def _cattail(x, base, h, sway):
    tx, ty = x + sway, base - h
    return [path(f"M{x},{base} Q{f(x + sway * 0.3)},{f(base - h * 0.5)} {f(tx)},{f(ty)}", **stroke_style("#6e9a52", 4)),
            ellipse(tx, ty + 10, 6, 16, fill="#9a6a44", transform=f"rotate({f(sway * 0.8)} {f(tx)} {f(ty + 10)})"),
            path(f"M{x},{base} Q{f(x - 14 + sway * 0.2)},{f(base - h * 0.4)} {f(x - 22 + sway * 0.5)},{f(base - h * 0.7)}",
                 **stroke_style("#8fbf6a", 3))]


def level4():
    defs = [linear_gradient("sky", [(0, "#b9dcf7"), (1, "#eaf5fd")]),
            linear_gradient("water", [(0, "#a9dcea"), (0.5, "#7cc3d8"), (1, "#5caec8")]),
            linear_gradient("mtn", [(0, "#c9d6ee"), (1, "#9fb2d6")]),
            linear_gradient("shore", [(0, "#cfe6a8"), (1, "#a9d08a")]),
            linear_gradient("plank", [(0, "#caa077"), (1, "#a67a52")])]
    b = [rect(0, 0, W, H, fill="url(#shore)"), rect(0, 0, W, 240, fill="url(#sky)")]
    # mountains rise from the far shore; their peaks stay below the display band
    b += [path("M0,236 L70,170 L120,200 L200,152 L270,196 L340,158 L420,204 L480,166 L540,196 L540,240 L0,240 Z",
               fill="url(#mtn)"),
          path("M200,152 L222,170 L210,172 L200,164 L190,174 L180,168 Z", fill=PAL["white"]),
          path("M340,158 L360,176 L348,178 L340,170 L330,180 L320,174 Z", fill=PAL["white"]),
          path("M0,236 Q120,214 270,230 Q420,214 540,232 L540,244 L0,244 Z", fill="#8fc08a")]
    for x in range(8, 540, 34):  # the far shore's forest
        b += _pine(x, 240, 34 + (x * 7) % 14, "#6fae86", "#5a9672")
    b += [path(WATER4, fill="url(#water)")]
    # mountains mirrored in the lake
    b += [path("M0,236 L70,296 L120,270 L200,312 L270,272 L340,306 L420,266 L480,298 L540,272 L540,236 Z",
               fill="#b7c9e6", opacity=0.35)]
    b += [path("M0,826 Q160,846 300,836 Q420,846 540,830 L540,960 L0,960 Z", fill="url(#shore)"),
          path("M0,826 Q160,846 300,836 Q420,846 540,830", **stroke_style("#e8dcb8", 10))]
    b += _pine(30, 900, 120) + _pine(510, 910, 130) + _pine(486, 880, 80)
    # the log cabin on the shore at the bottom left
    b += [rect(70, 840, 120, 70, 4, fill="#b98358", stroke="#7a5238", stroke_width=3)]
    for y in range(850, 910, 12):
        b.append(line(72, y, 188, y, **stroke_style("#8a6244", 2.5)))
    b += [polygon([(60, 846), (130, 796), (200, 846)], fill="#d8604f", stroke="#a9493c", stroke_width=3,
                  stroke_linejoin="round"),
          rect(118, 868, 24, 42, 3, fill="#6e4630"), rect(150, 858, 26, 20, 3, fill="#ffe7a0", stroke="#7a5238",
                                                          stroke_width=2),
          rect(160, 796, 14, 30, 2, fill="#9c8f86")]
    # the dock reaching into the lake at the bottom right, with a rowing boat tied to it
    b += [rect(380, 770, 64, 90, 4, fill="url(#plank)", stroke="#7a5238", stroke_width=3)]
    for y in range(784, 860, 14):
        b.append(line(382, y, 442, y, **stroke_style("#8a6244", 2)))
    b += [rect(378, 770, 8, 40, 2, fill="#7a5238"), rect(438, 770, 8, 40, 2, fill="#7a5238")]
    return svg_doc(W, H, "\n".join(b), defs)


def level4_life(k):
    p = _phase(k)
    b = _surface_glints(k, 20, 520, 300, 14, 104)
    b += _ripples(k, [(160, 420, 50), (320, 600, 46), (240, 340, 36)])
    # the rowing boat bobbing by the dock
    by = 2.5 * math.sin(p)
    b += [group([path("M300,770 Q340,800 372,770 L366,760 L306,760 Z", fill="#e8904a", stroke="#b96a2e",
                      stroke_width=3, stroke_linejoin="round"),
                 line(314, 762, 360, 762, **stroke_style("#ffd9b8", 3)),
                 path("M372,766 Q380,762 386,780", **stroke_style("#8a6244", 2))],
                transform=f"translate(0 {f(by)}) rotate({f(2 * math.sin(p + 1))} 336 772)")]
    for i, x in enumerate([24, 46, 500, 520, 60]):
        b += _cattail(x, 826 if x < 300 else 836, 110 + (i * 17) % 40, 7 * math.sin(p + i * 0.9))
    # two birds gliding to and fro over the lake
    for i, (x, y) in enumerate([(180, 280), (214, 300)]):
        xx = x + 16 * math.sin(p)
        wy = 6 if (k + i) % 2 else -2
        b.append(path(f"M{f(xx - 12)},{f(y + wy)} Q{f(xx - 6)},{f(y - 4)} {f(xx)},{f(y + 2)} "
                      f"Q{f(xx + 6)},{f(y - 4)} {f(xx + 12)},{f(y + wy)}", **stroke_style("#5a6a80", 3)))
    return svg_doc(W, H, "\n".join(b))


# ---------------------------------------------------------------------------------------------
# Level 5: a seaside lagoon with palms, a lighthouse and a sailing boat on the horizon; the decorated
# variations of it serve every level after 5.


WATER5 = ("M0,206 L540,206 L540,760 Q500,800 430,812 Q330,836 270,830 Q190,836 110,814 "
          "Q40,800 0,764 Z")

SEASONS = {
    "sunset": dict(sky=("#ffd6a8", "#ffeccf"), sea=("#9fe0e6", "#5cc0d0", "#3ea6bf"), sand=("#f8e3b4", "#eccb8a")),
    "night": dict(sky=("#2e3a6e", "#55609a"), sea=("#4f7fb0", "#3a6a9e", "#2c5486"), sand=("#c8b894", "#a9987a")),
    "festival": dict(sky=("#bfe6ff", "#eaf7ff"), sea=("#a6ecf0", "#62cfd8", "#3db3c6"), sand=("#fae7bd", "#efcf92")),
    "autumn": dict(sky=("#ffc48a", "#ffe2bb"), sea=("#9fd2d6", "#66b3bf", "#4a97aa"), sand=("#f2d7a4", "#ddb57a")),
    "winter": dict(sky=("#d8e4f4", "#f2f6fb"), sea=("#b9dde8", "#8cc3d6", "#6aa6c2"), sand=("#f4f6f8", "#dfe6ee")),
}


def _palm(x, base, h, lean, frond_sway, flip=False):
    s = -1 if flip else 1
    tx, ty = x + s * lean, base - h
    out = [path(f"M{x},{base} Q{f(x + s * lean * 0.2)},{f(base - h * 0.6)} {f(tx)},{f(ty)}",
                **stroke_style("#b98358", 16)),
           path(f"M{x},{base} Q{f(x + s * lean * 0.2)},{f(base - h * 0.6)} {f(tx)},{f(ty)}",
                **stroke_style("#d3a073", 8, opacity=0.6))]
    for a in (-165, -130, -95, -60, -25, 10, 190):
        ang = math.radians(a + frond_sway)
        ln = 96
        ex, ey = tx + ln * math.cos(ang), ty + ln * 0.62 * math.sin(ang) + 34
        mx, my = tx + ln * 0.55 * math.cos(ang), ty + ln * 0.45 * math.sin(ang) - 12
        # the leaf's two edges bulge either side of its midrib
        nx, ny = -(my - ty), (mx - tx)
        norm = math.hypot(nx, ny) or 1
        nx, ny = nx / norm * 13, ny / norm * 13
        out += [path(f"M{f(tx)},{f(ty)} Q{f(mx + nx)},{f(my + ny)} {f(ex)},{f(ey)} "
                     f"Q{f(mx - nx)},{f(my - ny)} {f(tx)},{f(ty)} Z", fill="#6fbf7a", stroke="#4f9a5e",
                     stroke_width=2.5, stroke_linejoin="round"),
                path(f"M{f(tx)},{f(ty)} Q{f(mx)},{f(my)} {f(ex)},{f(ey)}", **stroke_style("#4f9a5e", 2))]
    out += [circle(tx - 6, ty + 8, 8, fill="#8a5a3b"), circle(tx + 7, ty + 10, 8, fill="#7a4e33")]
    return out


def _lighthouse(x, y, s=1.0, lit=False):
    out = [polygon([(x - 14 * s, y), (x - 9 * s, y - 70 * s), (x + 9 * s, y - 70 * s), (x + 14 * s, y)], fill="#ffffff",
                   stroke="#b9aea4", stroke_width=2),
           polygon([(x - 12.5 * s, y - 20 * s), (x - 11 * s, y - 38 * s), (x + 11 * s, y - 38 * s),
                    (x + 12.5 * s, y - 20 * s)], fill="#f07f7f"),
           polygon([(x - 10 * s, y - 52 * s), (x - 9.5 * s, y - 64 * s), (x + 9.5 * s, y - 64 * s),
                    (x + 10 * s, y - 52 * s)], fill="#f07f7f"),
           rect(x - 8 * s, y - 82 * s, 16 * s, 12 * s, 2, fill="#ffe08a" if lit else "#fff6d8", stroke="#8f867b",
                stroke_width=1.5),
           polygon([(x - 11 * s, y - 82 * s), (x, y - 92 * s), (x + 11 * s, y - 82 * s)], fill="#f07f7f")]
    return out


def level5(season="sunset"):
    c = SEASONS[season]
    rng = random.Random(15)
    defs = [linear_gradient("sky", [(0, c["sky"][0]), (1, c["sky"][1])]),
            linear_gradient("sea", [(0, c["sea"][0]), (0.5, c["sea"][1]), (1, c["sea"][2])]),
            linear_gradient("sand", [(0, c["sand"][0]), (1, c["sand"][1])]),
            radial_gradient("sun", [(0, "#fff6d0", 1), (1, "#ffd28a", 0)])]
    b = [rect(0, 0, W, H, fill="url(#sand)"), rect(0, 0, W, 214, fill="url(#sky)")]
    if season == "night":
        b += [circle(90, 176, 22, fill="#fff6d8"), circle(100, 170, 20, fill=c["sky"][1])]  # a crescent moon
    elif season == "winter":
        b += [path("M0,170 Q140,150 270,172 Q400,150 540,170", **stroke_style("#a8e8c8", 10, opacity=0.5)),
              path("M0,186 Q140,168 270,188 Q400,166 540,186", **stroke_style("#c9b8f0", 8, opacity=0.45))]
    else:
        b += [circle(270, 206, 60, fill="url(#sun)"), circle(270, 206, 26, fill="#fff1c4", opacity=0.9)]
    b += [path(WATER5, fill="url(#sea)")]
    # the far headland with its lighthouse, low on the horizon
    b += [path("M380,208 Q420,180 470,188 Q510,192 540,204 L540,210 L380,210 Z", fill="#8fae86" if season != "winter"
               else "#e8eef4", stroke="#6e8f6a" if season != "winter" else "#b9c6d6", stroke_width=2)]
    b += _lighthouse(476, 194, 0.5, lit=season == "night")
    # a crescent of beach round the lagoon's bottom, with shells and a starfish
    b += [path("M0,764 Q40,800 110,814 Q190,836 270,830 Q330,836 430,812 Q500,800 540,760",
               **stroke_style("#ffffff", 8, opacity=0.7))]
    for _ in range(10):
        x, y = rng.uniform(30, 510), rng.uniform(860, 940)
        b.append(ellipse(x, y, 5, 3, fill=c["sand"][1]))
    b += [polygon(star_points(90, 880, 18, 8), fill="#ffb38a", stroke="#ec8c5e", stroke_width=2,
                  stroke_linejoin="round"),
          path("M420,900 Q404,874 420,862 Q436,874 420,900 Z", fill="#ffd5cf", stroke="#ee9f98", stroke_width=2)]
    # coral at the lagoon's edges, under water
    for x, y, col in [(40, 740, "#ff9fae"), (500, 736, "#ffb38a"), (470, 770, "#d9a8f0")]:
        for j in range(5):
            a = math.radians(-150 + j * 30)
            b.append(path(f"M{x},{y} Q{f(x + 20 * math.cos(a))},{f(y - 10)} {f(x + 38 * math.cos(a))},{f(y + 38 * math.sin(a))}",
                          **stroke_style(col, 8)))
    # a sandcastle on the beach, flag flying
    b += [rect(214, 890, 70, 40, 3, fill="#eccb8a", stroke="#c9a060", stroke_width=2.5),
          rect(204, 870, 26, 60, 3, fill="#f2d69a", stroke="#c9a060", stroke_width=2.5),
          rect(268, 870, 26, 60, 3, fill="#f2d69a", stroke="#c9a060", stroke_width=2.5),
          path("M238,930 L238,912 Q249,900 260,912 L260,930 Z", fill="#b98a50"),
          line(281, 870, 281, 846, **stroke_style("#8a6244", 2.5)),
          polygon([(281, 846), (298, 852), (281, 858)], fill="#f07f7f")]
    for x in (204, 217, 268, 281):
        b.append(rect(x, 864, 8, 8, 1, fill="#f2d69a", stroke="#c9a060", stroke_width=2))
    b += _decor(season)
    return svg_doc(W, H, "\n".join(b), defs)


def _decor(season):
    """The decorations that set each variation apart; all on the beach and shore, none on the water."""
    out = []
    if season == "night":
        for i in range(6):  # lanterns on the beach
            x = 40 + i * 92
            y = 906 - (i % 2) * 18
            out += [line(x, y, x, y + 30, **stroke_style("#8a6244", 3)),
                    ellipse(x, y - 12, 14, 18, fill="#ffcf7a", stroke="#e8904a", stroke_width=2.5),
                    ellipse(x, y - 12, 24, 28, fill="#ffe7a0", opacity=0.25)]
    elif season == "festival":
        # bunting strung across the top of the beach, and a striped umbrella with a beach ball
        pts = [(0, 852), (135, 874), (270, 856), (405, 874), (540, 852)]
        for i in range(len(pts) - 1):
            (x0, y0), (x1, y1) = pts[i], pts[i + 1]
            out.append(line(x0, y0, x1, y1, **stroke_style("#8a6244", 2)))
            for j in range(4):
                t = (j + 0.5) / 4
                x, y = x0 + (x1 - x0) * t, y0 + (y1 - y0) * t
                col = ["#f07f7f", "#ffe08a", "#7fb8e8", "#8fd19e"][(i * 4 + j) % 4]
                out.append(polygon([(x - 10, y), (x + 10, y), (x, y + 20)], fill=col))
        out += [line(470, 950, 470, 880, **stroke_style("#8a6244", 4)),
                path("M420,890 Q470,846 520,890 Z", fill="#ffffff", stroke="#f07f7f", stroke_width=3),
                path("M445,890 Q470,846 495,890", **stroke_style("#f07f7f", 8)),
                circle(150, 920, 22, fill="#ffffff", stroke="#5a96cc", stroke_width=3),
                path("M128,920 Q150,904 172,920", **stroke_style("#f07f7f", 7)),
                path("M136,934 Q150,924 164,934", **stroke_style("#7fb8e8", 6))]
    elif season == "autumn":
        rng = random.Random(55)
        for _ in range(18):  # fallen leaves on the sand
            x, y = rng.uniform(20, 520), rng.uniform(850, 950)
            col = rng.choice(["#e8904a", "#f0bf4c", "#d8604f"])
            out.append(polygon(star_points(x, y, 11, 5, 5, rng.uniform(0, 70)), fill=col, stroke="#b96a2e",
                               stroke_width=1.5, stroke_linejoin="round"))
        out += [ellipse(470, 920, 30, 22, fill="#f0a04a", stroke="#c07a30", stroke_width=3),
                path("M470,898 Q474,888 482,886", **stroke_style("#6e9a52", 4))]
    elif season == "winter":
        out += [path("M0,764 Q40,800 110,814 Q190,836 270,830 Q330,836 430,812 Q500,800 540,760",
                     **stroke_style("#ffffff", 14))]
        # a snowman on the beach
        out += [circle(460, 916, 28, fill="#ffffff", stroke="#b9c6d6", stroke_width=3),
                circle(460, 872, 20, fill="#ffffff", stroke="#b9c6d6", stroke_width=3),
                circle(453, 868, 2.5, fill="#33241d"), circle(467, 868, 2.5, fill="#33241d"),
                polygon([(460, 874), (474, 878), (460, 880)], fill="#ffb36b"),
                path("M444,888 Q460,896 476,888", **stroke_style("#f07f7f", 6))]
    return out


def level5_life(k, season="sunset"):
    p = _phase(k)
    b = _surface_glints(k, 10, 530, 230, 16, 105 if season != "night" else 106)
    # the waves lapping the beach: the foam line breathes in and out
    wy = 6 * math.sin(p)
    b.append(path(f"M0,{f(750 + wy)} Q40,{f(786 + wy)} 110,{f(800 + wy)} Q190,{f(822 + wy)} 270,{f(816 + wy)} "
                  f"Q330,{f(822 + wy)} 430,{f(798 + wy)} Q500,{f(786 + wy)} 540,{f(748 + wy)}",
                  **stroke_style("#ffffff", 5, opacity=0.8)))
    # a sailing boat rocking on the horizon
    sx = 120 + 8 * math.sin(p)
    b += [path(f"M{f(sx - 16)},205 L{f(sx + 16)},205 L{f(sx + 10)},212 L{f(sx - 10)},212 Z", fill="#8a6244"),
          polygon([(sx, 178), (sx, 204), (sx + 14, 204)], fill="#ffffff", stroke="#b9aea4", stroke_width=1),
          polygon([(sx - 2, 184), (sx - 2, 204), (sx - 13, 204)], fill="#ffe9e0")]
    b += _palm(36, 950, 180, 40, 6 * math.sin(p))
    b += _palm(504, 950, 200, 44, -6 * math.sin(p + 0.8), flip=True)
    rng = random.Random(77)
    if season == "night":
        b += _sparkles(k, [(rng.uniform(20, 520), rng.uniform(160, 200), rng.uniform(4, 7)) for _ in range(10)])
        for i in range(10):  # fireflies over the beach
            x, y = rng.uniform(60, 480), rng.uniform(830, 930)
            o = 0.3 + 0.7 * (0.5 + 0.5 * math.sin(p + i * 1.9))
            b += [circle(x, y, 9, fill="#fff6a0", opacity=f(0.3 * o)), circle(x, y, 3.5, fill="#fff6a0", opacity=f(o))]
    elif season == "festival":
        b += _sparkles(k, [(rng.uniform(40, 500), rng.uniform(250, 700), rng.uniform(6, 10)) for _ in range(6)])
    elif season in ("autumn", "winter"):
        for x, y, c in _falling(k, 78, 8, 170, 930, 150):  # leaves or snow over the whole picture
            if season == "autumn":
                b.append(polygon(star_points(x, y, 8, 4, 5, y * 0.6), fill=["#e8904a", "#f0bf4c"][c % 2],
                                 stroke="#b96a2e", stroke_width=1, stroke_linejoin="round"))
            else:
                b.append(circle(x, y, 3 + c % 3, fill="#ffffff", stroke="#c9d6e6", stroke_width=1))
    else:
        for i, (x, y) in enumerate([(160, 150 + 20), (200, 180)]):  # gulls
            xx = x + 14 * math.sin(p + i)
            wy = 5 if (k + i) % 2 else -2
            b.append(path(f"M{f(xx - 10)},{f(y + wy)} Q{f(xx - 5)},{f(y - 3)} {f(xx)},{f(y + 2)} "
                          f"Q{f(xx + 5)},{f(y - 3)} {f(xx + 10)},{f(y + wy)}", **stroke_style("#8a6a5a", 2.5)))
    return svg_doc(W, H, "\n".join(b))


# ---------------------------------------------------------------------------------------------

HOMES = [  # (name, still, living frame, water outline, the pet's inner area)
    ("level0", level0, level0_life, WATER0, (40, 194, 500, 808)),
    ("level1", level1, level1_life, WATER1, (36, 190, 504, 810)),
    ("level2", level2, level2_life, WATER2, (46, 200, 494, 806)),
    ("level3", level3, level3_life, WATER3, (56, 214, 484, 790)),
    ("level4", level4, level4_life, WATER4, (24, 250, 516, 816)),
    ("level5", lambda: level5("sunset"), lambda k: level5_life(k, "sunset"), WATER5, (30, 226, 510, 770)),
]
VARIANTS = ["night", "festival", "autumn", "winter"]


def _with_life(still_svg, life_svg):
    """The still picture with one living frame drawn over it, as one opaque picture: the game shows
    these frames in turn, so a living home costs no more to draw than a still one."""
    body = life_svg[life_svg.index(">", life_svg.index("<svg")) + 1: life_svg.rindex("</svg>")].strip()
    cut = still_svg.rindex("</svg>")
    return still_svg[:cut] + body + "\n" + still_svg[cut:]


def generate(root):
    import json
    out = []
    meta = {"canvas": [W, H], "hudBottom": HUD_BOTTOM,
            "life": {"frames": LIFE_FRAMES, "fps": LIFE_FPS}, "levels": [], "variants": []}

    def frames(name, still, life):
        picture = still()
        return [write(root, f"Home/{name}/{k}.svg", _with_life(picture, life(k))) for k in range(LIFE_FRAMES)]

    for i, (name, still, life, water, inner) in enumerate(HOMES):
        out += frames(name, still, life)
        out.append(write(root, f"Home/{name}_murk.svg", _murk(water, inner, 60 + i)))
        meta["levels"].append({"name": name, "murk": f"Home/{name}_murk", "inner": list(inner)})
    inner5 = HOMES[5][4]
    for season in VARIANTS:
        name = f"level5_{season}"
        out += frames(name, lambda season=season: level5(season), lambda k, season=season: level5_life(k, season))
        meta["variants"].append({"name": name, "murk": "Home/level5_murk", "inner": list(inner5)})
    out.append(write(root, "Home/homes.json", json.dumps(meta, indent=2) + "\n"))
    return out
