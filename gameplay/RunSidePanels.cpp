// The run's side panels in a wide window.
#include "gameplay/RunSidePanels.hpp"

#include <algorithm>
#include <cmath>

#include "gameplay/BandChoice.hpp"
#include "gameplay/BoardLabel.hpp"
#include "gameplay/Counter.hpp"
#include "gameplay/GameplayConfig.hpp"
#include "gameplay/HitErrorMeter.hpp"
#include "gameplay/KeyBindings.hpp"
#include "gameplay/SongCoverArt.hpp"
#include "gameplay/TessaroGameplayData.hpp"
#include "gameplay/Types.hpp"
#include "host/core/GameObject.hpp"
#include "host/core/Log.hpp"
#include "host/core/World.hpp"
#include "host/physics/Screen.hpp"
#include "host/render/CoverArt.hpp"
#include "host/render/SpriteRenderer.hpp"
#include "host/ui/Localization.hpp"
#include "player/PlayerDataService.hpp"
#include "startup/ConfigSongDataItem.hpp"

namespace {

// Texts and the progress bar's back share this order; the bar's fill is drawn one above it.
constexpr int kOrder = 42;
constexpr host::Color kText{0.92f, 0.94f, 1.0f, 1.0f};
constexpr host::Color kDim{0.70f, 0.76f, 0.92f, 1.0f};
constexpr host::Color kFaint{1.0f, 1.0f, 1.0f, 0.30f};

BoardLabel* Line(host::GameObject* parent, const char* name, float y, float height,
                 host::Color colour) {
  host::GameObject* obj = parent->world().CreateObject(name, parent);
  obj->localPosition = {0.0f, y, 0.0f};
  auto* l = obj->AddComponent<BoardLabel>();
  l->worldHeight = height;
  l->color = colour;
  l->sortingOrder = kOrder;
  return l;
}

host::SpriteRenderer* Bar(host::GameObject* parent, const char* name, host::Vec3 at,
                          host::Vec2 size, host::Color colour, int order) {
  host::GameObject* obj = parent->world().CreateObject(name, parent);
  obj->localPosition = at;
  auto* s = obj->AddComponent<host::SpriteRenderer>();
  s->size = size;
  s->color = colour;
  s->sortingOrder = order;
  return s;
}

float ScreenRatio() {
  const int h = host::Screen::height();
  // A window without height would divide by zero, so a portrait ratio is answered instead.
  return h > 0 ? static_cast<float>(host::Screen::width()) / static_cast<float>(h) : 0.5625f;
}

int BestOf(int songId) {
  PlayerDataModel* player = PlayerDataService::Instance().GetPlayerData();
  if (player == nullptr) return 0;
  // Looking up with find adds no entry for a song that was never played; such a song has a best of
  // 0.
  auto it = player->song_data.find(songId);
  return it == player->song_data.end() ? 0 : it->second.score;
}

// One decimal, so that the speed's steps show.
std::string Decimal(float value) {
  // Rounding happens once, on the tenths: 1.26 becomes 13 tenths and is written as 1.3.
  const int tenths = static_cast<int>(std::lround(value * 10.0f));
  return std::to_string(tenths / 10) + "." + std::to_string(std::abs(tenths % 10));
}

}  // namespace

// Each press is weighted 100, 70 or 40, and the mean is rounded. 8 perfect, 1 good and 1 bad give
// 910 / 10 = 91. Without presses the answer is -1, which Refresh shows as a dash.
int RunSidePanels::AccuracyPercent(int perfect, int good, int bad) {
  const int presses = perfect + good + bad;
  if (presses <= 0) return -1;
  const double weighted = perfect * 100.0 + good * 70.0 + bad * 40.0;
  return static_cast<int>(std::lround(weighted / presses));
}

// Counts from 1: in a level of 100 tiles, 99 presses are still loop 1 and the 100th opens loop 2.
// A level without tiles stays at loop 1 rather than dividing by zero.
int RunSidePanels::LoopNumber(int pressed, int levelTiles) {
  if (levelTiles <= 0 || pressed < 0) return 1;
  return pressed / levelTiles + 1;
}

// The share of the current loop that is done: 250 presses in a level of 100 tiles give 0.5. It
// falls back to 0 on the same press that raises LoopNumber.
float RunSidePanels::LoopProgress(int pressed, int levelTiles) {
  if (levelTiles <= 0 || pressed <= 0) return 0.0f;
  return static_cast<float>(pressed % levelTiles) / static_cast<float>(levelTiles);
}

// The component sits on the holder while everything drawn hangs under a separate root. Hiding the
// root therefore leaves the component's own object active, and Update can go on counting the
// combo. The hud must not be null.
RunSidePanels* RunSidePanels::Attach(host::GameObject* hud) {
  host::World& world = hud->world();
  host::GameObject* holder = world.CreateObject("SidePanels", hud);
  auto* panels = holder->AddComponent<RunSidePanels>();
  host::GameObject* root = world.CreateObject("Panels", holder);
  panels->root_ = root;
  for (int i = 0; i < 2; ++i) {
    const float x = i == 0 ? -kBoardHalfWidth : kBoardHalfWidth;
    panels->edges_[i] =
        Bar(root, "LaneEdge", {x, 0.0f, 0.0f}, {4.0f, 2.0f * kHalfHeight}, {1, 1, 1, 0.35f}, 2);
  }
  for (int lane = 0; lane < 4; ++lane) {
    BoardLabel* key = Line(root, "LaneKey", -kHalfHeight + 70.0f, 56.0f, kFaint);
    // Puts the four labels at -408, -136, 136 and 408, so they are centred on the board and 272
    // apart.
    key->gameObject().localPosition.x = static_cast<float>(lane * 272 - 408);
    key->bold = true;
    panels->laneKeys_[lane] = key;
  }
  panels->left_ = world.CreateObject("SongPanel", root);
  panels->right_ = world.CreateObject("RunPanel", root);
  host::GameObject* left = panels->left_;
  host::GameObject* right = panels->right_;
  panels->title_ = Line(left, "Title", 700.0f, 72.0f, kText);
  panels->title_->bold = true;
  panels->artist_ = Line(left, "Artist", 610.0f, 50.0f, kDim);
  panels->band_ = Line(left, "Band", 480.0f, 46.0f, kText);
  panels->loop_ = Line(left, "Loop", 380.0f, 46.0f, kText);
  panels->progressBack_ =
      Bar(left, "Progress", {0.0f, 310.0f, 0.0f}, {400.0f, 18.0f}, {1, 1, 1, 0.18f}, kOrder);
  panels->progressFill_ = Bar(left, "ProgressFill", {0.0f, 310.0f, 0.0f}, {0.0f, 18.0f},
                              {0.55f, 0.90f, 1.0f, 0.9f}, kOrder + 1);
  // The pivot is on the left edge, so a growing size.x extends the fill to the right from the
  // point that Place sets.
  panels->progressFill_->pivot = {0.0f, 0.5f};
  panels->best_ = Line(left, "Best", 200.0f, 46.0f, kDim);
  panels->cover_ = Bar(left, "Cover", {0.0f, -190.0f, 0.0f}, {440.0f, 440.0f}, kDim, kOrder);
  // The letter is a child of the cover, so it moves with it.
  panels->coverLetter_ = Line(&panels->cover_->gameObject(), "Letter", 0.0f, 260.0f, kText);
  panels->coverLetter_->bold = true;
  panels->score_ = Line(right, "Score", 700.0f, 72.0f, {1.0f, 0.45f, 0.45f, 1.0f});
  panels->score_->bold = true;
  panels->comboLine_ = Line(right, "Combo", 590.0f, 50.0f, kText);
  panels->accuracy_ = Line(right, "Accuracy", 500.0f, 46.0f, kText);
  panels->perfect_ = Line(right, "Perfect", 400.0f, 44.0f, {1.0f, 0.86f, 0.30f, 1.0f});
  panels->good_ = Line(right, "Good", 330.0f, 44.0f, {0.45f, 0.95f, 0.55f, 1.0f});
  panels->bad_ = Line(right, "Bad", 260.0f, 44.0f, {1.0f, 0.42f, 0.42f, 1.0f});
  panels->meter_ = HitErrorMeter::Attach(right, -150.0f);
  root->SetActive(false);
  return panels;
}

// Takes the tally as it stands for a baseline, so presses counted before the panels started do not
// enter the combo.
void RunSidePanels::Start() {
  seenHits_ = Counter::pefect + Counter::good;
  seenBad_ = Counter::bad;
}

void RunSidePanels::Update() {
  const float ratio = ScreenRatio();
  const bool wide = ratio > kWideRatio;
  if (wide != shown_) {
    shown_ = wide;
    root_->SetActive(wide);
    // No real half width is negative, so this forces Place to run when the panels come back, even
    // in a window of the same size.
    placedHalfWidth_ = -1.0f;
    host::Log::Info(std::string("Side panels ") + (wide ? "shown at " : "hidden at ") +
                    std::to_string(host::Screen::width()) + "x" +
                    std::to_string(host::Screen::height()));
  }
  // This runs before the hidden panels return early. If counting paused while hidden, one bad
  // press in that time would also wipe out all the hits that followed it.
  CountCombo();
  if (!shown_) return;
  const float halfWidth = kHalfHeight * ratio;
  if (halfWidth != placedHalfWidth_) Place(halfWidth);
  Refresh();
}

void RunSidePanels::Place(float halfWidth) {
  placedHalfWidth_ = halfWidth;
  // The space between the board's edge and the window's edge on one side; each panel is centred in
  // it. If halfWidth were 1500 and kBoardHalfWidth 500, the room would be 1000, the panels would
  // sit at -1000 and 1000, and the text share below would be 0.3.
  const float room = halfWidth - kBoardHalfWidth;
  const float centre = kBoardHalfWidth + room * 0.5f;
  left_->localPosition = {-centre, 0.0f, 0.0f};
  right_->localPosition = {centre, 0.0f, 0.0f};
  // A text may take nine tenths of its side, as a share of the whole width.
  const float share = 0.9f * room / (2.0f * halfWidth);
  for (BoardLabel* l : {title_, artist_, band_, loop_, best_, score_, comboLine_, accuracy_,
                        perfect_, good_, bad_}) {
    l->maxScreenWidth = share;
  }
  const float barWidth = 0.8f * room;
  progressBack_->size.x = barWidth;
  // Half the bar's width to the left of the panel's centre is where the back begins, so the fill
  // starts there too.
  progressFill_->gameObject().localPosition.x = -0.5f * barWidth;
  // The cover is square, at most 440, and shrinks with a narrow side: a bar width of 300 gives a
  // cover of 300 and a letter of 180.
  const float side = std::min(440.0f, barWidth);
  cover_->size = {side, side};
  coverLetter_->worldHeight = 0.6f * side;
  if (meter_ != nullptr) {
    // The meter is scaled down to the bar's width when it would not fit, but is not enlarged
    // beyond its own size.
    const float fit = std::min(1.0f, barWidth / (2.0f * HitErrorMeter::kHalfWidth));
    meter_->gameObject().localScale = {fit, fit, 1.0f};
  }
  // Keys may have been rebound since the last run.
  const KeyBindings keys = KeyBindings::Load();
  for (int lane = 0; lane < 4; ++lane)
    laneKeys_[lane]->text = KeyBindings::CodeName(keys.keys[lane]);
}

void RunSidePanels::CountCombo() {
  // From the rated counts, so that presses of every kind (the player's, auto-play's) count.
  const int hits = Counter::pefect + Counter::good;
  const int bad = Counter::bad;
  // A falling count is tested first, because only a cleared tally can lower it; adding the
  // difference then would make the combo negative.
  if (hits < seenHits_ || bad < seenBad_) {
    combo_ = 0;  // a new run cleared the tally
  } else if (bad > seenBad_) {
    combo_ = 0;
  } else {
    // Several presses can land between two frames, so the whole difference is added: hits going
    // from 10 to 12 add 2. If a bad press came in the same frame, the branch above leaves 0, since
    // the counts do not tell which was first.
    combo_ += hits - seenHits_;
  }
  seenHits_ = hits;
  seenBad_ = bad;
}

void RunSidePanels::SetLine(BoardLabel* label, const char* key, const std::string& value) {
  host::Localization& texts = host::Localization::Instance();
  // Without the table the figure alone is shown: a raw key would be worse.
  std::string text = texts.Exists(key) ? texts.Get(key) + ": " + value : value;
  // This is called for most lines on every frame, so the label is written only when its text
  // differs.
  if (label->text != text) label->text = std::move(text);
}

void RunSidePanels::Refresh() {
  const TessaroGameplayData& run = TessaroGameplayData::Instance();
  // Without a current song the title, artist, best score and cover keep what they last showed; the
  // run's figures below are still refreshed.
  if (auto song = CurrentSong()) {
    if (title_->text != song->songName) title_->text = song->songName;
    if (artist_->text != song->author) artist_->text = song->author;
    SetLine(best_, "runpanel_best", std::to_string(BestOf(song->id)));
    // The cover is chosen once per song, not on every frame; the remembered id marks it as done.
    if (song->id != coverSong_) {
      coverSong_ = song->id;
      // The song's painted cover, as the menus show it; the title's letter where none is made.
      if (host::Image* picture = host::CoverArt::Instance().For(song->songName)) {
        cover_->style.image = picture;
        cover_->style.kind = host::ShapeKind::Image;
        cover_->color = host::Color::White();
        coverLetter_->text.clear();
      } else {
        const SongCoverArt art = SongCoverArt::For(*song);
        cover_->color = art.top;
        coverLetter_->text = art.letter;
      }
    }
  }
  std::string band = BandChoice::DisplayName(run.difficult);
  host::Localization& texts = host::Localization::Instance();
  if (texts.Exists("runpanel_speed")) band += "  " + texts.Get("runpanel_speed") + ": ";
  band += Decimal(run.speed) + "\xC3\x97";
  SetLine(band_, "runpanel_band", band);
  const int tiles = run.GetTotalNote();
  SetLine(loop_, "runpanel_loop", std::to_string(LoopNumber(run.inGamePointPress, tiles)));
  // The full width comes from the back bar, which Place sizes, so Place has to run before the
  // first Refresh.
  progressFill_->size.x = progressBack_->size.x * LoopProgress(run.inGamePointPress, tiles);
  SetLine(score_, "runpanel_score", std::to_string(Counter::GetQuantity(Counter::KeyScore)));
  SetLine(comboLine_, "runpanel_combo", std::to_string(combo_));
  const int accuracy = AccuracyPercent(Counter::pefect, Counter::good, Counter::bad);
  SetLine(accuracy_, "runpanel_accuracy", accuracy < 0 ? "-" : std::to_string(accuracy) + " %");
  SetLine(perfect_, "runpanel_perfect", std::to_string(Counter::pefect));
  SetLine(good_, "runpanel_good", std::to_string(Counter::good));
  SetLine(bad_, "runpanel_bad", std::to_string(Counter::bad));
}

// Finds a line by the object name Attach gave it, such as "Score" or "Combo", not by its
// translated caption. An unknown name gives an empty string.
std::string RunSidePanels::LineText(const std::string& name) const {
  for (BoardLabel* l : {title_, artist_, band_, loop_, best_, score_, comboLine_, accuracy_,
                        perfect_, good_, bad_}) {
    if (l != nullptr && l->gameObject().name() == name) return l->text;
  }
  return {};
}

std::string RunSidePanels::LaneKey(int lane) const {
  // The range is tested before the array is read, so a lane outside 0 to 3 gives an empty string,
  // as does a label not built yet.
  return lane >= 0 && lane < 4 && laneKeys_[lane] != nullptr ? laneKeys_[lane]->text : "";
}
