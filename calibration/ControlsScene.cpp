// The keys and display screen's layout, key capture and settings.
#include "calibration/ControlsScene.hpp"

#include <iterator>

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

// The action's name in the current language ("Lane 1", "Pause").
std::string ActionLabel(BoundAction action) {
  // Indexed by the action's number, so the order must follow BoundAction: the four lanes, then
  // pause.
  static constexpr const char* kKeys[] = {"cal_lane_1", "cal_lane_2", "cal_lane_3", "cal_lane_4",
                                          "cal_pause"};
  const auto i = static_cast<std::size_t>(action);
  // An action beyond the list falls back to KeyBindings' own name for it, so the array is not read
  // past its end.
  return i < std::size(kKeys) ? T::Get(kKeys[i]) : KeyBindings::ActionName(action);
}

void Keyed(host::Label* label, const char* key) {
  if (label != nullptr) label->SetKey(key);
}
}  // namespace

// Lays out one row per action and the option buttons below. Bindings and option values are not
// filled in here; OnShown does that through ShowBindings and ShowOptions, which need the label and
// button pointers stored here.
host::SceneController* ControlsScene::Build(host::GameObject& root) {
  auto* c = root.AddComponent<ControlsScene>();
  host::GameObject* page = P::Page(root, "");
  if (host::GameObject* title = page->FindChild("Title")) {
    Keyed(title->GetComponent<host::Label>(), "cal_keys");
  }
  auto* help = P::Text(page, "Help", "", {0, 370}, 19, {480, 60});
  help->SetKey("cal_controls_help");
  help->color = P::kDim;
  auto* keyHead = P::Text(page, "KeysHead", "", {15, 320}, 18, {180, 26});
  keyHead->SetKey("cal_keyboard");
  keyHead->color = P::kDim;
  auto* padHead = P::Text(page, "PadHead", "", {170, 320}, 18, {180, 26});
  padHead->SetKey("cal_controller");
  padHead->color = P::kDim;
  for (int i = 0; i < kActions; ++i) {
    const auto action = static_cast<BoundAction>(i);
    // Rows go down in steps of 64: row 0 lies at 270 and row 4 at 14, above the message at -60. A
    // further row would run into it.
    const float y = 270.0f - 64.0f * static_cast<float>(i);
    P::Box(page, "Row", {0, y}, {500, 56}, P::kPanel, 14)->raycastTarget = false;
    auto* label = P::Text(page, "Action", "", {-160, y}, 22, {150, 40});
    // Text keys count lanes from 1, so row 0 uses cal_lane_1 and row 3 cal_lane_4.
    label->SetKey(i < 4 ? "cal_lane_" + std::to_string(i + 1) : std::string("cal_pause"));
    label->align = host::HAlign::Left;
    host::Button* key = P::Pill(page, "Key", "", {15, y}, {140, 44}, {0.28f, 0.31f, 0.45f, 1});
    // The flag tells Listen which column was clicked: false for the keyboard, true for the
    // controller.
    key->onClick.Add([c, action] { c->Listen(action, false); });
    c->keyLabels[static_cast<std::size_t>(i)] = P::Caption(key);
    host::Button* pad = P::Pill(page, "Pad", "", {170, y}, {150, 44}, {0.28f, 0.31f, 0.45f, 1});
    pad->onClick.Add([c, action] { c->Listen(action, true); });
    c->buttonLabels[static_cast<std::size_t>(i)] = P::Caption(pad);
  }
  c->messageLabel = P::Text(page, "Message", "", {0, -60}, 20, {500, 50});
  host::Button* reset = P::Pill(page, "Defaults", "", {0, -115}, {240, 48}, P::kPanel);
  Keyed(P::Caption(reset), "cal_defaults");
  // Also ends any wait for a key, or the next press would change the defaults just restored. The
  // message and its colour are set before ShowBindings draws them.
  reset->onClick.Add([c] {
    c->bindings_.ResetToDefaults();
    c->bindings_.Save();
    c->listening_ = false;
    c->message_ = T::Get("cal_defaults_done");
    c->refused_ = false;
    c->ShowBindings();
  });

  c->frameRateButton = P::Pill(page, "FrameRate", "", {0, -185}, {440, 52}, P::kPanel);
  c->frameRateButton->onClick.Add([c] {
    // The next cap is stored first, because Apply is handed only the engine and not the new value.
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
  Keyed(P::Caption(calibrate), "cal_offset_button");
  calibrate->onClick.Add([] { SceneManager::Instance()->OpenScreen(CalibrationScene::kName); });
  host::Button* back = P::Pill(page, "Back", "", {125, -400}, {220, 54}, P::kPanel);
  Keyed(P::Caption(back), "cal_back");
  back->onClick.Add([c] { c->OnKeyBack(); });
  return c;
}

void ControlsScene::OnShown() {
  ScreenParts::HideMenuBars();
  // Each visit starts from the saved bindings, with no capture left waiting from the last one.
  bindings_ = KeyBindings::Load();
  listening_ = false;
  message_.clear();
  refused_ = false;
  ShowBindings();
  ShowOptions();
}

void ControlsScene::OnKeyBack() {
  if (listening_) return;  // the back key may be the key being bound
  SceneManager::Instance()->OpenScene(Scenes::SettingUI);
}

// Only one place waits at a time: clicking Lane 2's key while Lane 1's is waiting moves the wait
// to Lane 2. Nothing is bound here; Update looks for the press and passes it to Offer.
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
        T::Get(button ? "cal_press_button" : "cal_press_key", {{"action", ActionLabel(action)}});
  }
  ShowBindings();
}

// Tries to bind the code to the waiting action and answers an empty string on success, or the
// reason it was refused. Success saves at once and ends the wait; a refusal leaves the wait open,
// so another key can be tried straight away.
std::string ControlsScene::Offer(int code) {
  if (!listening_) return "Nothing is waiting for a key";
  // Looked up before Bind, while the bindings are still unchanged, so that a refusal can name the
  // action that holds the code.
  const BoundAction holder = bindings_.ActionOf(code);
  const std::string refused = bindings_.Bind(action_, code);
  refused_ = !refused.empty();
  if (refused.empty()) {
    bindings_.Save();
    listening_ = false;
    message_ = ActionLabel(action_) + ": " + KeyBindings::CodeName(code);
  } else if (holder != BoundAction::Count && holder != action_) {
    message_ = T::Get("cal_bound_to",
                      {{"key", KeyBindings::CodeName(code)}, {"action", ActionLabel(holder)}});
  } else {
    message_ = T::Get("cal_unreadable");
  }
  ShowBindings();
  return refused;
}

void ControlsScene::Update() {
  if (!listening_) return;
  // Keyboard codes lie below kGamepadBase and controller buttons from it upwards, so a key cannot
  // land in the controller column or the other way round. Code 0 is left out.
  const int from = listenButton_ ? host::Input::kGamepadBase : 1;
  const int to = listenButton_ ? host::Input::kGamepadBase + host::Input::kGamepadButtons
                               : host::Input::kGamepadBase;
  for (int code = from; code < to; ++code) {
    if (host::Input::GetKeyDownByScancode(code)) {
      // One press per frame is enough: with two keys down at once the lower code wins, and the
      // loop stops because Offer may have ended the wait.
      Offer(code);
      return;
    }
  }
}

// Redraws each row from bindings_ and the waiting state, so callers change those fields first and
// then call this. At most one place shows the waiting mark instead of its bound name.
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
  messageLabel->color = refused_ ? P::kWarn : P::kInk;
}

void ControlsScene::ShowOptions() {
  // A stored cap of 0 means no limit. Otherwise the text is built in two steps: 60 becomes "60 a
  // second", which then fills "Frame rate: {v}".
  const int cap = FrameRateCap::Stored();
  const std::string rate =
      cap == 0 ? T::Get("cal_uncapped") : T::Get("cal_per_second", {{"n", std::to_string(cap)}});
  P::Caption(frameRateButton)->SetText(T::Get("cal_frame_rate", {{"v", rate}}));
  // The state's word is itself translated before it goes into the caption.
  P::Caption(fpsButton)->SetText(
      T::Get("cal_fps", {{"v", T::Get(FpsReadout::Shown() ? "cal_on" : "cal_off")}}));
  P::Caption(bandButton)
      ->SetText(T::Get("cal_band", {{"v", T::Get(BandChoice::Enabled() ? "cal_on" : "cal_off")}}));
}
