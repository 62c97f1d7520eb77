// The localisation table: reading CSV, switching languages, fallbacks, labels that follow.
#include <gtest/gtest.h>

#include "host/render/FontLibrary.hpp"
#include "host/ui/Label.hpp"
#include "host/ui/LanguageNames.hpp"
#include "host/ui/Localization.hpp"
#include "tests/host/ui/UiFixture.hpp"

namespace {

using host::Localization;
using ui_testing::UiTest;

// Loads tables into the shared Localization instance and checks what Get, the labels and the font
// library give back as the language changes. LoadCSV returns an empty string on success and a
// non-empty one on refusal, so the tests assert on it before they read. The table here packs the
// awkward cases together: a leading byte order mark, CRLF line ends, a quoted comma, doubled
// quotes, a line break inside quotes, empty cells and a blank line.
constexpr const char* kTable =
    "\xEF\xBB\xBFKEY,English,Japanese,Russian\r\n"
    "122,\"Network error, try "
    "again\",\xE3\x83\x8D\xE3\x83\x83\xE3\x83\x88,\xD0\xA1\xD0\xB5\xD1\x82\xD1\x8C\r\n"
    "126,\"He said \"\"hi\"\"\nthen left\",,\r\n"
    "\r\n"
    "198,Unlock at level -,\xE3\x83\xAC\xE3\x83\x99\xE3\x83\xAB-,\r\n";

class LocalizationTest : public UiTest {};

TEST_F(LocalizationTest, ReadsQuotedCellsAndListsLanguages) {
  Localization& loc = Localization::Instance();
  ASSERT_EQ(loc.LoadCSV(kTable), "");
  // The KEY column is not a language; the others keep the order of the header.
  EXPECT_EQ(loc.languages(), (std::vector<std::string>{"English", "Japanese", "Russian"}));
  EXPECT_EQ(loc.language(), "English");
  EXPECT_EQ(loc.Get("122"), "Network error, try again");
  EXPECT_EQ(loc.Get("126"), "He said \"hi\"\nthen left");
  EXPECT_TRUE(loc.Exists("198"));
}

TEST_F(LocalizationTest, SwitchesLanguageAndFallsBack) {
  Localization& loc = Localization::Instance();
  ASSERT_EQ(loc.LoadCSV(kTable), "");
  EXPECT_TRUE(loc.SetLanguage("japanese"));  // case does not matter
  EXPECT_EQ(loc.language(), "Japanese");
  EXPECT_EQ(loc.Get("122"), "\xE3\x83\x8D\xE3\x83\x83\xE3\x83\x88");
  EXPECT_EQ(loc.Get("126"), "He said \"hi\"\nthen left");  // empty cell: first language

  EXPECT_FALSE(loc.SetLanguage("Klingon"));
  EXPECT_EQ(loc.language(), "Japanese");
  EXPECT_TRUE(log.Contains(host::LogLevel::Warning, "Klingon"));

  // A missing key shows itself and is logged once however often it is asked for.
  EXPECT_EQ(loc.Get("999"), "999");
  EXPECT_EQ(loc.Get("999"), "999");
  EXPECT_EQ(log.Count("Localization key not found: 999"), 1);

  // A new table keeps the language when it has it.
  ASSERT_EQ(loc.LoadCSV("KEY,English,Japanese\n1,one,ichi\n"), "");
  EXPECT_EQ(loc.language(), "Japanese");
  // Japanese is gone from this table, so the language drops to the first column.
  ASSERT_EQ(loc.LoadCSV("KEY,English\n1,one\n"), "");
  EXPECT_EQ(loc.language(), "English");
}

// The refusals are empty text, a first header other than KEY, no language column and a quote that
// is never closed. The last shows only at the end of the text, so the old table may be replaced
// only once the new one has been read in full.
TEST_F(LocalizationTest, BadTablesAreRefusedAndTheOldOneStays) {
  Localization& loc = Localization::Instance();
  ASSERT_EQ(loc.LoadCSV(kTable), "");
  EXPECT_NE(loc.LoadCSV(""), "");
  EXPECT_NE(loc.LoadCSV("NAME,English\n1,one\n"), "");
  EXPECT_NE(loc.LoadCSV("KEY\n1\n"), "");
  EXPECT_NE(loc.LoadCSV("KEY,English\n\"1,unterminated"), "");
  EXPECT_EQ(loc.Get("122"), "Network error, try again");
  // Short rows get empty cells, which fall back to the first language.
  ASSERT_EQ(loc.LoadCSV("KEY,English,Russian\n5,five\n"), "");
  ASSERT_TRUE(loc.SetLanguage("Russian"));
  EXPECT_EQ(loc.Get("5"), "five");
}

TEST_F(LocalizationTest, LabelsFollowTheLanguageAndTheFontGoesWithIt) {
  Localization& loc = Localization::Instance();
  ASSERT_EQ(loc.LoadCSV(kTable), "");
  auto* label = host::ui::Create<host::Label>(rootObject, "label");
  label->SetKey("122");
  EXPECT_EQ(label->text(), "Network error, try again");

  host::FontLibrary& fonts = host::FontLibrary::Instance();
  const host::FontId latin = fonts.LoadResource("Fonts/FontFutura");
  const host::FontId wide = fonts.LoadResource("Fonts/fontArial");
  loc.SetLanguageFont("English", latin);
  loc.SetLanguageFont("Japanese", wide);
  // English is current, so its font takes effect as soon as it is set, without another
  // SetLanguage.
  EXPECT_EQ(fonts.ReferenceReplacement(), latin);
  const auto before = fonts.generation();

  loc.SetLanguage("Japanese");
  // No frame runs in between: the text has to be right as soon as SetLanguage returns.
  EXPECT_EQ(label->text(), "\xE3\x83\x8D\xE3\x83\x83\xE3\x83\x88");
  EXPECT_EQ(fonts.ReferenceReplacement(), wide);
  EXPECT_GT(fonts.generation(), before);

  label->SetText("plain");  // plain text stops following the table
  loc.SetLanguage("English");
  EXPECT_EQ(label->text(), "plain");
}

// The blank line and the final newline add no row, while a quoted empty cell still counts as a
// cell.
TEST(CsvParse, KeepsEmptyCellsAndSkipsBlankLines) {
  const auto rows = host::ui::ParseCsv("a,,c\n\n\"x\"\"y\",\"\"\n");
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0], (std::vector<std::string>{"a", "", "c"}));
  EXPECT_EQ(rows[1], (std::vector<std::string>{"x\"y", ""}));
}

}  // namespace

namespace {

TEST(LanguageNamesTest, EachLanguageByItsOwnNameAndTheLocalesSpelling) {
  struct Case {
    const char* stored;
    const char* own;
  };
  const Case cases[] = {
      {"English", "English"},
      {"Vietnamese", "Ti\xE1\xBA\xBFng Vi\xE1\xBB\x87t"},
      {"Japanese", "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E"},
      {"Spainish", "Espa\xC3\xB1ol"},
      {"Spanish", "Espa\xC3\xB1ol"},
      {"russian", "\xD0\xA0\xD1\x83\xD1\x81\xD1\x81\xD0\xBA\xD0\xB8\xD0\xB9"},
      {"Klingon", "Klingon"},  // unknown: kept
  };
  for (const Case& c : cases) EXPECT_EQ(host::LanguageNames::OwnName(c.stored), c.own) << c.stored;

  EXPECT_TRUE(host::LanguageNames::Same("Spainish", "Spanish"));
  EXPECT_TRUE(host::LanguageNames::Same("Spanish", "spainish"));
  EXPECT_TRUE(host::LanguageNames::Same("Japanese", "JAPANESE"));
  EXPECT_FALSE(host::LanguageNames::Same("English", "Spanish"));
  EXPECT_FALSE(host::LanguageNames::Same("Klingon", "Japanese"));
}

}  // namespace
