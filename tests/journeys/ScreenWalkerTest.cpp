// The screen walker: on a small stack of made-up screens it must find the faults it is for (a
// button that does nothing, a screen Escape cannot leave, a button under another layer), and
// through the real game from a fresh start it must reach every screen and pop-up and find none,
// offline and (where scripts/test.d/server.sh started it) against the local game server.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/ScreenWalker.hpp"
#include "host/core/Engine.hpp"
#include "host/core/GameObject.hpp"
#include "host/input/Input.hpp"
#include "host/physics/Screen.hpp"
#include "host/scene/SceneStack.hpp"
#include "host/ui/Button.hpp"
#include "host/ui/Label.hpp"
#include "host/ui/Localization.hpp"
#include "host/ui/UISprite.hpp"
#include "host/ui/UISystem.hpp"
#include "menus/SceneManager.hpp"
#include "tests/app/ChildProcess.hpp"
#include "tests/support/HostTest.hpp"

namespace fs = std::filesystem;
using testing_support::ChildProcess;
using namespace std::chrono_literals;

namespace {

std::string ReadAll(const fs::path& file) {
  std::ifstream in(file);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The lines of one "# heading" section of a map.
std::vector<std::string> Section(const std::string& map, const std::string& heading) {
  std::vector<std::string> out;
  std::istringstream in(map);
  std::string line;
  bool inside = false;
  while (std::getline(in, line)) {
    if (line.rfind("# ", 0) == 0) {
      inside = line.rfind("# " + heading, 0) == 0;
      continue;
    }
    if (inside && !line.empty()) out.push_back(line);
  }
  return out;
}

host::Button* PlainButton(host::GameObject& parent, const char* name, const char* caption,
                          host::Vec2 at) {
  auto* face = host::ui::Create<host::UISprite>(&parent, name);
  face->size = {200, 60};
  face->gameObject().localPosition = {at.x, at.y, 0};
  face->SetSolid({0.3f, 0.3f, 0.6f, 1});
  face->raycastTarget = true;
  auto* label = host::ui::Create<host::Label>(&face->gameObject(), "Label");
  label->SetText(caption);
  label->size = {200, 60};
  return face->gameObject().AddComponent<host::Button>();
}

class WalkerFixture : public testing_support::HostTest {
 protected:
  void SetUp() override {
    HostTest::SetUp();
    host::Screen::SetSize(540, 960);
    host::Input::Install(engine());
    host::UISystem::Install(engine());
    host::SceneStack::Install(engine());
    map = dataDir / "map.tsv";
  }
  void TearDown() override {
    host::Screen::Reset();
    HostTest::TearDown();
  }
  fs::path map;
};

// Start: "Trap" opens a screen with no way out, "Idle" does nothing, "Count" changes its own
// text, "Hidden" lies under a layer outside the screen, "Leave" quits, and one label's text is
// not the table's (another shows a player's name, which is data). Trap: one button that does
// nothing. Keys that do nothing are no fault.
TEST_F(WalkerFixture, NamesTheScreenTheButtonAndTheFaultOfEachKind) {
  ASSERT_EQ(host::Localization::Instance().LoadCSV(
                "KEY,English\nt1,Trap\nt2,Idle\nt3,Hidden\nt4,Leave\nt5,Stay\nt6,Count\n"),
            "");
  auto& stack = host::SceneStack::Instance();
  stack.Register("Start", host::SceneKind::Screen, [](host::GameObject& root) {
    auto* c = root.AddComponent<host::SceneController>();
    PlainButton(root, "Trap", "Trap", {0, 200})->onClick.Add([] {
      SceneManager::Instance()->OpenScreen("Trap");
    });
    PlainButton(root, "Idle", "Idle", {0, 100});
    host::Button* count = PlainButton(root, "Count", "0", {0, 0});
    count->onClick.Add([count] {
      auto* label = count->gameObject().GetComponentInChildren<host::Label>();
      label->SetText(std::to_string(std::stoi(label->text()) + 1));
    });
    PlainButton(root, "Hidden", "Hidden", {0, -300});
    PlainButton(root, "Leave", "Leave", {0, 300})->onClick.Add([] {
      host::Engine::Get().RequestQuit();
    });
    // A text written into the code, beside captions that are the table's.
    auto* stray = host::ui::Create<host::Label>(&root, "Stray");
    stray->SetText("Written in code");
    stray->gameObject().localPosition = {0, 400, 0};
    // A player's name from a server is data, shown as it is: no fault.
    auto* player = host::ui::Create<host::Label>(&root, "Player");
    player->SetData("Someone Far Away");
    player->gameObject().localPosition = {0, 450, 0};
    return c;
  });
  stack.Register("Trap", host::SceneKind::Screen, [](host::GameObject& root) {
    auto* c = root.AddComponent<host::SceneController>();
    PlainButton(root, "Stay", "Stay", {0, 0});
    return c;
  });
  // A layer of its own over the bottom of the window, as a banner would be.
  auto* cover = host::ui::Create<host::UISprite>(stack.uiRoot(), "Cover");
  cover->size = {540, 200};
  cover->gameObject().localPosition = {0, -300, 0};
  cover->raycastTarget = true;
  cover->gameObject().AddComponent<host::Canvas>()->sortingOrder = 150;
  stack.ReplaceScreen("Start");

  host::GameObject* driver = engine().world().CreateObject("ScreenWalker");
  auto* walker = driver->AddComponent<ScreenWalker>();
  walker->Walk(map, {});
  for (int frame = 0; frame < 20000 && !walker->finished(); ++frame) Frames(1);
  ASSERT_TRUE(walker->finished());

  std::set<std::string> failures(walker->failures().begin(), walker->failures().end());
  const std::set<std::string> expected = {
      "Start / Idle (Idle): the press did nothing visible",
      "Start / Hidden (Hidden): drawn under Cover, which takes its taps",
      "Trap / Stay (Stay): the press did nothing visible",
      "Trap / Escape: nothing happened: a dead end (opened from Start)",
      "Start / Stray \"Written in code\": is not from the localisation table (English)",
  };
  EXPECT_EQ(failures, expected);
  const std::string written = ReadAll(map);
  const auto edges = Section(written, "scene");
  EXPECT_NE(std::find(edges.begin(), edges.end(), "Start\tTrap (Trap)\tscreen\tTrap"), edges.end())
      << written;
  EXPECT_NE(std::find(edges.begin(), edges.end(), "Start\tCount (0)\tchanged\tStart"), edges.end())
      << written;
  // Quit is pressed like any other button: counted, and the game went on to the walk's end.
  EXPECT_NE(std::find(edges.begin(), edges.end(), "Start\tLeave (Leave)\tquit\tStart"), edges.end())
      << written;
  EXPECT_TRUE(engine().QuitRequested()) << "the walk's own end quits";
  EXPECT_EQ(Section(written, "scenes reached"), (std::vector<std::string>{"Start", "Trap"}));
  EXPECT_EQ(Section(written, "failures").size(), expected.size());
}

// Every screen and pop-up a player reaches without a game server, from a fresh installation:
// the splash, the welcome screen and its tutorial first. The test player plays the runs
// (losing each on purpose), so the continue offer, the full-screen ad and the result screen
// are walked too.
const std::vector<std::string> kOfflineScenes = {
    "CalibrationUI",     "ChallengeListUI",   "ChooseLanguagePopUp",
    "ContinuePopup",     "ControlsUI",        "DailyAchivement",
    "DailyLeaderBoard",  "FeedbackPopup",     "HomeUI",
    "HouseInterstitial", "IntroQuest",        "LeaderBoardAvatar",
    "LivesPopup",        "LoginMessagePopup", "MainGame",
    "MainMenu",          "MessageBoxPopup",   "NotificationsPopup",
    "OnBoarding",        "ProfilePopup",      "RateMessagePopup",
    "ResultUI",          "SettingUI",         "SongList",
    "SplashScreen",
};

// Every registered scene the walk did not reach is named in the map with why a player does not.
void ExpectUnreachedExplained(const std::string& map) {
  for (const std::string& line : Section(map, "scenes registered but not reached")) {
    const auto tab = line.find('\t');
    ASSERT_NE(tab, std::string::npos) << line;
    EXPECT_NE(line.substr(tab + 1), "not known") << line << "\n" << map;
  }
}

class WalkerJourney : public ::testing::Test {
 protected:
  void SetUp() override { tmp = testing_support::MakeTempFolder("tiles-walker"); }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(tmp, ec);
  }
  // The walk from the very first start of a new installation.
  void Walk(std::vector<std::string> server) {
    std::vector<std::string> args = {TILES_EXE, "--headless", "--data-dir",
                                     (tmp / "data").string()};
    args.insert(args.end(), server.begin(), server.end());
    for (const char* a : {"--bot", "perfect", "--miss-at", "8", "--walk"}) args.push_back(a);
    args.push_back((tmp / "map.tsv").string());
    if (server.empty()) args.push_back("--offline");
    ASSERT_EQ(walk.Start(args, {}), "");
    ASSERT_TRUE(walk.Wait(240s)) << walk.Describe();
    map = ReadAll(tmp / "map.tsv");
    // The figures, for the log of the run.
    std::printf("%s", walk.out().c_str());
  }
  fs::path tmp;
  ChildProcess walk;
  std::string map;
};

TEST_F(WalkerJourney, OfflineEveryScreenIsReachedAndNoneHasAFault) {
  Walk({});
  EXPECT_EQ(walk.exitCode(), 0) << walk.out() << walk.Describe();
  EXPECT_EQ(Section(map, "failures"), std::vector<std::string>{}) << map;
  const auto reached = Section(map, "scenes reached");
  for (const std::string& scene : kOfflineScenes) {
    EXPECT_NE(std::find(reached.begin(), reached.end(), scene), reached.end())
        << scene << " was not reached\n"
        << map;
  }
  ExpectUnreachedExplained(map);
  EXPECT_NE(walk.out().find("walker: "), std::string::npos) << walk.out();
}

std::string Env(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

// Against the local game server: the request failures an offline walk expects are faults here.
TEST_F(WalkerJourney, LiveServerEveryScreenIsReachedAndNoneHasAFault) {
  if (Env("PARSE_URL").empty() || Env("PARSE_APP_ID").empty() || Env("PARSE_REST_KEY").empty()) {
    GTEST_SKIP() << "no game server: PARSE_URL, PARSE_APP_ID and PARSE_REST_KEY are not set";
  }
  Walk({"--server-url", Env("PARSE_URL"), "--server-app-id", Env("PARSE_APP_ID"), "--server-key",
        Env("PARSE_REST_KEY")});
  EXPECT_EQ(walk.exitCode(), 0) << walk.out() << walk.Describe();
  EXPECT_EQ(Section(map, "failures"), std::vector<std::string>{}) << map;
  const auto reached = Section(map, "scenes reached");
  for (const std::string& scene : kOfflineScenes) {
    EXPECT_NE(std::find(reached.begin(), reached.end(), scene), reached.end())
        << scene << " was not reached\n"
        << map;
  }
  ExpectUnreachedExplained(map);
}

}  // namespace
