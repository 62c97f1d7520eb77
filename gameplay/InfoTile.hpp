// The panel shown before the first press: song title and best score, or the challenge bests.
#pragma once

#include <string>

#include "host/core/Component.hpp"

class BoardLabel;

class InfoTile : public host::Component {
 public:
  BoardLabel* lbSongTitle = nullptr;
  BoardLabel* lbHighScore = nullptr;
  BoardLabel* lbWorldScore = nullptr;
  BoardLabel* lbYourScore = nullptr;

  void SetSongInfo(const std::string& title, int score);
  void SetScoreInfo();
};
