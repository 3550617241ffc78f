#!/usr/bin/env bash
# Shared by run.sh, test.sh and fuzz.sh: install the missing Debian packages, then configure and build.
set -euo pipefail

HOGLET_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
export HOGLET_ROOT

HOGLET_PACKAGES=(
  build-essential cmake ninja-build pkg-config git
  libsqlite3-dev libcurl4-openssl-dev nlohmann-json3-dev libcpp-httplib-dev libssl-dev zlib1g-dev libpng-dev libjpeg-dev
  libbrotli-dev
  libmicrohttpd-dev nginx-light
  postgresql libpq-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  libsdl2-dev libsdl2-image-dev libsdl2-ttf-dev libsdl2-mixer-dev fonts-wqy-zenhei libqrencode-dev libunibreak-dev
  xvfb xauth xdotool tzdata ca-certificates xdg-utils libnotify-bin python3
  clang libclang-rt-14-dev lld clang-format
  desktop-file-utils appstream lintian dpkg-dev file man-db xdg-user-dirs
  librsvg2-bin valgrind
)
# The browser build and its tests (scripts/web.sh; scripts/test.sh with HOGLET_WEB=1 and in CI):
# Debian's emscripten, the tools that build the web libraries from Debian's source packages, the
# font subset tool's fontTools, oggenc for the page's sounds and python3-brotli for its compressed
# copies, and chromium with node and npm for the browser tests (zbar-tools reads
# back the QR code the page shows).
HOGLET_WEB_PACKAGES=(
  emscripten cmake ninja-build dpkg-dev tcl python3 python3-fonttools nlohmann-json3-dev fonts-wqy-zenhei
  nodejs chromium zbar-tools vorbis-tools python3-brotli
)

# The web packages, with Debian's npm unless the node in use brings its own (nodesource's does, and
# conflicts with Debian's).
hoglet_install_web_packages() {
  local wanted=("${HOGLET_WEB_PACKAGES[@]}")
  command -v npm >/dev/null || wanted+=(npm)
  hoglet_install_packages "${wanted[@]}"
}

# hoglet_install_packages [PACKAGE...]   (default: HOGLET_PACKAGES)
hoglet_install_packages() {
  local wanted=("$@")
  [ ${#wanted[@]} -gt 0 ] || wanted=("${HOGLET_PACKAGES[@]}")
  local missing=()
  for p in "${wanted[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
      missing+=("$p")
    fi
  done
  if [ ${#missing[@]} -eq 0 ]; then
    return 0
  fi
  echo "Installing: ${missing[*]}"
  local sudo=""
  if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
  $sudo apt-get update
  DEBIAN_FRONTEND=noninteractive $sudo apt-get -o DPkg::Lock::Timeout=600 install -y --no-install-recommends \
    "${missing[@]}"
  # On a CI machine the downloaded packages are not needed again, and the disk may be small
  # (emscripten and chromium alone download about half a gigabyte).
  if [ "${CI:-}" = "true" ]; then $sudo apt-get clean; fi
}

# hoglet_configure DIR [cmake options...]: a RelWithDebInfo build in DIR (under the repository),
# generated for Ninja when DIR is new (a folder made before keeps the generator it has).
hoglet_configure() {
  local dir="$1"; shift
  local generator=()
  if [ ! -f "$HOGLET_ROOT/$dir/CMakeCache.txt" ] && command -v ninja >/dev/null; then generator=(-G Ninja); fi
  cmake -S "$HOGLET_ROOT" -B "$HOGLET_ROOT/$dir" ${generator[@]+"${generator[@]}"} -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@"
}

# hoglet_build DIR [cmake options...]
hoglet_build() {
  local dir="$1"
  hoglet_configure "$@"
  cmake --build "$HOGLET_ROOT/$dir" -j"$(nproc)"
}

# The sanitizer build (build-san/) that the test command's second pass and scripts/fuzz.sh share:
# clang with AddressSanitizer and UndefinedBehaviorSanitizer, the game's and the server's libraries
# instrumented for coverage, the fuzz targets beside the tests. A Debug build (asserts on): the tests'
# own code at -O0, since the optimiser took more than half of its compile time, and the game's and
# the server's at -O1 (HOGLET_SRC_OPTIMIZE), since the fuzzers and the tests run it; precompiled
# headers, line tables only, and the libraries shared so the eighty test programs hold one copy of
# the instrumented code. No benchmarks: nothing runs them here.
HOGLET_SAN_DIR=build-san
hoglet_configure_san() {
  CC=clang CXX=clang++ hoglet_configure "$HOGLET_SAN_DIR" -DCMAKE_BUILD_TYPE=Debug -DHOGLET_SRC_OPTIMIZE=-O1 \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DHOGLET_FUZZ=ON -DHOGLET_PCH=ON \
    -DHOGLET_COMPACT_DEBUG=ON -DHOGLET_SHARED_LIBS=ON -DHOGLET_LINKER=lld -DHOGLET_BUILD_BENCH=OFF "$@"
}
# What the sanitizer runtime does on a finding: stop at the first one, with a stack trace.
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1:symbolize=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
