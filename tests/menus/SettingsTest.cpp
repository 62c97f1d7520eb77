// Settings: the language switch (every visible label and the font), the flags, the feedback
// form's length rule, its offline path and its sending, the fan page and the tutorial.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "gameplay/TessaroGameplayData.hpp"
#include "host/core/Engine.hpp"
#include "host/core/Settings.hpp"
#include "host/net/UrlPolicy.hpp"
#include "host/render/FontLibrary.hpp"
#include "host/ui/KeyboardNavigator.hpp"
#include "host/ui/Label.hpp"
#include "host/ui/Localization.hpp"
#include "host/ui/TextInput.hpp"
#include "host/ui/UISprite.hpp"
#include "menus/DemoScene.hpp"
#include "menus/MessageBoxController.hpp"
#include "menus/screens/ChooseLanguageItemView.hpp"
#include "menus/screens/ChooseLanguagePopUp.hpp"
#include "menus/screens/FeedbackPopupController.hpp"
#include "menus/screens/LoginMessagePopup.hpp"
#include "menus/screens/MainMenuController.hpp"
#include "menus/screens/MenuTexts.hpp"
#include "menus/screens/RateMessagePopup.hpp"
#include "menus/screens/SettingSceneController.hpp"
#include "online/GlobalService.hpp"
#include "tests/analytics/AnalyticsFile.hpp"
#include "tests/menus/MenuTestSupport.hpp"
#include "tests/support/BrowserStandIn.hpp"

namespace {

using menus_test::MenuTest;

// Every test built on this fixture begins with the menu loaded and the settings screen open. A
// test that needs another starting point, like PromptTest below, derives from MenuTest directly.
class SettingsTest : public MenuTest {
 protected:
  // The base SetUp has to run first, because manager comes from it, and the menu is loaded before
  // a screen is opened on it. A failed ASSERT in SetUp makes gtest skip the test body, so the
  // tests can use settings without a null check.
  void SetUp() override {
    MenuTest::SetUp();
    manager->LoadMenuFirst();
    settings = OpenScreen<SettingSceneController>(Scenes::SettingUI);
    ASSERT_NE(settings, nullptr);
  }
  // The cast gives null when the topmost scene is of another type, so asserting on the result also
  // proves which pop-up opened. Run a few frames after the click that opens it before asking.
  template <class T>
  T* Top() {
    return dynamic_cast<T*>(host::SceneStack::Instance().Top());
  }
  // Every label shown anywhere in the interface.
  std::vector<host::Label*> VisibleLabels() {
    // The search starts at the root of the interface, not at the settings screen, so labels of the
    // open pop-up and of the menu are included as well.
    std::vector<host::Label*> out;
    host::SceneStack::Instance().uiRoot()->GetComponentsInChildren<host::Label>(out);
    return out;
  }
  // Set once in SetUp and kept for the whole test, even where a test leaves the screen and comes
  // back. That relies on the reopened screen being the same object.
  SettingSceneController* settings = nullptr;
};

// Buttons with nothing behind them in this game are not shown: no social network to invite
// friends from or to log in with.
TEST_F(SettingsTest, ButtonsThatLeadNowhereAreNotShown) {
  // activeInHierarchy is also false when a parent is hidden, so this holds whether the button
  // itself or a group around it was switched off.
  EXPECT_FALSE(settings->inviteButton->gameObject().activeInHierarchy());
  EXPECT_FALSE(settings->FacebookButton->activeInHierarchy());
  for (host::Button* shown : {settings->languageButton, settings->feedbackButton,
                              settings->requestButton, settings->timingButton}) {
    EXPECT_TRUE(shown->gameObject().activeInHierarchy()) << shown->gameObject().name();
  }
}

TEST_F(SettingsTest, ChoosingJapaneseChangesEveryVisibleLabelAndTheFont) {
  // An entry is the language name, a hash sign and the path of its flag. The list is replaced
  // before the click because the pop-up makes its rows from it: two entries, two rows, in this
  // order.
  ConfigManager::Instance().GameConfigs().localizeConfig = {"English#flags/English.png",
                                                            "Japanese#flags/Japanese.png"};
  settings->languageButton->Click();
  Frames(2);
  auto* chooser = Top<ChooseLanguagePopUp>();
  ASSERT_NE(chooser, nullptr);
  ASSERT_EQ(chooser->listLanguage.size(), 2u);
  EXPECT_TRUE(chooser->listLanguage[0]->selected->activeSelf());
  // What the screens show in English before the switch.
  std::map<host::Label*, std::string> before;
  // Labels are remembered by pointer, so a label that first appears after the switch has no
  // earlier text and skips the second comparison below. Labels that are not localised do not
  // follow the language and are left out.
  for (host::Label* l : VisibleLabels()) {
    if (l->localised()) before[l] = l->text();
  }
  // Guards the loop after the switch: with few or no labels collected it would pass without having
  // compared anything.
  ASSERT_GT(before.size(), 10u);
  chooser->listLanguage[1]->button->Click();
  Frames(3);
  host::Localization& loc = host::Localization::Instance();
  EXPECT_EQ(loc.language(), "Japanese");
  EXPECT_FALSE(chooser->listLanguage[0]->selected->activeSelf());
  EXPECT_TRUE(chooser->listLanguage[1]->selected->activeSelf());
  // The choice is also written to the settings, which outlive the screen, and not just applied to
  // the running game.
  EXPECT_EQ(host::Settings::GetString("cache_language"), "Japanese");
  for (host::Label* l : VisibleLabels()) {
    if (!l->localised()) continue;
    // This check alone would still pass if the Japanese column repeated the English text, since
    // label and table would agree. The comparison with the remembered text catches that case.
    EXPECT_EQ(l->text(), loc.Get(l->key())) << l->key();
    // Every text of the menus has its own Japanese text (the digits of "OK" aside).
    if (before.count(l) != 0 && l->key() != "menu_ok") {
      EXPECT_NE(l->text(), before[l]) << l->key() << " still shows " << before[l];
    }
  }
  host::FontLibrary& fonts = host::FontLibrary::Instance();
  const host::FontId wide = fonts.LoadResource("Fonts/fontArial");
  // Must come before the comparison below: if the font failed to load, wide would be kNoFont, and
  // a replacement that was never set could compare equal to it.
  ASSERT_NE(wide, host::kNoFont) << "the machine has the wide font";
  EXPECT_EQ(fonts.ReferenceReplacement(), wide);
  // Back to English: the default face again.
  chooser->listLanguage[0]->button->Click();
  Frames(3);
  // Switching back has to undo the font as well as the texts. Otherwise the face chosen for
  // Japanese would stay in use for English.
  EXPECT_EQ(fonts.ReferenceReplacement(), fonts.LoadResource("Fonts/FontFutura"));
}

TEST_F(SettingsTest, AnEntryWithoutHashMakesNoRowAndFlagsComeThroughTheDownloader) {
  const auto flag = DemoScene::FindContentFile("pack/flags/English.png");
  ASSERT_FALSE(flag.empty());
  // Two parent steps lead from pack/flags/English.png up to pack, so with the slash added, the
  // entry's path flags/English.png resolves to the real file again. The base must be set before
  // the pop-up opens and asks for the flags.
  host::net::UrlPolicy::SetContentBase(flag.parent_path().parent_path().string() + "/");
  ConfigManager::Instance().GameConfigs().localizeConfig = {"English#flags/English.png", "Klingon",
                                                            "Japanese#flags/none.png"};
  settings->languageButton->Click();
  Frames(2);
  auto* chooser = Top<ChooseLanguagePopUp>();
  ASSERT_NE(chooser, nullptr);
  // Three entries give two rows: Klingon has no hash sign and is skipped, which moves Japanese up
  // to index 1 instead of leaving a gap at that place.
  ASSERT_EQ(chooser->listLanguage.size(), 2u);
  EXPECT_EQ(chooser->listLanguage[1]->language, "Japanese");
  // The download runs on the download thread: a bounded wait in real time.
  for (int i = 0; i < 400 && !chooser->listLanguage[0]->flagShown; ++i) {
    clock().AdvanceReal(0.01);
    Frames(1);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_TRUE(chooser->listLanguage[0]->flagShown);
  EXPECT_GT(chooser->listLanguage[0]->flagIcon->size.x, 10.0f) << "the flag at its own size";
  EXPECT_FALSE(chooser->listLanguage[1]->flagShown) << "a missing flag is only logged";
}

TEST_F(SettingsTest, FeedbackShorterThanSixCharactersIsNotSentAndTheFormSaysSo) {
  std::vector<std::map<std::string, std::string>> sent;
  // Stands in for the backend. The type is added to the copied fields under "class" so that one
  // map holds all that was sent, and done is called at once, so success is reported while the
  // click is still being handled.
  providers->saveBackendObject = [&sent](const std::string& type, const auto& fields,
                                         const GameServerProvider::Stored& done) {
    auto copy = fields;
    copy["class"] = type;
    sent.push_back(copy);
    done(true, "");
  };
  settings->feedbackButton->Click();
  Frames(2);
  auto* form = Top<FeedbackPopupController>();
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(form->title->text(), "Feedback");
  EXPECT_EQ(form->lbSubmitButton->text(), "Send");
  struct Case {
    const char* text;
    bool sends;
  };
  // Characters, not bytes: five Japanese characters are 15 bytes and still too short.
  const Case cases[] = {{"hello", false},
                        {"\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E\xE3\x81\xA7\xE3\x81\x99", false},
                        {"hello!", true}};
  // The order of the cases matters: the expected count is 0 for a refused text and 1 for the
  // accepted one, so the accepted text has to come last. "hello" has 5 characters and is refused,
  // "hello!" has 6 and is sent.
  for (const Case& c : cases) {
    form->txtMessage->SetValue(c.text);
    form->btnSubmit->Click();
    EXPECT_EQ(sent.size(), c.sends ? 1u : 0u) << c.text;
    if (!c.sends) {
      EXPECT_EQ(form->shown, FeedbackPopupController::Notice::TooShort);
      EXPECT_EQ(form->notice->text(), "Please write at least 6 characters.");
      EXPECT_EQ(form->txtMessage->value(), c.text) << "the text stays";
    }
  }
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0]["class"], "UserFeedback");
  EXPECT_EQ(sent[0]["message"], "hello!");
  EXPECT_EQ(sent[0]["userID"], player().device_id);
  EXPECT_FALSE(sent[0]["deviceID"].empty());
  // The store has already answered inside the click, yet the button still shows the sending text.
  // It shows the thanks by 65 frames later, and within another 20 the form has closed itself.
  EXPECT_EQ(form->lbSubmitButton->text(), "Sending...");
  Frames(65);
  EXPECT_EQ(form->lbSubmitButton->text(), "Thank you!");
  Frames(20);
  EXPECT_EQ(host::SceneStack::Instance().topScene(), "SettingUI") << "the form closed";
}

TEST_F(SettingsTest, OfflineTheFormSaysSoAndKeepsTheText) {
  settings->requestButton->Click();
  Frames(2);
  auto* form = Top<FeedbackPopupController>();
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(form->title->text(), "Request a song");
  // No backend wired yet.
  form->txtMessage->SetValue("More carols please");
  form->btnSubmit->Click();
  // A successful send closes the form within 65 + 20 = 85 frames, as the test above shows. Still
  // being open after 90 therefore means that the failure did not take that path.
  Frames(90);
  EXPECT_EQ(host::SceneStack::Instance().topScene(), "FeedbackPopup") << "stays open";
  EXPECT_EQ(form->shown, FeedbackPopupController::Notice::NotSent);
  EXPECT_EQ(form->txtMessage->value(), "More carols please");
  EXPECT_TRUE(form->btnSubmit->interactable) << "the player can try again";
  // A backend that cannot be reached answers later with the reason.
  GameServerProvider::Stored pending;
  // The callback is taken by value and moved into pending, so the request stays unanswered until
  // the test calls it. This gives a moment in which the form is really sending and its button can
  // be checked.
  providers->saveBackendObject = [&pending](const std::string&, const auto&,
                                            GameServerProvider::Stored done) {
    pending = std::move(done);
  };
  form->btnSubmit->Click();
  form->btnSubmit->Click();  // a second tap while sending sends nothing more
  ASSERT_TRUE(pending);
  EXPECT_FALSE(form->btnSubmit->interactable);
  // The answer is handled inside this call, so the reason and the notice can be read without
  // running a frame.
  pending(false, "no connection");
  EXPECT_EQ(form->lastReason, "no connection");
  EXPECT_EQ(form->shown, FeedbackPopupController::Notice::NotSent);
  // Closed and opened again, the unsent request is still there.
  form->OnCloseButtonClicked();
  Frames(20);
  settings->requestButton->Click();
  Frames(2);
  // The text is read through the pointer from the first opening, so the test relies on the pop-up
  // object surviving its closing.
  EXPECT_EQ(form->txtMessage->value(), "More carols please");
  // The feedback form is another form: it starts empty.
  form->OnCloseButtonClicked();
  Frames(20);
  settings->feedbackButton->Click();
  Frames(2);
  // The same object now serves the feedback form. The unsent song request must therefore be kept
  // apart by kind of form, or it would turn up here.
  EXPECT_EQ(form->txtMessage->value(), "");
}

TEST_F(SettingsTest, FanPageOpensOnlyWebAddresses) {
  testing_support::BrowserStandIn browser;
  struct Case {
    const char* url;
    bool opens;
  };
  const Case cases[] = {{"https://tiles.example/fan", true},
                        {"http://tiles.example/fan", true},
                        {"file:///etc/passwd", false},
                        {"javascript:alert(1)", false},
                        {"javascript:alert(1)//https://tiles.example/fan", false},
                        {"https://", false},
                        {"https://a b", false},
                        {"https://x\n--flag", false},
                        {"mailto:fan@tiles.example", false},
                        {"https://tiles.example/last", true}};
  std::vector<std::string> expected;
  for (const Case& c : cases) {
    ConfigManager::Instance().GameConfigs().FAN_PAGE_URL = c.url;
    settings->fanPageButton->Click();
    if (c.opens) expected.emplace_back(c.url);
  }
  // The browser runs as its own process: the addresses may arrive in any order.
  std::vector<std::string> opened = browser.Opened(expected.size());
  std::sort(opened.begin(), opened.end());
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(opened, expected);
}

TEST_F(SettingsTest, ReplayTutorialStartsTheFirstSongInTutorialMode) {
  settings->tutorialButton->Click();
  Frames(30);
  // The default passed here is 0, so reading 1 proves that the button wrote the key.
  EXPECT_EQ(host::Settings::GetInt("tutorial2", 0), 1);
  EXPECT_EQ(TessaroGameplayData::Instance().gameMode, GameMode::TUTORIAL);
  EXPECT_EQ(TessaroGameplayData::Instance().btnFunc, BtnFunc::Tutorial);
  EXPECT_EQ(GlobalService::Instance()->CurrentSongPlay()->id, 1);
  EXPECT_EQ(manager->CurrentScene, Scenes::MainGame);
}

TEST_F(SettingsTest, QuitAsksFirstFromSettingsAndFromHomesBackKey) {
  // A lambda that returns a value cannot use ASSERT, which returns without one. It checks with
  // EXPECT, guards the pointer itself and hands a null box back for the caller to assert on.
  auto ask = [this] {
    Frames(2);
    auto* box = Top<MessageBoxController>();
    EXPECT_NE(box, nullptr);
    if (box != nullptr) {
      EXPECT_EQ(box->messageLabel->text(), "Quit the game?");
      EXPECT_EQ(box->yesLabel->text(), "Quit");
      EXPECT_EQ(box->noLabel->text(), "Keep playing");
    }
    return box;
  };
  settings->quitButton->Click();
  auto* box = ask();
  ASSERT_NE(box, nullptr);
  box->noButton->Click();
  Frames(20);
  EXPECT_FALSE(engine().QuitRequested());
  EXPECT_EQ(host::SceneStack::Instance().topScene(), "SettingUI");

  // Back on the home screen asks the same; quitting ends the frame loop.
  Key(host::Key::Escape);
  Frames(20);
  // The first Escape leaves the settings screen and does not ask about quitting. Only from the
  // home screen does the next one open the question.
  ASSERT_EQ(manager->CurrentScene, Scenes::HomeUI);
  Key(host::Key::Escape);
  box = ask();
  ASSERT_NE(box, nullptr);
  box->yesButton->Click();
  // No frame is run in between: the click itself must set the request that the frame loop looks
  // at.
  EXPECT_TRUE(engine().QuitRequested());
}

TEST_F(SettingsTest, KeyboardReachesEveryButtonAndEscapeGoesHome) {
  testing_support::BrowserStandIn browser;
  // The counts in this test follow the order of the buttons: six steps down reach the fan page,
  // and three back up from there reach feedback. A button added or moved among them changes these
  // numbers.
  for (int i = 0; i < 6; ++i) Key(host::Key::Down);
  EXPECT_EQ(settings->keys->focusedItem(), &settings->fanPageButton->gameObject());
  Key(host::Key::Return);
  EXPECT_EQ(browser.Opened().size(), 1u);
  for (int i = 0; i < 3; ++i) Key(host::Key::Up);
  EXPECT_EQ(settings->keys->focusedItem(), &settings->feedbackButton->gameObject());
  Key(host::Key::Return);
  Frames(2);
  ASSERT_EQ(host::SceneStack::Instance().topScene(), "FeedbackPopup");
  // Enter on the message field starts the typing; Escape ends it, then closes the form.
  auto* form = Top<FeedbackPopupController>();
  Key(host::Key::Down);
  Key(host::Key::Return);
  ASSERT_TRUE(form->txtMessage->focused());
  // Injected text goes to the field that has the focus and is taken over in the next frame, hence
  // the focus check before it and the single frame after it.
  host::Input::InjectText("Typed by keys");
  Frames(1);
  EXPECT_EQ(form->txtMessage->value(), "Typed by keys");
  Key(host::Key::Escape);
  EXPECT_FALSE(form->txtMessage->focused());
  EXPECT_EQ(host::SceneStack::Instance().topScene(), "FeedbackPopup");
  // Escape undoes one layer at a time: the first press ended the typing, this one closes the form,
  // and the next leaves the settings. A press that did two of these at once would fail one of the
  // checks between them.
  Key(host::Key::Escape);
  Frames(20);
  EXPECT_EQ(host::SceneStack::Instance().topScene(), "SettingUI");
  Key(host::Key::Escape);
  Frames(20);
  EXPECT_EQ(manager->CurrentScene, Scenes::HomeUI);
}

}  // namespace

namespace {

TEST(MenuTextsTest, EveryKeyHasATextInEveryLanguageOfTheGame) {
  std::string error;
  // The table is parsed directly, without a running menu. Row 0 is the header, so the loop over
  // the texts starts at 1.
  const auto rows = host::ui::ParseCsv(MenuTexts::Table(), &error);
  ASSERT_EQ(error, "");
  ASSERT_GT(rows.size(), 10u);
  // Compared letter by letter and in column order, so renaming, moving or adding a language column
  // fails here until this list is changed too.
  const std::vector<std::string> header = {"KEY",      "English",  "Vietnamese",
                                           "Japanese", "Spainish", "Russian"};
  EXPECT_EQ(rows[0], header);
  for (std::size_t r = 1; r < rows.size(); ++r) {
    // A row needs the key and five texts, six cells in all. The count is checked on its own
    // because a missing last cell would not show up as an empty one.
    ASSERT_EQ(rows[r].size(), header.size()) << rows[r][0];
    for (const std::string& cell : rows[r]) EXPECT_FALSE(cell.empty()) << rows[r][0];
  }
}

class PromptTest : public menus_test::MenuTest {};

TEST_F(PromptTest, RatingLaterThenCloseAndTheLoginPromptCloses) {
  struct Case {
    const char* before;
    const char* button;
    const char* after;
  };
  // "later" leaves a stored CLOSED as it is, while both "now" and "close" end in CLOSED, even
  // after an earlier LATER. Once closed, the rating state does not go back.
  const Case cases[] = {{"", "later", "LATER"},
                        {"CLOSED", "later", "CLOSED"},
                        {"", "now", "CLOSED"},
                        {"LATER", "close", "CLOSED"}};
  for (const Case& c : cases) {
    host::Settings::SetString("rating", c.before);
    manager->OpenPopup(Scenes::RateMessagePopup);
    Frames(2);
    auto* rate = dynamic_cast<RateMessagePopup*>(host::SceneStack::Instance().Top());
    ASSERT_NE(rate, nullptr);
    // Copied into a string because comparing two const char pointers with == would compare
    // addresses, not the words.
    const std::string b = c.button;
    (b == "later" ? rate->later : b == "now" ? rate->rateNow : rate->closeButton)->Click();
    Frames(20);
    EXPECT_EQ(host::Settings::GetString("rating"), c.after) << c.before << " " << c.button;
    // The pop-up must be gone before the next case opens it again. Otherwise Top() could return
    // the one left over from this case.
    EXPECT_EQ(host::SceneStack::Instance().popupCount(), 0);
  }
  // The rate-now and later buttons log their button event through the game's analytics, in
  // the order pressed (the close button logs none).
  std::vector<std::string> rated;
  for (const auto& e : analytics_test::ReadEvents()) {
    if (e.name == "RateBtnClick") rated.push_back(analytics_test::Params(e));
  }
  // The first two cases press later and the third presses now, which makes three events from four
  // cases. The second one is logged although the stored state stayed CLOSED.
  EXPECT_EQ(rated, (std::vector<std::string>{"RateBtnClick=Later", "RateBtnClick=Later",
                                             "RateBtnClick=RateNow"}));
  manager->OpenPopup(Scenes::LoginMessagePopup);
  Frames(2);
  auto* login = dynamic_cast<LoginMessagePopup*>(host::SceneStack::Instance().Top());
  ASSERT_NE(login, nullptr);
  login->loginButton->Click();
  Frames(20);
  EXPECT_TRUE(log.Contains("no social-network login in this game"));
  EXPECT_EQ(host::SceneStack::Instance().popupCount(), 0);
  int loginEvents = 0;
  for (const auto& e : analytics_test::ReadEvents()) {
    // Name and parameter must both match, and the matches are counted, so a login event sent twice
    // for one press fails as well.
    if (e.name == "FB login all" &&
        analytics_test::Params(e) == "Login=Log in facebook in LoginMessagePopup") {
      ++loginEvents;
    }
  }
  EXPECT_EQ(loginEvents, 1);
}

}  // namespace

#include "audio/AudioEffectManager.hpp"

namespace {

TEST_F(SettingsTest, TheSoundSwitchMutesAndBringsBackTheMenuMusic) {
  AudioEffectManager* audio = AudioEffectManager::Instance();
  // Leaves the settings and comes back first, so the switch is tested on a screen that was
  // reopened and not just on the one from SetUp.
  manager->OpenScene(Scenes::HomeUI);
  Frames(2);
  manager->OpenScene(Scenes::SettingUI);
  Frames(2);
  EXPECT_TRUE(settings->soundToggle->isOn());
  // The switch and the mute flag are opposites: switch off means mute is true. Both directions are
  // tried, since a handler that only ever muted would pass the first check.
  settings->soundToggle->Set(false);
  EXPECT_TRUE(audio->mute);
  settings->soundToggle->Set(true);
  EXPECT_FALSE(audio->mute);
  // Mutes past the switch, directly in the audio manager. The screen then has to read that state
  // when it is opened again, or the switch would still show on.
  audio->MuteBGSound(true);
  manager->OpenScene(Scenes::HomeUI);
  Frames(2);
  manager->OpenScene(Scenes::SettingUI);
  Frames(2);
  EXPECT_FALSE(settings->soundToggle->isOn()) << "the switch shows the music's state";
}

TEST_F(SettingsTest, TheTimingEntryOpensTheCalibrationScreenByItsName) {
  // The calibration library registers the real screen; here a plain one stands in for it.
  host::SceneStack::Instance().Register("CalibrationUI", host::SceneKind::Screen, nullptr);
  EXPECT_EQ(host::Localization::Instance().Get("menu_timing"), "Timing, keys and display");
  settings->timingButton->Click();
  Frames(2);
  EXPECT_EQ(host::SceneStack::Instance().currentScreen(), "CalibrationUI");
  // The arrows reach it too, last before Quit.
  ASSERT_GE(settings->keys->items.size(), 2u);
  EXPECT_EQ(settings->keys->items.end()[-2], &settings->timingButton->gameObject());
  EXPECT_EQ(settings->keys->items.back(), &settings->quitButton->gameObject());
}

}  // namespace
