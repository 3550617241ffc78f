"""The offer of a rewarded video after a photo: its card, the gift box on it, and the treat it gives."""

from svgkit import PAL, circle, ellipse, f, linear_gradient, path, polygon, radial_gradient, rect, sparkle_path, svg_doc, write


def card(w=440, h=120):
    """The offer's card: warm cream with a gold rim and a soft shadow (nine slices, 40 each side)."""
    b = [rect(4, 10, w - 8, h - 14, 30, fill="#8a5a3b", opacity=0.18),
         rect(3, 3, w - 6, h - 12, 30, fill="#fff8ee", stroke="#f2b45a", stroke_width=5),
         rect(16, 12, w - 32, 8, 4, fill=PAL["white"], opacity=0.7)]
    return svg_doc(w, h, "\n".join(b))


def gift():
    """A closed gift box with a ribbon and a bow, a sparkle, and a play badge: a video to open."""
    defs = [linear_gradient("box", [(0, "#ff9fb8"), (1, "#f07f9a")]),
            linear_gradient("lid", [(0, "#ffc2d1"), (1, "#ff9fb8")])]
    b = [ellipse(62, 116, 44, 8, fill="#8a5a3b", opacity=0.18),
         rect(22, 56, 80, 58, 8, fill="url(#box)", stroke="#c9506e", stroke_width=4),
         rect(16, 42, 92, 22, 6, fill="url(#lid)", stroke="#c9506e", stroke_width=4),
         rect(54, 42, 16, 72, fill=PAL["yellow"], stroke="#d9a030", stroke_width=2.5),
         path("M62,42 Q38,14 30,26 Q26,40 62,42 Z", fill=PAL["yellow"], stroke="#d9a030", stroke_width=3),
         path("M62,42 Q86,14 94,26 Q98,40 62,42 Z", fill=PAL["yellow"], stroke="#d9a030", stroke_width=3),
         circle(62, 40, 6, fill="#ffd45a", stroke="#d9a030", stroke_width=2.5),
         path(sparkle_path(108, 22, 10), fill=PAL["yellow"], stroke=PAL["yellow_dark"], stroke_width=1.2),
         path(sparkle_path(14, 30, 7), fill=PAL["white"]),
         # the play badge
         circle(100, 98, 20, fill="#7d8bd6", stroke=PAL["white"], stroke_width=4),
         polygon([(94, 88), (94, 108), (110, 98)], fill=PAL["white"])]
    return svg_doc(128, 128, "\n".join(b), defs)


def treat():
    """The treat the video gives: a ripe strawberry with its leaves, outlined to show on any water."""
    defs = [radial_gradient("berry", [(0, "#ff8a8a"), (0.65, "#ef4b57"), (1, "#c7303f")], cx=0.38, cy=0.4, r=0.75)]
    body = "M32,60 C18,56 6,40 8,28 C10,18 20,15 32,18 C44,15 54,18 56,28 C58,40 46,56 32,60 Z"
    b = [path(body, fill="url(#berry)", stroke="#8e2233", stroke_width=3.5)]
    for x, y in [(20, 30), (32, 28), (44, 30), (26, 40), (38, 40), (32, 50), (18, 38), (46, 38)]:
        b.append(ellipse(x, y, 1.8, 2.6, fill="#ffe27a"))
    b += [ellipse(22, 26, 6, 3.5, fill=PAL["white"], opacity=0.6)]
    leaves = [(-1, 18), (0, 0), (1, -18)]
    for side, rot in leaves:
        cx = 32 + side * 9
        b.append(ellipse(cx, 15, 10, 5, fill=PAL["leaf"], stroke=PAL["leaf_dark"], stroke_width=2.5,
                         transform=f"rotate({rot} {f(cx)} 15)"))
    b.append(path("M32,14 Q33,6 38,3", fill="none", stroke=PAL["leaf_dark"], stroke_width=3, stroke_linecap="round"))
    return svg_doc(64, 64, "\n".join(b), defs)


def generate(root):
    return [write(root, "UI/offer.svg", card()), write(root, "UI/gift.svg", gift()),
            write(root, "Treat.svg", treat())]
