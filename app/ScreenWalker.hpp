// Walks the running game's screens and pop-ups from a new player's first start (the splash, the
// welcome screen, the tutorial): presses every button it can reach and the keys a player tries
// (within bounds), spends the player's lives, checks that each press does something, that Escape
// never leaves the player stuck and that every text shown is the table's or data, and writes the
// map of which button leads where.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "host/core/Component.hpp"
#include "host/core/Log.hpp"
#include "host/core/Routine.hpp"

namespace host {
class GameObject;
}

class ScreenWalker : public host::Component {
 public:
  struct Limits {
    int maxDepth = 8;            // pop-ups and screens opened one from another
    int maxPresses = 700;        // over the whole walk
    int maxPerScene = 45;        // buttons pressed on one screen or pop-up
    int maxPerRowKind = 2;       // rows of a list that share one shape
    float settleSeconds = 0.7f;  // game time a press gets to show its effect
  };
  // One press and what followed it.
  struct Edge {
    std::string scene;
    std::string button;   // the path of the button under its scene, then its caption
    std::string outcome;  // "screen", "pop-up", "closed", "setting", "event", "request", ...
    std::string leadsTo;  // the scene on top afterwards
  };

  // Walks from the next frame on and writes the map to `mapFile`; the engine quits at the end.
  void Walk(std::filesystem::path mapFile, Limits limits);
  void Start() override;

  bool finished() const { return finished_; }
  // Each names the scene, the button or key, and what went wrong.
  const std::vector<std::string>& failures() const { return failures_; }
  // Called once the frames are over: a walk the game left before its end failed.
  void GameEnded();

 private:
  struct Target {
    host::GameObject* object = nullptr;
    std::string key;      // path under the scene root, made unique with #n
    std::string caption;  // the first text on it, else its name
  };
  struct Snapshot {
    std::string top;
    std::string screen;
    int popups = 0;
    std::string settings;
    std::int64_t events = 0;
    int requests = 0;
    int urls = 0;
    int quits = 0;
    std::uint64_t look = 0;  // a hash of what is shown
  };
  using Path = std::vector<std::pair<std::string, std::string>>;  // (scene, button key)

  host::Routine Run();
  host::Routine FirstStart();
  host::Routine LeaveToMenu();
  host::Routine GoHome();
  host::Routine WalkShownOnce(std::string popup);
  host::Routine SpendLives();
  host::Routine Explore(Path path, int depth);
  host::Routine PressTarget(Path path, int depth, std::string scene, Target next);
  host::Routine PressAndFollow(Path path, int depth, std::string scene, int key, std::string step);
  host::Routine Follow(Path path, int depth, std::string scene, std::string step,
                       std::string outcome, std::string top);
  host::Routine Tap(host::GameObject* object);
  host::Routine PressKey(int key);
  host::Routine Settle();
  host::Routine WaitRun(std::string scene);
  host::Routine CloseInterstitial();
  host::Routine GoTo(const Path& path, std::string scene);
  host::Routine CheckBack(Path path, std::string from, std::string to, int depth);

  std::vector<Target> Targets(const std::string& scene) const;
  Snapshot Take() const;
  std::string Outcome(const Snapshot& before, const Snapshot& after) const;
  void CheckTexts(const std::string& scene);
  void CheckLog(const std::string& scene, const std::string& what);
  void Failure(const std::string& scene, const std::string& what, const std::string& why);
  void Finish();

  std::filesystem::path mapFile_;
  Limits limits_;
  std::unique_ptr<host::LogCapture> log_;
  std::size_t logSeen_ = 0;
  std::string root_;
  std::set<std::string> visited_;
  std::set<std::string> pressed_;        // scene + key
  std::map<std::string, int> rowKinds_;  // scene + key without #n: presses
  std::vector<Edge> edges_;
  std::vector<std::string> failures_;
  std::set<std::string> literalTexts_;  // scene: text shown without a localisation key
  std::set<std::string> underBars_;     // scene: button drawn under a bar or the banner
  std::set<std::string> shownOnce_;     // scene: a button its one showing left unpressed
  std::set<std::string> offline_;       // scene: a request failure logged with no server set
  bool serverSet_ = false;
  std::string goToStop_;  // where the last way back stopped short
  int presses_ = 0;
  int urlsOpened_ = 0;
  double startSeconds_ = 0.0;
  bool finished_ = false;
};
