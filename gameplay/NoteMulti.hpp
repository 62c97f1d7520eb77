// The long tile: pressed, then held while its fill grows with the board; a full hold pays a bonus.
#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include "gameplay/NoteSimple.hpp"
#include "gameplay/PlainTween.hpp"

class BoardLabel;
class NoteTouchEffectManagement;

class NoteMulti : public NoteSimple {
 public:
  static constexpr int MAX_COLLIDER_ADDITIONAL_SIZE =
      static_cast<int>(TileRules::kMaxColliderExtra);

  host::SpriteRenderer* headSprite = nullptr;    // the moving head of the fill
  host::SpriteRenderer* tailSprite = nullptr;    // the filled part
  host::SpriteRenderer* bottomSprite = nullptr;  // the bottom cap of the fill
  host::SpriteRenderer* bgSprite = nullptr;      // the background
  host::SpriteRenderer* lineSprite = nullptr;    // the centre line
  host::GameObject* posHeadTransform = nullptr;
  host::GameObject* posEnd = nullptr;
  std::optional<TilePicture> spriteLongNote;
  host::SpriteRenderer* blinkEffect = nullptr;  // glow pulsing while held
  NoteTouchEffectManagement* touchKeepEffect = nullptr;
  std::vector<TilePicture> spriteHead;
  host::GameObject* objActive = nullptr;
  float cacheYHeight = 0.0f;
  bool isMoveComplete = false;
  int score = 0;
  bool isActiveAuto = false;
  host::GameObject* lbScoreLabel = nullptr;
  std::vector<BoardLabel*> LUISriteNum;  // two digit renderers
  float lastUpdate = 0.0f;

  void Setup(NoteData* noteData, host::Vec3 spawnPos, int loop, int index, int column,
             bool silent) override;
  void Reset() override;
  PressResult Press(TouchCover* cover, int mode) override;
  void OnKeepTouch() override;
  int OnReleaseTouch() override;
  void EffectWhenFinish() override;
  float GetDistanceAcceptPass() const override { return TileRules::kLongTileAcceptPass; }
  TileKind Kind() const override { return TileKind::Long; }

  // The finger's board position at the press: the fill starts there (at least 380).
  void OnShowUIWhenPress(host::Vec3 posTouch);
  // Grows the fill by the camera's movement (camera units); completes the hold when full and
  // answers the bonus points that pays (0 otherwise).
  int IncreaseActiveHeight(float addY);
  void SetupActiveHeight();
  bool IsMoveCompleted() const { return isMoveComplete; }
  // The finger left: stop the hold effects; the tile stays pressed.
  void OnKeepTouchEnd();
  void SetTextNumScore(int n);
  static const std::string& GetScoreText(int value);

  // The looks' animations (glow while held, fade when done).
  void Update() override;

 private:
  void StopBlink();
  PlainTween blink_;
  PlainTween fade_;
};
