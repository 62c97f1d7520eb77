#!/usr/bin/env bash
# Every C++ source follows .clang-format (run `clang-format -i FILE` to mend one).
set -euo pipefail
cd "$(dirname "$0")/../.."
if ! command -v clang-format >/dev/null 2>&1; then
  echo "format: clang-format not found, skipped"
  exit 0
fi
if ! git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  echo "format: not a git checkout, skipped"
  exit 0
fi
mapfile -t files < <(git ls-files '*.cpp' '*.hpp' '*.h')
[ ${#files[@]} -gt 0 ] || { echo "format: no sources"; exit 0; }
if ! out=$(clang-format --dry-run "${files[@]}" 2>&1 </dev/null) || [ -n "$out" ]; then
  echo "$out" | grep 'warning:' | cut -d: -f1 | sort -u | sed 's/^/format: needs clang-format: /'
  exit 1
fi
echo "format: ${#files[@]} files follow .clang-format"
