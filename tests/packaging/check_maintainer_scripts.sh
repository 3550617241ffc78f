#!/usr/bin/env bash
# The server package's maintainer scripts through an install, a removal, a second install and a purge,
# with the real deb-systemd-helper working on a scratch root (DPKG_ROOT), so nothing of this machine's
# systemd changes; systemd-sysusers, systemctl and deb-systemd-invoke are stand-ins that only record
# their calls. What must hold: the removal masks the service, the next install undoes that mask and
# enables it again, the purge leaves nothing, and a mask the administrator made is never undone.
# Usage: check_maintainer_scripts.sh SOURCE_DIR      (exit 77: deb-systemd-helper is not installed)
set -euo pipefail
source_dir="$(cd "$1" && pwd)"
if ! command -v deb-systemd-helper >/dev/null; then
  echo "SKIPPED: deb-systemd-helper is not installed (apt-get install init-system-helpers)"
  exit 77
fi
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
scripts="$source_dir/packaging/debian/server"

mkdir -p "$work/stubs"
for tool in systemd-sysusers systemctl deb-systemd-invoke; do
  printf '#!/bin/sh\necho "%s $*" >> "%s/calls"\n' "$tool" "$work" >"$work/stubs/$tool"
  chmod +x "$work/stubs/$tool"
done

fresh_root() {
  rm -rf "$work/root"
  mkdir -p "$work/root/usr/lib/systemd/system"
  cp "$source_dir/packaging/systemd/hoglet-server.service" "$work/root/usr/lib/systemd/system/"
}
# run SCRIPT ARGS...: as dpkg runs a maintainer script.
run() {
  local script=$1
  shift
  DPKG_ROOT="$work/root" DPKG_MAINTSCRIPT_PACKAGE=hoglet-server DPKG_MAINTSCRIPT_NAME="$script" \
    PATH="$work/stubs:$PATH" sh "$scripts/$script" "$@"
}
unit="$work/root/etc/systemd/system/hoglet-server.service"
wants="$work/root/etc/systemd/system/multi-user.target.wants/hoglet-server.service"
masked() { [ "$(readlink "$unit" 2>/dev/null)" = /dev/null ]; }
fail() {
  echo "$1"
  find "$work/root/etc" "$work/root/var" -ls 2>/dev/null || true
  exit 1
}

fresh_root
run postinst configure ""
[ -L "$wants" ] || fail "a new installation did not enable the service"
masked && fail "a new installation left the service masked"

run prerm remove
run postrm remove
masked || fail "removing the package did not mask the service"

run postinst configure 1.4
masked && fail "installing again after a removal left the service masked"
[ -L "$wants" ] || fail "installing again after a removal did not enable the service"

run prerm remove
run postrm remove
run postrm purge
masked && fail "the purge left the service masked"
[ -e "$wants" ] && fail "the purge left the service enabled"
[ -z "$(ls -A "$work/root/var/lib/systemd/deb-systemd-helper-enabled" 2>/dev/null | grep -v '^multi-user.target.wants$' || true)" ] ||
  fail "the purge left deb-systemd-helper's state behind"

# The administrator's own mask stays through an installation.
fresh_root
mkdir -p "$(dirname "$unit")"
ln -s /dev/null "$unit"
run postinst configure ""
masked || fail "an installation undid the administrator's mask"

grep -q "systemd-sysusers hoglet-server.conf" "$work/calls" || fail "the system user was not made"
echo "maintainer scripts: the mask of a removal is undone by the next installation, the administrator's is kept"
