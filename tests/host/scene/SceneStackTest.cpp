// The scene stack: screens replaced by name with data, pop-ups pushed and closed, the menu
// scene, the counted loading overlay, focus events and the back key.
#include <gtest/gtest.h>

#include <any>
#include <string>
#include <vector>

#include "host/input/Input.hpp"
#include "host/physics/Screen.hpp"
#include "host/scene/SceneStack.hpp"
#include "host/ui/Button.hpp"
#include "host/ui/UISprite.hpp"
#include "host/ui/UISystem.hpp"
#include "tests/support/HostTest.hpp"

namespace {

using host::SceneKind;
using host::SceneStack;
using testing_support::HostTest;

// Records every callback it gets, in order, into a shared journal.
struct Recorder : host::SceneController {
  // Keeps a pointer only: the fixture owns the journal, which has to outlive any recorder that may
  // still write to it.
  explicit Recorder(std::vector<std::string>* journal) : journal_(journal) {}
  void OnSet(const std::any& data) override {
    // The pointer form of any_cast gives null instead of throwing, so empty data and data of
    // another type are both logged as "-". Tests must therefore wrap text in std::string; a bare
    // literal would be stored as const char* and show up as "-".
    const auto* text = std::any_cast<std::string>(&data);
    journal_->push_back(sceneName() + ".OnSet(" + (text != nullptr ? *text : "-") + ")");
  }
  void OnShown() override { journal_->push_back(sceneName() + ".OnShown"); }
  void OnHidden() override { journal_->push_back(sceneName() + ".OnHidden"); }
  void OnEnableFS() override { journal_->push_back(sceneName() + ".OnEnableFS"); }
  void OnKeyBack() override {
    journal_->push_back(sceneName() + ".OnKeyBack");
    // The base handler is what closes a pop-up on the back key, so leaving out this call would
    // break the back key test.
    SceneController::OnKeyBack();
  }
  std::vector<std::string>* journal_;
};

// Registers two screens, two pop-ups and a menu, all driven by recorders, so a test can compare
// the whole sequence of callbacks with an expected list.
class SceneStackTest : public HostTest {
 protected:
  void SetUp() override {
    HostTest::SetUp();
    host::Screen::SetSize(540, 960);
    host::Input::Install(engine());
    host::UISystem::Install(engine());
    SceneStack::Install(engine());
    stack = &SceneStack::Instance();
    for (const char* name : {"HomeUI", "SongList"}) Add(name, SceneKind::Screen);
    for (const char* name : {"LivesPopup", "MessageBoxPopup"}) Add(name, SceneKind::Popup);
    Add("MainMenu", SceneKind::Menu);
    // Focus events go into the same journal as the controllers' callbacks, which lets tests check
    // how the two interleave.
    stack->onSceneFocused.Add(
        [this](const std::string& name) { journal.push_back("focus " + name); });
  }
  void TearDown() override {
    // The screen size is static and would otherwise carry over into the next test in the process.
    host::Screen::Reset();
    HostTest::TearDown();
  }
  void Add(const std::string& name, SceneKind kind) {
    // The builder can run long after Add has returned, so it captures name by value. It counts its
    // runs, which is how tests tell a reused scene from a rebuilt one.
    stack->Register(name, kind, [this, name](host::GameObject& root) {
      ++builds[name];
      return root.AddComponent<Recorder>(&journal);
    });
  }
  SceneStack* stack = nullptr;
  std::vector<std::string> journal;
  std::map<std::string, int> builds;
};

TEST_F(SceneStackTest, ReplacingTheScreenHandsItTheDataAndHidesTheOld) {
  ASSERT_TRUE(stack->ReplaceScreen("HomeUI", std::string("first")));
  ASSERT_TRUE(stack->ReplaceScreen("SongList"));
  // The order matters: the old screen is hidden before the new one gets its data, data arrives
  // before OnShown, and focus is announced last.
  EXPECT_EQ(journal, (std::vector<std::string>{
                         "HomeUI.OnSet(first)", "HomeUI.OnShown", "focus HomeUI", "HomeUI.OnHidden",
                         "SongList.OnSet(-)", "SongList.OnShown", "focus SongList"}));
  EXPECT_EQ(stack->currentScreen(), "SongList");
  EXPECT_FALSE(stack->Find("HomeUI")->gameObject().activeInHierarchy());
  EXPECT_TRUE(stack->Find("SongList")->gameObject().activeInHierarchy());

  // Built once and kept: coming back reuses the same controller.
  host::SceneController* home = stack->Find("HomeUI");
  ASSERT_TRUE(stack->ReplaceScreen("HomeUI", std::string("again")));
  EXPECT_EQ(stack->Find("HomeUI"), home);
  EXPECT_EQ(builds["HomeUI"], 1);
  EXPECT_EQ(journal.back(), "focus HomeUI");

  EXPECT_FALSE(stack->ReplaceScreen("Nowhere"));
  EXPECT_FALSE(stack->ReplaceScreen("LivesPopup"));  // a pop-up is not a screen
  EXPECT_TRUE(log.Contains(host::LogLevel::Error, "Nowhere"));
  // A refused replacement leaves the current screen in place.
  EXPECT_EQ(stack->currentScreen(), "HomeUI");
}

TEST_F(SceneStackTest, OnlyShownScenesAndTheLoadedMenuCountAsOpen) {
  // Before any menu is loaded, a scene never built has no controller and is not open.
  EXPECT_FALSE(stack->IsOpen("LivesPopup"));
  EXPECT_FALSE(stack->IsOpen("MainMenu"));
  stack->ReplaceScreen("HomeUI");
  EXPECT_TRUE(stack->IsOpen("HomeUI"));
  EXPECT_FALSE(stack->IsOpen("SongList"));
  stack->PushPopup("LivesPopup");
  EXPECT_TRUE(stack->IsOpen("LivesPopup"));
  // Passing true closes at once, so the next check needs no frame in between.
  stack->Close(true);
  EXPECT_FALSE(stack->IsOpen("LivesPopup"));
  stack->LoadMenu("MainMenu");
  EXPECT_TRUE(stack->IsOpen("MainMenu"));
  // A loaded menu must not make a scene that was never built look open.
  EXPECT_FALSE(stack->IsOpen("MessageBoxPopup"));
}

TEST_F(SceneStackTest, PopupsStackAndClosingRevealsTheOneBelow) {
  stack->ReplaceScreen("HomeUI");
  // Drops the entries from opening HomeUI, so the list compared below starts with the first
  // pop-up.
  journal.clear();
  stack->PushPopup("LivesPopup", std::string("3"));
  stack->PushPopup("MessageBoxPopup");
  EXPECT_EQ(stack->popupCount(), 2);
  EXPECT_EQ(stack->topScene(), "MessageBoxPopup");
  EXPECT_EQ(stack->currentScreen(), "HomeUI");  // pop-ups never change the screen

  stack->Close(true);
  EXPECT_EQ(stack->topScene(), "LivesPopup");
  EXPECT_FALSE(stack->Find("MessageBoxPopup")->gameObject().activeInHierarchy());
  bool done = false;
  stack->Close(false, [&] { done = true; });  // fades out first
  EXPECT_TRUE(stack->Find("LivesPopup")->gameObject().activeInHierarchy());
  // Closing without the immediate flag leaves the object active until the fade ends; 30 frames are
  // enough for it to finish and run the callback.
  Frames(30);
  EXPECT_TRUE(done);
  EXPECT_FALSE(stack->Find("LivesPopup")->gameObject().activeInHierarchy());
  // A revealed scene gets OnEnableFS and focus but no second OnSet or OnShown, because a pop-up
  // never hid it: HomeUI has no OnHidden here.
  EXPECT_EQ(journal,
            (std::vector<std::string>{
                "LivesPopup.OnSet(3)", "LivesPopup.OnShown", "focus LivesPopup",
                "MessageBoxPopup.OnSet(-)", "MessageBoxPopup.OnShown", "focus MessageBoxPopup",
                "MessageBoxPopup.OnHidden", "LivesPopup.OnEnableFS", "focus LivesPopup",
                "LivesPopup.OnHidden", "HomeUI.OnEnableFS", "focus HomeUI"}));
  stack->Close();  // nothing left to close: the screen stays
  EXPECT_EQ(stack->topScene(), "HomeUI");
}

TEST_F(SceneStackTest, ReplacingTheScreenClosesEveryPopupAndPopupsDrawAbove) {
  stack->ReplaceScreen("HomeUI");
  stack->LoadMenu("MainMenu", std::string("first"));
  stack->PushPopup("LivesPopup");
  // Reads the draw order from the Canvas on the scene's root object; a higher value draws above a
  // lower one.
  auto order = [&](const char* name) {
    return stack->Find(name)->gameObject().GetComponent<host::Canvas>()->sortingOrder;
  };
  EXPECT_LT(order("HomeUI"), order("MainMenu"));
  EXPECT_LT(order("MainMenu"), order("LivesPopup"));

  stack->ReplaceScreen("SongList");
  EXPECT_EQ(stack->popupCount(), 0);
  EXPECT_FALSE(stack->Find("LivesPopup")->gameObject().activeInHierarchy());
  // The menu stays through screen changes and got its data once.
  EXPECT_TRUE(stack->menu()->gameObject().activeInHierarchy());
  EXPECT_EQ(std::count(journal.begin(), journal.end(), "MainMenu.OnSet(first)"), 1);
  // HomeUI is registered as a screen, so it is refused as a menu.
  EXPECT_FALSE(stack->LoadMenu("HomeUI"));
}

TEST_F(SceneStackTest, ThePopupBackdropBlocksTouchesToTheScreen) {
  int clicks = 0;
  // This scene uses a plain controller and a real button. The button's listener holds clicks by
  // reference, so no tap may arrive after the test body ends.
  stack->Register("Tap", SceneKind::Screen, [&](host::GameObject& root) {
    auto* b = host::ui::Create<host::UISprite>(&root, "button");
    b->size = {200, 200};
    b->gameObject().AddComponent<host::Button>()->onClick.Add([&] { ++clicks; });
    return root.AddComponent<host::SceneController>();
  });
  stack->ReplaceScreen("Tap");
  // Press and release go into separate frames so that each is processed on its own. The point is
  // the centre of the 540 x 960 screen, inside the button.
  auto tap = [&] {
    host::Input::InjectTouchBegin(0, {270, 480});
    Frames(1);
    host::Input::InjectTouchEnd(0, {270, 480});
    Frames(1);
  };
  tap();
  EXPECT_EQ(clicks, 1);
  // The recorder pop-up has no widgets of its own, so what stops the next tap is the backdrop the
  // stack supplies.
  stack->PushPopup("LivesPopup");
  tap();
  EXPECT_EQ(clicks, 1);
  stack->Close(true);
  tap();
  EXPECT_EQ(clicks, 2);
}

// A pop-up that closes on its button's click: a second tap during its fade-out (a double tap),
// and a click from the keys, find it still drawn but must not press the button again; neither
// may they reach the screen below. Shown again, it takes taps as before.
TEST_F(SceneStackTest, APopupFadingOutTakesNoMoreTaps) {
  int screenClicks = 0;
  int popupClicks = 0;
  host::Button* popupButton = nullptr;
  stack->Register("Tap", SceneKind::Screen, [&](host::GameObject& root) {
    auto* b = host::ui::Create<host::UISprite>(&root, "button");
    b->size = {200, 200};
    b->gameObject().AddComponent<host::Button>()->onClick.Add([&] { ++screenClicks; });
    return root.AddComponent<host::SceneController>();
  });
  stack->Register("Offer", SceneKind::Popup, [&](host::GameObject& root) {
    auto* b = host::ui::Create<host::UISprite>(&root, "button");
    b->size = {200, 200};
    popupButton = b->gameObject().AddComponent<host::Button>();
    popupButton->onClick.Add([&] {
      ++popupClicks;
      SceneStack::Instance().Close();
    });
    return root.AddComponent<host::SceneController>();
  });
  stack->ReplaceScreen("Tap");
  auto tap = [&] {
    host::Input::InjectTouchBegin(0, {270, 480});
    Frames(1);
    host::Input::InjectTouchEnd(0, {270, 480});
    Frames(1);
  };
  stack->fadeSeconds = 1.0f;  // far longer than the taps below
  stack->PushPopup("Offer");
  tap();
  EXPECT_EQ(popupClicks, 1);
  ASSERT_TRUE(popupButton->gameObject().activeInHierarchy()) << "still fading out";
  tap();
  popupButton->Click();
  EXPECT_EQ(popupClicks, 1);
  EXPECT_EQ(screenClicks, 0);
  stack->PushPopup("Offer");
  tap();
  EXPECT_EQ(popupClicks, 2);
}

// A pop-up shown or fading out covers the screen for the board's input; reopened during its
// fade it still covers, and the cover goes once the last one is gone.
TEST_F(SceneStackTest, PopupsCoverTheScreenForTheBoardUntilTheyAreGone) {
  stack->fadeSeconds = 0.5f;
  EXPECT_FALSE(host::Input::Covered());
  stack->PushPopup("LivesPopup");
  EXPECT_TRUE(host::Input::Covered());
  stack->Close();
  Frames(2);
  EXPECT_TRUE(host::Input::Covered()) << "fading out";
  stack->PushPopup("LivesPopup");  // opened again mid-fade: its fade is over
  stack->Close(true);
  EXPECT_FALSE(host::Input::Covered());
  stack->PushPopup("MessageBoxPopup");
  stack->ReplaceScreen("HomeUI");
  EXPECT_FALSE(host::Input::Covered()) << "a screen change closes every pop-up";
  stack->PushPopup("LivesPopup");
  stack->Close();
  Frames(45);  // past the half-second fade at 1/60 s a frame
  EXPECT_FALSE(host::Input::Covered());
}

TEST_F(SceneStackTest, LoadingOverlayCountsShowingsAndTimesOut) {
  // Each frame now advances 0.1 s, so the 8 frames below make 0.8 s and pass the 0.5 s delay.
  clock().SetVirtualStep(0.1);
  stack->ShowLoading(0.5f, 0.0f, {}, 0.5f);
  stack->ShowLoading(0.5f, 0.0f, {}, 0.5f);
  EXPECT_EQ(stack->loadingCount(), 2);
  EXPECT_FALSE(stack->loadingVisible());  // waits for its delay...
  Frames(8);
  EXPECT_TRUE(stack->loadingVisible());  // ...then dims the screen
  stack->HideLoading();
  EXPECT_TRUE(stack->loadingVisible());  // one showing still open
  stack->HideLoading();
  stack->HideLoading();  // an extra hide does not go below zero
  EXPECT_EQ(stack->loadingCount(), 0);
  EXPECT_FALSE(stack->loadingVisible());
  stack->ShowLoading();  // no delay: dims at once
  EXPECT_EQ(stack->loadingCount(), 1);
  EXPECT_TRUE(stack->loadingVisible());
  stack->HideLoading();

  int timeouts = 0;
  // Two showings are open with a 1 s timeout. After 5 frames, 0.5 s, nothing has fired; after 10
  // more, 1.5 s, one callback has run and the whole count is back to 0, not just lowered by one.
  stack->ShowLoading(
      0.5f, 1.0f, [&] { ++timeouts; }, 0.0f);
  stack->ShowLoading(
      0.5f, 1.0f, [&] { ++timeouts; }, 0.0f);
  Frames(5);
  EXPECT_EQ(timeouts, 0);
  Frames(10);
  EXPECT_EQ(timeouts, 1);
  EXPECT_EQ(stack->loadingCount(), 0);
}

TEST_F(SceneStackTest, BackKeyGoesToTheTopSceneButNotWhileLoading) {
  stack->ReplaceScreen("HomeUI");
  stack->PushPopup("LivesPopup");
  journal.clear();
  stack->ShowLoading();
  host::Input::InjectKey(host::Key::Escape, true);
  Frames(1);
  // The release ends this press, so the Escape sent after HideLoading counts as a new one.
  host::Input::InjectKey(host::Key::Escape, false);
  Frames(1);
  EXPECT_TRUE(journal.empty());
  stack->HideLoading();

  host::Input::InjectKey(host::Key::Escape, true);
  Frames(1);
  // Looks at the front because closing the pop-up adds further entries after the key event.
  EXPECT_EQ(journal.front(), "LivesPopup.OnKeyBack");
  EXPECT_EQ(stack->topScene(), "HomeUI");  // a pop-up closes on back by default
  host::Input::InjectKey(host::Key::Escape, false);
  Frames(1);
  host::Input::InjectKey(host::Key::Escape, true);
  Frames(1);
  // Here the key event is the last entry: the base handler leaves a screen open, so nothing
  // follows it.
  EXPECT_EQ(journal.back(), "HomeUI.OnKeyBack");
  EXPECT_EQ(stack->currentScreen(), "HomeUI");
}

TEST_F(SceneStackTest, ReopeningAPopupMovesItToTheTopWithTheNewData) {
  stack->ReplaceScreen("HomeUI");
  stack->PushPopup("LivesPopup", std::string("a"));
  stack->PushPopup("MessageBoxPopup");
  // Pushing a pop-up that is already open moves it instead of adding a second entry, so the count
  // stays at 2 and the builder does not run again, while OnSet does.
  stack->PushPopup("LivesPopup", std::string("b"));
  EXPECT_EQ(stack->popupCount(), 2);
  EXPECT_EQ(stack->topScene(), "LivesPopup");
  EXPECT_EQ(journal.back(), "focus LivesPopup");
  EXPECT_NE(std::find(journal.begin(), journal.end(), "LivesPopup.OnSet(b)"), journal.end());
  EXPECT_EQ(builds["LivesPopup"], 1);
}

}  // namespace

namespace {

TEST_F(SceneStackTest, ASceneNeverShownIsNotOpen) {
  // Before any menu loads, a scene not yet built must not count as the menu.
  EXPECT_FALSE(stack->IsOpen("MessageBoxPopup"));
  EXPECT_FALSE(stack->IsOpen("HomeUI"));
  // Asserted rather than expected, since the checks after it mean nothing if the screen did not
  // open.
  ASSERT_TRUE(stack->ReplaceScreen("HomeUI"));
  EXPECT_TRUE(stack->IsOpen("HomeUI"));
  EXPECT_FALSE(stack->IsOpen("LivesPopup"));
  ASSERT_TRUE(stack->PushPopup("LivesPopup"));
  EXPECT_TRUE(stack->IsOpen("LivesPopup"));
  // MainMenu is registered but LoadMenu was not called, and open scenes of other kinds must not
  // make it count as open.
  EXPECT_FALSE(stack->IsOpen("MainMenu"));
}

}  // namespace
