// A board on a virtual clock with a small hand-made level: the fixture of the gameplay tests.
#pragma once

#include <memory>
#include <vector>

#include "gameplay/GameBoard.hpp"
#include "song/Types.hpp"
#include "startup/ConfigSongDataItem.hpp"
#include "tests/support/HostTest.hpp"

namespace testing_support {

// A song of three segments (0 s, 10 s, 20 s) at factors 1, 1.2, 1.4 and 480 units per second.
std::shared_ptr<ConfigSongDataItem> MakeTestSong(float beginDistanceBySecond = 480.0f);

// `count` tiles, one every `gap` seconds from `first`, split into three equal segments with the
// level markers (1 first, 2k last of segment k, 2k+1 first of the next, 6 last of the level).
// Tiles listed in `longTiles` are long, of `longDuration` seconds; `pairs` are paired rows.
std::vector<NoteData> MakeLevel(int count, float first = 1.0f, float gap = 1.0f,
                                std::vector<int> longTiles = {}, float longDuration = 1.0f,
                                std::vector<int> pairs = {});

class BoardTest : public HostTest {
 protected:
  void SetUp() override;
  void TearDown() override;
  // Loads the level and puts the first tiles on the board.
  void StartRun(std::vector<NoteData> level);
  // Runs frames until the predicate holds or `limit` frames passed; true when it held.
  template <class Pred>
  bool RunUntil(Pred pred, int limit = 20000) {
    for (int i = 0; i < limit; ++i) {
      if (pred()) return true;
      Frames(1);
    }
    return pred();
  }

  GameBoard board;
  std::shared_ptr<ConfigSongDataItem> song;
  int gameOvers = 0;
};

}  // namespace testing_support
