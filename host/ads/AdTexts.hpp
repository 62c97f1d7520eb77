// The house ads' own texts in every language of the game, used for keys the downloaded
// localisation table does not have yet.
#pragma once

#include <string>
#include <string_view>

namespace host {

class AdTexts {
 public:
  // The table: KEY then English, Vietnamese, Japanese, Spainish, Russian.
  static std::string_view Table();
  // Adds the table to the localisation system's built-in texts (logged when refused).
  static void Install();
  // The key's text with each "{name}" replaced by its text.
  static std::string Filled(std::string_view key, std::string_view name, std::string_view value);
};

}  // namespace host
