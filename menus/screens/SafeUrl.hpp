// Opening a web address from the menus: only http and https, no spaces or control characters.
#pragma once

#include <functional>
#include <string_view>

class SafeUrl {
 public:
  // Whether `url` is an http or https address the menus may hand to the browser.
  static bool IsWebAddress(std::string_view url);
  // Hands a web address to `opener` (the system browser when none); false, logged, otherwise.
  static bool Open(std::string_view url,
                   const std::function<bool(std::string_view)>& opener = nullptr);
};
