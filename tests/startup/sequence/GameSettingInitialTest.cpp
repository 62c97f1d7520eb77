// The configuration refreshes one by one: which callback each branch calls and with what text,
// and the font that follows the language.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "host/core/Settings.hpp"
#include "host/render/FontLibrary.hpp"
#include "player/GameConsts.hpp"
#include "startup/ConfigManager.hpp"
#include "startup/sequence/GameSettingInitial.hpp"
#include "tests/startup/sequence/StartupFixture.hpp"

namespace {

using startup_test::StartupFixture;

// Runs the refreshes of versions and configuration singly against the fixture's server and records
// which callback each one called. The versions step comes first, because the version it announces
// decides whether the configuration is downloaded or the stored one is used. Further tests cover
// records that do not parse, keys left out of the configuration, and the font chosen for a
// language. Caches and stored versions carry over from one step to the next within a test, so the
// order of calls matters.
class GameSettingInitialTest : public StartupFixture {
 protected:
  // What one refresh reported.
  struct Outcome {
    bool done = false;
    std::optional<bool> complete;  // onComplete's argument (true for the refreshes without one)
    // Stays empty when onComplete was called, so complete and error together tell which callback
    // ran.
    std::string error;
  };
  // Loads the locally stored versions before refreshing, so that the refresh has a record to fall
  // back on when the server's answer is unusable.
  Outcome Versions() {
    Outcome o;
    settings().LoadLocalGameVersions();
    settings().RefreshGameVersionsData(
        [&o] {
          o.done = true;
          o.complete = true;
        },
        [&o](const std::string& e) {
          o.done = true;
          o.error = e;
        });
    // The callbacks hold a reference to the local o, so waiting here matters: a callback that ran
    // after the return would write to a dead object.
    RunUntil([&o] { return o.done; });
    return o;
  }
  Outcome Config() {
    Outcome o;
    settings().RefreshGameConfigData(
        [&o](bool fresh) {
          o.done = true;
          // True also when the version is unchanged and nothing was downloaded; false when a
          // download could not be used and the cached configuration stays.
          o.complete = fresh;
        },
        [&o](const std::string& e) {
          o.done = true;
          o.error = e;
        });
    RunUntil([&o] { return o.done; });
    return o;
  }
  static GameSettingInitial& settings() { return *GameSettingInitial::Instance(); }
};

TEST_F(GameSettingInitialTest, TheConfigurationFallsBackOnItsCacheOnlyWhenTheVersionAllows) {
  // A first start fills both caches.
  ASSERT_EQ(Versions().complete, true);
  ASSERT_EQ(Config().complete, true);
  EXPECT_EQ(host::Settings::GetInt(GameConsts::PREF_CONFIG_GAME_MODEL), 1);
  EXPECT_TRUE(log.Contains("New game config data loaded, version: 1"));

  struct Case {
    const char* name;
    int announced;       // the `config` version the server's versions record gives
    const char* config;  // what the server answers for the configuration (null: the pack's)
    bool offlineAfterVersions;
    std::optional<bool> complete;
    std::string error;
  };
  const Case cases[] = {
      {"same version: no download", 1, nullptr, false, true, ""},
      {"new version: downloaded", 2, nullptr, false, true, ""},
      {"new version, not JSON: the cache stays", 2, "{not json", false, false, ""},
      // Offline the previous good copy is started from until the new one has loaded.
      {"new version, offline between the two", 2, nullptr, true, false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RestartGame();
    SetNetwork(true);
    server->ServeBytes("/config.json", PackFile("config.json"));
    std::string versions = PackFile("versions.json");
    versions.replace(versions.find("\"config\": 1"), 11,
                     "\"config\": " + std::to_string(c.announced));
    server->ServeBytes("/versions.json", versions);
    if (c.config != nullptr) server->ServeBytes("/config.json", c.config);
    // Pretend an older configuration was stored, so a "new" one is really new.
    host::Settings::SetInt(GameConsts::PREF_CONFIG_GAME_MODEL, 1);
    const int before = server->RequestCount("/config.json");
    ASSERT_EQ(Versions().complete, true);
    if (c.offlineAfterVersions) SetNetwork(false);
    const Outcome o = Config();
    EXPECT_TRUE(o.done);
    EXPECT_EQ(o.complete, c.complete);
    EXPECT_EQ(o.error, c.error);
    EXPECT_EQ(server->RequestCount("/config.json") - before,
              c.announced == 1 || c.offlineAfterVersions ? 0 : 1);
    EXPECT_TRUE(settings().configsHeld());
  }
}

TEST_F(GameSettingInitialTest, AVersionsRecordThatDoesNotParseIsAnErrorOnlyWithoutACache) {
  // Valid JSON, but the version is a text where a number is needed.
  server->ServeBytes("/versions.json", "{\"config\": \"one\"}");
  Outcome o = Versions();
  EXPECT_EQ(o.complete, std::nullopt);
  // Only the beginning is compared, because the parser's own message follows it.
  EXPECT_TRUE(o.error.starts_with("Error trying to parse game version data \n ")) << o.error;
  EXPECT_TRUE(log.Contains("Could not de-serialize game version data downloaded from server"));

  server->ServeBytes("/versions.json", PackFile("versions.json"));
  // This successful refresh fills the cache that the second half relies on.
  ASSERT_EQ(Versions().complete, true);
  RestartGame();
  server->ServeBytes("/versions.json", "[]");
  o = Versions();
  EXPECT_EQ(o.complete, true) << "the cached record stays in use";
  EXPECT_TRUE(log.Contains("using local game version"));
  // The version comes from the cached record, since "[]" has none to give.
  EXPECT_EQ(ConfigManager::Instance().versionsData->config, 1);
}

// The server's text replaces the pack's whole configuration, so a key it leaves out takes the
// record's default, here 2, and the unknown key does no harm.
TEST_F(GameSettingInitialTest, AConfigurationWithoutAKeyKeepsItsDefault) {
  server->ServeBytes("/config.json", "{\"SCORE_GOOD\": 7, \"noSuchKey\": 1}");
  ASSERT_EQ(Versions().complete, true);
  ASSERT_EQ(Config().complete, true);
  EXPECT_EQ(ConfigManager::Instance().configs.SCORE_GOOD, 7);
  EXPECT_EQ(ConfigManager::Instance().configs.maxContinuePerGame, 2);
}

TEST_F(GameSettingInitialTest, TheFontFollowsTheLanguage) {
  host::FontLibrary& fonts = host::FontLibrary::Instance();
  struct Case {
    const char* language;
    std::string_view resource;
  };
  // The languages alternate between the two fonts, so each step has to switch; a call that changed
  // nothing would fail on the next language.
  for (const Case c : {Case{"Japanese", GameSettingInitial::FONT_RESOURCE_ARIAL},
                       Case{"English", GameSettingInitial::FONT_RESOURCE_DEFAULT},
                       Case{"Russian", GameSettingInitial::FONT_RESOURCE_ARIAL},
                       Case{"Vietnamese", GameSettingInitial::FONT_RESOURCE_DEFAULT}}) {
    SCOPED_TRACE(c.language);
    ASSERT_TRUE(settings().SetupGameFont(c.language));
    EXPECT_EQ(fonts.Name(fonts.ReferenceReplacement()), c.resource);
  }
  // Japanese text needs a face with its glyphs: the wide face comes first in that font.
  const auto jp = host::FontLibrary::FindFontFile("DroidSansFallbackFull.ttf");
  EXPECT_FALSE(jp.empty()) << "scripts/setup installs fonts-droid-fallback";
}

}  // namespace
