// The readout's counting and its place over the interface.
#include "calibration/FpsReadout.hpp"

#include <algorithm>
#include <cstdio>

#include "host/core/Engine.hpp"
#include "host/core/GameObject.hpp"
#include "host/core/Settings.hpp"
#include "host/render/Drawable.hpp"
#include "host/scene/SceneStack.hpp"
#include "host/ui/Label.hpp"

namespace {
// Keeps at most one readout object over the interface, present only while the setting is on.
// SetShown stores the setting, and ApplySetting creates or destroys the object to match. This
// pointer tells whether one exists, so repeated calls add no second one. Once made, the readout
// counts frames in Update and rewrites its label at the end of each window.
FpsReadout* g_readout = nullptr;
}  // namespace

bool FpsReadout::Shown() {
  return host::Settings::GetInt(kKey, 0) != 0;
}

void FpsReadout::SetShown(bool shown) {
  host::Settings::SetInt(kKey, shown ? 1 : 0);
  host::Settings::Save();
  ApplySetting();
}

void FpsReadout::ApplySetting() {
  const bool shown = Shown();
  if (!shown) {
    if (g_readout != nullptr) host::CurrentWorld().Destroy(&g_readout->gameObject());
    // Cleared at once rather than left to OnDestroy, so switching on again straight away makes a
    // new readout.
    g_readout = nullptr;
    return;
  }
  if (g_readout != nullptr) return;
  host::GameObject* ui = host::SceneStack::Instance().uiRoot();
  // With no interface root yet nothing is made, but the setting stays stored and a later call can
  // still make the readout.
  if (ui == nullptr) return;
  host::GameObject* holder = host::CurrentWorld().CreateObject("FpsReadout", ui);
  holder->layer = ui->layer;
  // Above pop-ups and the loading overlay.
  holder->AddComponent<host::Canvas>()->sortingOrder = 30000;
  auto* label = host::ui::Create<host::Label>(holder, "Text");
  label->fontSize = 16;
  label->size = {300, 24};
  label->align = host::HAlign::Left;
  label->wrap = false;
  label->color = {0.6f, 1.0f, 0.6f, 0.9f};
  label->raycastTarget = false;
  label->AnchorPoint({0.0f, 1.0f}, {158, -14});
  label->SetText("FPS");
  g_readout = holder->AddComponent<FpsReadout>();
  g_readout->label = label;
}

void FpsReadout::Update() {
  // Unscaled time, so slowing or pausing the game's clock does not distort the figure.
  const float dt = host::Time::unscaledDeltaTime();
  seconds_ += dt;
  slowest_ = std::max(slowest_, dt);
  ++frames_;
  if (seconds_ < kWindowSeconds) return;
  // Divides by the time really gathered, which may run a little past the window: 31 frames in 0.51
  // s give 60.8, shown as 61. The check above also keeps the divisor from being zero.
  fps_ = static_cast<float>(frames_) / seconds_;
  // A fixed buffer: the readout itself allocates nothing per update.
  std::snprintf(text_, sizeof text_, "FPS %.0f  (slowest %.1f ms)", static_cast<double>(fps_),
                static_cast<double>(slowest_ * 1000.0f));
  if (label != nullptr) label->SetText(text_);
  seconds_ = 0.0f;
  slowest_ = 0.0f;
  frames_ = 0;
}

void FpsReadout::OnDestroy() {
  // The comparison keeps an old readout, destroyed late, from clearing the pointer to a newer one.
  if (g_readout == this) g_readout = nullptr;
}
