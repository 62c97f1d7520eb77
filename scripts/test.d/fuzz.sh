#!/usr/bin/env bash
# Bounded libFuzzer runs under ASan+UBSan of every parser of outside data: the MIDI reader with
# note parser and tile generator (30 s), the configuration-table loader, the profile
# decoding, the game's command line, the WAV reader with the onset analysis, the download
# addresses with the stored-asset database, the game configuration, the own-music tags and
# music folder setting, the stored daily quests with the weekly reward answer, the start-up's
# versions record and cache files, the action log with the analytics file's lines, and the
# invited-friends file with the pictures folder setting (15 s each; TILES_FUZZ_SECONDS=N
# gives the MIDI reader N seconds and the others half of it).
# Also the result screen's backend answer, best challenge scores and quest claim journal, the
# settings store's file and the own-music cache's files.
# Skipped when clang is missing; fails when a fuzzer finds a crash.
set -euo pipefail
cd "$(dirname "$0")/../.."

if ! command -v clang++ >/dev/null 2>&1; then
  echo "fuzz: clang++ not found, skipped"
  exit 0
fi

# Warnings are the main build's business; this build only has to run the fuzzers.
cmake --preset fuzz -DTILES_WERROR=OFF >/dev/null
cmake --build --preset fuzz --target midi_fuzz config_table_fuzz profile_fuzz options_fuzz wav_fuzz \
  downloads_fuzz game_config_fuzz music_tags_fuzz quests_fuzz journey_fuzz startup_caches_fuzz \
  action_log_fuzz social_fuzz results_fuzz \
  server_answers_fuzz settings_store_fuzz music_cache_fuzz \
  -j "${TILES_JOBS:-$(nproc)}" >build/fuzz-build.log 2>&1 || {
  grep -E 'error|FAILED|undefined reference' build/fuzz-build.log | head -n 40
  echo "fuzz: the fuzz build failed (build/fuzz-build.log)"
  exit 1
}
mkdir -p build/fuzz/artifacts

# run TARGET SEEDS MAX_LEN SECONDS [extra libFuzzer flags]
run() {
  local target=$1 seeds=$2 maxlen=$3 seconds=$4
  shift 4
  # New inputs go to the working corpus (ignored by git); the checked-in seeds are only read.
  local corpus=fuzz/corpus-run/$seeds
  mkdir -p "$corpus"
  ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    timeout $((seconds + 120)) "build/fuzz/bin/$target" \
    -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len="$maxlen" \
    -print_final_stats=1 -artifact_prefix="build/fuzz/artifacts/$seeds-" "$@" \
    "$corpus" "fuzz/$seeds/corpus" 2>"build/fuzz/$target.log" || {
    local status=$?
    tail -n 60 "build/fuzz/$target.log"
    echo "fuzz: $target failed (status $status); inputs in build/fuzz/artifacts/"
    exit 1
  }
  grep -E '^(stat::number_of_executed_units|stat::peak_rss_mb)' "build/fuzz/$target.log" || true
  echo "fuzz: $target clean for ${seconds} s"
}

long=${TILES_FUZZ_SECONDS:-30}
short=$(( long / 2 > 0 ? long / 2 : 1 ))
run midi_fuzz midi 65536 "$long" -dict=fuzz/midi/midi.dict
run config_table_fuzz config-table 8192 "$short"
run profile_fuzz profile 16384 "$short"
run options_fuzz options 4096 "$short" -dict=fuzz/options/options.dict
run wav_fuzz wav 16384 "$short"
run downloads_fuzz downloads 8192 "$short"
run game_config_fuzz game-config 16384 "$short"
run music_tags_fuzz music-tags 16384 "$short"
run quests_fuzz quests 16384 "$short"
run journey_fuzz journey 4096 "$short"
run startup_caches_fuzz startup-caches 16384 "$short"
run results_fuzz results 4096 "$short"
run server_answers_fuzz server-answers 16384 "$short"
run action_log_fuzz action-log 16384 "$short"
run social_fuzz social 16384 "$short"
run settings_store_fuzz settings-store 8192 "$short"
run music_cache_fuzz music-cache 8192 "$short"
