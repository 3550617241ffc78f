#!/usr/bin/env bash
# Shared by run.sh and test.sh: install the missing Debian packages, then configure and build.
set -euo pipefail

HOGLET_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
export HOGLET_ROOT

HOGLET_PACKAGES=(
  build-essential cmake pkg-config git
  libsqlite3-dev libcurl4-openssl-dev nlohmann-json3-dev libcpp-httplib-dev libssl-dev zlib1g-dev libpng-dev libjpeg-dev
  libmicrohttpd-dev nginx-light
  postgresql libpq-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  libsdl2-dev libsdl2-image-dev libsdl2-ttf-dev libsdl2-mixer-dev fonts-wqy-zenhei libqrencode-dev
  xvfb xauth xdotool tzdata ca-certificates xdg-utils libnotify-bin python3
  clang libclang-rt-14-dev clang-format
  desktop-file-utils appstream lintian dpkg-dev file man-db xdg-user-dirs
  librsvg2-bin valgrind
)
# The browser build and its tests (scripts/web.sh; scripts/test.sh with HOGLET_WEB=1 and in CI):
# Debian's emscripten, the tools that build the web libraries from Debian's source packages, the
# font subset tool's fontTools, and chromium with node and npm for the browser tests.
HOGLET_WEB_PACKAGES=(
  emscripten cmake ninja-build dpkg-dev tcl python3 python3-fonttools nlohmann-json3-dev fonts-wqy-zenhei
  nodejs chromium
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

# hoglet_build DIR [cmake options...]
hoglet_build() {
  local dir="$1"; shift
  cmake -S "$HOGLET_ROOT" -B "$HOGLET_ROOT/$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@"
  cmake --build "$HOGLET_ROOT/$dir" -j"$(nproc)"
}
