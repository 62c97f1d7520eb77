// The game screen drawn offscreen at its moments: loading, a run, the continue offer, the pause
// menu and the lives pop-up. TILES_SCREENSHOT_DIR keeps the pictures for people to look at.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "game/ContinuePopUpController.hpp"
#include "game/PauseOverlay.hpp"
#include "gameplay/TessaroGameplayData.hpp"
#include "host/render/Renderer.hpp"
#include "host/scene/SceneStack.hpp"
#include "host/ui/Countdown.hpp"
#include "host/ui/UISystem.hpp"
#include "host/ui/Widget.hpp"
#include "menus/SceneManager.hpp"
#include "progression/LivesManager.hpp"
#include "tests/game/GameSceneFixture.hpp"

namespace game_test {
namespace {

constexpr int kW = 540;
constexpr int kH = 960;

class GameScreenPicturesTest : public GameSceneTest {
 protected:
  void SetUp() override {
    GameSceneTest::SetUp();
    ASSERT_EQ(host::Renderer::Instance().OpenOffscreen(kW, kH), "");
    host::Renderer::Instance().Install(engine());
    // The interface lays itself out before each drawing, as in the game (where the renderer is
    // there before the interface system).
    host::Renderer::Instance().AddPreDrawHook([] { host::UISystem::Instance().Layout(); });
    dir = dataDir;
    if (const char* keep = std::getenv("TILES_SCREENSHOT_DIR"); keep != nullptr && *keep != '\0') {
      dir = keep;
    }
  }
  // Saves the last drawn frame as `name` and reads its pixels back.
  void Picture(const std::string& name) {
    const auto png = dir / name;
    ASSERT_EQ(host::Renderer::Instance().SaveScreenshotNow(png), "");
    ASSERT_TRUE(std::filesystem::is_regular_file(png));
    px.assign(static_cast<std::size_t>(kW) * kH, 0);
    SDL_Renderer* r = host::Renderer::Instance().device()->renderer();
    ASSERT_EQ(SDL_RenderReadPixels(r, nullptr, SDL_PIXELFORMAT_ARGB8888, px.data(), kW * 4), 0);
  }
  Uint32 At(int x, int y) const { return px[static_cast<std::size_t>(y) * kW + x] & 0xFFFFFF; }
  static int Brightness(Uint32 c) { return ((c >> 16) & 0xFF) + ((c >> 8) & 0xFF) + (c & 0xFF); }

  std::filesystem::path dir;
  std::vector<Uint32> px;
};

TEST_F(GameScreenPicturesTest, LoadingRunOfferPauseAndLivesAreDrawnOverTheBoard) {
  // Loading: the frame the screen opens on, before the song is in.
  ASSERT_NE(OpenGame(), nullptr);
  ASSERT_EQ(scene->currentState, UIState::Downloading);
  // The screen fades in over its first frames; the song's audio is still being fetched then.
  RunUntil([this] { return scene->rootWidget()->GetAlpha() >= 1.0f; }, 1.0);
  ASSERT_EQ(scene->currentState, UIState::Downloading) << "loaded before the screen was in";
  Picture("game-loading.png");
  const Uint32 loading = At(5, 5);
  EXPECT_GT(loading & 0xFF, (loading >> 16) & 0xFF) << "the loading screen's blue";

  // A run two seconds in.
  ASSERT_NE(StartRun(), nullptr);
  AddPlayer(12);
  ASSERT_TRUE(RunUntil([] { return TessaroGameplayData::Instance().inGamePointPress >= 6; }, 30.0));
  Frames(1);
  Picture("game-run.png");
  const Uint32 run = At(5, 5);
  EXPECT_NE(run, loading) << "the board shows, not the loading screen";

  // The pause menu over the run.
  scene->PauseRun();
  Frames(2);
  Picture("game-pause.png");
  EXPECT_LT(Brightness(At(5, 5)), Brightness(run)) << "the run is shaded under the menu";
  EXPECT_LT(Brightness(At(5, 5)), Brightness(run) / 2 + 40);
  scene->ResumeRun();

  // The continue offer after the twelfth tile is let go.
  ASSERT_TRUE(RunUntil([this] { return gameOvers == 1; }, 60.0));
  Frames(30);
  ASSERT_TRUE(host::SceneStack::Instance().IsOpen("ContinuePopup"));
  Picture("game-continue.png");
  EXPECT_EQ(At(kW / 2, kH / 2 + 40), 0xF7F7FFu) << "the offer's card in the middle";

  // No life left: the lives pop-up, as a song-start point opens it.
  auto* offer =
      dynamic_cast<ContinuePopUpController*>(host::SceneStack::Instance().Find("ContinuePopup"));
  ASSERT_NE(offer, nullptr);
  offer->countdown->Stop();
  SceneManager::Instance()->CloseScene();
  Frames(30);
  record().Life(0);
  LivesManager::Instance()->SuggestRechargeLives();
  Frames(30);
  Picture("game-lives-popup.png");
  EXPECT_EQ(host::SceneStack::Instance().topScene(), "LivesPopup");
  EXPECT_EQ(At(kW / 2, kH / 2), 0xF7F7FFu) << "the lives card in the middle";
}

}  // namespace
}  // namespace game_test
