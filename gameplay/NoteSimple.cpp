// Short tiles: placement on the board, the press, the rating and the pool cycle.
#include "gameplay/NoteSimple.hpp"

#include "gameplay/GameRandom.hpp"
#include "gameplay/GameplayConfig.hpp"
#include "host/core/GameObject.hpp"

namespace {
// Context() answers this when the tile has no board, so callers can read board values without a
// null check.
const TileContext kNoBoard{};
}

void NoteSimple::Start() {
  centerNotePos = GameplayConfig().NOTE_CENTER;
}

const TileContext& NoteSimple::Context() const {
  return context != nullptr ? *context : kNoBoard;
}

// The root has to be stored before Reset runs, because Reset parents the tile to it.
void NoteSimple::SetupInPool(host::GameObject* rootPool) {
  poolRoot = rootPool;
  Reset();
}

// The picture, level entry and collider keep their last values here; a reused tile gets its
// picture and collider size from the next Setup.
void NoteSimple::Reset() {
  tf = &gameObject();
  tf->SetParent(poolRoot);
  tf->localScale = host::Vec3::One();
  tf->localPosition = {};
  isFinish = false;
  isClickable = true;
}

void NoteSimple::ShowPicture(const std::optional<TilePicture>& picture) {
  if (sprite != nullptr && picture) picture->ApplyTo(*sprite);
  // Addresses are compared, not contents: the glow lights only when the caller passes the
  // pressNoteSimple member itself, and a copy of it would switch the glow off.
  if (glow != nullptr) glow->gameObject().SetActive(&picture == &pressNoteSimple);
}

float NoteSimple::Y() const {
  return gameObject().localPosition.y;
}

void NoteSimple::Setup(NoteData* noteData, host::Vec3 spawnPos, int loop, int index, int column,
                       bool silent) {
  gameObject().SetActive(true);
  coffLoop = loop;
  isSilentNote = silent;
  tileIndex = index;
  indexColumn = column;
  // A bonus tile ignores noteData and keeps the entry it already has, so its height on the board
  // comes from that entry.
  if (!isBonus) data = noteData;

  const TileContext& board = Context();
  tf = &gameObject();
  tf->SetParent(board.lineRoot);
  tf->localScale = host::Vec3::One();

  const float appear = data != nullptr ? data->timeAppear : 0.0f;
  // If spawnPos.y is 0, fixStartHeight 100, timeAppear 2, beginDistanceBySecond 900 and the extra
  // distance 0, the tile's y is 1900.
  tf->localPosition = {static_cast<float>(column * TileRules::kColumnWidth),
                       spawnPos.y + static_cast<float>(board.fixStartHeight) +
                           appear * board.beginDistanceBySecond + board.addExtraDistance,
                       0.0f};

  if (box == nullptr) box = gameObject().GetComponent<host::BoxCollider2D>();
  if (box != nullptr) {
    // The height depends on the board's speed, so a pooled tile needs it set again at every Setup,
    // while the box itself is looked up once.
    box->size.y = ShortTileColliderHeight(board.speedFactor);
    box->offset.y = TileRules::kShortColliderOffsetY;
  }

  isClickable = true;
  height = TileRules::kShortTileHeight;
  isFinish = false;
  ShowPicture(onNoteSimple);
  if (sprite != nullptr) sprite->color.a = 1.0f;
}

PressResult NoteSimple::Press(TouchCover* cover, int mode) {
  touchCover = cover;
  // The cover is stored even for a refused press, which otherwise changes nothing and answers a
  // default result.
  if (!isClickable) return {};
  isFinish = true;
  isClickable = false;
  const PressResult result = GoodPress(mode);
  EffectWhenFinish();
  return result;
}

PressResult NoteSimple::GoodPress(int mode) const {
  PressResult result;
  result.taken = true;
  result.sounding = !isSilentNote && data != nullptr;
  result.rating = mode;
  // Auto-play discards the mode passed in, and ratingPicked tells the caller so.
  if (Context().autoPlay) {
    result.rating = GameRandom::Range(1, 4);
    result.ratingPicked = true;
  }
  return result;
}

void NoteSimple::EffectWhenFinish() {
  ShowPicture(pressNoteSimple);
}

// GetDistanceAcceptPass is virtual, so a long tile changes its limit without overriding this
// method.
float NoteSimple::GetTopHeightForPass() const {
  return TileRules::TopHeightForPass(Y(), GetDistanceAcceptPass(), Context().SelfPlaying());
}

float NoteSimple::GetTopHeightForReset() const {
  return TileRules::TopHeightForReset(Y(), height);
}

int NoteSimple::GetModePerfect(host::Vec3 vecPerfect, host::Vec3 pressLocation) const {
  const GameConfigModel& config = GameplayConfig();
  const TileRules::RatingWindows windows{config.DISTANCE_WITH_NOTE, config.DISTANCE_PERFECT,
                                         config.DISTANCE_GOOD};
  // Y() is the tile's bottom, so the centre offset is added: with 240, a tile at 1000 is rated at
  // 1240.
  return TileRules::Rating(vecPerfect.y, pressLocation.y, Y() + centerNotePos, windows);
}
