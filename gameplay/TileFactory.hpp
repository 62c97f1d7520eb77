// Builds the board's objects in code: tiles of every kind, red markers, and their looks.
#pragma once

#include <string>

#include "gameplay/Types.hpp"
#include "host/core/GameObject.hpp"
#include "host/render/SpriteRenderer.hpp"

class NoteBonus;
class NoteDie;
class NoteMulti;
class NoteSimple;
class NoteStart;
class NoteTouchEffectManagement;

class TileFactory {
 public:
  // Board units are drawn at this many world units each (the board is 1088 wide).
  static constexpr float kWorldPerBoardUnit = 1.125f / 1088.0f;

  explicit TileFactory(host::GameObject* poolRoot) : poolRoot_(poolRoot) {}

  NoteSimple* MakeSimple(const std::string& name);
  NoteMulti* MakeMulti(const std::string& name);
  NoteBonus* MakeBonus(const std::string& name, BonusType type);
  NoteStart* MakeStart(const std::string& name);
  NoteDie* MakeDie();

  // The camera's parent turns camera units into world units for this screen factor.
  void ApplyScreenScale(float scale);
  host::GameObject* cameraRoot = nullptr;
  host::GameObject* lineRoot = nullptr;
  host::GameObject* backgroundCollider = nullptr;
  // Parts fixed on the screen (children of the camera, in camera units): they are scaled so they
  // keep their place and size on any screen shape.
  host::GameObject* hud = nullptr;           // scaled with the screen height
  host::GameObject* boardAligned = nullptr;  // scaled to board units (column lines, perfect line)
  host::GameObject* perfectRoot = nullptr;
  // The background picture behind the board: sized to the screen, never larger, since a
  // gradient is drawn once into a texture of its full size.
  host::SpriteRenderer* backdrop = nullptr;

 private:
  host::GameObject* NewTileObject(const std::string& name);
  host::GameObject* poolRoot_;
};
