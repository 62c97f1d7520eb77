// The timing and the keys-and-display screens' own texts in the game's five languages, and the
// filling of their "{name}" places.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

class CalibrationTexts {
 public:
  // The table: KEY then English, Vietnamese, Japanese, Spainish, Russian.
  static std::string_view Table();
  // Hands the table to the localisation system as a fallback (logged when refused).
  static void Install();
  // The text of `key` in the current language with each "{name}" replaced by its value.
  static std::string Get(
      std::string_view key,
      std::initializer_list<std::pair<std::string_view, std::string>> values = {});
};
