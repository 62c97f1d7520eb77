// The process-wide record of the level being played and of the run on it.
#pragma once

#include <vector>

#include "host/core/Singleton.hpp"
#include "song/Types.hpp"

class TessaroGameplayData : public host::Singleton<TessaroGameplayData> {
 public:
  // Difficulty of the level; the level loader copies the song's difficulty here.
  Difficulty difficult = Difficulty::Advanced;
  // The level in board order; replaced for each song.
  std::vector<NoteData> notesData;

  // Replaces the level with a new list of tiles.
  void SetNotesData(std::vector<NoteData> notes);

 private:
  friend class host::Singleton<TessaroGameplayData>;
  TessaroGameplayData() = default;
};
