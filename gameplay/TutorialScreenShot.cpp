// The tutorial prompt overlay.
#include "gameplay/TutorialScreenShot.hpp"

#include "analytics/AnalyticsHelper.hpp"
#include "gameplay/DepthMaskController.hpp"
#include "gameplay/TessaroGameplayData.hpp"
#include "host/core/Engine.hpp"
#include "host/core/Log.hpp"
#include "host/core/Settings.hpp"
#include "host/render/Drawable.hpp"
#include "host/scene/SceneStack.hpp"
#include "host/ui/Button.hpp"
#include "host/ui/Label.hpp"
#include "host/ui/UISprite.hpp"
#include "host/ui/UITween.hpp"
#include "host/ui/UiKit.hpp"
#include "menus/SceneManager.hpp"
#include "menus/Scenes.hpp"
#include "player/GameConsts.hpp"
#include "util/MessageBus.hpp"

namespace {

using host::ui::Create;

// Between the screens (0) and the pop-ups (200): over the game, under any message box.
constexpr int kOverlayOrder = 150;
constexpr host::Color kInk = host::UiKit::kInk;
constexpr host::Color kAccept = host::UiKit::kAccent;
constexpr host::Color kDecline{0.45f, 0.47f, 0.55f, 1.0f};

}  // namespace

// Takes the overlay away when the board it belongs to goes (the overlay lives on the interface
// root, which outlives screens). Each side forgets the other when it goes first.
struct TutorialScreenShot::OverlayLink : host::Component {
  // Null means the prompt has already gone, and OnDestroy below then has nothing to do.
  TutorialScreenShot* prompt = nullptr;
  void OnDestroy() override {
    if (prompt == nullptr) return;
    // The prompt drops its pointer to this component before the overlay is destroyed, so its own
    // OnDestroy does not write back into a link that is on its way out.
    prompt->link_ = nullptr;
    host::GameObject* overlay = prompt->overlay_;
    prompt = nullptr;
    // The overlay may already be on its way out by another route; the check keeps it from being
    // destroyed a second time.
    if (overlay != nullptr && !overlay->IsDestroying()) overlay->world().Destroy(overlay);
  }
};

// Runs when the overlay goes before the board. The link stays behind on the board's object, so its
// pointer is cleared here; otherwise the board's end would reach through it to a prompt that no
// longer exists.
void TutorialScreenShot::OnDestroy() {
  if (link_ != nullptr) link_->prompt = nullptr;
  link_ = nullptr;
}

namespace {

host::Label* Text(host::GameObject* parent, const char* name, const char* key, float y,
                  float fontSize, host::Vec2 box) {
  host::Label* label = host::UiKit::Key(parent, name, key, {0.0f, y}, fontSize, box, kInk);
  label->wrap = true;
  return label;
}

host::Button* Pill(host::GameObject* parent, const char* name, const char* key, host::Color colour,
                   float y) {
  return host::UiKit::Pill(parent, name, key, {0.0f, y}, {300, 70}, colour, true, nullptr, 28.0f);
}

}  // namespace

// The prompt is a component of the overlay itself, while only the link sits on `owner`. The
// returned pointer is therefore good only as long as the overlay: once `owner` goes, the link
// destroys the overlay and the prompt with it.
TutorialScreenShot* TutorialScreenShot::Build(host::GameObject& owner,
                                              DepthMaskController* spotlight) {
  host::GameObject* parent = host::SceneStack::Instance().uiRoot();
  auto* rootWidget = Create<host::Widget>(parent, "TutorialScreenShot");
  rootWidget->AnchorStretch({0, 0}, {1, 1}, {0, 0}, {0, 0});
  host::GameObject& root = rootWidget->gameObject();
  root.AddComponent<host::Canvas>()->sortingOrder = kOverlayOrder;
  auto* shade = Create<host::UISprite>(&root, "Shade");
  shade->AnchorStretch({0, 0}, {1, 1}, {0, 0}, {0, 0});
  shade->SetGradient({0.10f, 0.06f, 0.24f, 0.94f}, {0.02f, 0.03f, 0.10f, 0.96f});
  shade->raycastTarget = true;  // the board below takes no touches through it

  auto* c = root.AddComponent<TutorialScreenShot>();
  c->overlay_ = &root;
  c->depthmaskControler = spotlight;

  // The logo: four keys, one of them dark, as on the board.
  auto* logo = Create<host::Widget>(&root, "Logo");
  logo->size = {240, 150};
  logo->gameObject().localPosition = {0.0f, 250.0f, 0.0f};
  // Keys are 54 wide and 60 apart, at x = -90, -30, 30 and 90, which leaves gaps of 6; the dark
  // one, i = 2, is at x = 30.
  for (int i = 0; i < 4; ++i) {
    auto* key = Create<host::UISprite>(&logo->gameObject(), "Key");
    key->size = {54, 150};
    key->SetRounded(i == 2 ? host::Color{0.08f, 0.08f, 0.12f, 1.0f} : kInk, 8.0f);
    key->gameObject().localPosition = {-90.0f + 60.0f * static_cast<float>(i), 0.0f, 0.0f};
  }
  c->logo = logo;
  c->lblHello = Text(&root, "Hello", "620", 110.0f, 44.0f, {480, 70});
  c->lblcotans = Text(&root, "Question", "621", 20.0f, 28.0f, {460, 110});
  auto* group = Create<host::Widget>(&root, "Buttons");
  group->size = {320, 200};
  group->gameObject().localPosition = {0.0f, -170.0f, 0.0f};
  c->groupBtn = group;
  // The pills are 70 high and 95 apart (45 to -50), which leaves 25 between them.
  c->acceptButton = Pill(&group->gameObject(), "ShowMe", "622", kAccept, 45.0f);
  c->declineButton = Pill(&group->gameObject(), "NoThanks", "623", kDecline, -50.0f);
  // Capturing the bare pointer holds because the buttons sit under the same overlay object that
  // carries `c`.
  c->acceptButton->onClick.Add([c] { c->CloseTutorial(); });
  c->declineButton->onClick.Add([c] { c->CancelTutorial(); });

  c->link_ = owner.AddComponent<OverlayLink>();
  c->link_->prompt = c;
  root.SetActive(false);
  return c;
}

void TutorialScreenShot::Start() {
  // The menu is loaded under the game, so that it is there when the tutorial ends.
  if (host::SceneStack::Instance().IsRegistered(GetName(Scenes::MainMenu))) {
    // Asked for only when the menu scene is registered, so the prompt also works where there is no
    // menu.
    SceneManager::Instance()->LoadMenu();
  }
}

bool TutorialScreenShot::IsShowing() const {
  return overlay_ != nullptr && overlay_->activeSelf();
}

// Can be called again while the prompt is up: the running fades are dropped and the sequence
// starts over from transparent parts. The shade is not among those parts, so it covers the board
// at once.
void TutorialScreenShot::Show() {
  if (overlay_ == nullptr) return;
  host::Tweens().KillLinked(overlay_);
  for (host::Widget* part : {static_cast<host::Widget*>(lblHello),
                             static_cast<host::Widget*>(lblcotans), groupBtn, logo}) {
    if (part != nullptr) part->alpha = 0.0f;
  }
  overlay_->SetActive(true);
  if (logo != nullptr) {
    // With timetmp at 2, the logo is in at 0.5 s, the greeting at 2 s, the question at 4 s and the
    // buttons at 6 s.
    logoFadeInTween = host::UITween::Alpha(logo, 1.0f, 0.5f).SetLink(overlay_).OnComplete([this] {
      EffectOnBackGroundFinish();
    });
  } else {
    EffectOnBackGroundFinish();
  }
}

void TutorialScreenShot::Hide() {
  if (overlay_ == nullptr) return;
  // Every fade is linked to the overlay, so this one call reaches whichever step of the sequence
  // is running.
  host::Tweens().KillLinked(overlay_);
  overlay_->SetActive(false);
}

// A missing widget runs `then` at once instead of ending the chain, so the later parts still
// appear. An empty `then` is allowed and marks the last step.
void TutorialScreenShot::FadeIn(host::Widget* widget, float seconds, std::function<void()> then) {
  if (widget == nullptr) {
    if (then) then();
    return;
  }
  auto tween = host::UITween::Alpha(widget, 1.0f, seconds).SetLink(overlay_);
  if (then) tween.OnComplete(std::move(then));
}

void TutorialScreenShot::EffectOnBackGroundFinish() {
  EffectHello();
}

void TutorialScreenShot::EffectHello() {
  // Each step starts from the completion of the one before. The first is half a second shorter,
  // making up for the logo's 0.5 s, so timetmp has to stay above 0.5.
  FadeIn(lblHello, timetmp - 0.5f, [this] {
    FadeIn(lblcotans, timetmp, [this] {
      FadeIn(groupBtn, timetmp, [this] {
        for (host::Button* button : {acceptButton, declineButton}) {
          if (button == nullptr) continue;
          if (auto* face = button->gameObject().GetComponent<host::UISprite>()) {
            face->color.a = 1.0f;
          }
        }
      });
    });
  });
}

void TutorialScreenShot::CloseTutorial() {
  host::Log::Info("Tutorial accepted");
  AnalyticsHelper::Instance()->LogTutorialYes();
  SceneManager::Instance()->providers.navigation().MainMenuAnimationTrigger(triggerHideAll);
  // Hidden before the callback, so the board starts its part with the overlay already gone.
  Hide();
  if (onShowMeStartGame) onShowMeStartGame();
}

void TutorialScreenShot::CancelTutorial() {
  host::Log::Info("Tutorial declined");
  AnalyticsHelper::Instance()->LogTutorialNo();
  // Written on declining only; accepting leaves this setting untouched.
  host::Settings::SetInt(GameConsts::playerPrefsTutorial, 1);
  host::Settings::Save();
  TessaroGameplayData& data = TessaroGameplayData::Instance();
  // The asked-for mode and the running mode are reset as a pair, since each BtnFunc stands for the
  // GameMode of the same number.
  data.btnFunc = BtnFunc::Normal;
  data.gameMode = GameMode::NORMAL;
  Hide();
  // Sent last, when the modes are reset and the overlay is hidden. The std::any holds a Scenes
  // value, so a receiver has to cast to exactly that type.
  MessageBus::AnnouceHighPriorityMessage(
      Message(MessageBusType::OpenSceneRequest, std::any(Scenes::HomeUI)));
}
