// The menus' own texts in every language of the game, used for keys the downloaded
// localisation table does not have yet.
#pragma once

#include <string_view>

class MenuTexts {
 public:
  // The table: KEY then English, Vietnamese, Japanese, Spainish, Russian.
  static std::string_view Table();
  // Hands the table to the localisation system as its fallback (logged when refused).
  static void Install();
};
