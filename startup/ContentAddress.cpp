// Checks of catalogue addresses: relative, no step above the pack, no link out of it.
#include "startup/ContentAddress.hpp"

#include <string>
#include <system_error>

namespace fs = std::filesystem;

namespace {

// True when `inner` is `outer` or lies below it (both absolute and normal).
bool IsInside(const fs::path& outer, const fs::path& inner) {
  auto o = outer.begin();
  auto i = inner.begin();
  for (; o != outer.end(); ++o, ++i) {
    if (o->empty()) continue;  // a trailing separator gives an empty last element
    if (i == inner.end() || *o != *i) return false;
  }
  return true;
}

}  // namespace

Result<fs::path> ContentAddress::Resolve(const fs::path& base, std::string_view address) {
  using PathResult = Result<fs::path>;
  const std::string quoted = "\"" + std::string(address) + "\"";
  if (address.empty()) return PathResult::Fail("the catalogue address is empty");
  if (address.find('\0') != std::string_view::npos) {
    return PathResult::Fail("the catalogue address " + quoted + " holds a NUL character");
  }
  const fs::path relative(address);
  if (relative.has_root_path()) {
    return PathResult::Fail("the catalogue address " + quoted +
                            " is absolute; addresses are relative to the content pack");
  }
  for (const fs::path& part : relative) {
    if (part == "..") {
      return PathResult::Fail("the catalogue address " + quoted +
                              " climbs out of the content pack");
    }
  }
  const fs::path joined = (base / relative).lexically_normal();
  // Links inside the pack may not lead out of it either.
  std::error_code ec;
  const fs::path realBase = fs::weakly_canonical(fs::absolute(base, ec), ec);
  if (ec) {
    return PathResult::Fail("the content pack folder " + base.string() +
                            " cannot be resolved: " + ec.message());
  }
  const fs::path realFile = fs::weakly_canonical(fs::absolute(joined, ec), ec);
  if (ec) {
    return PathResult::Fail("the catalogue address " + quoted +
                            " cannot be resolved: " + ec.message());
  }
  if (!IsInside(realBase, realFile)) {
    return PathResult::Fail("the catalogue address " + quoted +
                            " leads out of the content pack to " + realFile.string());
  }
  return PathResult::Ok(joined);
}
