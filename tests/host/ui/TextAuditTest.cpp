// The check of shown texts: table texts, their patterns and the game's data pass; a text written
// into the code, in any script, does not.
#include <gtest/gtest.h>

#include "host/ui/TextAudit.hpp"

namespace {

TEST(TextAuditTest, OnlyTableTextsDataAndSignsPass) {
  const host::TextAudit audit({"一時停止", "レベル {n}", "ダイヤがあと{n}個必要です。", "あと",
                               "点で自己ベスト更新!", "プレイヤーの-%より上", "OK"},
                              {"Twinkle Twinkle", "Traditional"});
  struct Case {
    const char* shown;
    bool fromTable;
  };
  const Case cases[] = {
      {"一時停止", true},
      {"レベル 12", true},  // a pattern with its number
      {"ダイヤがあと3個必要です。", true},
      {"あと 120 点で自己ベスト更新!", true},  // texts and a number joined
      {"プレイヤーの42%より上", true},         // the table's "-" for the number
      {"Twinkle Twinkle", true},               // a song title is data
      {"x 25", true},                          // a count: "x" before a number
      {"x5", true},
      {"\xC3\x97 25", true},
      {"+5", true},
      {"12:05", true},
      {"\xE2\x9C\x93", true},  // a check mark
      {"OK", true},
      {"X", true},  // the close mark
      {"X Y", false},
      {"Paused", false},  // English written into the code
      {"Level 12", false},
      {"レベル12 Lv", false},  // a table text with a stray word
      {"Пауза", false},        // another language's text
      {"Tiếng Việt", false},
      {"日本語", false},                   // a CJK text the table does not have
      {"resultscene_postingtoFB", false},  // a raw key
      {"a", false},                        // one stray letter
  };
  for (const Case& c : cases) EXPECT_EQ(audit.FromTable(c.shown), c.fromTable) << c.shown;
}

}  // namespace
