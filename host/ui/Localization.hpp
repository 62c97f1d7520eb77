// The localisation system: a CSV table "KEY,<language>,<language>,...", the current language,
// key lookup with fallback, and the font that goes with each language.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "host/core/Singleton.hpp"
#include "host/render/FontLibrary.hpp"
#include "host/ui/Event.hpp"

namespace host {

class Localization : public Singleton<Localization> {
 public:
  // Reads a table: first row "KEY" then language names; each further row a key and its texts.
  // Quoted cells may hold commas, quotes ("") and line breaks. Returns an error text (the table
  // in use stays) or empty on success. The current language is kept when the new table has it,
  // otherwise the first language becomes current.
  std::string LoadCSV(std::string_view csv);
  bool loaded() const { return !languages_.empty(); }
  // Built-in texts in the same form, used for keys the loaded table lacks (a table from the
  // content server may be older than the screens). Matched to the current language by name;
  // a language the built-in texts lack falls back to their first one. Each call adds its rows
  // to those of earlier calls (a key given again takes the new texts). Empty, or the reason.
  std::string LoadFallbackCSV(std::string_view csv);

  const std::vector<std::string>& languages() const { return languages_; }
  const std::string& language() const { return language_; }
  // Selects a language by name (exact, else ignoring case). False, logged, when unknown.
  bool SetLanguage(std::string_view name);

  // The text of `key` in the current language; an empty cell falls back to the first language;
  // a missing key answers the key itself and is logged once.
  const std::string& Get(std::string_view key);
  bool Exists(std::string_view key) const;
  // Every text of the current language, the built-in ones included (for checks of the screens).
  std::vector<std::string> CurrentTexts() const;

  // Font to switch the reference font to when this language is selected.
  void SetLanguageFont(std::string_view language, FontId font);

  // Changes on every load and language switch; labels compare it to refresh their text.
  std::uint64_t generation() const { return generation_; }
  Event<const std::string&> onLocalize;

 private:
  void Changed();
  std::vector<std::string> languages_;
  std::string language_;
  std::size_t column_ = 0;
  std::map<std::string, std::vector<std::string>, std::less<>> rows_;
  std::vector<std::string> fallbackLanguages_;
  std::map<std::string, std::vector<std::string>, std::less<>> fallbackRows_;
  std::set<std::string, std::less<>> missing_;
  std::map<std::string, FontId, std::less<>> fonts_;
  std::uint64_t generation_ = 1;
};

namespace ui {
// Splits CSV text into rows of cells (used by the table reader; exposed for tests). A quote
// left open at the end sets `error` when given.
std::vector<std::vector<std::string>> ParseCsv(std::string_view text, std::string* error = nullptr);
}  // namespace ui

}  // namespace host
