// Tells whether a text on screen is made of the localisation table's texts: the table's texts
// (and the fixed parts of its "{n}" patterns) and the game's data (song titles, names) are taken
// out, longest first; what is left must hold no letter of any script.
#pragma once

#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace host {

class TextAudit {
 public:
  // `texts`: every text of the current language; `data`: titles, artists and names shown as
  // they are.
  TextAudit(const std::vector<std::string>& texts, const std::vector<std::string>& data);
  // True when the text is made only of table texts, data, digits, spaces and signs.
  bool FromTable(std::string_view shown) const;
  // True for a letter of a script (Latin, Vietnamese, Cyrillic, Greek, kana, CJK, Hangul).
  static bool IsLetter(char32_t c);

 private:
  std::vector<std::string> pieces_;  // longest first
  std::set<std::string> exact_;      // the data items, each a whole text
};

}  // namespace host
