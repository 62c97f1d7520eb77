#!/usr/bin/env bash
# Every C++ source follows .clang-format (run `clang-format -i FILE` to mend one).
set -euo pipefail
cd "$(dirname "$0")/../.."
if ! command -v clang-format >/dev/null 2>&1; then
  echo "format: clang-format not found, skipped"
  exit 0
fi
mapfile -t files < <(git ls-files '*.cpp' '*.hpp' '*.h')
if ! out=$(clang-format --dry-run "${files[@]}" 2>&1) || [ -n "$out" ]; then
  echo "$out" | grep 'warning:' | cut -d: -f1 | sort -u | sed 's/^/format: needs clang-format: /'
  exit 1
fi
echo "format: ${#files[@]} files follow .clang-format"
