// Level-up song rows.
#include "menus/screens/SongItemLevelUnlock.hpp"

#include <string>

#include "host/core/GameObject.hpp"
#include "host/ui/Button.hpp"
#include "host/ui/Label.hpp"
#include "host/ui/UISprite.hpp"
#include "host/ui/UiKit.hpp"
#include "menus/SceneManager.hpp"
#include "online/GlobalService.hpp"
#include "progression/LivesManager.hpp"

// Builds a compact song row, fills it through SetDataSong and starts its song from the play
// button. Build leaves the texts empty, so SetDataSong must follow before the row is of use, and
// until then a click does nothing. OnPlayClicked asks LivesManager first, then hands the song to
// GlobalService and opens the main game scene.
SongItemLevelUnlock* SongItemLevelUnlock::Build(host::GameObject* parent) {
  auto* face =
      host::UiKit::Rounded(parent, "UnlockedSong", {0, 0}, {420, 80}, host::UiKit::kCard, 16);
  host::GameObject* f = &face->gameObject();
  auto* row = f->AddComponent<SongItemLevelUnlock>();
  row->lblIndex = host::UiKit::Text(f, "Index", "", {-185, 0}, 22, {36, 36}, host::UiKit::kDim);
  row->CategorySprite =
      host::UiKit::Rounded(f, "Category", {-145, 0}, {34, 34}, host::UiKit::kOff, 17);
  row->CategorySprite->raycastTarget = false;
  row->lblSongName = host::UiKit::Text(f, "Name", "", {-10, 14}, 22, {220, 30});
  row->lblSongName->align = host::HAlign::Left;
  row->lblAuthor = host::UiKit::Text(f, "Author", "", {-10, -16}, 17, {220, 24}, host::UiKit::kDim);
  row->lblAuthor->align = host::HAlign::Left;
  row->playButton =
      host::UiKit::Pill(f, "Play", "\xE2\x96\xB6", {170, 0}, {60, 56}, host::UiKit::kAccent);
  row->playButton->onClick.Add([row] { row->OnPlayClicked(); });
  return row;
}

void SongItemLevelUnlock::SetDataSong(SongPtr song, int index) {
  model = std::move(song);
  lblIndex->SetText(std::to_string(index));
  // A null song blanks the texts, so a row that is used again does not keep the previous song's
  // name.
  lblSongName->SetText(model ? model->songName : std::string());
  lblAuthor->SetText(model ? model->author : std::string());
  // Categories count from 1 and the array from 0: category 3 gives index 2, the last colour.
  // Categories 0 and 4 fall outside and get the neutral colour, as does a null song through -1.
  const int at = model ? model->Category - 1 : -1;
  CategorySprite->color = at >= 0 && at < static_cast<int>(listCategorySprite.size())
                              ? listCategorySprite[static_cast<std::size_t>(at)]
                              : host::UiKit::kOff;
}

void SongItemLevelUnlock::OnPlayClicked() {
  if (!model) return;
  LivesManager* lives = LivesManager::Instance();
  // Tested before the one-start flag, so a click refused for want of lives does not use up the
  // row's single start.
  if (!lives->CanPlaySong()) {
    lives->SuggestRechargeLives();
    return;
  }
  if (!ShouldProcessSongItemClick) return;
  // Cleared before the scene opens, so a second quick click cannot start the song twice.
  ShouldProcessSongItemClick = false;
  // The current song is set first, so that it is already in place when the game scene opens.
  GlobalService::Instance()->SetCurrentSongPlay(model);
  SceneManager::Instance()->OpenScene(Scenes::MainGame, {}, false);
}
