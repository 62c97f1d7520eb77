#!/usr/bin/env bash
# Bounded libFuzzer run (about 60 s) of the MIDI reader, note parser and tile generator under
# ASan+UBSan. Skipped when clang is missing; fails when the fuzzer finds a crash.
set -euo pipefail
cd "$(dirname "$0")/../.."

if ! command -v clang++ >/dev/null 2>&1; then
  echo "fuzz: clang++ not found, skipped"
  exit 0
fi

seconds=${TILES_FUZZ_SECONDS:-60}
# Warnings are not errors here: the shared warning list has a gcc-only flag clang rejects.
cmake --preset fuzz -DTILES_WERROR=OFF >/dev/null
cmake --build --preset fuzz --target midi_fuzz -j "${TILES_JOBS:-$(nproc)}" >/dev/null

# New inputs go to the working corpus (ignored by git); the checked-in seeds are only read.
corpus=fuzz/corpus-run/midi
mkdir -p "$corpus" build/fuzz/artifacts
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  timeout $((seconds + 120)) build/fuzz/bin/midi_fuzz \
  -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=65536 -print_final_stats=1 \
  -dict=fuzz/midi/midi.dict -artifact_prefix=build/fuzz/artifacts/midi- \
  "$corpus" fuzz/midi/corpus 2>build/fuzz/midi_fuzz.log || {
  status=$?
  tail -n 60 build/fuzz/midi_fuzz.log
  echo "fuzz: midi_fuzz failed (status $status); inputs in build/fuzz/artifacts/"
  exit 1
}
grep -E '^(stat::number_of_executed_units|stat::peak_rss_mb)' build/fuzz/midi_fuzz.log || true
echo "fuzz: midi_fuzz clean for ${seconds} s"
