#!/usr/bin/env bash
# ThreadSanitizer run of the main-thread queue and message bus tests (workers hand work over).
set -euo pipefail
cd "$(dirname "$0")/../.."
cmake --preset tsan >/dev/null
cmake --build --preset tsan --target util_tests -j "${TILES_JOBS:-$(nproc)}" >/dev/null
TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" TILES_TEST=1 \
  timeout 300 build/tsan/bin/util_tests --gtest_brief=1
