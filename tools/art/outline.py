#!/usr/bin/env python3
"""Measures the drawn outline of every pet frame (needs rsvg-convert) and checks it against the
outline recorded in pet.json, which the game uses to keep the pet inside its home.

Usage: python3 tools/art/outline.py [PET_DIR]     (defaults to the repo's assets/Sprites/Pet)

Prints the union of the frames' opaque pixels in the 256-unit box and the waiting pose's body box;
exits 1 if any frame reaches outside pet.OUTLINE or the body's box is not pet.BODY (to a unit).
"""
import glob
import os
import struct
import subprocess
import sys
import tempfile
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import pet  # noqa: E402


def readpng(fn):
    """RGBA rows of an 8-bit PNG (what rsvg-convert writes)."""
    d=open(fn,'rb').read(); assert d[:8]==b'\x89PNG\r\n\x1a\n'
    i=8; idat=b''; 
    while i<len(d):
        l,=struct.unpack('>I',d[i:i+4]); t=d[i+4:i+8]; c=d[i+8:i+8+l]; i+=12+l
        if t==b'IHDR': w,h,bd,ct=struct.unpack('>IIBB',c[:10])
        elif t==b'IDAT': idat+=c
    raw=zlib.decompress(idat); bpp=4 if ct==6 else 3
    stride=w*bpp; rows=[]; prev=bytearray(stride); p=0
    for y in range(h):
        ft=raw[p]; p+=1; line=bytearray(raw[p:p+stride]); p+=stride
        for x in range(stride):
            a=line[x-bpp] if x>=bpp else 0; b=prev[x]; c=prev[x-bpp] if x>=bpp else 0
            if ft==1: line[x]=(line[x]+a)&255
            elif ft==2: line[x]=(line[x]+b)&255
            elif ft==3: line[x]=(line[x]+(a+b)//2)&255
            elif ft==4:
                pa=abs(b-c); pb=abs(a-c); pc=abs(a+b-2*c)
                pr=a if pa<=pb and pa<=pc else (b if pb<=pc else c)
                line[x]=(line[x]+pr)&255
        rows.append(line); prev=line
    return w,h,rows


def opaque_box(png):
    w, h, rows = readpng(png)
    x0, y0, x1, y1 = w, h, -1, -1
    for y, r in enumerate(rows):
        for x in range(w):
            if r[x * 4 + 3] > 24:
                x0, x1, y0, y1 = min(x0, x), max(x1, x + 1), min(y0, y), max(y1, y + 1)
    return x0, y0, x1, y1


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    top = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "..", "assets", "Sprites", "Pet")
    union = [pet.VIEW, pet.VIEW, 0, 0]
    bad = 0
    ox0, oy0, ox1, oy1 = pet.OUTLINE
    with tempfile.TemporaryDirectory() as tmp:
        png = os.path.join(tmp, "frame.png")
        for fn in sorted(glob.glob(os.path.join(top, "**", "*.svg"), recursive=True)):
            subprocess.run(["rsvg-convert", "-w", str(pet.VIEW), "-h", str(pet.VIEW), "-o", png, fn], check=True)
            x0, y0, x1, y1 = opaque_box(png)
            union = [min(union[0], x0), min(union[1], y0), max(union[2], x1), max(union[3], y1)]
            if x0 < ox0 or y0 < oy0 or x1 > ox1 or y1 > oy1:
                bad += 1
                print(f"{os.path.relpath(fn, top)}: drawn {x0},{y0}..{x1},{y1} is outside the outline")
        # The body the game sizes the pet by: the waiting pose without its shadow.
        from svgkit import svg_doc
        body_svg = os.path.join(tmp, "body.svg")
        with open(body_svg, "w", encoding="utf-8") as fh:
            fh.write(svg_doc(pet.VIEW, pet.VIEW, "\n".join(pet.body_only()), pet.defs()))
        subprocess.run(["rsvg-convert", "-w", str(pet.VIEW), "-h", str(pet.VIEW), "-o", png, body_svg], check=True)
        body = opaque_box(png)
    print(f"drawn outline of all frames: {union}; recorded: {list(pet.OUTLINE)}")
    print(f"body of the waiting pose: {list(body)}; recorded: {list(pet.BODY)}")
    if any(abs(a - b) > 1 for a, b in zip(body, pet.BODY)):
        print("the recorded body box is not the drawn one")
        bad += 1
    sys.exit(1 if bad else 0)


if __name__ == "__main__":
    main()
