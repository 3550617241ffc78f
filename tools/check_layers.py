#!/usr/bin/env python3
"""Checks that the #include lines under src/ only point down the layer table.

Every source file belongs to the layer named by its first folder under src/ (engine/backends/<name>
counts as a layer of its own). A file may include its own layer and the layers its table entry lists;
anything else is an include that points up or sideways and fails the check. Both forms are read:
"folder/File.h" and <folder/File.h> where folder is one of the project's layers (src/ is on the
include path, so the compiler finds either); <SDL.h>, <vector> or <nlohmann/json.hpp> are not ours
and are left alone. src/README.md shows the same table; keep the two in step.

    python3 tools/check_layers.py            # checks src/ of this checkout
    python3 tools/check_layers.py --root DIR # checks DIR/src/
"""
import argparse
import os
import posixpath
import re
import sys

# Bottom to top. Each layer may include the layers named here (and itself); the build links the
# same edges (src/CMakeLists.txt).
_BELOW_GAME = ["base", "engine", "platform"]
ALLOWED = {
    "base": [],
    "engine": ["base"],
    "engine/backends/headless": ["base", "engine"],
    "engine/backends/sdl": ["base", "engine"],
    "platform": ["base", "engine"],
    "text": _BELOW_GAME,
    "audio": _BELOW_GAME,
    "shell": _BELOW_GAME + ["text"],
    "device": _BELOW_GAME + ["text"],
    "sim": _BELOW_GAME + ["text", "audio", "shell", "device"],
    "online": _BELOW_GAME + ["text", "audio", "shell", "device", "sim"],
    "ads": _BELOW_GAME + ["text", "audio", "shell", "device", "sim", "online"],
    "ui": _BELOW_GAME + ["text", "audio", "shell", "device", "sim", "online", "ads"],
    "scenes": _BELOW_GAME + ["text", "audio", "shell", "device", "sim", "online", "ads", "ui"],
    "app": _BELOW_GAME
    + ["engine/backends/headless", "engine/backends/sdl"]
    + ["text", "audio", "shell", "device", "sim", "online", "ads", "ui", "scenes"],
    # The developer's server shares only the base layer with the game.
    "server": ["base"],
}

# Known edges that are still being removed, as (file, layer it includes). Each one is printed as
# a warning; remove the entry together with its includes.
PENDING = set()

SOURCE_SUFFIXES = (".h", ".hpp", ".cpp", ".cc", ".inl")
# `#include "path"` (group 1) or `#include <path>` (group 2).
INCLUDE = re.compile(r'^\s*#\s*include\s*(?:"([^"]+)"|<([^>]+)>)')
# The first folders of the layers: an <...> include starting with one of them is one of ours.
LAYER_FOLDERS = {name.split("/")[0] for name in ALLOWED}


def layer_of(path):
    """The layer of a path relative to src/, or None when its first folder is not a layer."""
    parts = path.split("/")
    if len(parts) < 2:
        return None
    if parts[0] == "engine" and len(parts) >= 4 and parts[1] == "backends":
        name = "engine/backends/" + parts[2]
        return name if name in ALLOWED else None
    return parts[0] if parts[0] in ALLOWED else None


def resolve(src_root, rel, target, quoted):
    """The included file's path relative to src/, as the compiler finds it: a quoted include is looked
    for beside the including file first, then (like <...>) from src/, which is on the include path."""
    if quoted:
        beside = posixpath.normpath(posixpath.join(posixpath.dirname(rel), target))
        if not beside.startswith("../") and os.path.isfile(os.path.join(src_root, beside)):
            return beside
    return posixpath.normpath(target)


def check(src_root):
    """Answers (errors, warnings) as lists of printable lines."""
    errors, warnings = [], []
    for folder, _, files in os.walk(src_root):
        for name in sorted(files):
            if not name.endswith(SOURCE_SUFFIXES):
                continue
            full = os.path.join(folder, name)
            rel = os.path.relpath(full, src_root).replace(os.sep, "/")
            own = layer_of(rel)
            if own is None:
                errors.append(f"{rel}: not in a known layer (add its folder to tools/check_layers.py)")
                continue
            with open(full, encoding="utf-8", errors="replace") as f:
                for number, line in enumerate(f, 1):
                    m = INCLUDE.match(line)
                    if not m:
                        continue
                    quoted = m.group(1) is not None
                    written = f'"{m.group(1)}"' if quoted else f"<{m.group(2)}>"
                    target = resolve(src_root, rel, m.group(1) if quoted else m.group(2), quoted)
                    if "/" not in target:
                        # Not beside the file and not in a folder of src/: <vector>, <SDL.h>.
                        continue
                    if not quoted and target.split("/")[0] not in LAYER_FOLDERS:
                        # A library's header (<nlohmann/json.hpp>, <sys/stat.h>).
                        continue
                    to = layer_of(target)
                    if to is None:
                        errors.append(f"{rel}:{number}: includes {written}, which is in no known layer")
                    elif to != own and to not in ALLOWED[own]:
                        where = f"{rel}:{number}: {own} includes {written} ({to})"
                        if (rel, to) in PENDING:
                            warnings.append(where + " [pending removal]")
                        else:
                            errors.append(where + f"; {own} may include only: "
                                          + (", ".join(ALLOWED[own]) or "nothing else"))
    return errors, warnings


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    here = os.path.dirname(os.path.abspath(__file__))
    parser.add_argument("--root", default=os.path.dirname(here), help="the checkout (default: this one)")
    args = parser.parse_args()
    src_root = os.path.join(args.root, "src")
    if not os.path.isdir(src_root):
        print(f"check_layers: no src/ under {args.root}", file=sys.stderr)
        return 2
    errors, warnings = check(src_root)
    for w in warnings:
        print("warning: " + w)
    for e in errors:
        print("error: " + e)
    if errors:
        print(f"check_layers: {len(errors)} include(s) break the layer table", file=sys.stderr)
        return 1
    print("check_layers: every include points down the layer table")
    return 0


if __name__ == "__main__":
    sys.exit(main())
