// Levels made from MIDI files no one wrote to our band convention: seeded music of every shape
// the format allows and real music from Debian's game music sets. Every band must keep its
// rows clear at the distance the game places it at, and play through without a miss.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "gameplay/BoardTestPlayer.hpp"
#include "gameplay/ChordiaGamePlay.hpp"
#include "gameplay/Counter.hpp"
#include "gameplay/GameplayConfig.hpp"
#include "gameplay/InGameUIController.hpp"
#include "gameplay/PressTiming.hpp"
#include "gameplay/TessaroGameplayData.hpp"
#include "host/core/AtomicFile.hpp"
#include "player/GameConsts.hpp"
#include "song/MidiArranger.hpp"
#include "song/MidiNoteGenerator.hpp"
#include "song/MidiWriter.hpp"
#include "song/TilePlacement.hpp"
#include "tests/gameplay/BoardFixture.hpp"

namespace fs = std::filesystem;

namespace {

constexpr Difficulty kAllBands[] = {Difficulty::SuperEasy, Difficulty::Easy, Difficulty::Normal,
                                    Difficulty::Advanced, Difficulty::SuperHard};

// Music of a seeded shape: format 0 or 1, odd resolutions, a tempo map, several tracks and
// channels, drums on channel 10, chords, overlapping notes of one pitch, dense runs, long holds.
std::vector<std::uint8_t> MakeMusic(std::uint32_t seed, float seconds) {
  std::mt19937 rng(seed);
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  const int divisions[] = {24, 96, 120, 192, 384, 437, 480, 960, 1000};
  const int division = divisions[pick(0, 8)];
  const int format = pick(0, 1);
  MidiWriter w(division, format);
  const int trackCount = format == 0 ? 1 : pick(1, 6);
  for (int t = 0; t < trackCount; ++t) w.AddTrack();
  // Tempo changes every few beats, 40 to 220 beats per minute.
  const auto ticks = static_cast<std::uint64_t>(seconds * 2.0f * static_cast<float>(division));
  for (std::uint64_t at = 0; at < ticks; at += static_cast<std::uint64_t>(division * pick(2, 16))) {
    w.Tempo(0, at, static_cast<std::uint32_t>(60000000 / pick(40, 220)));
    if (pick(0, 2) == 0) break;
  }
  const int voices = pick(1, 5);
  for (int v = 0; v < voices; ++v) {
    const int track = pick(0, trackCount - 1);
    const int channel = pick(0, 5) == 0 ? 9 : pick(0, 15);
    const int base = pick(30, 90);
    // A step of a 32nd to a half note; chords and holds now and then.
    const int step = std::max(1, division / 8 * pick(1, 16));
    for (std::uint64_t at = static_cast<std::uint64_t>(pick(0, division)); at < ticks;
         at += static_cast<std::uint64_t>(step)) {
      if (pick(0, 9) == 0) continue;
      const int pitch = std::clamp(base + pick(-12, 12), 0, 127);
      const std::uint64_t length = pick(0, 7) == 0 ? static_cast<std::uint64_t>(step * pick(2, 8))
                                                   : static_cast<std::uint64_t>(pick(1, step));
      w.Note(track, at, pitch, length, pick(1, 127), channel);
      if (pick(0, 4) == 0)
        w.Note(track, at, std::clamp(pitch + pick(3, 7), 0, 127), length, 90, channel);
      // The same pitch again before the first ends.
      if (pick(0, 12) == 0) w.Note(track, at + 1, pitch, length / 2 + 1, 70, channel);
    }
  }
  return w.Bytes(pick(0, 1) == 1);
}

NoteGeneratorContext Context() {
  NoteGeneratorContext c;
  c.segments = SongSegments({0.0f}, {1.0f});
  return c;
}

struct Checked {
  int levels = 0;
  int raised = 0;
  int thinned = 0;
  std::string failure;  // empty when every band held
};

// Every band of a file: made, placed from the developer entry's 1000 units per second, and
// clear at the distance chosen.
Checked CheckBands(const std::vector<std::uint8_t>& bytes) {
  Checked out;
  const MidiNoteGenerator generator(Context());
  for (const Difficulty band : kAllBands) {
    Result<std::vector<NoteData>> level = generator.MakeLevel(bytes, band);
    if (!level) {
      out.failure += std::string(ToString(band)) + ": " + level.Error() + "; ";
      continue;
    }
    std::vector<NoteData> tiles = std::move(level).Value();
    const TilePlacement::Outcome placed = TilePlacement::Place(tiles, 1000.0f, 1);
    ++out.levels;
    out.raised += placed.raised ? 1 : 0;
    out.thinned += placed.thinned;
    if (tiles.empty() || !TilePlacement::Holds(tiles, placed.distancePerSecond) ||
        placed.distancePerSecond > TilePlacement::kMaxReadableDistance) {
      out.failure += std::string(ToString(band)) + ": rows overlap at " +
                     std::to_string(placed.distancePerSecond) + "; ";
    }
  }
  return out;
}

bool HasMelody(const std::vector<std::uint8_t>& bytes) {
  const auto read = MidiFile::Read(bytes);
  if (!read) return false;
  for (const BandNote& n : MidiArranger::Music(*read.file).notes) {
    if (n.melody) return true;
  }
  return false;
}

TEST(PlayableLevel, EveryBandOfSeededMusicKeepsItsRowsClear) {
  int files = 0;
  for (std::uint32_t seed = 1; files < 200; ++seed) {
    const std::vector<std::uint8_t> bytes = MakeMusic(seed, 20.0f);
    if (!HasMelody(bytes)) continue;  // drums only: nothing to play, refused with a reason
    ++files;
    const Checked c = CheckBands(bytes);
    EXPECT_EQ(c.failure, "") << "seed " << seed;
    EXPECT_EQ(c.levels, 5) << "seed " << seed;
  }
}

std::vector<fs::path> RealMusic() {
  std::vector<fs::path> files;
  for (const char* dir :
       {"/usr/share/games/openttd/baseset/openmsx", "/usr/share/planetblupi/music"}) {
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(dir, ec)) {
      const std::string ext = e.path().extension().string();
      if (ext == ".mid" || ext == ".MID") files.push_back(e.path());
    }
  }
  std::sort(files.begin(), files.end());
  return files;
}

TEST(PlayableLevel, EveryBandOfRealMusicKeepsItsRowsClear) {
  const std::vector<fs::path> files = RealMusic();
  ASSERT_GE(files.size(), 30u)
      << "scripts/setup installs openttd-openmsx and planetblupi-music-midi";
  for (const fs::path& path : files) {
    const auto bytes = host::ReadWholeFile(path);
    ASSERT_TRUE(bytes.has_value()) << path;
    const std::vector<std::uint8_t> data(bytes->begin(), bytes->end());
    const Checked c = CheckBands(data);
    std::printf("%s: %d bands, %d raised, %d rows thinned%s%s\n", path.filename().c_str(), c.levels,
                c.raised, c.thinned, c.failure.empty() ? "" : ", ", c.failure.c_str());
    EXPECT_EQ(c.failure, "") << path;
  }
}

// Whole runs on the real board: three loops of the level, by the test player pressing each tile
// on its perfect line and by the board's own auto-play.
class PlayableLevelBoard : public testing_support::BoardTest {
 protected:
  void Play(std::vector<NoteData> level, bool autoPlay, const std::string& what,
            float withinMs = 30.0f) {
    // Three segments of a third of the rows each (a sparse band may leave a third of its time
    // empty, and a segment without a row never ends), the later ones faster.
    const float span = level.back().timeAppear;
    const std::size_t n = level.size();
    const float second = level[n / 3].timeAppear - 0.001f;
    const float third = level[2 * n / 3].timeAppear - 0.001f;
    const SongSegments segments({0.0f, second, third}, {1.0f, 1.2f, 1.4f});
    song->str_SongClip = "0," + std::to_string(second) + "," + std::to_string(third);
    for (NoteData& row : level) {
      row.noteEvent = -1;
      segments.Place(row, row.timeAppear);
    }
    SongSegments::SetSegmentMarkers(level, 3);
    song->beginDistanceBySecond = 1000.0f;
    song->addExtraDistance = 1000.0f;
    GameConsts::isPlayAuto = autoPlay;
    gameOvers = 0;
    TessaroGameplayData::Instance().SetPlacedNotesData(std::move(level));
    PressTiming::Current().Reset();
    board.StartRun();
    Frames(1);
    if (autoPlay) {
      board.stream->OnStartGame();
    } else {
      world().CreateObject("player")->AddComponent<BoardTestPlayer>();  // the world owns it
    }
    const int rows = static_cast<int>(TessaroGameplayData::Instance().notesData.size());
    // Three loops at 60 frames a second with room to spare (the later loops run faster).
    const int frames = static_cast<int>((span + 10.0f) * 3.0f * 60.0f * 1.5f);
    // The timing record keeps only the latest presses: each frame's new ones are read as they
    // come.
    const PressTiming& timing = PressTiming::Current();
    std::uint64_t seen = 0;
    float worst = 0.0f;
    auto readPresses = [&] {
      const std::uint64_t fresh = std::min<std::uint64_t>(timing.Recorded() - seen, timing.Count());
      for (std::size_t i = timing.Count() - fresh; i < timing.Count(); ++i)
        worst = std::max(worst, std::fabs(timing.At(i).offsetMs));
      seen = timing.Recorded();
    };
    int ticks = 0;
    const bool done = RunUntil(
        [&] {
          ++ticks;
          readPresses();
          return TessaroGameplayData::Instance().inGameTrack >= 9 || gameOvers > 0;
        },
        frames);
    summary_ = std::to_string(rows) + " rows, " + std::to_string(ticks / 60) + " s of play";
    EXPECT_TRUE(done) << what;
    EXPECT_EQ(gameOvers, 0) << what;
    EXPECT_GE(Counter::pefect + Counter::good + Counter::bad, 3 * rows - 3) << what;
    if (autoPlay) return;
    // Every rated press of the test player lands within `withinMs` of its tile's moment.
    EXPECT_GE(timing.Recorded(), static_cast<std::uint64_t>(3 * rows - 3)) << what;
    EXPECT_LE(worst, withinMs) << what;
  }

  std::string summary_;  // the last run's rows and length
};

// The next pair 10 ms after a paired long row ends takes the long row's two columns (the board's
// column rule): the finished long tiles still cover those lanes, and the touch must reach the
// tiles above them.
TEST_F(PlayableLevelBoard, ATileRightAfterAPairedLongRowTakesItsTouch) {
  std::vector<int> longRows;
  std::vector<int> pairs;
  for (int i = 0; i < 24; ++i) {
    if (i % 4 == 3) longRows.push_back(i);
    pairs.push_back(i);
  }
  std::vector<NoteData> level = testing_support::MakeLevel(24, 1.0f, 0.37f, longRows, 0.36f, pairs);
  for (NoteData& n : level) {
    n.type = n.duration > 0.0f ? NoteDataType::Dual_Multi : NoteDataType::Dual_Single;
  }
  Play(level, false, "pairs after paired long rows");
}

// One band, one player and one share of the real files a test, so ctest runs them side by side.
struct BoardCase {
  Difficulty band;
  bool autoPlay;
  int share;  // of kShares; the seeded files are played whole by share 0
};

constexpr int kShares = 4;

std::string CaseName(const testing::TestParamInfo<BoardCase>& info) {
  return std::string(ToString(info.param.band)) +
         (info.param.autoPlay ? "_AutoPlay" : "_TestPlayer") +
         (info.param.share > 0 ? "_" + std::to_string(info.param.share) : std::string());
}

std::vector<BoardCase> AllCases(int shares) {
  std::vector<BoardCase> cases;
  for (const Difficulty band : kAllBands) {
    for (const bool autoPlay : {false, true}) {
      for (int share = 0; share < shares; ++share) cases.push_back({band, autoPlay, share});
    }
  }
  return cases;
}

class PlayableLevelRun : public PlayableLevelBoard, public testing::WithParamInterface<BoardCase> {
 protected:
  // The whole level, from a second into the run whatever the music's introduction, three loops.
  void PlayWhole(const std::vector<std::uint8_t>& bytes, const std::string& what) {
    const MidiNoteGenerator generator(Context());
    Result<std::vector<NoteData>> level = generator.MakeLevel(bytes, GetParam().band);
    ASSERT_TRUE(level) << what << ": " << level.Error();
    std::vector<NoteData> rows = std::move(level).Value();
    summary_ = "a level of " + std::to_string(rows.size()) + " rows, not played";
    if (rows.size() < 4) return;  // too short a level for three segments
    const float shift = rows.front().timeAppear - 1.0f;
    for (NoteData& n : rows) n.timeAppear -= shift;
    SetUp();
    Play(std::move(rows), GetParam().autoPlay, what);
    TearDown();
  }
};

class PlayableLevelRealRun : public PlayableLevelRun {};

TEST_P(PlayableLevelRun, SeededMusicPlaysThreeLoopsWithoutAMiss) {
  int files = 0;
  for (std::uint32_t seed = 1; files < 200; ++seed) {
    const std::vector<std::uint8_t> bytes = MakeMusic(seed, 12.0f);
    if (!HasMelody(bytes)) continue;
    ++files;
    PlayWhole(bytes, "seed " + std::to_string(seed));
  }
  SetUp();  // the fixture tears down once more
}

// Three whole loops of every real file cost about 20 minutes of one core under the sanitizers
// (every frame updates every component of the board, the dense bands ten times dearer a frame than
// the sparse ones), so the files are shared out over several tests that ctest runs side by side.
TEST_P(PlayableLevelRealRun, RealMusicPlaysThreeLoopsWithoutAMiss) {
  const std::vector<fs::path> files = RealMusic();
  ASSERT_GE(files.size(), 30u);
  for (std::size_t i = static_cast<std::size_t>(GetParam().share); i < files.size(); i += kShares) {
    const fs::path& path = files[i];
    const auto bytes = host::ReadWholeFile(path);
    ASSERT_TRUE(bytes.has_value()) << path;
    const int failures =
        testing::UnitTest::GetInstance()->current_test_info()->result()->total_part_count();
    PlayWhole(std::vector<std::uint8_t>(bytes->begin(), bytes->end()), path.filename().string());
    const bool passed =
        testing::UnitTest::GetInstance()->current_test_info()->result()->total_part_count() ==
        failures;
    std::printf("%s %s: %s (%s)\n", path.filename().c_str(), ToString(GetParam().band),
                passed ? "three loops, no miss" : "FAILED", summary_.c_str());
  }
  SetUp();  // the fixture tears down once more
}

INSTANTIATE_TEST_SUITE_P(EveryBandAndPlayer, PlayableLevelRun, testing::ValuesIn(AllCases(1)),
                         CaseName);
INSTANTIATE_TEST_SUITE_P(EveryBandPlayerAndShare, PlayableLevelRealRun,
                         testing::ValuesIn(AllCases(kShares)), CaseName);

}  // namespace
