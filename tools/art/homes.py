"""The pet's homes: six homes for levels 0-5, each grander and wider on screen than the last, and
decorated variations of the grandest for every level after that.

Every home is drawn on the 540 x 960 canvas and shares one layout, so the interface can rely on it:

- the top band (y < HUD_BOTTOM) holds only the backdrop (wall or sky), never a feature of the home:
  the head-up display's plate sits there;
- the water fills a shape of its own, and the pet's drawn outline stays inside the home's inner area
  (listed in homes.json), which lies in the water and above the button row at the bottom of the screen;
  each level's inner area is wider than the one before (the starter tank stands on a table in a room,
  the lagoon fills the screen), so moving to a bigger home is a visible step up;
- decoration stays near the sides and the bottom so the middle is open for the pet, and the home's key
  props (listed in homes.json) stay wholly above the button row (y < BUTTONS_TOP).

Each home has its still picture `Home/<name>/0.svg` and a few small living pieces
`Home/<name>/life/<piece>/<n>.svg` (bubbles rising, plants swaying, a boat bobbing, a dragonfly
hovering), each in a box of its own, played in loops at LIFE_FPS over the still: only those boxes
change from frame to frame, so the home can move smoothly and still costs little to draw. The murk
overlay `Home/<name>_murk.svg` is shaped exactly like the home's water; the game fades it in as the
water quality falls. `Home/homes.json` lists everything with its boxes, and each home's view: how many
canvas pixels a world unit takes and where the world's origin lies, so that the pet's world (its walk,
the pellets, the dirt) is framed inside the home's water.
"""

import math
import random
import re

from svgkit import (PAL, circle, ellipse, f, group, line, linear_gradient, path, polygon, polyline, radial_gradient,
                    rect, sparkle_path, star_points, stroke_style, svg_doc, write)

W, H = 540, 960
HUD_BOTTOM = 150          # the head-up display's band: backdrop only
BUTTONS_TOP = 822         # the button row's top (canvas units): key props stay above it
LIFE_FPS = 8              # the living pieces' frame rate: smooth, not stepping
# The pellets land within x -2.2..2.2 and y -2.5..2.4 of the pet's world, it walks within x -2.8..2.8:
# each home's view puts that world inside the home's inner area.
PELLET_X, PELLET_Y0, PELLET_Y1 = 2.2, -2.5, 2.4
PELLET_MARGIN = 30        # canvas units kept between the pellets' span and the inner area's edge
# The inner area every home's water holds (x0, y0, x1, y1): the water-change sparkles stay inside it.
INNER = (112, 306, 428, 780)


def _ph(t, shift=0.0):
    return 2 * math.pi * t + shift


# ---------------------------------------------------------------------------------------------
# Shared pieces


def _wavy(x0, x1, y, amp, waves, bottom, shift=0.0):
    """A closed shape whose top edge is a gentle wave from x0 to x1 at height y, down to `bottom`."""
    n = waves * 2
    step = (x1 - x0) / n
    d = f"M{f(x0)},{f(y)}"
    for i in range(n):
        cx = x0 + step * (i + 0.5)
        a = amp * (1 if i % 2 else -1) * math.cos(shift)
        d += f" Q{f(cx)},{f(y + a)} {f(x0 + step * (i + 1))},{f(y)}"
    d += f" L{f(x1)},{f(bottom)} L{f(x0)},{f(bottom)} Z"
    return d


def _bubble(x, y, r, op=1.0):
    return [circle(x, y, r, fill=PAL["white"], fill_opacity=f(0.28 * op), stroke=PAL["white"], stroke_width=2.2,
                   stroke_opacity=f(0.9 * op)),
            circle(x - r * 0.35, y - r * 0.35, r * 0.28, fill=PAL["white"], opacity=f(0.9 * op))]


def _bubble_column(t, x, y_bottom, y_top, spacing, r0, wobble=5.0, seed=0):
    """Bubbles rising from (x, y_bottom) to y_top; over a loop each moves up by one spacing, so the loop
    is seamless. Bubbles grow a little as they rise and fade just under the surface."""
    out = []
    n = int((y_bottom - y_top) / spacing) + 1
    for i in range(n):
        y = y_bottom - (i + t) * spacing
        if y < y_top:
            continue
        rise = (y_bottom - y) / (y_bottom - y_top)
        r = r0 * (0.7 + 0.6 * rise)
        bx = x + wobble * math.sin(i * 1.7 + seed + _ph(t))
        op = min(1.0, (y_bottom - y) / 14) if rise < 0.85 else max(0.0, (1 - rise) / 0.15)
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


SEAWEED_STILL = 0.45  # the share of a frond's height, from its base, that stands still


def _seaweed(x, base, height, sway, colour, dark, leaves=5, width=5, part=None):
    """A frond of seaweed bending with the water. Its lower SEAWEED_STILL stands straight up, whatever
    the sway; above it the frond curves away (starting straight up, so the two parts meet smoothly) and
    its top sways sideways by `sway`. part: None for the whole frond, "still" for the standing part only
    (the still picture's), "moving" for the swaying part only (a living piece's)."""
    joint = (x, base - height * SEAWEED_STILL)
    rest = height * (1 - SEAWEED_STILL)
    c1 = (x, joint[1] - rest * 0.35)
    c2 = (x + sway * 0.55, joint[1] - rest * 0.75)
    top = (x + sway, base - height)
    out = []
    if part in (None, "still"):
        d = f"M{f(x)},{f(base)} L{f(joint[0])},{f(joint[1])}"
        out += [path(d, **stroke_style(dark, width + 4)), path(d, **stroke_style(colour, width))]
    if part in (None, "moving"):
        d = (f"M{f(joint[0])},{f(joint[1])} C{f(c1[0])},{f(c1[1])} {f(c2[0])},{f(c2[1])} "
             f"{f(top[0])},{f(top[1])}")
        out += [path(d, **stroke_style(dark, width + 4)), path(d, **stroke_style(colour, width))]
    for i in range(leaves):
        t = (i + 1) / (leaves + 1)
        moving = t > SEAWEED_STILL
        if part is not None and (part == "moving") != moving:
            continue
        if moving:
            u = (t - SEAWEED_STILL) / (1 - SEAWEED_STILL)
            px, py = _cubic_point(joint, c1, c2, top, u)
            bend = sway * 0.5 * u
        else:
            px, py, bend = x, base - height * t, 0.0
        side = 1 if i % 2 else -1
        cx = px + side * 13
        out.append(ellipse(cx, py, 16, 6.5, fill=colour, stroke=dark, stroke_width=2,
                           transform=f"rotate({f(-35 * side + bend)} {f(cx)} {f(py)})"))
    return out


def _rays(xs, y0, y1, op=0.10):
    """Soft beams of light slanting down through the water."""
    out = []
    for i, x in enumerate(xs):
        o = op * (0.75 + 0.25 * math.sin(i * 2.3))
        out.append(path(f"M{f(x)},{y0} L{f(x + 40)},{y0} L{f(x + 8)},{y1} L{f(x - 60)},{y1} Z", fill=PAL["white"],
                        opacity=f(o)))
    return out


def _surface_glints(t, x0, x1, y, n, seed, depth=24):
    """Little bright dashes dancing on the water's surface."""
    rng = random.Random(seed)
    out = []
    for i in range(n):
        x = rng.uniform(x0 + 16, x1 - 16) + 6 * math.sin(_ph(t, i))
        yy = y + rng.uniform(0, depth)
        ln = 8 + 7 * (0.5 + 0.5 * math.sin(_ph(t, i * 1.3)))
        o = 0.3 + 0.5 * (0.5 + 0.5 * math.sin(_ph(t, i * 2.1)))
        out.append(line(x - ln, yy, x + ln, yy, **stroke_style(PAL["white"], 3, opacity=f(o))))
    return out


def _ripples(t, spots, colour="#ffffff"):
    """Rings spreading on still water, each starting a little after the last."""
    out = []
    for i, (x, y, rmax) in enumerate(spots):
        u = (t + i / max(1, len(spots))) % 1.0
        for j in range(2):
            v = (u + j * 0.5) % 1.0
            r = rmax * (0.25 + 0.75 * v)
            out.append(ellipse(x, y, r, r * 0.35, fill="none", stroke=colour, stroke_width=2.5,
                               opacity=f(0.7 * (1 - v) ** 1.5)))
    return out


def _sparkles(t, spots, colour=None):
    out = []
    for i, (x, y, r) in enumerate(spots):
        s = 0.5 + 0.5 * math.sin(_ph(t, i * 1.7))
        out.append(path(sparkle_path(x, y, r * (0.4 + 0.7 * s)), fill=colour or PAL["white"], opacity=f(0.3 + 0.7 * s)))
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
    x0, y0, x1, y1 = inner
    for _ in range(14):
        x, y = rng.uniform(x0 + 40, x1 - 40), rng.uniform(y0 + 30, y1 - 40)
        r = rng.uniform(30, 80) * (x1 - x0) / 460
        b.append(ellipse(x, y, r, r * 0.55, fill=rng.choice(["#96a25e", "#4f4526", "#6f7a40"]), opacity=0.4))
    for _ in range(70):
        x, y = rng.uniform(x0 + 6, x1 - 6), rng.uniform(y0 + 6, y1 - 6)
        b.append(circle(x, y, rng.uniform(1.5, 4), fill=rng.choice(["#3f3520", "#c9c79a"]), opacity=0.7))
    return svg_doc(W, H, "\n".join(b), defs)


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
    out = [ellipse(x + 2, y + 3, r, ry, fill="#3f8fa0", opacity=0.18),
           path(f"M{f(x)},{f(y)} L{f(p1[0])},{f(p1[1])} A{f(r)},{f(ry)} 0 1 0 {f(p2[0])},{f(p2[1])} Z",
                fill="#8fcf8a", stroke="#6fb06b", stroke_width=2, stroke_linejoin="round"),
           path(f"M{f(x)},{f(y)} L{f(x - r * 0.6)},{f(y - ry * 0.3)}", **stroke_style("#6fb06b", 2))]
    if flower:
        out += [polygon(star_points(x, y - 6, r * 0.45, r * 0.2, 6), fill=flower, stroke="#ee93ae", stroke_width=2,
                        stroke_linejoin="round"), circle(x, y - 6, r * 0.15, fill=PAL["yellow"])]
    return out


class Piece:
    """A living piece of a home: its box on the canvas (x, y, w, h), its number of frames and a
    function drawing it at a moment t of its loop (0 <= t < 1), in canvas coordinates. `front` is what
    of the still picture lies in front of it (a prop the plant sways behind), drawn again over it: the
    box shows it exactly as the still does."""

    def __init__(self, name, box, frames, draw, defs=(), front=()):
        self.name, self.box, self.frames, self.draw = name, box, frames, draw
        self.defs, self.front = list(defs), list(front)

    def svg(self, k, backdrop=(), backdrop_defs=()):
        """Frame k. backdrop: the still picture's elements under the box (and the gradients they use),
        drawn first, so the frame is an opaque picture of its box: the game then draws the frame alone
        there, without blending it over the still."""
        x, y, w, h = self.box
        body = group(list(backdrop) + self.draw(k / self.frames) + self.front, transform=f"translate({f(-x)} {f(-y)})")
        return svg_doc(w, h, body, self.defs + list(backdrop_defs))


def _backdrop(still_svg, box, margin=24, front=()):
    """The elements of a still picture (as written, gradients baked) that may reach into `box`, in their
    order, and the gradient definitions they use. An element's box is taken without its transforms
    (rotated leaves, a scaled group), so `margin` is kept round the box. front: the elements the piece
    draws again over its moving part (the props standing in front of it), which must be the still's last
    ones; they are left out here, so nothing translucent among them is drawn twice."""
    import xml.etree.ElementTree as ET
    ns = "{http://www.w3.org/2000/svg}"
    root = ET.fromstring(still_svg)
    bx, by, bw, bh = box
    x0, y0, x1, y1 = bx - margin, by - margin, bx + bw + margin, by + bh + margin

    def extent(e):
        tag = e.tag.split("}")[-1]
        if tag == "g":
            boxes = [extent(c) for c in e]
            boxes = [b for b in boxes if b]
            if not boxes:
                return None
            return (min(b[0] for b in boxes), min(b[1] for b in boxes), max(b[2] for b in boxes),
                    max(b[3] for b in boxes))
        if tag == "line":
            g = lambda k: float(e.get(k, 0))  # noqa: E731
            ex, ey = sorted((g("x1"), g("x2"))), sorted((g("y1"), g("y2")))
            bb = (ex[0], ey[0], ex[1] - ex[0], ey[1] - ey[0])
        else:
            from svgkit import _bbox
            bb = _bbox(e)
        sw = float(e.get("stroke-width", 0) or 0)
        return (bb[0] - sw, bb[1] - sw, bb[0] + bb[2] + sw, bb[1] + bb[3] + sw)

    defs = {d.get("id"): d for d in root.iter() if d.tag.endswith("Gradient")}
    kept, used = [], set()
    elements = [e for e in root if e.tag != ns + "defs"]
    if front:
        tail = [e.tag.split("}")[-1] for e in elements[-len(front):]]
        assert tail == [re.match(r"<(\w+)", f).group(1) for f in front], "the props in front must end the still"
    for e in elements[:len(elements) - len(front)]:
        b = extent(e)
        if b and b[2] >= x0 and b[0] <= x1 and b[3] >= y0 and b[1] <= y1:
            text = ET.tostring(e, encoding="unicode").replace(' xmlns:ns0="http://www.w3.org/2000/svg"', "")
            text = text.replace("ns0:", "")
            kept.append(text)
            for m in re.finditer(r"url\(#([^)]+)\)", text):
                used.add(m.group(1))
    grads = [ET.tostring(defs[g], encoding="unicode").replace(' xmlns:ns0="http://www.w3.org/2000/svg"', "")
             .replace("ns0:", "") for g in sorted(used) if g in defs]
    return kept, grads


class Home:
    """A home: its still picture, its water's outline (the murk's shape), the pet's inner area, its key
    props (name -> box) with the function drawing them, and its living pieces."""

    def __init__(self, name, still, water, inner, props, pieces, prop_art):
        self.name, self.still, self.water, self.inner = name, still, water, inner
        self.props, self.pieces, self.prop_art = props, pieces, prop_art

    def view(self):
        """Canvas units per world unit, and the canvas point of the world's origin, so that the span the
        pellets land in lies inside the inner area (never larger than the full-screen framing, 96)."""
        x0, y0, x1, y1 = self.inner
        unit = min(96.0, ((x1 - x0) / 2 - PELLET_MARGIN) / PELLET_X,
                   (y1 - y0 - 2 * PELLET_MARGIN) / (PELLET_Y1 - PELLET_Y0))
        mid = (PELLET_Y0 + PELLET_Y1) / 2
        return round(unit, 2), [round((x0 + x1) / 2, 1), round((y0 + y1) / 2 + mid * unit, 1)]


# ---------------------------------------------------------------------------------------------
# Level 0: a small glass tank on a table in a cosy room


WATER0 = _rounded_rect_path(104, 284, 436, 792, 14)


def level0():
    rng = random.Random(10)
    defs = [linear_gradient("wall", [(0, "#fff1e0"), (1, "#ffe0c7")]),
            linear_gradient("water", [(0, "#d9f4f6"), (1, "#a9dde4")]),
            linear_gradient("sand", [(0, PAL["sand"]), (1, PAL["sand_dark"])]),
            linear_gradient("table", [(0, "#e3bd91"), (1, "#c99a6c")]),
            linear_gradient("sky", [(0, "#bfe3ff"), (1, "#eaf6ff")]),
            linear_gradient("pot", [(0, "#f2a98a"), (1, "#d98568")])]
    b = [rect(0, 0, W, H, fill="url(#wall)")]
    for i in range(8 * 33):  # soft polka dots on the wallpaper
        x, y = (i % 8) * 72 + (36 if (i // 8) % 2 else 0), (i // 8) * 30 + 12
        b.append(circle(x, y, 6, fill="#ffc9a8", opacity=0.4))
    # a window with curtains at the top left, a little framed heart at the right
    b += [rect(26, 166, 120, 96, 8, fill="url(#sky)", stroke="#d9ad7f", stroke_width=6),
          ellipse(66, 196, 26, 10, fill=PAL["white"], opacity=0.9), ellipse(84, 190, 18, 10, fill=PAL["white"], opacity=0.9),
          line(86, 166, 86, 262, **stroke_style("#d9ad7f", 4)), line(26, 214, 146, 214, **stroke_style("#d9ad7f", 4)),
          path("M18,158 Q40,214 30,272 L14,272 L14,158 Z", fill="#f7b6b0", stroke="#e3938c", stroke_width=2),
          path("M154,158 Q132,214 142,272 L158,272 L158,158 Z", fill="#f7b6b0", stroke="#e3938c", stroke_width=2),
          rect(10, 152, 152, 8, 4, fill="#c99a6c")]
    b += [rect(446, 176, 64, 56, 6, fill="#fff8ee", stroke="#d9ad7f", stroke_width=5),
          path("M478,220 C458,206 462,190 478,198 C494,190 498,206 478,220 Z", fill="#ff9fb8")]
    # the table the tank stands on
    b += [rect(0, 800, W, 160, fill="url(#table)"), rect(0, 796, W, 12, 4, fill="#f0cfa6"),
          ellipse(270, 806, 200, 8, fill="#a87850", opacity=0.3)]
    # a potted plant beside the tank on the left, a jar of pellets on the right
    b += [path("M30,742 L86,742 L80,802 L36,802 Z", fill="url(#pot)", stroke="#c0705a", stroke_width=3,
               stroke_linejoin="round"), rect(26, 734, 64, 12, 4, fill="#f2b89c", stroke="#c0705a", stroke_width=3)]
    for a, ln in [(-120, 70), (-100, 86), (-78, 80), (-58, 64), (-140, 52)]:
        ang = math.radians(a)
        ex, ey = 58 + ln * math.cos(ang), 736 + ln * math.sin(ang)
        b.append(path(f"M58,736 Q{f(58 + ln * 0.5 * math.cos(ang) - 10)},{f(736 + ln * 0.5 * math.sin(ang))} "
                      f"{f(ex)},{f(ey)} Q{f(58 + ln * 0.6 * math.cos(ang) + 10)},{f(736 + ln * 0.6 * math.sin(ang))} 58,736 Z",
                      fill=PAL["leaf"], stroke=PAL["leaf_dark"], stroke_width=2))
    b += [rect(462, 740, 46, 60, 10, fill="#e9f7f8", stroke="#a9cfd6", stroke_width=3),
          rect(458, 730, 54, 14, 5, fill="#f07f7f", stroke="#c9606e", stroke_width=2)]
    for x, y in [(474, 782), (488, 786), (498, 776), (480, 770), (494, 762)]:
        b.append(circle(x, y, 5.5, fill="#e39a55", stroke="#a9632e", stroke_width=1.5))
    # the tank: glass, water, sand and pebbles
    b += [rect(94, 256, 352, 546, 18, fill=PAL["glass"], stroke="#bcdfe4", stroke_width=6),
          path(WATER0, fill="url(#water)"),
          path(_wavy(104, 436, 292, 4, 5, 312), fill="#e9fafb", opacity=0.8)]
    b += _surface_glints(0.3, 104, 436, 290, 6, 100, 16)
    b += [path(_wavy(104, 436, 752, 7, 3, 792), fill="url(#sand)"), rect(104, 770, 332, 22, 12, fill="url(#sand)")]
    b += _pebbles(rng, 14, 124, 420, 766, 788, ["#f4b9b2", "#d9d2e9", "#c6e2d4", "#f7e1a8", "#e3d3c5"], 7, 13)
    b += [path("M170,284 L190,284 L136,792 L116,792 Z", fill=PAL["white"], opacity=0.13),
          path("M206,284 L214,284 L160,792 L152,792 Z", fill=PAL["white"], opacity=0.12)]
    # the rim along the tank's top, and the air tube down its back corner
    b += [rect(86, 248, 368, 18, 9, fill="#a9d8e6", stroke="#86c1d4", stroke_width=3),
          path("M414,266 L414,772", **stroke_style("#cde6ec", 4)), ellipse(414, 780, 14, 6, fill="#9fb7c6")]
    b += _level0_weed(0, "still") + _level0_props()
    return svg_doc(W, H, "\n".join(b), defs)


LEVEL0_PROPS = {"log": (262, 716, 404, 792), "mushroom": (150, 744, 196, 792), "air stone": (400, 772, 428, 788)}


def _level0_props():
    """A half log to hide in and a little ceramic mushroom: the starter tank's ornaments."""
    return [path("M264,790 L264,756 Q264,722 300,722 L348,722 Q384,722 384,756 L384,790 Z", fill="#c98f64",
                 stroke="#8a5a3b", stroke_width=3, stroke_linejoin="round"),
            path("M282,790 L282,764 Q282,742 306,742 L342,742 Q366,742 366,764 L366,790 Z", fill="#6e4630"),
            ellipse(384, 756, 9, 33, fill="#e7b98f", stroke="#8a5a3b", stroke_width=3),
            ellipse(384, 756, 4.5, 20, fill="none", stroke="#c98f64", stroke_width=2),
            path("M276,728 Q300,716 330,724", **stroke_style("#8fcf9f", 4)),
            rect(166, 768, 12, 22, 4, fill="#fff4e4", stroke="#d9b89a", stroke_width=2),
            path("M152,772 Q172,740 192,772 Z", fill="#f07f7f", stroke="#c9606e", stroke_width=2.5,
                 stroke_linejoin="round"),
            circle(166, 761, 3, fill=PAL["white"]), circle(179, 765, 2.5, fill=PAL["white"])]


def level0_pieces():
    return [Piece("bubbles", (400, 298, 28, 478), 16,
                  lambda t: _bubble_column(t, 414, 770, 300, 60, 5.5, wobble=4, seed=1)),
            # the sprig of weed's upper half sways (its lower half stands still in the picture)
            Piece("weed", (102, 630, 82, 130), 24, lambda t: _level0_weed(t, "moving"))]


def _level0_weed(t, part):
    return (_seaweed(136, 790, 150, 8 * math.sin(_ph(t)), PAL["leaf"], PAL["leaf_dark"], 4, part=part)
            + _seaweed(152, 792, 96, -6 * math.sin(_ph(t, 1.1)), "#a8dcb0", PAL["leaf_dark"], 3, 4, part=part))



# ---------------------------------------------------------------------------------------------
# Level 1: a bigger wood-framed aquarium on a cabinet


WATER1 = _rounded_rect_path(78, 236, 462, 794, 12)


def level1():
    rng = random.Random(11)
    defs = [linear_gradient("wall", [(0, "#e6f6ec"), (1, "#cdebd9")]),
            linear_gradient("water", [(0, "#cdf0ee"), (0.55, "#a3dcd8"), (1, "#86c9c8")]),
            linear_gradient("sand", [(0, "#f6e2b6"), (1, "#e4c58f")]),
            linear_gradient("wood", [(0, "#d9a877"), (1, "#b9855a")]),
            linear_gradient("cab", [(0, "#c99466"), (1, "#a87449")])]
    b = [rect(0, 0, W, H, fill="url(#wall)")]
    for i in range(10):  # pale stripes
        b.append(rect(i * 56 + 8, 0, 24, H, fill=PAL["white"], opacity=0.25))
    # a picture of mountains on the wall, a hint of homes to come
    b += [rect(14, 160, 44, 60, 4, fill="#f4fbff", stroke="#b9855a", stroke_width=4),
          polygon([(18, 214), (30, 186), (40, 200), (48, 182), (54, 214)], fill="#9fb2d6"),
          rect(482, 160, 44, 60, 4, fill="#f4fbff", stroke="#b9855a", stroke_width=4),
          circle(504, 184, 9, fill="#ffd28a"), path("M486,214 Q504,196 522,214 Z", fill="#8fcf9f")]
    # the cabinet under the aquarium
    b += [rect(0, 806, W, 154, fill="url(#cab)"), rect(0, 806, W, 10, fill="#e4b98b")]
    for x in (30, 280):  # the cabinet's two doors, each with a round knob
        b += [rect(x, 830, 230, 112, 10, fill="#b9855a", opacity=0.35),
              path(f"M{x + 6},{834} L{x + 224},{834}", **stroke_style("#e4b98b", 3, opacity=0.6)),
              circle(x + (200 if x < 200 else 30), 880, 7, fill="#e4b98b", stroke="#8e5a2e", stroke_width=2)]
    # the aquarium: wooden frame, water, sand
    b += [rect(60, 212, 420, 598, 20, fill="url(#wood)"), path(WATER1, fill="url(#water)"),
          path(_wavy(78, 462, 244, 5, 6, 266), fill="#e6fbf8", opacity=0.75)]
    b += _rays([150, 270, 390], 244, 790, 0.10)
    b += _surface_glints(0.6, 78, 462, 244, 7, 101, 18)
    b += [path(_wavy(78, 462, 744, 9, 3, 794), fill="url(#sand)"), rect(78, 770, 384, 24, 12, fill="url(#sand)")]
    b += _pebbles(rng, 12, 190, 330, 772, 790, ["#f4c2b9", "#e3d8f0", "#fbe6b0"], 7, 13)
    b += [rect(52, 204, 436, 24, 10, fill="#c99466"), rect(52, 796, 436, 16, 7, fill="#c99466"),
          rect(60, 206, 420, 8, 4, fill="#e4b98b", opacity=0.8)]
    b += _level1_weeds(0, "still", True) + _level1_weeds(0, "still", False) + _level1_props()
    return svg_doc(W, H, "\n".join(b), defs)


LEVEL1_PROPS = {"chest": (118, 736, 180, 792), "castle": (388, 632, 454, 792), "starfish": (220, 764, 258, 798),
                "shell": (296, 756, 320, 792)}


def _level1_props():
    """A little treasure chest, a castle tower, a starfish and a shell: the aquarium's ornaments."""
    return [path("M308,790 Q294,768 308,758 Q322,768 308,790 Z", fill="#ffd5cf", stroke="#ee9f98", stroke_width=2),
            polygon(star_points(239, 782, 16, 7), fill="#ffb38a", stroke="#ec8c5e", stroke_width=2,
                    stroke_linejoin="round"),
            rect(122, 758, 54, 32, 5, fill="#c98a4e", stroke="#8e5a2e", stroke_width=3),
            path("M122,766 Q149,738 176,766 Z", fill="#d99a5c", stroke="#8e5a2e", stroke_width=3),
            rect(144, 768, 10, 10, 2, fill=PAL["yellow"], stroke="#8e5a2e", stroke_width=2),
            rect(398, 676, 46, 114, 4, fill="#d8cfc6", stroke="#a99d92", stroke_width=3),
            polygon([(392, 678), (450, 678), (421, 636)], fill="#f19a8f", stroke="#d0736a", stroke_width=3,
                    stroke_linejoin="round"),
            path("M410,790 L410,762 Q421,750 432,762 L432,790 Z", fill="#7d6f64"),
            rect(415, 700, 12, 16, 6, fill="#7d6f64")]


def _level1_weeds(t, part, left):
    if left:
        p = _ph(t)
        return (_seaweed(118, 792, 300, 10 * math.sin(p), PAL["leaf"], PAL["leaf_dark"], 6, part=part)
                + _seaweed(148, 794, 190, -8 * math.sin(p + 1), "#a8dcb0", PAL["leaf_dark"], 4, part=part))
    p = _ph(t, 0.6)
    return (_seaweed(362, 792, 250, -10 * math.sin(p), PAL["leaf"], PAL["leaf_dark"], 5, part=part)
            + _seaweed(380, 794, 150, 8 * math.sin(p + 2), "#a8dcb0", PAL["leaf_dark"], 3, part=part))


def level1_pieces():
    # the weeds' upper parts sway (their lower parts stand still behind the chest and the castle)
    def left(t):
        return _level1_weeds(t, "moving", left=True)

    def right(t):
        return _level1_weeds(t, "moving", left=False)

    return [Piece("weed_left", (82, 482, 102, 236), 24, left),
            Piece("weed_right", (324, 532, 88, 204), 24, right, front=_level1_props()),
            Piece("bubbles", (406, 258, 30, 388), 16, lambda t: _bubble_column(t, 421, 640, 262, 56, 5.5, 3, 2))]


# ---------------------------------------------------------------------------------------------
# Level 2: a garden pool edged with round stones


WATER2 = _rounded_rect_path(56, 206, 484, 800, 52)


def level2():
    defs = [linear_gradient("sky", [(0, "#bfe3ff"), (1, "#e9f6ff")]),
            linear_gradient("grass", [(0, "#b8e6a8"), (1, "#93d184")]),
            linear_gradient("water", [(0, "#bdeef5"), (0.6, "#8fd8e6"), (1, "#74c6d9")]), _rock_defs()]
    b = [rect(0, 0, W, H, fill="url(#grass)"), rect(0, 0, W, 156, fill="url(#sky)"),
         path(_wavy(0, W, 150, 7, 4, 176), fill="#a6dc95")]
    b += [ellipse(110, 64, 56, 20, fill=PAL["white"], opacity=0.8), ellipse(150, 54, 40, 20, fill=PAL["white"], opacity=0.8),
          ellipse(420, 92, 60, 18, fill=PAL["white"], opacity=0.75)]
    # a low hedge along the far side of the lawn
    for x in range(0, 560, 36):
        b.append(circle(x, 172, 22, fill="#86c476" if (x // 36) % 2 else "#7dbb6d"))
    # flowers in the lawn beside the pool
    for i, (x, y) in enumerate([(20, 300), (24, 460), (18, 620), (520, 340), (516, 520), (522, 700)]):
        c = ["#ffc2d4", PAL["yellow"], "#d9c8f2"][i % 3]
        b += [circle(x, y, 7, fill=c), circle(x, y, 2.5, fill="#ffffff")]
    b += [rect(38, 190, 464, 628, 62, fill="#cfc6bc"), path(WATER2, fill="url(#water)")]
    b += _lily(96, 412, 22) + _ripples(0.35, [(240, 510, 54), (180, 660, 40)])
    b += _surface_glints(0.2, 60, 480, 226, 8, 102, 30)
    for x in range(60, 484, 28):
        b.append(ellipse(x, 196, 17, 12, fill="url(#rock)", stroke="#a69a8f", stroke_width=2))
        b.append(ellipse(x - 6, 808, 17, 12, fill="url(#rock)", stroke="#a69a8f", stroke_width=2))
    for y in range(228, 792, 32):
        b.append(ellipse(42, y, 12, 17, fill="url(#rock)", stroke="#a69a8f", stroke_width=2))
        b.append(ellipse(498, y + 12, 12, 17, fill="url(#rock)", stroke="#a69a8f", stroke_width=2))
    # flowers along the grass below the pool
    for i, c in enumerate(["#ffc2d4", PAL["yellow"], "#d9c8f2", "#ffc2d4", PAL["yellow"], "#d9c8f2", "#ffc2d4"]):
        b += [circle(40 + i * 76, 870 + (i % 2) * 16, 8, fill=c), circle(40 + i * 76, 870 + (i % 2) * 16, 3, fill="#ffffff")]
    b += _level2_props()
    return svg_doc(W, H, "\n".join(b), defs)


LEVEL2_PROPS = {"house": (72, 664, 180, 790), "island": (62, 748, 198, 796), "rocks": (384, 754, 486, 798)}


def _level2_props():
    """The hedgehog's little house on a grassy island, and a pile of rocks."""
    return ([ellipse(442, 776, 42, 20, fill="url(#rock)", stroke="#a69a8f", stroke_width=3),
             ellipse(408, 784, 22, 12, fill="url(#rock)", stroke="#a69a8f", stroke_width=3),
             ellipse(130, 772, 66, 22, fill="#a8dc98", stroke="#82bf72", stroke_width=3)]
            + _hut(80, 772, 92))


def level2_pieces():
    def dragonfly(t):
        p = _ph(t)
        dx, dy = 300 + 34 * math.sin(p), 250 + 12 * math.sin(2 * p)
        wing = 0.35 + 0.65 * abs(math.sin(p * 5))
        tilt = 8 * math.cos(p)
        body = [ellipse(-10, -8, 15, 5 * wing, fill="#e9f6ff", stroke="#8fb9d8", stroke_width=1.5, opacity=0.85),
                ellipse(10, -8, 15, 5 * wing, fill="#e9f6ff", stroke="#8fb9d8", stroke_width=1.5, opacity=0.85),
                ellipse(-9, -1, 12, 4 * wing, fill="#e9f6ff", stroke="#8fb9d8", stroke_width=1.2, opacity=0.8),
                ellipse(9, -1, 12, 4 * wing, fill="#e9f6ff", stroke="#8fb9d8", stroke_width=1.2, opacity=0.8),
                line(0, -14, 0, 18, **stroke_style("#5a96cc", 4)), circle(0, -15, 4.2, fill="#3f6fa0")]
        return [ellipse(dx, dy + 44, 10, 3, fill="#3f8fa0", opacity=0.15),
                group(body, transform=f"translate({f(dx)} {f(dy)}) rotate({f(tilt)})")]

    def lily(x, y, r, flower, shift):
        def draw(t):
            p = _ph(t, shift)
            return ([group(_lily(x, y, r, flower), transform=f"translate(0 {f(2.2 * math.sin(p))}) "
                                                               f"rotate({f(4 * math.sin(p + 0.7))} {x} {y})")]
                    + _ripples(t, [(x + 4, y + r * 0.5, r * 1.6)]))
        return draw

    return [Piece("dragonfly", (238, 214, 124, 98), 16, dragonfly),
            Piece("lily_top", (412, 228, 76, 58), 24, lily(446, 256, 28, "#ffc2d4", 0)),
            Piece("lily_low", (410, 590, 68, 50), 24, lily(440, 614, 24, "#fff0a8", 4))]


# ---------------------------------------------------------------------------------------------
# Level 3: a park pond under two willows, with a red bridge and stone lanterns


WATER3 = _blob_path(270, 502, 246, 306, 3)


def _willow_tree(x, y, flip=False, seed=0):
    """A willow leaning in from the side: its trunk and leafy crown (the fronds hang from it)."""
    s = -1 if flip else 1
    rng = random.Random(40 + seed)
    out = [path(f"M{f(x)},{f(y + 160)} Q{f(x + s * 24)},{f(y + 70)} {f(x + s * 80)},{f(y + 24)}",
                **stroke_style("#8a6244", 20)),
           path(f"M{f(x + s * 30)},{f(y + 70)} Q{f(x + s * 90)},{f(y + 56)} {f(x + s * 150)},{f(y + 50)}",
                **stroke_style("#8a6244", 8))]
    for _ in range(16):
        cx, cy = x + s * rng.uniform(0, 160), y + rng.uniform(12, 62)
        out.append(circle(cx, cy, rng.uniform(16, 26), fill=rng.choice(["#8cc874", "#7fbf6a", "#9fd486"])))
    return out


def _willow_fronds(x, y, sway, flip=False, seed=0, moving=None):
    """The willow's long thin fronds, each with small leaves, as a curtain. The fronds hanging out over
    the water (further than REACH from the trunk) sway, each a little after its neighbour; those near
    the trunk hang still. moving: None for all of them (swaying as `sway` says), True for the swaying
    ones only, False for the still ones only (sway 0)."""
    s = -1 if flip else 1
    rng = random.Random(60 + seed)
    out = []
    for i in range(14):
        fx = x + s * rng.uniform(24, 158)
        fy = y + rng.uniform(40, 66)
        ln = rng.uniform(100, 200)
        swaying = abs(fx - x) > WILLOW_REACH
        sw = sway(i * 0.35) * rng.uniform(0.7, 1.3) if swaying else 0.0
        colours = [rng.choice(["#9fd486", "#8cc874", "#b2e09a"]) for _ in range(int(ln / 16))]
        if moving is not None and moving != swaying:
            continue
        d = f"M{f(fx)},{f(fy)} Q{f(fx + sw * 0.3)},{f(fy + ln * 0.5)} {f(fx + sw)},{f(fy + ln)}"
        out.append(path(d, **stroke_style("#6fa85a", 2.5)))
        for j in range(int(ln / 16)):
            t = (j + 1) / (ln / 16 + 1)
            lx, ly = fx + sw * t * t, fy + ln * t
            side = 1 if j % 2 else -1
            out.append(ellipse(lx + side * 4, ly, 6, 2.6, fill=colours[j],
                               transform=f"rotate({70 * side} {f(lx + side * 4)} {f(ly)})"))
    return out


WILLOW_REACH = 96  # fronds hanging further than this from the trunk, out over the water, sway


def _stone_lantern(x, y):
    return [rect(x - 10, y - 40, 20, 40, 3, fill="#c9c1b6", stroke="#8f867b", stroke_width=2.5),
            rect(x - 20, y - 62, 40, 22, 5, fill="#d8d0c5", stroke="#8f867b", stroke_width=2.5),
            rect(x - 10, y - 57, 20, 12, 3, fill="#ffe7a0"),
            path(f"M{x - 28},{y - 62} L{x},{y - 82} L{x + 28},{y - 62} Z", fill="#b9b0a4", stroke="#8f867b",
                 stroke_width=2.5, stroke_linejoin="round"),
            rect(x - 18, y - 4, 36, 8, 3, fill="#b9b0a4")]


def _lotus(x, y):
    return [ellipse(x, y + 4, 20, 8, fill="#8fcf8a", stroke="#6fb06b", stroke_width=2),
            polygon(star_points(x, y - 6, 12, 6, 8), fill="#ffd0de", stroke="#ee93ae", stroke_width=2,
                    stroke_linejoin="round"), circle(x, y - 6, 3.5, fill=PAL["yellow"])]


def level3():
    rng = random.Random(13)
    defs = [linear_gradient("sky", [(0, "#ffe9d6"), (1, "#fff6ea")]),
            linear_gradient("lawn", [(0, "#c4e8a0"), (1, "#9ed27d")]),
            radial_gradient("water", [(0, "#c6f0ee"), (0.7, "#8fd3d8"), (1, "#6dbccb")], cx=0.45, cy=0.4, r=0.7),
            linear_gradient("bridge", [(0, "#f08a7a"), (1, "#d8604f")]), _rock_defs()]
    b = [rect(0, 0, W, H, fill="url(#lawn)"), rect(0, 0, W, 148, fill="url(#sky)"),
         path(_wavy(0, W, 138, 6, 6, 160), fill="#b5e093")]
    for x, r in [(40, 30), (96, 24), (450, 32), (506, 26), (250, 20)]:
        b.append(circle(x, 140 - r * 0.4, r, fill="#9ccf8a", opacity=0.7))
    b += [path(WATER3, fill="#e8d9b6"),
          group([path(WATER3, fill="url(#water)")], transform="translate(270 502) scale(0.97 0.975) translate(-270 -502)")]
    for _ in range(50):  # a ring of mossy stones around the pond
        a = rng.uniform(0, 2 * math.pi)
        x, y = 270 + 258 * math.cos(a), 502 + 316 * math.sin(a)
        if y < 176:
            continue
        b.append(ellipse(x, y, rng.uniform(10, 16), rng.uniform(8, 12), fill="url(#rock)", stroke="#8f9a84",
                         stroke_width=2))
    b += _willow_tree(-14, 150) + _willow_tree(554, 150, flip=True, seed=1)
    b += (_willow_fronds(-14, 150, lambda d: 0.0, moving=False)
          + _willow_fronds(554, 150, lambda d: 0.0, True, 1, moving=False))
    for x, y in [(72, 424), (466, 624)]:  # lotus flowers by the banks
        b += _lotus(x, y)
    b += _level3_props()
    return svg_doc(W, H, "\n".join(b), defs)


LEVEL3_PROPS = {"lanterns": (14, 706, 134, 808), "bridge": (330, 680, 538, 808)}


def _level3_props():
    """Two stone lanterns on the bank and the red arched bridge over the pond's corner."""
    b = _stone_lantern(44, 802) + _stone_lantern(104, 790)
    b += [path("M332,786 Q430,706 534,770 L534,796 Q430,736 332,806 Z", fill="url(#bridge)", stroke="#a9493c",
               stroke_width=3, stroke_linejoin="round")]
    for i in range(7):
        t = i / 6
        x = 332 + 202 * t
        y = 786 - 70 * 4 * t * (1 - t) * 0.95 + (-16 * t)
        b.append(line(x, y, x, y - 24, **stroke_style("#a9493c", 4)))
    b.append(path("M332,762 Q430,682 534,746", **stroke_style("#d8604f", 6)))
    return b


def level3_pieces():
    def petals(t):
        out = []
        for i, (x0, y0) in enumerate([(176, 232), (226, 250)]):
            u = (t + i / 2) % 1.0
            x, y = x0 + 22 * math.sin(_ph(u, i)) + 16 * u, y0 + 120 * u
            op = min(1.0, 5 * u, 5 * (1 - u))
            out.append(ellipse(x, y, 6, 3.5, fill="#ffd0de", stroke="#f0a0b8", stroke_width=1, opacity=f(op),
                               transform=f"rotate({f(40 * math.sin(_ph(u, x)))} {f(x)} {f(y)})"))
        return out

    return [Piece("willow_left", (66, 184, 94, 204), 24,
                  lambda t: _willow_fronds(-14, 150, lambda d: 11 * math.sin(_ph(t, -d)), moving=True)),
            Piece("willow_right", (380, 186, 94, 232), 24,
                  lambda t: _willow_fronds(554, 150, lambda d: -11 * math.sin(_ph(t, 0.7 - d)), True, 1, moving=True)),
            Piece("petals", (146, 222, 130, 160), 32, petals)]


# ---------------------------------------------------------------------------------------------
# Level 4: a mountain lake with a dock, a rowing boat and a log cabin


WATER4 = ("M0,268 Q70,252 140,260 Q270,244 400,258 Q470,250 540,262 L540,792 Q420,806 300,800 "
          "Q160,808 0,794 Z")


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
    b = [rect(0, 0, W, H, fill="url(#shore)"), rect(0, 0, W, 270, fill="url(#sky)")]
    # mountains rise from the far shore; their peaks stay below the display band
    b += [path("M0,262 L70,196 L120,226 L200,166 L270,218 L340,172 L420,228 L480,186 L540,222 L540,270 L0,270 Z",
               fill="url(#mtn)"),
          path("M200,166 L222,186 L210,188 L200,180 L190,190 L180,184 Z", fill=PAL["white"]),
          path("M340,172 L360,192 L348,194 L340,186 L330,196 L320,190 Z", fill=PAL["white"]),
          path("M480,186 L494,198 L486,200 L480,195 L472,201 L466,197 Z", fill=PAL["white"]),
          path("M0,262 Q120,240 270,256 Q420,240 540,258 L540,272 L0,272 Z", fill="#8fc08a")]
    for x in range(8, 540, 34):  # the far shore's forest
        b += _pine(x, 268, 32 + (x * 7) % 14, "#6fae86", "#5a9672")
    # the log cabin on the far shore, smoke curling from its chimney
    b += [rect(228, 226, 64, 40, 3, fill="#b98358", stroke="#7a5238", stroke_width=2.5)]
    for y in range(234, 264, 8):
        b.append(line(230, y, 290, y, **stroke_style("#8a6244", 2)))
    b += [polygon([(222, 230), (260, 202), (298, 230)], fill="#d8604f", stroke="#a9493c", stroke_width=2.5,
                  stroke_linejoin="round"),
          rect(250, 244, 14, 22, 2, fill="#6e4630"), rect(270, 238, 14, 12, 2, fill="#ffe7a0", stroke="#7a5238",
                                                         stroke_width=1.5),
          rect(278, 200, 9, 20, 2, fill="#9c8f86")]
    b += [path(WATER4, fill="url(#water)")]
    # mountains and the cabin mirrored in the lake
    b += [path("M0,264 L70,322 L120,298 L200,346 L270,302 L340,340 L420,296 L480,326 L540,300 L540,264 Z",
               fill="#b7c9e6", opacity=0.3),
          group([rect(228, 268, 64, 30, fill="#b98358"), polygon([(222, 296), (260, 322), (298, 296)], fill="#d8604f")],
                opacity=0.2)]
    for y in (276, 288, 302, 314):  # the reflection broken by the ripples
        b.append(line(220, y, 300, y, **stroke_style("#a9dcea", 2.5, opacity=0.8)))
    # the lake's surface: soft light streaks and little wave marks, fewer towards the middle
    rng = random.Random(14)
    for y in (360, 430, 520, 610, 690):
        b.append(path(f"M0,{y} Q270,{y - 12} 540,{y}", **stroke_style("#ffffff", 2, opacity=0.12)))
    for _ in range(26):
        x, y = rng.uniform(20, 520), rng.uniform(300, 770)
        if 150 < x < 390 and 380 < y < 700:
            continue
        w = rng.uniform(8, 16)
        b.append(path(f"M{f(x - w)},{f(y)} Q{f(x)},{f(y - 5)} {f(x + w)},{f(y)}", **stroke_style("#e6f6fb", 2.2,
                                                                                                   opacity=0.55)))
    # lily pads by the left shore
    for x, y, r, fl in [(70, 640, 18, "#ffd0de"), (104, 664, 14, None), (52, 690, 15, None)]:
        b += _lily(x, y, r, fl)
    b += [path("M0,794 Q160,808 300,800 Q420,806 540,792 L540,960 L0,960 Z", fill="url(#shore)"),
          path("M0,794 Q160,808 300,800 Q420,806 540,792", **stroke_style("#e8dcb8", 10))]
    b += _pine(22, 820, 96) + _pine(518, 826, 104) + _pine(496, 806, 64)
    for i, x in enumerate([50, 72, 96]):  # cattails on both shores
        b += _cattail(x, 800 + (i % 2) * 6, 96 + (i * 17) % 36, 3 * math.sin(i * 1.7))
    for i, x in enumerate([490, 514]):
        b += _cattail(x, 796 + (i % 2) * 6, 96 + (i * 17) % 36, -3 * math.sin(i * 1.3 + 1))
    b += _ripples(0.4, [(160, 470, 44), (250, 466, 30)])
    b += _level4_props()
    return svg_doc(W, H, "\n".join(b), defs)


LEVEL4_PROPS = {"cabin": (222, 198, 298, 266), "dock": (400, 690, 470, 804)}


def _level4_props():
    """The dock reaching into the lake at the bottom right (the rowing boat tied to it bobs)."""
    b = [rect(404, 694, 60, 104, 4, fill="url(#plank)", stroke="#7a5238", stroke_width=3)]
    for y in range(708, 796, 14):
        b.append(line(406, y, 462, y, **stroke_style("#8a6244", 2)))
    b += [rect(400, 694, 8, 40, 2, fill="#7a5238"), rect(460, 694, 8, 40, 2, fill="#7a5238")]
    return b


def level4_pieces():
    def boat(t):
        p = _ph(t)
        by = 2.5 * math.sin(p)
        return [ellipse(350, 790, 40, 6, fill="#3f7f98", opacity=0.2),
                group([path("M314,766 Q352,800 386,766 L380,756 L320,756 Z", fill="#e8904a", stroke="#b96a2e",
                            stroke_width=3, stroke_linejoin="round"),
                       line(326, 758, 374, 758, **stroke_style("#ffd9b8", 3)),
                       path("M386,762 Q394,758 402,744", **stroke_style("#8a6244", 2))],
                      transform=f"translate(0 {f(by)}) rotate({f(2.2 * math.sin(p + 1))} 350 770)")]

    def birds(t):
        out = []
        for i, (x, y) in enumerate([(180, 176), (214, 192)]):
            xx = x + 20 * math.sin(_ph(t, i * 0.4))
            flap = math.sin(_ph(t * 4, i))
            wy = 6 * flap
            out.append(path(f"M{f(xx - 12)},{f(y + wy)} Q{f(xx - 6)},{f(y - 4)} {f(xx)},{f(y + 2)} "
                            f"Q{f(xx + 6)},{f(y - 4)} {f(xx + 12)},{f(y + wy)}", **stroke_style("#5a6a80", 3)))
        return out

    def ducks(t):
        out = []
        for i, (x0, y0, s) in enumerate([(396, 320, 1.35), (440, 330, 0.9), (472, 334, 0.9)]):
            x = x0 - 26 * math.sin(_ph(t)) + 4 * i * math.sin(_ph(t, 1))
            bob = 1.5 * math.sin(_ph(t * 2, i))
            y = y0 + bob
            out += [ellipse(x + 2 * s, y + 6 * s, 16 * s, 3 * s, fill="#3f7f98", opacity=0.2),
                    path(f"M{f(x - 14 * s)},{f(y)} Q{f(x - 12 * s)},{f(y + 8 * s)} {f(x)},{f(y + 8 * s)} "
                         f"Q{f(x + 14 * s)},{f(y + 8 * s)} {f(x + 15 * s)},{f(y - 3 * s)} Q{f(x + 6 * s)},{f(y + 1 * s)} "
                         f"{f(x - 14 * s)},{f(y)} Z", fill="#fff8ec", stroke="#b9aea4", stroke_width=1.5),
                    circle(x - 10 * s, y - 5 * s, 5.5 * s, fill="#fff8ec", stroke="#b9aea4", stroke_width=1.5),
                    polygon([(x - 15 * s, y - 5 * s), (x - 21 * s, y - 3 * s), (x - 15 * s, y - 2 * s)], fill="#ffb36b"),
                    circle(x - 11 * s, y - 6 * s, 1.1 * s + 0.3, fill="#33241d")]
            # the ripple each leaves behind it
            out.append(path(f"M{f(x + 12 * s)},{f(y + 8 * s)} Q{f(x + 22 * s)},{f(y + 6 * s)} {f(x + 30 * s)},{f(y + 9 * s)}",
                            **stroke_style("#ffffff", 1.8, opacity=0.6)))
        return out

    return [Piece("boat", (306, 734, 102, 66), 24, boat),
            Piece("ducks", (338, 298, 188, 50), 32, ducks),
            Piece("birds", (142, 164, 110, 40), 16, birds)]


# ---------------------------------------------------------------------------------------------
# Level 5: a seaside lagoon with palms, a lighthouse and a sailing boat on the horizon; the decorated
# variations of it serve every level after 5.


WATER5 = ("M0,206 L540,206 L540,744 Q500,774 430,784 Q330,800 270,796 Q190,800 110,786 "
          "Q40,774 0,748 Z")
SHORE5 = "M0,748 Q40,774 110,786 Q190,800 270,796 Q330,800 430,784 Q500,774 540,744"

SEASONS = {
    "sunset": dict(sky=("#ffd6a8", "#ffeccf"), sea=("#9fe0e6", "#5cc0d0", "#3ea6bf"), sand=("#f8e3b4", "#eccb8a")),
    "night": dict(sky=("#2e3a6e", "#55609a"), sea=("#4f7fb0", "#3a6a9e", "#2c5486"), sand=("#c8b894", "#a9987a")),
    "festival": dict(sky=("#bfe6ff", "#eaf7ff"), sea=("#a6ecf0", "#62cfd8", "#3db3c6"), sand=("#fae7bd", "#efcf92")),
    "autumn": dict(sky=("#ffc48a", "#ffe2bb"), sea=("#9fd2d6", "#66b3bf", "#4a97aa"), sand=("#f2d7a4", "#ddb57a")),
    "winter": dict(sky=("#d8e4f4", "#f2f6fb"), sea=("#b9dde8", "#8cc3d6", "#6aa6c2"), sand=("#f4f6f8", "#dfe6ee")),
}
PALMS = [(30, 960, 330, 40, False), (510, 960, 344, 46, True)]  # base x, base y, height, lean, flipped


def _palm_top(x, base, h, lean, flip):
    s = -1 if flip else 1
    return x + s * lean, base - h


def _palm_trunk(x, base, h, lean, flip):
    s = -1 if flip else 1
    tx, ty = _palm_top(x, base, h, lean, flip)
    d = f"M{x},{base} Q{f(x + s * lean * 0.2)},{f(base - h * 0.6)} {f(tx)},{f(ty)}"
    out = [path(d, **stroke_style("#b98358", 16)), path(d, **stroke_style("#d3a073", 8, opacity=0.6))]
    for i in range(1, 8):  # rings on the trunk
        t = i / 8
        px = (1 - t) ** 2 * x + 2 * (1 - t) * t * (x + s * lean * 0.2) + t * t * tx
        py = (1 - t) ** 2 * base + 2 * (1 - t) * t * (base - h * 0.6) + t * t * ty
        out.append(line(px - 7, py, px + 7, py + 2, **stroke_style("#9c6c46", 2, opacity=0.6)))
    return out


def _palm_crown(tx, ty, frond_sway, flip, autumn=False):
    out = []
    leaf, dark = ("#8fbf6a", "#6e9a52") if autumn else ("#6fbf7a", "#4f9a5e")
    for i, a in enumerate((-165, -130, -95, -60, -25, 10, 190)):
        ang = math.radians(a + frond_sway * (1 + 0.3 * math.sin(i)))
        ln = 96
        ex, ey = tx + ln * math.cos(ang), ty + ln * 0.62 * math.sin(ang) + 34
        mx, my = tx + ln * 0.55 * math.cos(ang), ty + ln * 0.45 * math.sin(ang) - 12
        nx, ny = -(my - ty), (mx - tx)
        norm = math.hypot(nx, ny) or 1
        nx, ny = nx / norm * 13, ny / norm * 13
        out += [path(f"M{f(tx)},{f(ty)} Q{f(mx + nx)},{f(my + ny)} {f(ex)},{f(ey)} "
                     f"Q{f(mx - nx)},{f(my - ny)} {f(tx)},{f(ty)} Z", fill=leaf, stroke=dark,
                     stroke_width=2.5, stroke_linejoin="round"),
                path(f"M{f(tx)},{f(ty)} Q{f(mx)},{f(my)} {f(ex)},{f(ey)}", **stroke_style(dark, 2))]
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


def _beam(x, y, s):
    """The lit lighthouse's beam sweeping out over the sea."""
    return [polygon([(x, y - 76 * s), (x - 70, y - 96 * s), (x - 70, y - 60 * s)], fill="#ffe9a0", opacity=0.5)]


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
    # the sun's (or moon's) path on the water
    for i in range(6):
        y = 222 + i * 18
        b.append(line(270 - 40 + i * 4, y, 270 + 40 - i * 4, y, **stroke_style("#fff6d8", 3, opacity=f(0.5 - i * 0.07))))
    # the far headland with its lighthouse, low on the horizon
    b += [path("M380,208 Q420,180 470,188 Q510,192 540,204 L540,210 L380,210 Z", fill="#8fae86" if season != "winter"
               else "#e8eef4", stroke="#6e8f6a" if season != "winter" else "#b9c6d6", stroke_width=2)]
    if season == "night":
        b += _beam(476, 196, 0.44)
    b += _lighthouse(476, 196, 0.44, lit=season == "night")  # (a key prop: see variant())
    b += [path(SHORE5, **stroke_style("#ffffff", 6, opacity=0.6))]
    for _ in range(10):
        x, y = rng.uniform(30, 510), rng.uniform(850, 940)
        b.append(ellipse(x, y, 5, 3, fill=c["sand"][1]))
    # coral at the lagoon's edges, under water
    for x, y, col in [(44, 712, "#ff9fae"), (496, 706, "#ffb38a"), (470, 736, "#d9a8f0")]:
        for j in range(5):
            a = math.radians(-150 + j * 30)
            b.append(path(f"M{x},{y} Q{f(x + 20 * math.cos(a))},{f(y - 10)} {f(x + 38 * math.cos(a))},{f(y + 38 * math.sin(a))}",
                          **stroke_style(col, 8)))
    for i, (x, base, h, lean, flip) in enumerate(PALMS):
        tx, ty = _palm_top(x, base, h, lean, flip)
        b += _palm_trunk(x, base, h, lean, flip) + _palm_crown(tx, ty, 4 * (-1) ** i, flip, season == "autumn")
    if season == "autumn":
        for _ in range(12):  # fallen leaves on the sand
            x, y = rng.uniform(20, 520), rng.uniform(812, 950)
            col = rng.choice(["#e8904a", "#f0bf4c", "#d8604f"])
            b.append(polygon(star_points(x, y, 11, 5, 5, rng.uniform(0, 70)), fill=col, stroke="#b96a2e",
                             stroke_width=1.5, stroke_linejoin="round"))
    elif season == "winter":  # snow along the shore
        b += [path(SHORE5, **stroke_style("#ffffff", 12))]
    # the foam along the beach (the middle swells in the sunset's and the night's living piece)
    b += _waves(0, "still" if season in ("sunset", "night") else None)
    b += _level5_props(season)
    return svg_doc(W, H, "\n".join(b), defs)


WAVE_SPAN = (150, 390)  # where the waves swell and fall back; the foam is still elsewhere


def _shore_point(x):
    """The foam line along the beach at x: on the shore's curve (SHORE5's quadratic pieces), 10 above it."""
    pts = [(0, 748), (40, 774), (110, 786), (190, 800), (270, 796), (330, 800), (430, 784), (500, 774), (540, 744)]
    for k in range(0, len(pts) - 1, 2):
        (x0, y0), (cx, cy), (x1, y1) = pts[k], pts[k + 1], pts[k + 2]
        if x0 <= x <= x1:
            lo, hi = 0.0, 1.0  # the curve's parameter at x, by bisection (x grows along each piece)
            for _ in range(30):
                u = (lo + hi) / 2
                xu = (1 - u) ** 2 * x0 + 2 * (1 - u) * u * cx + u * u * x1
                lo, hi = (u, hi) if xu < x else (lo, u)
            u = (lo + hi) / 2
            return (1 - u) ** 2 * y0 + 2 * (1 - u) * u * cy + u * u * y1 - 10
    return pts[-1][1] - 10


def _waves(t, part=None):
    """The foam of the waves lapping the lagoon's beach. Between WAVE_SPAN it swells and falls back (most
    in the middle, not at all at the span's ends), with bits of foam riding it; elsewhere it lies still.
    part: None for all of it, "still" for the foam outside the span (the still picture's), "moving" for
    the span (a living piece's)."""
    x0, x1 = WAVE_SPAN
    swell = 5 * math.sin(_ph(t))
    glow = 0.55 + 0.3 * math.sin(_ph(t, 1)) if part == "moving" else 0.7

    def line_between(a, b, moving):
        pts = []
        for i in range(int((b - a) / 8) + 1):
            x = a + (b - a) * i / int((b - a) / 8)
            bump = math.sin(math.pi * (x - x0) / (x1 - x0)) if moving else 0.0
            pts.append((x, _shore_point(x) + swell * bump))
        return polyline(pts, **stroke_style("#ffffff", 5, opacity=f(glow if moving else 0.7)))

    out = []
    if part in (None, "still"):
        out += [line_between(0, x0, False), line_between(x1, W, False)]
    if part in (None, "moving"):
        out.append(line_between(x0, x1, True))
        for j in range(3):  # bits of foam riding the wave
            x = x0 + 50 + j * 70 + 8 * math.sin(_ph(t, j))
            y = _shore_point(x) + 10 + swell * math.sin(math.pi * (x - x0) / (x1 - x0)) - 4
            out.append(ellipse(x, y, 9, 2.6, fill=PAL["white"], opacity=f(0.5 + 0.3 * math.sin(_ph(t, j * 2)))))
    return out


LEVEL5_PROPS = {"lighthouse": (464, 154, 488, 196), "sandcastle": (212, 758, 302, 818)}
FESTIVAL_PROPS = {"umbrella": (396, 756, 480, 818), "beach ball": (100, 780, 140, 818)}
NIGHT_PROPS = {"lanterns": (118, 752, 414, 820)}
AUTUMN_PROPS = {"pumpkin": (420, 768, 478, 820)}
WINTER_PROPS = {"snowman": (410, 740, 470, 818)}


def _level5_props(season):
    """The sandcastle on the beach, flag flying, and each variation's own decoration (all on the beach,
    above the button row)."""
    b = [rect(224, 790, 66, 28, 3, fill="#eccb8a", stroke="#c9a060", stroke_width=2.5),
         rect(214, 778, 22, 40, 3, fill="#f2d69a", stroke="#c9a060", stroke_width=2.5),
         rect(278, 778, 22, 40, 3, fill="#f2d69a", stroke="#c9a060", stroke_width=2.5),
         path("M248,818 L248,804 Q257,794 266,804 L266,818 Z", fill="#b98a50"),
         line(289, 778, 289, 760, **stroke_style("#8a6244", 2.5)),
         polygon([(289, 760), (302, 765), (289, 770)], fill="#f07f7f")]
    for x in (214, 226, 278, 290):
        b.append(rect(x, 773, 8, 7, 1, fill="#f2d69a", stroke="#c9a060", stroke_width=2))
    if season == "night":
        for i, x in enumerate((140, 186, 346, 392)):  # lanterns along the beach
            y = 800 - (i % 2) * 10
            b += [line(x, y, x, y + 18, **stroke_style("#8a6244", 3)),
                  ellipse(x, y - 12, 12, 15, fill="#ffcf7a", stroke="#e8904a", stroke_width=2.5),
                  ellipse(x, y - 12, 20, 24, fill="#ffe7a0", opacity=0.25)]
    elif season == "festival":
        b += [line(438, 818, 438, 770, **stroke_style("#8a6244", 4)),
              path("M398,782 Q438,740 478,782 Z", fill="#ffffff", stroke="#f07f7f", stroke_width=3),
              path("M418,782 Q438,740 458,782", **stroke_style("#f07f7f", 7)),
              circle(120, 800, 18, fill="#ffffff", stroke="#5a96cc", stroke_width=3),
              path("M102,800 Q120,787 138,800", **stroke_style("#f07f7f", 6)),
              path("M108,811 Q120,803 132,811", **stroke_style("#7fb8e8", 5))]
    elif season == "autumn":
        b += [ellipse(448, 800, 26, 18, fill="#f0a04a", stroke="#c07a30", stroke_width=3),
              path("M436,786 Q440,800 436,814", **stroke_style("#c07a30", 2, opacity=0.6)),
              path("M460,786 Q456,800 460,814", **stroke_style("#c07a30", 2, opacity=0.6)),
              path("M448,782 Q452,772 460,770", **stroke_style("#6e9a52", 4))]
    elif season == "winter":
        b += [circle(440, 796, 22, fill="#ffffff", stroke="#b9c6d6", stroke_width=3),
              circle(440, 760, 16, fill="#ffffff", stroke="#b9c6d6", stroke_width=3),
              circle(434, 756, 2.3, fill="#33241d"), circle(446, 756, 2.3, fill="#33241d"),
              polygon([(440, 762), (452, 765), (440, 767)], fill="#ffb36b"),
              path("M426,774 Q440,781 454,774", **stroke_style("#f07f7f", 5))]
    return b


def level5_pieces(season="sunset"):
    autumn = season == "autumn"

    def fireflies(t):
        """Fireflies about the right palm's crown, glowing in turn."""
        x, base, h, lean, flip = PALMS[1]
        tx, ty = _palm_top(x, base, h, lean, flip)
        r = random.Random(31)
        out = []
        for j in range(5):
            fx = tx + r.uniform(-56, 40) + 10 * math.sin(_ph(t, j * 1.7))
            fy = ty + r.uniform(-10, 80) + 8 * math.cos(_ph(t, j * 2.3))
            o = 0.35 + 0.65 * (0.5 + 0.5 * math.sin(_ph(t, j * 1.9)))
            out += [circle(fx, fy, 9, fill="#fff6a0", opacity=f(0.3 * o)), circle(fx, fy, 3.5, fill="#fff6a0", opacity=f(o))]
        return out

    def horizon(t):
        """A boat sailing to and fro on the horizon, rocking, and two gulls gliding above it."""
        return boat(t) + gulls(t)

    def boat(t):
        sx = 110 + 12 * math.sin(_ph(t))
        rock = 3 * math.sin(_ph(t * 2))
        return [group([path(f"M{f(sx - 16)},205 L{f(sx + 16)},205 L{f(sx + 10)},212 L{f(sx - 10)},212 Z", fill="#8a6244"),
                       polygon([(sx, 178), (sx, 204), (sx + 14, 204)], fill="#ffffff", stroke="#b9aea4", stroke_width=1),
                       polygon([(sx - 2, 184), (sx - 2, 204), (sx - 13, 204)], fill="#ffe9e0")],
                      transform=f"rotate({f(rock)} {f(sx)} 210)")]

    def gulls(t):
        out = []
        for i, (x, y) in enumerate([(200, 172), (236, 186)]):
            xx = x + 18 * math.sin(_ph(t, i))
            wy = 5 * math.sin(_ph(t * 3, i))
            out.append(path(f"M{f(xx - 10)},{f(y + wy)} Q{f(xx - 5)},{f(y - 3)} {f(xx)},{f(y + 2)} "
                            f"Q{f(xx + 5)},{f(y - 3)} {f(xx + 10)},{f(y + wy)}", **stroke_style("#8a6a5a", 2.5)))
        return out

    def falling(xs, colour_pick):
        """Leaves or flakes drifting down in loose columns over the water, fading in and out."""
        def draw(t):
            out = []
            for j, x0 in enumerate(xs):
                for m in range(4):
                    u = (t + m / 4 + j * 0.17) % 1.0
                    x = x0 + (m - 1.5) * 22 + 12 * math.sin(_ph(u * 2, j + m))
                    y = 244 + 300 * u
                    out.append(group(colour_pick(x, y, j + m, u), opacity=f(min(1.0, 6 * u, 6 * (1 - u)))))
            return out
        return draw

    def leaf(x, y, k, u):
        return [polygon(star_points(x, y, 8, 4, 5, y * 0.6), fill=["#e8904a", "#f0bf4c", "#d8604f"][k % 3],
                        stroke="#b96a2e", stroke_width=1, stroke_linejoin="round")]

    def flake(x, y, k, u):
        return [circle(x, y, 3 + k % 3, fill="#ffffff", stroke="#c9d6e6", stroke_width=1)]

    def bunting(t):
        out = []
        pts = [(34, 700), (150, 722), (270, 708), (390, 722), (506, 700)]
        for i in range(len(pts) - 1):
            (x0, y0), (x1, y1) = pts[i], pts[i + 1]
            out.append(line(x0, y0, x1, y1, **stroke_style("#8a6244", 2)))
            for j in range(4):
                u = (j + 0.5) / 4
                x, y = x0 + (x1 - x0) * u, y0 + (y1 - y0) * u
                flap = 4 * math.sin(_ph(t, i * 1.3 + j * 0.9))
                col = ["#f07f7f", "#ffe08a", "#7fb8e8", "#8fd19e"][(i * 4 + j) % 4]
                out.append(polygon([(x - 10, y), (x + 10, y), (x + flap, y + 20)], fill=col))
        return out

    # (Two or three small pieces a home: every box that changes costs a little drawing eight times a
    # second, so the decorated lagoons trade the waves for their own piece.)
    pieces = []
    if season in ("sunset", "night"):
        # (the sandcastle, and the night's lanterns, stand in front of the foam)
        pieces.append(Piece("waves", (142, 770, 256, 34), 16, lambda t: _waves(t, "moving"),
                            front=_level5_props(season)))
    if season == "night":  # the sea's still at night: no boat out, fireflies about the palm instead
        pieces.append(Piece("fireflies", (384, 588, 92, 110), 24, fireflies))
    else:
        pieces.append(Piece("horizon", (76, 160, 196, 58), 24, horizon))
    if season == "festival":
        pieces.append(Piece("bunting", (30, 696, 480, 48), 16, bunting))
    elif season == "autumn":
        pieces.append(Piece("leaves", (176, 240, 112, 308), 32, falling([232], leaf)))
    elif season == "winter":
        pieces.append(Piece("snow", (190, 240, 112, 308), 32, falling([246], flake)))
    return pieces


# ---------------------------------------------------------------------------------------------

def _props(d):
    return [{"name": k, "box": list(v)} for k, v in d.items()]


HOMES = [
    Home("level0", level0, WATER0, (110, 300, 430, 786), LEVEL0_PROPS, level0_pieces, _level0_props),
    Home("level1", level1, WATER1, (84, 250, 456, 788), LEVEL1_PROPS, level1_pieces, _level1_props),
    Home("level2", level2, WATER2, (62, 222, 478, 790), LEVEL2_PROPS, level2_pieces, _level2_props),
    Home("level3", level3, WATER3, (46, 236, 494, 780), LEVEL3_PROPS, level3_pieces, _level3_props),
    Home("level4", level4, WATER4, (30, 280, 510, 784), LEVEL4_PROPS, level4_pieces, _level4_props),
    Home("level5", lambda: level5("sunset"), WATER5, (20, 232, 520, 752), LEVEL5_PROPS, lambda: level5_pieces("sunset"),
         lambda: _lighthouse(476, 196, 0.44) + _level5_props("sunset")),
]
VARIANTS = {"night": NIGHT_PROPS, "festival": FESTIVAL_PROPS, "autumn": AUTUMN_PROPS, "winter": WINTER_PROPS}


def variant(season):
    props = dict(LEVEL5_PROPS)
    props.update(VARIANTS[season])
    return Home(f"level5_{season}", lambda: level5(season), WATER5, HOMES[5].inner, props,
                lambda: level5_pieces(season),
                lambda: _lighthouse(476, 196, 0.44, season == "night") + _level5_props(season))


def generate(root):
    import json
    out = []
    meta = {"canvas": [W, H], "hudBottom": HUD_BOTTOM, "buttonsTop": BUTTONS_TOP, "life": {"fps": LIFE_FPS},
            "levels": [], "variants": []}

    def home(h, murk):
        still = h.still()
        out.append(write(root, f"Home/{h.name}/0.svg", still))
        life = []
        for p in h.pieces():
            backdrop, grads = _backdrop(still, p.box, front=p.front)
            for k in range(p.frames):
                out.append(write(root, f"Home/{h.name}/life/{p.name}/{k}.svg", p.svg(k, backdrop, grads)))
            life.append({"name": p.name, "box": list(p.box), "frames": p.frames})
        unit, origin = h.view()
        return {"name": h.name, "murk": murk, "inner": list(h.inner), "view": {"unit": unit, "origin": origin},
                "props": _props(h.props), "life": life}

    for i, h in enumerate(HOMES):
        out.append(write(root, f"Home/{h.name}_murk.svg", _murk(h.water, h.inner, 60 + i)))
        meta["levels"].append(home(h, f"Home/{h.name}_murk"))
    for season in VARIANTS:
        meta["variants"].append(home(variant(season), "Home/level5_murk"))
    out.append(write(root, "Home/homes.json", json.dumps(meta, indent=2) + "\n"))
    return out
