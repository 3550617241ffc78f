#!/usr/bin/env python3
"""Finishes the browser build's folder once the game is linked: the page's sheet, manifest, icons and
starting script (start.js, in place of the runtime's script tag) beside it, the download's sizes in the page (its progress bar), the service worker with this build's
version and files, and a brotli copy of every file that shrinks (hoglet-server sends it to browsers
that take brotli; brotli's best is too slow to run at each server start).

Run again on a finished folder (e.g. after changing one of its files) it brings everything up to
date: a new version, new sizes, new copies.

  finish_page.py --out build-web [--web src/app/web --icons packaging/icons/hicolor]
"""
import argparse
import hashlib
import json
import os
import re
import shutil
import sys

import brotli

# Kinds that are compressed already.
STORED = (".png", ".jpg", ".jpeg", ".woff2", ".gz", ".br")
ICON_SIZES = (32, 128, 256, 512)


def served(out):
    """The folder's files as the server serves them: relative paths, without dot-named ones and the
    compressed copies."""
    names = []
    for root, dirs, files in os.walk(out):
        dirs[:] = sorted(d for d in dirs if not d.startswith("."))
        for name in sorted(files):
            if name.startswith(".") or name.endswith(".br"):
                continue
            names.append(os.path.relpath(os.path.join(root, name), out).replace(os.sep, "/"))
    return names


def read(path):
    with open(path, "rb") as f:
        return f.read()


def write_if_changed(path, data):
    if os.path.exists(path) and read(path) == data:
        return
    with open(path + ".part", "wb") as f:
        f.write(data)
    os.replace(path + ".part", path)


def compress(out, names):
    """name.br beside each file that brotli makes smaller; an old copy that no longer fits goes."""
    packed = {}
    for name in names:
        path = os.path.join(out, name)
        data = read(path)
        target = path + ".br"
        if name.endswith(STORED) or len(data) < 256:
            if os.path.exists(target):
                os.remove(target)
            continue
        if os.path.exists(target) and os.path.getmtime(target) >= os.path.getmtime(path):
            try:
                if brotli.decompress(read(target)) == data:
                    packed[name] = os.path.getsize(target)
                    continue
            except brotli.error:
                pass
        small = brotli.compress(data, quality=11)
        if len(small) < len(data):
            write_if_changed(target, small)
            packed[name] = len(small)
        elif os.path.exists(target):
            os.remove(target)
    return packed


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--out", required=True, help="the build's folder (hoglet.html and the rest)")
    parser.add_argument("--web", help="the page's sources (src/app/web): sheet, manifest, service worker")
    parser.add_argument("--icons", help="the project's icons (packaging/icons/hicolor)")
    args = parser.parse_args()
    out = args.out

    if args.web:
        for name in ("hoglet.css", "hoglet.webmanifest", "start.js"):
            write_if_changed(os.path.join(out, name), read(os.path.join(args.web, name)))
        os.makedirs(os.path.join(out, ".web"), exist_ok=True)
        write_if_changed(os.path.join(out, ".web", "sw.js"), read(os.path.join(args.web, "sw.js")))
    if args.icons:
        icons = os.path.join(out, "icons")
        os.makedirs(icons, exist_ok=True)
        for size in ICON_SIZES:
            source = os.path.join(args.icons, "%dx%d" % (size, size), "apps", "com.hoglet.Hoglet.png")
            write_if_changed(os.path.join(icons, "hoglet-%d.png" % size), read(source))
        write_if_changed(os.path.join(icons, "hoglet.svg"),
                         read(os.path.join(args.icons, "scalable", "apps", "com.hoglet.Hoglet.svg")))
    template_path = os.path.join(out, ".web", "sw.js")
    if not os.path.exists(template_path):
        sys.exit("finish_page.py: no service worker template in %s (run once with --web)" % template_path)

    # The page's own files first, then the big two: their sizes on the wire go into the page.
    names = [n for n in served(out) if n != "sw.js"]
    packed = compress(out, [n for n in names if n != "hoglet.html"])
    page_path = os.path.join(out, "hoglet.html")
    wire = lambda name: packed.get(name, os.path.getsize(os.path.join(out, name)))
    figures = "%d,%d,%d" % (wire("hoglet.wasm"), wire("hoglet.data"), os.path.getsize(os.path.join(out, "hoglet.wasm")))
    page = read(page_path).decode("utf-8")
    page, count = re.subn(r'data-bytes="[^"]*"', 'data-bytes="%s"' % figures, page, count=1)
    if count != 1:
        sys.exit("finish_page.py: %s has no data-bytes for the download's figures" % page_path)
    # The runtime's script starts from start.js once the page has painted (see there).
    page = re.sub(r'<script[^>]*src="hoglet\.js"[^>]*></script>', '<script src="start.js"></script>', page)
    if 'src="start.js"' not in page:
        sys.exit("finish_page.py: %s loads neither hoglet.js nor start.js" % page_path)
    write_if_changed(page_path, page.encode("utf-8"))
    packed.update(compress(out, ["hoglet.html"]))

    # The version: every file the worker keeps, by name and content.
    digest = hashlib.sha256()
    for name in names:
        digest.update(name.encode("utf-8") + b"\0" + hashlib.sha256(read(os.path.join(out, name))).digest())
    version = digest.hexdigest()[:16]
    worker = read(template_path).decode("utf-8")
    worker = worker.replace("@HOGLET_VERSION@", version).replace("@HOGLET_FILES@", json.dumps(names))
    write_if_changed(os.path.join(out, "sw.js"), worker.encode("utf-8"))
    compress(out, ["sw.js"])
    # Copies of files that are gone.
    for root, _dirs, files in os.walk(out):
        if os.path.relpath(root, out).startswith("."):
            continue
        for name in files:
            if name.endswith(".br") and not os.path.exists(os.path.join(root, name[:-3])):
                os.remove(os.path.join(root, name))
    print("finish_page.py: version %s, %d files; on the wire: hoglet.wasm %.2f MB, hoglet.data %.2f MB"
          % (version, len(names), wire("hoglet.wasm") / 1e6, wire("hoglet.data") / 1e6))


if __name__ == "__main__":
    main()
