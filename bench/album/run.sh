#!/bin/sh
# The album's opening with 200 photos, against an empty album and a plain read of the same files, in
# one run; prints the times and the ratios.
#   bench/album/run.sh [BUILD_DIR]        (default: build next to the sources)
set -eu
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=${1:-$root/build}
cmake --build "$build" --target hoglet_bench_album >/dev/null
out=$(mktemp)
trap 'rm -f "$out"' EXIT INT TERM
"$build/bench/album/hoglet_bench_album" --benchmark_counters_tabular=true --benchmark_out="$out" \
    --benchmark_out_format=json
python3 - "$out" <<'PY'
import json, sys
rows = {b["name"].split("/min_time")[0]: b["real_time"] for b in json.load(open(sys.argv[1]))["benchmarks"]}
full, empty, plain = rows["openAlbum/200"], rows["openAlbum/0"], rows["readFolderPlain/200"]
print(f"\nopening 200 photos: {full:.1f} ms (budget 500 ms: {full / 500:.3f} of it)")
print(f"  against an empty album ({empty:.2f} ms): {full / empty:.0f}x")
print(f"  against a plain read of the same notes and pictures ({plain:.2f} ms): {full / plain:.1f}x")
PY
