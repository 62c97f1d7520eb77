// The song list: the row-state table, buying, favourites, badges, search, starting a song.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "gameplay/BandChoice.hpp"
#include "host/core/Engine.hpp"
#include "host/core/Log.hpp"
#include "host/core/Settings.hpp"
#include "host/ui/Label.hpp"
#include "host/ui/ScrollView.hpp"
#include "host/ui/TextInput.hpp"
#include "host/ui/UISprite.hpp"
#include "menus/MessageBoxController.hpp"
#include "menus/screens/FavoriteController.hpp"
#include "menus/screens/PurchasePrompt.hpp"
#include "menus/screens/SongItemLevelUnlock.hpp"
#include "menus/screens/SongListSceneController.hpp"
#include "menus/screens/SongSearch.hpp"
#include "music/MidiSound.hpp"
#include "music/OwnMusicCache.hpp"
#include "music/OwnMusicLibrary.hpp"
#include "online/GlobalService.hpp"
#include "song/MidiWriter.hpp"
#include "tests/menus/MenuTestSupport.hpp"

namespace {

using menus_test::MenuTest;

// Needs no screen: StateFor works from a song and a player alone. The lock is decided first, then
// crowns, then whether any record exists, and New is what remains.
TEST(SongRowStateTest, StateFromLevelPurchasePriceAndRecord) {
  struct Case {
    const char* what;
    int levelUnlock;
    int price;
    int playerLevel;
    bool bought;
    int star;  // -1: no record
    int crown;
    SongRowState state;
  };
  // The level is compared inclusively, so level 5 opens a song that unlocks at 5. A purchase opens
  // it at level 3 too. The last row keeps the lock ahead of the record: 2 crowns do not open a
  // level 9 song for a level 2 player.
  const Case cases[] = {
      {"level too low, no price", 5, 0, 3, false, -1, 0, SongRowState::LockedLevel},
      {"level too low, a price", 5, 30, 3, false, -1, 0, SongRowState::LockedBuyable},
      {"bought before the level", 5, 30, 3, true, -1, 0, SongRowState::New},
      {"level reached exactly", 5, 30, 5, false, -1, 0, SongRowState::New},
      {"a record with stars", 1, 0, 1, false, 2, 0, SongRowState::Played},
      {"a record of 0 stars", 1, 0, 1, false, 0, 0, SongRowState::Played},
      {"crowns win over stars", 1, 0, 1, false, 3, 1, SongRowState::Crowned},
      {"a locked song's record still locks", 9, 0, 2, false, 3, 2, SongRowState::LockedLevel},
  };
  for (const Case& c : cases) {
    ConfigSongDataItem song;
    song.id = 7;
    song.levelUnlock = c.levelUnlock;
    song.priceRuby = c.price;
    PlayerDataModel player;
    player.level = c.playerLevel;
    // Purchases are keyed by the id as text, while records just below are keyed by the number.
    // Mixing the two up would make a bought song look locked.
    if (c.bought) player.song_buy["7"] = 1;
    // A star value of -1 leaves the player without a record. A value of 0 does create one, and
    // that is enough for Played, so the state depends on the record's presence and not on its
    // stars.
    if (c.star >= 0) player.song_data[7] = PlayerSongModel(7, c.crown, c.star, 100);
    EXPECT_EQ(SongItemView::StateFor(song, &player), c.state) << c.what;
  }
}

TEST(SongSearchTest, TitleOrAuthorHoldsEveryWord) {
  ConfigSongDataItem song;
  song.songName = "Ode to Joy";
  song.author = "Ludwig van Beethoven";
  struct Case {
    const char* query;
    bool match;
  };
  // The words are looked up one by one and may be spread over both fields: "joy beethoven" finds
  // joy in the title and beethoven in the author. One word without a match refuses the song.
  // Spaces in the title count, so "odetojoy" finds nothing, and a blank query matches everything.
  const Case cases[] = {
      {"", true},         {"   ", true},           {"ode", true},         {"JOY", true},
      {"beeth", true},    {"joy beethoven", true}, {"joy mozart", false}, {"minuet", false},
      {"odetojoy", false}};
  for (const Case& c : cases) EXPECT_EQ(SongSearch::Matches(song, c.query), c.match) << c.query;
}

// Unlike the settings fixture, this one does not open its screen in SetUp. Many tests change the
// player, the catalogue or the music folder first, and the rows are built from those when the list
// opens.
class SongListTest : public MenuTest {
 protected:
  // Uses EXPECT because ASSERT cannot be used in a function that returns a value.
  SongListSceneController* Open() {
    auto* list = OpenScreen<SongListSceneController>(Scenes::SongList);
    EXPECT_NE(list, nullptr);
    return list;
  }
  // The visible row of a song in the current tab.
  SongItemView* RowOf(SongListSceneController* list, int id) {
    // Rows are reused, so a hidden one may still hold the model of a song it showed earlier, and
    // the activity check keeps it from being returned. The result is null when the song is not in
    // the tab or is scrolled out of the built rows.
    for (SongItemView* row : list->CurrentView()->listSongItemViews) {
      if (row->gameObject().activeInHierarchy() && row->model && row->model->id == id) return row;
    }
    return nullptr;
  }
};

// A recycled row takes the badge of its new song: only NEW and HOT show one, whatever the row
// showed before.
TEST_F(SongListTest, ARecycledRowShowsOnlyItsNewSongsBadge) {
  auto* list = Open();
  list->SelectTab(1);
  Frames(2);
  SongItemView* row = RowOf(list, 1);  // Lullaby, a HOT song
  ASSERT_NE(row, nullptr);
  ASSERT_TRUE(row->bannerSongStatus->gameObject().activeSelf());
  struct Case {
    const char* kind;
    bool badge;
  };
  // The order puts kinds without a badge right after kinds with one: CHALLENGE after HOT, and
  // "hot" after HOT. A refresh that switched the badge on but never off would fail there. The
  // comparison is exact, so lower case "hot" gets none.
  const Case cases[] = {{"HOT", true},  {"CHALLENGE", false}, {"NEW", true},
                        {"", false},    {"NORMAL", false},    {"HOT", true},
                        {"hot", false}, {"LULLABY", false}};
  for (const Case& c : cases) {
    // A copy is changed, not the model itself, because the row's model is shared with others
    // through the pointer. Each round copies the previous copy, so nothing but the kind differs.
    auto song = std::make_shared<ConfigSongDataItem>(*row->model);
    song->typeSong = c.kind;
    row->Model(song);
    row->RefreshView();
    EXPECT_EQ(row->bannerSongStatus->gameObject().activeSelf(), c.badge) << c.kind;
    if (c.badge) {
      EXPECT_EQ(row->bannerSongStatus->text(), c.kind);
    }
  }
}

TEST_F(SongListTest, FMarksTheChosenSongAsAFavouriteFromTheKeyboard) {
  auto* list = Open();
  list->SelectTab(1);
  Frames(2);
  Key(host::Key::Down);  // the first song: Lullaby
  Key(host::Key::F);
  // favorite is an optional, so its presence is asserted before it is dereferenced here and below.
  ASSERT_TRUE(player().favorite.has_value());
  EXPECT_EQ(*player().favorite, std::vector<std::int32_t>{1});
  EXPECT_TRUE(RowOf(list, 1)->favorite->isOn());
  Key(host::Key::Down);
  Key(host::Key::F);
  // The list keeps the order of marking, so the second song is added behind the first.
  EXPECT_EQ(*player().favorite, (std::vector<std::int32_t>{1, 2}));
  Key(host::Key::F);
  EXPECT_EQ(*player().favorite, std::vector<std::int32_t>{1}) << "F again takes the mark away";
  // Typed into the search box, an F is a letter, not a favourite.
  list->search->Focus();
  host::Input::InjectText("f");
  // A real key press arrives both as text and as a key, so both are injected. With the search box
  // focused, the key must not reach the favourite shortcut.
  Key(host::Key::F);
  EXPECT_EQ(*player().favorite, std::vector<std::int32_t>{1});
}

TEST_F(SongListTest, TheRowsBandChooserShowsOnlyWhenOptedInAndStepsTheSongsBand) {
  auto* list = Open();
  list->SelectTab(1);
  Frames(2);
  SongItemView* row = RowOf(list, 1);
  ASSERT_NE(row, nullptr);
  ASSERT_NE(row->btnBand, nullptr);
  EXPECT_FALSE(row->btnBand->gameObject().activeSelf()) << "off by default";
  BandChoice::SetEnabled(true);
  // The option is read when the row refreshes, so switching it on does not change a row already on
  // the screen.
  row->RefreshView();
  ASSERT_TRUE(row->btnBand->gameObject().activeSelf());
  const Difficulty catalogue = row->model->difficult;
  // rfind with position 0 looks for a match at the very start, so this reads "begins with the
  // band's name" and leaves room for further text behind it.
  EXPECT_EQ(row->lbBand->text().rfind(ToString(catalogue), 0), 0u) << row->lbBand->text();
  // Each click one band harder, round from the hardest to the easiest.
  std::vector<Difficulty> seen;
  // There are five bands, so the fifth click lands on the one the song started with. The label is
  // compared after each click, which also shows that it follows without a refresh from the test.
  for (int i = 0; i < 5; ++i) {
    row->btnBand->Click();
    seen.push_back(BandChoice::BandFor(*row->model));
    EXPECT_EQ(row->lbBand->text().rfind(ToString(seen.back()), 0), 0u);
  }
  EXPECT_EQ(seen.size(), 5u);
  EXPECT_EQ(seen.back(), catalogue) << "five clicks come round to the start";
  // Coming back to the catalogue's own band removes the stored choice instead of storing an equal
  // one, so ChosenFor again answers as it does for a song that was never changed.
  EXPECT_FALSE(BandChoice::ChosenFor(row->model->id)) << "the catalogue's band keeps no choice";
}

TEST_F(SongListTest, RowsShowEachStateAsTheTableSays) {
  // The player is set up before the list is opened, because the rows take their states from it as
  // they are built. Record arguments are id, crowns and stars first: song 1 gets 2 stars, song 6
  // gets 2 crowns and 3 stars.
  player().level = 3;
  player().song_data[1] = PlayerSongModel(1, 0, 2, 300);
  player().song_data[6] = PlayerSongModel(6, 2, 3, 900);
  auto* list = Open();
  list->SelectTab(1);
  Frames(2);
  SongItemView* played = RowOf(list, 1);
  ASSERT_NE(played, nullptr);
  EXPECT_EQ(played->state, SongRowState::Played);
  EXPECT_TRUE(played->widgetShowStar->activeSelf());
  EXPECT_FALSE(played->widgetShowCrow->activeSelf());
  // The images count from 0, so 2 stars light images 0 and 1 and leave image 2 dark. The crowns
  // further down follow the same rule.
  EXPECT_TRUE(played->starImages[1]->isOn());
  EXPECT_FALSE(played->starImages[2]->isOn());
  EXPECT_EQ(played->bannerSongStatus->text(), "HOT");
  SongItemView* fresh = RowOf(list, 2);
  ASSERT_NE(fresh, nullptr);
  EXPECT_EQ(fresh->state, SongRowState::New);
  EXPECT_TRUE(fresh->playNowlb->gameObject().activeSelf());
  EXPECT_EQ(fresh->playNowlb->text(), "Play now");
  EXPECT_FALSE(fresh->bannerSongStatus->gameObject().activeSelf()) << "NORMAL has no badge";

  list->SelectTab(2);
  Frames(2);
  SongItemView* levelOnly = RowOf(list, 3);
  ASSERT_NE(levelOnly, nullptr);
  // Song 3 needs level 5 and has no price, so at level 3 there is no way to open it yet: neither
  // the buy nor the play button is shown, and the background is half transparent.
  EXPECT_EQ(levelOnly->state, SongRowState::LockedLevel);
  EXPECT_FALSE(levelOnly->btnBuySong->gameObject().activeSelf()) << "no price, no buy button";
  EXPECT_FALSE(levelOnly->btnPlaySong->gameObject().activeSelf());
  EXPECT_EQ(levelOnly->lblRequied->text(), "Unlocks at level 5");
  EXPECT_FLOAT_EQ(levelOnly->imgBG->GetAlpha(), 0.5f);
  SongItemView* buyable = RowOf(list, 4);
  ASSERT_NE(buyable, nullptr);
  EXPECT_EQ(buyable->state, SongRowState::New) << "level 3 reaches Greensleeves";

  list->SelectTab(3);
  Frames(2);
  SongItemView* price = RowOf(list, 5);
  ASSERT_NE(price, nullptr);
  EXPECT_EQ(price->state, SongRowState::LockedBuyable);
  EXPECT_TRUE(price->btnBuySong->gameObject().activeSelf());
  EXPECT_EQ(price->priceRuby->text(), "x50");
  SongItemView* crowned = RowOf(list, 6);
  ASSERT_NE(crowned, nullptr);
  EXPECT_EQ(crowned->state, SongRowState::Crowned);
  // The record has 3 stars as well, but crowns replace the stars in the display and the two are
  // not shown together.
  EXPECT_FALSE(crowned->widgetShowStar->activeSelf());
  EXPECT_TRUE(crowned->crownImages[1]->isOn());
  EXPECT_FALSE(crowned->crownImages[2]->isOn());
  EXPECT_EQ(crowned->bannerSongStatus->text(), "NEW");
}

TEST_F(SongListTest, UnlockTextWithoutDashGetsTheLevelAppended) {
  // The text under key 198 is a pattern. A dash is replaced by the level, so "From -!" becomes
  // "From 7!". Without a dash the level goes to the end, and the space in "Level " must survive
  // the parsing or the result would be "Level7".
  host::Localization::Instance().LoadCSV("KEY,English\n198,Level \n");
  EXPECT_EQ(SongItemView::UnlockText(7), "Level 7");
  host::Localization::Instance().LoadCSV("KEY,English\n198,From -!\n");
  EXPECT_EQ(SongItemView::UnlockText(7), "From 7!");
}

TEST_F(SongListTest, APriceAsksOnceAndTooFewDiamondsSayHowManyAreMissing) {
  enum class Answer { None, Yes, No };
  struct Case {
    int diamonds;
    int confirm;  // the settings key; -1 leaves it unset (asking is the default)
    Answer answer;
    const char* message;  // the message box's text; empty when none opens
    bool bought;
  };
  // Canon costs 50, so the message names 50 minus the diamonds held: 49 leaves 1, with "diamond"
  // in the singular, and 20 leaves 30. Exactly 50 is enough. With confirm set to 0 and enough
  // diamonds the purchase goes through without a box.
  const Case cases[] = {
      {49, -1, Answer::No,
       "You need 1 more diamond. Watch a video for free diamonds, or earn them from quests and "
       "level rewards.",
       false},
      {20, -1, Answer::No,
       "You need 30 more diamonds. Watch a video for free diamonds, or earn them from quests and "
       "level rewards.",
       false},
      // Too few diamonds are told even when the question is turned off.
      {10, 0, Answer::No,
       "You need 40 more diamonds. Watch a video for free diamonds, or earn them from quests and "
       "level rewards.",
       false},
      {50, -1, Answer::No, "Unlock Canon for 50 diamonds?", false},
      {50, -1, Answer::Yes, "Unlock Canon for 50 diamonds?", true},
      {80, 1, Answer::Yes, "Unlock Canon for 50 diamonds?", true},
      {50, 0, Answer::None, "", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.diamonds << " diamonds, confirm " << c.confirm);
    player().song_buy.clear();
    player().ruby = c.diamonds;
    // Saving here leaves nothing pending, so the save check further down speaks about the purchase
    // alone.
    PlayerDataService::Instance().ForceSave();
    // The key stays in the settings from one case to the next, so the unset case has to delete it.
    // Otherwise it would run with the value of an earlier case.
    if (c.confirm < 0) {
      host::Settings::DeleteKey("CONFIRM_PURCHASES");
    } else {
      host::Settings::SetInt("CONFIRM_PURCHASES", c.confirm);
    }
    auto* list = Open();
    list->SelectTab(3);
    Frames(2);
    SongItemView* row = RowOf(list, 5);
    ASSERT_NE(row, nullptr);
    const auto spentBefore = player().rubies_spend;
    row->btnBuySong->Click();
    Frames(2);
    auto* box = dynamic_cast<MessageBoxController*>(host::SceneStack::Instance().Top());
    if (*c.message == '\0') {
      EXPECT_EQ(box, nullptr);
    } else {
      // Both kinds of message use the same box. After the one about missing diamonds every case
      // answers no, and neither the songs nor the diamonds may change.
      ASSERT_NE(box, nullptr);
      EXPECT_EQ(box->messageLabel->text(), c.message);
      EXPECT_EQ(player().ruby, c.diamonds) << "nothing is spent before the answer";
      (c.answer == Answer::Yes ? box->yesButton : box->noButton)->Click();
      Frames(20);
    }
    EXPECT_EQ(player().song_buy.count("5") != 0, c.bought);
    EXPECT_EQ(player().ruby, c.bought ? c.diamonds - 50 : c.diamonds);
    // The spending total runs downwards: buying for 50 lowers it by 50, and so the amount is
    // subtracted from the value read before the click.
    EXPECT_EQ(player().rubies_spend, spentBefore - (c.bought ? 50 : 0));
    EXPECT_EQ(row->state, c.bought ? SongRowState::New : SongRowState::LockedBuyable);
    EXPECT_EQ(row->btnPlaySong->gameObject().activeSelf(), c.bought);
    EXPECT_EQ(PlayerDataService::Instance().IsCheckNeedSave(), false) << "saved at once";
    if (c.bought) {
      // A second tap on a bought song neither asks nor charges again.
      player().ruby = 100;
      // The list's handler is called directly with the bought row. The 100 diamonds would pay for
      // the song a second time, so a missing ownership check would show up as 50 here or as an
      // open box.
      list->CurrentView()->OnTryToBuySong(row);
      Frames(2);
      EXPECT_EQ(player().ruby, 100);
      EXPECT_EQ(dynamic_cast<MessageBoxController*>(host::SceneStack::Instance().Top()), nullptr);
    }
    // Leaves the list so that the next case opens it anew and builds its rows from the purchases
    // and diamonds set for that case.
    manager->OpenScene(Scenes::HomeUI);
    Frames(2);
  }
}

TEST(PurchaseStepTest, OwnedFirstThenTheDiamondsThenTheQuestion) {
  using PurchasePrompt::Step;
  struct Case {
    bool owned;
    int diamonds, price;
    bool confirm;
    Step step;
  };
  // Ownership is tested before the balance, so an owner with 0 diamonds is not told to collect
  // more. The balance comes before the confirm setting: 49 of 50 gives TooFewDiamonds with it on
  // or off. A price of 0 is bought at once even with confirm on, as there is nothing to ask about.
  const Case cases[] = {
      {true, 0, 50, true, Step::AlreadyOwned},      {false, 49, 50, true, Step::TooFewDiamonds},
      {false, 49, 50, false, Step::TooFewDiamonds}, {false, 50, 50, true, Step::Ask},
      {false, 50, 50, false, Step::BuyAtOnce},      {false, 0, 0, true, Step::BuyAtOnce},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PurchasePrompt::StepFor(c.owned, c.diamonds, c.price, c.confirm), c.step)
        << c.owned << " " << c.diamonds << "/" << c.price << " " << c.confirm;
  }
}

TEST_F(SongListTest, FavouritesSurviveARestartAndLeaveTheirTabHalfASecondLater) {
  auto* list = Open();
  list->SelectTab(1);
  Frames(2);
  SongItemView* row = RowOf(list, 2);
  ASSERT_NE(row, nullptr);
  row->favorite->Set(true);
  Frames(1);
  ASSERT_TRUE(player().favorite.has_value());
  EXPECT_EQ(*player().favorite, std::vector<std::int32_t>{2});
  // The heart flies to the tab in 0.3 s and the tab pulses.
  EXPECT_TRUE(list->favorites->heartSprite->gameObject().activeSelf());
  // At 60 frames a second the 0.3 s flight takes 18 frames, so 25 leave some room. arrivals then
  // proves that the heart reached the tab, not merely that it was hidden.
  Frames(25);
  EXPECT_EQ(list->favorites->arrivals, 1);
  EXPECT_FALSE(list->favorites->heartSprite->gameObject().activeSelf());

  // Everything fetched before the restart belongs to the old game, so list and row are looked up
  // again before their next use.
  RestartGame();
  EXPECT_EQ(player().favorite.value_or(std::vector<std::int32_t>{}), std::vector<std::int32_t>{2});
  list = Open();
  host::LogCapture log;  // a tab of one song, then of none, asks the recycler for no other row
  list->SelectTab(0);
  Frames(2);
  row = RowOf(list, 2);
  ASSERT_NE(row, nullptr) << "the favourites tab lists the song after the restart";
  EXPECT_TRUE(row->favorite->isOn());
  row->favorite->Set(false);
  Frames(6);  // 0.1 s: the row is still there
  EXPECT_NE(RowOf(list, 2), nullptr);
  // Together with the 6 frames above this makes 46, about 0.77 s, which is past the 0.5 s after
  // which the tab is rebuilt. The check in between shows that the row does not vanish at the
  // moment of the click.
  Frames(40);
  EXPECT_EQ(RowOf(list, 2), nullptr) << "rebuilt without it after 0.5 s";
  EXPECT_TRUE(list->CurrentView()->datasong.empty());
  ASSERT_TRUE(list->CurrentView()->emptyHint->gameObject().activeSelf());
  // The key tells this hint from the one for a search without results, which uses the same label.
  EXPECT_EQ(list->CurrentView()->emptyHint->key(), "menu_no_favourites");
  EXPECT_FALSE(log.Contains(host::LogLevel::Warning, "Scroll index")) << "no row out of bounds";

  // In a category tab, switching it off keeps the row.
  list->SelectTab(1);
  Frames(2);
  row = RowOf(list, 2);
  row->favorite->Set(true);
  row->favorite->Set(false);
  // 40 frames are about 0.67 s, longer than the delay in the favourites tab, so a rebuild that
  // wrongly dropped the row would have happened by now.
  Frames(40);
  EXPECT_NE(RowOf(list, 2), nullptr);
}

TEST_F(SongListTest, NewSongBadgesCountAvailableUnplayedSongsPerCategory) {
  player().level = 1;
  player().song_data.clear();
  player().song_data[1] = PlayerSongModel(1, 0, 1, 10);
  // Counted straight from catalogue and player, before any screen exists. Slot 0 stands for
  // category 1, so the slots run one behind the category numbers, here and in the labels below.
  const auto counts = FavoriteController::CountNewSongs();
  // Category 1: song 2 (1 is played); 2: none (3 and 4 are locked); 3: song 6 (5 is locked).
  EXPECT_EQ(counts, (std::array<int, 3>{1, 0, 1}));
  auto* list = Open();
  EXPECT_EQ(list->favorites->lblNotifications[0]->text(), "1");
  // A count of 0 hides the whole badge: the label's parent is switched off, not just the text.
  EXPECT_FALSE(list->favorites->lblNotifications[1]->gameObject().parent()->activeSelf());
}

TEST_F(SongListTest, ADoubleTapStartsOneSongInTheGameScene) {
  std::vector<std::string> focused;
  // Both observers are attached before the list opens, so nothing that the clicks cause can be
  // missed.
  host::SceneStack::Instance().onSceneFocused.Add(
      [&focused](const std::string& n) { focused.push_back(n); });
  int playSongs = 0;
  MessageHandler counter = [&playSongs](const Message&) { ++playSongs; };
  MessageBus::Instance()->Subscribe(MessageBusType::PlaySongAction, counter);
  auto* list = Open();
  list->SelectTab(1);
  Frames(2);
  SongItemView* row = RowOf(list, 2);
  ASSERT_NE(row, nullptr);
  // No frame runs between the three clicks, so all of them arrive before the scene has changed.
  // The first one wins: song 2 is started, and neither its second tap nor the tap on song 1 may
  // replace it or send another message.
  row->btnPlaySong->Click();
  row->btnPlaySong->Click();
  RowOf(list, 1)->btnPlaySong->Click();
  Frames(30);
  EXPECT_EQ(manager->CurrentScene, Scenes::MainGame);
  EXPECT_EQ(GlobalService::Instance()->CurrentSongPlay()->id, 2);
  EXPECT_EQ(std::count(focused.begin(), focused.end(), "MainGame"), 1);
  EXPECT_EQ(playSongs, 1);
}

TEST_F(SongListTest, WithoutLivesTheLivesPopUpOpensInstead) {
  // The row is still playable without lives. The check happens at the press, which must open the
  // pop-up and leave the song unstarted.
  player().life = 0;
  auto* list = Open();
  list->SelectTab(1);
  Frames(2);
  RowOf(list, 1)->btnPlaySong->Click();
  Frames(30);
  EXPECT_EQ(host::SceneStack::Instance().topScene(), "LivesPopup");
  // A pop-up lies on top of the scene stack but does not become the manager's current scene, so
  // both are checked.
  EXPECT_EQ(manager->CurrentScene, Scenes::SongList);
}

TEST_F(SongListTest, SearchKeepsTheSongsWhoseTitleOrAuthorMatch) {
  auto* list = Open();
  list->SelectTab(3);
  Frames(2);
  EXPECT_EQ(list->CurrentView()->datasong.size(), 2u);
  list->search->Focus();
  // The text goes to the focused box, and the list filters as it is typed, with no key to confirm.
  // Upper case JOPLIN must find the author Joplin.
  host::Input::InjectText("JOPLIN");
  Frames(2);
  ASSERT_EQ(list->CurrentView()->datasong.size(), 1u);
  EXPECT_EQ(list->CurrentView()->datasong[0]->id, 6);
  // A search covers the whole catalogue whichever tab it was typed on.
  list->SelectTab(1);
  Frames(2);
  ASSERT_EQ(list->CurrentView()->datasong.size(), 1u) << "Joplin's song from another tab";
  EXPECT_EQ(list->CurrentView()->datasong[0]->id, 6);
  EXPECT_FALSE(list->CurrentView()->emptyHint->gameObject().activeSelf());
  // Nothing found: no rows, and the list says so instead of showing blank.
  host::Input::InjectText("zzz");
  Frames(2);
  EXPECT_TRUE(list->CurrentView()->datasong.empty());
  ASSERT_TRUE(list->CurrentView()->emptyHint->gameObject().activeSelf());
  EXPECT_EQ(list->CurrentView()->emptyHint->key(), "menu_no_match");
}

TEST_F(SongListTest, FiveHundredSongsRecycleAFewRowsWithTheRightIndex) {
  std::vector<menus_test::Song> songs;
  // The songs hold bare pointers into these strings, so the strings must live as long as the
  // catalogue uses them, hence static. It is cleared first because a repeated run in the same
  // process would find the old names in it.
  static std::vector<std::string> names;
  names.clear();
  for (int i = 1; i <= 500; ++i) names.push_back("Song " + std::to_string(i));
  // A second loop on purpose: the pointers are taken after the last push_back. Taken during the
  // first loop, they could dangle as soon as the vector grew and moved its strings.
  for (int i = 1; i <= 500; ++i) {
    songs.push_back(
        {i, names[static_cast<std::size_t>(i - 1)].c_str(), "Someone", 1, 0, "NORMAL", 1});
  }
  menus_test::LoadSongs(songs);
  auto* list = Open();
  list->SelectTab(1);
  Frames(2);
  SongListView* view = list->CurrentView();
  ASSERT_EQ(view->datasong.size(), 500u);
  // The few rows built are reused while scrolling, so their number follows the height of the view
  // and not the 500 songs.
  EXPECT_LT(view->listSongItemViews.size(), 20u);
  view->scroll->SetScrollOffset(250 * menus::kSongRowHeight);
  Frames(2);
  // An offset of 250 row heights puts data index 250 at the top, so index 251 is the next row
  // down. Ids and shown numbers start at 1, which makes both of them 252.
  SongItemView* row = view->RowShowing(251);
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(row->model->id, 252);
  EXPECT_EQ(row->lbIndex->text(), "252");
  // The wheel glides further down and stops, like a flick.
  host::UISystem::Instance().InjectWheel({270, 480}, -3.0f);
  Frames(1);
  EXPECT_GT(view->scroll->velocity(), 0.0f);
  const float before = view->scroll->scrollOffset();
  // Four seconds of frames let the glide run out. The velocity must then be exactly 0, not just
  // small, or the list would count as moving for ever.
  Frames(240);
  EXPECT_GT(view->scroll->scrollOffset(), before + 200.0f);
  EXPECT_EQ(view->scroll->velocity(), 0.0f);
}

TEST_F(SongListTest, KeyboardChoosesTabsAndRowsAndStartsTheSong) {
  auto* list = Open();
  EXPECT_EQ(list->currentTab, 1);
  Key(host::Key::Right);
  EXPECT_EQ(list->currentTab, 2);
  Key(host::Key::Left);
  EXPECT_EQ(list->currentTab, 1);
  Key(host::Key::Down);
  Key(host::Key::Down);
  // The selection counts from 0: the first Down chooses row 0, the second row 1, and that is song
  // 2 in this tab.
  EXPECT_EQ(list->CurrentView()->selected, 1);
  EXPECT_TRUE(RowOf(list, 2)->selection->gameObject().activeSelf());
  Key(host::Key::Return);
  Frames(30);
  EXPECT_EQ(manager->CurrentScene, Scenes::MainGame);
  EXPECT_EQ(GlobalService::Instance()->CurrentSongPlay()->id, 2);
}

// The own music tab lists the music folder's files with their states; one that cannot be
// played shows its reason and answers a press with the whole reason, not a run; a playable
// one opens the game screen with its own record.
TEST_F(SongListTest, MyMusicTabShowsEachFileWithItsState) {
  const std::filesystem::path folder = testing_support::MakeTempFolder("tiles-my-music");
  MidiWriter tune(480);
  tune.AddTrack();
  for (int i = 0; i < 8; ++i) tune.Note(0, 480u * i, 40 + 3 * i, 240);
  const std::vector<std::uint8_t> bytes = tune.Bytes();
  // The stream is a temporary, so it is closed at the end of the statement and the whole file is
  // on disk before the library reads the folder.
  std::ofstream(folder / "tune.mid", std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
  // Begins with the tag of a MIDI header chunk, but no valid header follows. A check of the first
  // four letters alone would accept this file.
  std::ofstream(folder / "broken.mid") << "MThd but nothing after";
  OwnMusicLibrary::SetFolder(folder);
  auto* list = Open();
  list->SelectTab(OwnMusicLibrary::kCategory);
  Frames(2);
  SongListView* view = list->CurrentView();
  ASSERT_EQ(view->datasong.size(), 2u);
  // RowShowing takes the index in the tab's data, not an id. The files come in the order of their
  // names, so broken is 0 and tune is 1.
  SongItemView* broken = view->RowShowing(0);
  SongItemView* playable = view->RowShowing(1);
  ASSERT_NE(broken, nullptr);
  ASSERT_NE(playable, nullptr);
  EXPECT_EQ(broken->lbSongTitle->text(), "broken");
  EXPECT_EQ(broken->playNowlb->text(), "Can't play");
  EXPECT_NE(broken->lbAuthor->text().find("not a MIDI file"), std::string::npos)
      << broken->lbAuthor->text();
  EXPECT_FALSE(broken->btnPlaySong->gameObject().activeSelf());
  EXPECT_EQ(playable->lbSongTitle->text(), "tune");
  EXPECT_EQ(playable->playNowlb->text(), "New");
  EXPECT_TRUE(playable->btnPlaySong->gameObject().activeSelf());
  EXPECT_FALSE(playable->favorite->gameObject().activeSelf());

  // The play button of this row is hidden, so the press is made through the selection, the way the
  // keyboard does it.
  view->selected = 0;
  view->ActivateSelection();
  Frames(2);
  auto* box = dynamic_cast<MessageBoxController*>(host::SceneStack::Instance().Top());
  ASSERT_NE(box, nullptr);
  EXPECT_NE(box->messageLabel->text().find("broken.mid: not a MIDI file"), std::string::npos)
      << box->messageLabel->text();
  box->yesButton->Click();
  Frames(20);
  EXPECT_EQ(manager->CurrentScene, Scenes::SongList);

  // Its sound in the cache: the file is ready.
  const std::string hash = OwnMusicCache::ContentHash(folder / "tune.mid");
  // Writing into a missing folder would fail without an exception, and the row would then simply
  // stay New.
  std::filesystem::create_directories(MidiSound::CachedPath(hash).parent_path());
  // Four letters are not a playable sound, but the row's state depends on the file being there and
  // not on what it holds.
  std::ofstream(MidiSound::CachedPath(hash)) << "RIFF";
  list->SelectTab(1);
  list->SelectTab(OwnMusicLibrary::kCategory);
  // The states were read when the rows were filled, so the list has to be updated before it can
  // notice the new file.
  view->UpdateSongsList();
  Frames(2);
  EXPECT_EQ(view->RowShowing(1)->playNowlb->text(), "Ready");

  view->RowShowing(1)->btnPlaySong->Click();
  Frames(30);
  EXPECT_EQ(manager->CurrentScene, Scenes::MainGame);
  const auto song = GlobalService::Instance()->CurrentSongPlay();
  ASSERT_NE(song, nullptr);
  EXPECT_EQ(song->Category, OwnMusicLibrary::kCategory);
  // For own music the note data is the path of the file itself, which is what ties the started
  // song to the file chosen in the list.
  EXPECT_EQ(song->urlNoteData, (folder / "tune.mid").string());
  // The folder is a static setting that would outlive this test, so it is reset before the files
  // are deleted. The error code passed to remove_all keeps a failed deletion from throwing.
  OwnMusicLibrary::SetFolder({});
  std::error_code ec;
  std::filesystem::remove_all(folder, ec);
}

TEST_F(SongListTest, TabGoesOnToTheNextScreenOfTheMainMenu) {
  // This fixture does not load the main menu by itself, and the Tab key here walks through the
  // menu's screens. From the last one it goes round to the home screen.
  manager->LoadMenuFirst();
  Frames(1);
  Open();
  Key(host::Key::Tab);
  Frames(20);
  EXPECT_EQ(manager->CurrentScene, Scenes::SettingUI) << "the challenge screen is not built here";
  Key(host::Key::Tab);
  Frames(20);
  EXPECT_EQ(manager->CurrentScene, Scenes::HomeUI);
}

TEST_F(SongListTest, EscapeGoesBackHomeAndStopsASearchFirst) {
  auto* list = Open();
  list->search->Focus();
  // While the box has the focus, Escape belongs to it and must not leave the screen as well. The
  // second press finds no focus and goes home.
  Key(host::Key::Escape);
  EXPECT_FALSE(list->search->focused());
  EXPECT_EQ(manager->CurrentScene, Scenes::SongList);
  Key(host::Key::Escape);
  Frames(20);
  EXPECT_EQ(manager->CurrentScene, Scenes::HomeUI);
}

TEST_F(SongListTest, LevelUpRowStartsItsSongOnce) {
  // The row is used outside the song list here, so the test provides a bare parent with a widget
  // for it to be built under.
  auto* root = world().CreateObject("Root");
  root->AddComponent<host::Widget>();
  SongItemLevelUnlock* row = SongItemLevelUnlock::Build(root);
  // The second argument is the number to display and is unrelated to the id: song 6 is shown as 2.
  row->SetDataSong(ConfigManager::Instance().configSongData->GetSongDataItemById(6), 2);
  EXPECT_EQ(row->lblIndex->text(), "2");
  EXPECT_EQ(row->lblSongName->text(), "Entertainer");
  EXPECT_EQ(row->lblAuthor->text(), "Joplin");
  row->playButton->Click();
  row->playButton->Click();
  Frames(30);
  EXPECT_EQ(manager->CurrentScene, Scenes::MainGame);
  EXPECT_EQ(GlobalService::Instance()->CurrentSongPlay()->id, 6);
  // The flag drops with the first click and stays down, which is why the second click started
  // nothing.
  EXPECT_FALSE(row->ShouldProcessSongItemClick);
}

TEST_F(SongListTest, LoginThenRatingPromptsAfterRunsOfDifferentSongs) {
  std::vector<std::string> popups;
  host::SceneStack::Instance().onSceneFocused.Add([&popups](const std::string& n) {
    if (n == "LoginMessagePopup" || n == "RateMessagePopup") popups.push_back(n);
  });
  // The prompts are pop-ups of their own; a plain one stands in for each here.
  host::SceneStack::Instance().Register("LoginMessagePopup", host::SceneKind::Popup, nullptr);
  host::SceneStack::Instance().Register("RateMessagePopup", host::SceneKind::Popup, nullptr);
  // Plays the part of a finished run: the song is set as the current one, the result screen opens,
  // and the return to the list is the moment at which a prompt may appear.
  auto runThenList = [this](int songId) {
    GlobalService::Instance()->SetCurrentSongPlay(
        ConfigManager::Instance().configSongData->GetSongDataItemById(songId));
    manager->OpenScene(Scenes::ResultUI);
    Frames(2);
    manager->OpenScene(Scenes::SongList);
    Frames(2);
  };
  runThenList(1);
  EXPECT_TRUE(popups.empty());
  runThenList(1);
  EXPECT_TRUE(popups.empty()) << "the same song again does not count";
  // Prompts follow the number of different songs played: 1 and 1 again count as one, song 2 makes
  // two and brings the login prompt, and song 6 makes three and brings the rating prompt.
  runThenList(2);
  EXPECT_EQ(popups, std::vector<std::string>{"LoginMessagePopup"});
  // The login prompt leaves this mark in the settings, where it outlasts the session.
  EXPECT_EQ(host::Settings::GetString("loginFbPopup"), "loginFbPopup");
  runThenList(6);
  EXPECT_EQ(popups.back(), "RateMessagePopup");
}

}  // namespace

#include "tests/support/AllocationCounter.hpp"

namespace {

// A song list left open (the menu over it, the countdown running) allocates nothing per frame.
TEST_F(SongListTest, AnOpenSongListAllocatesNothingInSteadyFrames) {
  manager->LoadMenuFirst();
  auto* list = Open();
  ASSERT_NE(list, nullptr);
  // Opening the screen builds rows and texts and does allocate. These frames let that settle
  // before the counting starts.
  Frames(30);
  testing_support::AllocationCounter::Start(true);
  Frames(60);
  // Counting stops before the expectation, so that memory used by the test framework itself is not
  // included.
  testing_support::AllocationCounter::Stop();
  EXPECT_EQ(testing_support::AllocationCounter::Allocations(), 0);
}

}  // namespace
