// The result screens' own texts (badges, buttons, timing, quests, level-up) in every language of
// the game, used for keys the downloaded localisation table does not have yet.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

class ResultTexts {
 public:
  // The table: KEY then English, Vietnamese, Japanese, Spainish, Russian.
  static std::string_view Table();
  // Adds the table to the localisation system's built-in texts (logged when refused).
  static void Install();
  // The key's text with each "{name}" replaced by its value.
  static std::string Filled(std::string_view key,
                            std::initializer_list<std::pair<std::string_view, long long>> values);
};
