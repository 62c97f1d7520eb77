#!/usr/bin/env bash
# ThreadSanitizer runs of the threaded parts: the song player and engine audio (audio threads,
# command queues, published positions, songs decoding on their workers while they play, loads and
# releases that stop those workers), the main-thread queue (workers hand work over) and the onset
# analysis (a worker thread polled by the level loader), the download worker and the loader,
# and the game-server client.
set -euo pipefail
cd "$(dirname "$0")/../.."

jobs=${TILES_JOBS:-$(nproc)}
# Warnings are the main build's business (gcc's -O1 sanitizer builds raise false overflow
# warnings in the standard library); this build only has to run the tests.
cmake --preset tsan -DTILES_WERROR=OFF >/dev/null
if ! cmake --build --preset tsan --target native_tests host_audio_tests util_tests analysis_tests \
  host_net_tests loader_tests online_tests -j "$jobs" >build/tsan-build.log 2>&1; then
  grep -E 'error|FAILED' build/tsan-build.log | head -n 40
  echo "tsan: the build failed (build/tsan-build.log)"
  exit 1
fi

export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy TILES_TEST=1
export TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 ${TSAN_OPTIONS:-}"
timeout 600 build/tsan/bin/native_tests --gtest_brief=1
timeout 300 build/tsan/bin/host_audio_tests --gtest_brief=1
timeout 300 build/tsan/bin/util_tests --gtest_brief=1
# The bit-for-bit results of whole songs are single-threaded work that the main build checks;
# under this build they would take minutes.
timeout 300 build/tsan/bin/analysis_tests --gtest_brief=1 --gtest_filter=-AnalysisResults.*
timeout 300 build/tsan/bin/host_net_tests --gtest_brief=1
timeout 300 build/tsan/bin/loader_tests --gtest_brief=1
# The game-server client: answers cross from the download worker to the main-thread queue.
timeout 300 build/tsan/bin/online_tests --gtest_brief=1
