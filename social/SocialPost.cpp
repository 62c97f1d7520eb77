// Capture, pop-up and desktop save of a shared result.
#include "social/SocialPost.hpp"

#include <utility>

#include "host/ads/AdLayout.hpp"
#include "host/core/AtomicFile.hpp"
#include "host/core/GameObject.hpp"
#include "host/core/Log.hpp"
#include "host/render/Renderer.hpp"
#include "host/ui/Button.hpp"
#include "host/ui/Label.hpp"
#include "host/ui/Localization.hpp"
#include "host/ui/UISprite.hpp"
#include "menus/SceneManager.hpp"
#include "menus/Scenes.hpp"
#include "social/FacebookManager.hpp"
#include "social/ShareTexts.hpp"
#include "social/UserPicturesFolder.hpp"

// Takes a result from screenshot to saved file. ShareScreenshot asks the renderer for a frame,
// OnCaptured keeps the PNG in screenShot and opens the share pop-up, and then ShareProgress saves
// it or SendCancel drops the share. isProcessing is set for that whole span and blocks a second
// share, so each way out has to clear it. Build makes a complete share button, while AttachTo adds
// the indicator and bubble to a button that exists already.
SocialPost* SocialPost::Build(host::GameObject* parent) {
  using host::AdLayout;
  auto* holder = host::ui::Create<host::Widget>(parent, "SocialPost");
  holder->size = {420, 140};
  auto* post = holder->gameObject().AddComponent<SocialPost>();
  host::GameObject* p = &holder->gameObject();
  auto* icon = AdLayout::Face(p, "ShareIcon", {0, -30}, {200, 64}, {0.30f, 0.45f, 0.95f, 1}, 32);
  AdLayout::Text(&icon->gameObject(), "Label", "Share", {0, 0}, 26, {180, 44},
                 host::Color::White());
  AdLayout::ButtonOn(icon)->onClick.Add([post] { post->ShareScreenshot(); });
  post->shareIcon = &icon->gameObject();
  auto* waiting = AdLayout::Face(p, "Waiting", {0, -30}, {200, 64}, {0.55f, 0.57f, 0.62f, 1}, 32);
  AdLayout::Text(&waiting->gameObject(), "Label", "...", {0, 0}, 30, {180, 44},
                 host::Color::White());
  post->waitingObject = &waiting->gameObject();
  post->waitingObject->SetActive(false);
  auto* bubble = AdLayout::Face(p, "TextArea", {0, 45}, {420, 70}, {1, 1, 1, 0.95f}, 14);
  post->textAreaLabel = AdLayout::Text(&bubble->gameObject(), "Label", "", {0, 0}, 18, {400, 64},
                                       {0.15f, 0.15f, 0.2f, 1});
  post->textAreaScript = &bubble->gameObject();
  post->textAreaScript->SetActive(false);
  return post;
}

SocialPost* SocialPost::AttachTo(host::GameObject* shareButton) {
  using host::AdLayout;
  // The new objects are placed beside the button, so it must have a parent.
  if (shareButton == nullptr || shareButton->parent() == nullptr) return nullptr;
  host::GameObject* row = shareButton->parent();
  // Looks through the direct children of the row, so a repeated call returns the component made
  // the first time.
  for (host::GameObject* child : row->children()) {
    if (auto* post = child->GetComponent<SocialPost>()) return post;
  }
  // Beside the button and not under it: SetWaiting turns the button off just when the indicator
  // has to show.
  auto* holder = host::ui::Create<host::Widget>(row, "SocialPost");
  const host::Vec3 at = shareButton->localPosition;
  // The children are placed relative to this point. For a button at x = 120 the bubble's offset of
  // -120 brings it back to the row's x = 0, and a height of 80 puts it 90 above.
  holder->gameObject().localPosition = at;
  auto* post = holder->gameObject().AddComponent<SocialPost>();
  host::GameObject* p = &holder->gameObject();
  host::Vec2 size{150, 80};
  // The indicator takes the button's own size so that it covers the same place; 150 x 80 serves
  // when the button has no sprite.
  if (auto* face = shareButton->GetComponent<host::UISprite>()) size = face->size;
  auto* waiting = AdLayout::Face(p, "Waiting", {0, 0}, size, {0.55f, 0.57f, 0.62f, 1}, size.y / 2);
  AdLayout::Text(&waiting->gameObject(), "Label", "...", {0, 0}, 30, {size.x - 10, size.y - 10},
                 host::Color::White());
  post->waitingObject = &waiting->gameObject();
  post->waitingObject->SetActive(false);
  post->shareIcon = shareButton;
  // The bubble sits over the buttons, across the screen's middle.
  auto* bubble =
      AdLayout::Face(p, "TextArea", {-at.x, size.y / 2 + 50}, {500, 70}, {1, 1, 1, 0.96f}, 14);
  post->textAreaLabel = AdLayout::Text(&bubble->gameObject(), "Label", "", {0, 0}, 18, {480, 64},
                                       {0.15f, 0.15f, 0.2f, 1});
  post->textAreaScript = &bubble->gameObject();
  post->textAreaScript->SetActive(false);
  return post;
}

// Hides a bubble left from an earlier share; a share in progress is not ended.
void SocialPost::OnResultUIEnable() {
  if (textAreaScript != nullptr) textAreaScript->SetActive(false);
}

void SocialPost::ShowBubble(const std::string& text) {
  if (textAreaLabel != nullptr) textAreaLabel->SetText(text);
  if (textAreaScript != nullptr) textAreaScript->SetActive(true);
}

// Indicator and share button trade places: one is on while the other is off.
void SocialPost::SetWaiting(bool waiting) {
  if (waitingObject != nullptr) waitingObject->SetActive(waiting);
  if (shareIcon != nullptr) shareIcon->SetActive(!waiting);
}

void SocialPost::ShareScreenshot() {
  if (isProcessing) return;
  isTakingScreenshot = true;
  isProcessing = true;
  // HasInstance comes first, so Instance is not called without a renderer. The failure goes
  // through OnCaptured, which resets both flags.
  if (!host::Renderer::HasInstance() || !host::Renderer::Instance().IsOpen()) {
    OnCaptured({}, "nothing is drawn, so there is no picture to share");
    return;
  }
  // The frame is read once it is drawn, so the picture is what the player sees.
  host::Renderer::Instance().RequestFramePng(
      [this, alive = std::weak_ptr<bool>(alive_)](std::string png, const std::string& error) {
        // alive_ goes away with the component, so an expired pointer means `this` must not be
        // touched.
        if (!alive.expired()) OnCaptured(std::move(png), error);
      });
}

void SocialPost::OnCaptured(std::string png, const std::string& error) {
  isTakingScreenshot = false;
  // The indicator is not on yet, so clearing the flags is enough to allow another try.
  if (!error.empty() || png.empty()) {
    host::Log::Error("The result picture could not be taken: " + error);
    isProcessing = false;
    return;
  }
  screenShot = std::move(png);
  // Turned on only after the frame was read, which keeps the indicator and the text below out of
  // the picture.
  SetWaiting(true);
  ShowBubble(host::Localization::Instance().Get("resultscene_postingtoFB"));
  SceneManager::Instance()->OpenPopup(Scenes::ShareFacebookPopUp, screenShot);
}

void SocialPost::ShareProgress(const std::string& status) {
  // No network to post to: the desktop keeps the picture where the player's pictures go.
  std::string error;
  // Assigned on failure too, so the path of an earlier share does not linger.
  savedPicture = UserPicturesFolder::SavePicture(screenShot, &error);
  if (savedPicture) {
    host::Log::Info("Shared result saved to " + savedPicture->string());
    std::string saved = host::Localization::Instance().Get("share_saved");
    // In "Saved to {path}" the mark is found at 9, and its 6 characters give way to the path. A
    // text without the mark is shown unchanged.
    if (const auto at = saved.find("{path}"); at != std::string::npos) {
      saved.replace(at, 6, savedPicture->string());
    }
    ShowBubble(saved);
    // The comment goes beside the picture, as the post's text would.
    if (!status.empty()) {
      std::filesystem::path note = *savedPicture;
      // The note shares the picture's name: result.png gets result.txt.
      note.replace_extension(".txt");
      // A non-empty return is the reason for a failure. It is only a warning, since the picture
      // itself is already saved.
      if (const std::string why = host::WriteFileAtomic(note, status + "\n"); !why.empty()) {
        host::Log::Warning("The comment could not be saved: " + why);
      }
    }
  } else {
    host::Log::Error("The shared result could not be saved: " + error);
    ShowBubble(host::Localization::Instance().Get("resultscene_failedtopost"));
  }
  // Runs after success and failure alike; otherwise the share button would stay hidden and
  // blocked.
  EndProcess();
}

void SocialPost::SendCancel() {
  isTakingScreenshot = false;
  isProcessing = false;
  SetWaiting(false);
}

void SocialPost::ShareScreen(const std::string& status) {
  FacebookManager::Instance()->ShareFeedWithScreenShot(
      status, screenShot,
      [this](bool posted) {
        ShowBubble(host::Localization::Instance().Get(posted ? "resultscene_successfullyposted"
                                                             : "resultscene_failedtopost"));
        EndProcess();
      },
      1.0f);
}

// isTakingScreenshot needs no reset here, as OnCaptured cleared it before the pop-up opened.
void SocialPost::EndProcess() {
  SetWaiting(false);
  isProcessing = false;
}
