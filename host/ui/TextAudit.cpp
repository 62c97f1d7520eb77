// The check of shown texts against the table.
#include "host/ui/TextAudit.hpp"

#include <algorithm>

namespace host {
namespace {

// The next code point of UTF-8 text (a broken byte counts as one letter-like character).
char32_t Next(std::string_view s, std::size_t& i) {
  const auto b = static_cast<unsigned char>(s[i++]);
  int extra = 0;
  if (b >= 0x80) extra = (b >> 5) == 0x6 ? 1 : (b >> 4) == 0xE ? 2 : (b >> 3) == 0x1E ? 3 : -1;
  if (extra < 0 || i + static_cast<std::size_t>(extra) > s.size()) return U'\uFFFD';
  char32_t c = extra == 0 ? b : static_cast<char32_t>(b & (0x3F >> extra));
  for (int k = 0; k < extra; ++k, ++i) c = (c << 6) | (static_cast<unsigned char>(s[i]) & 0x3F);
  return c;
}

}  // namespace

TextAudit::TextAudit(const std::vector<std::string>& texts, const std::vector<std::string>& data) {
  auto add = [this](std::string_view piece) {
    // Pieces of one character would hide stray letters; a table text is longer.
    if (piece.size() >= 2) pieces_.emplace_back(piece);
  };
  for (const std::string& text : texts) {
    // "Level {n}": the fixed parts around each placeholder.
    std::size_t from = 0;
    while (from <= text.size()) {
      const std::size_t open = text.find('{', from);
      const std::size_t close = open == std::string::npos ? open : text.find('}', open);
      if (close == std::string::npos) {
        add(std::string_view(text).substr(from));
        break;
      }
      add(std::string_view(text).substr(from, open - from));
      from = close + 1;
    }
    // Tables use "-" as the number's place in some texts ("Better than -% of players").
    if (text.find('-') != std::string::npos) {
      std::size_t start = 0;
      for (std::size_t dash = text.find('-'); dash != std::string::npos;
           dash = text.find('-', start)) {
        add(std::string_view(text).substr(start, dash - start));
        start = dash + 1;
      }
      add(std::string_view(text).substr(start));
    }
  }
  for (const std::string& d : data) {
    add(d);
    exact_.insert(d);
  }
  // Trimmed copies too: texts are joined with spaces of their own.
  const std::size_t count = pieces_.size();
  for (std::size_t i = 0; i < count; ++i) {
    std::string t = pieces_[i];
    const auto first = t.find_first_not_of(' ');
    const auto last = t.find_last_not_of(' ');
    if (first == std::string::npos) continue;
    t = t.substr(first, last - first + 1);
    if (t.size() >= 2 && t != pieces_[i]) pieces_.push_back(std::move(t));
  }
  std::sort(pieces_.begin(), pieces_.end(),
            [](const std::string& a, const std::string& b) { return a.size() > b.size(); });
  pieces_.erase(std::unique(pieces_.begin(), pieces_.end()), pieces_.end());
}

bool TextAudit::IsLetter(char32_t c) {
  if ((c >= U'A' && c <= U'Z') || (c >= U'a' && c <= U'z')) return true;
  if (c >= 0xC0 && c <= 0x24F && c != 0xD7 && c != 0xF7) return true;  // Latin letters
  if (c >= 0x370 && c <= 0x52F) return true;                           // Greek, Cyrillic
  if (c >= 0x1E00 && c <= 0x1EFF) return true;                         // Vietnamese
  if (c >= 0x3040 && c <= 0x30FF) return true;                         // kana
  if (c >= 0x3400 && c <= 0x9FFF) return true;                         // CJK
  if (c >= 0xAC00 && c <= 0xD7AF) return true;                         // Hangul
  return c == U'\uFFFD';
}

bool TextAudit::FromTable(std::string_view shown) const {
  if (shown == "X") return true;  // the close mark
  // A label that is one item of data, however short (a key named "D").
  if (exact_.count(std::string(shown)) != 0) return true;
  std::string rest(shown);
  for (const std::string& piece : pieces_) {
    for (std::size_t at = rest.find(piece); at != std::string::npos; at = rest.find(piece, at)) {
      rest.replace(at, piece.size(), " ");
    }
  }
  for (std::size_t i = 0; i < rest.size();) {
    const std::size_t at = i;
    const char32_t c = Next(rest, i);
    // "x5", "x 25": a count, the letter standing for the times sign.
    if (c == U'x') {
      std::size_t j = i;
      while (j < rest.size() && rest[j] == ' ') ++j;
      if (j < rest.size() && rest[j] >= '0' && rest[j] <= '9' &&
          (at == 0 || !IsLetter(static_cast<unsigned char>(rest[at - 1]))))
        continue;
    }
    if (IsLetter(c)) return false;
  }
  return true;
}

}  // namespace host
