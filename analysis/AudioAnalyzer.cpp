// The streaming onset detector: one magnitude spectrum per frame in, flux, threshold and peaks out.
#include "analysis/AudioAnalyzer.hpp"

#include <algorithm>

// Finds onsets in a stream of spectra. Each AnalyzeSpectrum call stores one new frame; once a full
// window is stored, it also finishes an older one, setting the threshold and pruned flux at
// indexToProcess and then judging the frame before it as a peak. Results trail the input by about
// half a window, because the threshold averages frames from both sides. Frames must come in time
// order, with Reset between separate recordings, since the previous spectrum and stored frames
// carry over.
AudioAnalyzer::AudioAnalyzer()
    : curSpectrum(static_cast<std::size_t>(numSamples), 0.0f),
      prevSpectrum(static_cast<std::size_t>(numSamples), 0.0f),
      indexToProcess(thresholdWindowSize / 2) {}

void AudioAnalyzer::Reset() {
  spectralFluxSamples.clear();
  curSpectrum.assign(static_cast<std::size_t>(numSamples), 0.0f);
  prevSpectrum.assign(static_cast<std::size_t>(numSamples), 0.0f);
  indexToProcess = thresholdWindowSize / 2;
}

void AudioAnalyzer::AnalyzeSpectrum(std::span<const float> spectrum, float time) {
  // The swap turns the last frame into the previous one without copying; the buffer it frees is
  // then overwritten in full.
  curSpectrum.swap(prevSpectrum);
  const std::size_t n = std::min(spectrum.size(), curSpectrum.size());
  std::copy_n(spectrum.begin(), n, curSpectrum.begin());
  // A spectrum shorter than the buffer would leave values from two frames ago at its end, and
  // these would count as flux.
  std::fill(curSpectrum.begin() + static_cast<std::ptrdiff_t>(n), curSpectrum.end(), 0.0f);

  SpectralFluxInfo info;
  info.time = time;
  info.spectralFlux = CalculateRectifiedSpectralFlux();
  info.magnitude = CalculateMagnitudeSpectrum();
  spectralFluxSamples.push_back(info);

  if (static_cast<int>(spectralFluxSamples.size()) < thresholdWindowSize) return;

  const int i = indexToProcess;
  SpectralFluxInfo& current = spectralFluxSamples[static_cast<std::size_t>(i)];
  current.threshold = GetFluxThreshold(i);
  // Reads the threshold stored just above, so the two steps cannot change places.
  current.prunedSpectralFlux = GetPrunedSpectralFlux(i);
  const int previous = i - 1;
  // A peak needs the pruned flux of both neighbours, and the later one has only now been computed,
  // so this test runs one frame behind.
  spectralFluxSamples[static_cast<std::size_t>(previous)].isPeak = IsPeak(previous);
  ++indexToProcess;
}

float AudioAnalyzer::GetFluxThreshold(int i) const {
  const int count = static_cast<int>(spectralFluxSamples.size());
  const int half = thresholdWindowSize / 2;
  const int begin = std::max(0, i - half);
  const int end = std::min(count - 1, i + half);
  if (end <= begin) return 0.0f;
  double sum = 0.0;
  // The end is left out of both the sum and the divisor. With a window of 50 and 50 frames stored,
  // i is 25 and frames 0 to 48 are averaged.
  for (int k = begin; k < end; ++k)
    sum += spectralFluxSamples[static_cast<std::size_t>(k)].spectralFlux;
  const double mean = sum / (end - begin);
  return static_cast<float>(mean * thresholdMultiplier);
}

float AudioAnalyzer::GetPrunedSpectralFlux(int i) const {
  const SpectralFluxInfo& f = spectralFluxSamples[static_cast<std::size_t>(i)];
  return std::max(0.0f, f.spectralFlux - f.threshold);
}

bool AudioAnalyzer::IsPeak(int i) const {
  if (i < 1 || i + 1 >= static_cast<int>(spectralFluxSamples.size())) return false;
  const auto at = static_cast<std::size_t>(i);
  const float here = spectralFluxSamples[at].prunedSpectralFlux;
  // Both comparisons are strict, so two equal values side by side give no peak, nor does a frame
  // pruned to 0.
  return here > spectralFluxSamples[at - 1].prunedSpectralFlux &&
         here > spectralFluxSamples[at + 1].prunedSpectralFlux;
}

float AudioAnalyzer::CalculateRectifiedSpectralFlux() const {
  float sum = 0.0f;
  for (std::size_t i = 0; i < curSpectrum.size(); ++i) {
    // Only rises count: bins going from 0.2 to 0.5 and from 0.9 to 0.4 add 0.3 and 0. After a
    // reset the previous spectrum is all zeros, so the first frame's flux equals its whole
    // magnitude.
    sum += std::max(0.0f, curSpectrum[i] - prevSpectrum[i]);
  }
  return sum;
}

float AudioAnalyzer::CalculateMagnitudeSpectrum() const {
  float sum = 0.0f;
  for (float v : curSpectrum) sum += v;
  return sum;
}
