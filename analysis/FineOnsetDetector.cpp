// Onset detector for the player's own music: overlapping frames, a semitone filterbank, adaptive
// whitening and log compression, flux against a frequency-widened earlier frame, local maxima.
#include "analysis/FineOnsetDetector.hpp"

#include <algorithm>
#include <cmath>

#include "analysis/FrameMagnitudes.hpp"

namespace {

constexpr double kLowestBandHz = 27.5;  // the piano's lowest A
constexpr double kHighestBandHz = 16000.0;

// Doubles n while the target lies beyond the midpoint between n and 2n, within 256 to 32768. At
// 44100 Hz, 0.046 s is 2028.6 samples: 1024 * 1.5 = 1536 is below that, 2048 * 1.5 = 3072 is not,
// so the result is 2048. The result is always even, as FrameMagnitudes requires.
int PowerOfTwoNear(double samples) {
  int n = 256;
  while (n < 32768 && n * 1.5 < samples) n *= 2;
  return n;
}

// Rounds to the nearest frame and never goes below zero. At 44100 Hz with a hop of 441 there are
// 100 frames per second, so 0.03 s gives 3.
int Frames(double seconds, double framesPerSecond) {
  return std::max(0, static_cast<int>(std::lround(seconds * framesPerSecond)));
}

}  // namespace

FineOnsetDetector::FineOnsetDetector(int sampleRate) : FineOnsetDetector(sampleRate, Settings{}) {}

// The rate is raised to at least 1000 and the hop to at least 1, which keeps later divisions
// valid. BuildFilterbank reads size_ and rate_, so it must come last.
FineOnsetDetector::FineOnsetDetector(int sampleRate, const Settings& settings)
    : rate_(std::max(1000, sampleRate)), settings_(settings) {
  size_ = PowerOfTwoNear(settings_.frameSeconds * rate_);
  hop_ = std::max(1, static_cast<int>(std::lround(settings_.hopSeconds * rate_)));
  BuildFilterbank();
}

// Triangular filters centred on semitones; where low semitones fall into the same FFT bin
// they are merged, so every band covers at least one bin of its own.
void FineOnsetDetector::BuildFilterbank() {
  const int bins = size_ / 2 + 1;
  std::vector<int> centres;
  for (int semitone = 0;; ++semitone) {
    const double hz = kLowestBandHz * std::pow(2.0, semitone / 12.0);
    if (hz > kHighestBandHz || hz >= rate_ / 2.0) break;
    // Nearest FFT bin. With 2048 points at 44100 Hz, semitones 0, 1 and 2 (27.5, 29.1 and 30.9 Hz)
    // all round to bin 1, and semitone 3 (32.7 Hz) is the first to reach bin 2.
    const int bin = static_cast<int>(std::lround(hz * size_ / rate_));
    if (bin >= bins - 1) break;
    // Accepting only a larger bin keeps the centres strictly increasing, so the triangle slopes
    // below never divide by zero. Bin 0, the constant offset, is never a centre.
    if (centres.empty() || bin > centres.back()) centres.push_back(std::max(bin, 1));
  }
  // The first and last centres serve only as edges, so n centres give n - 2 bands, and fewer than
  // three give none.
  for (std::size_t c = 1; c + 1 < centres.size(); ++c) {
    const int lo = centres[c - 1], mid = centres[c], hi = centres[c + 1];
    bandLow_.push_back(lo);
    bandHigh_.push_back(hi);
    // The weights of all bands lie end to end in one array; this is where the band's hi - lo + 1
    // entries begin.
    weightStart_.push_back(static_cast<int>(weights_.size()));
    std::vector<float> w;
    for (int k = lo; k <= hi; ++k) {
      double v = 0.0;
      if (k <= mid) {
        v = mid == lo ? 1.0 : static_cast<double>(k - lo) / (mid - lo);
      } else {
        v = static_cast<double>(hi - k) / (hi - mid);
      }
      w.push_back(static_cast<float>(v));
    }
    double area = 0.0;
    for (float v : w) area += v;
    // Each triangle is scaled to sum to 1, so a wide high band does not outweigh a narrow low one.
    // For lo 10, mid 12, hi 15 the raw weights 0, 0.5, 1, 0.67, 0.33, 0 sum to 2.5, and the centre
    // becomes 0.4.
    for (float& v : w) v = static_cast<float>(v / (area > 0.0 ? area : 1.0));
    weights_.insert(weights_.end(), w.begin(), w.end());
  }
}

void FineOnsetDetector::Analyze(std::span<const float> mono, std::vector<SpectralFluxInfo>& frames,
                                const std::function<void()>& tick) const {
  frames.clear();
  if (mono.empty()) return;
  // One frame for each hop that starts inside the song: 1000 samples with a hop of 441 give 999 /
  // 441 + 1 = 3 frames, at 0, 441 and 882.
  const std::size_t count = (mono.size() - 1) / static_cast<std::size_t>(hop_) + 1;
  frames.reserve(count);

  FrameMagnitudes fft(size_);
  const int bins = fft.Bins();
  const int bands = Bands();
  // At least one earlier frame is needed, otherwise the history would be empty and the modulo
  // below would divide by zero.
  const int lag = std::max(1, settings_.lag);
  std::vector<float> frame(static_cast<std::size_t>(size_));
  std::vector<float> magnitude(static_cast<std::size_t>(bins));
  std::vector<float> band(static_cast<std::size_t>(bands));
  std::vector<float> memory(static_cast<std::size_t>(bands), 0.0f);
  // The last `lag` frames of compressed band values, oldest first.
  std::vector<std::vector<float>> history(
      static_cast<std::size_t>(lag), std::vector<float>(static_cast<std::size_t>(bands), 0.0f));
  std::vector<float> widened(static_cast<std::size_t>(bands));
  // Index into the history used as a ring. Its slots start at zero, so the first `lag` frames are
  // compared with silence and a song that begins with sound shows a rise at once.
  std::size_t oldest = 0;

  // A full-scale sine through the Hann window peaks at N / 4; scale so it reads about 1.
  const float scale = 4.0f / static_cast<float>(size_);
  // A factor of 0.001 is a drop of 60 dB, spread here over the hops in relaxSeconds. With 0.01 s
  // and 8 s each frame keeps about 0.9914 of the peak.
  const float decay = static_cast<float>(
      std::pow(0.001, settings_.hopSeconds / std::max(0.01, settings_.relaxSeconds)));
  const int half = size_ / 2;
  // Bands looked at on each side: a width of 3 gives 1, and a width of 0 or 1 gives none.
  const int reach = std::max(0, settings_.maxFilterBands / 2);

  for (std::size_t t = 0; t < count; ++t) {
    if (tick) tick();
    // Frame t is centred on sample t * hop; outside the song is silence.
    const long long first = static_cast<long long>(t) * hop_ - half;
    for (int i = 0; i < size_; ++i) {
      const long long at = first + i;
      frame[static_cast<std::size_t>(i)] = at >= 0 && at < static_cast<long long>(mono.size())
                                               ? mono[static_cast<std::size_t>(at)]
                                               : 0.0f;
    }
    fft.ComputePower(frame, magnitude);
    double loudness = 0.0;
    for (float& m : magnitude) {
      m = std::sqrt(m) * scale;
      loudness += m;
    }
    for (int b = 0; b < bands; ++b) {
      const float* w = weights_.data() + weightStart_[static_cast<std::size_t>(b)];
      double sum = 0.0;
      for (int k = bandLow_[static_cast<std::size_t>(b)];
           k <= bandHigh_[static_cast<std::size_t>(b)]; ++k, ++w) {
        sum += *w * magnitude[static_cast<std::size_t>(k)];
      }
      float x = static_cast<float>(sum);
      if (settings_.whiten) {
        float& peak = memory[static_cast<std::size_t>(b)];
        // The peak rises at once and falls slowly. It includes x itself, so the quotient cannot
        // exceed 1. With a peak of 0.5 and x = 0.1, the peak decays to 0.4957 and x becomes about
        // 0.202.
        peak = std::max({x, settings_.whitenFloor, peak * decay});
        x /= peak;
      }
      band[static_cast<std::size_t>(b)] = std::log1p(settings_.logGamma * x);
    }
    // Flux against the frame `lag` back, widened over neighbouring bands so a note that only
    // wavers in pitch does not count as new.
    const std::vector<float>& earlier = history[oldest];
    for (int b = 0; b < bands; ++b) {
      const int lo = std::max(0, b - reach), hi = std::min(bands - 1, b + reach);
      float m = earlier[static_cast<std::size_t>(lo)];
      for (int k = lo + 1; k <= hi; ++k) m = std::max(m, earlier[static_cast<std::size_t>(k)]);
      widened[static_cast<std::size_t>(b)] = m;
    }
    double flux = 0.0;
    for (int b = 0; b < bands; ++b) {
      // Only rises are added; a band that fades contributes nothing and cannot cancel a rise in
      // another.
      flux +=
          std::max(0.0f, band[static_cast<std::size_t>(b)] - widened[static_cast<std::size_t>(b)]);
    }
    history[oldest].swap(band);  // this frame becomes the newest; its old buffer is reused
    // Moves on to the slot that will be `lag` frames back for the next frame. With a lag of 2,
    // frame 2 is compared with slot 0, which holds frame 0.
    oldest = (oldest + 1) % history.size();

    SpectralFluxInfo info;
    // Computed from the frame number in double precision, so rounding does not add up over a long
    // song.
    info.time = static_cast<float>(static_cast<double>(t) * hop_ / rate_ + settings_.timeOffset);
    info.spectralFlux = static_cast<float>(flux);
    info.magnitude = static_cast<float>(loudness);
    frames.push_back(info);
  }
  // Runs after the loop because it needs the mean over the whole song and the frames that follow
  // each candidate.
  PickPeaks(frames);
}

void FineOnsetDetector::PickPeaks(std::vector<SpectralFluxInfo>& frames) const {
  const int count = static_cast<int>(frames.size());
  if (count == 0) return;
  const double fps = static_cast<double>(rate_) / hop_;
  const int preMax = Frames(settings_.preMax, fps), postMax = Frames(settings_.postMax, fps);
  const int preAvg = Frames(settings_.preAvg, fps), postAvg = Frames(settings_.postAvg, fps);
  const int combine = Frames(settings_.combine, fps);
  double total = 0.0;
  for (const SpectralFluxInfo& f : frames) total += f.spectralFlux;
  // The margin scales with the song's mean flux, so the same setting suits sparse and dense music.
  const double delta = settings_.delta * total / count;

  // Running sum for the local mean.
  std::vector<double> prefix(static_cast<std::size_t>(count) + 1, 0.0);
  for (int i = 0; i < count; ++i) {
    // prefix[e] - prefix[a] is then the flux sum of frames a to e - 1, whatever the window width.
    prefix[static_cast<std::size_t>(i) + 1] =
        prefix[static_cast<std::size_t>(i)] + frames[static_cast<std::size_t>(i)].spectralFlux;
  }
  // Placed so far back that frame 0 can be an onset: with combine = 3, last is -4 and 0 - (-4) = 4
  // exceeds 3.
  int last = -combine - 1;
  for (int t = 0; t < count; ++t) {
    SpectralFluxInfo& f = frames[static_cast<std::size_t>(t)];
    // The window is cut at both ends of the song but still contains frame t, so e - a is at least
    // 1.
    const int a = std::max(0, t - preAvg), e = std::min(count, t + postAvg + 1);
    const double mean =
        (prefix[static_cast<std::size_t>(e)] - prefix[static_cast<std::size_t>(a)]) / (e - a);
    // With a local mean of 2.0 and a delta of 1.5 the threshold is 3.5, and a flux of 4.2 leaves
    // 0.7 above it.
    f.threshold = static_cast<float>(std::max(mean + delta, settings_.minFlux));
    f.prunedSpectralFlux = std::max(0.0f, f.spectralFlux - f.threshold);
    if (!(f.prunedSpectralFlux > 0.0f)) continue;
    bool isMax = true;
    for (int k = std::max(0, t - preMax); k <= std::min(count - 1, t + postMax) && isMax; ++k) {
      // Only a strictly larger neighbour disqualifies, so both frames of an equal pair are maxima;
      // the spacing test below keeps the earlier one if they are within `combine` frames.
      if (frames[static_cast<std::size_t>(k)].spectralFlux > f.spectralFlux) isMax = false;
    }
    // The distance is measured from the last accepted onset. With combine = 3 and an onset at
    // frame 10, frame 13 is dropped and frame 14 may count.
    if (!isMax || t - last <= combine) continue;
    f.isPeak = true;
    last = t;
  }
}

// Runs the whole analysis and keeps only the times of the peaks, in increasing order.
std::vector<float> FineOnsetDetector::Onsets(std::span<const float> mono) const {
  std::vector<SpectralFluxInfo> frames;
  Analyze(mono, frames);
  std::vector<float> times;
  for (const SpectralFluxInfo& f : frames) {
    if (f.isPeak) times.push_back(f.time);
  }
  return times;
}
