// Tile objects and their looks, made in code in place of scene templates.
#include "gameplay/TileFactory.hpp"

#include "gameplay/BoardLabel.hpp"
#include "gameplay/InGameUIController.hpp"
#include "gameplay/NoteBonus.hpp"
#include "gameplay/NoteDie.hpp"
#include "gameplay/NoteMulti.hpp"
#include "gameplay/NoteStart.hpp"
#include "host/core/Engine.hpp"
#include "host/physics/BoxCollider2D.hpp"

namespace {

// Puts tiles together from host objects. Each tile method gets an object with a touch box from
// NewTileObject, adds the tile's component, hangs sprites under it with AddSprite and stores the
// pointers in the component's fields. MakeDie goes its own way: its marker has no touch box and
// hangs under lineRoot, as that is set at the time of the call. Tile sizes are in board units from
// the lower left corner, and a higher sorting order draws in front. ApplyScreenScale works apart
// from the tiles and fits the camera root and the screen-fixed parts to a screen factor, passing
// over those that are null.
constexpr float kInset = 3.0f;  // gap between neighbouring tiles, board units
constexpr float kWidth = 272.0f;
constexpr float kHalo = 14.0f;  // how far a pressed tile's glow reaches past its lane cell

// The radius comes in board units and is stored in world units, so 18 becomes about 0.0186.
TilePicture Gradient(host::Color top, host::Color bottom, float radius = 18.0f) {
  TilePicture p;
  p.style.kind = host::ShapeKind::Rounded;
  p.style.gradient = true;
  p.style.gradientColor = bottom;
  p.style.cornerRadius = radius * TileFactory::kWorldPerBoardUnit;
  p.color = top;
  return p;
}

TilePicture Solid(host::Color c) {
  TilePicture p;
  p.color = c;
  return p;
}

host::SpriteRenderer* AddSprite(host::GameObject* parent, const char* name, host::Vec2 size,
                                host::Vec3 at, int order, const TilePicture& look) {
  host::GameObject* obj = host::CurrentWorld().CreateObject(name, parent);
  obj->localPosition = at;
  auto* sprite = obj->AddComponent<host::SpriteRenderer>();
  sprite->size = size;
  // With the pivot at the corner, the position given is the sprite's lower left corner, which the
  // inset and halo sums below rely on.
  sprite->pivot = {0.0f, 0.0f};
  sprite->sortingOrder = order;
  look.ApplyTo(*sprite);
  // ApplyTo keeps the alpha the renderer already had, so the picture's own alpha has to be set by
  // hand; without this the glow would not get its 0.55.
  sprite->color.a = look.color.a;
  return sprite;
}

const TilePicture kTileUp = Gradient({0.16f, 0.17f, 0.24f, 1.0f}, {0.03f, 0.03f, 0.06f, 1.0f});
// A pressed tile lights up: a bright face over a soft halo that fills its lane cell.
const TilePicture kTileDown = Gradient({0.86f, 0.95f, 1.0f, 1.0f}, {0.42f, 0.68f, 1.0f, 1.0f});
const TilePicture kGlow = Gradient({0.55f, 0.85f, 1.0f, 0.55f}, {0.20f, 0.45f, 1.0f, 0.25f}, 26.0f);
const TilePicture kLongBody =
    Gradient({0.10f, 0.12f, 0.20f, 1.0f}, {0.02f, 0.02f, 0.05f, 1.0f}, 6.0f);
// The fill changes length every frame: a plain colour, so no shape has to be baked per length.
const TilePicture kFill = Solid({0.25f, 0.65f, 1.0f, 0.85f});
const TilePicture kHead = Gradient({0.85f, 0.97f, 1.0f, 1.0f}, {0.40f, 0.80f, 1.0f, 1.0f}, 30.0f);

}  // namespace

host::GameObject* TileFactory::NewTileObject(const std::string& name) {
  host::GameObject* obj = host::CurrentWorld().CreateObject(name, poolRoot_);
  obj->layer = InGameUIController::kTileLayer;
  auto* box = obj->AddComponent<host::BoxCollider2D>();
  // Centred on a 480 tile, the 680 box runs from -100 to 580, so a touch up to 100 units below or
  // above the tile still lands on it.
  box->size = {kWidth, 680.0f};
  box->offset = {kWidth / 2.0f, 240.0f};
  return obj;
}

NoteSimple* TileFactory::MakeSimple(const std::string& name) {
  host::GameObject* obj = NewTileObject(name);
  auto* tile = obj->AddComponent<NoteSimple>();
  // The face is 266 by 474, which leaves 3 units free on each side of the cell.
  tile->sprite = AddSprite(obj, "sprite", {kWidth - 2 * kInset, 480.0f - 2 * kInset},
                           {kInset, kInset, 0}, 10, kTileUp);
  tile->onNoteSimple = kTileUp;
  tile->pressNoteSimple = kTileDown;
  // The halo is 300 by 508 and starts 14 units outside the cell. Its order 9 puts it behind the
  // face at 10, so only the rim shows around it.
  tile->glow = AddSprite(obj, "glow", {kWidth + 2 * kHalo, 480.0f + 2 * kHalo}, {-kHalo, -kHalo, 0},
                         9, kGlow);
  tile->glow->gameObject().SetActive(false);
  tile->box = obj->GetComponent<host::BoxCollider2D>();
  return tile;
}

NoteMulti* TileFactory::MakeMulti(const std::string& name) {
  host::GameObject* obj = NewTileObject(name);
  auto* tile = obj->AddComponent<NoteMulti>();
  tile->box = obj->GetComponent<host::BoxCollider2D>();
  tile->bgSprite =
      AddSprite(obj, "bg", {kWidth, 480.0f}, {0, 0, 0}, 8, Solid({0.3f, 0.5f, 0.9f, 0.10f}));
  // Body and fill are 4.8 units tall and stretched by their vertical scale to the tile's length.
  tile->sprite = AddSprite(obj, "body", {kWidth - 2 * kInset, 4.8f}, {kInset, 0, 0}, 10, kLongBody);
  tile->spriteLongNote = kLongBody;
  tile->onNoteSimple = kLongBody;
  tile->lineSprite = AddSprite(obj, "line", {2.0f, 310.0f}, {kWidth / 2.0f - 2.0f, 300.0f, 0}, 11,
                               Solid({0.55f, 0.75f, 1.0f, 0.55f}));
  tile->objActive = host::CurrentWorld().CreateObject("active", obj);
  // The fill hangs under the "active" object, so switching that one object shows or hides it.
  // Order 12 draws it over the body and the line.
  tile->tailSprite =
      AddSprite(tile->objActive, "fill", {kWidth - 2 * kInset, 4.8f}, {kInset, 0, 0}, 12, kFill);
  tile->bottomSprite = AddSprite(obj, "bottom", {kWidth - 2 * kInset, 24.0f}, {kInset, 0, 0}, 13,
                                 Solid({0.55f, 0.90f, 1.0f, 1.0f}));
  tile->posHeadTransform = host::CurrentWorld().CreateObject("head", obj);
  tile->headSprite = AddSprite(tile->posHeadTransform, "headSprite", {kWidth - 40.0f, 60.0f},
                               {20.0f, 0, 0}, 14, kHead);
  tile->spriteHead = {kHead};
  tile->blinkEffect =
      AddSprite(obj, "glow", {kWidth, 480.0f}, {0, 0, 0}, 15, Solid({0.6f, 0.9f, 1.0f, 0.18f}));
  tile->posEnd = host::CurrentWorld().CreateObject("end", obj);
  tile->lbScoreLabel = host::CurrentWorld().CreateObject("score", obj);
  for (int i = 0; i < 2; ++i) {
    host::GameObject* digit = host::CurrentWorld().CreateObject("digit", tile->lbScoreLabel);
    // The digits stand at x 60 and 130, to the right of the plus sign at 10. They are added left
    // to right, so entry 0 of the list is the left digit.
    digit->localPosition = {static_cast<float>(i) * 70.0f + 60.0f, 60.0f, 0.0f};
    auto* label = digit->AddComponent<BoardLabel>();
    label->worldHeight = 90.0f;
    label->color = {0.75f, 0.95f, 1.0f, 1.0f};
    label->sortingOrder = 20;
    tile->LUISriteNum.push_back(label);
  }
  host::GameObject* plus = host::CurrentWorld().CreateObject("plus", tile->lbScoreLabel);
  plus->localPosition = {10.0f, 60.0f, 0.0f};
  auto* plusLabel = plus->AddComponent<BoardLabel>();
  plusLabel->text = "+";
  plusLabel->worldHeight = 90.0f;
  plusLabel->color = {0.75f, 0.95f, 1.0f, 1.0f};
  plusLabel->sortingOrder = 20;
  // Score, fill, bottom edge and blink start switched off, so a new long tile shows just its
  // background, body, line and head.
  tile->lbScoreLabel->SetActive(false);
  tile->objActive->SetActive(false);
  tile->bottomSprite->gameObject().SetActive(false);
  tile->blinkEffect->gameObject().SetActive(false);
  return tile;
}

NoteBonus* TileFactory::MakeBonus(const std::string& name, BonusType type) {
  host::GameObject* obj = NewTileObject(name);
  auto* tile = obj->AddComponent<NoteBonus>();
  tile->bonusType = type;
  // Diamond is the one type tested for; any other bonus type gets the red look.
  const TilePicture look = type == BonusType::Diamond
                               ? Gradient({0.45f, 0.95f, 1.0f, 1.0f}, {0.10f, 0.50f, 0.90f, 1.0f})
                               : Gradient({1.0f, 0.55f, 0.65f, 1.0f}, {0.85f, 0.15f, 0.30f, 1.0f});
  tile->sprite = AddSprite(obj, "sprite", {kWidth - 2 * kInset, 480.0f - 2 * kInset},
                           {kInset, kInset, 0}, 10, look);
  tile->onNoteSimple = look;
  tile->pressNoteSimple = kTileDown;
  tile->glow = AddSprite(obj, "glow", {kWidth + 2 * kHalo, 480.0f + 2 * kHalo}, {-kHalo, -kHalo, 0},
                         9, kGlow);
  tile->glow->gameObject().SetActive(false);
  tile->box = obj->GetComponent<host::BoxCollider2D>();
  // The object to move is the tile's root, so its sprite, glow and touch box move along with it.
  tile->objMove = obj;
  return tile;
}

NoteStart* TileFactory::MakeStart(const std::string& name) {
  host::GameObject* obj = NewTileObject(name);
  auto* tile = obj->AddComponent<NoteStart>();
  // Unlike the simple and bonus tiles, this one gets no pressed picture and no glow here.
  const TilePicture look = Gradient({0.35f, 0.65f, 1.0f, 1.0f}, {0.15f, 0.30f, 0.85f, 1.0f});
  tile->sprite = AddSprite(obj, "sprite", {kWidth - 2 * kInset, 480.0f - 2 * kInset},
                           {kInset, kInset, 0}, 10, look);
  tile->onNoteSimple = look;
  tile->box = obj->GetComponent<host::BoxCollider2D>();
  host::GameObject* caption = host::CurrentWorld().CreateObject("caption", obj);
  // The middle of the 272 by 480 cell.
  caption->localPosition = {kWidth / 2.0f, 240.0f, 0.0f};
  auto* label = caption->AddComponent<BoardLabel>();
  label->text = "START";
  label->worldHeight = 60.0f;
  label->sortingOrder = 20;
  return tile;
}

NoteDie* TileFactory::MakeDie() {
  host::GameObject* obj = host::CurrentWorld().CreateObject("die", lineRoot);
  auto* marker = obj->AddComponent<NoteDie>();
  // 4.8 units tall at scale 100 for a 480-unit row (the marker's scale rule).
  marker->sprite =
      AddSprite(obj, "sprite", {kWidth, 4.848f}, {0, 0, 0}, 9,
                Gradient({1.0f, 0.30f, 0.30f, 0.95f}, {0.75f, 0.05f, 0.10f, 0.95f}, 0.2f));
  return marker;
}

void TileFactory::ApplyScreenScale(float scale) {
  if (cameraRoot != nullptr) {
    // Dividing by the factor makes a camera unit larger on a small factor: at 0.75 it covers 1.333
    // board units. A factor of zero or less counts as 1, here and in k below.
    const float s = kWorldPerBoardUnit / (scale > 0.0f ? scale : 1.0f);
    cameraRoot->localScale = {s, s, 1.0f};
  }
  const float k = scale > 0.0f ? scale : 1.0f;
  // One camera unit is 1/k board units; the screen's half height is max(1, k) world units.
  const float screenFactor = k * (k > 1.0f ? k : 1.0f);
  // Together with the camera root's scale this leaves max(1, k) board-unit sizes per hud unit, so
  // half the screen height is always about 967 hud units. A k of 0.75 gives 0.75, a k of 1.25
  // gives 1.5625.
  if (hud != nullptr) hud->localScale = {screenFactor, screenFactor, 1.0f};
  // The k cancels the 1/k of the camera root, so children of these two roots are placed in plain
  // board units.
  if (boardAligned != nullptr) boardAligned->localScale = {k, k, 1.0f};
  if (perfectRoot != nullptr) perfectRoot->localScale = {k, k, 1.0f};
  if (backdrop != nullptr) {
    // The background camera shows max(1, k) world units each way up and 0.5625 / k as wide.
    const float halfHeight = k > 1.0f ? k : 1.0f;
    // For k 1.25 this is 1.125 wide and 2.5 high; for k 0.75 it is 1.5 wide and 2 high.
    backdrop->size = {2.0f * halfHeight * 0.5625f / k, 2.0f * halfHeight};
  }
  if (backgroundCollider != nullptr) {
    if (auto* box = backgroundCollider->GetComponent<host::BoxCollider2D>()) {
      // The board's width in camera units, and far taller than any screen.
      box->size = {1088.0f * scale, 100000.0f};
    }
  }
}
