// Sharing a result: the screen captured as a 24-bit PNG, the pop-up with its picture and
// comment box, send and cancel passed on by message, the picture saved in the pictures folder
// with its path shown, and a second tap ignored while a share is in progress.
#include <SDL.h>
#include <gtest/gtest.h>

#include <any>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "host/core/AtomicFile.hpp"
#include "host/core/GameObject.hpp"
#include "host/input/Input.hpp"
#include "host/physics/Screen.hpp"
#include "host/render/Renderer.hpp"
#include "host/scene/SceneStack.hpp"
#include "host/ui/Button.hpp"
#include "host/ui/Label.hpp"
#include "host/ui/TextInput.hpp"
#include "host/ui/UISprite.hpp"
#include "host/ui/UISystem.hpp"
#include "menus/NavigationScenes.hpp"
#include "menus/SceneManager.hpp"
#include "social/ShareFacebookPopUp.hpp"
#include "social/SocialPost.hpp"
#include "tests/analytics/AnalyticsFile.hpp"
#include "tests/support/HostTest.hpp"
#include "util/MessageBus.hpp"

namespace {

constexpr int kW = 540;
constexpr int kH = 960;

// Stands in for the result screen: a coloured screen with the share component, passing the
// pop-up's messages on as the result screen does.
class ResultStandIn : public host::SceneController {
 public:
  // Set by the scene's builder before the scene is shown; OnShown and both handlers use it without
  // a check.
  SocialPost* post = nullptr;
  void OnShown() override {
    MessageBus::Instance()->Subscribe(MessageBusType::CompletedPostStatusShareFacebook, completed);
    MessageBus::Instance()->Subscribe(MessageBusType::CancelPostStatusShareFacebook, cancelled);
    post->OnResultUIEnable();
  }
  // Takes off the same two handlers that OnShown put on. They capture this scene, so they must not
  // stay subscribed once it is hidden.
  void OnHidden() override {
    MessageBus::Instance()->Unsubscribe(MessageBusType::CompletedPostStatusShareFacebook,
                                        completed);
    MessageBus::Instance()->Unsubscribe(MessageBusType::CancelPostStatusShareFacebook, cancelled);
  }
  MessageHandler completed = [this](const Message& m) {
    // The pointer form of any_cast gives null on another type instead of throwing, so a message
    // without a string is shared with an empty comment.
    const auto* text = std::any_cast<std::string>(&m.data);
    post->ShareProgress(text != nullptr ? *text : std::string());
  };
  MessageHandler cancelled = [this](const Message&) { post->SendCancel(); };
};

// Reads four bytes, most significant first, as PNG stores its numbers: 00 00 02 1C gives 540. The
// step through unsigned char stops a byte such as the C0 in 960 (00 00 03 C0) from being
// sign-extended and spoiling the higher bits. The caller must make sure that at + 3 lies inside
// the string.
std::uint32_t BigEndian(const std::string& s, std::size_t at) {
  return (static_cast<std::uint32_t>(static_cast<unsigned char>(s[at])) << 24) |
         (static_cast<std::uint32_t>(static_cast<unsigned char>(s[at + 1])) << 16) |
         (static_cast<std::uint32_t>(static_cast<unsigned char>(s[at + 2])) << 8) |
         static_cast<std::uint32_t>(static_cast<unsigned char>(s[at + 3]));
}

class SocialPostTest : public testing_support::HostTest {
 protected:
  void SetUp() override {
    HostTest::SetUp();
    // Only the path is set here and the folder is not made, which lets one test check that
    // cancelling creates nothing and another put a file in its place.
    pictures = dataDir / "Pictures";
    setenv("TILES_PICTURES_DIR", pictures.c_str(), 1);
    host::Screen::SetSize(kW, kH);
    ASSERT_EQ(host::Renderer::Instance().OpenOffscreen(kW, kH), "");
    host::Renderer::Instance().Install(engine());
    host::Input::Install(engine());
    host::UISystem::Install(engine());
    host::SceneStack::Install(engine());
    RegisterNavigationScenes();
    ShareFacebookPopUp::Register();
    // The builder captures the fixture, so opening the scene also fills the test's own post
    // pointer.
    host::SceneStack::Instance().Register(
        GetName(Scenes::ResultUI), host::SceneKind::Screen, [this](host::GameObject& root) {
          auto* screen = root.AddComponent<ResultStandIn>();
          auto* back = host::ui::Create<host::UISprite>(&root, "Back");
          back->AnchorStretch({0, 0}, {1, 1}, {0, 0}, {0, 0});
          // Orange has a red of about 242 and purple about 140, which is what lets the capture
          // test tell the top of the picture from its bottom by red alone.
          back->SetGradient({0.95f, 0.55f, 0.30f, 1}, {0.55f, 0.20f, 0.60f, 1});
          auto* score = host::ui::Create<host::Label>(&root, "Score");
          score->SetText("1234");
          score->fontSize = 120;
          score->size = {500, 160};
          score->gameObject().localPosition = {0, 200, 0};
          screen->post = SocialPost::Build(&root);
          screen->post->gameObject().localPosition = {0, -300, 0};
          post = screen->post;
          return screen;
        });
    SceneManager::Instance()->Initialize();
    SceneManager::Instance()->OpenScene(Scenes::ResultUI);
    Frames(2);
  }
  // The environment variable and the screen size belong to the process, not to the fixture, and
  // would otherwise carry over into later tests.
  void TearDown() override {
    unsetenv("TILES_PICTURES_DIR");
    host::Screen::Reset();
    HostTest::TearDown();
  }
  // The cast gives null if the scene found is of another type. Some tests use the result directly,
  // so they must step the frames that open the pop-up first.
  ShareFacebookPopUp* PopUp() {
    return dynamic_cast<ShareFacebookPopUp*>(
        host::SceneStack::Instance().Find(GetName(Scenes::ShareFacebookPopUp)));
  }
  bool PopUpOpen() { return host::SceneStack::Instance().IsOpen("ShareFacebookPopUp"); }
  // An unset or empty variable falls back to the test's own data folder.
  std::filesystem::path ShotDir() {
    const char* keep = std::getenv("TILES_SCREENSHOT_DIR");
    return keep != nullptr && *keep != '\0' ? std::filesystem::path(keep) : dataDir;
  }

  std::filesystem::path pictures;
  SocialPost* post = nullptr;
};

TEST_F(SocialPostTest, TheScreenIsCapturedAsAPngAndShownInThePopUp) {
  post->ShareScreenshot();
  EXPECT_TRUE(post->isTakingScreenshot) << "until the frame is drawn";
  EXPECT_TRUE(post->isProcessing);
  Frames(1);
  EXPECT_FALSE(post->isTakingScreenshot);
  // A PNG of the whole screen, 8-bit RGB without alpha.
  const std::string& png = post->screenShot;
  // 33 bytes are the 8 of the signature plus the IHDR chunk: 4 of length, 4 of type, 13 of data
  // and 4 of checksum. With that much present, the fixed offsets below are in range.
  ASSERT_GT(png.size(), 33u);
  EXPECT_EQ(png.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
  EXPECT_EQ(png.substr(12, 4), "IHDR");
  EXPECT_EQ(BigEndian(png, 16), static_cast<std::uint32_t>(kW));
  EXPECT_EQ(BigEndian(png, 20), static_cast<std::uint32_t>(kH));
  EXPECT_EQ(static_cast<int>(png[24]), 8);
  EXPECT_EQ(static_cast<int>(png[25]), 2) << "colour type RGB";
  // The waiting state and the pop-up with the picture at the screen's shape.
  EXPECT_TRUE(post->waitingObject->activeSelf());
  EXPECT_FALSE(post->shareIcon->activeSelf());
  EXPECT_TRUE(post->textAreaScript->activeSelf());
  Frames(1);
  ASSERT_TRUE(PopUpOpen());
  ShareFacebookPopUp* popup = PopUp();
  ASSERT_NE(popup, nullptr);
  ASSERT_NE(popup->uiScreenShot->style.image, nullptr);
  EXPECT_EQ(popup->uiScreenShot->style.image->width(), kW);
  EXPECT_NEAR(popup->uiScreenShot->size.x / popup->uiScreenShot->size.y, 540.0f / 960.0f, 0.01f);

  Frames(30);
  const auto file = ShotDir() / "share-popup.png";
  ASSERT_EQ(host::Renderer::Instance().SaveScreenshotNow(file), "");
  // The captured screen's orange top shows inside the pop-up's frame.
  std::vector<Uint32> px(static_cast<std::size_t>(kW) * kH);
  SDL_Renderer* r = host::Renderer::Instance().device()->renderer();
  ASSERT_EQ(SDL_RenderReadPixels(r, nullptr, SDL_PIXELFORMAT_ARGB8888, px.data(), kW * 4), 0);
  // Column 270 of row 150, which is 330 above the middle. The mask drops alpha, so the shift by 16
  // below leaves red alone.
  const Uint32 inside = px[static_cast<std::size_t>(kH / 2 - 330) * kW + kW / 2] & 0xFFFFFF;
  EXPECT_GT(inside >> 16, 0xC0u) << std::hex << inside;
}

TEST_F(SocialPostTest, ASecondTapWhileSharingDoesNothing) {
  post->ShareScreenshot();
  Frames(2);
  const std::string first = post->screenShot;
  post->ShareScreenshot();
  // An accepted tap raises this flag at once, so finding it down straight after the call shows the
  // tap was dropped.
  EXPECT_FALSE(post->isTakingScreenshot);
  Frames(2);
  EXPECT_EQ(post->screenShot, first);
  EXPECT_EQ(host::SceneStack::Instance().popupCount(), 1);
}

TEST_F(SocialPostTest, CancelRestoresTheShareButtonAndANewShareCanStart) {
  post->ShareScreenshot();
  Frames(2);
  ASSERT_TRUE(PopUpOpen());
  PopUp()->cancelButton->Click();
  Frames(30);
  EXPECT_FALSE(PopUpOpen());
  EXPECT_FALSE(post->isProcessing);
  EXPECT_TRUE(post->shareIcon->activeSelf());
  EXPECT_FALSE(post->waitingObject->activeSelf());
  EXPECT_FALSE(std::filesystem::exists(pictures)) << "nothing saved";
  post->ShareScreenshot();
  Frames(2);
  EXPECT_TRUE(PopUpOpen());
}

TEST_F(SocialPostTest, SendingSavesThePictureAndItsCommentAndShowsWhere) {
  post->ShareScreenshot();
  Frames(2);
  ASSERT_TRUE(PopUpOpen());
  PopUp()->inputComment->SetValue("My best run!");
  PopUp()->sendButton->Click();
  Frames(30);
  EXPECT_FALSE(PopUpOpen());
  ASSERT_TRUE(post->savedPicture);
  EXPECT_EQ(post->savedPicture->parent_path(), pictures / "Tiles");
  EXPECT_EQ(host::ReadWholeFile(*post->savedPicture), post->screenShot);
  // The comment is kept beside the picture under the same name with .txt, and ends in a newline
  // that the player did not type.
  std::filesystem::path note = *post->savedPicture;
  note.replace_extension(".txt");
  EXPECT_EQ(host::ReadWholeFile(note), "My best run!\n");
  EXPECT_EQ(post->textAreaLabel->text(), "Saved to " + post->savedPicture->string());
  EXPECT_TRUE(post->shareIcon->activeSelf()) << "done: the next share can start";
  // The click was reported.
  bool clicked = false;
  for (const auto& e : analytics_test::ReadEvents()) {
    clicked = clicked ||
              (e.name == "item Clicked" && analytics_test::Params(e) == "item=Post screenshot");
  }
  EXPECT_TRUE(clicked);
  // A second share of the same second keeps the first picture.
  const std::filesystem::path first = *post->savedPicture;
  post->ShareScreenshot();
  Frames(2);
  PopUp()->sendButton->Click();
  Frames(30);
  ASSERT_TRUE(post->savedPicture);
  EXPECT_NE(*post->savedPicture, first);
  EXPECT_TRUE(std::filesystem::exists(first));
}

TEST_F(SocialPostTest, APicturesFolderThatCannotBeMadeIsReportedNotFatal) {
  // A plain file now holds the name of the pictures folder, so the Tiles folder cannot be made
  // beneath it and the save has to fail.
  host::WriteFileAtomic(pictures, "a file where the folder should be");
  post->ShareScreenshot();
  Frames(2);
  PopUp()->sendButton->Click();
  Frames(30);
  EXPECT_FALSE(post->savedPicture);
  EXPECT_TRUE(log.Contains(host::LogLevel::Error, "could not be saved"));
  // The share must end on failure too, or later taps would be ignored as a share in progress.
  EXPECT_FALSE(post->isProcessing);
}

}  // namespace
