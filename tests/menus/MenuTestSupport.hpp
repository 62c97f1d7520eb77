// Shared fixture of the menu screen tests: a small catalogue, a player record, the scene stack
// with every menu scene, a stand-in "MainGame" screen, and a localisation table.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "host/input/Input.hpp"
#include "host/physics/Screen.hpp"
#include "host/scene/SceneStack.hpp"
#include "host/ui/Button.hpp"
#include "host/ui/Localization.hpp"
#include "host/ui/UISystem.hpp"
#include "menus/NavigationScenes.hpp"
#include "menus/SceneManager.hpp"
#include "menus/screens/MenuScreens.hpp"
#include "player/PlayerDataService.hpp"
#include "progression/LivesManager.hpp"
#include "results/LivesPopUpController.hpp"
#include "startup/ConfigManager.hpp"
#include "tests/menus/FakeProviders.hpp"
#include "tests/support/HostTest.hpp"
#include "util/MessageBus.hpp"

namespace menus_test {

struct Song {
  int id;
  const char* name;
  const char* author;
  int levelUnlock;
  int price;
  const char* type;
  int category;
};

// One catalogue row of 19 cells.
inline std::string Row(const Song& s) {
  const std::string n = std::to_string(s.id);
  return n + "\t" + s.name + "\tstore" + n + "\t" + s.author + "\t" +
         std::to_string(s.levelUnlock) + "\t" + std::to_string(s.price) + "\t0\t1\t1\tsongs/" + n +
         ".mid\tsongs/" + n + ".mp3\t1\t0.3\t0,10\t1,1.1\t1000\t0\t" + s.type + "\t" +
         std::to_string(s.category) + "\n";
}

inline void LoadSongs(const std::vector<Song>& songs) {
  std::string text = "header\n";
  for (const Song& s : songs) text += Row(s);
  auto table = std::make_shared<ConfigSongData>();
  std::string error;
  if (!table->AppendConfigFromData(text, &error)) throw std::runtime_error(error);
  ConfigManager::Instance().configSongData = table;
}

// The songs most tests use: free, level-locked, buyable, across three categories.
inline const std::vector<Song>& DefaultSongs() {
  static const std::vector<Song> songs = {
      {1, "Lullaby", "Brahms", 1, 0, "HOT", 1},
      {2, "Ode to Joy", "Beethoven", 1, 0, "NORMAL", 1},
      {3, "Minuet", "Bach", 5, 0, "NORMAL", 2},
      {4, "Greensleeves", "Traditional", 3, 30, "NEW", 2},
      {5, "Canon", "Pachelbel", 4, 50, "HOT", 3},
      {6, "Entertainer", "Joplin", 1, 0, "NEW", 3},
  };
  return songs;
}

// A small localisation table with the keys the screens show, in English and Japanese.
inline const char* kTable =
    "KEY,English,Japanese\n"
    "58,Feedback,\xE3\x81\x94\xE6\x84\x8F\xE8\xA6\x8B\n"
    "59,Tell us,\xE6\x95\x99\xE3\x81\x88\xE3\x81\xA6\n"
    "60,Your message,\xE3\x83\xA1\xE3\x83\x83\xE3\x82\xBB\xE3\x83\xBC\xE3\x82\xB8\n"
    "61,Your e-mail,\xE3\x83\xA1\xE3\x83\xBC\xE3\x83\xAB\n"
    "62,Send,\xE9\x80\x81\xE4\xBF\xA1\n"
    "148,Sending...,\xE9\x80\x81\xE4\xBF\xA1\xE4\xB8\xAD\n"
    "149,Thank you!,\xE3\x81\x82\xE3\x82\x8A\xE3\x81\x8C\xE3\x81\xA8\xE3\x81\x86\n"
    "198,Unlocks at level "
    "-,\xE3\x83\xAC\xE3\x83\x99\xE3\x83\xAB-\xE3\x81\xA7\xE8\xA7\xA3\xE6\x94\xBE\n"
    "203,Tip one,\xE3\x83\x92\xE3\x83\xB3\xE3\x83\x88\xE4\xB8\x80\n"
    "204,Tip two,\xE3\x83\x92\xE3\x83\xB3\xE3\x83\x88\xE4\xBA\x8C\n"
    "255,Play now,\xE4\xBB\x8A\xE3\x81\x99\xE3\x81\x90\n";

class MenuTest : public testing_support::HostTest {
 protected:
  void SetUp() override {
    HostTest::SetUp();
    Prepare(DefaultSongs());
  }
  void TearDown() override {
    host::Screen::Reset();
    HostTest::TearDown();
  }
  // What start-up has done before the home screen opens.
  void Prepare(const std::vector<Song>& songs) {
    host::Screen::SetSize(540, 960);
    host::Input::Install(engine());
    host::UISystem::Install(engine());
    host::SceneStack::Install(engine());
    MessageBus::Instance();
    LoadSongs(songs);
    host::Localization::Instance().LoadCSV(kTable);
    auto& stack = host::SceneStack::Instance();
    RegisterNavigationScenes();
    RegisterMenuScreens();
    LivesPopUpController::Register();
    // The game screen is built elsewhere: a plain screen stands in under its name.
    stack.Register(GetName(Scenes::MainGame), host::SceneKind::Screen, nullptr);
    stack.Register(GetName(Scenes::ResultUI), host::SceneKind::Screen, nullptr);
    manager = SceneManager::Instance();
    manager->Initialize();
    providers = std::make_unique<FakeProviders>();
    providers->InstallAll(manager->providers);
    PlayerDataService::Instance().Init();
    LivesManager::Instance();
  }
  void RestartGame() {
    Restart();
    Prepare(DefaultSongs());
  }
  PlayerDataModel& player() { return *PlayerDataService::Instance().GetPlayerData(); }
  // Opens a screen and lets its start-up frames run.
  template <class T>
  T* OpenScreen(Scenes scene, int frames = 5) {
    manager->OpenScene(scene);
    Frames(frames);
    return dynamic_cast<T*>(host::SceneStack::Instance().Find(GetName(scene)));
  }
  void Key(host::Key key) {
    host::Input::InjectKey(key, true);
    Frames(1);
    host::Input::InjectKey(key, false);
    Frames(1);
  }
  SceneManager* manager = nullptr;
  // What the screens ask of other parts, as each test sets it (empty: as if absent).
  std::unique_ptr<FakeProviders> providers;
};

}  // namespace menus_test
