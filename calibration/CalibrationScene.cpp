// The calibration screen's layout, its metronome run and the stored offset.
#include "calibration/CalibrationScene.hpp"

#include <cmath>
#include <cstdio>

#include "audio/NativeAudioPlayer.hpp"
#include "calibration/CalibrationTexts.hpp"
#include "calibration/ClickTrack.hpp"
#include "calibration/ControlsScene.hpp"
#include "calibration/OffsetSlider.hpp"
#include "calibration/ScreenParts.hpp"
#include "calibration/TapPad.hpp"
#include "gameplay/KeyBindings.hpp"
#include "gameplay/PlayOffset.hpp"
#include "host/core/Engine.hpp"
#include "host/core/GameObject.hpp"
#include "host/core/Log.hpp"
#include "host/input/Input.hpp"
#include "host/scene/SceneStack.hpp"
#include "host/ui/Button.hpp"
#include "host/ui/Label.hpp"
#include "host/ui/UISprite.hpp"
#include "menus/SceneManager.hpp"

namespace {

using host::Vec2;
using P = ScreenParts;

// How long the beat's flash lasts.
constexpr float kPulseSeconds = 0.15f;
// The run ends this long after the last click.
constexpr double kAfterLastClick = 0.6;

using T = CalibrationTexts;

// "+12 ms" in the current language's unit.
std::string SignedMs(float ms) {
  // "%+.0f" rounds to whole milliseconds and prints a sign even above zero, so 12.4 gives "+12"
  // and -7.6 gives "-8". snprintf stops at the array's end, so an overlong number is cut and not
  // written past it.
  char number[32];
  std::snprintf(number, sizeof number, "%+.0f", static_cast<double>(ms));
  return T::Get("cal_ms", {{"n", number}});
}

// The unsigned partner of SignedMs, used for spreads: 7.6 becomes "8" with no plus sign.
std::string Ms(float ms) {
  return T::Get("cal_ms", {{"n", std::to_string(static_cast<int>(std::lround(ms)))}});
}

// Shows a key's text on the child `name` of `parent`.
void Keyed(host::GameObject* parent, const char* name, const char* key) {
  // A missing child or one without a Label is passed over silently, so a wrong name shows up only
  // as an untranslated or empty text.
  if (host::GameObject* child = parent->FindChild(name)) {
    if (auto* label = child->GetComponent<host::Label>()) label->SetKey(key);
  }
}

}  // namespace

// Creates the widgets and wires their callbacks. The callbacks capture the raw pointer `c`, so the
// component must live as long as the widgets that hold them. Fixed captions get a text key here;
// those that carry values or depend on the phase stay empty until OnShown and the Show methods
// fill them.
host::SceneController* CalibrationScene::Build(host::GameObject& root) {
  auto* c = root.AddComponent<CalibrationScene>();
  host::GameObject* page = P::Page(root, "");
  Keyed(page, "Title", "cal_title");
  c->deviceLabel = P::Text(page, "Device", "", {0, 385}, 18, {500, 28});
  c->deviceLabel->color = P::kDim;
  auto* help = P::Text(page, "Help", "", {0, 320}, 20, {480, 90});
  help->SetKey("cal_help");
  help->color = P::kInk;

  // The beats: four of the count-in, sixteen to tap.
  c->dots = root.world().CreateObject("Beats", page);
  // This object is made directly in the world and not through ScreenParts, so the page's layer is
  // copied by hand.
  c->dots->layer = page->layer;
  c->dots->localPosition = {0, 235, 0};
  const MetronomeShape& shape = c->taps_.shape();
  for (int i = 0; i < shape.Clicks(); ++i) {
    // Twenty dots run from -228 to -228 + 24 * 19 = 228, which centres the row. Another number of
    // clicks needs a new start or spacing.
    const float x = -228.0f + 24.0f * static_cast<float>(i);
    host::UISprite* dot = P::Box(c->dots, "Beat", {x, 0}, {16, 16}, P::kPanel, 8);
    // The corner radius of 8 is half the dot's size, which makes it round; ShowBeat passes the
    // same radius when it recolours the dot.
    dot->raycastTarget = false;
  }

  // The pad: its flash shows each click.
  auto* pad = P::Box(page, "TapPad", {0, 60}, {420, 280}, P::kPanel, 28);
  pad->gameObject().AddComponent<TapPad>()->onTap = [c](double time) { c->Tap(time); };
  c->pulse = P::Box(&pad->gameObject(), "Pulse", {0, 20}, {150, 150}, P::kAccent, 75);
  // The flash lies on top of the pad, so it must not take the pointer, or presses on the pad's
  // middle would not reach TapPad.
  c->pulse->raycastTarget = false;
  // The resting brightness, the same 0.15 that Update fades back to.
  c->pulse->SetAlpha(0.15f);
  c->statusLabel = P::Text(&pad->gameObject(), "Status", "", {0, -100}, 22, {400, 36});

  c->resultLabel = P::Text(page, "Result", "", {0, -115}, 22, {500, 60});

  // The manual offset.
  c->offsetLabel = P::Text(page, "Offset", "", {0, -175}, 26, {500, 36});
  auto* bar = host::ui::Create<host::ProgressBar>(page, "OffsetBar");
  bar->size = {400, 22};
  bar->cornerRadius = 11;
  bar->raycastTarget = true;
  bar->gameObject().localPosition = {0, -215, 0};
  c->slider = bar->gameObject().AddComponent<OffsetSlider>();
  c->slider->bar = bar;
  // A value moved by hand no longer matches the last run's spread, so the measured mark is dropped
  // and SaveOffset will not store that spread with it.
  c->slider->onChanged.Add([c](float) {
    c->measured_ = false;
    c->ShowOffset();
  });
  auto* early = P::Text(page, "Early", "-200", {-230, -215}, 16, {60, 24});
  early->color = P::kDim;
  auto* late = P::Text(page, "Late", "+200", {230, -215}, 16, {60, 24});
  late->color = P::kDim;
  struct Step {
    const char* name;
    const char* caption;
    float ms;
    float x;
  };
  for (const Step& s :
       {Step{"Minus10", "-10", -10.0f, -150.0f}, Step{"Minus1", "-1", -1.0f, -50.0f},
        Step{"Plus1", "+1", 1.0f, 50.0f}, Step{"Plus10", "+10", 10.0f, 150.0f}}) {
    host::Button* b = P::Pill(page, s.name, s.caption, {s.x, -265}, {80, 44}, P::kPanel);
    // A copy for the callback, which outlives the loop's `s`.
    const float ms = s.ms;
    b->onClick.Add([c, ms] {
      // The step is added to the slider's present value: from 12, "-10" asks for 2. The handler
      // then clears the mark and redraws the text itself, without counting on Set to raise
      // onChanged.
      c->slider->Set(c->slider->value() + ms);
      c->measured_ = false;
      c->ShowOffset();
    });
  }

  c->startButton = P::Pill(page, "Start", "", {-125, -345}, {220, 60});
  // One button serves both ways: it stops a run that is playing and starts a new one from Idle or
  // Finished.
  c->startButton->onClick.Add([c] {
    if (c->phase_ == Phase::Playing) {
      c->Stop();
    } else {
      c->Begin();
    }
  });
  c->saveButton = P::Pill(page, "Save", "", {125, -345}, {220, 60}, {0.25f, 0.7f, 0.45f, 1});
  P::Caption(c->saveButton)->SetKey("cal_save");
  c->saveButton->onClick.Add([c] { c->SaveOffset(); });
  host::Button* keys = P::Pill(page, "Controls", "", {-125, -420}, {220, 54}, P::kPanel);
  P::Caption(keys)->SetKey("cal_keys");
  keys->onClick.Add([] { SceneManager::Instance()->OpenScreen(ControlsScene::kName); });
  host::Button* back = P::Pill(page, "Back", "", {125, -420}, {220, 54}, P::kPanel);
  P::Caption(back)->SetKey("cal_back");
  back->onClick.Add([c] { c->OnKeyBack(); });
  return c;
}

// May answer null, so callers check the result before using it.
IAudioPlayer* CalibrationScene::Player() {
  return NativeAudioPlayer::Instance();
}

void CalibrationScene::OnShown() {
  ScreenParts::HideMenuBars();
  bindings_ = KeyBindings::Load();
  // With no sound device the song player plays silently: the driver's default name would
  // claim a device the player does not hear.
  NativeAudioPlayer* player = NativeAudioPlayer::Instance();
  // A null player counts as heard, so the device's name is still shown then.
  const bool heard = player == nullptr || player->HeardOnADevice();
  deviceLabel->SetText(heard ? T::Get("cal_device", {{"name", PlayOffset::OutputDevice()}})
                             : T::Get("cal_device_none"));
  slider->Set(PlayOffset::Milliseconds());
  // The stored offset may once have been measured, but this visit has no finding behind it: saving
  // now passes -1 as the spread until a run succeeds.
  measured_ = false;
  phase_ = Phase::Idle;
  error_.clear();
  const float spread = PlayOffset::SpreadMilliseconds();
  // A negative spread means that none is stored, the same -1 that SaveOffset writes for an offset
  // set by hand.
  resultLabel->SetText(spread >= 0.0f ? T::Get("cal_spread", {{"ms", Ms(spread)}}) : "");
  statusLabel->SetText(T::Get("cal_press_start"));
  P::Caption(startButton)->SetText(T::Get("cal_start"));
  ShowBeat(-1);
  ShowOffset();
}

void CalibrationScene::OnHidden() {
  if (phase_ == Phase::Playing) Stop();
}

void CalibrationScene::OnKeyBack() {
  // The settings screen is where this one is opened from.
  SceneManager::Instance()->OpenScene(Scenes::SettingUI);
}

// Prepares everything that can fail first and changes the run's state only afterwards. On failure
// the phase and earlier taps stay as they were, the player sees a general message, and the exact
// reason goes to the log and lastError.
void CalibrationScene::Begin() {
  const Result<std::filesystem::path> track = ClickTrack::Ensure(taps_.shape());
  IAudioPlayer* player = Player();
  error_.clear();
  if (!track) {
    error_ = track.Error();
  } else if (player == nullptr || !player->LoadMusicFile(track->string())) {
    error_ = "The song player could not play the metronome";
  }
  if (!error_.empty()) {
    host::Log::Error(error_);
    resultLabel->SetText(T::Get("cal_no_player"));
    resultLabel->color = P::kWarn;
    return;
  }
  // Taps and the shown beat are cleared before playback starts, so nothing from an earlier run
  // reaches Find, and beat 0 counts as new in Update.
  taps_.Reset();
  songSeconds_ = 0.0;
  shownBeat_ = -1;
  // Looping would send the position back to the start, while Update needs it to move on past the
  // last click.
  player->SetMusicLoop(false);
  player->PlayAtPosition(0, 1.0f, 1.0f);
  phase_ = Phase::Playing;
  statusLabel->SetText(T::Get("cal_listen"));
  resultLabel->SetText("");
  P::Caption(startButton)->SetText(T::Get("cal_stop"));
  ShowBeat(-1);
}

// Abandons a run: unlike Finish, it never calls Find, and it leaves the slider and the last
// finding alone.
void CalibrationScene::Stop() {
  if (IAudioPlayer* player = Player()) player->SetPlayPause(false);
  phase_ = Phase::Idle;
  taps_.Reset();
  statusLabel->SetText(T::Get("cal_press_start"));
  P::Caption(startButton)->SetText(T::Get("cal_start"));
  ShowBeat(-1);
}

void CalibrationScene::Tap(double time) {
  // The pad reports presses at any time, so those outside a run are dropped here.
  if (phase_ != Phase::Playing) return;
  IAudioPlayer* player = Player();
  if (player == nullptr) return;
  // The song's place at the tap: where it is now, less the time since the tap.
  const double now = host::Engine::Get().clock().realtimeSinceStartup();
  const double position = player->GetCurrentPlayedPositionMs() / 1000.0;
  // A frame can notice a press late, and the age takes that delay out again. With the song at
  // 5.000 s, the clock at 100.020 and the press at 100.005, the age is 0.015 and the tap lands at
  // 4.985. A negative time or one ahead of the clock counts as now.
  const double age = time >= 0.0 && time <= now ? now - time : 0.0;
  taps_.AddTap(position - age);
}

// Uses the bindings loaded by the last OnShown and hands Tap the moment each key went down, not
// the moment of this frame.
void CalibrationScene::ReadTaps() {
  const KeyBindings& bindings = bindings_;
  for (int lane = 0; lane < 4; ++lane) {
    for (const int code : {bindings.keys[static_cast<std::size_t>(lane)],
                           bindings.buttons[static_cast<std::size_t>(lane)]}) {
      if (host::Input::GetKeyDownByScancode(code)) Tap(host::Input::GetKeyDownTime(code));
    }
  }
  for (const host::Key key : {host::Key::Space, host::Key::Return}) {
    const int code = static_cast<int>(key);
    if (host::Input::GetKeyDownByScancode(code)) Tap(host::Input::GetKeyDownTime(code));
  }
}

void CalibrationScene::Update() {
  // The fade comes before the phase check, so a flash still dies away after the run has stopped or
  // finished.
  if (pulseLeft_ > 0.0f && pulse != nullptr) {
    pulseLeft_ -= host::Time::unscaledDeltaTime();
    // Alpha falls from 1 to 0.15: with 0.075 s left it is 0.15 + 0.85 * 0.5 = 0.575. The max holds
    // it at 0.15 when the last frame takes the time below zero.
    pulse->SetAlpha(0.15f + 0.85f * std::max(0.0f, pulseLeft_ / kPulseSeconds));
  }
  if (phase_ != Phase::Playing) return;
  IAudioPlayer* player = Player();
  if (player == nullptr) return;
  // Taps are read before the check for the end, so one made in the closing frame still counts in
  // Find.
  ReadTaps();
  songSeconds_ = player->GetCurrentPlayedPositionMs() / 1000.0;
  const MetronomeShape& shape = taps_.shape();
  // With a first click at 1.0 s and beats of 0.5 s, 2.3 s gives 2.6 and so beat 2. The floor
  // matters before the first click: 0.8 s gives -0.4, which becomes -1, where a bare cast would
  // give beat 0 too early.
  const int beat =
      static_cast<int>(std::floor((songSeconds_ - shape.firstClick) / shape.beatSeconds));
  // Acts once per beat, and ignores the time before the first click and after the last. If a slow
  // frame skips a beat, ShowBeat still lights the dots up to the present one.
  if (beat != shownBeat_ && beat >= 0 && beat < shape.Clicks()) {
    shownBeat_ = beat;
    pulseLeft_ = kPulseSeconds;
    ShowBeat(beat);
    // The count-in runs down: with four clicks, beat 0 shows 4 and beat 3 shows 1. After that the
    // number of counted taps is refreshed on each beat, not on each tap.
    statusLabel->SetText(beat < shape.countIn
                             ? T::Get("cal_listen_n", {{"n", std::to_string(shape.countIn - beat)}})
                             : T::Get("cal_tap_along", {{"a", std::to_string(taps_.CountedTaps())},
                                                        {"b", std::to_string(shape.beats)}}));
  }
  // The 0.6 s wait leaves room for a late last tap and must stay shorter than ClickTrack's
  // one-second tail, so that the position can reach it before the file ends.
  if (songSeconds_ >= shape.ClickTime(shape.Clicks() - 1) + kAfterLastClick) Finish();
}

void CalibrationScene::Finish() {
  if (IAudioPlayer* player = Player()) player->SetPlayPause(false);
  phase_ = Phase::Finished;
  P::Caption(startButton)->SetText(T::Get("cal_again"));
  // Without a finding the slider and the measured mark keep their earlier values; only the texts
  // change. The count of usable taps tells the two messages apart: too few, or enough but too
  // uneven.
  const Result<CalibrationFinding> found = taps_.Find();
  if (!found) {
    error_ = found.Error();
    statusLabel->SetText(T::Get("cal_no_offset"));
    const int counted = taps_.CountedTaps();
    resultLabel->SetText(
        counted < TapCalibration::kMinimumTaps
            ? T::Get("cal_too_few", {{"a", std::to_string(counted)},
                                     {"b", std::to_string(TapCalibration::kMinimumTaps)}})
            : T::Get("cal_uneven"));
    resultLabel->color = P::kWarn;
    return;
  }
  finding_ = *found;
  measured_ = true;
  // This needs Set not to raise onChanged: the handler there would clear measured_ again, and the
  // spread would be lost on saving.
  slider->Set(finding_.offsetMs);
  statusLabel->SetText(T::Get("cal_done"));
  resultLabel->SetText(T::Get("cal_median", {{"m", SignedMs(finding_.offsetMs)},
                                             {"s", Ms(finding_.spreadMs)},
                                             {"n", std::to_string(finding_.taps)}}));
  resultLabel->color = P::kInk;
  ShowOffset();
}

float CalibrationScene::shownOffset() const {
  // Answers 0 before Build has set the slider.
  return slider != nullptr ? slider->value() : 0.0f;
}

void CalibrationScene::SaveOffset() {
  // The spread goes along only while the slider still holds the measured value; -1 marks an offset
  // without one.
  PlayOffset::Store(shownOffset(), measured_ ? finding_.spreadMs : -1.0f);
  statusLabel->SetText(T::Get("cal_saved"));
}

void CalibrationScene::ShowOffset() {
  const float ms = shownOffset();
  std::string text = T::Get("cal_offset", {{"ms", SignedMs(ms)}});
  // The sign picks the hint: 12 reads "Offset +12 ms (presses count later)", a negative value gets
  // the earlier hint, and exactly 0 gets none.
  if (ms > 0.0f) text += " " + T::Get("cal_later");
  if (ms < 0.0f) text += " " + T::Get("cal_earlier");
  offsetLabel->SetText(text);
}

// Recolours the whole row each time, so it can go forwards or back; -1 clears it. With a count-in
// of 4 and beat 5, dots 0 to 3 turn dim, 4 and 5 take the accent colour and the rest stay
// panel-coloured.
void CalibrationScene::ShowBeat(int beat) {
  if (dots == nullptr) return;
  const MetronomeShape& shape = taps_.shape();
  int i = 0;
  for (host::GameObject* child : dots->children()) {
    auto* dot = child->GetComponent<host::UISprite>();
    if (dot == nullptr) continue;
    host::Color color = P::kPanel;
    if (i <= beat) color = i < shape.countIn ? P::kDim : P::kAccent;
    dot->SetRounded(color, 8);
    ++i;
  }
}

void RegisterCalibrationScenes() {
  // The texts go in before the screens are registered, so their keys can be found by the time
  // either is built.
  CalibrationTexts::Install();
  auto& stack = host::SceneStack::Instance();
  stack.Register(CalibrationScene::kName, host::SceneKind::Screen, CalibrationScene::Build);
  stack.Register(ControlsScene::kName, host::SceneKind::Screen, ControlsScene::Build);
}
