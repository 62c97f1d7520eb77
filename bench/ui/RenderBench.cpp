// One offscreen frame of 200 sprites and 50 text labels (540 x 960), and the draw-list build.
#include <benchmark/benchmark.h>

#include <string>

#include "host/core/Engine.hpp"
#include "host/core/Singleton.hpp"
#include "host/render/Renderer.hpp"
#include "host/ui/Label.hpp"
#include "host/ui/UIRoot.hpp"
#include "host/ui/UISprite.hpp"
#include "host/ui/UISystem.hpp"

namespace {

// kinds: 0 a mix of solid, gradient and rounded; 1 solid only; 2 gradient only; 3 rounded only.
void BuildScene(host::GameObject* root, int kinds, int labels) {
  // Ten columns by twenty rows around the centre: x runs from -234 to 234 and y from -440 to 434.
  // With half a sprite added, the grid still fits the 540 x 960 target.
  for (int i = 0; i < 200; ++i) {
    auto* s = host::ui::Create<host::UISprite>(root, "sprite");
    s->size = {48, 48};
    s->gameObject().localPosition = {static_cast<float>((i % 10) * 52 - 234),
                                     static_cast<float>((i / 10) * 46 - 440), 0};
    // Kind 0 cycles through the three fills by index. Other kinds are shifted down by one, so 2
    // selects case 1, the gradient, and 3 falls to the rounded default.
    switch (kinds == 0 ? i % 3 : kinds - 1) {
      case 0:
        s->SetSolid({0.9f, 0.3f, 0.3f, 1});
        break;
      case 1:
        s->SetGradient({0.9f, 0.8f, 0.2f, 1}, {0.2f, 0.3f, 0.9f, 1});
        break;
      default:
        s->SetRounded({0.3f, 0.9f, 0.5f, 0.8f}, 12);
        break;
    }
  }
  // Two columns at x = -130 and 130; with 50 labels the 25 rows run from y = -450 to 414.
  for (int i = 0; i < labels; ++i) {
    auto* l = host::ui::Create<host::Label>(root, "label");
    l->size = {250, 30};
    l->fontSize = 20;
    l->gameObject().localPosition = {static_cast<float>((i % 2) * 260 - 130),
                                     static_cast<float>((i / 2) * 36 - 450), 0};
    // The number makes each text different, so no two labels show the same string.
    l->SetText("Song number " + std::to_string(i + 1));
  }
}

// Resets the process state before building and again on destruction, so no benchmark inherits
// another's engine or scene. The engine pointer is not owned here and must not be used after the
// fixture ends.
struct Fixture {
  explicit Fixture(int kinds = 0, int labels = 50) {
    host::ResetProcessState();
    engine = &host::Engine::Create();
    host::Renderer::Instance().OpenOffscreen(540, 960);
    host::Renderer::Instance().Install(*engine);
    host::UISystem::Install(*engine);
    auto* root = engine->world().CreateObject("UI Root");
    root->AddComponent<host::UIRoot>();
    BuildScene(root, kinds, labels);
    for (int i = 0; i < 3; ++i) engine->Frame();  // text textures made, lists at size
  }
  ~Fixture() { host::ResetProcessState(); }
  host::Engine* engine = nullptr;
};

void BM_UiFrame200Sprites50Labels(benchmark::State& state) {
  Fixture f(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  for (auto _ : state) f.engine->Frame();
  state.counters["text_renders"] =
      static_cast<double>(host::Renderer::Instance().textCache()->renders());
}
// The first argument is the sprite kind and the second the label count. The runs without labels
// compare the fills; {1, 50} against {1, 0} shows what the labels add.
BENCHMARK(BM_UiFrame200Sprites50Labels)
    ->ArgNames({"kinds", "labels"})
    ->Args({0, 50})
    ->Args({1, 0})
    ->Args({2, 0})
    ->Args({3, 0})
    ->Args({1, 50})
    ->Unit(benchmark::kMillisecond);

void BM_UiDrawListBuild(benchmark::State& state) {
  Fixture f;
  // Declared outside the loop, so one list is rebuilt in every pass. No frame runs inside the
  // loop, which leaves drawing out of the time.
  host::DrawList list;
  for (auto _ : state) {
    list.Build(f.engine->world());
    benchmark::DoNotOptimize(list.items().data());
  }
}
BENCHMARK(BM_UiDrawListBuild)->Unit(benchmark::kMicrosecond);

}  // namespace
