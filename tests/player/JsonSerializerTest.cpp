// The shared JSON conventions: compact text, Key/Value maps, names of enumerations, defaults.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "util/JsonSerializer.hpp"

namespace {

// The gap between 1 and 5 gives the tests a number, 3, that belongs to no name.
enum class Mood : int { Calm = 0, Happy = 1, Angry = 5 };
// Lists the names that reading and writing may use; an enumerator left out here would have no text
// form.
TILES_JSON_ENUM(Mood, Calm, Happy, Angry);

struct Inner {
  std::int32_t a = 7;
  std::string b = "inner";
  bool operator==(const Inner&) const = default;
};
TILES_JSON_RECORD(Inner, a, b);

// Most defaults differ from zero or empty, so a test can tell a member that was left alone from
// one that was reset.
struct Sample {
  std::int32_t small = 1;
  std::int64_t big = 0;
  float ratio = 0.3f;
  double precise = 0.1;
  bool flag = true;
  std::string text = "default";
  Mood mood = Mood::Happy;
  std::vector<std::int32_t> list = {1, 2};
  std::optional<std::vector<std::int32_t>> maybeList;
  std::optional<std::string> maybeText;
  // The key type decides the JSON form: integer and enumeration keys give an array of Key/Value
  // pairs, text keys give a plain object.
  std::map<std::int32_t, Inner> byId;
  std::map<std::string, std::int64_t> byName;
  std::map<Mood, std::int32_t> byMood;
  Inner inner;
};
// Only members listed here are stored, so a new field must be added to this list as well.
TILES_JSON_RECORD(Sample, small, big, ratio, precise, flag, text, mood, list, maybeList, maybeText,
                  byId, byName, byMood, inner);

TEST(JsonSerializerTest, WritesCompactTextInTheSharedConventions) {
  Sample s;
  // Above 2^53, so a detour through double would lose the last digits.
  s.big = 637'000'000'000'000'123;
  s.byId[12] = Inner{3, "x"};
  s.byName["12"] = 99;
  s.byMood[Mood::Angry] = 4;
  const std::string text = JsonSerializer::Serialize(s);
  // None of the sample's texts contains a space, so one found here could only come from layout.
  EXPECT_EQ(text.find(' '), std::string::npos) << text;
  EXPECT_EQ(text.find('\n'), std::string::npos);
  const auto j = nlohmann::json::parse(text);
  EXPECT_EQ(j["big"].dump(), "637000000000000123");  // a number, not a quoted text
  // Widened to double, 0.3f would print as 0.30000001192092896; the float must be written with its
  // own shortest digits.
  EXPECT_EQ(j["ratio"].dump(), "0.3");
  EXPECT_EQ(j["precise"].dump(), "0.1");
  EXPECT_EQ(j["mood"], "Happy");
  EXPECT_TRUE(j["maybeList"].is_null());
  EXPECT_TRUE(j["maybeText"].is_null());
  EXPECT_EQ(j["byId"].dump(), R"([{"Key":12,"Value":{"a":3,"b":"x"}}])");
  EXPECT_EQ(j["byName"].dump(), R"({"12":99})");
  EXPECT_EQ(j["byMood"].dump(), R"([{"Key":"Angry","Value":4}])");
  EXPECT_EQ(j["inner"].dump(), R"({"a":7,"b":"inner"})");
}

TEST(JsonSerializerTest, ReadingKeepsBuiltValuesForAbsentMembersAndIgnoresUnknownOnes) {
  Sample s;
  s.text = "set before reading";
  s.byId[1] = Inner{};
  std::string error;
  // Reading writes into the existing object and touches only the members named in the text. This
  // also holds one level down: "inner" gets a new b and keeps a = 7.
  ASSERT_TRUE(JsonSerializer::PopulateObject(
      R"({"small":42,"unknown":{"deep":[1,2,3]},"inner":{"b":"changed"},"mood":"Angry"})", s,
      &error))
      << error;
  EXPECT_EQ(s.small, 42);
  EXPECT_EQ(s.text, "set before reading");
  EXPECT_EQ(s.inner, (Inner{7, "changed"}));
  EXPECT_EQ(s.mood, Mood::Angry);
  EXPECT_EQ(s.byId.size(), 1u);
  // An absent list keeps its two entries.
  EXPECT_EQ(s.list, (std::vector<std::int32_t>{1, 2}));
}

TEST(JsonSerializerTest, RoundTripGivesTheSameValues) {
  Sample s;
  s.small = std::numeric_limits<std::int32_t>::min();
  s.big = std::numeric_limits<std::int64_t>::max();
  // Thirds have no exact binary form, so the exact comparison below passes only if enough digits
  // are written.
  s.ratio = 1.0f / 3.0f;
  s.precise = 2.0 / 3.0;
  s.flag = false;
  s.text = "quote \" slash \\ tab \t \xc3\xa9";
  s.mood = Mood::Calm;
  // The default is {1, 2}, so reading [] must replace the list and not add to it.
  s.list.clear();
  s.maybeList = std::vector<std::int32_t>{5};
  // An empty text must come back as a present value, distinct from the null of an empty optional.
  s.maybeText = "";
  s.byId[-3] = Inner{1, "neg"};
  s.byId[4] = Inner{2, "pos"};
  s.byName["a b"] = -1;
  s.byMood[Mood::Happy] = 2;
  std::string error;
  std::optional<Sample> back =
      JsonSerializer::Deserialize<Sample>(JsonSerializer::Serialize(s), &error);
  ASSERT_TRUE(back) << error;
  EXPECT_EQ(back->small, s.small);
  EXPECT_EQ(back->big, s.big);
  EXPECT_EQ(back->ratio, s.ratio);
  EXPECT_EQ(back->precise, s.precise);
  EXPECT_EQ(back->flag, s.flag);
  EXPECT_EQ(back->text, s.text);
  EXPECT_EQ(back->mood, s.mood);
  EXPECT_EQ(back->list, s.list);
  EXPECT_EQ(back->maybeList, s.maybeList);
  EXPECT_EQ(back->maybeText, s.maybeText);
  EXPECT_EQ(back->byId, s.byId);
  EXPECT_EQ(back->byName, s.byName);
  EXPECT_EQ(back->byMood, s.byMood);
}

TEST(JsonSerializerTest, AlternativeFormsThatOtherWritersUse) {
  Sample s;
  std::string error;
  // Accepted on reading, though written differently: an enumeration by number, a whole number with
  // a decimal point, and an integer-keyed map as an object with text keys.
  ASSERT_TRUE(JsonSerializer::PopulateObject(
      R"({"mood":5,"small":12.0,"byId":{"8":{"a":1}},"byMood":[{"Key":0}],"text":null,"list":null,"flag":null})",
      s, &error))
      << error;
  EXPECT_EQ(s.mood, Mood::Angry);
  EXPECT_EQ(s.small, 12);
  // The entry starts from Inner's defaults, so the absent b is "inner".
  EXPECT_EQ(s.byId.at(8), (Inner{1, "inner"}));
  // A pair without a Value gets the default, 0; a pair without a Key is an error, as the next test
  // shows.
  EXPECT_EQ(s.byMood.at(Mood::Calm), 0);
  // Null clears a text or a list but leaves a flag alone.
  EXPECT_EQ(s.text, "");
  EXPECT_TRUE(s.list.empty());
  EXPECT_TRUE(s.flag) << "null keeps a flag as it was";
}

TEST(JsonSerializerTest, WrongShapesFailWithThePathOfTheMember) {
  // Each text is paired with a part of the error it must give, a path with indexes from zero. The
  // limits are just crossed: 2147483648 is one above the 32-bit maximum, 18446744073709551615 fits
  // only an unsigned 64-bit number, and 1e300 fits a double but not a float.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {R"({"small":"12"})", "small"},
      {R"({"small":2147483648})", "small: integer out of range"},
      {R"({"small":1.5})", "small"},
      {R"({"big":18446744073709551615})", "big: integer out of range"},
      {R"({"flag":1})", "flag"},
      {R"({"mood":"Sad"})", "mood: \"Sad\" is not a known name"},
      {R"({"mood":3})", "mood: 3 is not a known value"},
      {R"({"list":[1,"x"]})", "list[1]"},
      {R"({"byId":[{"Value":{}}]})", "byId[0]: the Key member is missing"},
      {R"({"byId":[{"Key":1,"Value":{"a":"q"}}]})", "byId[0].Value.a"},
      {R"({"byId":{"x":{}}})", "byId.x"},
      {R"({"byName":[1]})", "byName"},
      {R"({"inner":[]})", "inner"},
      {R"({"ratio":1e300})", "ratio: number out of range"},
      {R"([1,2])", "the text"},
      {R"("text")", "the text"},
  };
  for (const auto& [text, where] : cases) {
    // A new target for each case, since a failed read may already have changed some members.
    Sample s;
    std::string error;
    EXPECT_FALSE(JsonSerializer::PopulateObject(text, s, &error)) << text;
    EXPECT_NE(error.find(where), std::string::npos) << text << " gave: " << error;
  }
}

TEST(JsonSerializerTest, BadTextIsRefusedWithoutHarm) {
  // Covers empty, cut-off and misspelt text, text after the end, very deep nesting, and a bare
  // null, which is valid JSON but not a record.
  for (const std::string& text :
       {std::string(""), std::string("{"), std::string("{\"small\":1"), std::string("nul"),
        std::string("{\"a\":1}trailing"), std::string(5000, '['), std::string("null")}) {
    Sample s;
    std::string error;
    EXPECT_FALSE(JsonSerializer::PopulateObject(text, s, &error)) << text.substr(0, 20);
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(s.small, 1);
  }
  std::string error;
  EXPECT_FALSE(JsonSerializer::Parse(std::string(JsonSerializer::kMaxDepth + 1, '['), &error));
  // Exactly kMaxDepth closed levels still pass, so the limit itself is allowed.
  std::string ok(JsonSerializer::kMaxDepth, '[');
  ok += std::string(JsonSerializer::kMaxDepth, ']');
  EXPECT_TRUE(JsonSerializer::Parse(ok, &error)) << error;
  // Brackets inside texts are not nesting.
  EXPECT_TRUE(JsonSerializer::Parse("\"" + std::string(1000, '[') + "\"", &error)) << error;
}

TEST(JsonSerializerTest, InvalidUtf8InTextsIsReplacedOnWrite) {
  Inner i;
  // By default nlohmann's dump throws on invalid UTF-8, so without replacement one bad byte in a
  // name would stop the whole record from being written.
  i.b = "bad \xff byte";
  const std::string text = JsonSerializer::Serialize(i);
  EXPECT_NE(text.find("\xef\xbf\xbd"), std::string::npos) << text;
}

}  // namespace
