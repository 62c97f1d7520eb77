#!/usr/bin/env bash
# Installs the build into a temporary prefix, moves the prefix elsewhere, and plays a song
# headless from there: the game must find its library and content pack from its own place.
set -euo pipefail
build="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

cmake --install "$build" --prefix "$work/prefix" >/dev/null
mv "$work/prefix" "$work/moved"
root="$work/moved"
for file in bin/tiles lib/tiles/libLowLatencyPlayer.so share/tiles/content/pack/songs.tsv \
    share/applications/tiles.desktop share/icons/hicolor/scalable/apps/tiles.svg; do
  [ -f "$root/$file" ] || { echo "install_test: $file is missing"; exit 1; }
done
grep -q '^Exec=tiles$' "$root/share/applications/tiles.desktop"

version="$("$root/bin/tiles" --version)"
[[ "$version" =~ ^tiles\ [0-9]+\.[0-9]+\.[0-9]+$ ]] || { echo "install_test: --version said '$version'"; exit 1; }

# Run from an unrelated folder, with nothing in the environment pointing at the source tree.
cd "$work"
unset TILES_CONTENT_DIR
result="$(TILES_LOG=info "$root/bin/tiles" --play lullaby --headless --bot perfect --seconds 5 \
  --data-dir "$work/data" 2>"$work/log")" || { cat "$work/log"; exit 1; }
grep -q "Loaded 11 sound clips from $root/share/tiles/content/pack" "$work/log" || {
  echo "install_test: the installed content pack was not used"; cat "$work/log"; exit 1; }
if grep -q "Native audio library" "$work/log"; then
  echo "install_test: the installed song player was not found"; cat "$work/log"; exit 1
fi
[[ "$result" == *'"score":'* ]] || { echo "install_test: no result line: $result"; exit 1; }
echo "install_test: installed game played from $root"
