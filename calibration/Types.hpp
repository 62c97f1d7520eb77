// Records of the calibration screen: the metronome's shape and what a calibration found.
#pragma once

// The click track: a count-in the player listens to, then the beats they tap along to.
struct MetronomeShape {
  double firstClick = 0.5;   // seconds of silence before the first click
  double beatSeconds = 0.5;  // 120 beats a minute
  int countIn = 4;
  int beats = 16;
  int Clicks() const { return countIn + beats; }
  // Song time of click `index` (0 the first of the count-in).
  double ClickTime(int index) const { return firstClick + beatSeconds * index; }
};

// The median of the taps' offsets from their clicks and the median distance from it (the
// spread), in milliseconds; positive: the taps come after the clicks.
struct CalibrationFinding {
  float offsetMs = 0.0f;
  float spreadMs = 0.0f;
  int taps = 0;
};
