"""The hedgehog: every animation frame is drawn from one parametric model.

The pet faces left inside a 256 x 256 view box. Its nose tip, the point that has to land on a food
pellet, is at MOUTH in the frames where it reaches for one (dashing and eating, kept there exactly) and
within a few units of it in the other standing frames; the feet stand on y = 206 so that frames of
different animations line up when the engine switches between them.

The model squashes and stretches about its feet (a squash widens it as much as it flattens it), its
head follows the body's top and its quills lag a little behind the body's movement, so a frame's pose
is a handful of numbers. Its hunger shows in its body as well as in the thought bubble: a content
pet is plump with its quills up, a hungry one thinner with a tucked-in tummy, a weak one thin, sagging
and pale with its quills drooping.
"""

import math

from svgkit import (PAL, circle, ellipse, f, group, heart_path, line, linear_gradient, path, polygon,
                    radial_gradient, sparkle_path, stroke_style)

VIEW = 256
MOUTH = (40, 150)
NECK = (122, 150)  # the head turns about this point
GROUND = 206
# The box every frame's drawn pixels stay inside (x0, y0, x1, y1), thought bubbles and hearts
# included; the game keeps this box inside the home. tools/art/outline.py measures and checks it.
OUTLINE = (14, 12, 254, 240)
# The standing pet's own body (nose to the tips of its quills, top of the quills to the feet) in the
# waiting pose, without shadow or marks: the game sizes the pet by this box's width.
# tools/art/outline.py measures and checks it.
BODY = (32, 52, 244, 218)

BODY_SHAPE = dict(cx=140, cy=146, rx=76, ry=60)
BALL = dict(cx=128, cy=146, rx=72, ry=66)

# How hunger shows in the body: (width, height) of the body, quill length and droop (degrees the tips
# lean back), how far it sags, whether it is pale, the belly's fullness.
BUILD = {
    "": dict(rx=76, ry=60, quill=19, droop=0, sag=0, pale=False, belly=1.0),
    "peckish": dict(rx=75, ry=58, quill=18, droop=3, sag=1, pale=False, belly=0.9),
    "hungry": dict(rx=72, ry=54, quill=16, droop=8, sag=3, pale=False, belly=0.7),
    "weak": dict(rx=69, ry=50, quill=13, droop=16, sag=6, pale=True, belly=0.5),
}


def defs():
    return [
        radial_gradient("gBody", [(0, PAL["body_light"]), (0.6, PAL["body"]), (1, PAL["body_dark"])],
                        cx=0.38, cy=0.3, r=0.8),
        radial_gradient("gFace", [(0, "#fff4df"), (0.7, PAL["cream"]), (1, PAL["cream_shade"])],
                        cx=0.4, cy=0.35, r=0.75),
        linear_gradient("gSpike", [(0, "#a8754f"), (1, PAL["spike"])]),
        linear_gradient("gBelly", [(0, "#f7e2c2"), (1, "#e9c9a0")]),
        # the weak pet's washed-out colours
        radial_gradient("gBodyPale", [(0, "#d2b293"), (0.6, "#b89a7e"), (1, "#9d8268")], cx=0.38, cy=0.3, r=0.8),
        linear_gradient("gSpikePale", [(0, "#9f8670"), (1, "#85705c")]),
    ]


# ---------------------------------------------------------------------------------------------
# A small 2D affine helper: poses are chains of transforms, and some frames must know where the nose
# ends up (to keep it on the pellet) or where the head's anchor goes under a squash.


class Aff:
    def __init__(self, a=1.0, b=0.0, c=0.0, d=1.0, e=0.0, f_=0.0):
        self.m = (a, b, c, d, e, f_)

    def __mul__(self, o):  # self after o
        a, b, c, d, e, f_ = self.m
        A, B, C, D, E, F = o.m
        return Aff(a * A + c * B, b * A + d * B, a * C + c * D, b * C + d * D, a * E + c * F + e, b * E + d * F + f_)

    def apply(self, p):
        a, b, c, d, e, f_ = self.m
        return (a * p[0] + c * p[1] + e, b * p[0] + d * p[1] + f_)

    def svg(self):
        return "matrix(" + " ".join(f(v) if abs(v) > 1e-9 else "0" for v in self.m) + ")"

    @staticmethod
    def translate(x, y):
        return Aff(1, 0, 0, 1, x, y)

    @staticmethod
    def scale_about(sx, sy, px, py):
        return Aff(sx, 0, 0, sy, px - sx * px, py - sy * py)

    @staticmethod
    def rotate_about(deg, px, py):
        a = math.radians(deg)
        c, s = math.cos(a), math.sin(a)
        return Aff(c, s, -s, c, px - c * px + s * py, py - s * px - c * py)


def _g(children, aff):
    return group(children, transform=aff.svg())


# ---------------------------------------------------------------------------------------------
# Parts


def quill_ring(cx, cy, rx, ry, length, a0, a1, n, closed, fill="url(#gSpike)", stroke=None, droop=0.0,
               phase=0.0, width=3.0):
    """A zig-zag of spikes along an elliptical arc, filled back to the centre. droop leans every tip
    backwards (towards the tail) by that many degrees of the arc."""
    pts = []
    steps = n * 2
    for i in range(steps + 1):
        t = (i + phase) / steps
        a = math.radians(a0 + (a1 - a0) * t)
        if i % 2 == 0:
            r = 1.0
        else:
            r = 1.0 + length / ((rx + ry) / 2)
            a += math.radians(droop)
        pts.append((cx + rx * r * math.cos(a), cy + ry * r * math.sin(a)))
    if not closed:
        pts.append((cx, cy))
    return polygon(pts, fill=fill, stroke=stroke or PAL["spike_dark"], stroke_width=width, stroke_linejoin="round")


def quill_tips(cx, cy, rx, ry, length, a0, a1, n, droop=0.0, colour="#e8c9a4", op=0.55):
    """Light tips on the front quills: they read as bristles at small sizes."""
    out = []
    steps = n * 2
    for i in range(1, steps, 2):
        a = math.radians(a0 + (a1 - a0) * i / steps + droop)
        r0 = 1.0 + 0.45 * length / ((rx + ry) / 2)
        r1 = 1.0 + 0.85 * length / ((rx + ry) / 2)
        out.append(line(cx + rx * r0 * math.cos(a), cy + ry * r0 * math.sin(a), cx + rx * r1 * math.cos(a),
                        cy + ry * r1 * math.sin(a), **stroke_style(colour, 2.4, opacity=op)))
    return out


def spine_texture(cx, cy, rx, ry, a0, a1, n, seed_shift=0.0, colour=None):
    """Short darker strokes on the back that read as quills at small sizes."""
    out = []
    for i in range(n):
        t = (i + 0.5 + seed_shift) / n
        a = math.radians(a0 + (a1 - a0) * t)
        r0 = 0.58 if i % 2 == 0 else 0.7
        r1 = r0 + 0.22
        x0, y0 = cx + rx * r0 * math.cos(a), cy + ry * r0 * math.sin(a)
        x1, y1 = cx + rx * r1 * math.cos(a + 0.12), cy + ry * r1 * math.sin(a + 0.12)
        out.append(line(x0, y0, x1, y1, **stroke_style(colour or PAL["spike_dark"], 3.2, opacity=0.45)))
    return out


def eyes(kind, dx=0.0, dy=0.0, x=78, y=130, rot=0.0):
    x, y = x + dx, y + dy
    if rot:
        return [group(eyes(kind, x=x, y=y), transform=f"rotate({f(rot)} {f(x)} {f(y)})")]
    if kind == "open":
        return [ellipse(x, y, 6.5, 8.2, fill=PAL["eye"]),
                circle(x - 2.2, y - 3.0, 2.6, fill=PAL["white"]),
                circle(x + 2.0, y + 2.8, 1.2, fill=PAL["white"], opacity=0.8)]
    if kind == "wide":
        return [ellipse(x, y, 7.5, 9.5, fill=PAL["eye"]),
                circle(x - 2.5, y - 3.5, 3.1, fill=PAL["white"]),
                circle(x + 2.4, y + 3.0, 1.5, fill=PAL["white"], opacity=0.8)]
    if kind == "half":
        return [path(f"M{f(x - 7)},{f(y)} Q{f(x)},{f(y + 7)} {f(x + 7)},{f(y)} Z", fill=PAL["eye"]),
                path(f"M{f(x - 8)},{f(y - 1)} L{f(x + 8)},{f(y - 1)}", **stroke_style(PAL["eye"], 3))]
    if kind == "blink":  # shut for an instant: a soft lash line
        return [path(f"M{f(x - 7)},{f(y + 1)} Q{f(x)},{f(y + 4)} {f(x + 7)},{f(y + 1)}",
                     **stroke_style(PAL["eye"], 3.2))]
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
    if kind == "wide":  # the bite: wide open, tongue showing
        return [path("M44,157 Q55,182 66,157 Z", fill="#9c4a4a", stroke=PAL["line"], stroke_width=2.2,
                     stroke_linejoin="round"),
                ellipse(55, 170, 6, 3.6, fill="#f28b95")]
    if kind == "munch":
        return [path("M47,162 Q51,166 55,162 Q59,166 63,162", **stroke_style(PAL["line"], 2.6))]
    if kind == "o":
        return [ellipse(54, 163, 3.6, 4.2, fill="#9c4a4a", stroke=PAL["line"], stroke_width=1.8)]
    if kind == "yawn":
        return [ellipse(55, 165, 6, 8, fill="#9c4a4a", stroke=PAL["line"], stroke_width=2),
                ellipse(55, 169, 3.5, 2.5, fill="#f28b95")]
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


def _fringe(cx, cy, rx, ry):
    out = []
    for a in (-78, -52, -28, -4, 20):
        t = math.radians(a)
        bx, by = cx + rx * math.cos(t), cy + ry * math.sin(t)
        tip = math.radians(a + 14)
        tx, ty = cx + (rx + 9) * math.cos(tip), cy + (ry + 9) * math.sin(tip)
        w = math.radians(9)
        p1 = (cx + (rx - 2) * math.cos(t - w), cy + (ry - 2) * math.sin(t - w))
        p2 = (cx + (rx - 2) * math.cos(t + w), cy + (ry - 2) * math.sin(t + w))
        out.append(path(f"M{f(p1[0])},{f(p1[1])} Q{f(bx + 2)},{f(by - 1)} {f(tx)},{f(ty)} "
                        f"Q{f(bx + 3)},{f(by + 3)} {f(p2[0])},{f(p2[1])} Z", fill=PAL["cream_shade"],
                        stroke="#e2c195", stroke_width=1.5, stroke_linejoin="round"))
    return out


def head(eye="open", eye_dx=0.0, eye_dy=0.0, mouth_kind="smile", cheek=1.0, nose_r=7.5, blush=False,
         eye_rot=0.0, ear_rot=0.0):
    ear = [circle(114, 104, 12, fill=PAL["body_light"], stroke=PAL["spike_dark"], stroke_width=2.5),
           circle(114, 105, 6.5, fill=PAL["ear_in"])]
    parts = [group(ear, transform=f"rotate({f(ear_rot)} 118 114)") if ear_rot else group(ear)]
    parts += [
        # a fringe of fur where the face meets the quills: little tufts behind the face's edge
        *_fringe(98, 142, 46, 41),
        ellipse(98, 142, 46, 41, fill="url(#gFace)", stroke=PAL["cream_shade"], stroke_width=2.5),
        ellipse(64, 151, 27, 18, fill="url(#gFace)"),
        path("M40,141 Q64,134 90,140", fill="none", stroke="#fff6e6", stroke_width=5.0,
             stroke_linecap="round", opacity=0.7),
        # whisker dots on the muzzle
        circle(58, 146, 1.2, fill=PAL["line"], opacity=0.45), circle(64, 144, 1.2, fill=PAL["line"], opacity=0.45),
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


def foot(x, y, colour, rx=13, ry=9, lift=0.0):
    """A foot with three little toes at its front; a lifted foot tips its toes down."""
    out = [ellipse(x, y, rx, ry, fill=colour, stroke=PAL["body_dark"], stroke_width=2)]
    for i in range(3):
        tx = x - rx + 3 + i * 3.5
        out.append(line(tx, y - 2 + i * 0.6, tx + 1.2, y + 3, **stroke_style(PAL["body_dark"], 1.3, opacity=0.6)))
    if lift:
        return [group(out, transform=f"rotate({f(-lift)} {f(x)} {f(y)})")]
    return out


def feet(offsets, spread=1.0):
    """Four feet: two far (darker, drawn first) and two near. offsets: [(dx, dy)] * 4."""
    base = [(92, GROUND), (176, GROUND), (76, GROUND + 2), (160, GROUND + 2)]
    out = []
    for i, ((bx, by), (dx, dy)) in enumerate(zip(base, offsets)):
        colour = "#c98f64" if i < 2 else PAL["foot"]
        bx = 132 + (bx - 132) * spread
        out += foot(bx + dx, by + dy, colour, lift=8 if dy < -3 else 0)
    return out


def shadow(cx=132, rx=84, opacity=0.16):
    return ellipse(cx, 216, rx, 9, fill="#3c5a66", opacity=opacity)


def _body(build, breathe=1.0, quill_lag=0.0):
    """The body with its two layers of quills, its belly and the quill strokes (unscaled)."""
    cx, cy = BODY_SHAPE["cx"], BODY_SHAPE["cy"]
    rx, ry = build["rx"], build["ry"]
    cy = GROUND - ry  # the body sits on its feet whatever its height
    pale = build["pale"]
    fill = "url(#gBodyPale)" if pale else "url(#gBody)"
    spike = "url(#gSpikePale)" if pale else "url(#gSpike)"
    dark = "#6f5a48" if pale else PAL["spike_dark"]
    q, droop = build["quill"], build["droop"]
    qx, qy, qrx, qry = cx + 2, cy - 5, rx + 4, ry + 6
    back = quill_ring(qx, qy - 3, qrx - 1, qry, q + 1, 186, 398, 12, False, fill=dark, stroke=dark,
                      droop=droop + quill_lag, phase=0.5, width=2)
    front = quill_ring(qx, qy, qrx, qry, q, 192, 398, 12, False, fill=spike, stroke=dark, droop=droop + quill_lag)
    tips = quill_tips(qx, qy, qrx, qry, q, 192, 398, 12, droop=droop + quill_lag,
                      colour="#d9c4ae" if pale else "#ecd0ab", op=0.5 if pale else 0.6)
    belly = build["belly"]
    parts = [back, front, *tips,
             ellipse(cx, cy, rx, ry, fill=fill),
             # a soft rim of light along the back, and the shade under the body
             path(f"M{f(cx - rx * 0.55)},{f(cy - ry * 0.78)} Q{f(cx + rx * 0.1)},{f(cy - ry * 1.02)} "
                  f"{f(cx + rx * 0.7)},{f(cy - ry * 0.62)}", **stroke_style("#e6bc90" if not pale else "#cdb59c", 4,
                                                                         opacity=0.45)),
             path(f"M{f(cx - rx * 0.6)},{f(cy + ry * 0.8)} Q{f(cx + rx * 0.2)},{f(cy + ry * 1.02)} "
                  f"{f(cx + rx * 0.85)},{f(cy + ry * 0.5)}", **stroke_style("#8e5c3a" if not pale else "#86705c", 5,
                                                                         opacity=0.35)),
             ellipse(cx - 22, cy + ry * 0.64, 36 * (0.85 + 0.15 * belly), 13 * belly, fill="url(#gBelly)",
                     opacity=0.6)]
    if belly < 0.8:  # a tucked-in tummy
        parts.append(path(f"M{f(cx - 42)},{f(cy + ry * 0.6)} Q{f(cx - 16)},{f(cy + ry * 0.6 - 7)} {f(cx + 10)},"
                          f"{f(cy + ry * 0.6)}", **stroke_style("#b98a62", 2.2, opacity=0.7)))
    parts += spine_texture(cx, cy - 4, rx, ry, 205, 345, 9, colour=dark)
    if breathe != 1.0:
        return [group(parts, transform=f"translate({cx} {GROUND}) scale({f(2 - breathe)} {f(breathe)}) "
                                       f"translate({-cx} {-GROUND})")]
    return parts


def standing(bob=0.0, breathe=1.0, lean=0.0, head_rot=0.0, head_dx=0.0, head_dy=0.0, eye="open",
             eye_dx=0.0, eye_dy=0.0, mouth_kind="smile", cheek=1.0, foot_offsets=None, nose_r=7.5,
             blush=False, behind=(), front=(), shadow_rx=84, pin_nose=False, sx=1.0, sy=1.0, quill_lag=0.0,
             build="", ear_rot=0.0, spread=1.0, hop=0.0):
    """One standing frame.

    sx, sy squash or stretch the body about its feet; bob lifts the body off its feet, hop the whole
    pet off the ground; lean tips it
    about its feet. pin_nose shifts the whole pet so that the nose stays exactly on MOUTH whatever the
    pose, for the frames where the mouth reaches for a pellet."""
    b = BUILD[build]
    foot_offsets = foot_offsets or [(0, 0)] * 4
    sag = b["sag"]
    # the body, squashed about the middle of its feet
    squash = Aff.scale_about(sx, sy, 132, GROUND)
    body_g = _g(_body(b, breathe, quill_lag), squash * Aff.translate(0, sag * 0.5))
    # the head rides on the body's front: it follows the neck's place under the squash, squashes half
    # as much, and droops with the sag
    nx, ny = squash.apply(NECK)
    head_aff = (Aff.translate(nx - NECK[0] + head_dx, ny - NECK[1] + head_dy + sag) *
                Aff.scale_about(1 + (sx - 1) * 0.5, 1 + (sy - 1) * 0.5, NECK[0], NECK[1]) *
                Aff.rotate_about(head_rot, NECK[0], NECK[1]))
    head_g = _g(head(eye, eye_dx, eye_dy, mouth_kind, cheek, nose_r, blush, ear_rot=ear_rot), head_aff)
    # bob lifts the body off its planted feet (a step); hop lifts the whole pet off the ground
    base = Aff.translate(0, hop) * Aff.rotate_about(lean, 132, GROUND)
    lift = base * Aff.translate(0, bob)
    if pin_nose:
        nose = (lift * head_aff).apply((MOUTH[0], MOUTH[1] - 1))
        # eating, the feet stay on the ground: they follow only the sideways part of the shift (a
        # dashing pet may leave the ground)
        base = Aff.translate(MOUTH[0] - nose[0], 0 if pin_nose == "ground" else MOUTH[1] - 1 - nose[1]) * base
        lift = Aff.translate(MOUTH[0] - nose[0], MOUTH[1] - 1 - nose[1]) * lift
    feet_g = _g(feet(foot_offsets, spread * (1 + (sx - 1) * 0.6)), base)
    pet = [feet_g, _g([body_g, head_g], lift)]
    # the shadow shrinks and fades as the pet leaves the ground
    up = max(0.0, -hop)
    sh = shadow(rx=shadow_rx * sx * (1 - up / 60), opacity=0.16 * (1 - up / 40))
    return [sh, *behind, *pet, *front]


def ball(breathe=1.0, face=None, spikes_up=1.0, dx=0.0, behind=(), front=(), sx=1.0, sy=1.0, build="",
         lift=0.0):
    """Curled up. face: None (hidden), 'sleep', 'peek' (one eye open), 'nose' (only the nose tip).
    sx, sy squash or stretch the ball about its bottom; lift raises it (a bounce)."""
    b = BALL
    bd = BUILD[build]
    pale = bd["pale"]
    thin = 1 - (76 - bd["rx"]) / 76 * 0.6
    rx, ry = b["rx"] * thin, b["ry"] * thin
    cy = GROUND - 60 * thin
    dark = "#6f5a48" if pale else PAL["spike_dark"]
    parts = [
        ellipse(b["cx"] - 30, 206, 12, 7, fill="#c98f64", stroke=PAL["body_dark"], stroke_width=2),
        ellipse(b["cx"] + 34, 207, 12, 7, fill="#c98f64", stroke=PAL["body_dark"], stroke_width=2),
        quill_ring(b["cx"] + 2, cy - 2, rx + 6, ry + 6, 19 * spikes_up * (bd["quill"] / 19), -90, 270, 20, True,
                   fill=dark, stroke=dark, phase=0.5, width=2, droop=bd["droop"] * 0.5),
        quill_ring(b["cx"], cy, rx + 4, ry + 4, 18 * spikes_up * (bd["quill"] / 19), -90, 270, 19, True,
                   fill="url(#gSpikePale)" if pale else "url(#gSpike)", stroke=dark, droop=bd["droop"] * 0.5),
        *quill_tips(b["cx"], cy, rx + 4, ry + 4, 18 * spikes_up * (bd["quill"] / 19), -90, 270, 19,
                    colour="#d9c4ae" if pale else "#ecd0ab", op=0.5),
        ellipse(b["cx"], cy, rx, ry, fill="url(#gBodyPale)" if pale else "url(#gBody)"),
        path(f"M{f(b['cx'] - rx * 0.6)},{f(cy - ry * 0.7)} Q{f(b['cx'])},{f(cy - ry * 1.0)} "
             f"{f(b['cx'] + rx * 0.6)},{f(cy - ry * 0.7)}", **stroke_style("#e6bc90", 4, opacity=0.4)),
    ]
    parts += spine_texture(b["cx"], cy, rx, ry, -150, 150, 14, colour=dark)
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
    aff = (Aff.translate(dx, -lift) * Aff.scale_about(sx * (2 - breathe), sy * breathe, b["cx"], GROUND))
    sh = shadow(cx=b["cx"], rx=76 * sx * (1 - lift / 60), opacity=0.16 * (1 - lift / 40))
    return [sh, *behind, _g(parts, aff), *front]


def half_curl(eye="squeeze", head_rot=-32.0, mouth_kind="none", front=(), sx=1.0, sy=1.0, build=""):
    """Between standing and the ball: back hunched high, head tucked down towards the belly."""
    bd = BUILD[build]
    pale = bd["pale"]
    dark = "#6f5a48" if pale else PAL["spike_dark"]
    body = [
        quill_ring(140, 138, 78, 72, 21 * bd["quill"] / 19, 180, 404, 14, False, fill=dark, stroke=dark, phase=0.5,
                   width=2, droop=bd["droop"]),
        quill_ring(138, 140, 76, 70, 19 * bd["quill"] / 19, 185, 400, 13, False,
                   fill="url(#gSpikePale)" if pale else "url(#gSpike)", stroke=dark, droop=bd["droop"]),
        *quill_tips(138, 140, 76, 70, 19 * bd["quill"] / 19, 185, 400, 13, colour="#ecd0ab", op=0.55),
        ellipse(138, 146, 72, 62, fill="url(#gBodyPale)" if pale else "url(#gBody)"),
    ]
    body += spine_texture(138, 142, 72, 62, 200, 350, 9, colour=dark)
    head_g = group(head(eye, 0, 0, mouth_kind, 1.0, eye_rot=-head_rot),
                   transform=f"translate(14 10) rotate({f(head_rot)} {NECK[0]} {NECK[1]})")
    aff = Aff.scale_about(sx, sy, 132, GROUND)
    return [shadow(rx=80 * sx), *feet([(6, -2), (-4, -2), (10, -3), (-6, -3)]), _g(body + [head_g], aff), *front]


# ---------------------------------------------------------------------------------------------
# Effects drawn around the pet


def hearts(specs):
    out = []
    for cx, cy, s, op in specs:
        out.append(path(heart_path(cx, cy, s), fill=PAL["heart"], stroke=PAL["heart_dark"], stroke_width=2.0,
                        opacity=f(op)))
        out.append(ellipse(cx - s * 0.45, cy - s * 0.35, s * 0.22, s * 0.14, fill=PAL["white"], opacity=f(0.7 * op)))
    return out


def zees(specs):
    out = []
    for x, y, s, op in specs:
        d = f"M{f(x)},{f(y)} L{f(x + s)},{f(y)} L{f(x)},{f(y + s)} L{f(x + s)},{f(y + s)}"
        out.append(path(d, **stroke_style(PAL["zzz"], max(3.0, s * 0.22), opacity=f(op))))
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
            circle(246 - offset * 0.2, 212, 4, fill="#e6d6c2", opacity=0.5)]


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


def startle(step):
    """Little shock marks round the head when it is poked."""
    out = []
    for i, a in enumerate((-150, -120, -90)):
        r0, r1 = 58 + step * 4, 72 + step * 6
        ang = math.radians(a)
        out.append(line(96 + r0 * math.cos(ang), 128 + r0 * math.sin(ang), 96 + r1 * math.cos(ang),
                        128 + r1 * math.sin(ang), **stroke_style("#f0a04a", 4, opacity=0.9 - step * 0.3)))
    return out


def sparkles(specs, colour=None):
    colour = colour or PAL["yellow"]
    return [path(sparkle_path(x, y, r), fill=colour, stroke=PAL["yellow_dark"], stroke_width=1.5, opacity=op)
            for x, y, r, op in specs]


def crumbs(step, n=3):
    """Crumbs flying from the munching mouth: each frame a little further and fainter."""
    pts = [(32, 176, -2, 4), (26, 186, -3, 3), (38, 190, -1.5, 5), (30, 170, -3, 1)]
    return [circle(x + dx * step, y + dy * step, 3.2 - 0.4 * step, fill="#d9964f", opacity=f(max(0.2, 0.9 - step * 0.2)))
            for x, y, dx, dy in pts[:n]]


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
        out += [path(f"M{cx - 22},{f(cy - 2)} Q{cx - 20},{f(cy + 18)} {cx},{f(cy + 18)} Q{cx + 20},{f(cy + 18)} {cx + 22},{f(cy - 2)} Z",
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


def _mooded(kw, mood, step, n):
    """The same standing pose as the pet feels with `mood` of hunger: its body (BUILD), its face and its
    thought bubble."""
    kw = dict(kw)
    kw["front"] = ()  # its mind is on food: the looking-around marks give way to the thought
    kw["build"] = mood
    eye = kw.get("eye", "open")
    bob = 2.0 * math.sin(2 * math.pi * step / max(2, n))
    if mood == "peckish":
        if kw.get("mouth_kind", "smile") == "smile":
            kw["mouth_kind"] = "lick"
        kw["front"] = thought("peckish", bob)
    elif mood == "hungry":
        if eye not in ("half", "happy", "blink"):
            kw["eye"] = "plead"
        kw["mouth_kind"] = "wobble" if kw.get("mouth_kind", "smile") != "none" else "none"
        kw["head_dy"] = kw.get("head_dy", 0) + 3
        kw["bob"] = kw.get("bob", 0) * 0.7
        kw["front"] = thought("hungry", bob) + rumble(step % 2)
    else:  # weak
        if eye != "blink":
            kw["eye"] = "tired"
        kw["mouth_kind"] = "frown" if kw.get("mouth_kind", "smile") != "none" else "none"
        kw["head_rot"] = kw.get("head_rot", 0) - 10
        kw["head_dy"] = kw.get("head_dy", 0) + 5
        kw["bob"] = kw.get("bob", 0) * 0.4
        # it sags: every squash deeper, every stretch weaker
        kw["sy"] = 1 + (kw.get("sy", 1.0) - 1) * 0.5 - 0.03
        kw["sx"] = 1 + (kw.get("sx", 1.0) - 1) * 0.5 + 0.02
        kw["cheek"] = 0.6
        kw["front"] = thought("weak", bob) + sweat(step % 2)
    return kw


# ---------------------------------------------------------------------------------------------
# The animations: name -> (list of frames, fps, loop)


def _cycle(i, n, phase=0.0):
    return 2 * math.pi * (i / n + phase)


def _standing_specs():
    """The standing animations as pose parameters, so each can also be drawn in every hunger mood:
    name -> (list of keyword sets for standing(), fps, loop)."""
    a = {}
    # Wait: breathing, the body swelling and settling, with a blink once a cycle.
    wait = []
    for i in range(8):
        s = math.sin(_cycle(i, 8))
        kw = dict(sy=1 + 0.022 * s, sx=1 - 0.014 * s, quill_lag=-1.5 * math.sin(_cycle(i, 8, -0.1)),
                  eye_dy=-0.6 * s)
        if i == 5:
            kw["eye"] = "blink"
        wait.append(kw)
    a["Wait"] = (wait, 4, True)
    # Kyoro1: peeks to the left, head pushed forward, a little "!" at what it saw.
    a["Kyoro1"] = ([dict(head_dx=-4, head_rot=2, eye_dx=-3, sx=1.01),
                    dict(head_dx=-9, head_rot=4, eye_dx=-4, eye="wide", sx=1.03, sy=0.98, front=exclaim(22, 86, 18)),
                    dict(head_dx=-9, head_rot=4, eye_dx=-4, eye="wide", sx=1.03, sy=0.98,
                         front=exclaim(22, 82, 20, 0.7))], 2, True)
    # Kyoro2: glances back over its shoulder to the right, wondering.
    a["Kyoro2"] = ([dict(head_dx=6, head_rot=-6, eye_dx=4, lean=2, front=question(206, 70, 22, 0.8)),
                    dict(head_dx=8, head_rot=-8, eye_dx=5, lean=3, quill_lag=2, front=question(210, 62, 24))],
                   2, True)
    # Kyoro3: looks up, nose high, at a sparkle above, stretching up to see it.
    a["Kyoro3"] = ([dict(head_rot=14, head_dy=-4, eye_dy=-3, mouth_kind="o", sy=1.03, sx=0.98,
                         front=sparkles([(48, 52, 14, 0.9)])),
                    dict(head_rot=18, head_dy=-6, eye_dy=-4, mouth_kind="o", eye="wide", sy=1.05, sx=0.97,
                         front=sparkles([(44, 44, 18, 1.0), (78, 30, 8, 0.8)]))], 2, True)
    # Kyoro4: tilts its head down and sniffs the ground; the nose twitches.
    a["Kyoro4"] = ([dict(head_rot=-10, head_dy=6, eye="half", mouth_kind="none", nose_r=8.5, sy=0.98,
                         front=sniff_lines(0)),
                    dict(head_rot=-14, head_dy=8, head_dx=-2, eye="half", mouth_kind="none", nose_r=7.0, sy=0.97,
                         sx=1.02, front=sniff_lines(1)),
                    dict(head_rot=-10, head_dy=6, eye="half", mouth_kind="none", nose_r=9.0, sy=0.98,
                         front=sniff_lines(0))], 4, True)
    # Walk: eight steps of a trot. Diagonal feet move together; the body dips and squashes as a pair
    # lands and rises and stretches as they pass, the head bobs against it and the quills lag.
    walk = []
    for i in range(8):
        ph = _cycle(i, 8)
        lift_a = max(0.0, math.sin(ph))       # near front + far back
        lift_b = max(0.0, -math.sin(ph))      # far front + near back
        swing = 9 * math.cos(ph)
        offs = [(-swing, -7 * lift_b), (swing, -7 * lift_a), (swing, -7 * lift_a), (-swing, -7 * lift_b)]
        up = abs(math.sin(ph))                # between landings the body rises
        walk.append(dict(bob=-4 * up, sy=0.965 + 0.06 * up, sx=1.03 - 0.045 * up, foot_offsets=offs,
                         head_rot=1.8 * math.cos(ph * 2), quill_lag=2.5 * math.sin(ph * 2 - 0.8),
                         ear_rot=-6 * up))
    a["Walk"] = (walk, 8, True)
    # Dash: stretched long and leaning, legs a blur, speed lines and dust streaming behind.
    dash = []
    for i in range(6):
        ph = _cycle(i, 6)
        lift = math.sin(ph)
        offs = [(-14 * math.cos(ph), -8 * max(0, -lift)), (14 * math.cos(ph), -8 * max(0, lift)),
                (14 * math.cos(ph), -8 * max(0, lift)), (-14 * math.cos(ph), -8 * max(0, -lift))]
        dash.append(dict(bob=-3 - 4 * abs(lift), lean=-7, head_rot=-3, eye="wide", mouth_kind="smile",
                         sx=1.07 - 0.03 * abs(lift), sy=0.95 + 0.04 * abs(lift), quill_lag=6 + 2 * lift,
                         foot_offsets=offs, behind=dust((i % 3) * 3 + i), front=speed_lines((i % 3) * 3 + i * 0.5),
                         pin_nose=True, ear_rot=-14))
    a["Dash"] = (dash, 16, True)
    return a


def mood_animations():
    """mood -> the animations drawn in that mood of hunger: the standing ones with the mood's body, face
    and posture and its thought bubble; curled up, asleep and waking in the mood's body with the bubble
    (eating and being fond of the player look the same in every mood: then the pet forgets its tummy)."""
    out = {}
    for mood in MOODS:
        anims = {}
        for name, (specs, fps, loop) in _standing_specs().items():
            frames = []
            for i, kw in enumerate(specs):
                kw = _mooded(kw, mood, i, len(specs))
                if name == "Dash":  # running for food keeps its speed lines and dust
                    kw["front"] = list(kw["front"]) + speed_lines((i % 3) * 3 + i * 0.5)
                frames.append(standing(**kw))
            anims[name] = (frames, fps, loop)
        # Curled up, asleep or waking: the mood's body, and the thought bubble (a dream, asleep).
        for name in ("Hikkomi", "Sleep", "Mezame"):
            frames, fps, loop = _curled(mood)[name]
            anims[name] = ([list(frame) + thought(mood, 2.0 * math.sin(2 * math.pi * i / len(frames)))
                            for i, frame in enumerate(frames)], fps, loop)
        out[mood] = anims
    return out


def _curled(build=""):
    """The curled-up animations (Hikkomi, Sleep, Mezame) for a body: name -> (frames, fps, loop)."""
    a = {}
    # Hikkomi: poked, it flinches up with its quills bristling, crouches, tucks its head and rolls
    # into a tight ball that bounces and settles; then the ball breathes (pet.json "loopFrom").
    a["Hikkomi"] = ([standing(eye="wide", mouth_kind="o", sy=1.06, sx=0.95, quill_lag=-6, build=build,
                              front=startle(0)),
                     standing(eye="squeeze", mouth_kind="none", sy=0.9, sx=1.08, head_rot=-14, head_dy=6,
                              quill_lag=-3, build=build, front=startle(1)),
                     half_curl(sx=1.04, sy=0.96, build=build),
                     ball(face="nose", spikes_up=1.3, sx=1.08, sy=0.9, build=build),
                     ball(face="nose", spikes_up=1.2, sx=0.95, sy=1.05, lift=5, build=build),
                     ball(face="nose", spikes_up=1.12, build=build),
                     ball(face="nose", spikes_up=1.18, breathe=1.03, build=build)], 16, False)
    # Sleep: a slow breath in and out, the Zs drifting up and fading in turn.
    sleep = []
    n = 8
    for i in range(n):
        s = math.sin(_cycle(i, n))
        zs = []
        for j in range(3):
            t = ((i / n) + j / 3) % 1.0
            zs.append((170 + 14 * t + 10 * j, 92 - 64 * t, 10 + 9 * t, max(0.0, min(1.0, 3 * t, 3 * (1 - t)))))
        sleep.append(ball(face="sleep", breathe=1 + 0.02 * (1 + s), build=build, front=zees(zs)))
    a["Sleep"] = (sleep, 2, True)
    # Mezame: one eye opens, the ball stretches open, a yawn, up on its feet with a big stretch, a shake,
    # and it looks about brightly.
    a["Mezame"] = ([ball(face="peek", build=build),
                    ball(face="peek", sx=0.96, sy=1.05, spikes_up=0.9, build=build),
                    half_curl(eye="happy", head_rot=-8, mouth_kind="yawn", sy=1.03, build=build),
                    standing(eye="happy", mouth_kind="yawn", head_rot=12, head_dy=-4, sy=1.08, sx=0.94,
                             quill_lag=-4, build=build),
                    standing(eye="squeeze", mouth_kind="smile", sy=0.95, sx=1.05, quill_lag=5, build=build,
                             head_rot=-4),
                    standing(eye="wide", mouth_kind="smile", head_rot=4, build=build,
                             front=sparkles([(60, 84, 10, 0.9)]))], 8, False)
    return a


def animations():
    a = {name: ([standing(**kw) for kw in specs], fps, loop) for name, (specs, fps, loop) in _standing_specs().items()}
    # Eat: it draws back, lunges with its mouth wide, chomps (squashed, cheeks puffed, crumbs flying),
    # then munches happily, its cheeks going round (frames 3-6 loop: pet.json "loopFrom").
    pin = "ground"
    a["Eat"] = ([standing(head_rot=3, head_dy=-1, eye="wide", mouth_kind="smile", sx=0.97, sy=1.03, pin_nose=pin,
                          quill_lag=-2),
                 standing(head_rot=-3, head_dy=1, mouth_kind="wide", eye="wide", sx=1.05, sy=0.95, pin_nose=pin,
                          quill_lag=4),
                 standing(head_rot=-2, head_dy=1, mouth_kind="munch", eye="happy", cheek=1.45, sx=1.05, sy=0.92,
                          pin_nose=pin, front=crumbs(0, 4), quill_lag=2),
                 standing(head_rot=-1, mouth_kind="munch", eye="happy", cheek=1.4, sx=1.02, sy=0.98, pin_nose=pin,
                          front=crumbs(1, 3)),
                 standing(head_rot=1, head_dy=-1, mouth_kind="smile", eye="happy", cheek=1.28, sx=0.99, sy=1.01,
                          pin_nose=pin, front=crumbs(2, 2)),
                 standing(head_rot=-2, head_dy=1, mouth_kind="munch", eye="happy", cheek=1.42, sx=1.03, sy=0.97,
                          pin_nose=pin, front=crumbs(0, 2)),
                 standing(head_rot=0, mouth_kind="smile", eye="happy", cheek=1.3, sx=1.0, sy=1.0, pin_nose=pin,
                          front=crumbs(1, 1))],
                8, False)
    # Amae: patted, it squashes down with delight, springs up, hops, lands and leans in, nuzzling with
    # hearts rising (frames 5-7 loop: pet.json "loopFrom").
    amae = [standing(eye="happy", cheek=1.2, blush=True, sx=1.08, sy=0.91, head_dy=4, quill_lag=-3),
            standing(eye="happy", cheek=1.25, blush=True, sx=0.95, sy=1.07, hop=-6, head_rot=8, quill_lag=4,
                     front=hearts([(150, 66, 10, 0.8)])),
            standing(eye="happy", cheek=1.3, blush=True, sx=0.97, sy=1.04, hop=-14, head_rot=10, quill_lag=6,
                     ear_rot=-12, front=hearts([(146, 54, 13, 1.0), (186, 76, 8, 0.8)])),
            standing(eye="happy", cheek=1.3, blush=True, sx=1.09, sy=0.9, head_dy=3, quill_lag=-5,
                     front=hearts([(140, 44, 14, 1.0), (184, 64, 9, 0.9)]))]
    amae.append(standing(lean=6, head_rot=9, head_dy=-2, eye="happy", cheek=1.3, blush=True, sx=1.01, sy=1.0,
                         front=hearts([(134, 36, 15, 1.0), (182, 56, 10, 0.9)])))
    for i in range(3):  # nuzzling: it sways, the hearts drift up and a new one appears
        t = i / 3
        sway = math.sin(2 * math.pi * t)
        hs = []
        for j, (x0, s0) in enumerate([(136, 15), (184, 10), (66, 9)]):
            u = (t + j / 3) % 1.0
            hs.append((x0 + 6 * math.sin(2 * math.pi * u + j), 70 - 44 * u, s0 * (0.7 + 0.4 * u),
                       min(1.0, 4 * (1 - u), 3 * u + 0.2)))
        amae.append(standing(lean=7 + 2 * sway, head_rot=11 + 2 * sway, head_dy=-3, eye="happy", cheek=1.35,
                             blush=True, sx=1 - 0.015 * sway, sy=1 + 0.015 * sway, quill_lag=-sway,
                             front=hearts(hs)))
    a["Amae"] = (amae, 8, False)
    a.update(_curled(""))
    return a


# The animations that hold a living pose once played (pet.json "loopFrom" / "loopFps").
HOLDS = {"Eat": (3, 4), "Amae": (5, 4), "Hikkomi": (5, 2)}


def body_only():
    """The waiting pose's pet alone (no shadow, no marks), for measuring BODY."""
    frame = standing(breathe=1.0)
    return frame[1:]  # without the shadow


def still(kind, k=0):
    """A pose for the pictures outside the home (the farewell, the cards, the logo, the icon):
    'sleep' (k: breath), 'fond', 'eat', 'cheer' or 'wait'."""
    if kind == "sleep":
        return ball(face="sleep", breathe=1.0 + 0.035 * (k % 2),
                    front=zees([(176, 74 - 10 * (k % 2), 16, 0.9), (202, 48 - 10 * (k % 2), 11, 0.6)]))
    if kind == "fond":
        return standing(lean=7, head_rot=10, head_dy=-2, eye="happy", cheek=1.3, blush=True,
                        front=hearts([(140, 50, 14, 1.0), (182, 72, 9, 0.8)]))
    if kind == "cheer":
        return standing(lean=9, head_rot=12, head_dy=-3, eye="happy", cheek=1.35, blush=True, sy=1.03, sx=0.98,
                        front=hearts([(132, 36, 16, 1.0), (180, 58, 11, 0.9), (60, 70, 8, 0.7)]))
    if kind == "eat":
        return standing(head_rot=-2, mouth_kind="munch", eye="happy", cheek=1.35, front=crumbs(0))
    return standing()
