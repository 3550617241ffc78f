#!/usr/bin/env bash
# Installs what is missing, builds into build/ and runs every test; then the same tests once more
# in an AddressSanitizer + UndefinedBehaviorSanitizer build (build-asan/). That second pass doubles
# the build, so it is on by default only where there are at least 6 cores (HOGLET_SANITIZE=1 asks
# for it anywhere, HOGLET_SANITIZE=0 skips it); the fuzz targets below are sanitized everywhere.
# Then, with HOGLET_WEB=1 and in CI (CI=true), the browser build (build-web/) in headless chromium.
# Last, every fuzz target runs for HOGLET_FUZZ_SECONDS (default 30) when clang is there; 0 skips it.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
hoglet_install_packages

# Includes must point down the layer table (src/README.md) before anything is built.
python3 "$HOGLET_ROOT/tools/check_layers.py"
# And the C++ is in the layout .clang-format gives.
(cd "$HOGLET_ROOT" && find src tests bench fuzz \( -name '*.cpp' -o -name '*.h' -o -name '*.cc' \) -print0 |
  xargs -0 clang-format --dry-run --Werror)

# Line tables only, compressed (HOGLET_COMPACT_DEBUG), and the sanitizer build's libraries shared
# (HOGLET_SHARED_LIBS): the two builds take about 1.3 GB of disk, not 12.
hoglet_build build -DHOGLET_COMPACT_DEBUG=ON
(cd "$HOGLET_ROOT/build" && ctest --output-on-failure -j"$(nproc)" --timeout 900)

sanitize="${HOGLET_SANITIZE:-}"
if [ -z "$sanitize" ]; then
  if [ "$(nproc)" -ge 6 ]; then sanitize=1; else sanitize=0; fi
  [ "$sanitize" = "1" ] || echo "test: $(nproc) cores: skipping the sanitizer pass (HOGLET_SANITIZE=1 runs it)"
fi
if [ "$sanitize" != "0" ]; then
  hoglet_build build-asan -DHOGLET_COMPACT_DEBUG=ON -DHOGLET_SHARED_LIBS=ON -DHOGLET_SANITIZE=ON -DHOGLET_BUILD_BENCH=OFF
  export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1"
  export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
  (cd "$HOGLET_ROOT/build-asan" && ctest --output-on-failure -j"$(nproc)" --timeout 1800)
fi

if [ "${HOGLET_WEB:-}" = "1" ] || { [ "${CI:-}" = "true" ] && [ "${HOGLET_WEB:-}" != "0" ]; }; then
  "$HOGLET_ROOT/scripts/web.sh"
  hoglet_install_web_packages
  (cd "$HOGLET_ROOT/tests/web" && npm ci --no-audit --no-fund --silent)
  node "$HOGLET_ROOT/tests/web/run.js" --server "$HOGLET_ROOT/build/src/server/hoglet-server" \
    --web-root "$HOGLET_ROOT/build-web" --out "$HOGLET_ROOT/build-web/.test-shots"
fi

fuzz_seconds="${HOGLET_FUZZ_SECONDS:-30}"
if [ "$fuzz_seconds" != "0" ] && command -v clang++ > /dev/null; then
  # One target a core: the run takes SECONDS times the targets over the cores.
  FUZZ_JOBS="${FUZZ_JOBS:-$(nproc)}" "$HOGLET_ROOT/scripts/fuzz.sh" "$fuzz_seconds"
fi
