// The lives pop-up's own texts in every language of the game, used for keys the downloaded
// localisation table does not have yet.
#pragma once

#include <string_view>

class LivesTexts {
 public:
  // The table: KEY then English, Vietnamese, Japanese, Spainish, Russian.
  static std::string_view Table();
  // Adds the table to the localisation system's built-in texts (logged when refused).
  static void Install();
};
