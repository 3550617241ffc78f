#!/usr/bin/env bash
# The menu entry, the AppStream metainfo and the icons as a desktop reads them: the validators of
# desktop-file-utils and appstream, and every icon size a real PNG of its size.
# Usage: check_desktop_files.sh SOURCE_DIR      (exit 77: a validator is not installed)
set -euo pipefail
src="$1"
id=com.hoglet.Hoglet
for tool in desktop-file-validate appstreamcli file; do
  if ! command -v "$tool" >/dev/null; then
    echo "SKIPPED: $tool is not installed (apt-get install desktop-file-utils appstream file)"
    exit 77
  fi
done

desktop-file-validate "$src/packaging/desktop/$id.desktop"
appstreamcli validate --no-net "$src/packaging/desktop/$id.metainfo.xml"

# The entry names and describes the game in its five languages.
for lang in ja ko zh_CN zh_TW; do
  for key in Name Comment; do
    grep -q "^$key\[$lang\]=" "$src/packaging/desktop/$id.desktop" || { echo "no $key[$lang] in the desktop entry"; exit 1; }
  done
done
grep -qx 'Categories=Game;Simulation;' "$src/packaging/desktop/$id.desktop"

icons="$src/packaging/icons/hicolor"
head -c 200 "$icons/scalable/apps/$id.svg" | grep -q '<svg' || { echo "the scalable icon is not an SVG"; exit 1; }
for size in 16 22 24 32 48 64 128 256 512; do
  f="$icons/${size}x${size}/apps/$id.png"
  file -b "$f" | grep -q "PNG image data, $size x $size," || { echo "$f: $(file -b "$f")"; exit 1; }
done

# Every screenshot the metainfo lists is in the tree, at the size it states.
[ "$(grep -c '/screenshots/.*\.png' "$src/packaging/desktop/$id.metainfo.xml")" -ge 1 ] || { echo "no screenshots listed"; exit 1; }
grep -o 'width="[0-9]*" height="[0-9]*">[^<]*/screenshots/[a-z]*\.png' "$src/packaging/desktop/$id.metainfo.xml" |
  sed 's|width="\([0-9]*\)" height="\([0-9]*\)">.*/screenshots/\(.*\)|\1 \2 \3|' |
  while read -r w h name; do
    file -b "$src/packaging/screenshots/$name" | grep -q "PNG image data, $w x $h," ||
      { echo "screenshot $name: $(file -b "$src/packaging/screenshots/$name" 2>&1)"; exit 1; }
  done
echo "desktop entry, metainfo, icons and screenshots are valid"
