// Song segments: which segment a time falls in, its speed, and the segment markers of a level.
#pragma once

#include <vector>

#include "song/Types.hpp"

class ConfigSongDataItem;

class SongSegments {
 public:
  // One segment from 0 s at speed 1.
  SongSegments();
  // Segment start times and their speed factors. An empty start list becomes one segment from
  // 0 s; speeds missing for a segment are 1 (the same rule as the catalogue record).
  SongSegments(std::vector<float> clip, std::vector<float> speed);
  static SongSegments FromSong(const ConfigSongDataItem& song);

  // Number of segments (N of the markers), at least 1.
  int Count() const { return static_cast<int>(clip_.size()); }
  const std::vector<float>& Clip() const { return clip_; }
  const std::vector<float>& Speed() const { return speed_; }

  // The last segment index j (0-based) whose start is <= t; 0 when t lies before all starts.
  int IndexOf(float t) const;
  // Fills indexTrack (1-based) and speedBegin of a tile from its time t.
  void Place(NoteData& note, float t) const;

  // Marks a finished level: 1 on the first tile, 2N on the last, and 2k / 2k+1 around each
  // change of segment between tiles 1 .. C-2 (later pairs overwrite earlier ones). Nothing
  // happens to an empty list.
  static void SetSegmentMarkers(std::vector<NoteData>& notes, int segmentCount);

 private:
  std::vector<float> clip_;
  std::vector<float> speed_;
};
