"""Tiny helpers for writing SVG by hand from Python.

Everything produced here stays inside what the game's renderer (nanosvg) understands: plain shapes,
paths, explicit presentation attributes, linear and radial gradients and transforms. No <text>, no
filters, masks, clip paths, patterns, CSS classes or <use>.
"""

import math
import os
import re
import xml.etree.ElementTree as ET

SVG_NS = "http://www.w3.org/2000/svg"
ET.register_namespace("", SVG_NS)

# The shared palette: soft, warm pastels.
PAL = {
    "spike": "#8a5a3b",
    "spike_dark": "#6e4630",
    "body": "#b98358",
    "body_light": "#d3a073",
    "body_dark": "#a06c45",
    "cream": "#fbe8c8",
    "cream_shade": "#efd2a8",
    "eye": "#33241d",
    "nose": "#4a3028",
    "cheek": "#f6a0b2",
    "ear_in": "#f3b2b4",
    "foot": "#e7b98f",
    "line": "#6b4236",
    "heart": "#ff8fab",
    "heart_dark": "#f0708f",
    "zzz": "#8c9bd6",
    "water_top": "#cdeff2",
    "water_bottom": "#9fd6df",
    "sand": "#f3dcae",
    "sand_dark": "#e3c48e",
    "glass": "#e9f7f8",
    "mint": "#bfe8d2",
    "leaf": "#8fcf9f",
    "leaf_dark": "#6db383",
    "peach": "#ffd9b8",
    "peach_dark": "#f2b48a",
    "orange": "#ffb36b",
    "orange_dark": "#e8904a",
    "sky": "#cfe9ff",
    "lilac": "#d9c8f2",
    "yellow": "#ffe08a",
    "yellow_dark": "#f0bf4c",
    "white": "#ffffff",
    "ink": "#6b4a3a",
    "grey": "#c9bfb8",
    "red": "#f07f7f",
    "blue": "#7fb8e8",
    "blue_dark": "#5a96cc",
    "green": "#8fd19e",
}


def f(v):
    """Format a number compactly (at most two decimals, no trailing zeros)."""
    s = f"{v:.2f}".rstrip("0").rstrip(".")
    return "0" if s in ("-0", "") else s


def attrs(**kw):
    out = []
    for k, v in kw.items():
        if v is None:
            continue
        k = k.rstrip("_").replace("_", "-")
        if isinstance(v, float):
            v = f(v)
        out.append(f'{k}="{v}"')
    return " ".join(out)


def el(tag, **kw):
    return f"<{tag} {attrs(**kw)}/>"


def group(children, **kw):
    a = attrs(**kw)
    inner = "\n".join(c for c in children if c)
    return f"<g {a}>\n{inner}\n</g>" if a else f"<g>\n{inner}\n</g>"


def circle(cx, cy, r, **kw):
    return el("circle", cx=float(cx), cy=float(cy), r=float(r), **kw)


def ellipse(cx, cy, rx, ry, **kw):
    return el("ellipse", cx=float(cx), cy=float(cy), rx=float(rx), ry=float(ry), **kw)


def rect(x, y, w, h, rx=0, **kw):
    return el("rect", x=float(x), y=float(y), width=float(w), height=float(h),
              rx=float(rx) if rx else None, ry=float(rx) if rx else None, **kw)


def path(d, **kw):
    return el("path", d=d, **kw)


def line(x1, y1, x2, y2, **kw):
    return el("line", x1=float(x1), y1=float(y1), x2=float(x2), y2=float(y2), **kw)


def polygon(pts, **kw):
    return el("polygon", points=" ".join(f"{f(x)},{f(y)}" for x, y in pts), **kw)


def polyline(pts, **kw):
    return el("polyline", points=" ".join(f"{f(x)},{f(y)}" for x, y in pts), **kw)


def stroke_style(color, width, **kw):
    return dict(fill="none", stroke=color, stroke_width=float(width), stroke_linecap="round",
                stroke_linejoin="round", **kw)


def linear_gradient(gid, stops, x1=0, y1=0, x2=0, y2=1, units=None):
    """stops: list of (offset, colour) or (offset, colour, opacity)."""
    s = []
    for st in stops:
        op = st[2] if len(st) > 2 else None
        s.append(el("stop", offset=float(st[0]), stop_color=st[1],
                    stop_opacity=float(op) if op is not None else None))
    a = attrs(id=gid, x1=float(x1), y1=float(y1), x2=float(x2), y2=float(y2), gradientUnits=units)
    return f"<linearGradient {a}>\n" + "\n".join(s) + "\n</linearGradient>"


def radial_gradient(gid, stops, cx=0.5, cy=0.5, r=0.5, fx=None, fy=None, units=None):
    s = []
    for st in stops:
        op = st[2] if len(st) > 2 else None
        s.append(el("stop", offset=float(st[0]), stop_color=st[1],
                    stop_opacity=float(op) if op is not None else None))
    a = attrs(id=gid, cx=float(cx), cy=float(cy), r=float(r),
              fx=float(fx) if fx is not None else None,
              fy=float(fy) if fy is not None else None, gradientUnits=units)
    return f"<radialGradient {a}>\n" + "\n".join(s) + "\n</radialGradient>"


def svg_doc(w, h, body, defs=()):
    d = ""
    if defs:
        d = "<defs>\n" + "\n".join(defs) + "\n</defs>\n"
    text = (f'<svg xmlns="http://www.w3.org/2000/svg" width="{w}" height="{h}" '
            f'viewBox="0 0 {w} {h}">\n{d}{body}\n</svg>\n')
    return bake_gradients(text) if defs else text


# ---------------------------------------------------------------------------------------------
# Gradients in user space
#
# The nanosvg inside SDL_image paints a gradient in the default objectBoundingBox units with its last
# stop only, while userSpaceOnUse gradients (with gradientTransform) render correctly. So gradients
# are written in bounding-box terms for convenience and then baked: every shape that uses one gets
# its own copy in user space, with a gradientTransform that maps the unit square onto the shape's
# bounding box. Both renderers then draw exactly what the bounding-box form means.

_NUM = re.compile(r"[-+]?(?:\d+\.?\d*|\.\d+)(?:[eE][-+]?\d+)?")


def _path_points(d):
    """The end and control points of a path (enough for a bounding box of our own paths)."""
    pts = []
    x = y = sx = sy = 0.0
    for cmd, args in re.findall(r"([MmLlHhVvQqCcSsTtAaZz])([^MmLlHhVvQqCcSsTtAaZz]*)", d):
        nums = [float(v) for v in _NUM.findall(args)]
        rel = cmd.islower()
        c = cmd.upper()
        if c == "Z":
            x, y = sx, sy
            continue
        size = {"M": 2, "L": 2, "T": 2, "H": 1, "V": 1, "Q": 4, "S": 4, "C": 6, "A": 7}[c]
        for i in range(0, len(nums) - size + 1, size):
            g = nums[i:i + size]
            if c == "H":
                x = x + g[0] if rel else g[0]
            elif c == "V":
                y = y + g[0] if rel else g[0]
            elif c == "A":
                x, y = (x + g[5], y + g[6]) if rel else (g[5], g[6])
            else:
                for j in range(0, size, 2):
                    px, py = (x + g[j], y + g[j + 1]) if rel else (g[j], g[j + 1])
                    pts.append((px, py))
                x, y = pts[-1]
            pts.append((x, y))
            if c == "M" and i == 0:
                sx, sy = x, y
    return pts


def _bbox(e):
    tag = e.tag.split("}")[-1]
    g = lambda k: float(e.get(k, 0))  # noqa: E731
    if tag == "circle":
        return g("cx") - g("r"), g("cy") - g("r"), 2 * g("r"), 2 * g("r")
    if tag == "ellipse":
        return g("cx") - g("rx"), g("cy") - g("ry"), 2 * g("rx"), 2 * g("ry")
    if tag == "rect":
        return g("x"), g("y"), g("width"), g("height")
    if tag in ("polygon", "polyline"):
        nums = [float(v) for v in _NUM.findall(e.get("points"))]
        pts = list(zip(nums[0::2], nums[1::2]))
    elif tag == "path":
        pts = _path_points(e.get("d"))
    else:
        raise ValueError(f"no bounding box for <{tag}>")
    xs, ys = [p[0] for p in pts], [p[1] for p in pts]
    return min(xs), min(ys), max(xs) - min(xs), max(ys) - min(ys)


def bake_gradients(text):
    root = ET.fromstring(text)
    defs = root.find(f"{{{SVG_NS}}}defs")
    grads = {e.get("id"): e for e in defs if e.tag.endswith("Gradient")}
    used = set()
    baked = {}
    for e in root.iter():
        for prop in ("fill", "stroke"):
            m = re.fullmatch(r"url\(#([^)]+)\)", e.get(prop, ""))
            if not m or m.group(1) not in grads:
                continue
            src = grads[m.group(1)]
            if src.get("gradientUnits") == "userSpaceOnUse":
                continue
            bx, by, bw, bh = _bbox(e)
            key = (m.group(1), f(bx), f(by), f(bw), f(bh))
            if key not in baked:
                copy = ET.fromstring(ET.tostring(src))
                copy.set("id", f"{m.group(1)}_{len(baked)}")
                copy.set("gradientUnits", "userSpaceOnUse")
                copy.set("gradientTransform", f"matrix({f(bw)} 0 0 {f(bh)} {f(bx)} {f(by)})")
                baked[key] = copy
            e.set(prop, f"url(#{baked[key].get('id')})")
            used.add(m.group(1))
    for gid in used:
        defs.remove(grads[gid])
    for copy in baked.values():
        defs.append(copy)
    ET.indent(root, space="")
    return ET.tostring(root, encoding="unicode") + "\n"


def write(root, rel, text):
    p = os.path.join(root, rel)
    os.makedirs(os.path.dirname(p), exist_ok=True)
    with open(p, "w", encoding="utf-8", newline="\n") as fh:
        fh.write(text)
    return rel


# ---------------------------------------------------------------------------------------------
# Reusable little shapes


def heart_path(cx, cy, s):
    """A heart of about 2s wide centred on (cx, cy)."""
    return (f"M{f(cx)},{f(cy + s * 0.85)} "
            f"C{f(cx - s * 1.55)},{f(cy - s * 0.05)} {f(cx - s * 0.75)},{f(cy - s * 1.2)} {f(cx)},{f(cy - s * 0.45)} "
            f"C{f(cx + s * 0.75)},{f(cy - s * 1.2)} {f(cx + s * 1.55)},{f(cy - s * 0.05)} {f(cx)},{f(cy + s * 0.85)} Z")


def star_points(cx, cy, r_out, r_in, n=5, rot=-90):
    pts = []
    for i in range(n * 2):
        r = r_out if i % 2 == 0 else r_in
        a = math.radians(rot + i * 180 / n)
        pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return pts


def sparkle_path(cx, cy, r, w=0.28):
    """A four-pointed sparkle with concave sides."""
    k = r * w
    return (f"M{f(cx)},{f(cy - r)} Q{f(cx + k)},{f(cy - k)} {f(cx + r)},{f(cy)} "
            f"Q{f(cx + k)},{f(cy + k)} {f(cx)},{f(cy + r)} Q{f(cx - k)},{f(cy + k)} {f(cx - r)},{f(cy)} "
            f"Q{f(cx - k)},{f(cy - k)} {f(cx)},{f(cy - r)} Z")


def arc_pts(cx, cy, rx, ry, a0, a1, n):
    return [(cx + rx * math.cos(math.radians(a0 + (a1 - a0) * i / n)),
             cy + ry * math.sin(math.radians(a0 + (a1 - a0) * i / n))) for i in range(n + 1)]


# A small rounded stroke alphabet on a 0..1 (x) by 0..1 (y) grid; each letter is a list of polylines.
# Drawn with thick round strokes it makes friendly lettering without <text>.
STROKE_FONT = {
    "A": [[(0, 1), (0.5, 0), (1, 1)], [(0.22, 0.62), (0.78, 0.62)]],
    "D": [[(0, 0), (0, 1), (0.5, 1), (0.85, 0.82), (1, 0.5), (0.85, 0.18), (0.5, 0), (0, 0)]],
    "E": [[(1, 0), (0, 0), (0, 1), (1, 1)], [(0, 0.5), (0.75, 0.5)]],
    "G": [[(0.95, 0.18), (0.7, 0), (0.3, 0), (0, 0.3), (0, 0.7), (0.3, 1), (0.7, 1), (1, 0.75), (1, 0.55),
           (0.6, 0.55)]],
    "H": [[(0, 0), (0, 1)], [(1, 0), (1, 1)], [(0, 0.5), (1, 0.5)]],
    "L": [[(0, 0), (0, 1), (0.9, 1)]],
    "O": [[(0.5, 0), (0.15, 0.12), (0, 0.5), (0.15, 0.88), (0.5, 1), (0.85, 0.88), (1, 0.5), (0.85, 0.12),
           (0.5, 0)]],
    "S": [[(0.95, 0.15), (0.7, 0), (0.3, 0), (0.05, 0.2), (0.1, 0.42), (0.5, 0.5), (0.9, 0.58), (0.95, 0.8),
           (0.7, 1), (0.3, 1), (0.05, 0.85)]],
    "T": [[(0, 0), (1, 0)], [(0.5, 0), (0.5, 1)]],
}


def stroke_word(word, x, y, h, color, width, spacing=0.35, aspect=0.7):
    """Draw an upper-case word with its top-left at (x, y), letters h high. Returns (svg, total_width)."""
    out = []
    cx = x
    w = h * aspect
    for ch in word:
        if ch == " ":
            cx += w * 0.6
            continue
        for pl in STROKE_FONT[ch]:
            out.append(polyline([(cx + px * w, y + py * h) for px, py in pl], **stroke_style(color, width)))
        cx += w + h * spacing
    return "\n".join(out), cx - x - h * spacing


def word_width(word, h, spacing=0.35, aspect=0.7):
    w = h * aspect
    total = 0.0
    for ch in word:
        total += (w * 0.6) if ch == " " else (w + h * spacing)
    return total - h * spacing
