// Song catalogue queries: ids, kinds, categories, unlock levels, favourites and list ownership.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "startup/ConfigSongData.hpp"

namespace {

// A 19-cell catalogue row.
std::string Row(int id, const std::string& type, int category, int levelUnlock = 1,
                const std::string& price = "10") {
  // The id is repeated in the name, store id and both links, so a record can be recognised by any
  // of them.
  const std::string n = std::to_string(id);
  return n + "\tSong " + n + "\tstore" + n + "\tAuthor\t" + std::to_string(levelUnlock) + "\t" +
         price + "\t0\t1.5\t2\thttp://x/" + n + ".mid\thttp://x/" + n +
         ".mp3\t1.25\t0.3\t10,20\t1;1.2\t0.5\t0\t" + type + "\t" + std::to_string(category) + "\n";
}

// Reduces a list to its ids so that content and order can be compared in one step.
std::vector<int> Ids(const std::vector<ConfigSongData::RecordPtr>& songs) {
  std::vector<int> ids;
  for (const auto& s : songs) ids.push_back(s->id);
  return ids;
}

// GoogleTest creates a new fixture object for each test, so the table starts empty every time.
class ConfigSongDataTest : public ::testing::Test {
 protected:
  // Puts a header line before the rows. The ASSERT needs a void function and leaves only Load on
  // failure; the calling test goes on with whatever the table holds.
  void Load(const std::string& rows) {
    std::string error;
    ASSERT_TRUE(table.AppendConfigFromData("id\tname\t...\n" + rows, &error)) << error;
  }
  ConfigSongData table;
};

TEST_F(ConfigSongDataTest, RowsFillTheSongRecordInColumnOrder) {
  Load(Row(7, "HOT", 3, 4, "25"));
  const auto song = table.GetSongDataItemById(7);
  ASSERT_TRUE(song);
  EXPECT_EQ(song->songName, "Song 7");
  EXPECT_EQ(song->storeID, "store7");
  EXPECT_EQ(song->levelUnlock, 4);
  EXPECT_EQ(song->priceRuby, 25);
  EXPECT_FLOAT_EQ(song->versionNoteData, 1.5f);
  EXPECT_EQ(song->urlAudioFile, "http://x/7.mp3");
  EXPECT_FLOAT_EQ(song->gameSpeedBegin, 1.25f);
  EXPECT_EQ(song->str_SongClip, "10,20");
  EXPECT_EQ(song->typeSong, "HOT");
  EXPECT_EQ(song->Category, 3);
  EXPECT_EQ(table.GetName(), "ConfigSongData");
}

// Without rows no index is built, so the lookup returns null and reports the missing index with
// the key and column asked for.
TEST_F(ConfigSongDataTest, AHeaderOnlyCatalogueHasNoIndexToAsk) {
  Load("");
  EXPECT_EQ(table.count(), 0);
  std::string error;
  EXPECT_FALSE(table.GetSongDataItemById(1, &error));
  EXPECT_EQ(error, "Index not found 1: id");
}

// Two rows share id 2. Lookup by id returns the first, while the lists by kind and by category
// keep both rows in catalogue order.
TEST_F(ConfigSongDataTest, KindsAndCategoriesGiveListsInCatalogueOrder) {
  Load(Row(1, "NEW", 3) + Row(2, "HOT", 5) + Row(2, "NEW", 5) + Row(4, "NEW", 6));
  EXPECT_EQ(table.count(), 4);
  EXPECT_EQ(table.GetSongDataItemById(2)->typeSong, "HOT") << "the first of two rows with id 2";
  EXPECT_EQ(Ids(*table.GetAllNewSong()), (std::vector<int>{1, 2, 4}));
  EXPECT_EQ(Ids(*table.GetAllHotSong()), (std::vector<int>{2}));
  EXPECT_EQ(table.GetSongByTypeSong("NEW")->id, 1);
  EXPECT_FALSE(table.GetSongByTypeSong("OLD"));

  const auto three = table.GetListSongsWithCategory(3);
  ASSERT_TRUE(three);
  EXPECT_EQ(Ids(*three), std::vector<int>{1});
  const auto five = table.GetListSongsWithCategory(5);
  ASSERT_TRUE(five);
  EXPECT_EQ(Ids(*five), (std::vector<int>{2, 2}));
  // This compares pointers, not contents: both calls hand out the same list, so a change made
  // through one would be seen by the other.
  EXPECT_EQ(five, table.GetListSongsWithCategory(5)) << "the index's own list";
  EXPECT_FALSE(table.GetListSongsWithCategory(9));
}

// Here the index exists and merely has no entry for HOT, so the result is null with no error text.
// Callers must check for null before walking the list.
TEST_F(ConfigSongDataTest, NoHotSongIsNullNotAnEmptyList) {
  Load(Row(1, "NEW", 0));
  std::string error;
  EXPECT_EQ(table.GetAllHotSong(&error), nullptr);
  EXPECT_EQ(error, "");
}

TEST_F(ConfigSongDataTest, UnlockLevelsAllSongsAndFavouritesAreNewLists) {
  Load(Row(1, "NEW", 0, 2) + Row(2, "HOT", 0, 3) + Row(3, "HOT", 0, 2) + Row(4, "NEW", 0, 20));
  // The level must match exactly: 2 finds songs 1 and 3, and 5 finds nothing although songs with
  // lower levels exist.
  EXPECT_EQ(Ids(table.GetSongsUnlockByLevel(2)), (std::vector<int>{1, 3}));
  EXPECT_TRUE(table.GetSongsUnlockByLevel(5).empty());
  EXPECT_EQ(Ids(table.GetAllSong()), (std::vector<int>{1, 2, 3, 4}));
  // The order and the repetition of the wanted ids have no effect: 4, 1, 4, 99 gives 1, 4. A
  // missing list of favourites counts as an empty one.
  EXPECT_EQ(Ids(table.GetListFavorite(std::vector<std::int32_t>{4, 1, 4, 99})),
            (std::vector<int>{1, 4}))
      << "catalogue order, each once, unknown ids skipped";
  EXPECT_TRUE(table.GetListFavorite(std::nullopt).empty());
}

TEST_F(ConfigSongDataTest, MalformedRowsFailTheWholeCatalogue) {
  std::string row = Row(1, "NEW", 0);
  // Removes the line end so that the last cell can be cut off or another one added behind it.
  row.pop_back();
  const std::vector<std::string> bad = {
      row.substr(0, row.rfind('\t')) + "\n",  // 18 cells
      row + "\textra\n",                      // 20 cells
      Row(2, "NEW", 0, 1, ""),                // empty price
      Row(2, "NEW", 0, 1, "ten"),             // not a number
  };
  for (const std::string& text : bad) {
    ConfigSongData fresh;
    std::string error;
    // A good row goes before each bad one, to show that loading is all or nothing: after the
    // failure even song 9 is absent.
    EXPECT_FALSE(fresh.AppendConfigFromData("h\n" + Row(9, "HOT", 0) + text, &error)) << text;
    EXPECT_FALSE(error.empty());
    EXPECT_TRUE(fresh.isEmpty()) << text;
  }
}

// Skipped lines may stand between records, not only at the top, and leave no empty songs behind.
TEST_F(ConfigSongDataTest, CommentsAndBlankLinesBetweenRowsAreIgnored) {
  Load(Row(1, "NEW", 0) + "\n// HOT songs below\n\n" + Row(2, "HOT", 0));
  EXPECT_EQ(Ids(table.GetAllSong()), (std::vector<int>{1, 2}));
}

}  // namespace
