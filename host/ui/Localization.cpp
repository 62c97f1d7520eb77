// CSV localisation table and lookups.
#include "host/ui/Localization.hpp"

#include <algorithm>
#include <cctype>

#include "host/core/Log.hpp"

namespace host {
namespace {

// Parses comma-separated tables and looks texts up by key in the current language. LoadCSV
// replaces the main table, while LoadFallbackCSV merges into a second one that Get consults when
// the main table has no text for a key. LoadCSV and SetLanguage keep `column_` and `language_` in
// step, then call Changed, which raises the generation, applies the language's font if one is set
// and fires onLocalize. Labels compare that generation to notice that their text is stale.
bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}

std::string Trimmed(std::string s) {
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.pop_back();
  std::size_t i = 0;
  while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
  return s.substr(i);
}

}  // namespace

// Reads character by character; `quoted` decides whether commas and line ends are text or
// separators. The line a,"x, ""y""" gives two cells: a and x, "y". Rows may differ in length but
// have at least one cell. An unclosed quote sets `error`, and the rows read are still returned.
std::vector<std::vector<std::string>> ui::ParseCsv(std::string_view text, std::string* error) {
  std::vector<std::vector<std::string>> rows;
  // Skips a UTF-8 byte order mark, which would otherwise stick to the first header cell and make
  // LoadCSV miss the KEY column.
  if (text.size() >= 3 && text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  std::vector<std::string> row;
  std::string cell;
  bool quoted = false;
  bool any = false;  // the row has content (skips blank lines)
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (quoted) {
      if (c == '"') {
        if (i + 1 < text.size() && text[i + 1] == '"') {
          cell += '"';
          ++i;
        } else {
          quoted = false;
        }
      } else {
        cell += c;
      }
      continue;
    }
    if (c == '"') {
      quoted = true;
      // Set even if nothing stands between the quotes, so a line holding just "" still makes a row
      // with one empty cell.
      any = true;
    } else if (c == ',') {
      row.push_back(std::move(cell));
      cell.clear();
      any = true;
    } else if (c == '\n' || c == '\r') {
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      if (any || !cell.empty()) {
        row.push_back(std::move(cell));
        rows.push_back(std::move(row));
      }
      // `row` and `cell` may have been moved from, which leaves their contents unspecified, so
      // both are cleared before reuse.
      row.clear();
      cell.clear();
      any = false;
    } else {
      cell += c;
      any = true;
    }
  }
  // The last row may end without a line break.
  if (any || !cell.empty()) {
    row.push_back(std::move(cell));
    rows.push_back(std::move(row));
  }
  if (quoted && error != nullptr) *error = "a quoted cell is not closed";
  return rows;
}

// Builds the new table aside and installs it after the last check, so a failed load leaves the
// table and language in use untouched. Returns an empty string on success, otherwise the message.
std::string Localization::LoadCSV(std::string_view csv) {
  std::string error;
  auto rows = ui::ParseCsv(csv, &error);
  if (!error.empty()) return "the localisation table is broken: " + error;
  if (rows.empty()) return "the localisation table is empty";
  auto& header = rows.front();
  if (header.empty() || !EqualsIgnoreCase(Trimmed(header.front()), "KEY")) {
    return "the localisation table does not start with a KEY column";
  }
  std::vector<std::string> languages;
  // Nameless columns are dropped at the end only; one in the middle keeps its place, so cell
  // positions still match the languages.
  for (std::size_t i = 1; i < header.size(); ++i) languages.push_back(Trimmed(header[i]));
  while (!languages.empty() && languages.back().empty()) languages.pop_back();
  if (languages.empty()) return "the localisation table names no language";

  std::map<std::string, std::vector<std::string>, std::less<>> table;
  for (std::size_t r = 1; r < rows.size(); ++r) {
    auto& row = rows[r];
    std::string key = Trimmed(row.front());
    if (key.empty()) continue;
    row.erase(row.begin());
    // Gives each row exactly one cell per language: with three languages a single text is followed
    // by two empty cells, and surplus cells are cut.
    row.resize(languages.size());
    table[std::move(key)] = std::move(row);  // a repeated key: the later row wins
  }
  // The current language survives a reload if the new table has the same name, in whichever
  // column; otherwise the first language takes over.
  const std::string previous = language_;
  languages_ = std::move(languages);
  rows_ = std::move(table);
  missing_.clear();
  column_ = 0;
  language_ = languages_.front();
  for (std::size_t i = 0; i < languages_.size(); ++i) {
    if (languages_[i] == previous) {
      column_ = i;
      language_ = previous;
    }
  }
  Changed();
  return {};
}

std::string Localization::LoadFallbackCSV(std::string_view csv) {
  // Read through a scratch table, so the table in use and the current language stay.
  Localization scratch;
  if (std::string error = scratch.LoadCSV(csv); !error.empty()) return error;
  // Each library brings its own texts: they join those loaded before, column by language name.
  std::vector<std::size_t> column(scratch.languages_.size());
  // If English and Japanese are known and the new table has Japanese and Russian, `column` becomes
  // 1, 2 and Russian is appended as the third language.
  for (std::size_t i = 0; i < scratch.languages_.size(); ++i) {
    std::size_t j = 0;
    while (j < fallbackLanguages_.size() &&
           !EqualsIgnoreCase(fallbackLanguages_[j], scratch.languages_[i])) {
      ++j;
    }
    if (j == fallbackLanguages_.size()) fallbackLanguages_.push_back(scratch.languages_[i]);
    column[i] = j;
  }
  for (auto& [key, cells] : scratch.rows_) {
    // Rows from earlier loads are not widened when a language is added, so readers must check the
    // index against the row's own size.
    std::vector<std::string> row(fallbackLanguages_.size());
    for (std::size_t i = 0; i < cells.size() && i < column.size(); ++i) {
      row[column[i]] = std::move(cells[i]);
    }
    fallbackRows_[key] = std::move(row);  // a repeated key: the later table wins
  }
  missing_.clear();
  // Raises the generation without calling Changed: labels look their keys up again, but onLocalize
  // stays silent because the language is the same.
  ++generation_;
  return {};
}

// An exact match anywhere in the list beats one that differs in case. An unknown name changes
// nothing and returns false.
bool Localization::SetLanguage(std::string_view name) {
  std::size_t found = languages_.size();
  for (std::size_t i = 0; i < languages_.size() && found == languages_.size(); ++i) {
    if (languages_[i] == name) found = i;
  }
  for (std::size_t i = 0; i < languages_.size() && found == languages_.size(); ++i) {
    if (EqualsIgnoreCase(languages_[i], name)) found = i;
  }
  if (found == languages_.size()) {
    Log::Warning("Localization has no language " + std::string(name));
    return false;
  }
  column_ = found;
  language_ = languages_[found];
  Changed();
  return true;
}

void Localization::Changed() {
  // Raised before the listeners run, so a label they read already gives the new text.
  ++generation_;
  if (auto it = fonts_.find(language_); it != fonts_.end()) {
    FontLibrary::Instance().SetReferenceReplacement(it->second);
  }
  onLocalize.Invoke(language_);
}

// Tries the current language, then the first column, then the same two steps in the fallback
// table, and finally returns the key itself. The main table's first language therefore wins over a
// fallback text in the current language. The reference points into stored data, so copy the text
// if it must outlive the next load.
const std::string& Localization::Get(std::string_view key) {
  auto it = rows_.find(key);
  if (it != rows_.end()) {
    const auto& cells = it->second;
    if (column_ < cells.size() && !cells[column_].empty()) return cells[column_];
    if (!cells.empty() && !cells.front().empty()) return cells.front();
  }
  if (auto f = fallbackRows_.find(key); f != fallbackRows_.end()) {
    const auto& cells = f->second;
    for (std::size_t i = 0; i < fallbackLanguages_.size() && i < cells.size(); ++i) {
      if (EqualsIgnoreCase(fallbackLanguages_[i], language_) && !cells[i].empty()) return cells[i];
    }
    if (!cells.empty() && !cells.front().empty()) return cells.front();
  }
  // Remembering the key limits the warning to once until a load clears the set.
  if (auto m = missing_.find(key); m != missing_.end()) return *m;
  Log::Warning("Localization key not found: " + std::string(key));
  return *missing_.emplace(key).first;
}

// A key found in both tables contributes a text from each, unlike in Get, and a first-column cell
// is added even when empty.
std::vector<std::string> Localization::CurrentTexts() const {
  std::vector<std::string> texts;
  for (const auto& [key, cells] : rows_) {
    if (column_ < cells.size() && !cells[column_].empty()) {
      texts.push_back(cells[column_]);
    } else if (!cells.empty()) {
      texts.push_back(cells.front());
    }
  }
  std::size_t column = 0;
  for (std::size_t i = 0; i < fallbackLanguages_.size(); ++i) {
    if (EqualsIgnoreCase(fallbackLanguages_[i], language_)) column = i;
  }
  for (const auto& [key, cells] : fallbackRows_) {
    if (column < cells.size() && !cells[column].empty()) {
      texts.push_back(cells[column]);
    } else if (!cells.empty()) {
      texts.push_back(cells.front());
    }
  }
  return texts;
}

bool Localization::Exists(std::string_view key) const {
  // A key whose cells are all empty exists too, although Get answers it with the key itself.
  return rows_.find(key) != rows_.end() || fallbackRows_.find(key) != fallbackRows_.end();
}

void Localization::SetLanguageFont(std::string_view language, FontId font) {
  // Stored for later switches. Names are compared exactly here and in Changed, so the spelling
  // must match the table's header.
  fonts_[std::string(language)] = font;
  if (language == language_) FontLibrary::Instance().SetReferenceReplacement(font);
}

}  // namespace host
