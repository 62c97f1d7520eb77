// Web address check.
#include "menus/screens/SafeUrl.hpp"

#include <string>

#include "host/core/Log.hpp"
#include "host/core/Platform.hpp"

// Checks an address by its prefix and its characters, and lets Open pass on only what passes; the
// prefix test is case-sensitive.
bool SafeUrl::IsWebAddress(std::string_view url) {
  std::size_t rest = 0;
  if (url.rfind("https://", 0) == 0) {
    rest = 8;
  } else if (url.rfind("http://", 0) == 0) {
    rest = 7;
  } else {
    return false;
  }
  if (url.size() <= rest) return false;
  for (const char c : url) {
    // Where char is signed, bytes above 0x7F would be negative and fail the test below without
    // this cast.
    const auto u = static_cast<unsigned char>(c);
    if (u <= 0x20 || u == 0x7F) return false;
  }
  return true;
}

bool SafeUrl::Open(std::string_view url, const std::function<bool(std::string_view)>& opener) {
  if (!IsWebAddress(url)) {
    host::Log::Warning("Not opening an address that is not http or https: " + std::string(url));
    return false;
  }
  return opener ? opener(url) : host::Platform::OpenURL(url);
}
