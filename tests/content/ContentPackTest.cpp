// The committed content pack, loaded the way the game loads it: catalogue, note files, audio,
// tables, configuration and localisation.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <set>

#include "host/ui/Localization.hpp"
#include "song/MidiFile.hpp"
#include "song/MidiNoteGenerator.hpp"
#include "song/TilePlacement.hpp"
#include "startup/ConfigDailyQuest.hpp"
#include "startup/ConfigManager.hpp"
#include "startup/ConfigSongData.hpp"
#include "startup/ConfigUserLevel.hpp"
#include "startup/GameConfigModel.hpp"
#include "tests/content/PackTestSupport.hpp"
#include "util/JsonSerializer.hpp"

namespace fs = std::filesystem;
using packtest::PackDir;
using packtest::ReadText;

namespace {

// Inclusive range of MIDI pitches whose notes belong to one difficulty band.
struct BandRange {
  Difficulty band;
  int low;
  int high;
};
// The order matters: the density test walks this array and expects each band to have at least as
// many rows as the one before it. The ranges do not overlap, so a pitch belongs to one band at
// most, and pitches such as 70 or 110 belong to none.
constexpr BandRange kBands[] = {{Difficulty::SuperEasy, 60, 64},
                                {Difficulty::Easy, 72, 76},
                                {Difficulty::Normal, 84, 88},
                                {Difficulty::Advanced, 96, 102},
                                {Difficulty::SuperHard, 120, 124}};

// Relative addresses in the pack resolve against the file that holds them; all of ours sit
// in the pack's top folder.
fs::path Resolve(const std::string& address) {
  // An empty address resolves to the pack folder itself, which exists, so an existence check alone
  // does not show that an address was filled in.
  return PackDir() / address;
}

// Parsed on first use and then shared by the tests that only read it. The load result is not
// looked at here; the first catalogue test parses the same file again with an error string and
// reports what went wrong.
const ConfigSongData& Catalogue() {
  static const std::unique_ptr<ConfigSongData> table = [] {
    auto t = std::make_unique<ConfigSongData>();
    t->AppendConfigFromData(ReadText(PackDir() / "songs.tsv"));
    return t;
  }();
  return *table;
}

// Falls back to a default model when the file does not parse, so that level building can go on;
// the configuration test is the one that reports the parse error. The file is read again on each
// call.
GameConfigModel Config() {
  auto config = GameConfigModel::FromJsonText(ReadText(PackDir() / "config.json"));
  return config ? *config : GameConfigModel{};
}

// Takes the path from catalogue row to note file to generator, with the song and the configuration
// as the generator's context. An unreadable note file gives an empty level rather than a failure,
// so a caller that needs rows has to assert that there are some.
std::vector<NoteData> Level(const ConfigSongDataItem& song, Difficulty band) {
  auto read = MidiFile::Read(packtest::ReadBytes(Resolve(song.urlNoteData)));
  if (!read) return {};
  MidiNoteGenerator generator(NoteGeneratorContext::From(song, Config()));
  return generator.BuildLevel(*read.file, band);
}

// The catalogue's songs without a note file: the game makes their levels from the audio.
bool Analysed(const ConfigSongDataItem& song) {
  // Tests that read a note file or its recorded segments skip these songs, because an empty
  // address would resolve to the pack folder instead of a file.
  return song.urlNoteData.empty();
}

// Note-file time → audio time through the segment map the tool recorded.
double ToAudio(const nlohmann::json& song, double fileTime) {
  // Needs at least one segment, sorted by gameStart. Speed divides the time spent in a segment:
  // with a segment at gameStart 30, audioStart 30 and speed 1.25, file time 40 becomes 30 + 10 /
  // 1.25 = 38 s of audio.
  const nlohmann::json& segs = song["segments"];
  // The search stops at the last segment that has started. A time equal to a segment's gameStart
  // counts as that later segment, and a time before the first start is still measured from segment
  // 0.
  size_t j = 0;
  while (j + 1 < segs.size() && segs[j + 1]["gameStart"].get<double>() <= fileTime) ++j;
  return segs[j]["audioStart"].get<double>() +
         (fileTime - segs[j]["gameStart"].get<double>()) / segs[j]["speed"].get<double>();
}

}  // namespace

// Rows fall into two kinds with different rules: a song with a note file has its own files and
// several ever faster segments, while an analysed song borrows another song's audio and has a
// single segment.
TEST(ContentCatalogue, EveryRowLoadsWithItsFilesAndRisingSegments) {
  std::string error;
  ConfigSongData table;
  // Loads a table of its own instead of the shared one, so that a parse error ends the test here
  // with its message.
  ASSERT_TRUE(table.AppendConfigFromData(ReadText(PackDir() / "songs.tsv"), &error)) << error;
  ASSERT_GE(table.count(), 12);
  // A repeated id or storeID makes insert return false in second, which fails the row that repeats
  // it.
  std::set<int> ids;
  std::set<std::string> stores;
  int analysed = 0;
  for (const auto& song : table.Records()) {
    SCOPED_TRACE(song->songName);
    EXPECT_TRUE(ids.insert(song->id).second);
    EXPECT_TRUE(stores.insert(song->storeID).second);
    EXPECT_TRUE(fs::exists(Resolve(song->urlAudioFile))) << song->urlAudioFile;
    const auto& clip = song->SongTrackClip();
    const auto& speed = song->SongTrackSpeed();
    if (Analysed(*song)) {
      // The audio of another song of the pack; its tiles are in song time, so one segment at
      // the song's own speed, and rows 0.2 s apart (the analysis' closest) just touch.
      ++analysed;
      // The manifest names the song whose audio is borrowed. That name must itself be a song of
      // the manifest, and the address in the catalogue must point at its mp3.
      const nlohmann::json* info = packtest::ManifestSong(song->storeID);
      ASSERT_NE(info, nullptr);
      EXPECT_TRUE(info->value("analysed", false));
      const std::string audioOf = info->value("audioOf", "");
      EXPECT_EQ(song->urlAudioFile, "songs/" + audioOf + ".mp3");
      EXPECT_NE(packtest::ManifestSong(audioOf), nullptr) << audioOf;
      EXPECT_EQ(clip, std::vector<float>{0.0f});
      EXPECT_EQ(speed, std::vector<float>{1.0f});
      // At 2400 units per second, rows 0.2 s apart lie 480 units apart, exactly the height of a
      // short tile.
      EXPECT_EQ(song->beginDistanceBySecond, 2400.0f);
      // Equal values make the lead-in one second of board travel.
      EXPECT_EQ(song->addExtraDistance, song->beginDistanceBySecond);
      EXPECT_GE(song->Category, 1);
      EXPECT_LE(song->Category, 3);
      EXPECT_EQ(song->levelUnlock, 1);
      continue;
    }
    EXPECT_TRUE(fs::exists(Resolve(song->urlNoteData))) << song->urlNoteData;
    EXPECT_EQ(song->urlNoteData, "songs/" + song->storeID + ".mid");
    EXPECT_EQ(song->urlAudioFile, "songs/" + song->storeID + ".mp3");
    // Both sizes are asserted, not just expected, because the loop below indexes the two lists
    // together.
    ASSERT_GE(clip.size(), 3u);
    ASSERT_EQ(clip.size(), speed.size());
    EXPECT_EQ(clip[0], 0.0f);
    // Both lists must rise strictly: a repeated start would leave a segment without length, and a
    // repeated speed would be a segment that does not get faster.
    for (size_t i = 1; i < clip.size(); ++i) {
      EXPECT_GT(clip[i], clip[i - 1]);
      EXPECT_GT(speed[i], speed[i - 1]);
    }
    // Checked on its own because the lead-in ratios below divide by it. A lead-in distance of 1800
    // at 1200 units per second, for instance, is 1.5 s and passes.
    EXPECT_GT(song->beginDistanceBySecond, 0.0f);
    // The lead-in is between half a second and two seconds of board travel.
    EXPECT_GE(song->addExtraDistance / song->beginDistanceBySecond, 0.5f);
    EXPECT_LE(song->addExtraDistance / song->beginDistanceBySecond, 2.0f);
    EXPECT_GE(song->Category, 1);
    EXPECT_LE(song->Category, 3);
    EXPECT_GE(song->levelUnlock, 1);
    // A song held back by a level must also have a ruby price; a song open from level 1 may have
    // none.
    if (song->levelUnlock > 1) {
      EXPECT_GT(song->priceRuby, 0);
    }
  }
  EXPECT_EQ(analysed, 1) << "one song exercises the loader's analysis";
  EXPECT_EQ(table.Records().front()->id, 1) << "the tutorial plays the first song";
  for (const char* kind : {"HOT", "NEW", "NORMAL"})
    EXPECT_TRUE(table.FindRecordsByIndex<std::string>("typeSong", kind)) << kind;
  for (const char* mode : {"CHALLENGE_BEGINNER", "CHALLENGE_SKILLED", "CHALLENGE_MASTER"})
    EXPECT_TRUE(table.GetSongByTypeSong(mode)) << mode;
  for (int category = 1; category <= 3; ++category)
    EXPECT_TRUE(table.GetListSongsWithCategory(category)) << category;
}

TEST(ContentNoteFiles, OneTempoAndEveryNoteInsideItsBand) {
  for (const auto& song : Catalogue().Records()) {
    SCOPED_TRACE(song->songName);
    if (Analysed(*song)) continue;  // no note file
    auto read = MidiFile::Read(packtest::ReadBytes(Resolve(song->urlNoteData)));
    ASSERT_TRUE(read) << read.error;
    // The onset test turns ticks into seconds with one constant factor, which is right only while
    // the tempo never changes within a file.
    EXPECT_EQ(read.file->EventsOfKind(MidiMetaKind::SetTempo).size(), 1u);
    // Reading a band that got no note creates a zero entry, so the check after the loop fails for
    // a missing band instead of passing over it.
    std::map<int, int> perBand;
    for (const MidiEvent& e : read.file->EventsOfKind(MidiChannelKind::NoteOn)) {
      // A stray pitch would land in the Easy band, so every note must sit in a band range.
      bool inside = false;
      for (const BandRange& b : kBands) {
        if (e.data1 >= b.low && e.data1 <= b.high) {
          inside = true;
          ++perBand[static_cast<int>(b.band)];
        }
      }
      EXPECT_TRUE(inside) << "note " << int(e.data1) << " at tick " << e.absoluteTick;
    }
    for (const BandRange& b : kBands) EXPECT_GT(perBand[static_cast<int>(b.band)], 0);
  }
}

// Equal sizes are accepted between neighbouring bands; only a harder band with fewer rows fails.
// The comparison restarts at zero for each song.
TEST(ContentNoteFiles, EveryBandMakesALevelAndBandsGrowInDensity) {
  for (const auto& song : Catalogue().Records()) {
    SCOPED_TRACE(song->songName);
    if (Analysed(*song)) continue;  // no note file
    size_t previous = 0;
    for (const BandRange& b : kBands) {
      std::vector<NoteData> level = Level(*song, b.band);
      ASSERT_FALSE(level.empty()) << static_cast<int>(b.band);
      EXPECT_GE(level.size(), previous) << "band " << static_cast<int>(b.band);
      previous = level.size();
      const nlohmann::json* info = packtest::ManifestSong(song->storeID);
      ASSERT_NE(info, nullptr);
      // Indexed by the numeric value of the band, so the order here has to follow the Difficulty
      // enum, and the spelling has to match the band keys in the manifest.
      const char* names[] = {"SuperEasy", "Easy", "Normal", "Advanced", "SuperHard"};
      EXPECT_EQ(static_cast<int>(level.size()),
                (*info)["bands"][names[static_cast<int>(b.band)]]["rows"].get<int>())
          << "the game keeps exactly the rows the tool wrote";
    }
  }
}

TEST(ContentNoteFiles, AdvancedLevelHasEverySegmentAndTilesThatTouchWithoutOverlap) {
  for (const auto& song : Catalogue().Records()) {
    SCOPED_TRACE(song->songName);
    if (Analysed(*song)) continue;  // no note file
    std::vector<NoteData> level = Level(*song, Difficulty::Advanced);
    ASSERT_GE(level.size(), 20u);
    const int segments = static_cast<int>(song->SongTrackClip().size());
    std::set<int> seen;
    // Counts rows whose noteEvent is positive and even. Zero is even too, so without the test for
    // a positive value the rows without a marker would be counted.
    int evenMarkers = 0;
    int longTiles = 0;
    for (const NoteData& n : level) {
      seen.insert(n.indexTrack);
      if (n.noteEvent > 0 && n.noteEvent % 2 == 0) ++evenMarkers;
      if (n.duration > 0) ++longTiles;
    }
    // The distinct track indexes must be as many as the catalogue's segments, so a segment that
    // received no tile shows up as a missing index.
    EXPECT_EQ(static_cast<int>(seen.size()), segments);
    EXPECT_EQ(evenMarkers, segments) << "one last-tile marker per segment";
    // The final row closes the last segment and carries twice the segment count: 6 for a song with
    // three segments.
    EXPECT_EQ(level.back().noteEvent, 2 * segments);
    EXPECT_GT(longTiles, 0);
    // Turns seconds into board units, so that time gaps can be compared with tile heights.
    const float bds = song->beginDistanceBySecond;
    float closest = 1e9f;
    for (size_t i = 1; i < level.size(); ++i) {
      const NoteData& a = level[i - 1];
      const NoteData& b = level[i];
      // Distance between the starts of two neighbouring rows. Rows out of time order give a
      // negative gap, which fails the height check as well.
      float gap = (b.timeAppear - a.timeAppear) * bds;
      closest = std::min(closest, gap);
      // A short tile is 480 units high; a long one as high as its length.
      float height = a.duration > 0 ? a.duration * bds : 480.0f;
      // The half unit absorbs float rounding for rows that are meant to touch exactly.
      EXPECT_GE(gap + 0.5f, height) << "tiles " << i - 1 << " and " << i << " overlap";
    }
    // This fails in both directions: below 480 the rows overlap, and above it the song scrolls
    // faster than its closest rows need.
    EXPECT_NEAR(closest, 480.0f, 2.0f) << "the closest rows touch";
  }
}

// The placement rule keeps every row of the pack. The catalogue's distance per second holds for
// every band but the super hard ones whose paired rows sit closer than a tile to a neighbour
// (the partner's column may be the neighbour's): those scroll as fast as that needs.
TEST(ContentNoteFiles, EveryBandKeepsItsRowsUnderThePlacementRule) {
  // Counts the levels across the whole pack whose distance per second had to go up.
  int raised = 0;
  for (const auto& song : Catalogue().Records()) {
    if (Analysed(*song)) continue;
    for (const BandRange& b : kBands) {
      SCOPED_TRACE(song->songName + " " + ToString(b.band));
      std::vector<NoteData> level = Level(*song, b.band);
      // Place works on the level it is given, so the untouched rows are kept for the comparison
      // and for working out the distance they require.
      const std::vector<NoteData> before = level;
      const TilePlacement::Outcome placed = TilePlacement::Place(
          level, song->beginDistanceBySecond, static_cast<int>(song->SongTrackClip().size()));
      // No row may be dropped, and the loop below checks that times and segment markers come
      // through unchanged. Columns are not compared, since placing tiles may move them.
      EXPECT_EQ(placed.thinned, 0);
      ASSERT_EQ(level.size(), before.size());
      for (std::size_t i = 0; i < level.size(); ++i) {
        EXPECT_EQ(level[i].timeAppear, before[i].timeAppear);
        EXPECT_EQ(level[i].noteEvent, before[i].noteEvent);
      }
      // Any band other than super hard takes this branch even if it was raised, so a changed
      // distance there fails the equality instead of being counted.
      if (b.band != Difficulty::SuperHard || !placed.raised) {
        EXPECT_EQ(placed.distancePerSecond, song->beginDistanceBySecond);
        continue;
      }
      ++raised;
      // The two checks together show that a raise is both needed and no larger than needed: the
      // catalogue's distance does not hold for the original rows, and the new one equals what
      // those rows require.
      EXPECT_EQ(placed.distancePerSecond, TilePlacement::RequiredDistance(before));
      EXPECT_FALSE(TilePlacement::Holds(before, song->beginDistanceBySecond));
    }
  }
  EXPECT_LE(raised, 4);
}

// Analysed songs are included here, since they have audio and a manifest entry like the others.
TEST(ContentAudio, EverySongDecodesToTheRecordedLengthAtAHealthyLevel) {
  for (const auto& song : Catalogue().Records()) {
    SCOPED_TRACE(song->songName);
    const nlohmann::json* info = packtest::ManifestSong(song->storeID);
    ASSERT_NE(info, nullptr);
    packtest::DecodedAudio audio = packtest::DecodeMp3(Resolve(song->urlAudioFile));
    ASSERT_TRUE(audio.error.empty()) << audio.error;
    EXPECT_EQ(audio.rate, (*info)["sampleRate"].get<long>());
    // The length must match to the sample. Dividing this count by the rate gives seconds, so there
    // is one sample value per moment, not one per channel.
    EXPECT_EQ(static_cast<long long>(audio.samples.size()), (*info)["samples"].get<long long>());
    const double seconds = static_cast<double>(audio.samples.size()) / audio.rate;
    EXPECT_GE(seconds, 60.0);
    EXPECT_LE(seconds, 120.0);
    double peak = 0;
    double sum = 0;
    for (float s : audio.samples) {
      peak = std::max(peak, static_cast<double>(std::fabs(s)));
      sum += static_cast<double>(s) * s;
    }
    // The sum holds squares, so the factor is 10 where an amplitude takes 20: a mean square of
    // 0.01, which is an RMS of 0.1, gives -20 dB.
    const double rmsDb = 10 * std::log10(sum / static_cast<double>(audio.samples.size()));
    // A peak of -3 dB is an amplitude of about 0.71, so the loudest sample must lie between that
    // and full scale, which it may not reach.
    EXPECT_GT(20 * std::log10(peak), -3.0);
    EXPECT_LT(peak, 1.0);
    // The RMS bounds correspond to amplitudes of about 0.05 and 0.25, which keeps the songs of the
    // pack near one loudness.
    EXPECT_GT(rmsDb, -26.0);
    EXPECT_LT(rmsDb, -12.0);
  }
}

TEST(ContentAudio, EverySongBeginsWithItsFirstTileWithinASecond) {
  // After the start press the board stays empty until the first tile arrives, and the song is
  // silent until its first note: neither may last more than about a second.
  for (const auto& song : Catalogue().Records()) {
    SCOPED_TRACE(song->songName);
    if (Analysed(*song)) continue;  // no note file
    const nlohmann::json* info = packtest::ManifestSong(song->storeID);
    ASSERT_NE(info, nullptr);
    // Ends as the earliest first note of the bands, in audio time. The large start value is
    // replaced by the first band, because an empty level stops the test.
    double firstTile = 1e9;
    for (const BandRange& b : kBands) {
      // The first row's time is moved forward to its note and then mapped to the audio, so the
      // one-second limit applies to what the player hears.
      std::vector<NoteData> level = Level(*song, b.band);
      ASSERT_FALSE(level.empty());
      // The game places each tile 0.1 s before its note.
      const double note = ToAudio(*info, level.front().timeAppear + 0.1);
      EXPECT_LE(note, 1.0 + 1e-3) << "band " << static_cast<int>(b.band);
      firstTile = std::min(firstTile, note);
    }
    packtest::DecodedAudio audio = packtest::DecodeMp3(Resolve(song->urlAudioFile));
    ASSERT_TRUE(audio.error.empty()) << audio.error;
    // The first note is heard where its tile says: loud within a fifth of a second of it.
    const auto at = [&](double seconds) {
      return std::min(audio.samples.size(), static_cast<size_t>(seconds * audio.rate));
    };
    float loudest = 0.0f;
    for (size_t i = at(std::max(0.0, firstTile - 0.05)); i < at(firstTile + 0.2); ++i)
      loudest = std::max(loudest, std::fabs(audio.samples[i]));
    EXPECT_GT(loudest, 0.1f) << "first note at " << firstTile << " s";
  }
}

TEST(ContentAudio, AdvancedNotesFallOnTheOnsetsOfTheRenderedAudio) {
  for (const auto& song : Catalogue().Records()) {
    SCOPED_TRACE(song->songName);
    if (Analysed(*song)) continue;  // no note file
    packtest::DecodedAudio audio = packtest::DecodeMp3(Resolve(song->urlAudioFile));
    ASSERT_TRUE(audio.error.empty()) << audio.error;
    auto onsets = packtest::DetectOnsets(audio);
    // Skipping leaves the whole test, not just this song, so on a machine without the detector no
    // onsets are compared.
    if (!onsets) GTEST_SKIP() << "aubioonset is not installed";
    const nlohmann::json* info = packtest::ManifestSong(song->storeID);
    ASSERT_NE(info, nullptr);
    auto read = MidiFile::Read(packtest::ReadBytes(Resolve(song->urlNoteData)));
    ASSERT_TRUE(read);
    // Division is the number of ticks in a quarter note, and a quarter lasts 0.5 s at this tempo.
    // With a division of 480, tick 960 falls at 1.0 s.
    const double perTick = 0.5 / read.file->Division();  // the file's one tempo: 500000 µs
    int notes = 0;
    int matched = 0;
    double worst = 0;
    // A set, so that notes struck together on one tick count as one expected onset and the ticks
    // come out in rising order. The pitch limits below repeat the Advanced range of the band table
    // and must change with it.
    std::set<std::uint64_t> ticks;
    for (const MidiEvent& e : read.file->EventsOfKind(MidiChannelKind::NoteOn))
      if (e.data1 >= 96 && e.data1 <= 102) ticks.insert(e.absoluteTick);
    for (std::uint64_t tick : ticks) {
      double t = ToAudio(*info, static_cast<double>(tick) * perTick);
      // Finds the first onset not earlier than 20 ms before the note, which needs the onsets
      // sorted. For a note at 5.000 s the search starts at 4.980; an onset at 4.990 matches with
      // an error of 10 ms, and one at 5.030 leaves the note unmatched.
      auto it = std::lower_bound(onsets->begin(), onsets->end(), t - 0.020);
      ++notes;
      if (it != onsets->end() && std::fabs(*it - t) <= 0.020) {
        ++matched;
        worst = std::max(worst, std::fabs(*it - t));
      }
    }
    // Puts the count and the worst error into the test report for each song, also when the test
    // passes.
    RecordProperty(song->storeID + "_onsets",
                   std::to_string(matched) + "/" + std::to_string(notes) + " worst " +
                       std::to_string(static_cast<int>(worst * 1000)) + " ms");
    // The detector misses a few soft repeated notes; the ones it finds must line up.
    EXPECT_GE(matched, notes * 95 / 100) << matched << " of " << notes << " advanced notes";
    EXPECT_LE(worst, 0.020);
  }
}

TEST(ContentTables, UserLevelsRiseSmoothlyToAMarkedTop) {
  ConfigUserLevel table;
  std::string error;
  ASSERT_TRUE(table.AppendConfigFromData(ReadText(PackDir() / "levels.tsv"), &error)) << error;
  ASSERT_GE(table.count(), 50);
  const auto& rows = table.Records();
  // Levels are numbered from 1 without gaps, so the row index gives the level. The last row is
  // left out of the growth checks because it has no next level and carries 0 there.
  for (size_t i = 0; i < rows.size(); ++i) {
    EXPECT_EQ(rows[i]->level, static_cast<int>(i) + 1);
    EXPECT_GT(rows[i]->rewardRuby, 0);
    if (i + 1 < rows.size()) {
      EXPECT_GT(rows[i]->expNextToLevelUp, 0);
      if (i > 0) {
        EXPECT_GT(rows[i]->expNextToLevelUp, rows[i - 1]->expNextToLevelUp);
      }
      // expTotal is a running sum: a row with total 300 that needs 150 more must be followed by a
      // row with total 450.
      EXPECT_EQ(rows[i + 1]->expTotal, rows[i]->expTotal + rows[i]->expNextToLevelUp);
    }
  }
  // Zero marks the top level. As levels run from 1 to the row count, a song asking for a higher
  // one could never be reached by levelling, which the loop below rules out.
  EXPECT_EQ(rows.back()->expNextToLevelUp, 0);
  for (const auto& song : Catalogue().Records())
    EXPECT_LE(song->levelUnlock, table.count()) << song->songName;
}

TEST(ContentTables, QuestsCoverEveryDayAndTierAndAdvanceOnReportedEvents) {
  ConfigDailyQuest table;
  std::string error;
  ASSERT_TRUE(table.AppendConfigFromData(ReadText(PackDir() / "quests.tsv"), &error)) << error;
  host::Localization& loc = host::Localization::Instance();
  // The localisation is one shared instance, so the test loads the table itself and does not
  // depend on which tests ran before. An empty string means that loading succeeded.
  ASSERT_EQ(loc.LoadCSV(ReadText(PackDir() / "localization.csv")), "");
  // The only events the game reports to the quests.
  const std::set<std::string> reported = {"HEADPHONE", "STAR_SONG", "SCORE", "HIT_PERFECT"};
  for (const char* day :
       {"MONDAY", "TUESDAY", "WEDNESDAY", "THURSDAY", "FRIDAY", "SATURDAY", "SUNDAY"}) {
    SCOPED_TRACE(day);
    auto rows = table.GetQuestsByDay(day);
    ASSERT_FALSE(rows.empty());
    std::set<int> tiers;
    for (const auto& q : rows) {
      tiers.insert(q->levelUnlock);
      EXPECT_TRUE(reported.count(q->paramEffect)) << q->paramEffect;
      // GREATER_OR_EQUAL never moves the value, so such a quest could never finish.
      EXPECT_TRUE(q->typeParam == "COMPARE" || q->typeParam == "ADD") << q->typeParam;
      EXPECT_GT(q->paramValue, 0);
      EXPECT_GT(q->rubyReward, 0);
      EXPECT_TRUE(loc.Exists(q->description)) << q->description;
    }
    // Comparing whole sets catches a missing tier as well as an unexpected one.
    EXPECT_EQ(tiers, (std::set<int>{0, 1, 2}));
  }
}

TEST(ContentConfiguration, RecordsParseAndLinksResolveInsideThePack) {
  std::string error;
  auto config = GameConfigModel::FromJsonText(ReadText(PackDir() / "config.json"), &error);
  ASSERT_TRUE(config) << error;
  for (const std::string* link : {&config->ConfigSongData_Link, &config->ConfigUserLevel_Link,
                                  &config->ConfigQuest_Link, &config->localizationURL}) {
    // Checked apart from existence, because an empty link would resolve to the pack folder and
    // pass the next check.
    EXPECT_FALSE(link->empty());
    EXPECT_TRUE(fs::exists(Resolve(*link))) << *link;
  }
  EXPECT_GT(config->secondsPerLife, 0);
  EXPECT_EQ(config->lives_exchange_values.size(), config->lives_exchange_prices.size());
  auto versions =
      JsonSerializer::Deserialize<GameVersionModel>(ReadText(PackDir() / "versions.json"), &error);
  ASSERT_TRUE(versions) << error;
  EXPECT_GT(versions->config, 0);

  // Every offered language has a flag in the pack and a column in the localisation table.
  host::Localization& loc = host::Localization::Instance();
  ASSERT_EQ(loc.LoadCSV(ReadText(PackDir() / "localization.csv")), "");
  ASSERT_EQ(config->localizeConfig.size(), 5u);
  for (const std::string& entry : config->localizeConfig) {
    // An entry is a language name, then '#', then the address of its flag: "A#b.png" gives "A" and
    // "b.png".
    size_t hash = entry.find('#');
    // Has to stop the test: without a '#', adding 1 to npos wraps to 0 and the whole entry would
    // be taken as the flag's address.
    ASSERT_NE(hash, std::string::npos) << entry;
    std::string language = entry.substr(0, hash);
    EXPECT_TRUE(fs::exists(Resolve(entry.substr(hash + 1)))) << entry;
    EXPECT_NE(std::find(loc.languages().begin(), loc.languages().end(), language),
              loc.languages().end())
        << language;
  }
}

TEST(ContentLocalisation, EveryKeyTheGameShowsHasATextInEveryLanguage) {
  std::string error;
  // Parses the raw rows instead of going through the shared localisation, so that each cell can be
  // checked by row and column.
  auto rows = host::ui::ParseCsv(ReadText(PackDir() / "localization.csv"), &error);
  ASSERT_TRUE(error.empty()) << error;
  ASSERT_GE(rows.size(), 2u);
  const size_t columns = rows[0].size();
  // One key column and five language columns, in step with the five languages the configuration
  // offers.
  EXPECT_EQ(columns, 6u);
  std::set<std::string> keys;
  for (size_t i = 1; i < rows.size(); ++i) {
    // A short row has to end the test, since the cell loops index up to the header's column count.
    ASSERT_EQ(rows[i].size(), columns) << "row " << i;
    keys.insert(rows[i][0]);
    for (size_t c = 1; c < columns; ++c)
      EXPECT_FALSE(rows[i][c].empty()) << rows[i][0] << " in " << rows[0][c];
  }
  // The keys the screens and loaders show.
  for (const char* key :
       {"43",  "44",  "45",  "46",  "47",  "48",  "58",  "59",  "60",  "61",  "62",
        "90",  "91",  "122", "126", "127", "128", "130", "133", "135", "138", "139",
        "140", "141", "142", "143", "144", "145", "146", "148", "149", "155", "156",
        "157", "158", "159", "163", "165", "166", "167", "175", "196", "198", "201",
        "203", "204", "205", "207", "239", "253", "254", "255", "450"})
    EXPECT_TRUE(keys.count(key)) << key;
  // Templates the screens split or fill keep their "-".
  for (const char* key : {"158", "198", "201"}) {
    // Looks through the rows for the key; a key that is absent matches nothing here and is
    // reported by the key list above.
    for (size_t i = 1; i < rows.size(); ++i) {
      if (rows[i][0] != key) continue;
      for (size_t c = 1; c < columns; ++c)
        EXPECT_NE(rows[i][c].find('-'), std::string::npos) << key << " in " << rows[0][c];
    }
  }
}

TEST(ContentEffects, EveryEffectClipAndTheMenuMusicArePresent) {
  const nlohmann::json& manifest = packtest::Manifest();
  ASSERT_TRUE(manifest.is_object());
  std::map<std::string, std::string> files;
  for (const nlohmann::json& c : manifest["clips"]) files[c["clip"]] = c["file"];
  for (const char* clip :
       {"bgEffect", "missNote", "newBestScore", "playGame", "changeTab", "rubyEffect", "levelPopUp",
        "effectEndless", "onlineWin", "onlineDeath", "onlineWinResult"}) {
    // Asserted before the lookup, because reading an unknown clip from the map would add an empty
    // address, which resolves to the existing pack folder.
    ASSERT_TRUE(files.count(clip)) << clip;
    fs::path path = Resolve(files[clip]);
    ASSERT_TRUE(fs::exists(path)) << path;
    EXPECT_GT(fs::file_size(path), 1000u) << path;
  }
  packtest::DecodedAudio menu = packtest::DecodeMp3(Resolve(files["bgEffect"]));
  ASSERT_TRUE(menu.error.empty()) << menu.error;
  // More than ten seconds of music: at a rate of 44100 that is over 441000 samples.
  EXPECT_GT(menu.samples.size(), static_cast<size_t>(menu.rate) * 10);
}

TEST(ContentPack, StaysSmall) {
  std::uintmax_t total = 0;
  for (const auto& e : fs::recursive_directory_iterator(PackDir()))
    if (e.is_regular_file()) total += e.file_size();
  // The limit is 26214400 bytes, summed over the regular files in the pack and its subfolders.
  EXPECT_LT(total, 25u * 1024 * 1024);
}
