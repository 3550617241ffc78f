#!/usr/bin/env python3
"""Writes every image of the game into assets/Sprites as hand-built SVG.

Usage: python3 tools/art/gen_art.py [--out DIR]     (DIR defaults to the repo's assets/Sprites)

The output is deterministic: running it twice gives byte-identical files.
"""

import argparse
import json
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import homes  # noqa: E402
import moments  # noqa: E402
import offer  # noqa: E402
import pet  # noqa: E402
import scenes  # noqa: E402
import ui  # noqa: E402
from svgkit import svg_doc, write  # noqa: E402


def gen_pet(root):
    files = []
    meta = {"mouth": list(pet.MOUTH), "viewBox": pet.VIEW, "outline": list(pet.OUTLINE), "body": list(pet.BODY),
            "animations": {}}
    for name, (frames, fps, loop) in pet.animations().items():
        for i, frame in enumerate(frames):
            files.append(write(root, f"Pet/{name}/{i}.svg", svg_doc(pet.VIEW, pet.VIEW, "\n".join(frame), pet.defs())))
        meta["animations"][name] = {"frames": len(frames), "fps": fps, "loop": loop}
    # Once played, eating keeps munching, the fond reaction keeps nuzzling and the curled-up ball keeps
    # breathing: their last frames loop.
    for name, (start, fps) in pet.HOLDS.items():
        meta["animations"][name].update({"loopFrom": start, "loopFps": fps})
    # The hunger moods: the standing animations again, drawn hungrier, under Pet/<mood>/<Trigger>/.
    meta["moods"] = {"below": pet.MOOD_BELOW, "order": list(pet.MOODS), "animations": {}}
    for mood, anims in pet.mood_animations().items():
        for name, (frames, fps, loop) in anims.items():
            for i, frame in enumerate(frames):
                files.append(write(root, f"Pet/{mood}/{name}/{i}.svg",
                                   svg_doc(pet.VIEW, pet.VIEW, "\n".join(frame), pet.defs())))
        meta["moods"]["animations"][mood] = sorted(anims)
    files.append(write(root, "Pet/pet.json", json.dumps(meta, indent=2) + "\n"))
    return files


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--out", default=os.path.normpath(os.path.join(here, "..", "..", "assets", "Sprites")))
    args = ap.parse_args()
    files = gen_pet(args.out)
    files += homes.generate(args.out)
    files += scenes.generate(args.out)
    files += moments.generate(args.out)
    files += ui.generate(args.out)
    files += offer.generate(args.out)
    print(f"wrote {len(files)} files under {args.out}")


if __name__ == "__main__":
    main()
