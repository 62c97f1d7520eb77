// Date-time fields: round-trip text for UTC, local and unspecified values.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

#include "util/JsonDateTime.hpp"

namespace {

// One required and one optional date-time, to show that null is written and read for the optional
// one only.
struct Stamped {
  JsonDateTime when;
  std::optional<JsonDateTime> maybe;
};
TILES_JSON_RECORD(Stamped, when, maybe);

// Local values are written with the machine's offset, so each test runs under a fixed zone: five
// hours behind UTC, four in summer.
class JsonDateTimeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (const char* old = std::getenv("TZ")) oldZone = old;
    setenv("TZ", "EST5EDT,M3.2.0,M11.1.0", 1);
    tzset();
  }
  // Runs even after a failed ASSERT, so the zone does not leak into later tests.
  void TearDown() override {
    if (oldZone) {
      setenv("TZ", oldZone->c_str(), 1);
    } else {
      unsetenv("TZ");
    }
    tzset();
  }
  // Empty when TZ was not set, in which case TearDown removes the variable again.
  std::optional<std::string> oldZone;
};

// 735,963 days of 864,000,000,000 ticks each.
constexpr std::int64_t k2016 = 635'872'032'000'000'000;  // 2016-01-01 00:00:00

TEST_F(JsonDateTimeTest, WritesTheRoundTripForms) {
  using K = JsonDateTime::Kind;
  // The kind decides the ending: Z for UTC, nothing for unspecified, the offset for local. The
  // fraction always has seven digits, one for each decimal place of a tick.
  EXPECT_EQ((JsonDateTime{k2016, K::Utc}).ToText(), "2016-01-01T00:00:00.0000000Z");
  EXPECT_EQ((JsonDateTime{k2016 + 1234567, K::Unspecified}).ToText(),
            "2016-01-01T00:00:00.1234567");
  // The ticks of a local value are the clock reading itself, so midnight stays midnight and the
  // offset is only appended.
  EXPECT_EQ((JsonDateTime{k2016, K::Local}).ToText(), "2016-01-01T00:00:00.0000000-05:00");
  // 2016-07-01 is in summer time.
  const std::int64_t july = k2016 + 182LL * 86'400 * 10'000'000;
  // January to June 2016 have 182 days, with 29 in February, so this is midnight on 1 July and the
  // offset follows the date.
  EXPECT_EQ((JsonDateTime{july, K::Local}).ToText(), "2016-07-01T00:00:00.0000000-04:00");
}

TEST_F(JsonDateTimeTest, ReadsThemBackAndTurnsOffsetsIntoThisMachinesTime) {
  using K = JsonDateTime::Kind;
  struct Case {
    const char* text;
    JsonDateTime expected;
  };
  // A shorter fraction is scaled, so ".5" is 5,000,000 ticks, and it may be left out. Any numeric
  // offset gives a Local value, moved to this machine's clock; the original offset is not kept.
  const Case cases[] = {
      {"2016-01-01T00:00:00.0000000Z", {k2016, K::Utc}},
      {"2016-01-01T00:00:00Z", {k2016, K::Utc}},
      {"2016-01-01T00:00:00.5", {k2016 + 5'000'000, K::Unspecified}},
      {"2016-01-01T00:00:00.0000000-05:00", {k2016, K::Local}},
      // Midnight at +02:00 is 22:00 UTC the day before, 17:00 here.
      {"2016-01-01T00:00:00.0000000+02:00", {k2016 - 7LL * 3600 * 10'000'000, K::Local}},
  };
  for (const Case& c : cases) {
    JsonDateTime value;
    std::string why;
    ASSERT_TRUE(JsonDateTime::FromText(c.text, value, why)) << c.text << ": " << why;
    EXPECT_EQ(value, c.expected) << c.text;
  }
  // Refused in turn: no text, no time part, month 13, 30 February, hour 24, a point with no
  // digits, a one-digit offset hour, a space for the T, and year 0.
  for (const char* bad :
       {"", "2016-01-01", "2016-13-01T00:00:00Z", "2016-02-30T00:00:00Z", "2016-01-01T24:00:00Z",
        "2016-01-01T00:00:00.Z", "2016-01-01T00:00:00+5:00", "2016-01-01 00:00:00Z",
        "0000-01-01T00:00:00"}) {
    JsonDateTime value;
    std::string why;
    EXPECT_FALSE(JsonDateTime::FromText(bad, value, why)) << bad;
  }
}

TEST_F(JsonDateTimeTest, RecordsCarryDateTimesAsText) {
  Stamped s{{k2016, JsonDateTime::Kind::Utc}, std::nullopt};
  // An empty optional is written as null, and members are sorted by name, so "maybe" comes before
  // "when".
  EXPECT_EQ(JsonSerializer::Serialize(s),
            R"({"maybe":null,"when":"2016-01-01T00:00:00.0000000Z"})");
  std::string error;
  auto back = JsonSerializer::Deserialize<Stamped>(
      R"({"when":"2016-01-01T00:00:00.0000000-05:00","maybe":"2016-01-01T00:00:00Z"})", &error);
  ASSERT_TRUE(back) << error;
  EXPECT_EQ(back->when, (JsonDateTime{k2016, JsonDateTime::Kind::Local}));
  EXPECT_EQ(back->maybe, (JsonDateTime{k2016, JsonDateTime::Kind::Utc}));
  EXPECT_FALSE(JsonSerializer::Deserialize<Stamped>(R"({"when":12})", &error));
  // The error names the member first, so a bad field can be found in a larger record.
  EXPECT_NE(error.find("when: expected a date-time text"), std::string::npos) << error;
}

}  // namespace
