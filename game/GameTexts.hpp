// The game screen's own texts (pause menu, continue offer) in every language of the game, used
// for keys the downloaded localisation table does not have yet.
#pragma once

#include <string>
#include <string_view>

class GameTexts {
 public:
  // The table: KEY then English, Vietnamese, Japanese, Spainish, Russian.
  static std::string_view Table();
  // Adds the table to the localisation system's built-in texts (logged when refused).
  static void Install();
  // The key's text with "{n}" replaced by the number.
  static std::string WithNumber(std::string_view key, long long number);
};
