// Segment lookup and the level's segment markers.
#include "song/SongSegments.hpp"

#include "startup/ConfigSongDataItem.hpp"

// Maps a song time to its segment and marks where segments meet in a finished level. Place must
// have set indexTrack on the tiles before SetSegmentMarkers compares neighbours.
SongSegments::SongSegments() : clip_{0.0f}, speed_{1.0f} {}

SongSegments::SongSegments(std::vector<float> clip, std::vector<float> speed)
    : clip_(std::move(clip)), speed_(std::move(speed)) {
  // The start list is settled first, so each index from IndexOf is valid in both lists.
  if (clip_.empty()) clip_.push_back(0.0f);
  if (speed_.size() < clip_.size()) speed_.resize(clip_.size(), 1.0f);
}

SongSegments SongSegments::FromSong(const ConfigSongDataItem& song) {
  return SongSegments(song.SongTrackClip(), song.SongTrackSpeed());
}

int SongSegments::IndexOf(float t) const {
  for (int j = Count() - 1; j >= 0; --j) {
    if (clip_[j] <= t) return j;
  }
  return 0;
}

void SongSegments::Place(NoteData& note, float t) const {
  const int j = IndexOf(t);
  note.indexTrack = j + 1;
  note.speedBegin = speed_[j];
}

void SongSegments::SetSegmentMarkers(std::vector<NoteData>& notes, int segmentCount) {
  const int count = static_cast<int>(notes.size());
  if (count == 0) return;
  notes.front().noteEvent = 1;
  // With a single tile this replaces the 1 just set.
  notes.back().noteEvent = 2 * segmentCount;
  // The first and the last pair are never looked at: their markers are the level's own.
  for (int i = 1; i <= count - 3; ++i) {
    if (notes[i].indexTrack != notes[i + 1].indexTrack) {
      // Going from segment 1 to 2 writes 2 on the left tile and 3 on the right.
      notes[i].noteEvent = 2 * notes[i].indexTrack;
      notes[i + 1].noteEvent = 2 * notes[i].indexTrack + 1;
    }
  }
}
