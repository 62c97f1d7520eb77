// Onset detector for the player's own music: overlapping frames, a semitone filterbank, adaptive
// whitening and log compression, flux against a frequency-widened earlier frame, local maxima.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <vector>

#include "analysis/Types.hpp"

class FineOnsetDetector {
 public:
  struct Settings {
    double frameSeconds = 0.046;  // rounded to a power of two of samples
    double hopSeconds = 0.01;
    // Whitening: each band is divided by its recent peak, which falls 60 dB in this time.
    bool whiten = true;
    double relaxSeconds = 8.0;
    float whitenFloor = 1e-4f;  // of full scale, so silence is not lifted into noise
    float logGamma = 1.0f;      // compression log(1 + gamma * x)
    int maxFilterBands = 3;     // width of the frequency maximum over the earlier frame
    int lag = 2;                // frames back that the flux compares with
    // Peak picking, in seconds around the frame: a local maximum over -preMax..+postMax that
    // stands `delta` (times the song's mean flux) above the mean over -preAvg..+postAvg.
    double preMax = 0.03;
    double postMax = 0.03;
    double preAvg = 0.10;
    double postAvg = 0.07;
    double delta = 1.0;
    // Nothing weaker than this counts, however quiet the rest: keeps hiss and dither out.
    double minFlux = 1.0;
    double combine = 0.03;    // onsets closer than this are one
    double timeOffset = 0.0;  // added to every onset time
  };

  explicit FineOnsetDetector(int sampleRate);
  FineOnsetDetector(int sampleRate, const Settings& settings);

  int Hop() const { return hop_; }
  int FrameSize() const { return size_; }
  int Bands() const { return static_cast<int>(bandLow_.size()); }

  // One record per hop of `mono`: time (its onset time), spectralFlux (the detection value),
  // threshold, prunedSpectralFlux (the value above the threshold), magnitude (the frame's sum of
  // spectrum magnitudes) and isPeak (an onset). `tick` is called once a frame and may throw to
  // stop the pass.
  void Analyze(std::span<const float> mono, std::vector<SpectralFluxInfo>& frames,
               const std::function<void()>& tick = {}) const;
  // Only the onset times, seconds.
  std::vector<float> Onsets(std::span<const float> mono) const;

  // Analyze for a song that comes a block at a time: holds one frame's worth of samples and the
  // records, whatever the song's length, and gives the very records Analyze gives for the whole.
  class Stream {
   public:
    // Fills `frames` (emptied here); the detector must outlive the stream.
    Stream(const FineOnsetDetector& detector, std::vector<SpectralFluxInfo>& frames,
           std::function<void()> tick = {});
    ~Stream();
    Stream(const Stream&) = delete;
    Stream& operator=(const Stream&) = delete;
    // Room for the records of a song of this many samples.
    void Expect(std::int64_t samples);
    // The next samples of the song; every frame they complete is measured at once.
    void Push(std::span<const float> mono);
    // The song has ended: the last frames (silence past its end), then the peaks.
    void Finish();

   private:
    struct State;
    std::unique_ptr<State> state_;
  };

 private:
  void BuildFilterbank();
  void PickPeaks(std::vector<SpectralFluxInfo>& frames) const;

  int rate_;
  Settings settings_;
  int size_ = 0;
  int hop_ = 0;
  // Triangular band k spans bins bandLow_[k]..bandHigh_[k] with the weights from bandWeight_.
  std::vector<int> bandLow_;
  std::vector<int> bandHigh_;
  std::vector<int> weightStart_;
  std::vector<float> weights_;
};
