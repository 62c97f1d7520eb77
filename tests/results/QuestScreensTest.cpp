// The quest screens: the list with each quest's state, claims through its buttons (with the
// level-up pop-ups they open), the headphone watch, the home widget, a claim cut short by a
// stopped game, the level widget, the profile and the weekly reward.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/core/AtomicFile.hpp"
#include "host/ui/Button.hpp"
#include "host/ui/Label.hpp"
#include "host/ui/UISprite.hpp"
#include "player/FileUtilities.hpp"
#include "player/FileWriteQueue.hpp"
#include "player/GameConsts.hpp"
#include "progression/UserLevel.hpp"
#include "results/AchivementController.hpp"
#include "results/AchivementInHomeItem.hpp"
#include "results/AchivementItem.hpp"
#include "results/HeadphoneWatch.hpp"
#include "results/LevelInMainMenu.hpp"
#include "results/PopUpLevelUpScene.hpp"
#include "results/ProfilePopup.hpp"
#include "results/WeeklyReward.hpp"
#include "tests/results/ResultTestSupport.hpp"

namespace {

using result_test::ResultTest;

// Fixture for the quest screens. It adds helpers to open the list and to read one quest item as a
// single value, so a whole row is compared in one check.
class QuestScreensTest : public ResultTest {
 protected:
  // Opens the quest list through the scene manager, then lets two frames pass before looking it up
  // by its scene name. The cast gives nullptr when the scene found is not an AchivementController,
  // which the callers test with ASSERT_NE.
  AchivementController* OpenList() {
    manager().OpenPopup(Scenes::DailyAchivement);
    Frames(2);
    return dynamic_cast<AchivementController*>(stack().Find("DailyAchivement"));
  }
  DailyQuestModel& Quests() { return *DailyQuestService::Instance().GetDailyQuest(); }
  // What a player sees of one quest item. The defaulted comparison covers all four fields, so one
  // EXPECT_EQ fails if the text, the button, the state or the rewards differ.
  struct Shown {
    std::string progress;
    bool claimable;
    std::string state;
    bool rewards;
    bool operator==(const Shown&) const = default;
  };
  // Reads the item's widgets as they stand now. A hidden progress label is given as "-", so text
  // left in it cannot pass for a shown count. The state text is read whether or not its label is
  // visible.
  static Shown Of(AchivementItem* item) {
    return {item->progressLabel->gameObject().activeSelf() ? item->progressLabel->text() : "-",
            item->claimButton->gameObject().activeSelf(), item->stateLabel->text(),
            item->rewards->gameObject().activeSelf()};
  }
};

TEST_F(QuestScreensTest, TheListShowsEachQuestInOrderWithItsStateAndClaimsPayOnce) {
  // The one report of 320 points counts for both score quests. The first needs 300 and is
  // finished, its display capped at 300/300; the second stands at 320/500. The later two stay
  // locked because the second is not finished.
  DailyQuestService::Instance().ReportDailyQuest(DAILYQUEST_PARAM::SCORE, 320);
  AchivementController* list = OpenList();
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->shownItems, 4);
  EXPECT_EQ(list->items[0]->numberLabel->text(), "1");
  EXPECT_EQ(list->items[0]->titleLabel->text(), "Score 300 points in total");
  EXPECT_EQ(list->items[0]->expLabel->text(), "+40 EXP");
  EXPECT_EQ(list->items[0]->rubyLabel->text(), "+10 diamonds");
  EXPECT_EQ(Of(list->items[0]), (Shown{"300/300", true, "", true})) << "finished: claimable";
  EXPECT_EQ(Of(list->items[1]), (Shown{"320/500", false, "Playing", true})) << "running";
  EXPECT_EQ(Of(list->items[2]), (Shown{"-", false, "Locked", false})) << "locked: no rewards";
  EXPECT_EQ(Of(list->items[3]), (Shown{"-", false, "Locked", false}));

  // With 30 experience missing, the quest's 40 is enough to reach level 2, so this claim also pays
  // the level reward.
  record().ExpNextLevel(30);
  const std::int32_t ruby = record().ruby;
  // Taken just before the click and compared straight after it, before a frame has run, so a
  // synchronous save made by the click itself would show up as a higher count.
  const int syncWrites = PlayerDataService::Instance().syncWrites();
  list->items[0]->claimButton->Click();
  EXPECT_EQ(PlayerDataService::Instance().syncWrites(), syncWrites)
      << "the claim saves off the frame";
  // The item is refreshed and the level-up pop-up is opened by the time these frames have passed;
  // the checks below depend on both.
  Frames(3);
  EXPECT_EQ(record().ruby, ruby + 10 + 7) << "the quest's 10 and level 2's 7";
  EXPECT_EQ(record().level, 2);
  EXPECT_EQ(Of(list->items[0]), (Shown{"300/300", false, "Claimed", true})) << "refreshed";
  ASSERT_EQ(stack().topScene(), "LevelUpPopUp") << "the claim reached a level";
  EXPECT_EQ(dynamic_cast<PopUpLevelUpScene*>(stack().Top())->shownLevel, 2);

  // A claimed quest has no button; claiming it again through the service grants nothing.
  EXPECT_FALSE(DailyQuestService::Instance().ClaimQuest(1).claimed);
  // Still 10 + 7 above the start: the refused second claim changed no diamonds.
  EXPECT_EQ(record().ruby, ruby + 17);
  // Stored together: the profile with the rewards, the quest file with the claim.
  PlayerDataService::Instance().FlushWrites();
  // The flush has to come before the restart. The claim's writes are queued, so without it the
  // restarted game could read files from before the claim.
  Restart();
  Prepare();
  EXPECT_EQ(record().ruby, ruby + 17);
  EXPECT_EQ(Quests().quest_data[0].status, DailyQuestStatus::Claimed);
  // The journal is needed while the profile and the quest file may disagree. Once both hold the
  // claim it has to be gone.
  EXPECT_FALSE(FileUtilities::IsFileExist(DailyQuestService::kClaimJournalName));
}

TEST_F(QuestScreensTest, AQuestShownAsOneAndAMissingRowFollowTheirRules) {
  // The table row supplies the target value; the quest model supplies status and progress. The
  // helpers tested here take both, so no screen is needed for the first half.
  const std::shared_ptr<ConfigDailyQuest> table = ConfigManager::Instance().configDailyQuest;
  const ConfigDailyQuest::RecordPtr row = table->GetQuestItemById(4);
  QuestElementModel quest(4, 1, 1);
  // Each row holds a status, the expected text and the expected bar fill. Shown as one, the quest
  // ignores its counted value and goes by status: Finished and Claimed read 1/1 with a full bar,
  // Running and Lock read 0/1 with an empty one.
  const std::vector<std::tuple<DailyQuestStatus, std::string, float>> one = {
      {DailyQuestStatus::Running, "0/1", 0.0f},
      {DailyQuestStatus::Finished, "1/1", 1.0f},
      {DailyQuestStatus::Claimed, "1/1", 1.0f},
      {DailyQuestStatus::Lock, "0/1", 0.0f},
  };
  for (const auto& [status, text, fill] : one) {
    quest.status = status;
    EXPECT_EQ(AchivementItem::ProgressText(quest, row->paramValue, true), text);
    EXPECT_FLOAT_EQ(AchivementItem::ProgressFill(quest, row->paramValue, true), fill);
  }
  quest.status = DailyQuestStatus::Running;
  quest.value = 250;
  // The division is done in integers: 250 / 300 gives 0, where a division in floats would give
  // about 0.83. The bar of a counted quest therefore stays empty until the target is reached.
  EXPECT_FLOAT_EQ(AchivementItem::ProgressFill(quest, 300, false), 0.0f) << "whole numbers";

  // A quest whose row left the table keeps its item empty.
  Quests().quest_data[1].id = 99;
  // The id was changed before the list opens, because the items look up their rows while the list
  // is being filled.
  AchivementController* list = OpenList();
  ASSERT_NE(list, nullptr);
  EXPECT_TRUE(log.Contains(host::LogLevel::Error, "ConfigDailyQuestItem is null with ID: 99"));
  // The missing row is logged and its item left without title or button; the list itself still
  // opens.
  EXPECT_EQ(list->items[1]->titleLabel->text(), "");
  EXPECT_FALSE(list->items[1]->claimButton->gameObject().activeSelf());
}

TEST_F(QuestScreensTest, HeadphonesPluggedInWhileTheListIsShownFinishTheHeadphoneQuest) {
  // Tier 1 open: finish the two tier-0 quests first.
  DailyQuestService::Instance().ReportDailyQuest(DAILYQUEST_PARAM::SCORE, 600);
  // Checks the starting point. 600 points finish the quests for 300 and 500, which turns the
  // headphone quest from locked to running. A locked quest would make the rest of the test
  // meaningless.
  ASSERT_EQ(Quests().quest_data[3].status, DailyQuestStatus::Running);
  AchivementController* list = OpenList();
  ASSERT_NE(list, nullptr);
  // The watch runs while the list is open and no headphones have been seen.
  EXPECT_TRUE(list->watch->watching());
  Frames(150);  // no headphones: nothing
  EXPECT_EQ(Quests().quest_data[3].status, DailyQuestStatus::Running);
  SetHeadphones(true);
  // Seen at the next 2-second check, reported half a second later.
  Frames(125);
  // The wait covers a check that falls late. If a frame lasts a sixtieth of a second, about 152
  // have passed when the headphones go in, the next check comes near frame 240 and the report near
  // frame 270, inside the 125 frames given.
  EXPECT_EQ(Quests().quest_data[3].status, DailyQuestStatus::Finished);
  EXPECT_EQ(Of(list->items[3]), (Shown{"1/1", true, "", true})) << "shown again at once";
  // Once the headphones are reported the watch stops, so the same quest is not reported again from
  // here.
  EXPECT_FALSE(list->watch->watching());

  // Opened with headphones already in: reported at once.
  TearDown();
  // The fixture is torn down and set up by hand to get a fresh player inside one test. Pointers
  // from before, such as list, must be fetched again, and the score has to be reported again to
  // open the tier.
  SetUp();
  DailyQuestService::Instance().ReportDailyQuest(DAILYQUEST_PARAM::SCORE, 600);
  SetHeadphones(true);
  list = OpenList();
  // With the headphones in before opening, there is nothing to wait for: the watch is already off
  // and the quest finished after the two frames of OpenList().
  EXPECT_FALSE(list->watch->watching());
  EXPECT_EQ(Quests().quest_data[3].status, DailyQuestStatus::Finished);
}

TEST_F(QuestScreensTest, TheResultScreenReportsHeadphones) {
  // The headphone quest has to be running before the result screen opens, so both score quests are
  // finished first.
  DailyQuestService::Instance().ReportDailyQuest(DAILYQUEST_PARAM::SCORE, 600);
  SetHeadphones(true);
  FakeRun(10, 1);
  OpenResult();
  // Opening the screen is enough; no check interval has to pass as it does with the list's watch.
  EXPECT_EQ(Quests().quest_data[3].status, DailyQuestStatus::Finished);
}

TEST_F(QuestScreensTest, TheHomeWidgetShowsTheCurrentQuestAndHowManyWaitToBeClaimed) {
  // The widget is built straight onto the UI root, without a scene, and gets one frame to fill
  // itself before it is read.
  AchivementInHomeItem* home = AchivementInHomeItem::Build(stack().uiRoot(), 0, 300);
  Frames(1);
  EXPECT_EQ(home->item->questId, 1);
  EXPECT_FALSE(home->badge->gameObject().activeSelf()) << "nothing to claim";
  DailyQuestService::Instance().ReportDailyQuest(DAILYQUEST_PARAM::SCORE, 600);
  // Called by hand after the report, so the counts below do not depend on a message arriving.
  home->Refresh();
  // 600 points finish the quests for 300 and 500, so two wait to be claimed and the badge reads 2.
  EXPECT_EQ(home->finishedCount, 2);
  EXPECT_TRUE(home->badge->gameObject().activeSelf());
  EXPECT_EQ(home->badgeLabel->text(), "2");
  EXPECT_EQ(home->item->questId, 3) << "the open tier's first quest";
  // A claim anywhere reaches the widget through the bus.
  DailyQuestService::Instance().ClaimQuest(1);
  // Refresh() is not called this time. The frames let the claim's message reach the widget, which
  // drops the badge from 2 to 1.
  Frames(2);
  EXPECT_EQ(home->badgeLabel->text(), "1");
  home->openButton->Click();
  Frames(2);
  EXPECT_EQ(stack().topScene(), "DailyAchivement");
}

// Rebuilds on disk the states that a stop between two writes of a claim can leave, then restarts
// and checks what recovery makes of them. The files are made from real bytes taken before and
// after one claim.
TEST_F(QuestScreensTest, AClaimCutShortByAStoppedGameIsNeitherLostNorPaidTwice) {
  DailyQuestService::Instance().ReportDailyQuest(DAILYQUEST_PARAM::SCORE, 320);
  // Puts the quest file on disk with quest 1 finished and unclaimed; its bytes are read below as
  // the state before the claim.
  DailyQuestService::Instance().Save();
  const std::filesystem::path quests = dataDir / std::string(GameConsts::USER_DATA_DAILYQUEST);
  const std::filesystem::path profile = dataDir / std::string(GameConsts::USER_DATA_PROFILE);
  const std::filesystem::path journal = dataDir / std::string(DailyQuestService::kClaimJournalName);
  const std::string questsBefore = *host::ReadWholeFile(quests);
  const std::string profileBefore = *host::ReadWholeFile(profile);
  const std::int32_t ruby = record().ruby;
  const std::int64_t today = Quests().time_start;
  // The figures are copied before the claim, as the journal must hold the profile as it was before
  // the pay. Recovery compares them with the stored profile to tell whether the pay got there.
  const QuestClaimJournal unpaid{1, today, record().rubies_achive, record().level,
                                 record().exp_next_level};
  ASSERT_TRUE(DailyQuestService::Instance().ClaimQuest(1).claimed);
  // Must finish before the paid profile is read back below, or those bytes could still be the old
  // ones.
  PlayerDataService::Instance().FlushWrites();
  const auto bytesOf = [](const QuestClaimJournal& j) {
    return FileUtilities::JSONSerializer::Serialize(j);
  };
  // Written with literal figures for a new player instead of the copies in unpaid, so the expected
  // journal does not depend on what the record held at run time.
  const std::string journalBytes = bytesOf(QuestClaimJournal{1, today, 0, 1, 0});
  const std::string profilePaid = *host::ReadWholeFile(profile);
  // Taken after a pay that moved the diamonds alone: level and experience as they are now.
  QuestClaimJournal diamondsOnly = unpaid;
  // Level and experience are set to the values after the claim, which leaves the diamonds as the
  // one difference. Recovery that looked at level or experience alone would take this pay for
  // missing.
  diamondsOnly.level = record().level;
  diamondsOnly.exp_next_level = record().exp_next_level;
  // Guards the case itself: were the two figures equal, the journal would no longer show a
  // difference in diamonds.
  ASSERT_NE(diamondsOnly.rubies_achive, record().rubies_achive) << "the claim pays diamonds";
  // Another day's set: its figures differ from the profile, yet it says nothing about today.
  QuestClaimJournal yesterday = unpaid;
  // One less than today's start is enough to make it another set. The 99 makes its figures differ
  // from the profile, so a recovery that skipped the date would wrongly see the quest as paid.
  yesterday.time_start = today - 1;
  yesterday.rubies_achive += 99;

  // One stop: which of the three files had been written, and what status and diamonds the
  // restarted game must show.
  struct Case {
    const char* name;
    std::string journal;  // empty: none
    bool profilePaidOnDisk;
    bool questClaimedOnDisk;
    DailyQuestStatus after;
    std::int32_t rubyAfter;
  };
  // A paid profile makes the quest Claimed with 10 more diamonds, even if the quest file was not
  // written. An unpaid one leaves it Finished with the old amount. The 40 experience reaches no
  // level here, so no level reward is added to the 10.
  const Case cases[] = {
      {"stopped after the journal, before the profile", journalBytes, false, false,
       DailyQuestStatus::Finished, ruby},
      {"stopped after the profile, before the quest file", journalBytes, true, false,
       DailyQuestStatus::Claimed, ruby + 10},
      {"stopped before the journal went", journalBytes, true, true, DailyQuestStatus::Claimed,
       ruby + 10},
      {"stopped before anything", "", false, false, DailyQuestStatus::Finished, ruby},
      {"a pay that changed only the diamonds", bytesOf(diamondsOnly), true, false,
       DailyQuestStatus::Claimed, ruby + 10},
      {"a journal of another day's set", bytesOf(yesterday), false, false,
       DailyQuestStatus::Finished, ruby},
  };
  for (const Case& c : cases) {
    // Both files are written anew in each round, since the restart and the claim at the end of the
    // previous round changed them.
    ASSERT_EQ(host::WriteFileAtomic(profile, c.profilePaidOnDisk ? profilePaid : profileBefore),
              "");
    if (c.questClaimedOnDisk) {
      // the quest file as the claim wrote it
      DailyQuestModel claimed = *DailyQuestService::DecodeQuests(questsBefore, nullptr);
      claimed.quest_data[0].status = DailyQuestStatus::Claimed;
      ASSERT_EQ(host::WriteFileAtomic(quests, DailyQuestService::EncodeQuests(claimed)), "");
    } else {
      ASSERT_EQ(host::WriteFileAtomic(quests, questsBefore), "");
    }
    // Clears a journal left by the round before; removing a file that does not exist is no error.
    std::filesystem::remove(journal);
    if (!c.journal.empty()) {
      ASSERT_EQ(host::WriteFileAtomic(journal, c.journal), "");
    }
    // The restart drops what is in memory, so status and diamonds below come from the files just
    // written and from the recovery.
    Restart();
    Prepare();
    EXPECT_EQ(Quests().quest_data[0].status, c.after) << c.name;
    EXPECT_EQ(record().ruby, c.rubyAfter) << c.name;
    PlayerDataService::Instance().FlushWrites();
    // Checked after the flush, because the journal may go only when the recovered state is stored.
    // It must be gone in all six cases, also when it belonged to another day.
    EXPECT_FALSE(std::filesystem::exists(journal)) << c.name;
    // Claimable again only when it was not paid, and then paid exactly once.
    const bool claimedNow = DailyQuestService::Instance().ClaimQuest(1).claimed;
    EXPECT_EQ(claimedNow, c.after == DailyQuestStatus::Finished) << c.name;
    // The same total for every case: the 10 diamonds came either with the earlier pay or with the
    // claim just made, and not with both.
    EXPECT_EQ(record().ruby, ruby + 10) << c.name;
    // Empties the write queue so that no late write lands on the files the next round prepares.
    PlayerDataService::Instance().FlushWrites();
  }
}

TEST_F(QuestScreensTest, TheLevelWidgetAndTheProfileShowTheExperienceTowardsTheNextLevel) {
  // Building the widget also starts the count-down: exp_next_level is checked to be 100
  // afterwards.
  LevelInMainMenu* widget = LevelInMainMenu::Build(stack().uiRoot(), 0, 400);
  Frames(1);
  EXPECT_EQ(widget->levelLabel->text(), "1");
  EXPECT_FLOAT_EQ(widget->levelBar->value(), 0.0f) << "a new player's bar is empty";
  EXPECT_EQ(record().exp_next_level, 100) << "the count-down starts";
  manager().OpenPopup(Scenes::ProfilePopup);
  Frames(2);
  // The pointer is used again after the pop-up has been closed and reopened further down, so the
  // scene object has to outlive its closing.
  auto* profile = dynamic_cast<ProfilePopup*>(stack().Find("ProfilePopup"));
  ASSERT_NE(profile, nullptr);
  EXPECT_EQ(profile->expLabel->text(), "0/100");
  EXPECT_EQ(profile->nameLabel->text(), "Guest");
  EXPECT_EQ(profile->rankLabel->text(), "...");
  EXPECT_EQ(profile->levelLabel->text(), "Lv 1");
  stack().Close(true);

  // The first 100 complete level 1 and leave 150 towards the 200 of level 2, hence a bar of 150 /
  // 200 = 0.75 and the text "150/200".
  UserLevel::AddExperience(250);  // level 2, 150 of 200 gained
  MessageBus::Annouce(Message(MessageBusType::UserLevelChanged));
  Frames(2);
  EXPECT_EQ(widget->levelLabel->text(), "2") << "follows the level message";
  EXPECT_FLOAT_EQ(widget->levelBar->value(), 0.75f);
  widget->playEccfecLevelUp(2);
  EXPECT_TRUE(widget->levelUpEffect->gameObject().activeSelf());
  // The effect hides itself; 90 frames are enough for it to end.
  Frames(90);
  EXPECT_FALSE(widget->levelUpEffect->gameObject().activeSelf());
  widget->profileButton->Click();
  Frames(2);
  // Reopening fills the labels again: the same object showed "0/100" before.
  EXPECT_EQ(profile->expLabel->text(), "150/200");
  EXPECT_EQ(stack().topScene(), "ProfilePopup");
  // The button disappears with the click, before a frame passes, so a second login cannot be
  // started while one is running.
  profile->loginButton->Click();
  EXPECT_FALSE(profile->loginButton->gameObject().activeSelf());
  MessageBus::Annouce(Message(MessageBusType::FacebookLoginFailed));
  Frames(2);
  EXPECT_TRUE(profile->loginButton->gameObject().activeSelf()) << "a failed login shows it again";
}

TEST_F(QuestScreensTest, TheWeeklyRewardCollectsExactlyWhatItShowsOnce) {
  const std::int32_t ruby = record().ruby;
  // The argument carries the reward type, which picks the picture, and the amount, which is both
  // shown and paid.
  manager().OpenPopup(Scenes::WeeklyReward, DataWeeklyReward(WeeklyRewardType::skilled, 120));
  Frames(2);
  auto* popup = dynamic_cast<WeeklyReward*>(stack().Find("WeeklyReward"));
  ASSERT_NE(popup, nullptr);
  EXPECT_EQ(popup->rubyLabel->text(), "+120 diamonds");
  EXPECT_TRUE(popup->skilledPicture->gameObject().activeSelf());
  EXPECT_FALSE(popup->beginnerPicture->gameObject().activeSelf());
  popup->collectButton->Click();
  // A second press before a frame has run. The pop-up is still there, so it has to remember that
  // the reward was collected; otherwise the player would get 240.
  popup->collectButton->Click();
  Frames(30);
  EXPECT_EQ(record().ruby, ruby + 120);
  EXPECT_FALSE(stack().IsOpen("WeeklyReward"));
  // The wrong kind of argument shows nothing to collect.
  manager().OpenPopup(Scenes::WeeklyReward, std::string("50"));
  Frames(2);
  // A string is not a DataWeeklyReward, so the pop-up does not stay open and the diamonds stay as
  // they were.
  EXPECT_FALSE(stack().IsOpen("WeeklyReward"));
  EXPECT_EQ(record().ruby, ruby + 120);
}

TEST_F(QuestScreensTest, ALevelUpPopUpWithoutLevelsPaysThePlayersLevel) {
  // Exactly 100 are missing, so the 100 added next reach level 2 with nothing left over.
  record().ExpNextLevel(100);
  UserLevel::AddExperience(100);  // level 2 paid by the rule: 7
  // Read after the level rule has paid its 7, so the 7 checked at the end is the pop-up's own
  // payment.
  const std::int32_t ruby = record().ruby;
  // Opened without an argument, the pop-up has no list of levels already paid. It takes the
  // player's current level, 2, and pays that level's reward itself.
  manager().OpenPopup(Scenes::LevelUpPopUp);
  Frames(2);
  auto* popup = dynamic_cast<PopUpLevelUpScene*>(stack().Find("LevelUpPopUp"));
  ASSERT_NE(popup, nullptr);
  EXPECT_EQ(popup->shownLevel, 2);
  EXPECT_EQ(record().ruby, ruby + 7);
}

}  // namespace
