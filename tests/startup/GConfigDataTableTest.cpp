// Configuration tables: the tab-separated dialect, append loads, indices and their error texts.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "startup/ConfigUserLevel.hpp"
#include "startup/GConfigDataTable.hpp"

namespace {

// A user-level table that counts its completed loads.
class CountingTable : public ConfigUserLevel {
 public:
  int loads = 0;

 protected:
  // Counts the run and still calls the base hook, so the table under test completes its load as a
  // plain user-level table does.
  void OnDataLoaded() override {
    ++loads;
    ConfigUserLevel::OnDataLoaded();
  }
};

// Collects the levels in stored order, so comparing the result checks the order of the rows as
// well as which ones are there.
std::vector<std::int32_t> Levels(const CountingTable& table) {
  std::vector<std::int32_t> levels;
  for (const auto& row : table) levels.push_back(row->level);
  return levels;
}

// The text mixes the line kinds to be skipped with three rows that each stress one cell rule:
// spaces around a text cell, an empty last cell before a Windows line break, and a signed number
// on a last line without a break.
TEST(GConfigDataTableTest, TheDialectSkipsHeaderBlankAndCommentLinesAndKeepsCellsVerbatim) {
  CountingTable table;
  const std::string text =
      "level\texp\tnext\tcoin\truby\tsong\n"
      "1\t0\t100\t0\t5\t a song with spaces \n"
      "\n"
      "// a comment\n"
      "   // an indented comment\n"
      "2\t100\t200\t0\t6\t\r\n"
      "   \n"
      "+3\t300\t-1\t0\t7\tlast line without a break";
  std::string error;
  ASSERT_TRUE(table.LoadFromString(text, &error)) << error;
  // "+3" is read as 3, and the lines holding only spaces or an indented comment add no row.
  EXPECT_EQ(Levels(table), (std::vector<std::int32_t>{1, 2, 3}));
  EXPECT_EQ(table.Records()[0]->rewardSong, " a song with spaces ");
  // The carriage return belongs to the line break; were it left in the cell, this would be "\r"
  // rather than empty.
  EXPECT_EQ(table.Records()[1]->rewardSong, "");
  EXPECT_EQ(table.Records()[2]->expNextToLevelUp, -1);
  EXPECT_EQ(table.Records()[2]->rewardSong, "last line without a break");
  EXPECT_EQ(table.Records()[0]->maxTurn, 15);
  EXPECT_TRUE(table.IsLoaded());
  EXPECT_EQ(table.loads, 1);
  EXPECT_EQ(table.GetName(), "ConfigUserLevel");
}

TEST(GConfigDataTableTest, ABadRowFailsTheWholeTextWithAReason) {
  const std::string header = "header\n";
  // Placed before the bad row in each non-empty case, so an empty table afterwards shows that
  // valid rows read earlier are dropped too.
  const std::string good = "1\t0\t100\t0\t5\tsong\n";
  struct Case {
    std::string text;
    std::string error;
  };
  const std::vector<Case> cases = {
      {"", "Content is null or empty"},
      {header + good + "2\t0\t100\t0\t5\n", "line 3: expected 6 cells, found 5"},
      {header + good + "2\t0\t100\t0\t5\tx\ty\n", "line 3: expected 6 cells, found 7"},
      {header + good + "2\t0\t\t0\t5\tx\n", "expNextToLevelUp"},
      {header + good + "2\t0\t1.5\t0\t5\tx\n", "expNextToLevelUp"},
      {header + good + "two\t0\t1\t0\t5\tx\n", "level"},
      {header + good + "2\t0\t99999999999\t0\t5\tx\n", "expNextToLevelUp"},
      {header + good + " 2\t0\t1\t0\t5\tx\n", "level"},
  };
  for (const Case& c : cases) {
    CountingTable table;
    std::string error;
    EXPECT_FALSE(table.LoadFromString(c.text, &error)) << c.text;
    // Matched as a substring: cell count errors are given with their line, number errors only by
    // the column that must be named.
    EXPECT_NE(error.find(c.error), std::string::npos) << c.text << " gave: " << error;
    EXPECT_TRUE(table.isEmpty()) << "no row of a failed text is added";
    EXPECT_FALSE(table.IsLoaded());
  }
}

// Start-up fills a fresh table with AppendConfigFromData: a text that fails leaves it not
// loaded and its OnDataLoaded not run; every kind of line break separates rows.
struct TableTextCase {
  const char* name;
  std::string text;
  bool ok;
  // Empty for a header without rows, which is a successful load, as well as for every failure; ok
  // tells the two apart.
  std::vector<std::int32_t> levels;
};

// Unlike a catalogue of songs, a table with only a header counts as loaded and runs its hook once.
// A lone carriage return also ends a row, so "h\r1\t0..." is a header and a row, not one long
// header line.
TEST(GConfigDataTableTest, FreshTableLoadsFromTextOrStaysNotLoaded) {
  const TableTextCase cases[] = {
      {"unix", "h\n1\t0\t10\t0\t0\ta\n2\t0\t20\t0\t0\tb\n", true, {1, 2}},
      {"windows", "h\r\n1\t0\t10\t0\t0\ta\r\n2\t0\t20\t0\t0\tb\r\n", true, {1, 2}},
      {"cr only", "h\r1\t0\t10\t0\t0\ta\r2\t0\t20\t0\t0\tb\r", true, {1, 2}},
      {"cr only, no final break", "h\r1\t0\t10\t0\t0\ta\r2\t0\t20\t0\t0\tb", true, {1, 2}},
      {"mixed breaks and blank lines",
       "h\r\r1\t0\t10\t0\t0\ta\n\r\n// note\r2\t0\t20\t0\t0\tb\n",
       true,
       {1, 2}},
      {"header only", "h\n", true, {}},
      {"cr only header", "h\r", true, {}},
      {"empty", "", false, {}},
      {"short row", "h\n1\t0\t10\t0\n", false, {}},
      {"cr only with a short row", "h\r1\t0\t10\t0\t0\ta\r2\t0\r", false, {}},
      {"bad number", "h\n1\t0\tten\t0\t0\ta\n", false, {}},
  };
  for (const TableTextCase& c : cases) {
    CountingTable table;
    std::string error;
    EXPECT_EQ(table.AppendConfigFromData(c.text, &error), c.ok) << c.name << ": " << error;
    EXPECT_EQ(table.IsLoaded(), c.ok) << c.name;
    EXPECT_EQ(table.loads, c.ok ? 1 : 0) << c.name;
    // Append mode has to end on failure too; otherwise a later load would be taken as part of an
    // append that was never finished.
    EXPECT_FALSE(table.IsAppendLoading()) << c.name;
    // In the case of the short row after a good one, level 1 was read correctly and is still not
    // kept.
    EXPECT_EQ(Levels(table), c.levels) << c.name;
    if (!c.ok) {
      EXPECT_FALSE(error.empty()) << c.name;
    }
  }
}

// A refused append must leave a loaded table as it was: the same rows, and no further hook run for
// data that did not change.
TEST(GConfigDataTableTest, AFailedAppendDoesNotRunTheLoadHookAgain) {
  CountingTable table;
  ASSERT_TRUE(table.AppendConfigFromData("h\n1\t0\t10\t0\t0\ta\n"));
  EXPECT_EQ(table.loads, 1);
  std::string error;
  // The row has 2 cells where 6 are needed.
  EXPECT_FALSE(table.AppendConfigFromData("h\n2\t0\n", &error));
  EXPECT_EQ(table.loads, 1) << "the hook ran for a text that was refused";
  EXPECT_EQ(Levels(table), std::vector<std::int32_t>{1});
  // The next append works as usual.
  ASSERT_TRUE(table.AppendConfigFromData("h\n3\t0\t0\t0\t0\tc\n"));
  EXPECT_EQ(table.loads, 2);
  EXPECT_EQ(Levels(table), (std::vector<std::int32_t>{1, 3}));
}

// Between BeginLoadAppend and EndLoadAppend, loads add rows without completing the table; the end
// call marks it loaded and runs the hook once for all of them.
TEST(GConfigDataTableTest, AppendLoadsFillOneTableFromSeveralTexts) {
  CountingTable table;
  table.BeginLoadAppend();
  ASSERT_TRUE(table.LoadFromString("h\n1\t0\t10\t0\t0\ta\n"));
  EXPECT_FALSE(table.IsLoaded()) << "complete only at the end of the append";
  EXPECT_EQ(table.loads, 0);
  std::string error;
  // A failed text does not end the append: the next load still adds to level 1 instead of
  // replacing it.
  EXPECT_FALSE(table.LoadFromString("h\n2\t0\t10\t0\n", &error));
  // Each text brings its own header line, which is skipped whatever it says, so "other header"
  // adds no row.
  ASSERT_TRUE(table.LoadFromString("other header\n2\t0\t20\t0\t0\tb\n3\t0\t0\t0\t0\tc\n"));
  table.EndLoadAppend();
  EXPECT_TRUE(table.IsLoaded());
  EXPECT_EQ(table.loads, 1);
  EXPECT_EQ(Levels(table), (std::vector<std::int32_t>{1, 2, 3}));
  // Level 3 came from the last text, so lookups cover the rows of all the texts once the append
  // has ended.
  EXPECT_EQ(table.GetConfigUserByLevel(3)->expNextToLevelUp, 0);
  table.EndLoadAppend();  // not appending any more: nothing happens
  EXPECT_EQ(table.loads, 1);

  // Outside an append a loaded table starts over.
  ASSERT_TRUE(table.LoadFromString("h\n7\t0\t1\t0\t0\tz\n"));
  EXPECT_EQ(Levels(table), std::vector<std::int32_t>{7});
  EXPECT_EQ(table.loads, 2);
  // The old row must be gone from the lookup as well as from the list; an index entry left from
  // the first load would still find level 1.
  EXPECT_FALSE(table.GetConfigUserByLevel(1));

  CountingTable fresh;
  EXPECT_TRUE(fresh.AppendConfigFromData("h\n1\t0\t10\t0\t0\ta\n"));
  // The table is already loaded with one row when this text fails, so the count of 1 below is that
  // earlier row.
  EXPECT_FALSE(fresh.AppendConfigFromData("", &error));
  EXPECT_EQ(error, "Content is null or empty");
  EXPECT_EQ(fresh.count(), 1) << "the records before a failure stay";
}

// The error texts are compared whole, down to their spacing and punctuation, so rewording one in
// the table code breaks this test.
TEST(GConfigDataTableTest, LookupsFailWithTheirFixedTexts) {
  CountingTable table;
  std::string error;
  // Loading succeeds with no rows, which sets up a table that is loaded but has no index to
  // search.
  ASSERT_TRUE(table.LoadFromString("header only\n"));
  EXPECT_TRUE(table.isEmpty());
  EXPECT_FALSE(table.IsFieldIndexed("level")) << "an empty table builds no index";
  EXPECT_FALSE(table.GetConfigUserByLevel(1, &error));
  EXPECT_EQ(error, "Index not found 1: level");

  // Two rows share level 1 and differ in expNextToLevelUp, 10 and 11, so the checks below can tell
  // which one a lookup returned.
  ASSERT_TRUE(table.LoadFromString("h\n1\t0\t10\t0\t0\ta\n1\t0\t11\t0\t0\tb\n2\t0\t0\t0\t0\tc\n"));
  struct Case {
    // Wraps each call as a yes or no, since the lookups are templates with different key and
    // result types; the double negation turns a returned row or list into a bool.
    std::function<bool(std::string*)> lookup;
    std::string text;
  };
  // Three kinds of failure are covered: no index under that name, an index built on another key
  // type ("level" holds integers, so the text key "1" is refused), and a rebuild of a field that
  // does not exist.
  const std::vector<Case> cases = {
      {[&](std::string* e) { return !!table.FindRecordByIndex<std::int32_t>("", 1, e); },
       "Index not found 1."},
      {[&](std::string* e) { return !!table.FindRecordsByIndex<std::int32_t>("", 1, e); },
       "Index not found 2."},
      {[&](std::string* e) { return !!table.FindRecordByIndex<std::int32_t>("rewardRuby", 1, e); },
       "Index not found 1: rewardRuby"},
      {[&](std::string* e) { return !!table.FindRecordsByIndex<std::int32_t>("rewardRuby", 1, e); },
       "Index not found 2rewardRuby"},
      {[&](std::string* e) { return !!table.FindRecordByIndex<std::string>("level", "1", e); },
       "Index type and search key mismatch"},
      {[&](std::string* e) { return !!table.FindRecordsByIndex<std::string>("level", "1", e); },
       "Index type mismatch"},
      {[&](std::string* e) { return table.RebuildIndexField<std::int32_t>("nope", e); },
       "Field [nope] not found"},
  };
  for (const Case& c : cases) {
    std::string text;
    EXPECT_FALSE(c.lookup(&text));
    EXPECT_EQ(text, c.text);
  }
  // The text from the failed lookup on the empty table is still in the string, so it is cleared
  // first; staying empty then shows that the lookup wrote nothing.
  error.clear();
  EXPECT_FALSE(table.FindRecordByIndex<std::int32_t>("level", 5, &error)) << "absent key";
  EXPECT_EQ(error, "") << "an absent key is not an error";
  EXPECT_EQ(table.FindRecordByIndex<std::int32_t>("level", 1)->expNextToLevelUp, 10)
      << "the first of a shared key";
  // The plural lookup gives every row with the key, in table order: 10 before 11.
  auto shared = table.FindRecordsByIndex<std::int32_t>("level", 1);
  ASSERT_EQ(shared->size(), 2u);
  EXPECT_EQ((*shared)[0]->expNextToLevelUp, 10);
  EXPECT_EQ((*shared)[1]->expNextToLevelUp, 11);
  auto single = table.FindRecordsByIndex<std::int32_t>("level", 2);
  ASSERT_EQ(single->size(), 1u);

  // An index can be added after loading, provided the key type matches the field. The song "b"
  // belongs to the second level 1 row, hence 11.
  ASSERT_TRUE(table.RebuildIndexField<std::string>("rewardSong", &error)) << error;
  EXPECT_EQ(table.FindRecordByIndex<std::string>("rewardSong", "b")->expNextToLevelUp, 11);
  // "level" is an integer field, so a text index on it is refused.
  EXPECT_FALSE(table.RebuildIndexField<std::string>("level", &error));

  table.Clear();
  EXPECT_TRUE(table.isEmpty());
  EXPECT_FALSE(table.IsLoaded());
  EXPECT_TRUE(table.IsFieldIndexed("level")) << "Clear leaves the indices";
}

// Data that is absent and a path that cannot be read end in the same text, while an empty path has
// its own. The same table then loads a real file, so the failures leave nothing that blocks a
// later load.
TEST(GConfigDataTableTest, BuiltInResourcesLoadByPath) {
  CountingTable table;
  std::string error;
  EXPECT_FALSE(table.LoadFromAsset(std::nullopt, &error));
  EXPECT_EQ(error, "Asset data is invalid");
  EXPECT_FALSE(table.LoadFromAssetPath("", &error));
  EXPECT_EQ(error, "Asset path is null or empty");
  EXPECT_FALSE(table.LoadFromAssetPath("/nonexistent/levels.txt", &error));
  EXPECT_EQ(error, "Asset data is invalid");

  const auto path = std::filesystem::temp_directory_path() / "tiles-levels-asset.txt";
  // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
  // file before it is loaded.
  std::ofstream(path) << "h\n4\t0\t1\t0\t0\tx\n";
  EXPECT_TRUE(table.LoadFromAssetPath(path.string(), &error)) << error;
  EXPECT_EQ(Levels(table), std::vector<std::int32_t>{4});
  std::filesystem::remove(path);
}

}  // namespace
