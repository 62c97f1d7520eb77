// The browser stand-in: a two-line shell program and the file it appends to.
#include "tests/support/BrowserStandIn.hpp"

#include <fstream>
#include <sstream>
#include <system_error>
#include <thread>

#include "host/core/Platform.hpp"
#include "tests/support/HostTest.hpp"

namespace testing_support {

// Records the addresses handed to the platform's opener by pointing it at a shell script that
// appends its first argument to the file `opened` in a temporary folder. The constructor installs
// the script in the shared platform overrides, and the destructor withdraws it and deletes the
// folder. The readers load that file afresh on each call.
BrowserStandIn::BrowserStandIn() : folder_(MakeTempFolder("tiles-browser")) {
  const std::filesystem::path program = folder_ / "browser";
  {
    // The block ends the stream, so the script is complete and closed before it can be started.
    std::ofstream out(program);
    out << "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" << (folder_ / "opened").string() << "'\n";
  }
  std::filesystem::permissions(program, std::filesystem::perms::owner_all);
  host::PlatformOverrides overrides = host::Platform::Overrides();
  overrides.urlOpener = program;
  host::Platform::SetOverrides(overrides);
}

BrowserStandIn::~BrowserStandIn() {
  // Only while the opener is still this one: a newer stand-in may have taken its place.
  host::PlatformOverrides overrides = host::Platform::Overrides();
  if (overrides.urlOpener == folder_ / "browser") {
    overrides.urlOpener.clear();
    host::Platform::SetOverrides(overrides);
  }
  std::error_code ec;
  std::filesystem::remove_all(folder_, ec);
}

// Until the first address is written the file does not exist; the read then fails at once and the
// list is empty.
std::vector<std::string> BrowserStandIn::OpenedNow() const {
  std::vector<std::string> lines;
  std::ifstream in(folder_ / "opened");
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::vector<std::string> BrowserStandIn::Opened(std::size_t count,
                                                std::chrono::milliseconds limit) const {
  const auto end = std::chrono::steady_clock::now() + limit;
  std::vector<std::string> lines = OpenedNow();
  // A `count` of 0 never waits, and the result may hold more or fewer than `count` lines.
  while (lines.size() < count && std::chrono::steady_clock::now() < end) {
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    lines = OpenedNow();
  }
  return lines;
}

void BrowserStandIn::Clear() const {
  std::error_code ec;
  std::filesystem::remove(folder_ / "opened", ec);
}

}  // namespace testing_support
