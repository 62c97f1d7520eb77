// The audio/visual offset screen: a metronome through the song player, the player taps along
// (lane keys, Space, a controller button or the mouse on the pad) for 16 beats, and the median
// offset with its spread is kept for the current sound output; a slider sets it by hand.
#pragma once

#include <string>

#include "calibration/TapCalibration.hpp"
#include "gameplay/KeyBindings.hpp"
#include "host/scene/SceneController.hpp"

class IAudioPlayer;
class OffsetSlider;
namespace host {
class Button;
class GameObject;
class Label;
class UISprite;
}  // namespace host

class CalibrationScene : public host::SceneController {
 public:
  static constexpr const char* kName = "CalibrationUI";
  static host::SceneController* Build(host::GameObject& root);

  enum class Phase { Idle, Playing, Finished };

  // Starts the metronome from its beginning (and forgets earlier taps).
  void Begin();
  // Stops the metronome; taps so far are dropped.
  void Stop();
  // Keeps the shown offset (found or set by hand) for the current output.
  void SaveOffset();
  // A tap at this time on the game clock's real seconds (negative: now).
  void Tap(double time);

  Phase phase() const { return phase_; }
  const TapCalibration& taps() const { return taps_; }
  // The offset shown (and saved by SaveOffset), milliseconds.
  float shownOffset() const;
  // What the last run found, or why it found nothing (empty before a run ends).
  const std::string& lastError() const { return error_; }
  const CalibrationFinding& lastFinding() const { return finding_; }

  void OnShown() override;
  void OnHidden() override;
  void OnKeyBack() override;
  void Update() override;

  // Widgets (set by Build).
  host::Label* deviceLabel = nullptr;
  host::Label* statusLabel = nullptr;
  host::Label* resultLabel = nullptr;
  host::Label* offsetLabel = nullptr;
  host::UISprite* pulse = nullptr;
  host::GameObject* dots = nullptr;
  OffsetSlider* slider = nullptr;
  host::Button* startButton = nullptr;
  host::Button* saveButton = nullptr;

 private:
  IAudioPlayer* Player();
  void Finish();
  void ShowOffset();
  void ShowBeat(int beat);
  void ReadTaps();

  TapCalibration taps_;
  KeyBindings bindings_;
  Phase phase_ = Phase::Idle;
  CalibrationFinding finding_;
  std::string error_;
  double songSeconds_ = 0.0;
  int shownBeat_ = -1;
  float pulseLeft_ = 0.0f;
  bool measured_ = false;  // the slider holds a measured value, not one set by hand
};

void RegisterCalibrationScenes();
