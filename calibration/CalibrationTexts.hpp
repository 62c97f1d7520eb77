// Built-in texts of the offset and the keys and display screens.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

class CalibrationTexts {
 public:
  static std::string_view Table();
  // Adds the table under the loaded one (a key the loaded table has keeps its texts).
  static void Install();
  // The text of `key` in the player's language.
  static std::string Get(std::string_view key);
  // The text of `key` with each "{name}" replaced by its value.
  static std::string Format(std::string_view key,
                            std::initializer_list<std::pair<std::string_view, std::string>> values);
};
