// One challenge row: its mode, the challenge song's type, the world and own best labels, the
// play button and the button to the mode's daily leaderboard.
#pragma once

#include <string>

#include "gameplay/Types.hpp"
#include "host/core/Component.hpp"
#include "host/core/Math.hpp"
#include "menus/Scenes.hpp"

namespace host {
class Label;
class UISprite;
}  // namespace host

class ChallengeItemView : public host::Component {
 public:
  static constexpr host::Color kNormal{1.0f, 1.0f, 1.0f, 1.0f};
  static constexpr host::Color kClaimed{0.843f, 0.843f, 0.843f, 1.0f};

  BtnFunc itemMode = BtnFunc::Challenge_begginer;
  std::string typeSong;
  Scenes popupScene = Scenes::DailyLeaderBoard;
  host::Label* worldBest = nullptr;
  host::Label* youBest = nullptr;
  host::UISprite* background = nullptr;

  // The row's mode text, which is also its object name.
  const std::string& Name() const;
  // "0" shows the localised "no score yet" (key "133") / "play to set your best" (key "135").
  void SetWordBestScore(const std::string& text);
  void SetYouBestScore(const std::string& text);
  // Starts the challenge run when lives allow: counts the mode's players, sets the mode and
  // the current song and opens the game; otherwise offers lives.
  void OnChallengeButtonClicked();
  void OpenSpecifiedPopup();
  void OpenDailyLeaderBoard();
};
