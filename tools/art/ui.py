"""Interface art: icons (128 x 128), buttons, panels, input box, dim and toast backgrounds.

Icons are glyphs on a transparent background, drawn in the warm ink colour with pastel fills, so they
can sit on the round or pill buttons. Panels and buttons keep their corner radius inside a fixed
margin and are flat in the middle, so the engine can stretch them as nine slices.
"""

import math
import re

from svgkit import (PAL, circle, ellipse, f, group, line, linear_gradient, path, polygon, rect, star_points,
                    stroke_style, svg_doc, write)

INK = PAL["ink"]
S = 128


def ink(w=9, **kw):
    return stroke_style(INK, w, **kw)


def _x(cx, cy, r, w=11, colour=INK):
    return path(f"M{f(cx - r)},{f(cy - r)} L{f(cx + r)},{f(cy + r)} M{f(cx + r)},{f(cy - r)} L{f(cx - r)},{f(cy + r)}",
                **stroke_style(colour, w))


def _speaker():
    return path("M22,52 L40,52 L62,32 L62,96 L40,76 L22,76 Z", fill=PAL["peach"], stroke=INK, stroke_width=7,
                stroke_linejoin="round")


def _eye(cx, cy):
    return [path(f"M{cx - 44},{cy} Q{cx},{cy - 40} {cx + 44},{cy} Q{cx},{cy + 40} {cx - 44},{cy} Z", fill=PAL["white"],
                 stroke=INK, stroke_width=7, stroke_linejoin="round"),
            circle(cx, cy, 14, fill=PAL["blue_dark"]), circle(cx, cy, 7, fill=INK),
            circle(cx - 5, cy - 5, 3.5, fill=PAL["white"])]


def _cloud(cy):
    return path(f"M34,{cy + 22} Q14,{cy + 22} 16,{cy + 4} Q18,{cy - 12} 36,{cy - 10} Q42,{cy - 32} 66,{cy - 30} "
                f"Q88,{cy - 30} 92,{cy - 10} Q112,{cy - 10} 112,{cy + 6} Q112,{cy + 22} 94,{cy + 22} Z",
                fill="#e3f1fb", stroke=INK, stroke_width=7, stroke_linejoin="round")


def _arrow(x, y0, y1, colour):
    head = 14 if y1 < y0 else -14
    return [line(x, y0, x, y1, **stroke_style(colour, 10)),
            path(f"M{x - 14},{y1 + head} L{x},{y1} L{x + 14},{y1 + head}", **stroke_style(colour, 10))]


def _gear(cx, cy, r_out, r_in, teeth):
    pts = []
    for i in range(teeth * 4):
        a = math.radians(i * 360 / (teeth * 4) - 90)
        r = r_out if (i % 4) in (1, 2) else r_in
        pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return [polygon(pts, fill=PAL["lilac"], stroke=INK, stroke_width=7, stroke_linejoin="round"),
            circle(cx, cy, r_in * 0.42, fill=PAL["white"], stroke=INK, stroke_width=7)]


def icons():
    i = {}
    i["food"] = [path("M18,62 L110,62 Q106,108 64,108 Q22,108 18,62 Z", fill=PAL["blue"], stroke=INK, stroke_width=7,
                      stroke_linejoin="round"),
                 rect(30, 70, 68, 8, 4, fill=PAL["white"], opacity=0.5),
                 circle(44, 52, 11, fill="#e39a55", stroke=INK, stroke_width=5),
                 circle(66, 44, 12, fill="#f0b070", stroke=INK, stroke_width=5),
                 circle(86, 54, 10, fill="#e39a55", stroke=INK, stroke_width=5)]
    i["water"] = [path("M64,14 Q98,56 98,78 A34,34 0 0 1 30,78 Q30,56 64,14 Z", fill="#9fd6ef", stroke=INK,
                       stroke_width=7, stroke_linejoin="round"),
                  path("M46,78 Q46,94 60,98", **stroke_style(PAL["white"], 7, opacity=0.85))]
    i["picture"] = [rect(14, 36, 100, 72, 16, fill=PAL["peach"], stroke=INK, stroke_width=7),
                    rect(40, 24, 36, 16, 6, fill=PAL["peach_dark"], stroke=INK, stroke_width=6),
                    circle(64, 72, 22, fill=PAL["white"], stroke=INK, stroke_width=7),
                    circle(64, 72, 10, fill=PAL["blue"]), circle(96, 52, 5, fill=PAL["red"])]
    i["pool"] = [path("M20,60 L64,22 L108,60", **ink(9)), rect(30, 56, 68, 52, 10, fill=PAL["mint"], stroke=INK,
                                                             stroke_width=7),
                 path("M36,84 Q50,76 64,84 Q78,92 92,84", **stroke_style(PAL["blue_dark"], 6)),
                 *_arrow(64, 100, 64, PAL["orange_dark"])]
    i["watch"] = _eye(64, 64)
    i["watch_end"] = [*_eye(64, 64), line(24, 104, 104, 24, **stroke_style(PAL["white"], 16)),
                      line(24, 104, 104, 24, **ink(9))]
    i["menu"] = [line(26, y, 102, y, **ink(11)) for y in (36, 64, 92)]
    i["menu_close"] = [line(26, 96, 102, 96, **ink(11)),
                       path("M32,70 L64,38 L96,70", **ink(11))]
    i["sound"] = [_speaker(), path("M78,48 Q90,64 78,80", **ink(7)), path("M90,36 Q110,64 90,92", **ink(7))]
    i["sound_off"] = [_speaker(), _x(92, 64, 14, 9, PAL["red"])]
    i["bgm"] = [path("M48,92 L48,30 L100,20 L100,82", **ink(8)), line(48, 42, 100, 32, **ink(8)),
                ellipse(36, 94, 16, 12, fill=PAL["lilac"], stroke=INK, stroke_width=7, transform="rotate(-20 36 94)"),
                ellipse(88, 84, 16, 12, fill=PAL["lilac"], stroke=INK, stroke_width=7, transform="rotate(-20 88 84)")]
    i["lang"] = [circle(64, 64, 46, fill="#cfe9ff", stroke=INK, stroke_width=7),
                 ellipse(64, 64, 20, 46, fill="none", stroke=INK, stroke_width=6),
                 line(18, 64, 110, 64, **ink(6)), path("M26,40 Q64,50 102,40", **ink(5)),
                 path("M26,88 Q64,78 102,88", **ink(5))]
    i["name"] = [path("M24,104 L32,76 L86,22 L106,42 L52,96 Z", fill=PAL["yellow"], stroke=INK, stroke_width=7,
                      stroke_linejoin="round"),
                 line(76, 32, 96, 52, **ink(6)), path("M24,104 L32,76 L52,96 Z", fill=PAL["peach_dark"], stroke=INK,
                                                      stroke_width=6, stroke_linejoin="round")]
    i["reset"] = [path("M100,64 A36,36 0 1 1 84,34", **stroke_style(PAL["green"], 16)),
                  path("M100,64 A36,36 0 1 1 84,34", **ink(7)),
                  polygon([(70, 18), (104, 26), (86, 52)], fill=INK, stroke=INK, stroke_width=4,
                          stroke_linejoin="round")]
    i["data_up"] = [_cloud(58), *_arrow(64, 100, 50, PAL["blue_dark"])]
    i["data_get"] = [_cloud(50), *_arrow(64, 46, 100, "#5fae72")]
    i["quit"] = [rect(20, 18, 58, 92, 10, fill=PAL["peach"], stroke=INK, stroke_width=7), circle(64, 66, 5, fill=INK),
                 line(74, 64, 112, 64, **stroke_style(PAL["red"], 10)),
                 path("M98,48 L114,64 L98,80", **stroke_style(PAL["red"], 10))]
    i["review"] = [polygon(star_points(64, 68, 50, 22), fill=PAL["yellow"], stroke=INK, stroke_width=7,
                           stroke_linejoin="round"), ellipse(52, 56, 7, 4, fill=PAL["white"], opacity=0.7)]
    i["other_apps"] = [rect(x, y, 40, 40, 12, fill=c, stroke=INK, stroke_width=6)
                       for (x, y), c in zip([(18, 18), (70, 18), (18, 70), (70, 70)],
                                            ["#ffc2d4", PAL["mint"], "#cfe9ff", PAL["yellow"]])]
    i["policy"] = [path("M64,14 L104,28 Q104,84 64,114 Q24,84 24,28 Z", fill="#cfe9ff", stroke=INK, stroke_width=7,
                        stroke_linejoin="round"),
                   path("M46,64 L60,78 L86,50", **stroke_style("#5fae72", 10))]
    i["user"] = [circle(64, 42, 24, fill=PAL["peach"], stroke=INK, stroke_width=7),
                 path("M20,112 Q20,72 64,72 Q108,72 108,112 Z", fill=PAL["mint"], stroke=INK, stroke_width=7,
                      stroke_linejoin="round")]
    i["option"] = _gear(64, 64, 50, 36, 8)
    i["close"] = [circle(64, 64, 48, fill="#ffd6dc", stroke=INK, stroke_width=7), _x(64, 64, 20, 11)]
    i["ok"] = [path("M24,66 L52,94 L106,36", **stroke_style("#5fae72", 18)), path("M24,66 L52,94 L106,36", **ink(6))]
    i["cancel"] = [_x(64, 64, 34, 18, PAL["red"]), _x(64, 64, 34, 6)]
    i["ad"] = [rect(12, 26, 104, 76, 18, fill="#d9ddf6", stroke=INK, stroke_width=7),
               polygon([(52, 46), (52, 82), (84, 64)], fill=PAL["white"], stroke=INK, stroke_width=6,
                       stroke_linejoin="round")]
    i["coin"] = [circle(64, 64, 48, fill=PAL["yellow"], stroke=INK, stroke_width=7),
                 circle(64, 64, 34, fill="none", stroke=PAL["yellow_dark"], stroke_width=5),
                 polygon(star_points(64, 66, 20, 9), fill=PAL["yellow_dark"]),
                 path("M34,44 Q44,30 60,28", **stroke_style(PAL["white"], 6, opacity=0.8))]
    i["day"] = [rect(18, 26, 92, 86, 14, fill=PAL["white"], stroke=INK, stroke_width=7),
                path("M18,40 Q18,26 32,26 L96,26 Q110,26 110,40 L110,52 L18,52 Z", fill=PAL["red"], stroke=INK,
                     stroke_width=7, stroke_linejoin="round"),
                line(42, 16, 42, 36, **ink(8)), line(86, 16, 86, 36, **ink(8)),
                circle(44, 72, 6, fill=PAL["peach_dark"]), circle(64, 72, 6, fill=PAL["peach_dark"]),
                circle(84, 72, 6, fill=PAL["peach_dark"]), circle(44, 92, 6, fill=PAL["peach_dark"]),
                circle(64, 92, 7, fill=PAL["orange_dark"])]
    i["size"] = [rect(10, 46, 108, 40, 8, fill=PAL["yellow"], stroke=INK, stroke_width=7,
                      transform="rotate(-20 64 66)"),
                 *[line(26 + k * 16, 50, 26 + k * 16, 50 + (14 if k % 2 else 22), **stroke_style(INK, 5),
                        transform="rotate(-20 64 66)") for k in range(6)]]
    return i


def hud_plate(w=540, h=150):
    """The head-up display's plate: a cream board across the whole top band of the screen with a
    wooden edge underneath. Fully opaque, so it covers the homes' backdrop band and costs no blending."""
    defs = [linear_gradient("plate", [(0, "#fffaf2"), (1, "#fbead4")]),
            linear_gradient("rim", [(0, "#e7b98f"), (1, "#c98f64")])]
    b = [rect(0, 0, w, h, fill="url(#plate)"),
         rect(0, h - 12, w, 12, fill="url(#rim)"), rect(0, h - 12, w, 2, fill="#b98358"),
         rect(0, 0, w, 6, fill="#ffffff", opacity=0.6)]
    for x in range(18, w, 36):  # a row of tiny studs along the wooden edge
        b.append(circle(x, h - 6, 1.8, fill="#a06c45", opacity=0.7))
    return svg_doc(w, h, "\n".join(b), defs)


def meter(kind, w=200, h=26):
    """A need meter: the track, or its fill (the game scales the fill's width); the fill's colour tells
    the need (warm for fullness, blue for water)."""
    if kind == "bg":
        b = [rect(1.5, 1.5, w - 3, h - 3, (h - 3) / 2, fill="#efe2d2", stroke="#c9a987", stroke_width=3)]
        return svg_doc(w, h, "\n".join(b))
    top, bottom = {"food": ("#ffc98a", "#f0964a"), "water": ("#a9e4f6", "#4fb0dc"),
                   "low": ("#ffb0a8", "#e8605a")}[kind]
    defs = [linear_gradient("fill", [(0, top), (1, bottom)])]
    b = [rect(0, 0, w, h, h / 2, fill="url(#fill)"), rect(h / 2, 4, w - h, 6, 3, fill=PAL["white"], opacity=0.5)]
    return svg_doc(w, h, "\n".join(b), defs)


def name_tag(w=240, h=56):
    """The ribbon behind the pet's name, above its head (nine slices, 28 left and right)."""
    b = [rect(2, 6, w - 4, h - 8, (h - 8) / 2, fill="#8a5a3b", opacity=0.2),
         rect(2, 2, w - 4, h - 8, (h - 8) / 2, fill="#fff8ee", stroke="#f0a98a", stroke_width=4)]
    return svg_doc(w, h, "\n".join(b))


def button(pressed, w=256, h=96):
    r = h / 2
    off = 6 if pressed else 0
    defs = [linear_gradient("face", [(0, "#ffe2bc" if not pressed else "#ffc892"),
                                     (1, "#ffc48e" if not pressed else "#f6ad72")])]
    b = []
    if not pressed:
        b.append(rect(3, 9, w - 6, h - 12, r - 6, fill="#e39a5f"))
    b += [rect(3, 3 + off, w - 6, h - 12, r - 6, fill="url(#face)", stroke="#e39a5f", stroke_width=4),
          rect(r * 0.6, 11 + off, w - r * 1.2, 12, 6, fill=PAL["white"], opacity=0.45 if not pressed else 0.25)]
    return svg_doc(w, h, "\n".join(b), defs)


def button_round(pressed):
    off = 6 if pressed else 0
    defs = [linear_gradient("face", [(0, "#fff4e4" if not pressed else "#ffe0bd"),
                                     (1, "#ffd9b0" if not pressed else "#f7c48f")])]
    b = []
    if not pressed:
        b.append(circle(64, 68, 58, fill="#e8a774"))
    b += [circle(64, 62 + off, 58, fill="url(#face)", stroke="#e8a774", stroke_width=4),
          ellipse(64, 26 + off, 30, 10, fill=PAL["white"], opacity=0.5 if not pressed else 0.3)]
    return svg_doc(128, 128, "\n".join(b), defs)


def panel(w, h):
    b = [rect(6, 10, w - 12, h - 12, 40, fill="#c98f64", opacity=0.25),
         rect(4, 4, w - 8, h - 12, 40, fill="#fff8ee", stroke="#f0c9a0", stroke_width=6),
         rect(18, 18, w - 36, h - 40, 28, fill="none", stroke="#f7e0c4", stroke_width=3)]
    return svg_doc(w, h, "\n".join(b))


def input_box():
    b = [rect(3, 3, 394, 74, 20, fill=PAL["white"], stroke="#d8b89a", stroke_width=4),
         rect(12, 10, 376, 8, 4, fill="#f4ebe2")]
    return svg_doc(400, 80, "\n".join(b))


def dim():
    return svg_doc(16, 16, rect(0, 0, 16, 16, fill="#000000"))


def toast():
    b = [rect(0, 0, 400, 72, 36, fill="#4a3a33", fill_opacity=0.88),
         rect(2, 2, 396, 68, 34, fill="none", stroke="#fff1e0", stroke_width=2, stroke_opacity=0.35)]
    return svg_doc(400, 72, "\n".join(b))


def high_contrast(doc):
    """The same art for the high-contrast setting: every outline darker and thicker, the faces kept."""
    doc = re.sub(r'stroke="#[0-9a-fA-F]{6}"', 'stroke="#5a3a2a"', doc)
    return re.sub(r'stroke-width="([0-9.]+)"', lambda m: f'stroke-width="{float(m.group(1)) * 1.5 + 1:g}"', doc)


def text_plate():
    # High contrast: the plate behind a text (tinted by the game: cream under dark text), with a
    # dark rim that outlines it on any art.
    b = [rect(2, 2, 92, 44, 14, fill=PAL["white"], stroke="#4a3226", stroke_width=3)]
    return svg_doc(96, 48, "\n".join(b))


def generate(root):
    out = []
    for name, body in icons().items():
        out.append(write(root, f"UI/icon_{name}.svg", svg_doc(S, S, "\n".join(body))))
    out += [write(root, "UI/button.svg", button(False)), write(root, "UI/button_pressed.svg", button(True)),
            write(root, "UI/button_round.svg", button_round(False)),
            write(root, "UI/button_round_pressed.svg", button_round(True)),
            write(root, "UI/panel.svg", panel(480, 640)), write(root, "UI/panel_small.svg", panel(480, 320)),
            write(root, "UI/input.svg", input_box()), write(root, "UI/dim.svg", dim()),
            write(root, "UI/toast.svg", toast()), write(root, "UI/hud.svg", hud_plate()),
            write(root, "UI/meter_bg.svg", meter("bg")), write(root, "UI/meter_food.svg", meter("food")),
            write(root, "UI/meter_water.svg", meter("water")), write(root, "UI/meter_low.svg", meter("low")),
            write(root, "UI/name_tag.svg", name_tag()), write(root, "UI/text_plate.svg", text_plate())]
    # High contrast draws these with their outlines strengthened (the game picks "<name>_hc").
    for name, doc in [("button", button(False)), ("button_pressed", button(True)),
                      ("button_round", button_round(False)), ("button_round_pressed", button_round(True)),
                      ("panel", panel(480, 640)), ("panel_small", panel(480, 320)), ("input", input_box()),
                      ("name_tag", name_tag()), ("meter_bg", meter("bg"))]:
        out.append(write(root, f"UI/{name}_hc.svg", high_contrast(doc)))
    return out
