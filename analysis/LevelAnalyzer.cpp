// Makes a level from a song's audio: onsets found on a worker thread become short and long tiles.
#include "analysis/LevelAnalyzer.hpp"

#include <cmath>
#include <cstdio>
#include <limits>
#include <stdexcept>

#include "analysis/AudioFileDecoder.hpp"
#include "analysis/FineOnsetDetector.hpp"
#include "analysis/FrameMagnitudes.hpp"
#include "host/audio/AudioClip.hpp"
#include "host/core/Log.hpp"
#include "host/core/Settings.hpp"

namespace {

// How often (in frames) the pass looks at the clock and the cancel flag.
constexpr int kCheckEvery = 64;
// The main thread gives a worker that long past its own limit before it stops waiting.
constexpr double kWatchdogGraceSeconds = 2.0;

// %g drops trailing zeros, so 30.0 appears as "30" in the messages.
std::string SecondsText(double s) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%g", s);
  return buffer;
}

}  // namespace

// The worker uses this object, and destroying a std::thread that is still joinable ends the
// program, so it is stopped and joined first.
LevelAnalyzer::~LevelAnalyzer() {
  JoinWorker();
}

OnsetMethod LevelAnalyzer::OwnMusicMethod() {
  const std::string name = host::Settings::GetString(kOwnMusicMethodKey, "fine");
  if (const auto method = OnsetMethodFromName(name)) return *method;
  host::Log::Warning(std::string("Unknown onset method \"") + name + "\" in " + kOwnMusicMethodKey +
                     "; using fine");
  return OnsetMethod::Fine;
}

void LevelAnalyzer::Awake() {
  analyzer = std::make_unique<AudioAnalyzer>();
}

void LevelAnalyzer::OnDestroy() {
  JoinWorker();
}

// Raises the cancel flag and blocks until the worker reaches its next check and returns. The flag
// stays set; Begin clears it for the next run.
void LevelAnalyzer::JoinWorker() {
  if (!worker_.joinable()) return;
  cancel_.store(true);
  worker_.join();
}

// State() may itself end an overdue run, in which case there is nothing left to cancel. The join
// comes before Leave, so a worker that finishes meanwhile keeps its own outcome.
void LevelAnalyzer::Cancel() {
  if (State() != AnalysisState::Running) return;
  JoinWorker();
  Leave(AnalysisState::Failed, "cancelled");  // unless the worker ended first
}

// Only the first caller gets the run out of Running; later ones change nothing and receive false.
// If the watchdog has already reported a timeout, the "cancelled" that the worker throws
// afterwards is therefore dropped.
bool LevelAnalyzer::Leave(AnalysisState to, const std::string& why) {
  // One lock for every way out of Running, and the state is published last, so whoever sees
  // the new state also sees its error text, its log line and isDoneAnalyzing.
  std::lock_guard lock(errorMutex_);
  if (state_.load(std::memory_order_relaxed) != static_cast<int>(AnalysisState::Running)) {
    return false;
  }
  if (to == AnalysisState::Failed) {
    host::Log::Error("Level analysis failed: " + why);
    error_ = why;
  } else {
    isDoneAnalyzing.store(true, std::memory_order_release);
  }
  state_.store(static_cast<int>(to), std::memory_order_release);
  return true;
}

// The old worker must be gone before anything is reset, since it writes to the analyzer and to
// songData. Running is published last, once the clock, the flags and the result holder are ready.
void LevelAnalyzer::Begin(std::shared_ptr<SongTileData> resultHolder) {
  JoinWorker();
  cancel_.store(false);
  if (analyzer == nullptr) analyzer = std::make_unique<AudioAnalyzer>();
  analyzer->Reset();
  isDoneAnalyzing.store(false);
  // Without a holder from the caller, the result goes into a fresh one that songData owns.
  songData = resultHolder != nullptr ? std::move(resultHolder) : std::make_shared<SongTileData>();
  started_ = std::chrono::steady_clock::now();
  std::lock_guard lock(errorMutex_);
  error_.clear();
  state_.store(static_cast<int>(AnalysisState::Running), std::memory_order_release);
}

// Takes over the sample buffer by moving it. For a file this runs on the worker, for the other
// sources on the calling thread before the pass starts.
void LevelAnalyzer::TakeSamples(DecodedAudio audio) {
  numChannels = audio.channels;
  sampleRate = audio.sampleRate;
  numTotalSamples = audio.Frames();
  clipLength = static_cast<float>(audio.Length());
  host::Log::Info("Frequency: " + std::to_string(sampleRate));
  multiChannelSamples = std::move(audio.samples);
  // The size is kept in an atomic so that HeldSampleBytes can be read during a run without
  // touching the vector.
  heldBytes_.store(multiChannelSamples.capacity() * sizeof(float));
}

// Turns the two durations into counts of analysis frames, rounded down. At 44100 Hz, 0.1 s is 4410
// samples: 4 frames with a step of 1024, 10 with a step of 441. The peak filter and the tile
// builder use these counts, so each pass sets them for its own step.
void LevelAnalyzer::SetFrameRanges(int step) {
  const auto frames = [&](float seconds) {
    const auto samples = static_cast<long long>(std::llround(seconds * sampleRate));
    return static_cast<int>(samples / step);
  };
  minLengthForLongNote = frames(minDurationForNote);
  nearestIndexRangeForNote = frames(minDelayBetweenNote);
}

void LevelAnalyzer::AnalyzeAudioClip(const host::AudioClip* clip,
                                     std::shared_ptr<SongTileData> resultHolder,
                                     OnsetMethod method) {
  // Returns before Begin, so a null clip leaves a running analysis and its results alone.
  if (clip == nullptr) return;
  Begin(std::move(resultHolder));
  onsetMethod = method;
  DecodedAudio audio;
  audio.name = clip->name();
  audio.channels = clip->channels();
  audio.sampleRate = clip->frequency();
  audio.samples.resize(static_cast<std::size_t>(clip->samples()) *
                       static_cast<std::size_t>(clip->channels()));
  if (!audio.samples.empty()) clip->GetData(audio.samples, 0);
  TakeSamples(std::move(audio));
  StartWorker(Source::Samples, {});
}

void LevelAnalyzer::AnalyzeAudio(DecodedAudio audio, std::shared_ptr<SongTileData> resultHolder,
                                 OnsetMethod method) {
  Begin(std::move(resultHolder));
  onsetMethod = method;
  TakeSamples(std::move(audio));
  StartWorker(Source::Samples, {});
}

// Decoding happens on the worker too, so its time counts towards the analysis limit.
void LevelAnalyzer::AnalyzeFile(std::filesystem::path path,
                                std::shared_ptr<SongTileData> resultHolder, OnsetMethod method) {
  Begin(std::move(resultHolder));
  onsetMethod = method;
  host::Log::Info("Analyzing song from file " + path.filename().string());
  StartWorker(Source::File, std::move(path));
}

// Runs the same pass on the calling thread and returns when it is finished. It takes no method
// argument, so onsetMethod keeps the value it already has.
Result<SongTileData> LevelAnalyzer::AnalyzeNow(DecodedAudio audio) {
  auto holder = std::make_shared<SongTileData>();
  Begin(holder);
  TakeSamples(std::move(audio));
  try {
    RunPass(Source::Samples, {});
  } catch (const std::exception& e) {
    Fail(e.what());
  }
  if (State() != AnalysisState::Done) return Result<SongTileData>::Fail(ErrorText());
  return Result<SongTileData>::Ok(std::move(*holder));
}

void LevelAnalyzer::StartWorker(Source source, std::filesystem::path path) {
  try {
    // An exception that left the thread function would end the program, so each one is turned into
    // a failed state here.
    worker_ = std::thread([this, source, path = std::move(path)] {
      try {
        RunPass(source, path);
      } catch (const std::exception& e) {
        Fail(e.what());
      } catch (...) {
        Fail("unknown error");
      }
    });
  } catch (const std::exception& e) {
    Fail(std::string("cannot start the analysis thread: ") + e.what());
  }
}

// More than a getter: polling it enforces the time limit. With a limit of 30 s, the first call
// after 32 s sets the cancel flag and reports failure without joining the worker, so the caller
// does not block.
AnalysisState LevelAnalyzer::State() {
  auto state = static_cast<AnalysisState>(state_.load(std::memory_order_acquire));
  if (state != AnalysisState::Running) return state;
  const double elapsed =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - started_).count();
  if (elapsed <= maxAnalysisSeconds + kWatchdogGraceSeconds) return state;
  // The worker should have stopped itself by now; stop waiting for it.
  cancel_.store(true);
  // Leave is used instead of Fail because the worker may still be reading the samples, which Fail
  // would free.
  Leave(AnalysisState::Failed,
        "analysis took longer than " + SecondsText(maxAnalysisSeconds) + " s");
  // Read again because the worker may have ended just before Leave took the lock; its outcome then
  // stands.
  return static_cast<AnalysisState>(state_.load(std::memory_order_acquire));
}

std::string LevelAnalyzer::ErrorText() const {
  std::lock_guard lock(errorMutex_);
  return error_;
}

// The samples are freed before the state is published, so whoever sees this failure also finds the
// memory released.
void LevelAnalyzer::Fail(const std::string& why) {
  ReleaseSamples();
  Leave(AnalysisState::Failed, why);
}

void LevelAnalyzer::ReleaseSamples() {
  // Swapping with an empty vector gives the memory back; clear() would keep the capacity.
  std::vector<float>().swap(multiChannelSamples);
  heldBytes_.store(0);
}

std::size_t LevelAnalyzer::HeldSampleBytes() const {
  return heldBytes_.load();
}

// Stops a pass by throwing; StartWorker or AnalyzeNow catches the exception and records its text
// as the error.
void LevelAnalyzer::CheckTime() const {
  if (cancel_.load(std::memory_order_relaxed)) throw std::runtime_error("cancelled");
  const double elapsed =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - started_).count();
  if (elapsed > maxAnalysisSeconds) {
    throw std::runtime_error("analysis took longer than " + SecondsText(maxAnalysisSeconds) + " s");
  }
}

// The whole job in order: decode if needed, mix down, detect onsets, thin them out, build tiles.
// Both detectors fill analyzer->spectralFluxSamples, so the later steps do not depend on the
// method chosen.
void LevelAnalyzer::RunPass(Source source, const std::filesystem::path& path) {
  if (source == Source::File) {
    Result<DecodedAudio> decoded = AudioFileDecoder::DecodeFile(path, &cancel_);
    if (!decoded) throw std::runtime_error(path.filename().string() + ": " + decoded.Error());
    if (decoded->truncated) {
      host::Log::Warning(path.filename().string() + ": truncated; analysing what decoded");
    }
    TakeSamples(std::move(decoded).Value());
  }
  CheckTime();
  // Guards the divisions by the channel count and the rate further down.
  if (numChannels < 1 || sampleRate < 1) throw std::runtime_error("the song has no samples");

  // Mixed down to one channel: each sample frame becomes the mean of its channels.
  std::vector<float> mono(static_cast<std::size_t>(numTotalSamples));
  // Adds to the count because the interleaved samples and the mono copy exist side by side until
  // the detector is done.
  heldBytes_.fetch_add(mono.capacity() * sizeof(float));
  const auto channels = static_cast<std::size_t>(numChannels);
  for (std::size_t i = 0; i < mono.size(); ++i) {
    double sum = 0.0;
    // The samples are interleaved: for stereo, frame 3 is the mean of entries 6 and 7.
    for (std::size_t c = 0; c < channels; ++c) sum += multiChannelSamples[i * channels + c];
    mono[i] = static_cast<float>(sum / numChannels);
  }

  if (onsetMethod == OnsetMethod::Fine) {
    FinePass(mono);
  } else {
    SpectrumPass(mono);
  }
  // Both buffers are freed here, as the remaining steps need only the frame records.
  std::vector<float>().swap(mono);
  ReleaseSamples();
  CheckTime();

  host::Log::Info("Parsing level data");
  FilteroutUnusedPeaks();
  GenerateLevelDataFromPeaks();
  host::Log::Info("Level Parser done");
  // The tiles are stored before Done is published, so a reader who sees Done finds them in place.
  // If the watchdog came first, the state stays Failed.
  Leave(AnalysisState::Done, {});
}

void LevelAnalyzer::SpectrumPass(const std::vector<float>& mono) {
  const int n = analyzer->NumSample();
  SetFrameRanges(n);
  // Frames do not overlap, and a rest shorter than n is left out: 10000 samples with n = 1024 give
  // 9 frames and leave 784 unused.
  const std::size_t frames = mono.size() / static_cast<std::size_t>(n);
  analyzer->spectralFluxSamples.reserve(frames);
  FrameMagnitudes fft(n);
  std::vector<float> spectrum(static_cast<std::size_t>(fft.Bins()));
  for (std::size_t k = 0; k < frames; ++k) {
    if (k % kCheckEvery == 0) CheckTime();
    const std::span<const float> frame(mono.data() + k * static_cast<std::size_t>(n),
                                       static_cast<std::size_t>(n));
    fft.Compute(frame, spectrum);
    const double time = static_cast<double>(k) * n / sampleRate;
    analyzer->AnalyzeSpectrum(spectrum, static_cast<float>(time));
  }
}

void LevelAnalyzer::FinePass(const std::vector<float>& mono) {
  FineOnsetDetector detector(sampleRate, fineSettings);
  // The detector's frames are one hop apart, so the hop is the step, not the FFT length.
  SetFrameRanges(detector.Hop());
  int calls = 0;
  detector.Analyze(mono, analyzer->spectralFluxSamples, [&] {
    // The exception from CheckTime passes through Analyze and ends the pass before peaks are
    // picked.
    if (++calls % kCheckEvery == 0) CheckTime();
  });
}

float LevelAnalyzer::GetTimeFromIndex(int index) const {
  return static_cast<float>(index) / static_cast<float>(sampleRate);
}

// First takes the mean strength of all peaks, then goes through them in time order and clears
// those that are too weak or too close to the last kept one. With strengths 2, 4 and 6 and a
// noteTolerance of 0.5 the limit is 2, so the first is dropped.
void LevelAnalyzer::FilteroutUnusedPeaks() {
  std::vector<SpectralFluxInfo>& frames = analyzer->spectralFluxSamples;
  double sum = 0.0;
  int peaks = 0;
  for (const SpectralFluxInfo& f : frames) {
    if (!f.isPeak) continue;
    sum += f.prunedSpectralFlux;
    ++peaks;
  }
  // Without any peak the mean is undefined and nothing can pass the test below.
  minSpectralToBeNote = peaks > 0 ? static_cast<float>(sum / peaks) * noteTolerance
                                  : std::numeric_limits<float>::quiet_NaN();
  // Far enough back that a peak at frame 0 is never crowded: a range of 4 gives -5, and 0 - (-5) =
  // 5 exceeds 4.
  int lastKept = -(nearestIndexRangeForNote + 1);
  for (int j = 0; j < static_cast<int>(frames.size()); ++j) {
    SpectralFluxInfo& f = frames[static_cast<std::size_t>(j)];
    if (!f.isPeak) continue;
    // Written as a negation so that a NaN limit counts every peak as weak; a peak exactly at the
    // limit is weak too.
    const bool weak = !(f.prunedSpectralFlux > minSpectralToBeNote);
    // Measured from the last kept peak, so a dropped one blocks nothing. With a range of 4 and
    // peaks at 10, 14 and 15, 14 is dropped and 15 is kept.
    const bool crowded = j - lastKept <= nearestIndexRangeForNote;
    if (weak || crowded) {
      f.isPeak = false;
    } else {
      lastKept = j;
    }
  }
}

// Must follow the filter, since each remaining peak becomes one tile and also ends the one before
// it. The list is built locally and moved into the result in one step.
void LevelAnalyzer::GenerateLevelDataFromPeaks() {
  const std::vector<SpectralFluxInfo>& frames = analyzer->spectralFluxSamples;
  std::vector<TileData> tiles;
  for (int i = 0; i < static_cast<int>(frames.size()); ++i) {
    if (frames[static_cast<std::size_t>(i)].isPeak)
      tiles.push_back(ParseTileDataFromPeak(frames, i));
  }
  host::Log::Info("Total note: " + std::to_string(tiles.size()));
  songData->titledata = std::move(tiles);
}

TileData LevelAnalyzer::ParseTileDataFromPeak(const std::vector<SpectralFluxInfo>& list,
                                              int index) const {
  const int count = static_cast<int>(list.size());
  const SpectralFluxInfo& p = list[static_cast<std::size_t>(index)];
  TileData tile;
  tile.notes.reset();
  tile.startTime = p.time;

  // Stays -1 when no later onset exists.
  int next = -1;
  for (int j = index + 1; j < count; ++j) {
    if (list[static_cast<std::size_t>(j)].isPeak) {
      next = j;
      break;
    }
  }
  // The sound holds while it keeps enough of the onset's loudness and no new onset comes.
  const float floor = p.magnitude * longNoteTolerance;
  int end = index;
  if (index + 1 < count) {
    int j = index + 1;
    // With an onset magnitude of 8 and a longNoteTolerance of 0.5 the floor is 4: following
    // magnitudes of 7, 5 and 3 stop the scan at the third frame, so the sound held for 3 frames. A
    // magnitude equal to the floor still holds.
    while (j < count && !list[static_cast<std::size_t>(j)].isPeak &&
           !(list[static_cast<std::size_t>(j)].magnitude < floor)) {
      ++j;
    }
    // A sound that lasts to the end of the list stops at the last frame.
    end = j < count ? j : count - 1;
  }
  // A sound that holds for exactly minLengthForLongNote frames already makes a long tile.
  if (end - index < minLengthForLongNote) {
    tile.type = TileType::Normal;
    tile.duration = 0.0f;
  } else {
    tile.type = TileType::LongNote;
    // A long tile lasts until the next onset, not until the sound faded; the last onset uses the
    // final frame's time. An onset at 2.0 s, the next at 3.5 s and a delay of 0.1 s give a
    // duration of 1.4 s.
    const float until = next >= 0 ? list[static_cast<std::size_t>(next)].time : list.back().time;
    tile.duration = until - p.time - minDelayBetweenNote;
  }
  return tile;
}
