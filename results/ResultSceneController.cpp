// The result screen: the result sequence, its widgets and its buttons.
#include "results/ResultSceneController.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>

#include "analytics/AnalyticsHelper.hpp"
#include "audio/AudioEffectManager.hpp"
#include "gameplay/BandChoice.hpp"
#include "gameplay/Counter.hpp"
#include "gameplay/PressTiming.hpp"
#include "gameplay/TessaroGameplayData.hpp"
#include "host/core/Engine.hpp"
#include "host/core/Log.hpp"
#include "host/core/Platform.hpp"
#include "host/core/Settings.hpp"
#include "host/scene/SceneStack.hpp"
#include "host/ui/Localization.hpp"
#include "menus/SceneManager.hpp"
#include "online/GlobalService.hpp"
#include "player/FileUtilities.hpp"
#include "player/FileWriteQueue.hpp"
#include "player/GameConsts.hpp"
#include "player/PlayerDataService.hpp"
#include "progression/DailyQuestService.hpp"
#include "progression/LivesManager.hpp"
#include "progression/RunOutcome.hpp"
#include "progression/UserLevel.hpp"
#include "results/BestBadge.hpp"
#include "results/ResultTexts.hpp"
#include "results/ResultUi.hpp"
#include "results/TimingSummary.hpp"
#include "results/Types.hpp"
#include "startup/ConfigManager.hpp"
#include "startup/ConfigSongDataItem.hpp"

using namespace result_ui;

namespace {

// Plays out the end of a run: works out its outcome, updates the player's progress and shows
// score, awards and ranking. OnShown starts RunSequence, which computes one RunOutcome from the
// counters and the record as it stood, then applies experience, stores bests, sends scores and
// reports quests. Ordinary and challenge runs part ways there by challenge_. Afterwards Update
// drives the counting score and the rank button, while LateUpdate lays out card and buttons.
// Server and login answers come in later through callbacks and bus messages.
constexpr host::Color kYouBeat{1.0f, 0.62f, 0.25f, 1.0f};
// The score stands at 0 for half a second and then counts up for one second.
constexpr float kCountDelay = 0.5f;
constexpr float kCountSeconds = 1.0f;
constexpr float kRankAnimationDelay = 2.0f;

GameProviders& Providers() {
  return SceneManager::Instance()->providers;
}

// The code below takes 1 as beginner, 2 as skilled and any other challenge mode as master.
int ModeOf(const TessaroGameplayData& data) {
  return static_cast<int>(data.gameMode);
}

// A decimal number as the backend writes it: spaces, a sign, thousands separators, a decimal
// point and an exponent are allowed; anything else is refused.
std::optional<double> ParseAnswer(const std::string& text) {
  std::string clean;
  for (char c : text) {
    // Separators go before parsing, so "1,234.5" is read as 1234.5.
    if (c == ',' || c == ' ' || c == '\t' || c == '\r' || c == '\n') continue;
    clean += c;
  }
  // from_chars does not accept a leading plus, so one is dropped here.
  if (!clean.empty() && clean.front() == '+') clean.erase(0, 1);
  if (clean.empty()) return std::nullopt;
  double value = 0.0;
  const auto [end, ec] = std::from_chars(clean.data(), clean.data() + clean.size(), value);
  // The whole text has to be used up: "12abc" stops at the a and gives no value.
  if (ec != std::errc() || end != clean.data() + clean.size()) return std::nullopt;
  return value;
}

}  // namespace

// ---- building

host::SceneController* ResultSceneController::Build(host::GameObject& root) {
  auto* c = root.AddComponent<ResultSceneController>();
  auto* bg = host::ui::Create<host::UISprite>(&root, "Backdrop");
  bg->AnchorStretch({0, 0}, {1, 1}, {0, 0}, {0, 0});
  bg->SetGradient({0.20f, 0.24f, 0.45f, 1.0f}, {0.45f, 0.30f, 0.55f, 1.0f});

  // The position given here, like the one of the buttons row below, lasts only until LateUpdate
  // places both.
  auto* card = Kit::Rounded(&root, "Card", {0, 90}, {480, 640}, kCard, 30);
  c->card = card;
  host::GameObject* p = &card->gameObject();
  c->titleLabel = Kit::Text(p, "Title", "", {0, 280}, 36, {440, 48}, kInk);

  // The song tile's awards: three stars, or up to three crowns in their place.
  for (int i = 0; i < 3; ++i) {
    const float x = static_cast<float>(i - 1) * 70.0f;
    // Stars and crowns are stacked on the same three spots, 70 apart; ShowStars decides which set
    // is seen.
    c->starIcons[static_cast<std::size_t>(i)] =
        Kit::IconSprite(p, "Star", host::Icon::Star, {x, 215}, 58, kGrey);
    c->crownIcons[static_cast<std::size_t>(i)] =
        Kit::IconSprite(p, "Crown", host::Icon::Crown, {x, 215}, 60, kGold);
  }
  c->scoreLabel = Kit::Text(p, "Score", "0", {0, 140}, 76, {440, 90}, kInk);
  c->bestScoreLabel = Kit::Text(p, "BestScore", "", {0, 82}, 26, {440, 34}, kSoftInk);
  auto* newBest = Kit::Rounded(p, "NewBest", {150, 175}, {130, 44}, kRed, 22);
  Kit::Key(&newBest->gameObject(), "Label", "res_new_best", {0, 0}, 22, {120, 40},
           host::Color::White());
  c->newBestBadge = newBest;
  // Shares its place with the new-best badge, so at most one of the two may be active.
  auto* high = Kit::Rounded(p, "HighScore", {150, 175}, {130, 44}, kBlue, 22);
  Kit::Key(&high->gameObject(), "Label", "res_high_score", {0, 0}, 20, {120, 40},
           host::Color::White());
  c->highScoreBadge = high;
  c->playersGloballyLabel = Kit::Text(p, "PlayersGlobally", "", {0, 40}, 24, {440, 34}, kSoftInk);

  c->timing = TimingSummary::Build(p, 0, -65);

  // The level-ranking panel: a rank, or the player just beaten.
  auto* panel =
      Kit::Rounded(p, "LevelRanking", {0, -240}, {440, 110}, {0.90f, 0.92f, 0.98f, 1}, 18);
  c->levelRankingPanel = panel;
  host::GameObject* rp = &panel->gameObject();
  c->rankCaption = Kit::Text(rp, "RankCaption", "", {-90, 20}, 24, {240, 32}, kSoftInk);
  c->rankLabel = Kit::Text(rp, "Rank", "", {-90, -20}, 36, {240, 44}, kInk);
  // Overlaps the caption and the rank on the left of the panel; ShowRankingInfo shows either this
  // or those two.
  auto* youBeat = host::ui::Create<host::Widget>(rp, "YouBeat");
  youBeat->size = {260, 100};
  youBeat->gameObject().localPosition = {-80, 0, 0};
  Kit::Key(&youBeat->gameObject(), "Caption", "res_you_beat", {0, 22}, 22, {240, 30}, kSoftInk);
  c->youBeatName = Kit::Text(&youBeat->gameObject(), "Name", "", {0, -16}, 28, {240, 40}, kInk);
  c->youBeatPanel = youBeat;
  // Kept as a pointer of its own because Update scales the face and ShowRankingInfo recolours it.
  c->rankButtonFace = Kit::Rounded(rp, "RankButton", {140, 0}, {130, 70}, host::Color::White(), 35);
  Kit::Key(&c->rankButtonFace->gameObject(), "Label", "res_ranking", {0, 0}, 24, {120, 60}, kInk);
  c->rankButton = c->rankButtonFace->gameObject().AddComponent<host::Button>();
  c->rankButton->onClick.Add([c] { c->ShowLeaderBoard(); });

  // The buttons under the card.
  auto* row = host::ui::Create<host::Widget>(&root, "Buttons");
  row->size = {520, 200};
  row->gameObject().localPosition = {0, -340, 0};
  c->buttonsRow = row;
  host::GameObject* b = &row->gameObject();
  c->homeButton =
      Kit::Pill(b, "Home", "res_menu", {-170, 40}, {150, 80}, kGrey, true, nullptr, 28.0f);
  c->replayButton =
      Kit::Pill(b, "Replay", "res_replay", {0, 40}, {170, 90}, kGreen, true, nullptr, 32);
  c->shareButton =
      Kit::Pill(b, "Share", "res_share", {170, 40}, {150, 80}, kBlue, true, nullptr, 28.0f);
  c->leaderboardButton = Kit::Pill(b, "Leaderboard", "res_leaderboard", {-110, -60}, {200, 70},
                                   kSoftInk, true, nullptr, 24);
  c->videoButton =
      Kit::Pill(b, "Video", "res_video", {110, -60}, {200, 70}, kDiamond, true, nullptr, 24);
  c->homeButton->onClick.Add([c] { c->Menu(); });
  c->replayButton->onClick.Add([c] { c->Replay(); });
  c->shareButton->onClick.Add([c] { c->Share(); });
  c->leaderboardButton->onClick.Add([c] { c->ShowLeaderBoard(); });
  c->videoButton->onClick.Add([c] { c->ShowVideoReward(); });
  c->backButton = c->homeButton;  // Escape leaves for the menu, as Menu does
  return c;
}

void ResultSceneController::Register() {
  host::SceneStack::Instance().Register(GetName(Scenes::ResultUI), host::SceneKind::Screen,
                                        ResultSceneController::Build);
}

void ResultSceneController::Awake() {
  // Lets a late server callback find out whether a result screen still exists.
  Instance = this;
}

void ResultSceneController::OnDestroy() {
  Listen(false);
  // Cleared only by its owner: if a newer screen has already set Instance in Awake, the end of the
  // old one must not erase it.
  if (Instance == this) Instance = nullptr;
}

// ---- showing

void ResultSceneController::OnSet(const std::any& /*data*/) {
  // The game scene hands its controller; the run's values are read from the run's singletons.
}

Scenes ResultSceneController::PreviousScene() const {
  // Without a SceneManager the answer is a value other than MainGame, so RunSequence applies no
  // experience.
  if (!SceneManager::HasInstance()) return Scenes::ScenesManager;
  return SceneManager::Instance()->BeforeScene;
}

void ResultSceneController::OnShown() {
  // Replay and Menu set this to block further presses; a new showing makes the buttons work again.
  leaving_ = false;
  RunSequence();
}

// Runs on every showing, not just after a run, which is why the previous scene is read first and
// decides about experience. The outcome is taken before any step changes the record, and the
// quests are saved after the last report.
void ResultSceneController::RunSequence() {
  // Every change of the player record below is written once, off the frame, at the end; from
  // now on the quest file is written by the same writer thread.
  FileWriteQueue::Instance();
  PlayerDataService::OffFrameSave hold;
  const Scenes before = PreviousScene();
  lastLevelsReached.clear();
  lastNewBest = false;
  badPopupOpened = false;

  // 1. Buttons animate at once; the rank animation 2 s later.
  rankAnimation_ = false;
  rankAnimationIn_ = kRankAnimationDelay;
  // 2. Headphones. A desktop cannot tell headphones from speakers, so the quest is done by a
  // run played with the sound on there: otherwise it would lock the day's later tiers.
  DailyQuestService& quests = DailyQuestService::Instance();
  const bool soundOn = AudioEffectManager::HasInstance() && !AudioEffectManager::Instance()->mute;
  TessaroGameplayData& data = TessaroGameplayData::Instance();
  const std::shared_ptr<ConfigSongDataItem> song = GlobalService::Instance()->CurrentSongPlay();
  challenge_ = data.IsChallengeMode();
  PlayerDataService& player = PlayerDataService::Instance();
  PlayerDataModel* record = player.GetPlayerData();
  // A run on a band the player chose is kept apart from the catalogue band's best.
  const Difficulty band = data.difficult;
  // Has to come before experience and best score are written: OutcomeOf reads the old level, the
  // missing experience and the old best from the record. Taken later, it would measure the run
  // against its own results.
  const RunOutcome outcome =
      OutcomeOf(data, song.get(), record, band, host::Platform::HeadphonesConnected() || soundOn);
  // front() relies on the outcome holding at least one report. The headphones' report is expected
  // in first place, and the loop at the end skips it so that it is not counted twice.
  if (outcome.quests.front().param == DAILYQUEST_PARAM::HEADPHONE)
    quests.ReportDailyQuest(DAILYQUEST_PARAM::HEADPHONE, 1);
  // 3.
  Listen(true);
  GameConsts::isPlayAuto = false;
  // These three start hidden, as an earlier showing of the same screen may have left one of them
  // on.
  playersGloballyLabel->gameObject().SetActive(false);
  newBestBadge->gameObject().SetActive(false);
  highScoreBadge->gameObject().SetActive(false);
  // 4.
  score = Counter::GetQuantity(Counter::KeyScore);
  // Both branches below show the buttons again, so each path ends with a way off the screen.
  ShowButtons(false);
  // 5. Experience only after a run, never on a return from another screen.
  if (before == Scenes::MainGame) {
    CallBackFinishEcfectLevelUp(outcome);
  } else {
    ShowButtons(true);
  }

  if (!challenge_) {
    // 6. An ordinary run.
    BadPlayCheck();
    star = outcome.stars;
    crown = outcome.crowns;
    titleLabel->SetText(song ? song->songName : "");
    // From 0 on, Update counts the label up to score; a negative clock means that no count is
    // running.
    countClock_ = 0.0f;
    shownScore_ = 0;
    scoreLabel->SetText("0");
    ShowStars();
    if (song && record != nullptr) {
      record->LastSongPlayId(song->id);
      // Read before StoreBest, or the badge would compare the score with a best that already
      // includes it.
      const int previousBest = BandChoice::BestScore(*record, *song, band);
      // The record may change for stars or crowns alone; the badge speaks of the score only.
      const bool recordChanged = outcome.bestChanged;
      if (recordChanged) BandChoice::StoreBest(*record, *song, band, outcome.best);
      if (recordChanged) host::Log::Info("update high score");
      switch (BestBadgeFor(previousBest, score)) {
        case BestBadge::NewBest:
          newBestBadge->gameObject().SetActive(true);
          Providers().menuSound().PlayNewBest();
          break;
        case BestBadge::HighScore:
          highScoreBadge->gameObject().SetActive(true);
          break;
        case BestBadge::None:
          break;
      }
      // Also true when stars or crowns alone improved, so listeners hear of that change even when
      // no badge is shown.
      lastNewBest = recordChanged;
      AnalyticsHelper::Instance()->LogSongEnd(song->songName);
      std::string best = host::Localization::Instance().Get("138");
      if (!best.empty() && best.back() != ' ') best += ' ';  // "Best: 120", not "Best:120"
      // The best is read again after the store, so this line already takes the run into account.
      bestScoreLabel->SetText(best + std::to_string(BandChoice::BestScore(*record, *song, band)));
      player.Save();
      // A score on a band the player picked is not sent; the server gets the catalogue band's
      // only.
      if (BandChoice::IsCatalogueBand(*song, band)) {
        Providers().gameServer().AddOrUpdateMeScore(song->id, crown, star, score);
      }
      if (lastNewBest) MessageBus::Annouce(Message(MessageBusType::UserDataChanged));
    } else if (!song) {
      host::Log::Warning("Result screen without a current song: no song record is kept");
    }
  } else {
    // 7. A challenge run.
    for (host::UISprite* s : starIcons) s->gameObject().SetActive(false);
    for (host::UISprite* s : crownIcons) s->gameObject().SetActive(false);
    titleLabel->SetText(ChallengeTitle(ModeOf(data)));
    playersGloballyLabel->gameObject().SetActive(true);
    // Stands until the answer to getSortGlobally replaces it, so it is set before the request goes
    // out.
    playersGloballyLabel->SetKey("159");
    countClock_ = -1.0f;
    shownScore_ = score;
    scoreLabel->SetText(std::to_string(score));
    bestScoreLabel->SetText("");
    getSortGlobally();
    // The run is stored as the best either way; a 0 is no record to announce.
    if (checkChallengeBestScore(score) && score > 0) {
      lastNewBest = true;
      newBestBadge->gameObject().SetActive(true);
      Providers().menuSound().PlayNewBest();
    }
    Providers().gameServer().ChallengePostScore(Counter::GetHideScore());
  }
  // 8.
  levelRankingPanel->gameObject().SetActive(!challenge_);
  // Comes after the panel is switched on, because ShowRankingInfo may switch it off again while
  // the ranking is not ready.
  if (!challenge_) RefreshLevelRanking();
  // 9. Quest reports, for challenge runs too (the headphones' one went first).
  for (const QuestReport& report : outcome.quests) {
    if (report.param != DAILYQUEST_PARAM::HEADPHONE)
      quests.ReportDailyQuest(report.param, report.value);
  }
  // Written now: a player who quits from here or the song list keeps the run's progress.
  quests.Save();
  // The timing summary, from the same record as the meter in play.
  timing->Refresh(Counter::pefect, Counter::good, Counter::bad, PressTiming::Current());
}

void ResultSceneController::OnHidden() {
  Listen(false);
  rankAnimation_ = false;
  // A negative value is the off state of this timer and of the score clock below; Update skips
  // both.
  rankAnimationIn_ = -1.0f;
  countClock_ = -1.0f;
}

void ResultSceneController::LateUpdate() {
  const auto* root = gameObject().GetComponent<host::Widget>();
  if (root == nullptr || card == nullptr || buttonsRow == nullptr) return;
  // The menu's top bar stays over this screen; the bottom bar does not.
  constexpr float kTop = 124.0f + 10.0f;
  constexpr float kBottom = 10.0f;
  constexpr float kCardHeight = 640.0f;
  constexpr float kButtonsHeight = 200.0f;
  constexpr float kGap = 10.0f;
  const float top = root->size.y * 0.5f - kTop;
  const float bottom = -root->size.y * 0.5f + kBottom;
  const float room = top - bottom;
  // The sum is the card's 480, the buttons' 520 and 120 to spare. From a width of 1120 on the two
  // stand side by side, below that one above the other.
  const bool wide = root->size.x >= 480.0f + 520.0f + 120.0f;
  float s = 1.0f;
  if (wide) {
    // On a 1280 x 720 root top is 226 and bottom is -350, so room is 576 and s = 576 / 640 = 0.9.
    // The layout shrinks to fit but is never enlarged past 1.
    s = std::min(1.0f, room / kCardHeight);
    const float middle = (top + bottom) * 0.5f;
    // At full scale the card spans -510 to -30 and the buttons 30 to 550, which leaves 60 between
    // them.
    card->gameObject().localPosition = {-270.0f, middle, 0.0f};
    buttonsRow->gameObject().localPosition = {290.0f, middle, 0.0f};
  } else {
    // On a 720 x 1280 root room is 1136 against the 850 needed, so s stays 1. The card's centre
    // lands at 506 - 320 = 186 and the buttons' at 506 - 750 = -244.
    s = std::min(1.0f, room / (kCardHeight + kGap + kButtonsHeight));
    card->gameObject().localPosition = {0.0f, top - 0.5f * kCardHeight * s, 0.0f};
    buttonsRow->gameObject().localPosition = {
        0.0f, top - (kCardHeight + kGap + 0.5f * kButtonsHeight) * s, 0.0f};
  }
  card->gameObject().localScale = {s, s, 1.0f};
  buttonsRow->gameObject().localScale = {s, s, 1.0f};
}

void ResultSceneController::Update() {
  const float dt = host::Engine::Get().clock().deltaTime();
  if (countClock_ >= 0.0f) {
    countClock_ += dt;
    // For a score of 120, a clock of 1.0 s gives t = 0.5 and shows 60. The clamp holds t at 0
    // during the delay and at 1 once the second is over, so the count ends on the exact score.
    const float t = std::clamp((countClock_ - kCountDelay) / kCountSeconds, 0.0f, 1.0f);
    const auto value = static_cast<std::int32_t>(std::lround(static_cast<double>(score) * t));
    // The text is set only when the rounded number changes, not on each frame.
    if (value != shownScore_) {
      shownScore_ = value;
      scoreLabel->SetText(std::to_string(value));
    }
    if (t >= 1.0f) countClock_ = -1.0f;
  }
  if (rankAnimationIn_ >= 0.0f) {
    rankAnimationIn_ -= dt;
    // Crossing below zero turns the timer off and the pulse on, so this happens once per showing.
    if (rankAnimationIn_ < 0.0f) rankAnimation_ = true;
  }
  // The rank button breathes once its animation is on.
  if (rankAnimation_ && rankButtonFace != nullptr) {
    const float t = static_cast<float>(host::Engine::Get().clock().time());
    // The scale swings between 0.96 and 1.04, one full swing in about 1.6 seconds.
    const float s = 1.0f + 0.04f * std::sin(t * 4.0f);
    rankButtonFace->gameObject().localScale = {s, s, 1.0f};
  }
}

void ResultSceneController::ShowButtons(bool on) {
  buttonsRow->gameObject().SetActive(on);
}

// Any crown replaces the stars. With star = 2 and crown = 0 the icons are gold, gold, grey; with
// crown = 2 the stars are hidden and the left and middle crowns show.
void ResultSceneController::ShowStars() {
  for (int i = 0; i < 3; ++i) {
    const bool lit = i < star;
    starIcons[static_cast<std::size_t>(i)]->gameObject().SetActive(crown == 0);
    starIcons[static_cast<std::size_t>(i)]->SetIcon(host::Icon::Star, lit ? kGold : kGrey);
    crownIcons[static_cast<std::size_t>(i)]->gameObject().SetActive(crown > 0 && i < crown);
  }
}

// Repeating the same value does nothing, which lets OnHidden and OnDestroy both ask for false.
// With the bus gone only the flag is reset. The two lists below must name the same messages and
// handlers, or one would stay subscribed after the screen is hidden.
void ResultSceneController::Listen(bool on) {
  if (on == listening_ || !MessageBus::HasInstance()) {
    if (!on) listening_ = false;
    return;
  }
  MessageBus* bus = MessageBus::Instance();
  if (on) {
    bus->Subscribe(MessageBusType::CompletedPostStatusShareFacebook, shareDone_);
    bus->Subscribe(MessageBusType::CancelPostStatusShareFacebook, shareCancel_);
    bus->Subscribe(MessageBusType::FinishGetInfoFacebook, loginDone_);
    bus->Subscribe(MessageBusType::FinishSyncLevelRanking, rankingSynced_);
  } else {
    bus->Unsubscribe(MessageBusType::CompletedPostStatusShareFacebook, shareDone_);
    bus->Unsubscribe(MessageBusType::CancelPostStatusShareFacebook, shareCancel_);
    bus->Unsubscribe(MessageBusType::FinishGetInfoFacebook, loginDone_);
    bus->Unsubscribe(MessageBusType::FinishSyncLevelRanking, rankingSynced_);
  }
  listening_ = on;
}

void ResultSceneController::OnShareDone(const Message& m) {
  const auto* text = std::any_cast<std::string>(&m.data);
  // A message that carries no string still passes the share on, with an empty text.
  Providers().social().ShareProgress(text != nullptr ? *text : std::string());
}

void ResultSceneController::OnShareCancel(const Message& /*m*/) {
  Providers().social().ShareCancel();
}

void ResultSceneController::OnLoginDone(const Message& /*m*/) {
  rankLabel->SetKey("167");
  // Stays locked until FinishSyncLevelRanking leads to RefreshLevelRanking, which unlocks it.
  rankButton->interactable = false;
}

void ResultSceneController::OnRankingSynced(const Message& /*m*/) {
  if (!challenge_) RefreshLevelRanking();
}

// ---- rules

void ResultSceneController::CallBackFinishEcfectLevelUp(const RunOutcome& outcome) {
  // SyncUserLevel returns early when no level was gained; the buttons are shown in either case.
  SyncUserLevel(outcome);
  ShowButtons(true);
}

void ResultSceneController::SyncUserLevel(const RunOutcome& outcome) {
  lastLevelsReached = UserLevel::Apply(outcome);
  if (lastLevelsReached.empty()) return;
  // Passing the list matters: opened without one, the level pop-up would credit diamonds itself.
  SceneManager::Instance()->OpenPopup(Scenes::LevelUpPopUp, lastLevelsReached);
}

// Gathers the run's counters and the record's old values and leaves the rules to RunOutcome::Of;
// the record is only read. Without a record, before keeps its defaults, and without a song the id
// is -1.
RunOutcome ResultSceneController::OutcomeOf(const TessaroGameplayData& data,
                                            const ConfigSongDataItem* song,
                                            const PlayerDataModel* record, Difficulty band,
                                            bool headphones) {
  RunTally tally;
  tally.score = Counter::GetQuantity(Counter::KeyScore);
  tally.challenge = data.IsChallengeMode();
  // A challenge run shows no stars and so reports none.
  tally.star = tally.challenge ? 0 : data.Star();
  tally.perfect = Counter::pefect;
  tally.headphones = headphones;
  RunRecordBefore before;
  if (record != nullptr) {
    if (song != nullptr) before.song = BandChoice::BestBefore(*record, *song, band);
    before.level = record->Level();
    before.expNextLevel = record->ExpNextLevel();
  }
  return RunOutcome::Of(tally, song != nullptr ? song->id : -1, before, RunOutcome::ConfigNow());
}

void ResultSceneController::BadPlayCheck() {
  const int total = Counter::pefect + Counter::good + Counter::bad;
  // Shares of the run's hits in whole percent; a run without hits has none to send.
  if (total > 0) {
    // Multiplied as long long, so a large count cannot overflow, and rounded down: 1 of 3 is 33,
    // and three such shares add up to 99.
    auto share = [total](int n) { return static_cast<std::int32_t>(n * 100LL / total); };
    AnalyticsHelper::Instance()->LogPefectGoodBad(share(Counter::bad), share(Counter::good),
                                                  share(Counter::pefect));
  }
  // The first run that is long enough sets this key, whatever its result. Later runs are then not
  // judged, so the pop-up opens at most once while the setting stands.
  if (!host::Settings::GetString(kBadPercentKey).empty()) return;
  const GameConfigModel& configs = ConfigManager::Instance().GameConfigs();
  const int enough = configs.numNotesStartAnalytic;
  // A run that is too short leaves the key unset, so a later one gets its turn. The test for 0
  // protects the division below even when the configured number is 0.
  if (total < enough || total <= 0) return;
  host::Settings::SetString(kBadPercentKey, "NOTED");
  host::Settings::Save();
  // The limit is compared as a fraction, not in whole percent: 30 bad of 120 gives 0.25.
  if (static_cast<float>(Counter::bad) / static_cast<float>(total) >= configs.noteBadPercent) {
    badPopupOpened = true;
    SceneManager::Instance()->OpenPopup(Scenes::BadMessagePopup);
  }
}

// True means the score was stored for the current mode. A stored 500 refuses 500 and takes 501.
// With no record, or one that cannot be read, any score is taken, 0 included.
bool ResultSceneController::checkChallengeBestScore(std::int32_t scoreValue) {
  const std::string key(GameConsts::LOCAL_CHALLENGE_MYSCORE);
  const std::string stored = host::Settings::GetString(key);
  ChallengeBestScore best;
  if (!stored.empty()) {
    std::string why;
    if (!FileUtilities::JSONSerializer::PopulateObject(stored, best, &why)) {
      // A damaged record counts as no record: the run's score starts it again.
      host::Log::Warning("CHALLENGE_MYSCORE could not be read (" + why + "); starting afresh");
      best = ChallengeBestScore();
    } else if (scoreValue <= best.ForMode(ModeOf(TessaroGameplayData::Instance()))) {
      return false;
    }
  }
  // Only the current mode's value changes; those read for the other modes are written back with
  // it.
  best.ForMode(ModeOf(TessaroGameplayData::Instance())) = scoreValue;
  host::Settings::SetString(key, FileUtilities::JSONSerializer::Serialize(best));
  host::Settings::Save();
  return true;
}

std::string ResultSceneController::ChallengeTitle(int mode) {
  host::Localization& texts = host::Localization::Instance();
  return texts.Get(mode == 1 ? "res_beginner" : mode == 2 ? "res_skilled" : "res_master");
}

std::string ResultSceneController::ShortName(const std::string& name) {
  // A name of exactly kNameLimit bytes stays whole; for a longer one the dots are added on top of
  // the limit.
  if (name.size() <= static_cast<std::size_t>(kNameLimit)) return name;
  return name.substr(0, kNameLimit) + "...";
}

std::string ResultSceneController::GloballyText(const std::string& templateText,
                                                const std::string& answer) {
  // A single '-' marks where the number goes: "Top -" with "12.5" becomes "Top 12.50". With no
  // dash, or more than one, the place is not clear and the bare answer is shown.
  const std::size_t dash = templateText.find('-');
  if (dash == std::string::npos || templateText.find('-', dash + 1) != std::string::npos) {
    return answer;
  }
  const std::optional<double> value = ParseAnswer(answer);
  if (!value) return answer;
  char number[64];
  std::snprintf(number, sizeof number, "%.2f", *value);
  return templateText.substr(0, dash) + number + templateText.substr(dash + 1);
}

void ResultSceneController::getSortGlobally() {
  GameServerProvider& server = Providers().gameServer();
  const std::int32_t totalUser = server.ChallengeTotalUser();
  // A negative count sends no request and leaves the text set by RunSequence in place.
  if (totalUser < 0) return;
  const int mode = ModeOf(TessaroGameplayData::Instance());
  const std::string type = mode == 1 ? "beginner" : mode == 2 ? "skilled" : "master";
  host::Label* label = playersGloballyLabel;
  server.SortGlobally(
      score, totalUser, type,
      [label](const std::string& answer) {
        // The answer may come when the screen has gone; with no Instance it is dropped before the
        // label is touched.
        if (ResultSceneController::Instance == nullptr) return;
        label->SetText(GloballyText(host::Localization::Instance().Get("158"), answer));
      },
      [label](const std::string& /*error*/) {
        if (ResultSceneController::Instance == nullptr) return;
        label->SetKey("126");
      });
}

// Runs on each showing of an ordinary run and after each ranking sync. A guest gets a caption with
// an empty rank, a logged-in player the ranking itself; both paths unlock the button that
// OnLoginDone may have locked.
void ResultSceneController::RefreshLevelRanking() {
  if (PlayerDataService::Instance().IsLoginedFacebook()) {
    ShowRankingInfo();
  } else {
    youBeatPanel->gameObject().SetActive(false);
    rankCaption->gameObject().SetActive(true);
    rankLabel->gameObject().SetActive(true);
    rankCaption->SetKey("165");
    rankLabel->SetText("");
  }
  rankButton->interactable = true;
}

void ResultSceneController::ShowRankingInfo() {
  GameServerProvider& server = Providers().gameServer();
  // Until the ranking is ready the panel is hidden; FinishSyncLevelRanking leads back here to show
  // it.
  if (!server.RankingIsInit()) {
    levelRankingPanel->gameObject().SetActive(false);
    return;
  }
  levelRankingPanel->gameObject().SetActive(true);
  const std::shared_ptr<ConfigSongDataItem> song = GlobalService::Instance()->CurrentSongPlay();
  const std::int32_t id = song ? song->id : 0;
  const std::optional<std::string> beaten = server.BeatenPlayerName(id);
  // A beaten player takes precedence over the rank, so this branch returns before the rank is
  // asked for.
  if (beaten) {
    rankLabel->gameObject().SetActive(false);
    rankCaption->gameObject().SetActive(false);
    youBeatPanel->gameObject().SetActive(true);
    rankButtonFace->SetRounded(kYouBeat, 35);
    // The avatar download is the ranking owner's: the social network's picture of player_id.
    youBeatName->SetData(ShortName(*beaten));
    return;
  }
  rankLabel->gameObject().SetActive(true);
  rankCaption->gameObject().SetActive(true);
  youBeatPanel->gameObject().SetActive(false);
  rankButtonFace->SetRounded(host::Color::White(), 35);
  const std::int32_t rank = server.RankMeBySong(id);
  rankCaption->SetKey(rank == 0 ? "163" : "139");
  // Ranks count from 0: a 4 is shown as 5, and the top place, 0, is shown as 1 with a caption of
  // its own.
  rankLabel->SetText(std::to_string(rank + 1));
}

// ---- buttons

void ResultSceneController::Replay() {
  // The scene must not change while a screenshot is being taken, so the press is ignored.
  if (Providers().social().IsTakingScreenshot()) return;
  AnalyticsHelper::Instance()->LogClickItem("Try replay song in RESULT");
  if (leaving_) return;
  LivesManager* lives = LivesManager::Instance();
  // Checked before leaving_ is set, so the buttons still work after the suggestion to recharge.
  if (!lives->CanPlaySong()) {
    lives->SuggestRechargeLives();
    return;
  }
  leaving_ = true;
  // An interstitial every second replay.
  int shown = host::Settings::GetInt(kAddKey, 0) + 1;
  // From a stored 0 the first replay gives 1 and no ad; the second gives 2, shows the ad and
  // stores 0 again. The count lives in the settings, so it carries on after a restart.
  if (shown > 1) {
    Providers().ads().ShowFullScreenAd();
    shown = 0;
  }
  host::Settings::SetInt(kAddKey, shown);
  host::Settings::Save();
  TessaroGameplayData& data = TessaroGameplayData::Instance();
  const int mode = ModeOf(data);
  // The cast relies on BtnFunc numbering its challenge values 1 to 3 just as gameMode does; any
  // other mode starts a normal run.
  data.btnFunc = (mode >= 1 && mode <= 3) ? static_cast<BtnFunc>(mode) : BtnFunc::Normal;
  // Opening the game scene plays the go-to-game sound.
  SceneManager::Instance()->OpenScene(Scenes::MainGame, std::string("replay"));
}

void ResultSceneController::Menu() {
  if (Providers().social().IsTakingScreenshot()) return;
  // Once Replay or Menu has begun to leave, a further press does not open a second scene.
  if (leaving_) return;
  leaving_ = true;
  SceneManager::Instance()->OpenScene(challenge_ ? Scenes::ChallengeListUI : Scenes::SongList);
}

void ResultSceneController::Share() {
  AnalyticsHelper::Instance()->LogClickItem("Share Facebook in RESULT");
  Providers().social().ShareResult();
}

void ResultSceneController::ShowLeaderBoard() {
  if (!PlayerDataService::Instance().IsLoginedFacebook()) {
    AnalyticsHelper::Instance()->LogClickItem("login in RESULT");
    AnalyticsHelper::Instance()->LogFBLoginAll("Log in facebook in RESULT");
    // For a guest the press ends with the login: OnLoginDone updates the panel but does not open
    // the ranking scene.
    Providers().social().LoginFacebook();
    rankLabel->SetKey("166");
    return;
  }
  AnalyticsHelper::Instance()->LogClickItem("leadderboard in RESULT");
  SceneManager::Instance()->OpenScene(Scenes::LevelRanking,
                                      GlobalService::Instance()->CurrentSongPlay());
}

void ResultSceneController::ShowVideoReward() {
  AnalyticsHelper::Instance()->LogClickItem("Video reward in RESULT");
  Providers().ads().ShowRewardVideo(AdsProvider::kDiamonds);
}
