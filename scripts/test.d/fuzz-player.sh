#!/usr/bin/env bash
# Bounded libFuzzer runs (about 30 s each) of the configuration-table loader and of the profile
# decoding (DecodeData, the profile JSON, the earlier version's save) under ASan+UBSan.
# Skipped when clang is missing; fails when a fuzzer finds a crash.
set -euo pipefail
cd "$(dirname "$0")/../.."

if ! command -v clang++ >/dev/null 2>&1; then
  echo "fuzz-player: clang++ not found, skipped"
  exit 0
fi

seconds=${TILES_FUZZ_SECONDS:-30}
cmake --preset fuzz -DTILES_WERROR=OFF >/dev/null
cmake --build --preset fuzz --target config_table_fuzz profile_fuzz -j "${TILES_JOBS:-$(nproc)}" >/dev/null
mkdir -p build/fuzz/artifacts

run() {
  local target=$1 seeds=$2 maxlen=$3
  local corpus=fuzz/corpus-run/$seeds
  mkdir -p "$corpus"
  ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    timeout $((seconds + 120)) "build/fuzz/bin/$target" \
    -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len="$maxlen" \
    -print_final_stats=1 -artifact_prefix="build/fuzz/artifacts/$seeds-" \
    "$corpus" "fuzz/$seeds/corpus" 2>"build/fuzz/$target.log" || {
    local status=$?
    tail -n 60 "build/fuzz/$target.log"
    echo "fuzz-player: $target failed (status $status); inputs in build/fuzz/artifacts/"
    exit 1
  }
  grep -E '^(stat::number_of_executed_units|stat::peak_rss_mb)' "build/fuzz/$target.log" || true
  echo "fuzz-player: $target clean for ${seconds} s"
}

run config_table_fuzz config-table 8192
run profile_fuzz profile 16384
