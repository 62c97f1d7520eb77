// Catalogue addresses of pack files, resolved inside the content pack folder and nowhere else.
#pragma once

#include <filesystem>
#include <string_view>

#include "util/Result.hpp"

// The catalogue comes from outside the program, so an address in it may try to reach any file
// of the machine: absolute paths, ".." steps and links that lead out of the pack are refused.
class ContentAddress {
 public:
  // `base` joined with the relative `address`, or why the address is refused. The file need not
  // exist; links on the way are followed and must stay inside `base`.
  static Result<std::filesystem::path> Resolve(const std::filesystem::path& base,
                                               std::string_view address);
};
