// The one address opener: which addresses reach the browser, handed over as one argument each.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "host/core/Platform.hpp"
#include "tests/support/BrowserStandIn.hpp"
#include "tests/support/HostTest.hpp"

namespace {

class OpenUrlTest : public testing_support::HostTest {};

// Each row goes through both IsWebAddress and OpenURL, so the check and the opener cannot drift
// apart.
TEST_F(OpenUrlTest, OnlyWholeHttpAndHttpsAddressesReachTheBrowser) {
  testing_support::BrowserStandIn browser;
  struct Case {
    const char* url;
    bool opens;
  };
  // Beyond the scheme, the rows pin down that matching is case-sensitive, that something other
  // than a slash must follow "://", and that a space, newline, tab or 0x7f refuses the whole
  // address.
  const Case cases[] = {
      {"https://tiles.example/fan", true},
      {"http://tiles.example/a?b=c#d", true},
      {"https://127.0.0.1:8080/", true},
      {"file:///etc/passwd", false},
      {"javascript:alert(1)", false},
      {"mailto:fan@tiles.example", false},
      {"ftp://tiles.example/", false},
      {"HTTPS://tiles.example/", false},
      // The scheme must open the address, not turn up later in it.
      {"javascript:alert(1)//https://tiles.example/", false},
      {"javascript:alert(1)//http://tiles.example/", false},
      {"file:///etc/passwd#http://tiles.example/", false},
      {" https://tiles.example/", false},
      {"https://", false},
      {"http://", false},
      {"https:///etc/passwd", false},
      {"https://a b", false},
      {"https://x\n--flag", false},
      {"https://x\t", false},
      {"https://x\x7f", false},
      {"", false},
  };
  // Holds just the rows that should open, three here; its size tells Opened how many addresses to
  // ask for.
  std::vector<std::string> expected;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    EXPECT_EQ(host::Platform::IsWebAddress(c.url), c.opens);
    EXPECT_EQ(host::Platform::OpenURL(c.url), c.opens);
    if (c.opens) expected.emplace_back(c.url);
  }
  // Each address arrives whole, as the one argument of the program.
  std::vector<std::string> opened = browser.Opened(expected.size());
  // Both lists are sorted because arrival order is not part of the check; a lost, repeated or
  // altered address still makes them differ.
  std::sort(opened.begin(), opened.end());
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(opened, expected);
}

TEST_F(OpenUrlTest, ABrowserThatCannotStartIsReportedNotThrown) {
  // Changes a copy of the current overrides, so the other settings stay as they were.
  host::PlatformOverrides overrides = host::Platform::Overrides();
  overrides.urlOpener = dataDir / "no-such-browser";
  host::Platform::SetOverrides(overrides);
  // The address has an accepted form, so false here has to come from the failed start.
  EXPECT_FALSE(host::Platform::OpenURL("https://tiles.example/"));
}

}  // namespace
