// Own names and spellings of the game's languages.
#include "host/ui/LanguageNames.hpp"

#include "host/core/TextCompare.hpp"

namespace host::LanguageNames {
namespace {

struct Entry {
  const char* stored;
  const char* other;  // another spelling of the same language (empty when none)
  const char* own;
};
constexpr Entry kLanguages[] = {
    {"English", "", "English"},
    {"Vietnamese", "", "Ti\xE1\xBA\xBFng Vi\xE1\xBB\x87t"},
    {"Japanese", "", "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E"},
    // The content's stored key is spelled this way; the system's locale says "Spanish".
    {"Spainish", "Spanish", "Espa\xC3\xB1ol"},
    {"Russian", "", "\xD0\xA0\xD1\x83\xD1\x81\xD1\x81\xD0\xBA\xD0\xB8\xD0\xB9"},
};

const Entry* Find(std::string_view name) {
  for (const Entry& e : kLanguages) {
    if (EqualIgnoringCase(name, e.stored) || (*e.other != '\0' && EqualIgnoringCase(name, e.other)))
      return &e;
  }
  return nullptr;
}

}  // namespace

std::string OwnName(std::string_view stored) {
  const Entry* e = Find(stored);
  return e != nullptr ? e->own : std::string(stored);
}

bool Same(std::string_view a, std::string_view b) {
  if (EqualIgnoringCase(a, b)) return true;
  const Entry* ea = Find(a);
  return ea != nullptr && ea == Find(b);
}

}  // namespace host::LanguageNames
