"""The hedgehog: every animation frame is drawn from one parametric model.

The pet faces left inside a 256 x 256 view box. Its nose tip, the point that has to land on a food
pellet, is at MOUTH in every standing frame; the body sits in the middle of the box with its feet
on y = 206 so that frames of different animations line up when the engine switches between them.
"""

import math

from svgkit import (PAL, circle, ellipse, f, group, heart_path, path, polygon, radial_gradient,
                    linear_gradient, sparkle_path, stroke_style, line)

VIEW = 256
MOUTH = (40, 150)
NECK = (122, 150)  # the head turns about this point
GROUND = 206
# The box every frame's drawn pixels stay inside (x0, y0, x1, y1), thought bubbles and hearts
# included; the game keeps this box inside the home. tools/art/outline.py measures and checks it.
OUTLINE = (14, 12, 254, 240)

BODY = dict(cx=140, cy=146, rx=76, ry=60)
SPIKES = dict(cx=142, cy=141, rx=80, ry=66, length=18, a0=192, a1=398, n=12)
BALL = dict(cx=128, cy=146, rx=72, ry=66)


def defs():
    return [
        radial_gradient("gBody", [(0, PAL["body_light"]), (0.6, PAL["body"]), (1, PAL["body_dark"])],
                        cx=0.38, cy=0.3, r=0.8),
        radial_gradient("gFace", [(0, "#fff4df"), (0.7, PAL["cream"]), (1, PAL["cream_shade"])],
                        cx=0.4, cy=0.35, r=0.75),
        linear_gradient("gSpike", [(0, "#9b6a48"), (1, PAL["spike"])]),
    ]


def spike_ring(cx, cy, rx, ry, length, a0, a1, n, closed):
    """A zig-zag of rounded spikes along an elliptical arc, filled back to the centre."""
    pts = []
    steps = n * 2
    for i in range(steps + 1):
        a = math.radians(a0 + (a1 - a0) * i / steps)
        r = 1.0 if i % 2 == 0 else 1.0 + length / ((rx + ry) / 2)
        pts.append((cx + rx * r * math.cos(a), cy + ry * r * math.sin(a)))
    if not closed:
        pts.append((cx, cy))
    return polygon(pts, fill="url(#gSpike)", stroke=PAL["spike_dark"], stroke_width=3.0,
                   stroke_linejoin="round")


def spine_texture(cx, cy, rx, ry, a0, a1, n, seed_shift=0.0):
    """Short darker strokes on the back that read as quills at small sizes."""
    out = []
    for i in range(n):
        t = (i + 0.5 + seed_shift) / n
        a = math.radians(a0 + (a1 - a0) * t)
        r0 = 0.58 if i % 2 == 0 else 0.7
        r1 = r0 + 0.22
        x0, y0 = cx + rx * r0 * math.cos(a), cy + ry * r0 * math.sin(a)
        x1, y1 = cx + rx * r1 * math.cos(a + 0.12), cy + ry * r1 * math.sin(a + 0.12)
        out.append(line(x0, y0, x1, y1, **stroke_style(PAL["spike_dark"], 3.2, opacity=0.45)))
    return out


def eyes(kind, dx=0.0, dy=0.0, x=78, y=130, rot=0.0):
    x, y = x + dx, y + dy
    if rot:
        return [group(eyes(kind, x=x, y=y), transform=f"rotate({f(rot)} {f(x)} {f(y)})")]
    if kind == "open":
        return [ellipse(x, y, 6.5, 8.2, fill=PAL["eye"]),
                circle(x - 2.2, y - 3.0, 2.5, fill=PAL["white"]),
                circle(x + 2.0, y + 2.6, 1.1, fill=PAL["white"], opacity=0.8)]
    if kind == "wide":
        return [ellipse(x, y, 7.5, 9.5, fill=PAL["eye"]),
                circle(x - 2.5, y - 3.5, 3.0, fill=PAL["white"]),
                circle(x + 2.4, y + 3.0, 1.4, fill=PAL["white"], opacity=0.8)]
    if kind == "half":
        return [path(f"M{f(x - 7)},{f(y)} Q{f(x)},{f(y + 7)} {f(x + 7)},{f(y)} Z", fill=PAL["eye"]),
                path(f"M{f(x - 8)},{f(y - 1)} L{f(x + 8)},{f(y - 1)}", **stroke_style(PAL["eye"], 3))]
    if kind == "happy":  # ^ shaped, closed with joy
        return [path(f"M{f(x - 7.5)},{f(y + 3)} Q{f(x)},{f(y - 8)} {f(x + 7.5)},{f(y + 3)}",
                     **stroke_style(PAL["eye"], 3.6))]
    if kind == "sleep":  # u shaped, peacefully closed
        return [path(f"M{f(x - 7.5)},{f(y - 1)} Q{f(x)},{f(y + 7)} {f(x + 7.5)},{f(y - 1)}",
                     **stroke_style(PAL["eye"], 3.4))]
    if kind == "squeeze":  # > < shaped, bracing
        return [path(f"M{f(x - 6)},{f(y - 6)} L{f(x + 5)},{f(y)} L{f(x - 6)},{f(y + 6)}",
                     **stroke_style(PAL["eye"], 3.4))]
    if kind == "plead":  # big shining eyes under a worried brow: hungry
        return [ellipse(x, y + 1, 8, 10, fill=PAL["eye"]),
                circle(x - 2.6, y - 3.2, 3.4, fill=PAL["white"]),
                circle(x + 2.6, y + 3.4, 2.0, fill=PAL["white"], opacity=0.9),
                path(f"M{f(x - 9)},{f(y - 21)} Q{f(x + 1)},{f(y - 24)} {f(x + 9)},{f(y - 15)}", **stroke_style(PAL["line"], 2.6))]
    if kind == "tired":  # drooping lids and a sad brow: weak with hunger
        return [path(f"M{f(x - 7)},{f(y + 1)} Q{f(x)},{f(y + 8)} {f(x + 7)},{f(y + 1)} Z", fill=PAL["eye"]),
                path(f"M{f(x - 8)},{f(y + 1)} Q{f(x)},{f(y - 2)} {f(x + 8)},{f(y + 2)}", **stroke_style(PAL["eye"], 3)),
                path(f"M{f(x - 9)},{f(y - 17)} Q{f(x + 1)},{f(y - 19)} {f(x + 9)},{f(y - 10)}", **stroke_style(PAL["line"], 2.6))]
    raise ValueError(kind)


def mouth(kind):
    if kind == "smile":
        return [path("M49,161 Q55,167 61,161", **stroke_style(PAL["line"], 2.6))]
    if kind == "open":
        return [path("M46,159 Q55,176 64,159 Z", fill="#9c4a4a", stroke=PAL["line"], stroke_width=2.2,
                     stroke_linejoin="round"),
                ellipse(55, 167, 5, 3, fill="#f28b95")]
    if kind == "munch":
        return [path("M47,162 Q51,166 55,162 Q59,166 63,162", **stroke_style(PAL["line"], 2.6))]
    if kind == "o":
        return [ellipse(54, 163, 3.6, 4.2, fill="#9c4a4a", stroke=PAL["line"], stroke_width=1.8)]
    if kind == "lick":  # licking its lips at the thought of food
        return [path("M49,161 Q55,167 61,161", **stroke_style(PAL["line"], 2.6)),
                ellipse(52, 166, 4, 3.2, fill="#f28b95", stroke="#c9606e", stroke_width=1.2)]
    if kind == "wobble":  # a small unsure open mouth
        return [path("M48,164 Q51,159 55,163 Q59,159 62,164 Q55,169 48,164 Z", fill="#9c4a4a", stroke=PAL["line"],
                     stroke_width=1.8, stroke_linejoin="round")]
    if kind == "frown":
        return [path("M49,166 Q55,160 61,166", **stroke_style(PAL["line"], 2.6))]
    if kind == "none":
        return []
    raise ValueError(kind)


def head(eye="open", eye_dx=0.0, eye_dy=0.0, mouth_kind="smile", cheek=1.0, nose_r=7.5, blush=False,
         eye_rot=0.0):
    parts = [
        # ear behind the head
        circle(114, 104, 12, fill=PAL["body_light"], stroke=PAL["spike_dark"], stroke_width=2.5),
        circle(114, 105, 6.5, fill=PAL["ear_in"]),
        ellipse(98, 142, 46, 41, fill="url(#gFace)", stroke=PAL["cream_shade"], stroke_width=2.5),
        ellipse(64, 151, 27, 18, fill="url(#gFace)"),
        path("M40,141 Q64,134 90,140", fill="none", stroke="#fff6e6", stroke_width=5.0,
             stroke_linecap="round", opacity=0.7),
    ]
    parts += [ellipse(91, 160, 10 * cheek, 6.5 * cheek, fill=PAL["cheek"], opacity=0.8)]
    if blush:
        parts += [line(85, 158, 88, 154, **stroke_style("#e97b93", 2)),
                  line(91, 159, 94, 155, **stroke_style("#e97b93", 2))]
    parts += eyes(eye, eye_dx, eye_dy, rot=eye_rot)
    parts += mouth(mouth_kind)
    parts += [circle(MOUTH[0], MOUTH[1] - 1, nose_r, fill=PAL["nose"]),
              circle(MOUTH[0] - 2.3, MOUTH[1] - 4, 2.2, fill=PAL["white"], opacity=0.75)]
    return parts


def feet(offsets):
    """Four feet: two far (darker, drawn first) and two near. offsets: [(dx, dy)] * 4."""
    base = [(92, GROUND), (176, GROUND), (76, GROUND + 2), (160, GROUND + 2)]
    out = []
    for i, ((bx, by), (dx, dy)) in enumerate(zip(base, offsets)):
        colour = "#c98f64" if i < 2 else PAL["foot"]
        out.append(ellipse(bx + dx, by + dy, 13, 9, fill=colour, stroke=PAL["body_dark"], stroke_width=2))
    return out


def shadow(cx=132, rx=84, opacity=0.16):
    return ellipse(cx, 216, rx, 9, fill="#3c5a66", opacity=opacity)


def standing(bob=0.0, breathe=1.0, lean=0.0, head_rot=0.0, head_dx=0.0, head_dy=0.0, eye="open",
             eye_dx=0.0, eye_dy=0.0, mouth_kind="smile", cheek=1.0, foot_offsets=None, nose_r=7.5,
             blush=False, behind=(), front=(), shadow_rx=84, pin_nose=False):
    """One standing frame. pin_nose shifts the whole pet so that the nose stays on MOUTH whatever the
    lean and head turn, for poses that happen while the mouth is reaching for a pellet."""
    foot_offsets = foot_offsets or [(0, 0)] * 4
    by = GROUND
    body = [
        spike_ring(closed=False, **SPIKES),
        ellipse(BODY["cx"], BODY["cy"], BODY["rx"], BODY["ry"], fill="url(#gBody)"),
        ellipse(150, 194, 48, 12, fill=PAL["cream_shade"], opacity=0.55),
    ]
    body += spine_texture(BODY["cx"], BODY["cy"] - 4, BODY["rx"], BODY["ry"], 205, 345, 9)
    body_g = group(body, transform=(f"translate({f(BODY['cx'])} {by}) scale({f(2 - breathe)} {f(breathe)}) "
                                    f"translate({f(-BODY['cx'])} {-by})") if breathe != 1.0 else None)
    head_g = group(head(eye, eye_dx, eye_dy, mouth_kind, cheek, nose_r, blush),
                   transform=(f"translate({f(head_dx)} {f(head_dy)}) rotate({f(head_rot)} {NECK[0]} {NECK[1]})"))
    pet = [*feet(foot_offsets), body_g, head_g]
    t = f"translate(0 {f(bob)}) rotate({f(lean)} 132 {by})"
    if pin_nose:
        nx, ny = _rotate((MOUTH[0], MOUTH[1] - 1), head_rot, NECK)
        nx, ny = _rotate((nx + head_dx, ny + head_dy), lean, (132, by))
        t = f"translate({f(MOUTH[0] - nx)} {f(MOUTH[1] - 1 - ny - bob)}) " + t
    inner = group(pet, transform=t)
    return [shadow(rx=shadow_rx), *behind, inner, *front]


def _rotate(p, deg, about):
    a = math.radians(deg)
    x, y = p[0] - about[0], p[1] - about[1]
    return (about[0] + x * math.cos(a) - y * math.sin(a), about[1] + x * math.sin(a) + y * math.cos(a))


def ball(breathe=1.0, face=None, spikes_up=1.0, dx=0.0, behind=(), front=()):
    """Curled up. face: None (hidden), 'sleep', 'peek' (one eye open), 'nose' (only the nose tip)."""
    b = BALL
    parts = [
        ellipse(b["cx"] - 30, 206, 12, 7, fill="#c98f64", stroke=PAL["body_dark"], stroke_width=2),
        ellipse(b["cx"] + 34, 207, 12, 7, fill="#c98f64", stroke=PAL["body_dark"], stroke_width=2),
        spike_ring(b["cx"], b["cy"], b["rx"] + 4, b["ry"] + 4, 18 * spikes_up, -90, 270, 19, True),
        ellipse(b["cx"], b["cy"], b["rx"], b["ry"], fill="url(#gBody)"),
    ]
    parts += spine_texture(b["cx"], b["cy"], b["rx"], b["ry"], -150, 150, 14)
    if face in ("sleep", "peek"):
        parts += [
            ellipse(88, 176, 32, 23, fill="url(#gFace)", stroke=PAL["cream_shade"], stroke_width=2.5),
            ellipse(96, 186, 8, 5, fill=PAL["cheek"], opacity=0.8),
        ]
        parts += eyes("sleep" if face == "sleep" else "open", x=84, y=172)
        parts += [circle(62, 186, 6.5, fill=PAL["nose"]), circle(60, 183, 2, fill=PAL["white"], opacity=0.7)]
    elif face == "nose":
        parts += [ellipse(70, 190, 16, 10, fill="url(#gFace)"), circle(60, 191, 6, fill=PAL["nose"]),
                  circle(58, 189, 1.8, fill=PAL["white"], opacity=0.7)]
    t = None
    if breathe != 1.0 or dx:
        t = (f"translate({f(dx)} 0) translate({b['cx']} {GROUND}) scale({f(2 - breathe)} {f(breathe)}) "
             f"translate({-b['cx']} {-GROUND})")
    return [shadow(cx=b["cx"], rx=76), *behind, group(parts, transform=t), *front]


def half_curl(eye="squeeze", head_rot=-32.0, mouth_kind="none", front=()):
    """Between standing and the ball: back hunched high, head tucked down towards the belly."""
    body = [
        spike_ring(138, 140, 76, 70, 19, 185, 400, 13, False),
        ellipse(138, 146, 72, 62, fill="url(#gBody)"),
    ]
    body += spine_texture(138, 142, 72, 62, 200, 350, 9)
    head_g = group(head(eye, 0, 0, mouth_kind, 1.0, eye_rot=-head_rot), transform=f"translate(14 10) rotate({f(head_rot)} {NECK[0]} {NECK[1]})")
    return [shadow(rx=80), *feet([(6, -2), (-4, -2), (10, -3), (-6, -3)]), *body, head_g, *front]


# ---------------------------------------------------------------------------------------------
# Effects drawn around the pet


def hearts(specs):
    out = []
    for cx, cy, s, op in specs:
        out.append(path(heart_path(cx, cy, s), fill=PAL["heart"], stroke=PAL["heart_dark"], stroke_width=2.0,
                        opacity=op))
        out.append(ellipse(cx - s * 0.45, cy - s * 0.35, s * 0.22, s * 0.14, fill=PAL["white"], opacity=0.7 * op))
    return out


def zees(specs):
    out = []
    for x, y, s, op in specs:
        d = f"M{f(x)},{f(y)} L{f(x + s)},{f(y)} L{f(x)},{f(y + s)} L{f(x + s)},{f(y + s)}"
        out.append(path(d, **stroke_style(PAL["zzz"], max(3.0, s * 0.22), opacity=op)))
    return out


def speed_lines(offset):
    out = []
    for i, (x, y, ln) in enumerate([(150, 44, 28), (178, 58, 34), (194, 74, 34), (212, 186, 24)]):
        x += offset
        out.append(line(x, y, x + ln, y, **stroke_style("#8cc3d6", 5, opacity=0.9)))
    return out


def dust(offset):
    return [circle(214 + offset, 210, 8, fill="#e6d6c2", opacity=0.85),
            circle(232 + offset * 1.3, 203, 6, fill="#e6d6c2", opacity=0.65),
            circle(246 + offset * 0.5, 212, 4, fill="#e6d6c2", opacity=0.5)]


def sniff_lines(step):
    out = []
    for i in range(3):
        r = 10 + i * 7 + step * 3
        op = 0.9 - i * 0.25
        out.append(path(f"M{f(MOUTH[0] - r * 0.5)},{f(MOUTH[1] - r * 0.8)} Q{f(MOUTH[0] - r * 1.05)},{MOUTH[1]} "
                        f"{f(MOUTH[0] - r * 0.5)},{f(MOUTH[1] + r * 0.8)}",
                        **stroke_style("#8fb9c8", 3, opacity=op)))
    return out


def question(x, y, s, op=1.0):
    d = (f"M{f(x - s * 0.5)},{f(y - s * 0.5)} Q{f(x - s * 0.5)},{f(y - s * 1.1)} {f(x)},{f(y - s * 1.1)} "
         f"Q{f(x + s * 0.6)},{f(y - s * 1.1)} {f(x + s * 0.55)},{f(y - s * 0.55)} "
         f"Q{f(x + s * 0.5)},{f(y - s * 0.15)} {f(x)},{f(y)} L{f(x)},{f(y + s * 0.3)}")
    return [path(d, **stroke_style("#7f9fd9", s * 0.28, opacity=op)),
            circle(x, y + s * 0.75, s * 0.17, fill="#7f9fd9", opacity=op)]


def exclaim(x, y, s, op=1.0):
    return [line(x, y - s, x, y + s * 0.2, **stroke_style("#f0a04a", s * 0.3, opacity=op)),
            circle(x, y + s * 0.7, s * 0.17, fill="#f0a04a", opacity=op)]


def sparkles(specs, colour=None):
    colour = colour or PAL["yellow"]
    return [path(sparkle_path(x, y, r), fill=colour, stroke=PAL["yellow_dark"], stroke_width=1.5, opacity=op)
            for x, y, r, op in specs]


def crumbs(step):
    pts = [(30, 176), (22, 186), (38, 190)]
    return [circle(x - step * 3, y + step * 4, 3.2, fill="#d9964f", opacity=0.9 - step * 0.3)
            for x, y in pts[: 1 + step]]


def thought(kind, bob=0.0):
    """A small thought bubble over the pet's head: a pellet (peckish), a heap of pellets (hungry) or an
    empty bowl (weak)."""
    cx, cy = 66, 44 + bob
    out = [circle(104, 92 + bob * 0.5, 4.5, fill=PAL["white"], stroke="#9a8f9a", stroke_width=2),
           circle(92, 76 + bob * 0.7, 7, fill=PAL["white"], stroke="#9a8f9a", stroke_width=2),
           ellipse(cx, cy, 36, 28, fill=PAL["white"], stroke="#9a8f9a", stroke_width=2.5)]

    def pellet(x, y, r):
        return [circle(x, y, r, fill="#e39a55", stroke="#a9632e", stroke_width=2),
                circle(x - r * 0.35, y - r * 0.35, r * 0.3, fill="#ffd9a8")]
    if kind == "peckish":
        out += pellet(cx, cy, 10)
    elif kind == "hungry":
        out += pellet(cx - 12, cy + 6, 9) + pellet(cx + 12, cy + 6, 9) + pellet(cx, cy - 8, 9)
    else:  # the empty bowl
        out += [path(f"M{cx - 22},{cy - 2} Q{cx - 20},{cy + 18} {cx},{cy + 18} Q{cx + 20},{cy + 18} {cx + 22},{cy - 2} Z",
                     fill=PAL["peach"], stroke=PAL["line"], stroke_width=2.5, stroke_linejoin="round"),
                ellipse(cx, cy - 2, 22, 5, fill="#f7e6d2", stroke=PAL["line"], stroke_width=2)]
    return out


def rumble(step):
    """The tummy rumbling: wavy marks by the belly."""
    out = []
    for i in range(2):
        y = 178 + i * 12 - step * 2
        x = 208 + i * 6
        out.append(path(f"M{x},{f(y)} q5,-5 10,0 q5,5 10,0", **stroke_style("#c98f64", 3, opacity=0.9 - i * 0.3)))
    return out


def sweat(step):
    y = 96 + step * 4
    return [path(f"M120,{f(y - 12)} Q112,{f(y)} 120,{f(y + 4)} Q128,{f(y)} 120,{f(y - 12)} Z", fill="#bfe3ff",
                 stroke="#7fb8e8", stroke_width=2)]


MOODS = ("peckish", "hungry", "weak")
# Hunger (percent) below which each look applies; at or above the first the pet is content.
MOOD_BELOW = {"peckish": 60, "hungry": 35, "weak": 15}


def _mooded(kw, mood, step):
    """The same standing pose as the pet feels with `mood` of hunger."""
    kw = dict(kw)
    kw["front"] = ()  # its mind is on food: the looking-around marks give way to the thought
    eye = kw.get("eye", "open")
    bob = 2.0 * (step % 2)
    if mood == "peckish":
        if kw.get("mouth_kind", "smile") == "smile":
            kw["mouth_kind"] = "lick"
        kw["front"] = thought("peckish", bob)
    elif mood == "hungry":
        if eye not in ("half", "happy"):
            kw["eye"] = "plead"
        kw["mouth_kind"] = "wobble" if kw.get("mouth_kind", "smile") != "none" else "none"
        kw["head_dy"] = kw.get("head_dy", 0) + 3
        kw["front"] = thought("hungry", bob) + rumble(step % 2)
    else:  # weak
        kw["eye"] = "tired"
        kw["mouth_kind"] = "frown" if kw.get("mouth_kind", "smile") != "none" else "none"
        kw["head_rot"] = kw.get("head_rot", 0) - 10
        kw["head_dy"] = kw.get("head_dy", 0) + 9
        kw["breathe"] = kw.get("breathe", 1.0) * 0.95
        kw["bob"] = kw.get("bob", 0) * 0.5 + 3
        kw["cheek"] = 0.6
        kw["front"] = thought("weak", bob) + sweat(step % 2)
    return kw


# ---------------------------------------------------------------------------------------------
# The animations: name -> (list of frames, fps, loop)


def _standing_specs():
    """The standing animations as pose parameters, so each can also be drawn in every hunger mood:
    name -> (list of keyword sets for standing(), fps, loop)."""
    walk_feet = [
        [(-8, -6), (6, 0), (6, 0), (-8, -6)],
        [(0, -2), (0, -2), (0, 0), (0, 0)],
        [(6, 0), (-8, -6), (-8, -6), (6, 0)],
        [(0, 0), (0, 0), (0, -2), (0, -2)],
    ]
    dash_feet = [
        [(-14, -8), (12, -2), (12, -2), (-14, -8)],
        [(0, -4), (0, -4), (0, -6), (0, -6)],
        [(12, -2), (-14, -8), (-14, -8), (12, -2)],
    ]
    a = {}
    a["Wait"] = ([dict(breathe=1.0), dict(breathe=1.03, eye="open", eye_dy=-0.5)], 2, True)
    # Kyoro1: peeks to the left, head pushed forward, a little "!" at what it saw.
    a["Kyoro1"] = ([dict(head_dx=-4, head_rot=2, eye_dx=-3),
                    dict(head_dx=-9, head_rot=4, eye_dx=-4, eye="wide", front=exclaim(22, 86, 18)),
                    dict(head_dx=-9, head_rot=4, eye_dx=-4, eye="wide", front=exclaim(22, 82, 20, 0.7))],
                   2, True)
    # Kyoro2: glances back over its shoulder to the right, wondering.
    a["Kyoro2"] = ([dict(head_dx=6, head_rot=-6, eye_dx=4, lean=2, front=question(206, 70, 22, 0.8)),
                    dict(head_dx=8, head_rot=-8, eye_dx=5, lean=3, front=question(210, 62, 24))],
                   2, True)
    # Kyoro3: looks up, nose high, at a sparkle above.
    a["Kyoro3"] = ([dict(head_rot=14, head_dy=-4, eye_dy=-3, mouth_kind="o", front=sparkles([(48, 52, 14, 0.9)])),
                    dict(head_rot=18, head_dy=-6, eye_dy=-4, mouth_kind="o", eye="wide",
                         front=sparkles([(44, 44, 18, 1.0), (78, 30, 8, 0.8)]))],
                   2, True)
    # Kyoro4: tilts its head down and sniffs the ground; the nose twitches.
    a["Kyoro4"] = ([dict(head_rot=-10, head_dy=6, eye="half", mouth_kind="none", nose_r=8.5, front=sniff_lines(0)),
                    dict(head_rot=-14, head_dy=8, head_dx=-2, eye="half", mouth_kind="none", nose_r=7.0,
                         front=sniff_lines(1)),
                    dict(head_rot=-10, head_dy=6, eye="half", mouth_kind="none", nose_r=9.0, front=sniff_lines(0))],
                   3, True)
    a["Walk"] = ([dict(bob=(-3 if i % 2 else 0), foot_offsets=walk_feet[i], head_rot=(1 if i % 2 else -1))
                  for i in range(4)], 6, True)
    a["Dash"] = ([dict(bob=(-6 if i == 1 else -2), lean=-7, head_rot=-3, eye="wide", mouth_kind="smile",
                       foot_offsets=dash_feet[i], behind=dust(i * 3), front=speed_lines(i * 3), pin_nose=True)
                  for i in range(3)], 10, True)
    return a


def mood_animations():
    """mood -> the animations drawn in that mood of hunger: the standing ones with the mood's face and
    posture and its thought bubble, curled up, asleep and waking with the bubble only (eating and being
    fond of the player look the same in every mood: then the pet forgets its tummy)."""
    out = {}
    for mood in MOODS:
        anims = {}
        for name, (specs, fps, loop) in _standing_specs().items():
            frames = []
            for i, kw in enumerate(specs):
                kw = _mooded(kw, mood, i)
                if name == "Dash":  # running for food keeps its speed lines and dust
                    kw["front"] = list(kw["front"]) + speed_lines(i * 3)
                frames.append(standing(**kw))
            anims[name] = (frames, fps, loop)
        # Curled up, asleep or waking, only the thought bubble (a dream, asleep) tells the hunger.
        plain = animations()
        for name in ("Hikkomi", "Sleep", "Mezame"):
            frames, fps, loop = plain[name]
            anims[name] = ([list(frame) + thought(mood, 2.0 * (i % 2)) for i, frame in enumerate(frames)], fps, loop)
        out[mood] = anims
    return out


def animations():
    a = {name: ([standing(**kw) for kw in specs], fps, loop) for name, (specs, fps, loop) in _standing_specs().items()}
    a["Eat"] = ([standing(head_rot=-6, head_dy=3, mouth_kind="open", eye="open"),
                 standing(head_rot=-2, mouth_kind="munch", eye="happy", cheek=1.35, front=crumbs(0)),
                 standing(head_rot=-6, head_dy=3, mouth_kind="open", eye="happy", cheek=1.2, front=crumbs(1))],
                4, False)
    a["Amae"] = ([standing(lean=4, head_rot=6, eye="happy", cheek=1.2, blush=True,
                           front=hearts([(150, 62, 12, 0.8)])),
                  standing(lean=7, head_rot=10, head_dy=-2, eye="happy", cheek=1.3, blush=True,
                           front=hearts([(140, 50, 14, 1.0), (182, 72, 9, 0.8)])),
                  standing(lean=9, head_rot=12, head_dy=-3, eye="happy", cheek=1.35, blush=True,
                           front=hearts([(132, 36, 16, 1.0), (180, 58, 11, 0.9), (60, 70, 8, 0.7)]))],
                 4, False)
    # Curled up it still breathes: after the first frame the last two take turns (pet.json "loopFrom").
    a["Hikkomi"] = ([half_curl(), ball(face="nose", spikes_up=1.15), ball(face="nose", spikes_up=1.2, breathe=1.03)],
                    6, False)
    a["Sleep"] = ([ball(face="sleep", front=zees([(176, 74, 16, 0.9), (202, 48, 11, 0.6)])),
                   ball(face="sleep", breathe=1.035, front=zees([(180, 64, 18, 1.0), (208, 38, 12, 0.8)]))],
                  1, True)
    a["Mezame"] = ([ball(face="peek"),
                    half_curl(eye="half", head_rot=-16, mouth_kind="o"),
                    standing(eye="wide", mouth_kind="smile", head_rot=4, front=sparkles([(60, 84, 10, 0.9)]))],
                   4, False)
    return a
