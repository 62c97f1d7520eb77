// The keys and display screen's layout, key capture and settings.
#include "calibration/ControlsScene.hpp"

#include "calibration/CalibrationScene.hpp"
#include "calibration/CalibrationTexts.hpp"
#include "calibration/FpsReadout.hpp"
#include "calibration/FrameRateCap.hpp"
#include "calibration/ScreenParts.hpp"
#include "gameplay/BandChoice.hpp"
#include "host/core/Engine.hpp"
#include "host/core/GameObject.hpp"
#include "host/input/Input.hpp"
#include "host/scene/SceneStack.hpp"
#include "host/ui/Button.hpp"
#include "host/ui/Label.hpp"
#include "host/ui/UISprite.hpp"
#include "menus/SceneManager.hpp"

namespace {
using P = ScreenParts;
using T = CalibrationTexts;

// The action's name as the screen shows it, in the player's language.
std::string ActionText(BoundAction action) {
  if (action == BoundAction::Pause) return T::Get("ctl_pause");
  return T::Format("ctl_lane", {{"n", std::to_string(static_cast<int>(action) + 1)}});
}
}  // namespace

host::SceneController* ControlsScene::Build(host::GameObject& root) {
  auto* c = root.AddComponent<ControlsScene>();
  host::GameObject* page = P::Page(root, "cal_keys");
  auto* help = P::Text(page, "Help", "", {0, 370}, 19, {480, 60});
  help->SetKey("ctl_help");
  help->color = P::kDim;
  auto* keyHead = P::Text(page, "KeysHead", "", {15, 320}, 18, {180, 26});
  keyHead->SetKey("ctl_keyboard");
  keyHead->color = P::kDim;
  auto* padHead = P::Text(page, "PadHead", "", {170, 320}, 18, {180, 26});
  padHead->SetKey("ctl_controller");
  padHead->color = P::kDim;
  for (int i = 0; i < kActions; ++i) {
    const auto action = static_cast<BoundAction>(i);
    const float y = 270.0f - 64.0f * static_cast<float>(i);
    P::Box(page, "Row", {0, y}, {500, 56}, P::kPanel, 14)->raycastTarget = false;
    auto* label = P::Text(page, "Action", ActionText(action), {-160, y}, 22, {150, 40});
    label->align = host::HAlign::Left;
    host::Button* key = P::Pill(page, "Key", "", {15, y}, {140, 44}, {0.28f, 0.31f, 0.45f, 1});
    key->onClick.Add([c, action] { c->Listen(action, false); });
    c->keyLabels[static_cast<std::size_t>(i)] = P::Caption(key);
    host::Button* pad = P::Pill(page, "Pad", "", {170, y}, {150, 44}, {0.28f, 0.31f, 0.45f, 1});
    pad->onClick.Add([c, action] { c->Listen(action, true); });
    c->buttonLabels[static_cast<std::size_t>(i)] = P::Caption(pad);
  }
  c->messageLabel = P::Text(page, "Message", "", {0, -60}, 20, {500, 50});
  host::Button* reset = P::Pill(page, "Defaults", "", {0, -115}, {240, 48}, P::kPanel);
  P::Caption(reset)->SetKey("ctl_defaults");
  reset->onClick.Add([c] {
    c->bindings_.ResetToDefaults();
    c->bindings_.Save();
    c->listening_ = false;
    c->message_ = T::Get("ctl_defaults_done");
    c->ShowBindings();
  });

  c->frameRateButton = P::Pill(page, "FrameRate", "", {0, -185}, {440, 52}, P::kPanel);
  c->frameRateButton->onClick.Add([c] {
    FrameRateCap::Store(FrameRateCap::Next(FrameRateCap::Stored()));
    FrameRateCap::Apply(host::Engine::Get());
    c->ShowOptions();
  });
  c->fpsButton = P::Pill(page, "Fps", "", {0, -247}, {440, 52}, P::kPanel);
  c->fpsButton->onClick.Add([c] {
    FpsReadout::SetShown(!FpsReadout::Shown());
    c->ShowOptions();
  });
  c->bandButton = P::Pill(page, "Band", "", {0, -309}, {440, 52}, P::kPanel);
  c->bandButton->onClick.Add([c] {
    BandChoice::SetEnabled(!BandChoice::Enabled());
    c->ShowOptions();
  });
  host::Button* calibrate = P::Pill(page, "Calibrate", "", {-125, -400}, {220, 54}, P::kPanel);
  P::Caption(calibrate)->SetKey("cal_offset_button");
  calibrate->onClick.Add([] { SceneManager::Instance()->OpenScreen(CalibrationScene::kName); });
  host::Button* back = P::Pill(page, "Back", "", {125, -400}, {220, 54}, P::kPanel);
  P::Caption(back)->SetKey("cal_back");
  back->onClick.Add([c] { c->OnKeyBack(); });
  return c;
}

void ControlsScene::OnShown() {
  ScreenParts::HideMenuBars();
  bindings_ = KeyBindings::Load();
  listening_ = false;
  message_.clear();
  ShowBindings();
  ShowOptions();
}

void ControlsScene::OnKeyBack() {
  if (listening_) return;  // the back key may be the key being bound
  SceneManager::Instance()->OpenScene(Scenes::SettingUI);
}

void ControlsScene::Listen(BoundAction action, bool button) {
  // A second click on the same place stops listening.
  if (listening_ && action_ == action && listenButton_ == button) {
    listening_ = false;
    message_.clear();
  } else {
    listening_ = true;
    action_ = action;
    listenButton_ = button;
    message_ =
        T::Format(button ? "ctl_press_button" : "ctl_press_key", {{"action", ActionText(action)}});
  }
  ShowBindings();
}

std::string ControlsScene::Offer(int code) {
  if (!listening_) return "Nothing is waiting for a key";
  const std::string refused = bindings_.Bind(action_, code);
  if (refused.empty()) {
    bindings_.Save();
    listening_ = false;
    message_ = ActionText(action_) + ": " + KeyBindings::CodeName(code);
  } else {
    message_ = refused;
  }
  ShowBindings();
  return refused;
}

void ControlsScene::Update() {
  if (!listening_) return;
  const int from = listenButton_ ? host::Input::kGamepadBase : 1;
  const int to = listenButton_ ? host::Input::kGamepadBase + host::Input::kGamepadButtons
                               : host::Input::kGamepadBase;
  for (int code = from; code < to; ++code) {
    if (host::Input::GetKeyDownByScancode(code)) {
      Offer(code);
      return;
    }
  }
}

void ControlsScene::ShowBindings() {
  for (int i = 0; i < kActions; ++i) {
    const auto at = static_cast<std::size_t>(i);
    const bool waitingKey = listening_ && !listenButton_ && static_cast<int>(action_) == i;
    const bool waitingPad = listening_ && listenButton_ && static_cast<int>(action_) == i;
    keyLabels[at]->SetText(waitingKey ? "\xE2\x80\xA6" : KeyBindings::CodeName(bindings_.keys[at]));
    buttonLabels[at]->SetText(waitingPad ? "\xE2\x80\xA6"
                                         : KeyBindings::CodeName(bindings_.buttons[at]));
  }
  messageLabel->SetText(message_);
  const bool refused =
      message_.find("already") != std::string::npos || message_.find("no key") != std::string::npos;
  messageLabel->color = refused ? P::kWarn : P::kInk;
}

void ControlsScene::ShowOptions() {
  const int cap = FrameRateCap::Stored();
  const std::string rate =
      cap == 0 ? T::Get("ctl_uncapped") : T::Format("ctl_per_second", {{"n", std::to_string(cap)}});
  P::Caption(frameRateButton)->SetText(T::Format("ctl_frame_rate", {{"rate", rate}}));
  auto state = [](bool on) { return T::Get(on ? "ctl_on" : "ctl_off"); };
  P::Caption(fpsButton)->SetText(T::Format("ctl_fps", {{"state", state(FpsReadout::Shown())}}));
  P::Caption(bandButton)->SetText(T::Format("ctl_band", {{"state", state(BandChoice::Enabled())}}));
}
