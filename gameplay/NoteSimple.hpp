// The short tile, and the base of every tile on the board: placement, press, rating, recycling.
#pragma once

#include <optional>

#include "gameplay/TilePicture.hpp"
#include "gameplay/TileRules.hpp"
#include "gameplay/TouchCover.hpp"
#include "gameplay/Types.hpp"
#include "host/core/Component.hpp"
#include "host/physics/BoxCollider2D.hpp"
#include "host/render/SpriteRenderer.hpp"
#include "song/Types.hpp"

class NoteSimple : public host::Component {
 public:
  // Scene parts, set by the tile factory.
  host::SpriteRenderer* sprite = nullptr;
  host::SpriteRenderer* glow = nullptr;  // lit behind the tile once it is pressed
  std::optional<TilePicture> pressNoteSimple;
  std::optional<TilePicture> onNoteSimple;
  bool isLongNote = false;
  bool isBonus = false;
  host::GameObject* poolRoot = nullptr;

  // The level entry shown; shared with the level list, not owned.
  NoteData* data = nullptr;
  int tileIndex = 0;
  int indexColumn = 0;
  int height = 480;
  int coffLoop = 0;
  bool isClickable = true;
  TouchCover* touchCover = nullptr;  // valid only during the press that set it
  bool isFinish = false;
  host::BoxCollider2D* box = nullptr;
  bool isSilentNote = false;
  host::GameObject* tf = nullptr;
  float centerNotePos = 240.0f;
  // Handed over by the board that owns the tile (null for a tile on its own: defaults).
  const TileContext* context = nullptr;

  // Called once when the pool creates the tile.
  void SetupInPool(host::GameObject* rootPool);
  // Places and arms the tile for one level entry.
  virtual void Setup(NoteData* noteData, host::Vec3 spawnPos, int loop, int index, int column,
                     bool silent);
  // Back under the pool root, clickable and not finished.
  virtual void Reset();
  // Marks the tile pressed and answers what the board is to do about it; the tile changes only
  // itself. A second press is not taken.
  virtual PressResult Press(TouchCover* cover, int mode);
  virtual void OnKeepTouch() {}
  // Completes a hold; the bonus points it pays (0: none).
  virtual int OnReleaseTouch() { return 0; }
  virtual void EffectWhenFinish();
  // How far above its bottom the screen's bottom edge may pass before the tile counts as missed.
  virtual float GetDistanceAcceptPass() const {
    return static_cast<float>(TileRules::kShortTileHeight);
  }
  virtual TileKind Kind() const { return TileKind::Short; }

  float GetTopHeightForPass() const;
  float GetTopHeightForReset() const;
  bool GetFinish() const { return isFinish; }
  bool IsClickable() const { return isClickable; }
  void ResetClickable() { isClickable = true; }
  // 3 perfect, 2 good, 1 bad: where the tile's centre is against the perfect line, capped by
  // how far the finger was from the line. Both in board units.
  int GetModePerfect(host::Vec3 vecPerfect, host::Vec3 pressLocation) const;

  // Local y of the tile on the board (its bottom).
  float Y() const;

  void Start() override;

 protected:
  const TileContext& Context() const;
  // The answer of every good press: unless silent the run advances and the song plays on;
  // auto-play picks the rating; the score grows by it.
  PressResult GoodPress(int mode) const;
  void ShowPicture(const std::optional<TilePicture>& picture);
};
