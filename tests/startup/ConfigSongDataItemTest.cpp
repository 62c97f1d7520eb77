// Song record: list texts, segment lists of broken songs, speeds per pass, paths, catalogue rows.
#include <gtest/gtest.h>

#include <array>

#include "host/core/Platform.hpp"
#include "startup/ConfigSongData.hpp"
#include "startup/ConfigSongDataItem.hpp"
#include "tests/support/HostTest.hpp"

namespace {

using testing_support::HostTest;

// One list text with the numbers expected from it. Pieces that are empty or hold a space vanish
// without a log entry, so they do not count as errors.
struct ListCase {
  const char* text;
  std::vector<float> expected;
  int errors;  // pieces logged as unreadable
};

class ConfigSongDataItemTest : public HostTest {};

TEST_F(ConfigSongDataItemTest, ListTextKeepsGoodPiecesInOrder) {
  // Comma and semicolon both separate and may be mixed in one text. A bad piece costs only itself,
  // and the pieces after it are still read. One leading sign is accepted, while "+-1" and "--2"
  // are unreadable.
  const ListCase cases[] = {
      {"", {}, 0},
      {"0,12.5;30, 45", {0.0f, 12.5f, 30.0f}, 0},  // the piece with a space is dropped
      {"1,,2;;", {1.0f, 2.0f}, 0},
      {"+1.5;-2,1e1,2.5E-1", {1.5f, -2.0f, 10.0f, 0.25f}, 0},
      {"abc,1", {1.0f}, 1},
      {"1.5.2;3", {3.0f}, 1},
      {"nan,inf,1e40,4", {4.0f}, 3},  // only finite numbers make sense as times and speeds
      {"+-1,--2,5", {5.0f}, 2},
      {"1,2 ,3", {1.0f, 3.0f}, 0},
  };
  for (const ListCase& c : cases) {
    // The log collects entries over the whole test, so it is emptied to count the errors of this
    // text alone.
    log.Clear();
    EXPECT_EQ(ConfigSongDataItem::GetListFloatFromString(c.text), c.expected) << c.text;
    EXPECT_EQ(log.Count("Error:"), c.errors) << c.text;
  }
}

TEST_F(ConfigSongDataItemTest, UnreadablePieceIsLoggedWithTheWholeText) {
  ConfigSongDataItem::GetListFloatFromString("0;x1;2");
  // The entry names the bad piece first and then the full text it came from, so the broken
  // catalogue cell can be found again.
  EXPECT_TRUE(log.Contains(host::LogLevel::Error, "Error:x1,0;x1;2,"));
}

TEST_F(ConfigSongDataItemTest, SegmentListsAreParsedOnceAndKept) {
  ConfigSongDataItem song;
  song.str_SongClip = "0,30,60";
  song.str_SongSpeed = "1,1.2,1.4";
  // The first read parses both texts and stores the lists. Code that fills a record has to set the
  // texts before anything asks for the lists.
  EXPECT_EQ(song.SongTrackClip(), (std::vector<float>{0.0f, 30.0f, 60.0f}));
  EXPECT_EQ(song.SongTrackSpeed(), (std::vector<float>{1.0f, 1.2f, 1.4f}));
  song.str_SongClip = "5";  // a later change of the text is not seen: the parsed list is kept
  EXPECT_EQ(song.SongTrackClip().size(), 3u);
}

TEST_F(ConfigSongDataItemTest, BrokenSegmentListsBecomeNeutralSegments) {
  struct Case {
    const char* clip;
    const char* speed;
    std::vector<float> clips;
    std::vector<float> speeds;
  };
  // A missing clip list becomes one segment starting at 0, and missing speeds are filled with 1 up
  // to the number of clip points. With three clips and the one speed 1.2 the result is 1.2, 1, 1.
  const Case cases[] = {
      {"", "", {0.0f}, {1.0f}},
      {"", "1.5", {0.0f}, {1.5f}},
      {"0,30,60", "1.2", {0.0f, 30.0f, 60.0f}, {1.2f, 1.0f, 1.0f}},
      {"0,30", "", {0.0f, 30.0f}, {1.0f, 1.0f}},
      {"0", "1,2,3", {0.0f}, {1.0f, 2.0f, 3.0f}},  // extra speeds are harmless and kept
  };
  for (const Case& c : cases) {
    // A new record for each case, because a record keeps the lists it parsed first.
    ConfigSongDataItem song;
    song.id = 42;
    song.str_SongClip = c.clip;
    song.str_SongSpeed = c.speed;
    EXPECT_EQ(song.SongTrackClip(), c.clips) << c.clip << " / " << c.speed;
    EXPECT_EQ(song.SongTrackSpeed(), c.speeds) << c.clip << " / " << c.speed;
  }
  // The warning names the song by its id. It is looked for once after the loop, so it shows that
  // some repair was logged, not that each one was.
  EXPECT_TRUE(log.Contains(host::LogLevel::Warning, "Song 42"));
}

TEST_F(ConfigSongDataItemTest, SpeedGrowsOncePerCompletedPass) {
  ConfigSongDataItem song;
  // Two clip points make two sections, so one pass covers two tracks and the speed rises at every
  // second track.
  song.str_SongClip = "0;20";
  song.gameSpeedBegin = 1.0f;
  song.gameSpeedIncrease = 0.3f;
  EXPECT_FLOAT_EQ(song.GetSpeedinGameTrack(0), 1.0f);
  EXPECT_FLOAT_EQ(song.GetSpeedinGameTrack(1), 1.0f);
  // Track 5 divided by 2 sections is 2 whole passes: 1.0 + 2 x 0.3 = 1.6.
  EXPECT_FLOAT_EQ(song.GetSpeedinGameTrack(5), 1.6f);
  // -3 / 2 is -1 in integer division, which gives 1.0 - 0.3 = 0.7. Rounding down would give -2 and
  // 0.4.
  EXPECT_FLOAT_EQ(song.GetSpeedinGameTrack(-3), 0.7f);  // truncated toward zero

  // The empty clip list counts as one section, which also keeps the division away from zero. Track
  // 2 is then two passes with the record's default speeds.
  ConfigSongDataItem empty;  // no clip points: one section, so every track is a pass
  EXPECT_FLOAT_EQ(empty.GetSpeedinGameTrack(2), 1.6f);
}

TEST_F(ConfigSongDataItemTest, CachedFilesStayInTheDataFolder) {
  ConfigSongDataItem song;
  song.storeID = "moonlight_01";
  EXPECT_EQ(song.GetLocalAudioFilePath(), host::Platform::DataFolder() / "moonlight_01.mp3");
  EXPECT_EQ(song.GetLocalNoteDataPath(), host::Platform::DataFolder() / "moonlight_01.mid");
  EXPECT_EQ(song.GetAudioFileName(), "moonlight_01");
  EXPECT_EQ(song.GetNoteDataName(), "moonlight_01");

  // The ids hold path separators or parent steps. Whatever file name is made of them, its direct
  // parent has to be the data folder.
  for (const char* hostile : {"../../etc/passwd", "/tmp/x", "a\\b", ".."}) {
    song.storeID = hostile;
    EXPECT_EQ(song.GetLocalAudioFilePath().parent_path(), host::Platform::DataFolder()) << hostile;
    EXPECT_EQ(song.GetLocalNoteDataPath().parent_path(), host::Platform::DataFolder()) << hostile;
  }
}

// A valid row of 19 cells in catalogue order, which other tests copy and change in one place. The
// views point to string literals, so they stay valid after the function returns.
std::array<std::string_view, 19> GoodRow() {
  return {"7",         "Moonlight", "moon",       "Composer",   "3",    "150", "1",
          "1.5",       "2",         "http://n/m", "http://a/m", "1.25", "0.5", "0;30,60",
          "1;1.2;1.4", "960",       "120.5",      "HOT",        "2"};
}

TEST_F(ConfigSongDataItemTest, CatalogueRowFillsColumnsInOrder) {
  ConfigSongDataItem song;
  std::string error;
  const auto row = GoodRow();
  // The error text is filled for the failure message, and the assertion stops the test before the
  // fields of a half-filled record are compared.
  ASSERT_TRUE(song.FillFromTextCells(row, &error)) << error;
  EXPECT_EQ(song.id, 7);
  EXPECT_EQ(song.songName, "Moonlight");
  EXPECT_EQ(song.storeID, "moon");
  EXPECT_EQ(song.author, "Composer");
  EXPECT_EQ(song.levelUnlock, 3);
  EXPECT_EQ(song.priceRuby, 150);
  EXPECT_EQ(song.songLoop, 1);
  EXPECT_FLOAT_EQ(song.versionNoteData, 1.5f);
  EXPECT_FLOAT_EQ(song.versionAudioFile, 2.0f);
  EXPECT_EQ(song.urlNoteData, "http://n/m");
  EXPECT_EQ(song.urlAudioFile, "http://a/m");
  EXPECT_FLOAT_EQ(song.gameSpeedBegin, 1.25f);
  EXPECT_FLOAT_EQ(song.gameSpeedIncrease, 0.5f);
  // The cell mixes both separators, "0;30,60", and is parsed only when the list is asked for.
  EXPECT_EQ(song.SongTrackClip(), (std::vector<float>{0.0f, 30.0f, 60.0f}));
  EXPECT_EQ(song.SongTrackSpeed(), (std::vector<float>{1.0f, 1.2f, 1.4f}));
  EXPECT_FLOAT_EQ(song.beginDistanceBySecond, 960.0f);
  EXPECT_FLOAT_EQ(song.addExtraDistance, 120.5f);
  EXPECT_EQ(song.typeSong, "HOT");
  EXPECT_EQ(song.Category, 2);
  EXPECT_EQ(song.difficult, Difficulty::Advanced);  // never read from the text
  EXPECT_EQ(song.starsToUnlock, 0);
  EXPECT_FALSE(song.banded);  // the column is optional and off by default
}

TEST_F(ConfigSongDataItemTest, TheOptionalTwentiethColumnMarksTheNoteFileBanded) {
  const auto row = GoodRow();
  // Copied into a vector because the array from GoodRow is fixed at 19 cells and this test needs a
  // twentieth.
  std::vector<std::string_view> cells(row.begin(), row.end());
  cells.push_back("1");
  ConfigSongDataItem song;
  std::string error;
  ASSERT_TRUE(song.FillFromTextCells(cells, &error)) << error;
  EXPECT_TRUE(song.banded);
  // The same record is filled again, so a "0" has to clear the flag left by the first fill.
  cells.back() = "0";
  ASSERT_TRUE(song.FillFromTextCells(cells, &error)) << error;
  EXPECT_FALSE(song.banded);
  // Only the exact texts "0" and "1" are accepted. An empty twentieth cell is refused, although a
  // row without that cell is fine.
  for (const char* bad : {"2", "yes", "", " 1"}) {
    cells.back() = bad;
    EXPECT_FALSE(song.FillFromTextCells(cells, &error)) << bad;
    EXPECT_NE(error.find("column 20"), std::string::npos) << error;
  }
  // Through the catalogue reader: rows with and without the column in one text.
  std::string text = "header\n";
  // The first row ends after 19 cells and the second has a tab and a "1" added. The reader has to
  // accept both lengths in one text and skip the header line.
  for (const char* flag : {"", "\t1"}) {
    std::string line;
    for (std::size_t i = 0; i < row.size(); ++i) line += (i ? "\t" : "") + std::string(row[i]);
    text += line + flag + "\n";
  }
  const auto catalogue = ConfigSongData::LoadCatalogue(text);
  ASSERT_TRUE(catalogue) << catalogue.Error();
  // Both rows carry id 7, and both are kept as records.
  ASSERT_EQ((*catalogue)->count(), 2);
  EXPECT_FALSE((*catalogue)->Records()[0]->banded);
  EXPECT_TRUE((*catalogue)->Records()[1]->banded);
}

TEST_F(ConfigSongDataItemTest, BadCatalogueRowsAreRefusedWithTheirReason) {
  struct Case {
    // The error text counts columns from 1, so cell 5 here is reported as "column 6".
    int column;  // 0-based cell to replace, or -1 to drop the last cell
    const char* value;
    const char* reason;
  };
  // Each case breaks a single cell, so the reason can only come from that cell. The last value is
  // too large for a 32-bit integer and is refused instead of being cut down.
  const Case cases[] = {
      {-1, "", "19 cells"},
      {5, "", "column 6"},     // an empty price
      {0, "7.5", "column 1"},  // an id must be whole
      {0, " 7", "column 1"},   // cells are not trimmed
      {8, "1,5", "column 9"},  // "." is the only decimal point
      {18, "99999999999", "column 19"},
  };
  for (const Case& c : cases) {
    // A fresh row each time, so that the change of one case does not carry over to the next.
    const auto row = GoodRow();
    std::vector<std::string_view> cells(row.begin(), row.end());
    if (c.column < 0) {
      cells.pop_back();
    } else {
      cells[c.column] = c.value;
    }
    ConfigSongDataItem song;
    std::string error;
    EXPECT_FALSE(song.FillFromTextCells(cells, &error)) << c.reason;
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
  }
  const auto row = GoodRow();
  std::vector<std::string_view> longer(row.begin(), row.end());
  // A twentieth cell is read as the banded flag, and "extra" is neither "0" nor "1".
  longer.push_back("extra");
  ConfigSongDataItem song;
  // The error pointer may be null: the row is still refused, just without a reason.
  EXPECT_FALSE(song.FillFromTextCells(longer, nullptr));
}

}  // namespace
