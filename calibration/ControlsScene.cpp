// The keys and display screen's layout, key capture and settings.
#include "calibration/ControlsScene.hpp"

#include "calibration/CalibrationScene.hpp"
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
}  // namespace

host::SceneController* ControlsScene::Build(host::GameObject& root) {
  auto* c = root.AddComponent<ControlsScene>();
  host::GameObject* page = P::Page(root, "Keys and display");
  auto* help = P::Text(page, "Help",
                       "Click a key or a button, then press the one you want. A key or button "
                       "that already does something else is refused.",
                       {0, 370}, 19, {480, 60});
  help->color = P::kDim;
  auto* keyHead = P::Text(page, "KeysHead", "Keyboard", {15, 320}, 18, {180, 26});
  keyHead->color = P::kDim;
  auto* padHead = P::Text(page, "PadHead", "Controller", {170, 320}, 18, {180, 26});
  padHead->color = P::kDim;
  for (int i = 0; i < kActions; ++i) {
    const auto action = static_cast<BoundAction>(i);
    const float y = 270.0f - 64.0f * static_cast<float>(i);
    P::Box(page, "Row", {0, y}, {500, 56}, P::kPanel, 14)->raycastTarget = false;
    std::string name = KeyBindings::ActionName(action);
    name[0] = static_cast<char>(name[0] - 'a' + 'A');
    auto* label = P::Text(page, "Action", name, {-160, y}, 22, {150, 40});
    label->align = host::HAlign::Left;
    host::Button* key = P::Pill(page, "Key", "", {15, y}, {140, 44}, {0.28f, 0.31f, 0.45f, 1});
    key->onClick.Add([c, action] { c->Listen(action, false); });
    c->keyLabels[static_cast<std::size_t>(i)] = P::Caption(key);
    host::Button* pad = P::Pill(page, "Pad", "", {170, y}, {150, 44}, {0.28f, 0.31f, 0.45f, 1});
    pad->onClick.Add([c, action] { c->Listen(action, true); });
    c->buttonLabels[static_cast<std::size_t>(i)] = P::Caption(pad);
  }
  c->messageLabel = P::Text(page, "Message", "", {0, -60}, 20, {500, 50});
  host::Button* reset = P::Pill(page, "Defaults", "Default keys", {0, -115}, {240, 48}, P::kPanel);
  reset->onClick.Add([c] {
    c->bindings_.ResetToDefaults();
    c->bindings_.Save();
    c->listening_ = false;
    c->message_ = "Back to the default keys and buttons";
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
  host::Button* calibrate =
      P::Pill(page, "Calibrate", "Offset", {-125, -400}, {220, 54}, P::kPanel);
  calibrate->onClick.Add([] { SceneManager::Instance()->OpenScreen(CalibrationScene::kName); });
  host::Button* back = P::Pill(page, "Back", "Back", {125, -400}, {220, 54}, P::kPanel);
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
    message_ = std::string(button ? "Press a controller button for " : "Press a key for ") +
               KeyBindings::ActionName(action);
  }
  ShowBindings();
}

std::string ControlsScene::Offer(int code) {
  if (!listening_) return "Nothing is waiting for a key";
  const std::string refused = bindings_.Bind(action_, code);
  if (refused.empty()) {
    bindings_.Save();
    listening_ = false;
    message_ = KeyBindings::ActionName(action_) + ": " + KeyBindings::CodeName(code);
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
  P::Caption(frameRateButton)
      ->SetText("Frame rate: " + FrameRateCap::Describe(FrameRateCap::Stored()));
  P::Caption(fpsButton)->SetText(std::string("Frames-per-second readout: ") +
                                 (FpsReadout::Shown() ? "on" : "off"));
  P::Caption(bandButton)
      ->SetText(std::string("Choose the difficulty per song: ") +
                (BandChoice::Enabled() ? "on" : "off"));
}
