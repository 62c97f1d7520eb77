#!/usr/bin/env bash
# Runs a command and passes only when its exit code is the one expected, its output (both
# streams) matches a pattern, and no sanitizer reported anything: ctest's own pass pattern would
# ignore the exit code and a report printed after the pattern.
# Usage: expect_run.sh EXIT_CODE PATTERN [--fail PATTERN] -- COMMAND [ARG...]
set -uo pipefail
want="$1"
pattern="$2"
shift 2
fail=""
if [ "${1:-}" = "--fail" ]; then
  fail="$2"
  shift 2
fi
[ "${1:-}" = "--" ] || { echo "expect_run: usage: EXIT_CODE PATTERN [--fail PATTERN] -- COMMAND"; exit 2; }
shift
sanitizer='ERROR: AddressSanitizer|ERROR: LeakSanitizer|runtime error:|UndefinedBehaviorSanitizer|WARNING: ThreadSanitizer'

out="$(mktemp)"
trap 'rm -f "$out"' EXIT
"$@" >"$out" 2>&1
code=$?
cat "$out"

verdict=0
if [ "$code" != "$want" ]; then
  echo "expect_run: exit code $code, expected $want"
  verdict=1
fi
# -z reads the whole output as one record, so a pattern may span lines.
if [ -n "$pattern" ] && ! grep -Ezq -- "$pattern" "$out"; then
  echo "expect_run: the output does not match: $pattern"
  verdict=1
fi
if grep -Eq -- "$sanitizer" "$out"; then
  echo "expect_run: a sanitizer reported a fault"
  verdict=1
fi
if [ -n "$fail" ] && grep -Ezq -- "$fail" "$out"; then
  echo "expect_run: the output matches what must not be there: $fail"
  verdict=1
fi
exit "$verdict"
