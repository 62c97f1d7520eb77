// Cost of one frame of the host loop with many updating components and waiting routines.
#include <benchmark/benchmark.h>

#include "host/core/Engine.hpp"
#include "host/core/Singleton.hpp"

namespace {

struct Spinner : host::Component {
  float angle = 0.0f;
  void Update() override { angle += host::Time::deltaTime(); }
};

// The loop has no exit, so the number of waiting routines stays constant while frames are timed.
// The counter is a caller's local and must outlive the routine.
host::Routine Ticker(int* count) {
  for (;;) {
    ++*count;
    co_await host::NextFrame{};
  }
}

void BM_Frame(benchmark::State& state) {
  host::ResetProcessState();
  host::Engine& engine = host::Engine::Create({});
  int ticks = 0;
  for (int i = 0; i < state.range(0); ++i) {
    auto* s = engine.world().CreateObject("spinner")->AddComponent<Spinner>();
    // Every fourth object also gets a routine: 25 for 100 components, 250 for 1000.
    if (i % 4 == 0) s->StartCoroutine(Ticker(&ticks));
  }
  for (auto _ : state) engine.Frame();
  benchmark::DoNotOptimize(ticks);
  state.SetLabel(std::to_string(state.range(0)) + " components");
  host::ResetProcessState();
}
BENCHMARK(BM_Frame)->Arg(100)->Arg(1000);

}  // namespace
