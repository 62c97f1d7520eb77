#!/usr/bin/env bash
# Rebuilds the content pack from content/src into a temporary folder and checks that it matches
# the committed content/pack byte for byte. Rendering every song takes about a minute and a half;
# TILES_CONTENT_AUDIO=none compares everything except the rendered audio; TILES_CONTENT_TOOL
# points at another build of the tool.
set -euo pipefail
cd "$(dirname "$0")/../.."

preset=${TILES_TEST_PRESET:-asan}
tool="${TILES_CONTENT_TOOL:-build/$preset/bin/build-content}"
if [ ! -x "$tool" ]; then
  echo "content: $tool is not built" >&2
  exit 1
fi

out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

args=(--src content/src --out "$out" --quiet)
full=1
if [ "${TILES_CONTENT_AUDIO:-all}" = none ]; then
  args+=(--no-audio)
  full=0
fi
timeout 900 "$tool" "${args[@]}"

status=0
while IFS= read -r -d '' file; do
  rel=${file#"$out"/}
  if ! cmp -s "$file" "content/pack/$rel"; then
    echo "content: content/pack/$rel differs from a fresh build" >&2
    status=1
  fi
done < <(find "$out" -type f -print0)

if [ "$full" = 1 ]; then
  while IFS= read -r -d '' file; do
    rel=${file#content/pack/}
    if [ ! -e "$out/$rel" ]; then
      echo "content: content/pack/$rel is not made by build-content" >&2
      status=1
    fi
  done < <(find content/pack -type f -print0)
fi

if [ "$status" = 0 ]; then echo "content: pack matches its sources"; fi
exit $status
