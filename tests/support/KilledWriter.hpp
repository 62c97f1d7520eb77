// Crash tests of stored files: a child process saves in a loop and is killed at a random moment.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>

namespace testing_support {

// Forks a child that calls `save(value)` for value = after + 1, after + 2, ... for ever,
// announcing each value before its save starts, and kills it `delay` after the first
// announcement. The last value announced (the file then holds it or the one before), or nothing
// when the child never started within a few seconds.
std::optional<std::int32_t> KillWriterMidway(std::int32_t after, std::chrono::microseconds delay,
                                             const std::function<void(std::int32_t)>& save);

}  // namespace testing_support
