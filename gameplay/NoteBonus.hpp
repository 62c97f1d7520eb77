// A bonus tile: its press grants a diamond or a life.
#pragma once

#include "gameplay/NoteSimple.hpp"
#include "gameplay/Types.hpp"

class NoteBonus : public NoteSimple {
 public:
  NoteBonus() { isBonus = true; }
  BonusType bonusType = BonusType::Diamond;
  host::GameObject* objMove = nullptr;

  PressResult Press(TouchCover* cover, int mode) override;
  TileKind Kind() const override { return TileKind::Bonus; }
};
