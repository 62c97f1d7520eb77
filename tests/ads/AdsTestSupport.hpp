// Shared fixture of the ads tests: the scene stack with the message box and small stand-in
// screens, a player record, a catalogue whose locked songs have real audio files in a content
// folder, the localisation of the time-out message, and the house ads wired as the game does.
#pragma once

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "ads/AdHelper.hpp"
#include "ads/HouseProviders.hpp"
#include "ads/HouseServices.hpp"
#include "ads/SongPreviewSource.hpp"
#include "host/ads/AdManager.hpp"
#include "host/ads/InterstitialCard.hpp"
#include "host/ads/RewardPreview.hpp"
#include "host/input/Input.hpp"
#include "host/physics/Screen.hpp"
#include "host/scene/SceneStack.hpp"
#include "host/ui/Localization.hpp"
#include "host/ui/UISystem.hpp"
#include "menus/NavigationScenes.hpp"
#include "menus/SceneManager.hpp"
#include "player/PlayerDataService.hpp"
#include "startup/ConfigManager.hpp"
#include "tests/support/HostTest.hpp"
#include "util/MessageBus.hpp"

namespace ads_test {

// A 16-bit stereo WAV of a tone, `seconds` long.
inline void WriteTone(const std::filesystem::path& path, double seconds, int rate = 22050) {
  const auto frames = static_cast<std::uint32_t>(seconds * rate);
  std::vector<std::int16_t> pcm(static_cast<std::size_t>(frames) * 2);
  for (std::uint32_t i = 0; i < frames; ++i) {
    const auto v =
        static_cast<std::int16_t>(8000.0 * std::sin(i * 2.0 * 3.14159265 * 440.0 / rate));
    pcm[2 * i] = pcm[2 * i + 1] = v;
  }
  std::ofstream out(path, std::ios::binary);
  auto u32 = [&out](std::uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
  auto u16 = [&out](std::uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
  const std::uint32_t bytes = frames * 4;
  out.write("RIFF", 4);
  u32(36 + bytes);
  out.write("WAVEfmt ", 8);
  u32(16);
  u16(1);
  u16(2);
  u32(static_cast<std::uint32_t>(rate));
  u32(static_cast<std::uint32_t>(rate) * 4);
  u16(4);
  u16(16);
  out.write("data", 4);
  u32(bytes);
  out.write(reinterpret_cast<const char*>(pcm.data()), bytes);
}

// One catalogue row: id, name, store id, unlock level and price; audio at songs/<store>.wav.
inline std::string Row(std::int32_t id, const std::string& name, const std::string& store,
                       std::int32_t levelUnlock, std::int32_t price) {
  return std::to_string(id) + "\t" + name + "\t" + store + "\tSomeone\t" +
         std::to_string(levelUnlock) + "\t" + std::to_string(price) + "\t1\t1\t1\tsongs/" + store +
         ".mid\tsongs/" + store + ".wav\t1\t0.3\t\t\t0\t0\tNORMAL\t1\n";
}

class AdsTest : public testing_support::HostTest {
 protected:
  void SetUp() override {
    HostTest::SetUp();
    contentDir = dataDir / "pack";
    std::filesystem::create_directories(contentDir / "songs");
    WriteTone(contentDir / "songs" / "minuet.wav", 20.0);
    WriteTone(contentDir / "songs" / "canon.wav", 20.0);
    Prepare();
  }
  void TearDown() override {
    host::Screen::Reset();
    HostTest::TearDown();
  }
  void Prepare() {
    host::Screen::SetSize(540, 960);
    host::Input::Install(engine());
    host::UISystem::Install(engine());
    host::SceneStack::Install(engine());
    RegisterNavigationScenes();
    auto& stack = host::SceneStack::Instance();
    for (Scenes s : {Scenes::HomeUI, Scenes::ResultUI, Scenes::LeaderBoardAvatar, Scenes::SongList,
                     Scenes::MainGame}) {
      if (!stack.IsRegistered(GetName(s))) stack.Register(GetName(s), host::SceneKind::Screen, {});
    }
    SceneManager::Instance()->Initialize();
    host::Localization::Instance().LoadCSV(
        "KEY,English\n253,No video is available right now.\n254,OK\n");
    std::string text = "header\n";
    text += Row(1, "Lullaby", "lullaby", 1, 0);
    text += Row(4, "Minuet in G", "minuet", 2, 20);
    text += Row(7, "Canon in D", "canon", 5, 50);
    auto table = std::make_shared<ConfigSongData>();
    std::string error;
    if (!table->AppendConfigFromData(text, &error)) ADD_FAILURE() << error;
    ConfigManager::Instance().configSongData = table;
    PlayerDataService::Instance().Init();
  }
  // The house network as the game sets it up: previews of locked songs, song cards.
  host::AdManager* StartAds() {
    host::AdManager* ads = host::AdManager::Get();
    previews = std::make_shared<SongPreviewSource>(7);
    previews->contentFolder = contentDir;
    auto source = previews;
    ads->previewSource = [source] { return source->Next(); };
    ads->cardSource = HouseServices::SongCard;
    ads->playPreviewAudio = [this](const std::shared_ptr<host::AudioClip>& clip) {
      playing = clip;
    };
    ads->stopPreviewAudio = [this] { playing.reset(); };
    Frames(1);  // the manager starts and loads
    return ads;
  }
  PlayerDataModel& record() { return *PlayerDataService::Instance().GetPlayerData(); }
  // Seconds of frames at the clock's step.
  void Seconds(double s) { Frames(static_cast<int>(std::lround(s * 60.0))); }
  bool MessageBoxOpen() { return host::SceneStack::Instance().IsOpen("MessageBoxPopup"); }
  // The ads, analytics and social providers as the game sets them.
  void WireHouse() {
    GameProviders& slots = SceneManager::Instance()->providers;
    slots.Set(&houseAds);
    slots.Set(&houseAnalytics);
    slots.Set(&houseSocial);
  }
  HouseAds houseAds;
  HouseAnalytics houseAnalytics;
  HouseSocial houseSocial;

  std::filesystem::path contentDir;
  std::shared_ptr<SongPreviewSource> previews;
  std::shared_ptr<host::AudioClip> playing;
};

}  // namespace ads_test
