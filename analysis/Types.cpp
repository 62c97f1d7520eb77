// Names of the analysis enums, as tools and settings write them.
#include "analysis/Types.hpp"

#include <cctype>

const char* ToString(OnsetMethod method) {
  return method == OnsetMethod::Fine ? "fine" : "spectral";
}

std::optional<OnsetMethod> OnsetMethodFromName(std::string_view name) {
  std::string lower;
  for (char c : name) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (lower == "spectral") return OnsetMethod::Spectral;
  if (lower == "fine") return OnsetMethod::Fine;
  return std::nullopt;
}
