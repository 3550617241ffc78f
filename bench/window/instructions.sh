#!/bin/sh
# Instructions per frame of the resting home in the window, counted by callgrind: repeatable even on
# a loaded machine, where the CPU figures of run.sh are not. The game runs in script mode (fixed seed,
# clock and frame time) in the main scene, twice: 120 + 300 frames and 120 + 1500 frames; the
# difference over the 1200 extra frames is what one frame costs once the start is behind it (the
# frames drawn among them included). Every thread's instructions are counted, the GL driver's
# rasteriser threads as well (with llvmpipe they are most of a resting frame's), not only those of
# the game's own frame function. With a second build folder its figure and the ratio follow.
#   bench/window/instructions.sh [BUILD_DIR [BASELINE_BUILD_DIR]]   (default: build-window)
set -eu
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=${1:-$root/build-window}
baseline=${2:-}
command -v valgrind >/dev/null || { echo "valgrind is not installed (apt-get install valgrind)" >&2; exit 2; }
command -v Xvfb >/dev/null || { echo "Xvfb is not installed (apt-get install xvfb)" >&2; exit 2; }

work=$(mktemp -d)
pids=""
cleanup() { for p in $pids; do kill "$p" 2>/dev/null || true; done; rm -rf "$work"; }
trap cleanup EXIT INT TERM

# One display per run: two windows on one display would uncover each other and be drawn again.
# Started in this shell (not in a $(...) subshell), so `pids` keeps them and the cleanup ends them.
display() {
    fifo="$work/fifo.$1"
    mkfifo "$fifo"
    Xvfb -displayfd 4 -screen 0 720x1280x24 -nolisten tcp 4>"$fifo" >/dev/null 2>&1 &
    pids="$pids $!"
    read -r num <"$fifo"
    shown=":$num"
}
display 1
d1=$shown
display 2
d2=$shown
export SDL_AUDIODRIVER=dummy XDG_CACHE_HOME="$work/cache"

# count BIN FRAMES DISPLAY: the instructions of the whole run, every thread (the difference of two
# runs leaves the start and the end out)
count() {
    data="$work/data-$2-$$"
    rm -rf "$data"
    mkdir -p "$data"
    printf 'frames 120\nframes %s\n' "$2" >"$data/rest.script"
    DISPLAY=$3 XDG_STATE_HOME="$data/state" valgrind --tool=callgrind --callgrind-out-file="$data/cg.out" \
        --separate-threads=no \
        "$1" --verbose --seed 1 --clock 2024-05-01T09:00:00Z --data-dir "$data" \
        --set window.startScene=default --set browser.launch=false --script "$data/rest.script" \
        >/dev/null 2>"$data/err"
    grep "Collected" "$data/err" | awk '{print $4}' | sort -n | tail -1 >"$data/ir"
    grep -o "frames drawn: [0-9]* of [0-9]*" "$data/err" | tail -1 >"$data/drawn" || true
}

# per_frame BUILD: prints "instructions drawn-line"
per_frame() {
    bin="$1/src/hoglet"
    [ -x "$bin" ] || { echo "no $bin (build the hoglet target)" >&2; exit 2; }
    # A first run, not counted, fills the pictures' cache folder with every picture the counted runs
    # will draw (else the longer one would rasterise the pictures first shown late in it).
    warm="$work/warm-$$"
    rm -rf "$warm"
    mkdir -p "$warm"
    printf 'frames 120\nframes 1500\n' >"$warm/rest.script"
    DISPLAY=$d1 XDG_STATE_HOME="$warm/state" "$bin" --seed 1 --clock 2024-05-01T09:00:00Z --data-dir "$warm" \
        --set window.startScene=default --set browser.launch=false --script "$warm/rest.script" >/dev/null 2>&1
    count "$bin" 300 "$d1" &
    count "$bin" 1500 "$d2" &
    wait
    a=$(cat "$work/data-300-$$/ir")
    b=$(cat "$work/data-1500-$$/ir")
    echo "$(((b - a) / 1200)) $(cat "$work/data-1500-$$/drawn")"
}

cmake --build "$build" -j"$( [ "$(nproc)" -gt 8 ] && echo 8 || nproc)" --target hoglet >/dev/null
set -- $(per_frame "$build")
game=$1
shift
echo "instructions per resting frame: $game ($*)"
if [ -n "$baseline" ]; then
    set -- $(per_frame "$baseline")
    echo "baseline ($baseline): $1 ($(shift; echo "$*"))"
    awk -v g="$game" -v b="$1" 'BEGIN { printf "ratio: %.2fx\n", g / b }'
fi
