#!/bin/sh
# Window benchmarks in one command: builds what they need, starts Xvfb when there is no display,
# compares the game's window with a blank SDL2 window, then runs the per-frame update benchmark.
#   bench/window/run.sh [BUILD_DIR [BASELINE_BUILD_DIR]]   (default: build-window next to the sources)
# With a baseline build (an earlier commit built in a folder of its own; or BENCH_BEFORE=DIR), its game
# is measured in the same run, its starts taking turns with this one's, against the same blank
# windows: a before/after, and the regression guard compares with it.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=${1:-$root/build-window}
# BENCH_BEFORE=OTHER_BUILD_DIR is the same as giving it as BASELINE_BUILD_DIR.
baseline=${2:-${BENCH_BEFORE:-}}
if [ -n "$baseline" ] && [ ! -x "$baseline/src/hoglet" ]; then
    echo "no $baseline/src/hoglet (build the hoglet target there)" >&2; exit 2
fi

if [ ! -f "$build/CMakeCache.txt" ]; then
    cmake -S "$root" -B "$build" -DHOGLET_BUILD_SDL=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
jobs=$(nproc); [ "$jobs" -gt 8 ] && jobs=8  # a shared machine: at most eight compilers
cmake --build "$build" -j"$jobs" --target hoglet hoglet_blank_window hoglet_bench_game_frame >/dev/null

xvfb_pid=""
cleanup() { [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true; }
trap cleanup EXIT INT TERM
if [ -z "${DISPLAY:-}" ]; then
    command -v Xvfb >/dev/null || { echo "no DISPLAY and Xvfb is not installed (apt-get install xvfb)" >&2; exit 2; }
    exec 3>&1
    fifo=$(mktemp -u); mkfifo "$fifo"
    Xvfb -displayfd 4 -screen 0 720x1280x24 -nolisten tcp 4>"$fifo" >/dev/null 2>&1 &
    xvfb_pid=$!
    read -r num <"$fifo"; rm -f "$fifo"
    export DISPLAY=":$num"
fi
export SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}

# BENCH_RUNS=1 (starts of each program), BENCH_SECONDS=3 (of play) and BENCH_ONLY=start (the start-up
# rows only, no per-frame benchmark) make quick runs while working; the figures quoted are of the default.
runs=${BENCH_RUNS:-3}
echo "== window against a blank SDL2 window (median of $runs runs, DISPLAY=$DISPLAY)"
python3 "$here/measure.py" --game "$build/src/hoglet" --blank "$build/bench/window/hoglet_blank_window" \
    ${baseline:+--baseline-game "$baseline/src/hoglet"} \
    --runs "$runs" --seconds "${BENCH_SECONDS:-10}" --only "${BENCH_ONLY:-all}"
[ "${BENCH_ONLY:-all}" = start ] && exit 0
echo
echo "== per-frame cost of the game's updates (headless GameApp, main scene)"
"$build/bench/window/hoglet_bench_game_frame" --benchmark_counters_tabular=true
if [ -n "$baseline" ] && [ -x "$baseline/bench/window/hoglet_bench_game_frame" ]; then
    echo
    echo "== the same, baseline build"
    "$baseline/bench/window/hoglet_bench_game_frame" --benchmark_counters_tabular=true
fi
