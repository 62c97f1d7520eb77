// The streaming onset detector: one magnitude spectrum per frame in, flux, threshold and peaks out.
#pragma once

#include <span>
#include <vector>

#include "analysis/Types.hpp"

class AudioAnalyzer {
 public:
  AudioAnalyzer();

  // Frame length N in samples; also the length of the spectrum buffers.
  int numSamples = 1024;
  // Factor applied to the local mean flux.
  float thresholdMultiplier = 1.5f;
  // Width W of the local-mean window, in frames.
  int thresholdWindowSize = 50;
  // One record per frame, in time order.
  std::vector<SpectralFluxInfo> spectralFluxSamples;
  std::vector<float> curSpectrum;
  std::vector<float> prevSpectrum;
  // Next frame whose threshold is computed.
  int indexToProcess = 25;

  // Empty list, zeroed spectra, indexToProcess = W / 2. Keeps the list's capacity.
  void Reset();
  // Takes the next frame's spectrum (at most N bins are used) starting at `time` seconds.
  void AnalyzeSpectrum(std::span<const float> spectrum, float time);

  // Local mean flux around frame i times the multiplier.
  float GetFluxThreshold(int i) const;
  // Flux of frame i above its threshold, never negative.
  float GetPrunedSpectralFlux(int i) const;
  // Frame i's pruned flux is strictly above both neighbours'.
  bool IsPeak(int i) const;
  // Sum over the N buffer entries of the rise from the previous spectrum.
  float CalculateRectifiedSpectralFlux() const;
  // Sum of the current spectrum.
  float CalculateMagnitudeSpectrum() const;
  int NumSample() const { return numSamples; }
};
