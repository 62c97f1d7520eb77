// The tutorial's song and mode.
#include "intro/IntroSong.hpp"

#include "gameplay/TessaroGameplayData.hpp"
#include "host/core/Log.hpp"
#include "online/GlobalService.hpp"
#include "startup/ConfigManager.hpp"

namespace intro {

// Picks the tutorial's song and turns it into shared game state. The result goes to
// AskForTutorialRun, which accepts null, so a caller can pass it on unchecked.
std::shared_ptr<const ConfigSongDataItem> FirstCatalogueSong() {
  const auto& catalogue = ConfigManager::Instance().configSongData;
  if (!catalogue || catalogue->Records().empty()) {
    host::Log::Error("No song for the tutorial: the song catalogue is empty");
    return nullptr;
  }
  return catalogue->Records().front();
}

bool AskForTutorialRun(const std::shared_ptr<const ConfigSongDataItem>& song) {
  // Tested before the first write, so a missing song leaves the previous mode and song in place.
  if (!song) return false;
  TessaroGameplayData& data = TessaroGameplayData::Instance();
  data.btnFunc = BtnFunc::Tutorial;
  data.gameMode = GameMode::TUTORIAL;
  GlobalService::Instance()->SetCurrentSongPlay(song);
  return true;
}

}  // namespace intro
