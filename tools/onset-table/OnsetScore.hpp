// Scores detected onset times against known ones (matches within a tolerance, precision,
// recall, F-measure) and finds the known ones' song times from a note file's times.
#pragma once

#include <vector>

struct OnsetScore {
  int matched = 0;      // detections paired with a reference onset
  int extra = 0;        // detections without one
  int missed = 0;       // reference onsets without a detection
  double offset = 0.0;  // sum of (detected - reference) over the matches, seconds

  double Precision() const;
  double Recall() const;
  double FMeasure() const;
  double MeanOffset() const;
  OnsetScore& operator+=(const OnsetScore& other);
};

// Pairs each reference onset with at most one detection no further than `tolerance` away,
// walking both sorted lists once (the nearest-first pairing of onset evaluations).
OnsetScore ScoreOnsets(std::vector<double> reference, std::vector<double> detected,
                       double tolerance);

// Note-file time to song time: while segment j plays the board runs speed[j] times faster than
// the song, and the segment starts `clip` are given in note-file time.
double SongTime(double noteTime, const std::vector<float>& clip, const std::vector<float>& speed);

// Sorted times with any closer than `gap` to the one before merged into it.
std::vector<double> MergeClose(std::vector<double> times, double gap);
