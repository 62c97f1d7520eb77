// The process-wide record of the level being played and of the run on it: counters, awards,
// game speed and board scroll speed.
#pragma once

#include <array>
#include <memory>
#include <vector>

#include "gameplay/Types.hpp"
#include "host/core/Singleton.hpp"
#include "song/Types.hpp"

class ConfigSongDataItem;

class TessaroGameplayData : public host::Singleton<TessaroGameplayData> {
 public:
  // Difficulty of the level; the level loader copies the song's difficulty here.
  Difficulty difficult = Difficulty::Advanced;
  // The level in board order; replaced for each song.
  std::vector<NoteData> notesData;
  GameMode gameMode = GameMode::NORMAL;
  BtnFunc btnFunc = BtnFunc::Normal;
  int inGamePointPress = 0;
  int inGameTrack = 0;
  int star = 0;
  float speed = 1.0f;
  float cameraSpeed = 0.0f;
  std::array<int, 7> pointToNextStar{};

  int InGamePointPress() const { return inGamePointPress; }
  int InGameTrack() const { return inGameTrack; }
  int Star() const { return star; }
  // 1-3 are stars, 4-6 crowns; anything above 5 is stored as 6.
  void SetStar(int value) { star = value > 5 ? 6 : value; }
  float Speed() const { return speed; }
  float CameraSpeed() const { return cameraSpeed; }

  // Replaces the level with a new list of tiles, at the song's own distance per second.
  void SetNotesData(std::vector<NoteData> notes);
  // Stores a level made for the current song after the placement rule: raised to the distance
  // its closest rows need (and thinned where even the readable maximum is short) when the
  // song's distance would let tiles of one column overlap. Returns the distance used.
  float SetPlacedNotesData(std::vector<NoteData> notes);
  // The level's scroll distance: the placement's when it raised it, else 0 (the song's holds).
  float levelDistancePerSecond = 0.0f;

  // Prepares a new run: counters, award table (outside challenges), speed, scroll speed.
  void ResetNewGame();
  void SetCameraSpeed();
  float GetSpeedSoundTrack() const;
  int GetNumTileTillNextStar() const;
  bool IsChallengeMode() const;
  int GetTotalNote() const;
  std::shared_ptr<const ConfigSongDataItem> InitSongPlay(int id) const;
  // A good press on a sounding tile. True when it earned an award (stars or crowns), which the
  // caller shows.
  bool IncreasePressSuccess(const NoteData& noteData);
  // Turns the mode asked for by the menus into the run's mode, then asks for Normal again.
  void ApplyRequestedMode();

  // The song the speeds come from; by default the current song. Tests give their own.
  std::shared_ptr<ConfigSongDataItem> Song() const;
  void SetSongOverride(std::shared_ptr<ConfigSongDataItem> song) {
    songOverride_ = std::move(song);
  }

 private:
  friend class host::Singleton<TessaroGameplayData>;
  TessaroGameplayData() = default;
  int SegmentCount(const ConfigSongDataItem* song) const;
  float SegmentFactor(const ConfigSongDataItem* song) const;
  std::shared_ptr<ConfigSongDataItem> songOverride_;
};
