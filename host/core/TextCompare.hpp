// Comparing texts the way names from files and settings are matched: ASCII case ignored.
#pragma once

#include <cctype>
#include <cstddef>
#include <string_view>

namespace host {
// True when `a` and `b` are equal ignoring ASCII case (bytes past ASCII compare as they are).
inline bool EqualIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) !=
        std::tolower(static_cast<unsigned char>(b[i]))) {
      return false;
    }
  }
  return true;
}
}  // namespace host
