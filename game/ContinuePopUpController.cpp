// The continue offer: layout, the price and message rules, the countdown and the payment.
#include "game/ContinuePopUpController.hpp"

#include <string>

#include "analytics/AnalyticsHelper.hpp"
#include "game/GameTexts.hpp"
#include "game/MainGameSceneController.hpp"
#include "gameplay/ChordiaGamePlay.hpp"
#include "gameplay/Counter.hpp"
#include "gameplay/InGameUIController.hpp"
#include "gameplay/TessaroGameplayData.hpp"
#include "host/core/GameObject.hpp"
#include "host/core/Log.hpp"
#include "host/core/Platform.hpp"
#include "host/ui/Button.hpp"
#include "host/ui/Countdown.hpp"
#include "host/ui/Label.hpp"
#include "host/ui/Localization.hpp"
#include "host/ui/UISprite.hpp"
#include "menus/SceneManager.hpp"
#include "online/GlobalService.hpp"
#include "player/PlayerDataService.hpp"
#include "progression/DailyQuestService.hpp"

namespace {

using host::Color;
using host::GameObject;
using host::Label;
using host::UISprite;
using host::Vec2;
using host::ui::Create;

constexpr Color kInk{0.15f, 0.15f, 0.2f, 1.0f};
constexpr Color kDiamond{0.25f, 0.72f, 0.95f, 1.0f};
constexpr Color kAward{0.95f, 0.70f, 0.15f, 1.0f};

// The corner radius is half the height, so a wide box becomes a pill and a square one a circle:
// the 110 by 110 badge gets radius 55. Position is relative to the parent.
UISprite* Rounded(GameObject* parent, const char* name, Vec2 pos, Vec2 size, Color colour) {
  auto* s = Create<UISprite>(parent, name);
  s->size = size;
  s->SetRounded(colour, size.y / 2);
  s->gameObject().localPosition = {pos.x, pos.y, 0};
  return s;
}

// The free-diamonds video's reward kind (as the home screen asks for it).
constexpr int kRewardDiamonds = 1;

// Localised text, a number, localised text: how the offer's messages read.
std::string Sentence(const char* before, int number, const char* after) {
  auto& texts = host::Localization::Instance();
  return texts.Get(before) + " " + std::to_string(number) + " " + texts.Get(after);
}

// A null label is skipped.
void Show(Label* label, bool shown) {
  if (label != nullptr) label->gameObject().SetActive(shown);
}

// Returns 0 when no song is current, no player data is loaded or the song has no record yet.
// ContinueMessageFor then sees a best of 0, so any positive score counts as reaching it.
int BestScoreOfCurrentSong() {
  auto song = GlobalService::Instance()->CurrentSongPlay();
  const PlayerDataModel* player = PlayerDataService::Instance().GetPlayerData();
  if (!song || player == nullptr) return 0;
  const auto it = player->song_data.find(song->id);
  return it == player->song_data.end() ? 0 : it->second.score;
}

}  // namespace

// Builds the widget tree once and wires it to the controller on the root. The texts that depend on
// the run, and which message is visible, are left to OnSet, which must run before each showing.
host::SceneController* ContinuePopUpController::Build(GameObject& root) {
  auto* c = root.AddComponent<ContinuePopUpController>();
  auto* shade = Create<UISprite>(&root, "Shade");
  shade->AnchorStretch({0, 0}, {1, 1}, {0, 0}, {0, 0});
  shade->SetSolid({0, 0, 0, 0.55f});

  auto* card = Create<UISprite>(&root, "Card");
  card->size = {480, 600};
  card->SetRounded({0.97f, 0.97f, 1.0f, 1.0f}, 28);
  GameObject* p = &card->gameObject();
  Label* title = Label::Make(p, "Title", {0, 245}, 40, {420, 56}, kInk);
  title->SetKey("game_continue");

  // The seconds left, in a ring-like badge.
  auto* badge = Rounded(p, "Countdown", {0, 150}, {110, 110}, {0.92f, 0.27f, 0.38f, 1.0f});
  Label* seconds =
      Label::Make(&badge->gameObject(), "Seconds", {0, 0}, 40, {100, 60}, Color::White());
  c->countdown = badge->gameObject().AddComponent<host::Countdown>();
  c->countdown->label = seconds;
  c->countdown->realtime = false;
  // The clock running out takes the same path as the finish button, so the answered_ check covers
  // both.
  c->countdown->onFinished.Add([c] { c->FinishGame(); });

  // The star and crown labels share one place because OnSet shows at most one of them; the two
  // message labels below share theirs for the same reason.
  c->starView = Label::Make(p, "NextStar", {0, 50}, 30, {300, 44}, kAward);
  c->crownView = Label::Make(p, "NextCrown", {0, 50}, 30, {300, 44}, kAward);
  c->lbSupportiveMessage = Label::Make(p, "Supportive", {0, -10}, 26, {420, 70}, kInk);
  c->lbEncourageMessage = Label::Make(p, "Encourage", {0, -10}, 26, {420, 70}, kInk);

  auto* pay = Rounded(p, "Pay", {0, -120}, {320, 84}, kDiamond);
  Rounded(&pay->gameObject(), "DiamondIcon", {-70, 0}, {34, 34}, Color::White());
  c->lbPriceToContinue =
      Label::Make(&pay->gameObject(), "Price", {20, 0}, 34, {160, 60}, Color::White());
  c->continueButton = pay->gameObject().AddComponent<host::Button>();
  c->continueButton->onClick.Add([c] { c->ContinueGame(); });

  auto* finish = Rounded(p, "Finish", {0, -230}, {260, 64}, {0.55f, 0.57f, 0.64f, 1.0f});
  Label::Make(&finish->gameObject(), "Label", {0, 0}, 28, {240, 50}, Color::White())
      ->SetKey("game_no_thanks");
  c->finishButton = finish->gameObject().AddComponent<host::Button>();
  c->finishButton->onClick.Add([c] { c->FinishGame(); });

  // Shown in the message's place when the price is more than the player has.
  auto* free = Rounded(p, "FreeDiamonds", {0, 55}, {300, 60}, {0.30f, 0.78f, 0.45f, 1.0f});
  Label::Make(&free->gameObject(), "Label", {0, 0}, 26, {280, 50}, Color::White())
      ->SetKey("game_free_diamonds");
  c->freeDiamondsButton = free->gameObject().AddComponent<host::Button>();
  // The hook is looked up at the click, not while building, so it may be set after this popup is
  // built.
  c->freeDiamondsButton->onClick.Add([] {
    SceneManager* manager = SceneManager::Instance();
    if (manager->services.showRewardVideo) {
      manager->services.showRewardVideo(kRewardDiamonds);
    } else {
      NoteUnsetHook("reward video (showRewardVideo)");
    }
  });
  free->gameObject().SetActive(false);
  return c;
}

// Resets what an earlier showing left behind, then picks the price and message for this one. The
// pointer form of any_cast gives null for a different type instead of throwing, so data must hold
// exactly a MainGameSceneController*.
void ContinuePopUpController::OnSet(const std::any& data) {
  answered_ = false;
  maingame = nullptr;
  if (const auto* scene = std::any_cast<MainGameSceneController*>(&data)) maingame = *scene;
  for (Label* label : {starView, crownView, lbSupportiveMessage, lbEncourageMessage}) {
    Show(label, false);
  }
  if (maingame == nullptr || !maingame->HasBoard()) {
    host::Log::Error("ContinuePopup: opened without the game screen");
    return;
  }
  // Keeps taps from reaching the tiles while the offer is open.
  maingame->Board().board->canTouch = false;

  const TessaroGameplayData& data0 = TessaroGameplayData::Instance();
  const int star = data0.Star();
  const int score = Counter::GetQuantity(Counter::KeyScore);
  const int best = BestScoreOfCurrentSong();
  const int tillNextStar = data0.GetNumTileTillNextStar();

  // Kept in the member so that ContinueGame charges the same number the button shows.
  priceToContinue = maingame->gamelogic->GetPriceForContinuePlaying();
  lbPriceToContinue->SetText("x " + std::to_string(priceToContinue));
  // Undoes the too-few-diamonds state of an earlier showing, which reveals this button and moves
  // the message down.
  freeDiamondsButton->gameObject().SetActive(false);
  lbEncourageMessage->gameObject().localPosition = {0, -10, 0};

  switch (ContinueMessageFor(score, best, tillNextStar, star)) {
    case ContinueMessage::Scored:
      lbEncourageMessage->SetText(Sentence("45", score, "46"));
      Show(lbEncourageMessage, true);
      break;
    case ContinueMessage::NextAward:
      lbSupportiveMessage->SetText(Sentence("47", tillNextStar, "48"));
      Show(lbSupportiveMessage, true);
      // Stars 0 to 2 lead to star 1 to 3; from 3 on the next award is a crown, so star 3 gives
      // crown 1 and star 5 gives crown 3. ContinueMessageFor never picks this case above 5.
      if (star + 1 < 4) {
        starView->SetText(GameTexts::WithNumber("game_next_star", star + 1));
        Show(starView, true);
      } else {
        crownView->SetText(GameTexts::WithNumber("game_next_crown", star - 2));
        Show(crownView, true);
      }
      break;
    case ContinueMessage::BeatBest:
      lbEncourageMessage->SetText(Sentence("43", best - score, "44"));
      Show(lbEncourageMessage, true);
      break;
    case ContinueMessage::None:
      break;
  }
}

// The nearer goal wins. With score 80 and best 100 the gap is 20: 15 tiles to the next award gives
// NextAward, 30 gives BeatBest. Score 120 against the same best gives Scored.
ContinueMessage ContinueMessageFor(int score, int best, int tillNextStar, int star) {
  const int gap = best - score;
  // "Amazing! You scored N points!" only for points that reach the best.
  if (score > 0 && gap < 1) return ContinueMessage::Scored;
  const bool awardLeft = star <= 5 && tillNextStar > 0;
  // A gap below 1 gets this far only when the score is not positive, for example 0 against a best
  // of 0. A tie between tiles and points goes to the award.
  if (awardLeft && (gap < 1 || tillNextStar <= gap)) return ContinueMessage::NextAward;
  if (gap >= 1) return ContinueMessage::BeatBest;
  // Reached, for example, with score 0, best 0 and no award left.
  return ContinueMessage::None;
}

void ContinuePopUpController::OnShown() {
  if (host::Platform::HeadphonesConnected() && DailyQuestService::HasInstance()) {
    DailyQuestService::Instance().ReportDailyQuest(DAILYQUEST_PARAM::HEADPHONE, 1);
  }
  // The clock starts when the popup is shown, not in OnSet, so preparing the offer costs no time.
  countdown->Begin(kCountdownSeconds);
}

void ContinuePopUpController::OnHidden() {
  countdown->Stop();
}

// answered_ is set only once the payment went through. After a shortage the player can therefore
// tap again, for instance with more diamonds, or still finish.
void ContinuePopUpController::ContinueGame() {
  if (answered_) return;
  auto& service = PlayerDataService::Instance();
  if (maingame == nullptr) return;
  if (service.GetRuby() < priceToContinue) {
    // Too few diamonds: the offer stays, without the clock running it out, and says how many
    // are missing and where free ones come from.
    countdown->Stop();
    for (Label* label : {starView, crownView, lbSupportiveMessage}) Show(label, false);
    // At least 1 here: a price of 10 with a balance of 3 gives 7.
    const int missing = priceToContinue - service.GetRuby();
    lbEncourageMessage->SetText(
        GameTexts::WithNumber(missing == 1 ? "game_missing_one" : "game_missing_many", missing));
    Show(lbEncourageMessage, true);
    // Lowered from -10 to -40 to make room for the free-diamonds button above it.
    lbEncourageMessage->gameObject().localPosition = {0, -40, 0};
    freeDiamondsButton->gameObject().SetActive(true);
    return;
  }
  if (!PayForContinue(priceToContinue)) return;
  answered_ = true;
  AnalyticsHelper::Instance()->LogClickItem("Continue Game");
  countdown->Stop();
  // Copied first so that nothing after CloseScene reads this popup's members.
  MainGameSceneController* scene = maingame;
  SceneManager::Instance()->CloseScene();
  scene->ContinueGame(false);
}

bool ContinuePopUpController::PayForContinue(std::int32_t price) {
  auto& service = PlayerDataService::Instance();
  // A negative price is refused because subtracting it would add diamonds; a price of 0 passes.
  if (price < 0 || service.GetPlayerData() == nullptr || service.GetRuby() < price) return false;
  service.AddRuby(-price);  // one write: the diamonds are taken and stored together
  return true;
}

void ContinuePopUpController::FinishGame() {
  if (answered_) return;
  // Set before closing, so a later tap, key or countdown end returns at the check above.
  answered_ = true;
  AnalyticsHelper::Instance()->LogClickItem("Finish Game");
  countdown->Stop();
  MainGameSceneController* scene = maingame;
  SceneManager::Instance()->CloseScene();
  // Null when OnSet was given no game screen; the popup then just closes.
  if (scene != nullptr) scene->EndGame();
}
