// Records and enums of the audio onset analysis: per-frame flux, decoded audio, settings, state.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// One analysis frame of the onset detector.
struct SpectralFluxInfo {
  float time = 0.0f;                // start of the frame in the song, seconds
  float spectralFlux = 0.0f;        // rectified spectral flux
  float threshold = 0.0f;           // adaptive threshold at this frame
  float prunedSpectralFlux = 0.0f;  // flux above the threshold, never negative
  float magnitude = 0.0f;           // sum of the frame's spectrum magnitudes (loudness)
  bool isPeak = false;
};

// A song's samples as the analysis receives them: interleaved, floats at full scale 1.
struct DecodedAudio {
  std::string name;
  std::vector<float> samples;
  int channels = 0;
  int sampleRate = 0;
  bool truncated = false;  // the file broke off part way; what decoded before that is kept

  std::int64_t Frames() const {
    return channels > 0 ? static_cast<std::int64_t>(samples.size()) / channels : 0;
  }
  double Length() const {
    return sampleRate > 0 ? static_cast<double>(Frames()) / sampleRate : 0.0;
  }
};

// The shape of a song whose samples come a block at a time.
struct AudioStreamFormat {
  int channels = 0;
  int sampleRate = 0;
  std::int64_t expectedFrames = 0;  // what the file's headers promise; 0 when they do not say
};

// Which onset detector makes the tiles. Catalogue songs always use `Spectral`; the player's own
// music may use `Fine`, which finds onsets more precisely at about the same cost.
enum class OnsetMethod : int {
  Spectral = 0,  // non-overlapping frames, flux against a local mean
  Fine = 1,      // overlapping frames, whitened log spectrum, local-maximum peak picking
};

const char* ToString(OnsetMethod method);
// "spectral" / "fine" (any letter case); nullopt for anything else.
std::optional<OnsetMethod> OnsetMethodFromName(std::string_view name);

// Where an analysis stands, as the level loader polls it.
enum class AnalysisState : int {
  Idle = 0,     // nothing started
  Running = 1,  // the worker is busy
  Done = 2,     // the tiles are in the result holder
  Failed = 3,   // an error text is available; the result holder is untouched
};
