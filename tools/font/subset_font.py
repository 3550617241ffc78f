#!/usr/bin/env python3
"""Cuts a font down to the characters the game's texts use.

The browser build carries its CJK font in the page's download; the whole WenQuanYi Zen Hei is about
9 MB compressed, while the game's texts need a few thousand of its glyphs. This tool reads the
string tables and every other text the game shows (CSV, JSON and HTML under the assets, and the
texts written into the sources), adds the characters a player may type or a server may send
(printable ASCII, Latin-1, general punctuation, full-width forms, kana) and writes a TrueType font
with those glyphs only.

  subset_font.py --font /usr/share/fonts/truetype/wqy/wqy-zenhei.ttc --texts assets --texts src \
                 --out build-web/subset.ttf
"""
import argparse
import os
import sys

from fontTools import subset
from fontTools.ttLib import TTCollection, TTFont

TEXT_SUFFIXES = (".csv", ".json", ".txt", ".html", ".cpp", ".h")

# Always present: what a player types into the name or code fields, and the punctuation and kana a
# notice from the server may use even when no table has it yet.
ALWAYS = [
    (0x0020, 0x007E),  # printable ASCII
    (0x00A0, 0x00FF),  # Latin-1
    (0x2010, 0x2027),  # dashes, quotes, ellipsis
    (0x3000, 0x303F),  # CJK punctuation
    (0x3040, 0x30FF),  # hiragana and katakana
    (0xFF01, 0xFF5E),  # full-width forms
]


def text_characters(folders):
    chars = set()
    for folder in folders:
        for root, _dirs, files in os.walk(folder):
            for name in sorted(files):
                if not name.endswith(TEXT_SUFFIXES):
                    continue
                with open(os.path.join(root, name), encoding="utf-8", errors="ignore") as f:
                    chars.update(f.read())
    return {ord(c) for c in chars if ord(c) >= 0x20}


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--font", required=True, help="the full font (.ttf, .otf or .ttc: its first face)")
    parser.add_argument("--texts", action="append", required=True, help="a folder of texts to cover")
    parser.add_argument("--out", required=True, help="the subset font to write (TrueType)")
    args = parser.parse_args()

    wanted = text_characters(args.texts)
    for first, last in ALWAYS:
        wanted.update(range(first, last + 1))

    if args.font.lower().endswith(".ttc"):
        font = TTCollection(args.font).fonts[0]
    else:
        font = TTFont(args.font)
    have = set(font.getBestCmap())
    missing = sorted(c for c in wanted if c not in have and c > 0x7E and not 0xD800 <= c <= 0xDFFF)
    # Emoji and the like are drawn by no font of the game's; only say how many there are.
    if missing:
        print(f"subset_font: {len(missing)} characters of the texts are not in the font", file=sys.stderr)

    options = subset.Options()
    options.layout_features = ["*"]
    options.name_IDs = ["*"]
    options.notdef_outline = True
    options.hinting = False  # the game draws its text at many sizes, anti-aliased
    subsetter = subset.Subsetter(options)
    subsetter.populate(unicodes=sorted(wanted & have))
    subsetter.subset(font)
    os.makedirs(os.path.dirname(os.path.abspath(args.out)), exist_ok=True)
    tmp = args.out + ".part"
    font.save(tmp)
    os.replace(tmp, args.out)
    print(f"subset_font: {len(wanted & have)} characters, {os.path.getsize(args.out)} bytes -> {args.out}")


if __name__ == "__main__":
    main()
