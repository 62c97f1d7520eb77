// The board's background as the board wires it to the tile stream: the sky and the particle
// effects through a run's awards, listening mode and the next run; and the effects' own limits.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "gameplay/BoardBackdrop.hpp"
#include "gameplay/ChordiaGamePlay.hpp"
#include "host/render/SpriteRenderer.hpp"
#include "tests/gameplay/BoardFixture.hpp"

namespace {

using Effect = BoardBackdrop::Effect;

class BoardBackdropTest : public testing_support::BoardTest {
 protected:
  BoardBackdrop& backdrop() { return *board.backdrop; }
  ChordiaGamePlay& stream() { return *board.stream; }
  void Seconds(double s) { Frames(static_cast<int>(s * 60.0)); }
};

TEST_F(BoardBackdropTest, EachAwardChangesTheSkyAndTheEffectsAndTheNextRunStartsClean) {
  ASSERT_NE(board.backdrop, nullptr);
  StartRun(testing_support::MakeLevel(6));
  EXPECT_EQ(backdrop().lastTrigger(), ChordiaGamePlay::TRIGGER_NORMAL);
  for (const Effect e : {Effect::Bubble, Effect::StarDust, Effect::Snow, Effect::StarFly}) {
    EXPECT_TRUE(backdrop().shown(e)) << static_cast<int>(e);
  }
  EXPECT_FALSE(backdrop().emitting(Effect::Snow)) << "snow waits for the first star";
  EXPECT_FALSE(backdrop().emitting(Effect::StarFly));
  EXPECT_TRUE(backdrop().emitting(Effect::Bubble));

  struct Award {
    int stars;
    std::string trigger;  // the sky's trigger after it
    bool snow;            // snow shown and falling
    bool starFly;
    int bubbles;  // how many bubbles may live
  };
  const Award awards[] = {
      {1, ChordiaGamePlay::TRIGGER_FIRST_STAR, true, false,
       backdrop().maxParticles(Effect::Bubble)},
      {2, ChordiaGamePlay::TRIGGER_FIRST_STAR, true, false, 10},
      {3, ChordiaGamePlay::TRIGGER_FIRST_STAR, true, false, 100},
      {4, ChordiaGamePlay::TRIGGER_FIRST_CROWN, false, true, 100},
      {5, ChordiaGamePlay::TRIGGER_SECOND_CROWN, true, true, 100},
  };
  host::Color skyBefore = backdrop().sky->color;
  std::string triggerBefore = backdrop().lastTrigger();
  for (const Award& a : awards) {
    SCOPED_TRACE(a.stars);
    stream().ShowRecordProgress(a.stars);
    Seconds(3.0);
    EXPECT_EQ(backdrop().lastTrigger(), a.trigger);
    const host::Color sky = backdrop().sky->color;
    EXPECT_EQ(sky != skyBefore, a.trigger != triggerBefore) << "the sky moves with its trigger";
    skyBefore = sky;
    triggerBefore = a.trigger;
    EXPECT_EQ(backdrop().shown(Effect::Snow), a.snow);
    EXPECT_EQ(backdrop().emitting(Effect::Snow), a.snow);
    EXPECT_EQ(backdrop().liveParticles(Effect::Snow) > 0, a.snow);
    EXPECT_EQ(backdrop().emitting(Effect::StarFly), a.starFly);
    EXPECT_EQ(backdrop().liveParticles(Effect::StarFly) > 0, a.starFly);
    EXPECT_EQ(backdrop().maxParticles(Effect::Bubble), a.bubbles);
    EXPECT_LE(backdrop().liveParticles(Effect::Bubble), a.bubbles);
  }

  // The next run: the sky goes back and no particle of this run is left.
  const int lastRunBubbles = backdrop().maxParticles(Effect::Bubble);
  stream().ResetGame();
  EXPECT_EQ(backdrop().lastTrigger(), ChordiaGamePlay::TRIGGER_NORMAL);
  for (const Effect e : {Effect::Bubble, Effect::StarDust, Effect::Snow, Effect::StarFly}) {
    EXPECT_EQ(backdrop().liveParticles(e), 0) << static_cast<int>(e);
    EXPECT_TRUE(backdrop().shown(e)) << static_cast<int>(e);
  }
  EXPECT_LT(backdrop().maxParticles(Effect::Bubble), lastRunBubbles);
  EXPECT_FALSE(backdrop().emitting(Effect::Snow));

  // Listening mode: fifty bubbles, star dust, falling snow and the second crown's sky.
  stream().SetAutoPlayUI();
  Seconds(3.0);
  EXPECT_EQ(backdrop().lastTrigger(), ChordiaGamePlay::TRIGGER_SECOND_CROWN);
  EXPECT_EQ(backdrop().maxParticles(Effect::Bubble), 50);
  EXPECT_TRUE(backdrop().emitting(Effect::Snow));
  EXPECT_GT(backdrop().liveParticles(Effect::StarDust), 0);
}

TEST_F(BoardBackdropTest, AnEffectNeverHoldsMoreThanItsLimitAndUnknownNamesChangeNothing) {
  struct Case {
    int asked;
    int held;      // the limit it keeps (an effect's pool bounds it)
    bool reached;  // a limit below what the emission keeps alive is met exactly
  };
  const int pool = static_cast<int>(backdrop().sprites(Effect::Bubble).size());
  for (const Case c :
       {Case{0, 0, true}, Case{1, 1, true}, Case{10, 10, true}, Case{pool + 50, pool, false}}) {
    SCOPED_TRACE(c.asked);
    backdrop().SetEffect("bubble", false, false, -1);
    backdrop().SetEffect("bubble", true, false, c.asked);
    EXPECT_EQ(backdrop().maxParticles(Effect::Bubble), c.held);
    int most = 0;
    for (int i = 0; i < 60 * 30; ++i) {
      Frames(1);
      most = std::max(most, backdrop().liveParticles(Effect::Bubble));
    }
    EXPECT_LE(most, c.held);
    if (c.reached) {
      EXPECT_EQ(most, c.held);
    } else {
      EXPECT_GT(most, 10);
    }
    int active = 0;
    for (const host::SpriteRenderer* s : backdrop().sprites(Effect::Bubble)) {
      if (s->gameObject().activeSelf()) ++active;
    }
    EXPECT_EQ(active, backdrop().liveParticles(Effect::Bubble)) << "only live ones are drawn";
  }
  // Hidden: nothing left, nothing new.
  backdrop().SetEffect("bubble", false, true, -1);
  Seconds(2.0);
  EXPECT_EQ(backdrop().liveParticles(Effect::Bubble), 0);

  const std::string trigger = backdrop().lastTrigger();
  backdrop().Trigger("ThirdCrown");
  backdrop().SetEffect("fireworks", true, true, 5);
  EXPECT_EQ(backdrop().lastTrigger(), trigger);
  EXPECT_TRUE(log.Contains(host::LogLevel::Warning, "no background trigger ThirdCrown"));
  EXPECT_TRUE(log.Contains(host::LogLevel::Warning, "no particle effect fireworks"));
}

}  // namespace
