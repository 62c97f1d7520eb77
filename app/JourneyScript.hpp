// A written journey played through the running game, one step a line: wait for a scene, click a
// button by its text or its text's localisation key, press keys, type, open a scene by name, take a
// screenshot, check that every shown text comes from the localisation table, check that no text is
// cut, covered or on another. `tiles --script FILE` runs one; the journey tests use it to drive the
// real game from process start with injected input.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "host/core/Component.hpp"
#include "host/ui/TextAudit.hpp"
#include "util/Result.hpp"

class JourneyScript : public host::Component {
 public:
  enum class Verb {
    WaitScene,
    ExpectScene,
    Wait,
    Click,
    Key,
    Type,
    Screenshot,
    Open,
    Quit,
    CheckTexts,   // every shown text is from the localisation table (or the game's data)
    CheckLayout,  // no shown text is too small, cut, on another or under a bar or the banner
  };
  struct Step {
    int line = 0;
    Verb verb = Verb::Wait;
    std::string argument;
    float seconds = 0.0f;  // Wait: how long; WaitScene and Click: how long at most
  };

  // Reads a script: one step a line, `#` starts a comment. The reason names the line.
  static Result<std::vector<Step>> Parse(std::string_view text);
  static Result<std::vector<Step>> Load(const std::filesystem::path& file);

  // Runs the steps from the next frame on; the engine quits after the last one or a failure.
  void Play(std::vector<Step> steps);
  void Update() override;

  bool finished() const { return next_ >= steps_.size() || !failure_.empty(); }
  // Empty while nothing went wrong; else the failed step's line and why.
  const std::string& failure() const { return failure_; }

  // Called once the frames are over: a journey the game left before its last step failed.
  void GameEnded();

  // Screens and pop-ups are found by these names on the scene stack.
  static std::string TopScene();
  // The texts a screen may show: the table's in the current language, and the game's data
  // (song titles and artists, the game's name, each language's own name).
  static host::TextAudit GameTexts();

 private:
  bool RunStep(const Step& step);  // true when the step is done
  void Fail(const Step& step, const std::string& why);
  bool ClickButton(const Step& step);
  void Open(const Step& step);
  void CheckTexts(const Step& step);
  void CheckLayout(const Step& step);

  std::vector<Step> steps_;
  std::size_t next_ = 0;
  float stepSeconds_ = 0.0f;  // game time spent on the current step
  int keyUpFrame_ = -1;       // the key of a Key step goes up on the following frame
  int pendingKey_ = 0;
  bool touching_ = false;  // a Click's finger went down last frame
  std::string failure_;
  bool screenshotAsked_ = false;
  std::string screenshotResult_;
  bool screenshotDone_ = false;
};
