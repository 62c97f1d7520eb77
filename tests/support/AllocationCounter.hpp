// Counts calls of the global operator new and delete, for tests that a code path allocates
// nothing. A test binary that uses it replaces the global allocator for all of its code.
#pragma once

namespace testing_support {

class AllocationCounter {
 public:
  // Starts counting from zero: on every thread, or (thisThreadOnly) on the calling one alone.
  static void Start(bool thisThreadOnly = false);
  static void Stop();
  // Allocations and frees seen while counting.
  static long Allocations();
  static long Frees();
  // The most heap bytes held at once while counting, above what was held at Start.
  static long long PeakBytes();
};

}  // namespace testing_support
