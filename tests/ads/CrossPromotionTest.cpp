// The cross-promotion choice: entries not for this platform dropped, shown entries marked in the
// settings store and never offered again (across restarts), the fallback once all are shown;
// and the panel showing the chosen entry and moving on when its button is pressed.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "ads/NativeAdsItem.hpp"
#include "host/core/Settings.hpp"
#include "host/ui/Button.hpp"
#include "host/ui/Label.hpp"
#include "startup/NativeAdConfig.hpp"
#include "tests/ads/AdsTestSupport.hpp"
#include "tests/support/BrowserStandIn.hpp"

namespace {

using ads_test::AdsTest;

// Every text derives from the name, so a test can work out what to expect: "a" gives the title
// "Title a", the subtitle key "sub_a" and an address ending in "/a".
CrossPromotionModel Entry(const std::string& name, bool android = true) {
  CrossPromotionModel e;
  e.crossname = name;
  e.title = "Title " + name;
  e.subtitle = "sub_" + name;
  e.textbtn = "btn_" + name;
  e.socialcontext = "soc_" + name;
  e.enableinandroid = android;
  e.googleplayURL = "https://example.org/" + name;
  return e;
}

// Three of the four entries are enabled for this platform; "ios-only" is there to be dropped, and
// the fallback is kept apart from the list.
NativeAdConfig Config() {
  NativeAdConfig config;
  config.crossdefault = Entry("default");
  config.data = {Entry("a"), Entry("b"), Entry("ios-only", false), Entry("c")};
  return config;
}

class CrossPromotionTest : public AdsTest {};

// An entry is marked when the next choice replaces it, not when it is offered. Three calls
// therefore offer a, b and c in some order, and the fourth marks the last of them and falls back.
TEST_F(CrossPromotionTest, ShownEntriesAreMarkedAndNeverOfferedAgain) {
  std::mt19937_64 random(3);
  NativeAdConfig config = Config();
  std::vector<std::string> offered;
  for (int i = 0; i < 3; ++i) {
    config.ResetAndRandomNewCross(random);
    ASSERT_TRUE(config.currentcross);
    offered.push_back(config.currentcross->crossname);
    if (i == 0) {
      EXPECT_EQ(config.FindCross("ios-only"), nullptr) << "not enabled here";
      EXPECT_EQ(host::Settings::GetInt(offered[0], -1), -1) << "offered, not yet replaced";
    }
  }
  // Compared as sets because the order depends on the random generator; three offers filling a set
  // of three also proves that none was repeated.
  EXPECT_EQ(std::set<std::string>(offered.begin(), offered.end()),
            (std::set<std::string>{"a", "b", "c"}))
      << "each once";
  config.ResetAndRandomNewCross(random);
  EXPECT_EQ(config.currentcross->crossname, "default") << "all shown: the fallback";
  EXPECT_TRUE(config.data.empty());
  for (const char* name : {"a", "b", "c"}) EXPECT_EQ(host::Settings::GetInt(name, -1), 1) << name;
  // Neither an entry dropped for its platform nor the fallback gets a mark, so both still read as
  // the default -1.
  EXPECT_EQ(host::Settings::GetInt("ios-only", -1), -1);
  EXPECT_EQ(host::Settings::GetInt("default", -1), -1);
}

// The marks must come from the settings store, since each configuration after the restart is built
// anew and knows nothing of earlier choices.
TEST_F(CrossPromotionTest, TheMarksOutliveARestart) {
  std::mt19937_64 random(5);
  NativeAdConfig config = Config();
  config.ResetAndRandomNewCross(random);
  const std::string first = config.currentcross->crossname;
  config.ResetAndRandomNewCross(random);  // marks `first`
  const std::string second = config.currentcross->crossname;
  Restart();
  // Sets the scene stack, catalogue and player record up again for the restarted engine.
  Prepare();
  // Several rounds with an advancing generator make it unlikely that `first` is missed by luck.
  // Each round uses a new configuration and chooses once, so nothing is replaced and `second`
  // stays unmarked throughout.
  for (int i = 0; i < 5; ++i) {
    NativeAdConfig fresh = Config();
    fresh.ResetAndRandomNewCross(random);
    ASSERT_TRUE(fresh.currentcross);
    EXPECT_NE(fresh.currentcross->crossname, first) << "shown before the restart";
    EXPECT_EQ(fresh.FindCross(first), nullptr);
    EXPECT_NE(fresh.FindCross(second), nullptr) << "offered but not yet replaced: not marked";
  }
}

// With an empty list the fallback is chosen at once, and no key is written for it.
TEST_F(CrossPromotionTest, NoEntriesMeansTheFallback) {
  NativeAdConfig config;
  config.crossdefault = Entry("default");
  config.ResetAndRandomNewCross();
  ASSERT_TRUE(config.currentcross);
  EXPECT_EQ(config.currentcross->crossname, "default");
  EXPECT_FALSE(host::Settings::HasKey("default"));
}

TEST_F(CrossPromotionTest, ThePanelShowsTheChoiceAndItsButtonMovesOn) {
  // The soc_ keys are left out on purpose, so the social line shows what happens to a key without
  // a text.
  host::Localization::Instance().LoadCSV(
      "KEY,English\nsub_a,Shown a\nsub_b,Shown b\nsub_c,Shown "
      "c\nbtn_a,Get\nbtn_b,Get\nbtn_c,Get\n");
  NativeAdConfig config = Config();
  // The choice is not seeded here, so the expectations below are built from the chosen name rather
  // than a fixed one.
  config.ResetAndRandomNewCross();
  // The manager gets its own copy. The click changes that copy only, which is why the next choice
  // is later read from the manager and not from `config`.
  ConfigManager::Instance().GameConfigs().crosspromotion = config;
  host::GameObject* holder = world().CreateObject("holder");
  holder->layer = host::kUILayer;
  // Kept inactive while the panel is built, so that loading happens at a known moment, when the
  // holder is switched on.
  holder->SetActive(false);
  NativeAdsItem* panel = NativeAdsItem::Build(holder);
  testing_support::BrowserStandIn browser;
  holder->SetActive(true);  // enabling the panel loads the entry
  const std::string first = config.currentcross->crossname;
  EXPECT_EQ(panel->txtTitle->text(), "Title " + first);
  EXPECT_EQ(panel->txtSubTitle->text(), "Shown " + first) << "localised";
  EXPECT_EQ(panel->txtCall2Action->text(), "Get");
  EXPECT_EQ(panel->txtSocialContext->text(), "soc_" + first) << "a key without a text";
  EXPECT_EQ(panel->_url, "https://example.org/" + first);
  // One click opens the link, marks the entry as shown, chooses another and refreshes the panel;
  // the checks below cover each of these.
  panel->btnCall2Action->Click();
  EXPECT_EQ(browser.Opened(), (std::vector<std::string>{"https://example.org/" + first}));
  const auto chosen = ConfigManager::Instance().GameConfigs().crosspromotion->currentcross;
  ASSERT_TRUE(chosen);
  EXPECT_NE(chosen->crossname, first);
  EXPECT_EQ(panel->txtTitle->text(), "Title " + chosen->crossname);
  EXPECT_EQ(host::Settings::GetInt(first, -1), 1);

  // Without a chosen entry the panel logs "null" and keeps what it shows.
  const std::string shown = panel->txtTitle->text();
  // Clears only the chosen entry; the promotion configuration itself is still present.
  ConfigManager::Instance().GameConfigs().crosspromotion->currentcross.reset();
  panel->LoadCrossPromotion();
  EXPECT_TRUE(log.Contains(host::LogLevel::Error, "null"));
  EXPECT_EQ(panel->txtTitle->text(), shown);
  // An entry without an address opens the default one.
  panel->_url.clear();
  // With the whole configuration removed there is no next entry to move to, so this exercises the
  // default address alone.
  ConfigManager::Instance().GameConfigs().crosspromotion.reset();
  panel->OnInhouseNativeAdClicked();
  // The list holds the earlier click's address as well, so two entries are expected and the
  // default one comes last.
  const std::vector<std::string> opened = browser.Opened(2);
  ASSERT_EQ(opened.size(), 2u);
  EXPECT_EQ(opened.back(), NativeAdsItem::kDefaultUrl);
}

// No camera is set up for native ads in this test, so the request ends in a log message.
TEST_F(CrossPromotionTest, NativeAdPlacementsAreOnlyLogged) {
  host::GameObject* holder = world().CreateObject("holder");
  holder->layer = host::kUILayer;
  NativeAdsItem* panel = NativeAdsItem::Build(holder);
  panel->LoadNativeAds("123_456");
  EXPECT_TRUE(
      log.Contains("Impression camera for native ads is null, no native ads will be created"));
}

}  // namespace
