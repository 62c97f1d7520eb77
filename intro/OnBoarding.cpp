// The welcome screen.
#include "intro/OnBoarding.hpp"

#include "analytics/AnalyticsHelper.hpp"
#include "host/core/Engine.hpp"
#include "host/core/GameObject.hpp"
#include "host/core/Log.hpp"
#include "host/core/Settings.hpp"
#include "host/ui/Button.hpp"
#include "host/ui/Label.hpp"
#include "host/ui/UISprite.hpp"
#include "host/ui/UITween.hpp"
#include "host/ui/UiKit.hpp"
#include "intro/IntroSong.hpp"
#include "menus/SceneManager.hpp"
#include "menus/Scenes.hpp"
#include "player/GameConsts.hpp"
#include "startup/ConfigSongDataItem.hpp"

namespace {

using host::ui::Create;

// Builds the welcome screen, fades it in and starts a tutorial run of the first catalogue song.
// Build creates the objects and leaves pointers to the animated ones on the controller. OnShown
// then looks up the song, shows its name and starts the animation, and the play button calls
// PlaySong with that same song. The tweens are linked to the controller's object, so they can be
// stopped together.
constexpr host::Color kInk = host::UiKit::kInk;
constexpr host::Color kAccent = host::UiKit::kAccent;

host::Label* Text(host::GameObject* parent, const char* name, float y, float fontSize,
                  host::Vec2 box) {
  host::Label* label = host::UiKit::Text(parent, name, "", {0.0f, y}, fontSize, box, kInk);
  // UiKit::Text turns wrapping off, so it goes back on here; the text itself is left empty for the
  // caller to fill.
  label->wrap = true;
  return label;
}

}  // namespace

host::SceneController* OnBoarding::Build(host::GameObject& root) {
  auto* c = root.AddComponent<OnBoarding>();
  auto* sky = Create<host::UISprite>(&root, "Backdrop");
  sky->AnchorStretch({0, 0}, {1, 1}, {0, 0}, {0, 0});
  sky->SetGradient({0.20f, 0.12f, 0.38f, 1.0f}, {0.03f, 0.06f, 0.16f, 1.0f});

  // Falling keys behind everything: the board the player is about to meet.
  auto* decor = Create<host::Widget>(&root, "Decor");
  // This plain widget draws nothing itself; it groups the keys so that one alpha and one scale
  // animate all four.
  decor->size = {540, 960};
  for (int i = 0; i < 4; ++i) {
    auto* key = Create<host::UISprite>(&decor->gameObject(), "Key");
    key->size = {110, 200};
    key->SetRounded({0.05f, 0.05f, 0.09f, 0.55f}, 12.0f);
    // The centres run -202, -67, 68, 203 across and 340, 150, -40, 340 up. With keys 110 wide, a
    // step of 135 leaves gaps of 25.
    key->gameObject().localPosition = {-202.0f + 135.0f * static_cast<float>(i),
                                       340.0f - 190.0f * static_cast<float>(i % 3), 0.0f};
  }
  c->decor = decor;

  c->hello = Text(&root, "Hello", 300.0f, 60.0f, {480, 90});
  c->hello->SetKey("620");

  auto* welcome = Create<host::Widget>(&root, "Welcome");
  welcome->size = {480, 300};
  welcome->gameObject().localPosition = {0.0f, 60.0f, 0.0f};
  Text(&welcome->gameObject(), "Title", 90.0f, 40.0f, {460, 60})->SetKey("624");
  // Hung on Welcome, so the card and its labels fade in with the title.
  auto* card = Create<host::UISprite>(&welcome->gameObject(), "SongCard");
  card->size = {420, 150};
  card->SetRounded({1.0f, 1.0f, 1.0f, 0.12f}, 20.0f);
  card->gameObject().localPosition = {0.0f, -40.0f, 0.0f};
  auto* caption = Text(&card->gameObject(), "Caption", 38.0f, 22.0f, {400, 36});
  caption->SetKey("625");
  caption->color = {0.75f, 0.82f, 1.0f, 1.0f};
  c->lbNameSong = Text(&card->gameObject(), "SongName", -18.0f, 36.0f, {400, 60});
  c->welcome = welcome;

  auto* play = Create<host::UISprite>(&root, "Play");
  play->size = {300, 84};
  play->SetRounded(kAccent, 42.0f);
  play->gameObject().localPosition = {0.0f, -240.0f, 0.0f};
  auto* playLabel = Text(&play->gameObject(), "Label", 0.0f, 34.0f, {290, 76});
  playLabel->SetKey("255");
  // Undoes the wrapping that Text turned on, keeping the caption on one line.
  playLabel->wrap = false;
  playLabel->color = host::Color::White();
  c->playButton = play->gameObject().AddComponent<host::Button>();
  c->playButton->onClick.Add([c] { c->PlaySong(); });
  c->playCard = play;
  return c;
}

void OnBoarding::OnShown() {
  host::Log::Info("Onboarding step: Welcome Scene");
  AnalyticsHelper::Instance()->LogOnBoarding("Welcome Scene");
  m = intro::FirstCatalogueSong();
  // Without a song the name is blank, and PlaySong looks the song up again.
  if (lbNameSong != nullptr) lbNameSong->SetText(m ? m->songName : std::string());
  StartWelcomeAnimation();
}

void OnBoarding::StartWelcomeAnimation() {
  host::GameObject& self = gameObject();
  // Stops tweens left from an earlier run first; otherwise they would keep writing over the
  // starting values set below.
  host::Tweens().KillLinked(&self);
  if (hello != nullptr) {
    host::GameObject& h = hello->gameObject();
    hello->alpha = 0.0f;
    h.localScale = {0.6f, 0.6f, 1.0f};
    // Starts 80 units below the resting place. The move ends at y 300, the height Build gave the
    // label, so change both together.
    h.localPosition.y = 220.0f;
    helloAlpha = host::UITween::Alpha(hello, 1.0f, 0.6f).SetLink(&self);
    helloScale = host::Tweens()
                     .Scale(&h, {1.0f, 1.0f, 1.0f}, 0.6f)
                     .SetEase(host::Ease::OutBack)
                     .SetLink(&self);
    helloPos = host::Tweens().LocalMove(&h, {0.0f, 300.0f, 0.0f}, 0.6f).SetLink(&self);
  }
  if (welcome != nullptr) {
    welcome->alpha = 0.0f;
    wcAlpha = host::UITween::Alpha(welcome, 1.0f, 0.5f).SetDelay(0.5f).SetLink(&self);
    wellcomeAnm = wcAlpha;
  }
  if (playCard != nullptr) {
    playCard->alpha = 0.0f;
    // The parts come in turn: the greeting from 0 to 0.6 seconds, the welcome block from 0.5 to
    // 1.0, the play button from 1.0 to 1.5.
    pcAlpha = host::UITween::Alpha(playCard, 1.0f, 0.5f).SetDelay(1.0f).SetLink(&self);
  }
  if (decor != nullptr) {
    decor->alpha = 0.0f;
    decor->gameObject().localScale = {1.2f, 1.2f, 1.0f};
    decorAlpha = host::UITween::Alpha(decor, 1.0f, 1.0f).SetLink(&self);
    decorScale =
        host::Tweens().Scale(&decor->gameObject(), {1.0f, 1.0f, 1.0f}, 1.0f).SetLink(&self);
  }
}

void OnBoarding::PlaySong() {
  if (!canPlay) return;
  if (!m) m = intro::FirstCatalogueSong();
  if (!intro::AskForTutorialRun(m)) return;  // no song: the welcome screen stays, logged
  // Cleared only once the run is accepted, so a press without a song can be tried again, while a
  // second press after success does nothing.
  canPlay = false;
  host::Log::Info("Onboarding step: Play Song");
  AnalyticsHelper::Instance()->LogOnBoarding("Play Song");
  host::Settings::SetInt(GameConsts::Onboading, 1);
  // Saved before the game scene opens, so the flag does not depend on how the run ends.
  host::Settings::Save();
  SceneManager::Instance()->OpenScene(Scenes::MainGame);
}
