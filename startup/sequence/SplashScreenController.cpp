// The splash screen's layout, its fades and the end of the start-up.
#include "startup/sequence/SplashScreenController.hpp"

#include <charconv>
#include <cmath>
#include <string>

#include "gameplay/TessaroGameplayData.hpp"
#include "host/core/Engine.hpp"
#include "host/core/GameObject.hpp"
#include "host/core/Log.hpp"
#include "host/core/Settings.hpp"
#include "host/scene/SceneStack.hpp"
#include "host/ui/Button.hpp"
#include "host/ui/Label.hpp"
#include "host/ui/Localization.hpp"
#include "host/ui/UISprite.hpp"
#include "host/ui/UITween.hpp"
#include "host/ui/UiKit.hpp"
#include "menus/SceneManager.hpp"
#include "online/GlobalService.hpp"
#include "player/DateTimeTicks.hpp"
#include "player/GameConsts.hpp"
#include "progression/LivesManager.hpp"
#include "startup/ConfigManager.hpp"
#include "startup/sequence/GameInitializer.hpp"

namespace {

using host::Color;
using host::GameObject;
using host::Label;
using host::UISprite;
using host::ui::Create;

constexpr Color kTile{0.07f, 0.08f, 0.12f, 1.0f};
// Shared by the lit logo tile, the four loading keys and the face of the retry button, so a change
// here recolours all three.
constexpr Color kLit{0.30f, 0.66f, 0.98f, 1.0f};
// The key of the retry button's caption.
constexpr std::string_view kRetryKey = "130";

UISprite* Rounded(GameObject* parent, const char* name, host::Vec2 pos, host::Vec2 size,
                  Color colour, float radius) {
  UISprite* s = host::UiKit::Rounded(parent, name, pos, size, colour, radius);
  s->raycastTarget = false;  // the splash takes no taps but the retry button's
  return s;
}

// Labels start in the kit's ink colour; a caller that needs another sets `color` afterwards, as
// the retry caption does with white.
Label* Text(GameObject* parent, const char* name, host::Vec2 pos, float size, host::Vec2 box) {
  return Label::Make(parent, name, pos, size, box, host::UiKit::kInk);
}

// Fades a widget in from nothing, or out and then hides it.
host::TweenHandle FadeIn(host::Widget* widget, float seconds) {
  // Alpha restarts from zero on each call, so fading in a widget that is already visible begins
  // again from nothing.
  widget->gameObject().SetActive(true);
  widget->SetAlpha(0.0f);
  return host::UITween::Alpha(widget, 1.0f, seconds);
}
// The object stays active for the whole fade and is switched off only in the completion callback,
// so activeSelf() reads true until the fade has ended.
host::TweenHandle FadeOut(host::Widget* widget, float seconds) {
  GameObject* object = &widget->gameObject();
  return host::UITween::Alpha(widget, 0.0f, seconds).OnComplete([object] {
    object->SetActive(false);
  });
}

}  // namespace

host::SceneController* SplashScreenController::Build(GameObject& root) {
  auto* c = root.AddComponent<SplashScreenController>();
  c->clock = [] { return DateTimeTicks::LocalNow(); };
  auto* bg = Create<UISprite>(&root, "Background");
  bg->AnchorStretch({0, 0}, {1, 1}, {0, 0}, {0, 0});
  bg->SetGradient({0.12f, 0.16f, 0.30f, 1}, {0.03f, 0.04f, 0.09f, 1});
  bg->raycastTarget = false;

  // Fixed 540x960 design area centred on the screen; the logo, message, loading keys and retry
  // button are placed relative to it.
  auto* page = Create<host::Widget>(&root, "Page");
  page->size = {540, 960};
  page->AnchorPoint({0.5f, 0.5f}, {0, 0});
  GameObject* p = &page->gameObject();

  // The logo: four columns of tiles, one of them lit, over the game's name.
  auto* logo = Create<host::Widget>(p, "Logo");
  logo->size = {360, 360};
  logo->gameObject().localPosition = {0, 170, 0};
  GameObject* l = &logo->gameObject();
  Rounded(l, "Board", {0, 40}, {336, 260}, {1, 1, 1, 0.10f}, 24);
  const float rows[4] = {80, -10, 120, 30};
  for (int i = 0; i < 4; ++i) {
    // Column centres fall at -120, -40, 40 and 120; with tiles 66 wide that leaves 14 units
    // between neighbours. The lit one, i == 2, stands at x = 40.
    const float x = -120.0f + 80.0f * static_cast<float>(i);
    Rounded(l, "Tile", {x, rows[i]}, {66, 130}, i == 2 ? kLit : kTile, 10);
  }
  auto* title = Text(l, "Title", {0, -140}, 72, {360, 90});
  title->SetText("Tiles");
  title->wrap = false;
  c->logo = logo;
  logo->SetAlpha(0.0f);
  // This handle first holds the fade-in and later the fade-out, which lets EnterGame stop
  // whichever logo fade is running.
  c->logoFadeOutTween = host::UITween::Alpha(logo, 1.0f, c->durationFadeIn);

  // The loading animation: four small keys lighting up in turn.
  auto* loading = Create<host::Widget>(p, "Loading");
  loading->size = {200, 40};
  loading->gameObject().localPosition = {0, -170, 0};
  c->loadingAnimation = &loading->gameObject();
  std::vector<UISprite*> keys;
  for (int i = 0; i < 4; ++i) {
    keys.push_back(Rounded(&loading->gameObject(), "Key",
                           {-66.0f + 44.0f * static_cast<float>(i), 0}, {30, 30}, kLit, 8));
  }
  // The phase runs from 0 to 4 in 1.2 seconds, and key i is brightest at i + 0.5. At phase 0.5 key
  // 0 has alpha 1 and the others 0.25; at phase 1.0 keys 0 and 1 are both half-way, 0.25 + 0.75 *
  // 0.5 = 0.625. The loop has no end of its own and holds raw key pointers, so it is linked to the
  // loading object that owns the keys.
  host::Tweens()
      .FloatFromTo(0.0f, 4.0f, 1.2f,
                   [keys](float phase) {
                     for (std::size_t i = 0; i < keys.size(); ++i) {
                       const float d = std::fabs(phase - static_cast<float>(i) - 0.5f);
                       keys[i]->SetAlpha(0.25f + 0.75f * std::fmax(0.0f, 1.0f - d));
                     }
                   })
      .SetEase(host::Ease::Linear)
      .SetLoops(-1)
      .SetLink(&loading->gameObject());

  c->lbMessage = Text(p, "Message", {0, -120}, 26, {470, 120});
  c->lbMessage->wrap = true;

  // Made with Create rather than Rounded, because Rounded turns raycastTarget off and the button
  // needs its taps.
  auto* retryFace = Create<UISprite>(p, "Retry");
  retryFace->size = {240, 72};
  // A radius of 36 is half the height of 72, which gives the button fully round ends.
  retryFace->SetRounded(kLit, 36);
  retryFace->gameObject().localPosition = {0, -250, 0};
  auto* caption = Text(&retryFace->gameObject(), "Label", {0, 0}, 30, {220, 60});
  caption->SetKey(kRetryKey);
  caption->wrap = false;
  caption->color = Color::White();
  c->retryButton = retryFace->gameObject().AddComponent<host::Button>();
  // The initializer is attached further down, after this handler is registered, so the pointer is
  // looked up at each tap and tested for null.
  c->retryButton->onClick.Add([c] {
    if (c->initializer != nullptr) c->initializer->RetryLastInitialization();
  });

  c->initializer = root.AddComponent<GameInitializer>();
  c->initializer->splashScreen = c;
  // Runs last because it dereferences the message, the button and the loading object, which must
  // all have been built by now.
  c->Initialize();
  return c;
}

void SplashScreenController::Register() {
  auto& stack = host::SceneStack::Instance();
  const std::string name = GetName(Scenes::SplashScreen);
  if (stack.IsRegistered(name)) return;
  stack.Register(name, host::SceneKind::Screen, SplashScreenController::Build);
}

// Sets the starting look: only the background and the logo are visible until the start-up asks for
// more. The objects are switched off directly, without a fade.
void SplashScreenController::Initialize() {
  lbMessage->gameObject().SetActive(false);
  retryButton->gameObject().SetActive(false);
  loadingAnimation->SetActive(false);
}

void SplashScreenController::ShowLoading() {
  loadingAnimation->SetActive(true);
}

// The message takes the place of the loading animation. The earlier fade is killed first, since a
// fade-out still under way would switch the label off again when it completed.
void SplashScreenController::ShowMessage(std::string_view text) {
  lbMessage->SetText(text);
  messageFade_.Kill();
  messageFade_ = FadeIn(lbMessage, durationFadeIn);
  loadingAnimation->SetActive(false);
}

// Does nothing to a label that is already hidden. The loading animation is not brought back here;
// HideRetryButton or ShowLoading does that.
void SplashScreenController::HideMessage() {
  messageFade_.Kill();
  if (!lbMessage->gameObject().activeSelf()) return;
  messageFade_ = FadeOut(lbMessage, durationFadeOut);
}

void SplashScreenController::ShowRetryButton() {
  retryFade_.Kill();
  // HideRetryButton leaves the button non-interactable, so it has to be enabled again each time it
  // is shown.
  retryButton->interactable = true;
  retryFade_ = FadeIn(retryButton->gameObject().GetComponent<host::Widget>(), durationFadeIn);
  loadingAnimation->SetActive(false);
}

void SplashScreenController::HideRetryButton() {
  retryFade_.Kill();
  // A second tap while it fades out must not start the step again.
  retryButton->interactable = false;
  if (retryButton->gameObject().activeSelf()) {
    retryFade_ = FadeOut(retryButton->gameObject().GetComponent<host::Widget>(), durationFadeOut);
  }
  // Runs even when the button was not visible, so the call always ends with the loading animation
  // on.
  ShowLoading();
}

// Still true while the message fades out, because the label is deactivated only at the end of the
// fade.
bool SplashScreenController::messageShown() const {
  return lbMessage->gameObject().activeSelf();
}
// Turns false as soon as HideRetryButton is called, though the button is still fading, because
// interactable is cleared at once.
bool SplashScreenController::retryShown() const {
  return retryButton->gameObject().activeSelf() && retryButton->interactable;
}
bool SplashScreenController::loadingShown() const {
  return loadingAnimation->activeSelf();
}

// Leaves the splash: the logo fades out, and SplashScreenFinished runs from the completion
// callback, so the next scene opens only after the fade. A start-up quicker than the 0.5 second
// fade-in would otherwise have two tweens writing the logo's alpha, hence the Kill.
void SplashScreenController::EnterGame() {
  logoFadeOutTween.Kill();
  loadingAnimation->SetActive(false);
  const double from = host::Engine::Get().clock().realtimeSinceStartup();
  logoFadeOutTween = host::UITween::Alpha(logo, 0.0f, durationFadeOut).OnComplete([this, from] {
    fadeSeconds = host::Engine::Get().clock().realtimeSinceStartup() - from;
    SplashScreenFinished();
  });
}

void SplashScreenController::SplashScreenFinished() {
  // The end of the start-up runs once; a later call would otherwise open the scene and fire
  // onEntered again.
  if (entered) return;
  CheckSession();
  SceneManager* scenes = SceneManager::Instance();
  scenes->LoadMenuFirst();
  Scenes target = Scenes::HomeUI;
  // A missing value reads as -1 and marks a first start: the choice is stored and onboarding
  // opens. Later starts read 1 and go to the home screen.
  if (host::Settings::GetInt(GameConsts::ABOnboading, -1) == -1) {
    host::Settings::SetString(GameConsts::ABOnboadingType, "B");
    host::Settings::SetInt(GameConsts::ABOnboading, 1);
    host::Settings::Save();
    SceneManager::Instance()->providers.analytics().LogABOnBoarding("ab_onboarding_new");
    target = Scenes::OnBoarding;
  }
  // Also stores the session time that CheckSession may have set, which it does not save itself.
  host::Settings::Save();
  // Both fields are set before the scene opens and onEntered fires, so listeners already see the
  // final state.
  entered = true;
  enteredScene = target;
  host::Log::Info("Start-up finished; opening " + GetName(target));
  scenes->OpenScene(target);
  onEntered.Invoke(target);
}

// Counts a game opening when enough time has passed since the last counted one. The stored time
// moves only when an opening is counted, so frequent short starts do not keep pushing the limit
// back.
void SplashScreenController::CheckSession() {
  const std::int64_t now = DateTimeTicks::Seconds(clock ? clock() : DateTimeTicks::LocalNow());
  const std::string stored = host::Settings::GetString(kSessionTimeKey, "0");
  std::int64_t last = 0;
  const auto [end, ec] = std::from_chars(stored.data(), stored.data() + stored.size(), last);
  // The whole text must be a number. An empty text, "12x" or an overflowing value becomes 0, which
  // is treated like a first start and counted.
  if (ec != std::errc() || end != stored.data() + stored.size()) last = 0;
  auto count = [now] {
    host::Settings::SetString(kSessionTimeKey, std::to_string(now));
    SceneManager::Instance()->providers.analytics().LogGameOpened();
  };
  if (last <= 0) {
    count();
    return;
  }
  const std::int64_t minutes = ConfigManager::Instance().configs.sessionTime;
  // The configured time is in minutes and the stamps in seconds. With 30 minutes and a last stamp
  // of 1000, a start at 2799 is not counted and one at 2800 is.
  if (now - last >= minutes * 60) count();
}

// Returns without opening anything when the catalogue has no first song or no song can be played
// now. Mode and song are set before the game scene is opened.
void SplashScreenController::ShowTutorial() {
  auto song = ConfigManager::Instance().FirstSong();
  if (!song) return;
  if (!LivesManager::Instance()->CanPlaySong()) {
    host::Log::Error("ShowTutorial Can't Play Song");
    return;
  }
  TessaroGameplayData::Instance().btnFunc = BtnFunc::Tutorial;
  TessaroGameplayData::Instance().gameMode = GameMode::TUTORIAL;
  GlobalService::Instance()->SetCurrentSongPlay(song);
  SceneManager::Instance()->OpenScene(Scenes::MainGame);
}
