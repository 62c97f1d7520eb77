// The result screen ("ResultUI"): turns a finished run into experience, levels, the song's best,
// quest progress and ranking entries, shows the score counting up with its badges and the
// run's timing, and offers replay, menu, share, leaderboard and a reward video.
#pragma once

#include <any>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "host/scene/SceneController.hpp"
#include "menus/Scenes.hpp"
#include "progression/RunOutcome.hpp"
#include "song/Types.hpp"
#include "util/MessageBus.hpp"

namespace host {
class Button;
class GameObject;
class Label;
class UISprite;
class Widget;
}  // namespace host

class ConfigSongDataItem;
class HeadphoneWatch;
class PlayerDataModel;
class TessaroGameplayData;
class TimingSummary;

class ResultSceneController : public host::SceneController {
 public:
  // Settings-store keys.
  static constexpr const char* kBadPercentKey = "BADPERCENT";
  static constexpr const char* kAddKey = "Add";
  static constexpr std::int32_t kNameLimit = 13;

  static inline ResultSceneController* Instance = nullptr;

  // State of this showing.
  std::int32_t score = 0;
  std::int32_t star = 0;
  std::int32_t crown = 0;

  // Widgets.
  host::Label* titleLabel = nullptr;
  host::Label* scoreLabel = nullptr;
  host::Label* bestScoreLabel = nullptr;
  host::Widget* newBestBadge = nullptr;
  host::Widget* highScoreBadge = nullptr;
  std::array<host::UISprite*, 3> starIcons{};
  std::array<host::UISprite*, 3> crownIcons{};
  host::Widget* levelRankingPanel = nullptr;
  host::Label* rankCaption = nullptr;
  host::Label* rankLabel = nullptr;
  host::Button* rankButton = nullptr;
  host::UISprite* rankButtonFace = nullptr;
  host::Widget* youBeatPanel = nullptr;
  host::Label* youBeatName = nullptr;
  host::Label* playersGloballyLabel = nullptr;
  host::Widget* buttonsRow = nullptr;
  host::Widget* card = nullptr;
  host::Button* replayButton = nullptr;
  host::Button* homeButton = nullptr;
  host::Button* shareButton = nullptr;
  host::Button* leaderboardButton = nullptr;
  host::Button* videoButton = nullptr;
  TimingSummary* timing = nullptr;

  // What the last showing did (for people reading logs and for tests).
  std::vector<std::int32_t> lastLevelsReached;
  bool lastNewBest = false;
  bool badPopupOpened = false;

  void Awake() override;
  void OnDestroy() override;
  void OnSet(const std::any& data) override;
  void OnShown() override;
  void OnHidden() override;
  void Update() override;
  // Places the card and the buttons for the window: one column below the menu's top bar, or
  // the two side by side in a wide window.
  void LateUpdate() override;

  void CallBackFinishEcfectLevelUp(const RunOutcome& outcome);
  // The run's experience and the diamonds of every level it reaches; the level-up pop-up.
  void SyncUserLevel(const RunOutcome& outcome);
  // The finished run's outcome from the run's counters and the record before it.
  static RunOutcome OutcomeOf(const TessaroGameplayData& data, const ConfigSongDataItem* song,
                              const PlayerDataModel* record, Difficulty band, bool headphones);
  void Replay();
  void Menu();
  void Share();
  void ShowLeaderBoard();
  void ShowVideoReward();
  bool checkChallengeBestScore(std::int32_t scoreValue);
  void getSortGlobally();
  void RefreshLevelRanking();
  void ShowRankingInfo();

  // The label's text while the score counts up (0.5 s wait, then 1 s from 0 to the score).
  std::int32_t ShownScore() const { return shownScore_; }
  // "BEGINNER", "SKILLED" or "MASTER".
  static std::string ChallengeTitle(int mode);
  // A beaten player's name as shown: cut to 13 characters followed by "...".
  static std::string ShortName(const std::string& name);
  // The players-globally line from "SortGlobally"'s answer and the template text.
  static std::string GloballyText(const std::string& templateText, const std::string& answer);

  static host::SceneController* Build(host::GameObject& root);
  static void Register();

 private:
  // Set once Replay or Menu leaves this showing: a second click (a double click) does nothing.
  bool leaving_ = false;
  void RunSequence();
  void BadPlayCheck();
  void ShowStars();
  void Listen(bool on);
  void ShowButtons(bool on);
  Scenes PreviousScene() const;

  MessageHandler shareDone_ = [this](const Message& m) { OnShareDone(m); };
  MessageHandler shareCancel_ = [this](const Message& m) { OnShareCancel(m); };
  MessageHandler loginDone_ = [this](const Message& m) { OnLoginDone(m); };
  MessageHandler rankingSynced_ = [this](const Message& m) { OnRankingSynced(m); };
  void OnShareDone(const Message& m);
  void OnShareCancel(const Message& m);
  void OnLoginDone(const Message& m);
  void OnRankingSynced(const Message& m);

  bool listening_ = false;
  bool challenge_ = false;
  float countClock_ = -1.0f;  // seconds since the count-up was asked for; below 0: none
  std::int32_t shownScore_ = 0;
  float rankAnimationIn_ = -1.0f;
  bool rankAnimation_ = false;
};
