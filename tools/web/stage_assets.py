#!/usr/bin/env python3
"""Lays out the files the browser build packs into its page (hoglet.data), and those served beside it.

The assets folder is copied as it is, except for the sounds and the fonts. Each WAV sound becomes
Ogg Vorbis (oggenc, Debian's vorbis-tools), a tenth of its size: the page has the browser decode it
back into the WAV file the game reads (src/app/web/page/page.js). And the desktop's .font files name system
fonts, which a browser does not have, so each becomes a pointer to one subset of the CJK font made
by tools/font/subset_font.py from the game's texts. An optional settings file goes in as
/config.json. The page's own texts (the string master's WEB_ rows and the game's short title, in
every language) become page-texts.js in the stage, which the link puts into hoglet.js; with
--pages-out the publisher's pages (assets/Pages) are copied there, to be served with the game.

  stage_assets.py --assets assets --sources src --font FONT --out build-web/stage [--config FILE]
                  [--pages-out build-web/pages]
"""
import argparse
import csv
import hashlib
import json
import os
import shutil
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
SUBSET_NAME = "hoglet-cjk.ttf"
# oggenc's quality scale (-1..10): 3 is about 20 kbit/s for the game's 22 kHz mono sounds, which the
# ear does not tell from the WAV files through a phone's speaker.
OGG_QUALITY = "3"


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--assets", required=True)
    parser.add_argument("--sources", required=True, help="the game's sources (texts written in code)")
    parser.add_argument("--font", required=True)
    parser.add_argument("--out", required=True)
    parser.add_argument("--config")
    parser.add_argument("--stamp")
    parser.add_argument("--pages-out", help="where the publisher's pages are served from")
    args = parser.parse_args()

    staged = os.path.join(args.out, "assets")
    if os.path.isdir(staged):
        shutil.rmtree(staged)
    shutil.copytree(args.assets, staged)
    encode_sounds(os.path.join(staged, "Audio"), os.path.join(args.out, "ogg-cache"))
    fonts = os.path.join(staged, "Font")
    subprocess.run([sys.executable, os.path.join(HERE, "..", "font", "subset_font.py"), "--font", args.font,
                    "--texts", args.assets, "--texts", args.sources, "--out", os.path.join(fonts, SUBSET_NAME)],
                   check=True)
    for root, _dirs, files in os.walk(fonts):
        for name in files:
            if name.endswith(".font"):
                rel = os.path.relpath(os.path.join(fonts, SUBSET_NAME), root)
                with open(os.path.join(root, name), "w", encoding="utf-8") as f:
                    f.write("# The browser build's font: the glyphs of the game's texts (tools/font/subset_font.py).\n")
                    f.write(rel + "\n")
    config = os.path.join(args.out, "config.json")
    if args.config:
        shutil.copyfile(args.config, config)
    elif os.path.exists(config):
        os.remove(config)
    write_page_texts(os.path.join(args.assets, "Master", "StringMaster.csv"), os.path.join(args.out, "page-texts.js"))
    if args.pages_out:
        if os.path.isdir(args.pages_out):
            shutil.rmtree(args.pages_out)
        shutil.copytree(os.path.join(args.assets, "Pages"), args.pages_out)
    if args.stamp:
        with open(args.stamp, "w") as f:
            f.write("staged\n")


def encode_sounds(folder, cache):
    """Each .wav below `folder` replaced by its .ogg; encodings are kept in `cache` by the WAV's
    SHA-256, so a build encodes only the sounds that changed."""
    os.makedirs(cache, exist_ok=True)
    for root, _dirs, files in os.walk(folder):
        for name in files:
            if not name.endswith(".wav"):
                continue
            wav = os.path.join(root, name)
            with open(wav, "rb") as f:
                digest = hashlib.sha256(f.read()).hexdigest()
            kept = os.path.join(cache, digest + "-q" + OGG_QUALITY + ".ogg")
            if not os.path.exists(kept):
                subprocess.run(["oggenc", "--quiet", "-q", OGG_QUALITY, "-o", kept + ".part", wav], check=True)
                os.replace(kept + ".part", kept)
            shutil.copyfile(kept, wav[:-4] + ".ogg")
            os.remove(wav)


def write_page_texts(master, out):
    """The page's texts by key and language code ("en", "ja", "ko", "tc", "sc"), as the string master
    holds them ("\\n" there is a line break)."""
    texts = {}
    with open(master, encoding="utf-8", newline="") as f:
        for row in csv.DictReader(f):
            key = row.get("key") or ""
            if key.startswith("WEB_") or key == "APP_TITLE_SHORT":
                texts[key] = {lang: (row.get(lang) or "").replace("\\n", "\n") for lang in ("en", "ja", "ko", "tc", "sc")}
    with open(out, "w", encoding="utf-8") as f:
        f.write("// Made by tools/web/stage_assets.py from assets/Master/StringMaster.csv: the page's own texts.\n")
        f.write("Module.hogletTexts = " + json.dumps(texts, ensure_ascii=False, sort_keys=True) + ";\n")


if __name__ == "__main__":
    main()
