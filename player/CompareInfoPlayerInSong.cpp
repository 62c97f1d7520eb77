// Ranking order and the culture-style name comparison behind its last tie-break.
#include "player/CompareInfoPlayerInSong.hpp"

namespace {

char Fold(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

int Sign(long long v) {
  return v < 0 ? -1 : (v > 0 ? 1 : 0);
}

}  // namespace

std::int32_t CompareInfoPlayerInSong::CompareNames(std::string_view a, std::string_view b) {
  // Primary: letters without case.
  const std::size_t n = a.size() < b.size() ? a.size() : b.size();
  for (std::size_t i = 0; i < n; ++i) {
    const auto fa = static_cast<unsigned char>(Fold(a[i]));
    const auto fb = static_cast<unsigned char>(Fold(b[i]));
    if (fa != fb) return fa < fb ? -1 : 1;
  }
  if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
  // Secondary: at the first case difference, lower case first.
  for (std::size_t i = 0; i < n; ++i) {
    if (a[i] != b[i]) {
      const bool aLower = a[i] >= 'a' && a[i] <= 'z';
      return aLower ? -1 : 1;
    }
  }
  return 0;
}

std::int32_t CompareInfoPlayerInSong::Compare(const InfoPlayerInSong& a,
                                              const InfoPlayerInSong& b) {
  if (a.crown != b.crown) return a.crown > b.crown ? -1 : 1;
  if (a.star != b.star) return a.star > b.star ? -1 : 1;
  if (a.score != b.score) return a.score > b.score ? -1 : 1;
  return Sign(CompareNames(a.player_name, b.player_name));
}
