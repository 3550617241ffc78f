#!/usr/bin/env python3
"""Lays out the files the browser build packs into its page (hoglet.data).

The assets folder is copied as it is, except for the fonts: the desktop's .font files name system
fonts, which a browser does not have, so each becomes a pointer to one subset of the CJK font made
by tools/font/subset_font.py from the game's texts. An optional settings file goes in as
/config.json.

  stage_assets.py --assets assets --sources src --font FONT --out build-web/stage [--config FILE]
"""
import argparse
import os
import shutil
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
SUBSET_NAME = "hoglet-cjk.ttf"


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--assets", required=True)
    parser.add_argument("--sources", required=True, help="the game's sources (texts written in code)")
    parser.add_argument("--font", required=True)
    parser.add_argument("--out", required=True)
    parser.add_argument("--config")
    parser.add_argument("--stamp")
    args = parser.parse_args()

    staged = os.path.join(args.out, "assets")
    if os.path.isdir(staged):
        shutil.rmtree(staged)
    shutil.copytree(args.assets, staged)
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
    if args.stamp:
        with open(args.stamp, "w") as f:
            f.write("staged\n")


if __name__ == "__main__":
    main()
