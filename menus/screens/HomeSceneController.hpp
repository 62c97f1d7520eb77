// The home screen: the last played song's card, the hot and new songs, a tip and the
// free-diamonds video; places for the daily quests widget of the results screens.
#pragma once

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "host/scene/SceneController.hpp"
#include "host/ui/Event.hpp"
#include "menus/Scenes.hpp"
#include "menus/screens/SongItemView.hpp"

namespace host {
class Button;
class GameObject;
class KeyboardNavigator;
class Label;
class ScrollView;
class Widget;
}  // namespace host

class AchivementInHomeItem;
class LastPlayItem;
class LeaderBoardHomeItem;
class TopQuery;

class HomeSceneController : public host::SceneController {
 public:
  using SongPtr = SongItemView::SongPtr;

  static HomeSceneController* instance;

  bool shouldProcessSongItemClick = true;
  std::vector<SongItemView*> listHotSongItems;
  std::vector<SongItemView*> listNewSongItems;
  host::ScrollView* scroll = nullptr;
  host::GameObject* uiTable = nullptr;
  // In a wide window the cards above the songs (last played, quest, tips, free diamonds) stand
  // in this column beside the list.
  host::Widget* side = nullptr;
  host::Label* lblDiamondReward = nullptr;
  host::Label* lbTips = nullptr;
  host::GameObject* TipsObj = nullptr;
  host::Button* freeDiamonds = nullptr;
  LastPlayItem* itemLastPlay = nullptr;
  // The day's quest (the results screens' widget) between the card and the tip.
  host::GameObject* questSlot = nullptr;
  AchivementInHomeItem* questWidget = nullptr;
  // The top players (the server's, else the last list kept): a header, a line shown while
  // there is no list, and one row per player, made as needed.
  host::GameObject* topHeader = nullptr;
  host::Widget* topList = nullptr;
  host::Label* lblTopStatus = nullptr;
  std::vector<LeaderBoardHomeItem*> listTopItems;
  bool topAsked = false;
  host::KeyboardNavigator* keys = nullptr;
  bool rowsBuilt = false;
  std::string lastTrigger;
  // Seeded per process by the clock; tests seed it to get a known tip.
  std::mt19937 tipRandom{std::random_device{}()};

  bool ShouldProcessSongItemClick() const { return shouldProcessSongItemClick; }
  void ShouldProcessSongItemClick(bool value) { shouldProcessSongItemClick = value; }

  void OnSongItemClicked(const SongPtr& song);
  void OnTryToBuySong(SongItemView* row);
  void ReplayLastSong();
  void ShowHostAds();
  void RefreshListView();
  // Builds the hot and new rows (once per creation) and lays the table out.
  void BuildRows();
  // Places the table's children from the top, one under the other.
  void LayoutTable();
  // Fills the top-player rows from `top`; `answered` tells the server's list from the kept one.
  void ShowTopPlayers(const TopQuery& top, bool answered);
  // The top players' header, list and status line, under the songs (with the rows).
  void BuildTopPlayers();
  // Asks the server for the top players once per showing; the kept list is shown meanwhile.
  void RefreshTopPlayers();
  // The song the card offers: the player's last played one, else the first catalogue song.
  static SongPtr LastPlayedSong();

  void Start() override;
  void OnShown() override;
  void OnHidden() override;
  void LateUpdate() override;
  // Moves the cards to the side column or back to the top of the list.
  void PlaceCards(bool beside);
  void OnDestroy() override;
  // Back on the home screen asks whether to quit the game.
  void OnKeyBack() override;

  static host::SceneController* Build(host::GameObject& root);

 private:
  host::Routine StartRoutine();
  void CollectKeys();
  host::Event<Scenes>::Id sceneChange_ = 0;
  bool listening_ = false;
  // The table's objects in their order, wherever each stands now.
  std::vector<host::GameObject*> order_;
  bool beside_ = false;
  float sideHeight_ = 0.0f;  // the side column's height when the cards were last placed
  // Answers that arrive after the screen is gone find this gone.
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};
