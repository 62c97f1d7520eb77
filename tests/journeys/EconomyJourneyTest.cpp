// Journeys that pay or spend: diamonds, lives, quests and rewards, each played through the real
// game from process start with injected input, and the stored files read back with the game's
// own decoders to the exact figure.
#include <gtest/gtest.h>

#include <string>

#include "tests/journeys/PlayerJourneyFixture.hpp"

namespace {

using namespace journey_test;

int Count(const std::string& text, const std::string& what) {
  int n = 0;
  for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// A double tap on the offer's price: the second tap lands while the offer fades out and must
// neither pay again nor spend the run's next continue, so the next miss offers it once more.
TEST_F(PlayerJourney, ADoubleTapOnTheContinuePricePaysOnce) {
  FirstStart();
  auto prepared = StoredProfile();
  ASSERT_NE(prepared, nullptr);
  prepared->ruby = 50;
  StoreProfile(*prepared);

  Play(
      "wait-scene MainGame within 30\nwait-scene ContinuePopup within 60\nwait 0.5\n"
      "click x 3 within 5\nclick x 3 within 1\n"
      "wait 1\nexpect-scene MainGame\n"
      "wait-scene ContinuePopup within 60\nclick No thanks within 5\n"
      "wait-scene ResultUI within 20\nwait 1\nquit\n",
      {"--song", "lullaby", "--bot", "perfect", "--miss-at", "20", "--no-ads"});
  EXPECT_EQ(child->exitCode(), 0) << child->Describe();
  EXPECT_EQ(Count(ReadAll(data / "analytics" / "events.jsonl"), "\"Continue Game\""), 1);
  auto stored = StoredProfile();
  ASSERT_NE(stored, nullptr);
  EXPECT_EQ(stored->ruby, 50 - 3);
  EXPECT_EQ(stored->rubies_spend, prepared->rubies_spend - 3);
}

}  // namespace
