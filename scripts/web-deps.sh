#!/usr/bin/env bash
# Builds the browser build's libraries into a cached prefix, from Debian packages and Debian source
# packages only: SDL2, SDL2_image (PNG, SVG), SDL2_ttf with FreeType, SDL2_mixer (WAV), SQLite, zlib,
# libunibreak (line breaking) and libqrencode (the transfer code's QR code), all static, with
# Debian's emscripten. Each library is skipped when the prefix already holds it.
#   scripts/web-deps.sh            -> prefix in $HOGLET_WEB_CACHE (default ~/.cache/hoglet-web)
# Prints the prefix on its last line.
set -euo pipefail
HOGLET_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
CACHE="${HOGLET_WEB_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/hoglet-web}"
PREFIX="$CACHE/prefix"
JOBS="${HOGLET_WEB_JOBS:-$(nproc)}"
mkdir -p "$CACHE"/{src,build,logs,apt} "$PREFIX"/{lib,include}

source "$HOGLET_ROOT/scripts/common.sh"
hoglet_install_web_packages >&2

# Debian's emscripten 3.1.6 finds its JavaScript tools through Debian's node modules and wants
# Debian's python whatever else comes first on PATH.
export NODE_PATH=/usr/share/nodejs
export EMSDK_PYTHON=/usr/bin/python3

# A source package whose Debian part the mirror lacks (qrencode's debian.tar.xz, on some mirrors):
# its upstream tarball, fetched with the .dsc, is unpacked once it matches the .dsc's SHA-256 (apt
# checked the .dsc itself against the archive's signed index). Used for libraries built without
# Debian patches of substance.
unpack_upstream() {
  local dsc sum orig
  dsc="$(ls "$CACHE/src/$1"_*.dsc 2>/dev/null | tail -n 1)"
  [ -n "$dsc" ] || return 1
  read -r sum orig < <(awk '/^Checksums-Sha256:/ {f = 1; next} /^[^ ]/ {f = 0}
                            f && $3 ~ /\.orig\.tar\./ {print $1, $3}' "$dsc")
  [ -n "${orig:-}" ] && [ -f "$CACHE/src/$orig" ] || return 1
  echo "$sum  $CACHE/src/$orig" | sha256sum -c --quiet - >>"$CACHE/logs/apt-source.log" 2>&1 || return 1
  echo "web deps: $1: the Debian part is not on the mirror; building the upstream tarball of $(basename "$dsc")" >&2
  tar -xf "$CACHE/src/$orig" -C "$CACHE/src"
}

# Source packages come through a private copy of the sources list with deb-src switched on, so the
# machine's own apt configuration is left as it is.
fetch_sources() {
  local parts="$CACHE/apt/parts" state="$CACHE/apt/state"
  mkdir -p "$parts" "$state/lists/partial"
  : >"$parts/none.sources"
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -e "$f" ] || continue
    sed 's/^Types: deb$/Types: deb deb-src/' "$f" >"$parts/$(basename "$f")"
  done
  if [ -f /etc/apt/sources.list ] && grep -q '^deb ' /etc/apt/sources.list; then
    sed -n 's/^deb /deb-src /p' /etc/apt/sources.list >"$parts/from-list.list"
  fi
  local opts=(-o Dir::Etc::sourcelist=/dev/null -o Dir::Etc::sourceparts="$parts"
              -o Dir::State::Lists="$state/lists")
  apt-get "${opts[@]}" update -qq
  local p
  : >"$CACHE/logs/apt-source.log"
  for p in "$@"; do
    # The security archive does not always carry the sources of its updates; the release's own
    # source package is the fallback.
    (cd "$CACHE/src" && { apt-get "${opts[@]}" source "$p" || apt-get "${opts[@]}" source "$p/bookworm"; } \
      >>"$CACHE/logs/apt-source.log" 2>&1) || unpack_upstream "$p" || {
      echo "web deps: could not fetch the source package $p (see $CACHE/logs/apt-source.log)" >&2
      exit 1
    }
  done
}
srcdir() { local d; for d in "$CACHE"/src/$1/; do [ -d "$d" ] && { echo "$d"; return; }; done; }

# Debian's SDL2_ttf source carries no FreeType of its own. FreeType uses the zlib below: with its
# own copy inside, the game's link would find every zlib function twice. (A prefix made before this
# held such a FreeType; it is rebuilt.)
if [ -f "$PREFIX/lib/libfreetype.a" ] && emnm "$PREFIX/lib/libfreetype.a" 2>/dev/null | grep " T zlibVersion" >/dev/null; then
  rm -f "$PREFIX/lib/libfreetype.a" "$PREFIX/lib/libSDL2_ttf.a"
  rm -rf "$CACHE/build/freetype" "$CACHE/build/sdl2_ttf"
fi
LIBRARIES=(libSDL2.a libz.a libfreetype.a libSDL2_image.a libSDL2_ttf.a libSDL2_mixer.a libsqlite3.a libunibreak.a libqrencode.a)
missing=()
for lib in "${LIBRARIES[@]}"; do [ -f "$PREFIX/lib/$lib" ] || missing+=("$lib"); done
[ -d "$PREFIX/include/nlohmann" ] || cp -r /usr/include/nlohmann "$PREFIX/include/"
if [ ${#missing[@]} -eq 0 ]; then
  echo "$PREFIX"
  exit 0
fi
# The source package of each missing library (package:folder), fetched unless already here: a
# cache made before a library was added fetches and builds only that one (libunibreak: below).
source_of() {
  case "$1" in
    libSDL2.a) echo "libsdl2:libsdl2-2.*" ;;
    libz.a) echo "zlib:zlib-*" ;;
    libfreetype.a) echo "freetype:freetype-*" ;;
    libSDL2_image.a) echo "libsdl2-image:libsdl2-image-*" ;;
    libSDL2_ttf.a) echo "libsdl2-ttf:libsdl2-ttf-*" ;;
    libSDL2_mixer.a) echo "libsdl2-mixer:libsdl2-mixer-*" ;;
    libsqlite3.a) echo "sqlite3:sqlite3-*" ;;
    libqrencode.a) echo "qrencode:qrencode-*" ;;
  esac
}
wanted=()
for lib in "${missing[@]}"; do
  pair="$(source_of "$lib")"
  [ -n "$pair" ] || continue
  [ -n "$(srcdir "${pair#*:}")" ] || wanted+=("${pair%%:*}")
done
fetched=""
if [ ${#wanted[@]} -gt 0 ]; then
  fetch_sources "${wanted[@]}"
  fetched=yes
fi
# libunibreak is fetched on its own, so a prefix made before the game broke its lines with it keeps
# the others. Where the archive does not serve its source tarball (the .dsc alone comes), the copy of
# the same library that Debian's EFL source carries (src/static_libs/libunibreak) is taken out of
# that package instead; only that folder is kept.
if [ ! -f "$PREFIX/lib/libunibreak.a" ] && [ -z "$(srcdir 'libunibreak-*')" ]; then
  fetched=yes
  if ! (fetch_sources libunibreak) || [ -z "$(srcdir 'libunibreak-*')" ]; then
    echo "web deps: libunibreak's own source is not served; taking the copy in EFL's source package" >&2
    src_opts=(-o Dir::Etc::sourcelist=/dev/null -o Dir::Etc::sourceparts="$CACHE/apt/parts"
              -o Dir::State::Lists="$CACHE/apt/state/lists")
    rm -rf "$CACHE/apt/efl" && mkdir -p "$CACHE/apt/efl"
    (cd "$CACHE/apt/efl" && apt-get "${src_opts[@]}" source --download-only efl >>"$CACHE/logs/apt-source.log" 2>&1) || {
      echo "web deps: could not fetch the source package efl (see $CACHE/logs/apt-source.log)" >&2
      exit 1
    }
    efl_tar="$(ls "$CACHE"/apt/efl/efl_*.orig.tar.* | head -n 1)"
    efl_name="$(basename "$efl_tar" | sed 's/^efl_\([^.]*\.[^.]*\.[^.]*\)\.orig.*/\1/')"
    tar -xf "$efl_tar" -C "$CACHE/apt/efl" --wildcards '*/src/static_libs/libunibreak/*'
    mkdir -p "$CACHE/src/libunibreak-efl-$efl_name"
    mv "$CACHE"/apt/efl/efl-*/src/static_libs/libunibreak "$CACHE/src/libunibreak-efl-$efl_name/src"
    rm -rf "$CACHE/apt/efl"
  fi
fi

build_cmake() {  # build_cmake NAME SOURCE [cmake args...]
  local name="$1" src="$2"; shift 2
  echo "web deps: building $name"
  emcmake cmake -S "$src" -B "$CACHE/build/$name" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$PREFIX" -DBUILD_SHARED_LIBS=OFF "$@" >"$CACHE/logs/$name.log" 2>&1 &&
  cmake --build "$CACHE/build/$name" -j"$JOBS" >>"$CACHE/logs/$name.log" 2>&1 &&
  cmake --install "$CACHE/build/$name" >>"$CACHE/logs/$name.log" 2>&1 || {
    echo "web deps: $name failed; the last lines of $CACHE/logs/$name.log:" >&2
    tail -n 30 "$CACHE/logs/$name.log" >&2
    exit 1
  }
}
WITH_PREFIX=(-DCMAKE_FIND_ROOT_PATH="$PREFIX" -DCMAKE_PREFIX_PATH="$PREFIX" -DSDL2_DIR="$PREFIX/lib/cmake/SDL2")

build_sdl2() {
  [ -f "$PREFIX/lib/libSDL2.a" ] ||
    build_cmake sdl2 "$(srcdir 'libsdl2-2.*')" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL_PTHREADS=OFF
}
build_zlib() {
  [ ! -f "$PREFIX/lib/libz.a" ] || return 0
  # zlib for our own PNG writer (photos and screenshots), and for FreeType.
  echo "web deps: building zlib"
  rm -rf "$CACHE/build/zlib" && mkdir -p "$CACHE/build/zlib"
  for c in adler32 crc32 deflate inflate inftrees inffast trees zutil compress uncompr; do
    emcc -O2 -c "$(srcdir 'zlib-*')$c.c" -o "$CACHE/build/zlib/$c.o"
  done
  cp "$(srcdir 'zlib-*')zlib.h" "$(srcdir 'zlib-*')zconf.h" "$PREFIX/include/"
  emar rcs "$PREFIX/lib/libz.a" "$CACHE/build/zlib"/*.o
}
build_freetype() {
  [ -f "$PREFIX/lib/libfreetype.a" ] ||
    build_cmake freetype "$(srcdir 'freetype-*')" -DFT_DISABLE_ZLIB=OFF -DFT_REQUIRE_ZLIB=ON \
      -DZLIB_LIBRARY="$PREFIX/lib/libz.a" -DZLIB_INCLUDE_DIR="$PREFIX/include" -DFT_DISABLE_BZIP2=ON \
      -DFT_DISABLE_PNG=ON -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON
}
build_sdl2_image() {
  [ -f "$PREFIX/lib/libSDL2_image.a" ] ||
    build_cmake sdl2_image "$(srcdir 'libsdl2-image-*')" "${WITH_PREFIX[@]}" -DSDL2IMAGE_SAMPLES=OFF \
      -DSDL2IMAGE_VENDORED=OFF -DSDL2IMAGE_DEPS_SHARED=OFF -DSDL2IMAGE_BACKEND_STB=ON -DSDL2IMAGE_PNG=ON \
      -DSDL2IMAGE_SVG=ON -DSDL2IMAGE_JPG=ON -DSDL2IMAGE_AVIF=OFF -DSDL2IMAGE_JXL=OFF -DSDL2IMAGE_TIF=OFF \
      -DSDL2IMAGE_WEBP=OFF
}
build_sdl2_ttf() {
  [ -f "$PREFIX/lib/libSDL2_ttf.a" ] ||
    build_cmake sdl2_ttf "$(srcdir 'libsdl2-ttf-*')" "${WITH_PREFIX[@]}" -DSDL2TTF_SAMPLES=OFF -DSDL2TTF_VENDORED=OFF \
      -DSDL2TTF_HARFBUZZ=OFF -DFREETYPE_LIBRARY="$PREFIX/lib/libfreetype.a" \
      -DFREETYPE_INCLUDE_DIRS="$PREFIX/include/freetype2"
}
build_sdl2_mixer() {
  [ -f "$PREFIX/lib/libSDL2_mixer.a" ] ||
    build_cmake sdl2_mixer "$(srcdir 'libsdl2-mixer-*')" "${WITH_PREFIX[@]}" -DSDL2MIXER_SAMPLES=OFF \
      -DSDL2MIXER_VENDORED=OFF -DSDL2MIXER_DEPS_SHARED=OFF -DSDL2MIXER_CMD=OFF -DSDL2MIXER_FLAC=OFF \
      -DSDL2MIXER_MOD=OFF -DSDL2MIXER_MP3=OFF -DSDL2MIXER_MIDI=OFF -DSDL2MIXER_OPUS=OFF -DSDL2MIXER_VORBIS= \
      -DSDL2MIXER_WAVE=ON
}
build_sqlite3() {
  [ ! -f "$PREFIX/lib/libsqlite3.a" ] || return 0
  # The amalgamation is generated natively (it needs tclsh), then compiled for the browser.
  echo "web deps: building sqlite3"
  mkdir -p "$CACHE/build/sqlite"
  (cd "$CACHE/build/sqlite" && "$(srcdir 'sqlite3-*')configure" --disable-tcl >"$CACHE/logs/sqlite.log" 2>&1 &&
    make sqlite3.c >>"$CACHE/logs/sqlite.log" 2>&1)
  emcc -O2 -DSQLITE_OMIT_LOAD_EXTENSION -DSQLITE_THREADSAFE=0 -c "$CACHE/build/sqlite/sqlite3.c" \
    -o "$CACHE/build/sqlite/sqlite3.o"
  cp "$CACHE/build/sqlite/sqlite3.h" "$PREFIX/include/"
  emar rcs "$PREFIX/lib/libsqlite3.a" "$CACHE/build/sqlite/sqlite3.o"
}
build_unibreak() {
  [ ! -f "$PREFIX/lib/libunibreak.a" ] || return 0
  # The line-breaking half of libunibreak (its C files need no configuration).
  echo "web deps: building libunibreak"
  rm -rf "$CACHE/build/unibreak" && mkdir -p "$CACHE/build/unibreak"
  local ub c h
  ub="$(srcdir 'libunibreak-*')src"
  for c in linebreak linebreakdata linebreakdef unibreakbase unibreakdef emojidef; do
    c="$ub/$c.c"
    [ -f "$c" ] || continue
    emcc -O2 -I"$ub" -c "$c" -o "$CACHE/build/unibreak/$(basename "$c" .c).o"
  done
  cp "$ub/linebreak.h" "$ub/linebreakdef.h" "$PREFIX/include/"
  for h in unibreakbase.h unibreakdef.h emojidef.h; do
    if [ -f "$ub/$h" ]; then cp "$ub/$h" "$PREFIX/include/"; fi
  done
  emar rcs "$PREFIX/lib/libunibreak.a" "$CACHE/build/unibreak"/*.o
}
# libqrencode, the library the desktop's QR codes come from: the library alone (no tool, no PNG).
build_qrencode() {
  [ -f "$PREFIX/lib/libqrencode.a" ] ||
    build_cmake qrencode "$(srcdir 'qrencode-*')" -DWITH_TOOLS=NO -DWITH_TESTS=NO -DWITHOUT_PNG=ON
}

# Three lines of work at once, since most of the time goes into each library's configure step
# (under emscripten every check is a compile, one after another): SDL2 and then the libraries
# built on it; zlib and then FreeType; SQLite, libunibreak and libqrencode. Each library is installed
# last, so a failed or interrupted build leaves it missing from the prefix and the next run builds it
# again.
( build_zlib && build_freetype ) &
freetype_line=$!
( build_sqlite3 && build_unibreak && build_qrencode ) &
sqlite_line=$!
build_sdl2
build_sdl2_image &
image_line=$!
build_sdl2_mixer
wait "$freetype_line"
build_sdl2_ttf
wait "$image_line"
wait "$sqlite_line"

for lib in "${LIBRARIES[@]}"; do
  [ -f "$PREFIX/lib/$lib" ] || { echo "web deps: $lib is missing from $PREFIX" >&2; exit 1; }
done
# The sources and build trees fetched for this are only needed to build a library again (the next
# run fetches them when one is missing): about 350 MB, most of a run's web disk.
if [ -n "$fetched" ]; then rm -rf "$CACHE/src" "$CACHE/build" "$CACHE/apt"; fi
echo "$PREFIX"
