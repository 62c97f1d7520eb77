#!/usr/bin/env bash
# Thread-sanitizer run of the song player and engine audio tests: the audio threads, their
# command queues and the published positions.
set -euo pipefail
cd "$(dirname "$0")/../.."

jobs=${TILES_JOBS:-$(nproc)}
cmake -S . -B build/tsan -G Ninja -DCMAKE_BUILD_TYPE=Tsan >/dev/null
cmake --build build/tsan --target native_tests host_audio_tests -j "$jobs"

export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy TILES_TEST=1
export TSAN_OPTIONS="halt_on_error=1 ${TSAN_OPTIONS:-}"
timeout 600 build/tsan/bin/native_tests --gtest_brief=1
timeout 300 build/tsan/bin/host_audio_tests --gtest_brief=1
