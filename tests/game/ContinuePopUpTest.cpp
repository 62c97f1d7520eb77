// The continue offer after a lost run: paying with enough and too few diamonds, its eight
// seconds running out, the finish button and the back key, and its messages.
#include <gtest/gtest.h>

#include <string>

#include "game/ContinuePopUpController.hpp"
#include "gameplay/ChordiaGamePlay.hpp"
#include "gameplay/Counter.hpp"
#include "gameplay/InGameUIController.hpp"
#include "gameplay/TessaroGameplayData.hpp"
#include "host/core/GameObject.hpp"
#include "host/input/Input.hpp"
#include "host/scene/SceneStack.hpp"
#include "host/ui/Button.hpp"
#include "host/ui/Countdown.hpp"
#include "host/ui/Label.hpp"
#include "host/ui/Localization.hpp"
#include "menus/SceneManager.hpp"
#include "tests/game/GameSceneFixture.hpp"

namespace game_test {
namespace {

class ContinuePopUpTest : public GameSceneTest {
 protected:
  // A run lost at its fourth tile, with the offer open over it.
  ContinuePopUpController* LoseARun() {
    // A null result stands for a run that did not start, was not lost in time or left no offer, so
    // callers assert on it before using the pointer.
    if (StartRun() == nullptr) return nullptr;
    if (!PlayToGameOver(5)) return nullptr;
    Frames(2);
    return Offer();
  }
  // The cast gives null both when no such scene is found and when it has another controller type.
  ContinuePopUpController* Offer() const {
    return dynamic_cast<ContinuePopUpController*>(
        host::SceneStack::Instance().Find("ContinuePopup"));
  }
  bool OfferOpen() const { return host::SceneStack::Instance().IsOpen("ContinuePopup"); }
};

TEST_F(ContinuePopUpTest, EnoughDiamondsPayForTheContinueAndTooFewLeaveTheOfferStanding) {
  struct Case {
    const char* name;
    int over;  // diamonds beyond the price; negative: short of it
  };
  for (const Case c :
       {Case{"enough diamonds", 7}, Case{"exactly the price", 0}, Case{"one diamond short", -1}}) {
    SCOPED_TRACE(c.name);
    const bool enough = c.over >= 0;
    // gtest has already called SetUp once, so each case first tears that game down and builds its
    // own. Balance, lives and continue count therefore never carry over between cases, and
    // pointers into the old game must be fetched again, as the lines below do.
    TearDown();
    SetUp();
    ContinuePopUpController* offer = LoseARun();
    ASSERT_NE(offer, nullptr);
    ChordiaGamePlay& stream = *scene->Board().stream;
    const int price = offer->priceToContinue;
    EXPECT_EQ(price, stream.GetPriceForContinuePlaying());
    EXPECT_GT(price, 0);
    EXPECT_EQ(offer->lbPriceToContinue->text(), "x " + std::to_string(price));
    EXPECT_FALSE(scene->Board().board->canTouch) << "the board waits under the offer";
    // One short means a balance of price - 1, which is where the "1 more diamond" below comes
    // from; 7 over leaves exactly 7 after paying.
    const int balance = price + c.over;
    record().Ruby(balance);
    // Read after the run has started, so the life that run took is already gone and any later
    // difference would come from the continue.
    const int lives = record().life;
    const int presses = TessaroGameplayData::Instance().inGamePointPress;

    // The test player leaves; a new one comes for the rest of the run.
    world().Destroy(playerObj);
    // AddPlayer destroys whatever playerObj still points to, so it must be null once the object
    // has been destroyed here.
    playerObj = nullptr;
    offer->continueButton->Click();
    if (enough) {
      EXPECT_EQ(record().Ruby(), c.over);
      EXPECT_EQ(stream.numContinue, 1) << "a paid continue is counted";
      ASSERT_TRUE(RunUntil([&] { return stream.currentState == GameState::Continue; }, 1.0))
          << ToString(stream.currentState);
      EXPECT_FALSE(OfferOpen());
      EXPECT_TRUE(scene->Board().board->canTouch);
      // The run goes on from the next touch (a tap low on the board), as far as the player
      // plays.
      Frames(30);
      // No test player is on the board during these frames, so nothing but the injected tap below
      // can start the run again.
      EXPECT_EQ(stream.currentState, GameState::Continue) << "it waits for the touch";
      host::Input::InjectTouchBegin(3, {30.0f, 940.0f});
      host::Input::InjectTouchEnd(3, {30.0f, 940.0f});
      Frames(2);
      EXPECT_EQ(stream.currentState, GameState::Playing);
      AddPlayer();
      // The target counts from the presses made before the loss: with 4 then, the run must reach
      // 9. The new player has no missAt, so it leaves no press out on purpose.
      ASSERT_TRUE(RunUntil(
          [&] { return TessaroGameplayData::Instance().inGamePointPress >= presses + 5; }, 30.0));
      EXPECT_EQ(stream.currentState, GameState::Playing);
      EXPECT_EQ(record().life, lives) << "a continue costs no life";
      EXPECT_EQ(opened.resultUI, 0);
    } else {
      EXPECT_EQ(record().Ruby(), balance) << "nothing is charged";
      EXPECT_FALSE(offer->countdown->running());
      // The offer says what is missing and where free diamonds come from.
      EXPECT_TRUE(offer->lbEncourageMessage->gameObject().activeSelf());
      EXPECT_EQ(offer->lbEncourageMessage->text(), "You need 1 more diamond to continue.");
      EXPECT_FALSE(offer->lbSupportiveMessage->gameObject().activeSelf());
      EXPECT_FALSE(offer->starView->gameObject().activeSelf());
      ASSERT_TRUE(offer->freeDiamondsButton->gameObject().activeSelf());
      int videos = 0;
      providers->showRewardVideo = [&videos](int kind) {
        EXPECT_EQ(kind, 1) << "the diamonds reward";
        ++videos;
      };
      offer->freeDiamondsButton->Click();
      EXPECT_EQ(videos, 1);
      // The balance changes while the offer stands, and the second refused click must work out the
      // shortfall afresh. Three missing also covers the plural, where one missing gave the
      // singular.
      record().Ruby(price - 3);
      offer->continueButton->Click();
      EXPECT_EQ(offer->lbEncourageMessage->text(), "You need 3 more diamonds to continue.");
      // At sixty frames a second this is twelve seconds, well past the eight the countdown would
      // have needed to end the run.
      Frames(12 * 60);
      EXPECT_TRUE(OfferOpen()) << "the offer stays, and its countdown does not end the run";
      EXPECT_EQ(opened.resultUI, 0);
      EXPECT_EQ(stream.numContinue, 0);
    }
  }
}

TEST_F(ContinuePopUpTest, TheCountdownTheFinishButtonAndTheBackKeyEndTheRunAlike) {
  enum class End { Countdown, Finish, BackKey };
  for (const End end : {End::Countdown, End::Finish, End::BackKey}) {
    SCOPED_TRACE(static_cast<int>(end));
    TearDown();
    SetUp();
    ContinuePopUpController* offer = LoseARun();
    ASSERT_NE(offer, nullptr);
    EXPECT_TRUE(offer->countdown->running());
    EXPECT_LE(offer->countdown->remaining(), ContinuePopUpController::kCountdownSeconds);
    EXPECT_GT(offer->countdown->remaining(), ContinuePopUpController::kCountdownSeconds - 0.1);
    // Enough is put in the record for a payment to be noticed: the balance must still be 500 after
    // each ending.
    record().Ruby(500);
    // The offer opened with the frame of the game-over step, two frames ago.
    const double shownAt = clock().unscaledTime() - (ContinuePopUpController::kCountdownSeconds -
                                                     offer->countdown->remaining());
    if (end == End::Finish) offer->finishButton->Click();
    if (end == End::BackKey) host::Input::InjectKey(host::Key::Escape, true);
    // The limit lies above the eight seconds of the countdown, since in that case nothing is
    // pressed and only time ends the run.
    ASSERT_TRUE(RunUntil([this] { return opened.resultUI == 1; }, 10.0));
    // shownAt is the present time less what the countdown has used up, so the measure starts at
    // the opening of the offer and not at this test's first look. With 7.97 of 8 seconds
    // remaining, the offer opened 0.03 s earlier.
    const double took = clock().unscaledTime() - shownAt;
    if (end == End::Countdown) {
      EXPECT_NEAR(took, 8.0, 0.05) << "eight seconds to decide";
    } else {
      EXPECT_LT(took, 0.5);
    }
    // The pointer form of any_cast gives null instead of throwing, and it matches the exact type
    // only: the screen must be handed over as a MainGameSceneController*, not as a pointer to a
    // base class.
    const auto* data = std::any_cast<MainGameSceneController*>(&opened.resultData);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(*data, scene);
    Frames(30);
    EXPECT_FALSE(OfferOpen());
    EXPECT_EQ(record().Ruby(), 500) << "nothing paid";
    EXPECT_EQ(scene->Board().stream->numContinue, 0);
  }
}

TEST(ContinueMessageTest, PointsAreCelebratedOnlyWhenThereAreSome) {
  struct Case {
    int score, best, tillNextStar, star;
    ContinueMessage message;
  };
  // The nearer goal wins. At 25 points with 12 tiles to the next award, a best of 30 is 5 away and
  // is named, while a best of 40 is 15 away and gives way to the award. A best that is already
  // matched leaves the score itself to celebrate.
  const Case cases[] = {
      // A first run lost at once: no "You scored 0 points!", the next award instead.
      {0, 0, 12, 0, ContinueMessage::NextAward},
      {0, 0, 0, 6, ContinueMessage::None},  // nothing left to win, nothing scored
      {0, 40, 50, 0, ContinueMessage::BeatBest},
      {0, 40, 12, 0, ContinueMessage::NextAward},
      {25, 0, 12, 1, ContinueMessage::Scored},
      {25, 25, 12, 1, ContinueMessage::Scored},
      {25, 30, 12, 1, ContinueMessage::BeatBest},
      {25, 40, 12, 1, ContinueMessage::NextAward},
      // Past the last crown no award is left: the best is what remains.
      {25, 40, 3, 6, ContinueMessage::BeatBest},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ContinueMessageFor(c.score, c.best, c.tillNextStar, c.star), c.message)
        << c.score << " best " << c.best << " till " << c.tillNextStar << " star " << c.star;
  }
}

TEST_F(ContinuePopUpTest, TheMessageTellsHowFarTheBestOrTheNextAwardIs) {
  ContinuePopUpController* offer = LoseARun();
  ASSERT_NE(offer, nullptr);
  const int score = Counter::GetQuantity(Counter::KeyScore);
  const int star = TessaroGameplayData::Instance().Star();
  const int tillNext = TessaroGameplayData::Instance().GetNumTileTillNextStar();
  // The first two label cases expect the points message, which is not chosen for a score of zero.
  ASSERT_GT(score, 0);
  // The last case sets the best tillNext - 1 above the score. With tillNext at 1 that gap would be
  // zero, the same as the "best matched" case.
  ASSERT_GT(tillNext, 1) << "the level's first award is still some tiles away";
  auto& texts = host::Localization::Instance();
  // Builds the expected text from the same localization table the game loaded, by key, so a
  // reworded sentence does not break the test.
  auto sentence = [&](const char* a, int n, const char* b) {
    return texts.Get(a) + " " + std::to_string(n) + " " + texts.Get(b);
  };
  struct Case {
    const char* name;
    int best;
    std::string encourage;   // empty: hidden
    std::string supportive;  // empty: hidden
    bool starShown;
  };
  // The bests are set relative to the score really reached. A best exactly tillNext away ties with
  // the award, and the award is named; one point nearer, the best is. The case that shows the star
  // stands before one that hides it, so the last case also proves that the star is taken away
  // again.
  const Case cases[] = {
      {"no best yet", 0, sentence("45", score, "46"), "", false},
      {"best matched", score, sentence("45", score, "46"), "", false},
      {"next award before the best", score + tillNext, "", sentence("47", tillNext, "48"), true},
      {"best before the next award", score + tillNext - 1, sentence("43", tillNext - 1, "44"), "",
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    record().song_data[song->id].score = c.best;
    // Setting the same open offer again makes it choose its message from the best just written,
    // without playing another run.
    offer->OnSet(scene);
    EXPECT_EQ(offer->lbEncourageMessage->gameObject().activeSelf(), !c.encourage.empty());
    EXPECT_EQ(offer->lbSupportiveMessage->gameObject().activeSelf(), !c.supportive.empty());
    if (!c.encourage.empty()) {
      EXPECT_EQ(offer->lbEncourageMessage->text(), c.encourage);
    }
    if (!c.supportive.empty()) {
      EXPECT_EQ(offer->lbSupportiveMessage->text(), c.supportive);
    }
    EXPECT_EQ(offer->starView->gameObject().activeSelf(), c.starShown);
    if (c.starShown) {
      // The label names the award to come, not the one held: with no star yet it reads "Star 1".
      EXPECT_EQ(offer->starView->text(), "Star " + std::to_string(star + 1));
    }
    EXPECT_FALSE(offer->crownView->gameObject().activeSelf());
  }
}

}  // namespace
}  // namespace game_test
