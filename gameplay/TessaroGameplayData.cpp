// Gameplay data singleton: the level's tiles.
#include "gameplay/TessaroGameplayData.hpp"

void TessaroGameplayData::SetNotesData(std::vector<NoteData> notes) {
  notesData = std::move(notes);
}
