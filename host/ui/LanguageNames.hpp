// Languages by the names the game stores them under: each one's own name for the chooser, and
// the match between a system locale's language and the stored names.
#pragma once

#include <string>
#include <string_view>

namespace host::LanguageNames {
// "Español" for "Spainish" (the stored spelling) or "Spanish", "日本語" for "Japanese", and so
// on; a language without a known own name keeps the name it has.
std::string OwnName(std::string_view stored);
// True when both name the same language: equal ignoring case, or one of the known spellings.
bool Same(std::string_view a, std::string_view b);
}  // namespace host::LanguageNames
