// The song list screen: the favourites and category tabs, the search box, the heart flight,
// the login and rating prompts after a run, and the keyboard.
#pragma once

#include <string>
#include <vector>

#include "host/scene/SceneController.hpp"
#include "host/ui/Event.hpp"
#include "menus/Scenes.hpp"
#include "menus/screens/SongListView.hpp"

namespace host {
class GameObject;
class TextInput;
class Toggle;
}  // namespace host

class FavoriteController;
class SongDetailsPanel;

class SongListSceneController : public host::SceneController {
 public:
  std::vector<SongListView*> viewSongList;  // tab 0 favourites, then the categories
  std::vector<host::Toggle*> tabs;
  host::TextInput* search = nullptr;
  FavoriteController* favorites = nullptr;
  // Beside the list in a wide window: the chosen song (else the tab's first).
  SongDetailsPanel* details = nullptr;
  std::vector<std::string> songsPlayed;
  int currentTab = 1;
  // The animator trigger last fired (the screen's slide in or out).
  std::string lastTrigger;

  SongListView* CurrentView() const;
  void SelectTab(int tab);
  void OnSongClicked(const SongListView::SongPtr& song);
  void CheckShowRatePopup();
  void OnSceneChange(Scenes scene);
  void SoundEffectTab();
  // The screen shown before this one.
  static Scenes PreviousScene();
  // Applies the search text to every tab.
  void SetFilter(const std::string& text);

  void OnShown() override;
  void OnHidden() override;
  // Back: a search being typed stops; otherwise the home screen.
  void OnKeyBack() override;
  void Update() override;

  static host::SceneController* Build(host::GameObject& root);

 private:
  bool HasKeys() const;
  void FollowChosenSong();
  host::Event<Scenes>::Id sceneChange_ = 0;
  bool listening_ = false;
};
