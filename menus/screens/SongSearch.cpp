// Title and author matching.
#include "menus/screens/SongSearch.hpp"

#include "startup/ConfigSongDataItem.hpp"

// Only the bytes A to Z change, so the length stays the same and multi-byte UTF-8 sequences pass
// through intact.
std::string SongSearch::Fold(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

bool SongSearch::Matches(const ConfigSongDataItem& song, std::string_view query) {
  const std::string title = Fold(song.songName);
  const std::string author = Fold(song.author);
  const std::string q = Fold(query);
  std::size_t pos = 0;
  while (pos < q.size()) {
    const std::size_t end = q.find(' ', pos);
    const std::string_view word =
        std::string_view(q).substr(pos, end == std::string::npos ? std::string::npos : end - pos);
    // Words may match in different fields: "moon trio" fits the title "Moon" by the author "Trio".
    // Doubled or trailing spaces give empty words, which are passed over.
    if (!word.empty() && title.find(word) == std::string::npos &&
        author.find(word) == std::string::npos) {
      return false;
    }
    if (end == std::string::npos) break;
    pos = end + 1;
  }
  return true;
}
