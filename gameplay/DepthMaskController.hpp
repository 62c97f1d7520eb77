// The tutorial's spotlight: dims the board around a guided tile, shows the step's message and a
// blinking tap marker, and accepts the player's tap only once it has been up for a moment.
#pragma once

#include <array>
#include <string>

#include "host/core/Component.hpp"
#include "host/core/Math.hpp"

class BoardLabel;
namespace host {
class SpriteRenderer;
}

class DepthMaskController : public host::Component {
 public:
  host::GameObject* sphare = nullptr;       // the spotlight (the dimmed board with its hole)
  host::GameObject* diem_click1 = nullptr;  // tap marker, blinking
  host::GameObject* diem_click2 = nullptr;  // its ring
  BoardLabel* lblTutorial = nullptr;        // the step's message
  BoardLabel* lblKeyHint = nullptr;         // which key presses the lit tile
  host::GameObject* line = nullptr;         // the hint along the hit line
  host::GameObject* linecenter = nullptr;   // its bright middle under the tile
  bool startAniClick = false;
  host::Vec3 defaultScale{1.0f, 1.0f, 1.0f};
  std::array<std::string, 3> arrMessTuto;
  bool finishAnimation = true;  // the spotlight is ready for the player's tap
  int indexMess = 0;
  float time = 0.0f;  // blink timer

  // Seconds after the spotlight appears before a tap counts; the tap marker's blink period.
  static constexpr float kTapGuardSeconds = 1.5f;
  static constexpr float kBlinkSeconds = 0.5f;
  static constexpr float kEndFadeSeconds = 1.0f;

  // Off (pos and indexNote unused), or on at a world position for guided tile 0, 4 or 8 (other
  // tiles are ignored).
  void SetActive(bool active, host::Vec3 pos, int indexNote);
  // Centres the hole on a world position; `effect` starts the tap marker's blink.
  void ForcusNote(host::Vec3 pos, bool effect);
  // The kind of tile the next stop lights: a long one of `height` board units gets the message
  // about holding and a hole around its whole length; a short one the message about tapping.
  void SetLitTile(bool longTile, float height);
  // The key that presses the lit tile, as the player reads it ("F"); empty for no key hint.
  void SetLaneKey(const std::string& keyName);
  // A lane key other than the lit tile's went down: the hint names the right key.
  void ShowRightKey();
  bool showingRightKey() const { return showingRightKey_; }
  // The message makes way for the closing card, which then fades out over a second.
  void AniForEnd();
  // The closing card's text ("Tutorial complete") is up.
  bool showingComplete() const { return showingComplete_; }
  // Seconds the closing card stays before it fades.
  static constexpr float kCompleteSeconds = 1.5f;
  static float GetScaleByScreen();
  // The tutorial step last shown ("step 1".."step 3"), for the record.
  const std::string& lastStep() const { return lastStep_; }

  void Update() override;

  // Builds the spotlight under the note camera (so it stays on the screen), hidden.
  static DepthMaskController* Build(host::GameObject* cameraObject);

 private:
  void LoadMessages();
  std::array<host::SpriteRenderer*, 4> shade_{};  // above, below, left and right of the hole
  host::SpriteRenderer* frame_ = nullptr;
  host::SpriteRenderer* card_ = nullptr;  // behind the closing text
  std::string laneKey_;
  bool litLong_ = false;
  float litHeight_ = 0.0f;
  bool showingRightKey_ = false;
  bool showingComplete_ = false;
  float completeLeft_ = -1.0f;
  bool messagesLoaded_ = false;
  float guardLeft_ = -1.0f;
  float fadeLeft_ = -1.0f;
  std::string lastStep_;
};
