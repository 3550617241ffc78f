#!/usr/bin/env bash
# The Debian packages as a user gets them: cpack makes them from the finished build tree (no second
# build), lintian finds no error in them, their dependencies are what the game needs, and the game
# unpacked into a scratch root (dpkg-deb -x, nothing touches the system) runs from there: --version
# and a short headless script, with its assets and manual found in the unpacked tree.
# Three steps, each a CTest entry of its own (the last two run at the same time, once the first has
# made the packages in OUT):
#   check_debian_packages.sh make BUILD_DIR OUT    the packages into OUT (made anew)
#   check_debian_packages.sh lint OUT              lintian
#   check_debian_packages.sh unpacked OUT          dependencies, contents, and the unpacked game run
#   check_debian_packages.sh clean OUT             removes OUT
# Exit 77: a tool it needs (lintian, dpkg-deb) is not installed, or the packages were not made.
set -euo pipefail
step="${1:?usage: check_debian_packages.sh make|lint|unpacked|clean ...}"
for tool in cpack lintian dpkg-deb dpkg-shlibdeps; do
  if ! command -v "$tool" >/dev/null; then
    echo "SKIPPED: $tool is not installed (apt-get install lintian dpkg-dev)"
    exit 77
  fi
done

if [ "$step" = make ]; then
  build="$(cd "$2" && pwd)"
  out="$3"
  rm -rf "$out"
  mkdir -p "$out"
  cpack --config "$build/CPackConfig.cmake" -B "$out" >"$out/cpack.log" 2>&1 || { cat "$out/cpack.log"; exit 1; }
  # Only the packages stay: the staged trees are as big again.
  rm -rf "$out/_CPack_Packages"
  ls "$out"/hoglet_*.deb "$out"/hoglet-server_*.deb
  exit 0
fi

out="$2"
if [ "$step" = clean ]; then
  rm -rf "$out"
  exit 0
fi
game="$(ls "$out"/hoglet_*.deb 2>/dev/null || true)"
server="$(ls "$out"/hoglet-server_*.deb 2>/dev/null || true)"
if [ -z "$game" ] || [ -z "$server" ]; then
  echo "SKIPPED: no packages in $out (packaging/MakePackages did not make them)"
  exit 77
fi

if [ "$step" = lint ]; then
  # Errors fail the check; warnings are shown.
  lintian --allow-root --fail-on error "$game" "$server"
  # Both programs are built with the distribution's hardening flags: lintian says nothing of hardening
  # even at its most talkative, and their ELF headers show each feature.
  hardening="$(lintian --allow-root --display-info --pedantic "$game" "$server" | grep ' hardening-' || true)"
  [ -z "$hardening" ] || { echo "not built with the hardening flags:"; echo "$hardening"; exit 1; }
  elf="$(mktemp -d)"
  trap 'rm -rf "$elf"' EXIT
  for deb in "$game" "$server"; do
    dpkg-deb -x "$deb" "$elf"
  done
  for program in "$elf/usr/games/hoglet" "$elf/usr/bin/hoglet-server"; do
    header="$(readelf --file-header --program-headers --dynamic --dyn-syms --wide "$program")"
    grep -q 'Type: *DYN' <<<"$header" || { echo "$program is not position-independent (PIE)"; exit 1; }
    grep -q 'GNU_RELRO' <<<"$header" || { echo "$program has no read-only relocations (relro)"; exit 1; }
    grep -Eq 'FLAGS.*BIND_NOW|FLAGS_1.*NOW' <<<"$header" || { echo "$program does not bind at start (now)"; exit 1; }
    grep -q '__stack_chk_fail' <<<"$header" || { echo "$program has no stack protector"; exit 1; }
    grep -Eq '__[a-z]+_chk' <<<"$header" || { echo "$program calls no fortified functions"; exit 1; }
  done
  echo "packages: $(basename "$game") $(basename "$server"): lintian clean of errors, hardened"
  exit 0
fi
[ "$step" = unpacked ] || { echo "unknown step: $step" >&2; exit 2; }
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

depends="$(dpkg-deb -f "$game" Depends)"
for dep in fonts-wqy-zenhei ca-certificates libsdl2-2.0-0 libsdl2-ttf-2.0-0 libsqlite3-0 libcurl4; do
  [[ "$depends" == *"$dep"* ]] || { echo "hoglet does not depend on $dep: $depends"; exit 1; }
done
depends="$(dpkg-deb -f "$server" Depends)"
for dep in ca-certificates libc6 libstdc++6; do  # libc6: dpkg-shlibdeps ran
  [[ "$depends" == *"$dep"* ]] || { echo "hoglet-server does not depend on $dep: $depends"; exit 1; }
done
[ "$(dpkg-deb -f "$game" Section)" = games ]

root="$work/root"
dpkg-deb -x "$game" "$root"
dpkg-deb -x "$server" "$root"
for f in usr/games/hoglet usr/share/hoglet/Master/StringMaster.csv usr/share/applications/com.hoglet.Hoglet.desktop \
         usr/share/metainfo/com.hoglet.Hoglet.metainfo.xml usr/share/icons/hicolor/scalable/apps/com.hoglet.Hoglet.svg \
         usr/share/icons/hicolor/48x48/apps/com.hoglet.Hoglet.png usr/share/man/man6/hoglet.6.gz \
         usr/bin/hoglet-server usr/share/man/man8/hoglet-server.8.gz usr/lib/systemd/system/hoglet-server.service \
         usr/lib/sysusers.d/hoglet-server.conf etc/hoglet-server/config.json usr/share/doc/hoglet-server/server.md \
         usr/share/doc/hoglet/copyright usr/share/doc/hoglet-server/copyright; do
  [ -e "$root/$f" ] || { echo "missing from the packages: /$f"; exit 1; }
done

# The installed metainfo with the desktop entry and icons beside it, as a software centre reads them.
if command -v appstreamcli >/dev/null; then appstreamcli validate-tree --no-net "$root"; fi

# The unpacked game, run from elsewhere, with a home of its own.
export HOME="$work/home" XDG_DATA_HOME="$work/home/data" XDG_CONFIG_HOME="$work/home/config" XDG_STATE_HOME="$work/home/state"
cd "$work"
version="$("$root/usr/games/hoglet" --version)"
[ "$version" = "hoglet $(dpkg-deb -f "$game" Version)" ] || { echo "--version says: $version"; exit 1; }
# The installed string master is the one read: mark its default pet name and look for it.
sed -i 's/^DEFAULT_NAME,ハリネズミ,Hedgehog,/DEFAULT_NAME,ハリネズミ,Packaged Hedgehog,/' "$root/usr/share/hoglet/Master/StringMaster.csv"
out="$(printf 'frames 300\ndump\nquit\n' |
  "$root/usr/games/hoglet" --headless --clock 2024-01-01T00:00:00Z --lang en --script - 2>"$work/err")"
grep -q '"name":"Packaged Hedgehog"' <<<"$out" || { echo "the unpacked game did not read its own assets:"; echo "$out" | head -c 2000; cat "$work/err"; exit 1; }
grep -q '"scenes":\["default"' <<<"$out" || { echo "the unpacked game did not reach the main scene"; exit 1; }
if grep -q '^\[debug\]' "$work/err"; then echo "a default run printed debug lines:"; cat "$work/err"; exit 1; fi
"$root/usr/bin/hoglet-server" --help >/dev/null
echo "packages: $(basename "$game") $(basename "$server"): what they depend on and hold is right, the unpacked game runs"
