#!/usr/bin/env bash
# The browser build: the web libraries (scripts/web-deps.sh, cached), then the game into build-web/
# (hoglet.html, hoglet.js, hoglet.wasm, hoglet.data). The build's own files go to build-web/.cmake,
# which hoglet-server does not serve (it serves no dot-named file or folder).
#   scripts/web.sh              build
#   scripts/web.sh serve [PORT] build, then serve the game with hoglet-server on 127.0.0.1:PORT (8787)
# HOGLET_WEB_CONFIG=FILE packs a settings file (as config.json) into the page, e.g. another
# server.baseUrl.
set -euo pipefail
HOGLET_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
OUT="$HOGLET_ROOT/build-web"
PREFIX="$("$HOGLET_ROOT/scripts/web-deps.sh" | tail -n 1)"
export NODE_PATH=/usr/share/nodejs
export EMSDK_PYTHON=/usr/bin/python3
JOBS="${HOGLET_WEB_JOBS:-$(nproc)}"

extra=()
if [ -n "${HOGLET_WEB_CONFIG:-}" ]; then extra+=(-DHOGLET_WEB_CONFIG="$(readlink -f "$HOGLET_WEB_CONFIG")"); fi
mkdir -p "$OUT/.cmake"
# Precompiled headers (HOGLET_PCH): the standard library and nlohmann/json are parsed once, not in
# each of the 240 files (292 CPU seconds for the build instead of 518).
emcmake cmake -S "$HOGLET_ROOT" -B "$OUT/.cmake" -G Ninja -DCMAKE_BUILD_TYPE=Release -DHOGLET_PCH=ON -DHOGLET_WEB_PREFIX="$PREFIX" \
  -DHOGLET_WEB_OUTPUT_DIR="$OUT" ${extra[@]+"${extra[@]}"} >"$OUT/.cmake/configure.log" 2>&1 ||
  { tail -n 40 "$OUT/.cmake/configure.log" >&2; exit 1; }
cmake --build "$OUT/.cmake" -j"$JOBS" --target hoglet
ls -l "$OUT"/hoglet.html "$OUT"/hoglet.js "$OUT"/hoglet.wasm "$OUT"/hoglet.data

if [ "${1:-}" = "serve" ]; then
  PORT="${2:-8787}"
  source "$HOGLET_ROOT/scripts/common.sh"
  hoglet_install_packages
  cmake -S "$HOGLET_ROOT" -B "$HOGLET_ROOT/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build "$HOGLET_ROOT/build" -j"$(nproc)" --target hoglet-server
  mkdir -p "$OUT/.server"
  echo "Hoglet: http://127.0.0.1:$PORT/hoglet.html (Ctrl+C stops)"
  exec "$HOGLET_ROOT/build/src/server/hoglet-server" --listen "127.0.0.1:$PORT" --db "$OUT/.server/hoglet.db" \
    --web-root "$OUT"
fi
