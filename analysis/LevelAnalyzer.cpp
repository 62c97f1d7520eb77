// Makes a level from a song's audio: onsets found on a worker thread become short and long tiles.
#include "analysis/LevelAnalyzer.hpp"

#include <algorithm>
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

// `%g` drops trailing zeros, so 30.0 reads "30" and 2.5 reads "2.5".
std::string SecondsText(double s) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%g", s);
  return buffer;
}

}  // namespace

// The worker's lambda holds `this`, so it must have ended before the members go; destroying a
// thread that is still joinable would also end the program.
LevelAnalyzer::~LevelAnalyzer() {
  JoinWorker();
}

// With no setting stored the name is "fine"; a name that is not known is logged and falls back to
// the same method, so the caller gets a usable one either way.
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

// Blocks until the worker notices the flag at its next check and unwinds. `cancel_` stays set
// afterwards, which is why Begin clears it. With no thread to join, the flag is not touched.
void LevelAnalyzer::JoinWorker() {
  if (!worker_.joinable()) return;
  cancel_.store(true);
  worker_.join();
}

// State() may itself turn an overdue run into a failure; then this returns without waiting for the
// thread, which the next Begin or the destructor joins.
void LevelAnalyzer::Cancel() {
  if (State() != AnalysisState::Running) return;
  JoinWorker();
  Leave(AnalysisState::Failed, "cancelled");  // unless the worker ended first
}

// The first caller wins and later ones get false with nothing changed. So a worker that finishes
// after the watchdog has already failed the run cannot turn it back into Done.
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
  // Pairs with the acquire load in State(): a thread that reads Done also sees the tiles the
  // worker wrote into `songData`.
  state_.store(static_cast<int>(to), std::memory_order_release);
  return true;
}

// The old worker must be joined before anything else, since it writes the analyzer, the samples
// and `songData` that are replaced here. Running is published last, when the start time and the
// cleared error are in place.
void LevelAnalyzer::Begin(std::shared_ptr<SongTileData> resultHolder) {
  JoinWorker();
  // Only after the join: cleared earlier, the old worker could miss its cancellation; left set,
  // the new pass would throw at its first check.
  cancel_.store(false);
  if (analyzer == nullptr) analyzer = std::make_unique<AudioAnalyzer>();
  analyzer->Reset();
  isDoneAnalyzing.store(false);
  songData = resultHolder != nullptr ? std::move(resultHolder) : std::make_shared<SongTileData>();
  // The time limit counts from here, so copying a clip's samples and starting the thread are part
  // of it.
  started_ = std::chrono::steady_clock::now();
  std::lock_guard lock(errorMutex_);
  error_.clear();
  state_.store(static_cast<int>(AnalysisState::Running), std::memory_order_release);
}

void LevelAnalyzer::TakeSamples(DecodedAudio audio) {
  numChannels = audio.channels;
  sampleRate = audio.sampleRate;
  numTotalSamples = audio.Frames();
  clipLength = static_cast<float>(audio.Length());
  host::Log::Info("Frequency: " + std::to_string(sampleRate));
  multiChannelSamples = std::move(audio.samples);
  heldBytes_.store(multiChannelSamples.capacity() * sizeof(float));
}

// Turns the durations in seconds into counts of detector records, `step` samples apart, rounding
// down. For example 0.1 s at 44100 Hz is 4410 samples: 10 records with a step of 441, but 4 with a
// step of 1024. It needs the song's `sampleRate`, so it runs from MonoPass::Begin.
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
  // Returns before Begin, so a null clip leaves a running analysis and its state as they were.
  if (clip == nullptr) return;
  Begin(std::move(resultHolder));
  onsetMethod = method;
  DecodedAudio audio;
  audio.name = clip->name();
  audio.channels = clip->channels();
  audio.sampleRate = clip->frequency();
  audio.samples.resize(static_cast<std::size_t>(clip->samples()) *
                       static_cast<std::size_t>(clip->channels()));
  // The clip is read here on the calling thread; the worker works from this copy and does not
  // touch the clip.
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

// Channel count, rate and length are not known yet; RunPass fills them in on the worker as the
// decoder reports them.
void LevelAnalyzer::AnalyzeFile(std::filesystem::path path,
                                std::shared_ptr<SongTileData> resultHolder, OnsetMethod method) {
  Begin(std::move(resultHolder));
  onsetMethod = method;
  host::Log::Info("Analyzing song from file " + path.filename().string());
  StartWorker(Source::File, std::move(path));
}

// Runs the whole pass on the calling thread and returns when it is over. It takes no method, so
// `onsetMethod` applies as it stands.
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
  // `songData` shares this holder, so the tiles move out of it into the result.
  return Result<SongTileData>::Ok(std::move(*holder));
}

void LevelAnalyzer::StartWorker(Source source, std::filesystem::path path) {
  try {
    // Assigning over a joinable thread would end the program; the JoinWorker in Begin rules that
    // out. Exceptions are caught inside the lambda because one that escapes a thread's function
    // does the same.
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
    // Without this the state would stay Running with no worker to end it, until the watchdog
    // stepped in.
    Fail(std::string("cannot start the analysis thread: ") + e.what());
  }
}

// More than a getter: polling it is what drives the watchdog. With a limit of 30 s the worker
// gives up at its first check past 30, and this stops waiting once 32 have passed. It does not
// join, so a stuck worker cannot block the caller.
AnalysisState LevelAnalyzer::State() {
  auto state = static_cast<AnalysisState>(state_.load(std::memory_order_acquire));
  if (state != AnalysisState::Running) return state;
  const double elapsed =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - started_).count();
  if (elapsed <= maxAnalysisSeconds + kWatchdogGraceSeconds) return state;
  // The worker should have stopped itself by now; stop waiting for it.
  cancel_.store(true);
  Leave(AnalysisState::Failed,
        "analysis took longer than " + SecondsText(maxAnalysisSeconds) + " s");
  // Read again because the worker may have ended between the first load and Leave, in which case
  // its outcome stands.
  return static_cast<AnalysisState>(state_.load(std::memory_order_acquire));
}

std::string LevelAnalyzer::ErrorText() const {
  std::lock_guard lock(errorMutex_);
  return error_;
}

// Frees the samples before the failure becomes visible. Only for the worker itself, or for a
// caller with no worker running; the watchdog in State() calls Leave directly because the worker
// may still be reading the samples.
void LevelAnalyzer::Fail(const std::string& why) {
  ReleaseSamples();
  Leave(AnalysisState::Failed, why);
}

void LevelAnalyzer::ReleaseSamples() {
  // Swapping with an empty vector gives the memory back, where clear() would keep the capacity.
  std::vector<float>().swap(multiChannelSamples);
  heldBytes_.store(0);
}

std::size_t LevelAnalyzer::HeldSampleBytes() const {
  return heldBytes_.load();
}

// Stops the pass by throwing; the exception unwinds through the detector or decoder to the
// handlers in StartWorker or AnalyzeNow, which record its text as the error.
void LevelAnalyzer::CheckTime() const {
  if (cancel_.load(std::memory_order_relaxed)) throw std::runtime_error("cancelled");
  const double elapsed =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - started_).count();
  if (elapsed > maxAnalysisSeconds) {
    throw std::runtime_error("analysis took longer than " + SecondsText(maxAnalysisSeconds) + " s");
  }
}

// The song's samples reach the detector a block at a time, mixed down block by block, so the
// pass holds a few blocks and the frame records however long the song is.
class LevelAnalyzer::MonoPass {
 public:
  explicit MonoPass(LevelAnalyzer& owner) : a_(owner) {}

  // Must run once before the first Push, with `sampleRate` and `onsetMethod` already set. It
  // chooses the detector and sets the record ranges from that detector's step.
  void Begin(std::int64_t expectedFrames) {
    if (a_.onsetMethod == OnsetMethod::Fine) {
      fine_ = std::make_unique<FineOnsetDetector>(a_.sampleRate, a_.fineSettings);
      a_.SetFrameRanges(fine_->Hop());
      stream_ = std::make_unique<FineOnsetDetector::Stream>(
          *fine_, a_.analyzer->spectralFluxSamples, [this] {
            // The detector calls this once a frame, so the check falls on the 64th, 128th and so
            // on.
            if (++calls_ % kCheckEvery == 0) a_.CheckTime();
          });
      stream_->Expect(expectedFrames);
    } else {
      n_ = a_.analyzer->NumSample();
      // These frames do not overlap, so one record covers `n_` samples.
      a_.SetFrameRanges(n_);
      fft_ = std::make_unique<FrameMagnitudes>(n_);
      frame_.assign(static_cast<std::size_t>(n_), 0.0f);
      spectrum_.assign(static_cast<std::size_t>(fft_->Bins()), 0.0f);
      if (expectedFrames > 0) {
        a_.analyzer->spectralFluxSamples.reserve(static_cast<std::size_t>(expectedFrames / n_));
      }
    }
  }

  // Interleaved frames of the song's channels.
  void Push(std::span<const float> interleaved) {
    const auto channels = static_cast<std::size_t>(a_.numChannels);
    // A mono song goes through as it is, without a copy.
    std::span<const float> mono = interleaved;
    if (channels > 1) {
      // Each sample frame becomes the mean of its channels.
      const std::size_t frames = interleaved.size() / channels;
      if (mixed_.size() < frames) {
        mixed_.resize(frames);
        a_.heldBytes_.fetch_add(frames * sizeof(float));
      }
      for (std::size_t i = 0; i < frames; ++i) {
        double sum = 0.0;
        for (std::size_t c = 0; c < channels; ++c) sum += interleaved[i * channels + c];
        mixed_[i] = static_cast<float>(sum / a_.numChannels);
      }
      // Only the first `frames` entries belong to this block; the buffer keeps its largest size
      // and may hold older samples behind them.
      mono = std::span<const float>(mixed_.data(), frames);
    }
    if (stream_ != nullptr) {
      stream_->Push(mono);
    } else {
      PushSpectral(mono);
    }
  }

  // The fine detector picks its peaks only here, since its threshold needs the mean flux of the
  // whole song. Until then no record of it is marked as an onset.
  void Finish() {
    if (stream_ != nullptr) stream_->Finish();
    a_.heldBytes_.fetch_sub(mixed_.size() * sizeof(float));
    std::vector<float>().swap(mixed_);
  }

 private:
  // Frames of N samples, not overlapping; a tail shorter than N is left out.
  void PushSpectral(std::span<const float> mono) {
    std::size_t at = 0;
    while (at < mono.size()) {
      // Blocks need not match frames, so a partly filled frame waits in `frame_` for the next
      // block. With N = 1024, a block of 1500 gives one frame and leaves 476 samples; the next
      // block's first 548 complete the second.
      const std::size_t take = std::min(mono.size() - at, static_cast<std::size_t>(n_) - filled_);
      std::copy_n(mono.begin() + static_cast<std::ptrdiff_t>(at), take,
                  frame_.begin() + static_cast<std::ptrdiff_t>(filled_));
      filled_ += take;
      at += take;
      if (filled_ < static_cast<std::size_t>(n_)) break;
      filled_ = 0;
      if (k_ % kCheckEvery == 0) a_.CheckTime();
      fft_->Compute(frame_, spectrum_);
      // Worked out from the frame number instead of added up, so rounding errors do not pile up
      // over a long song. It is the time of the frame's first sample: frame 100 of 1024 samples at
      // 44100 Hz is at about 2.32 s.
      const double time = static_cast<double>(k_) * n_ / a_.sampleRate;
      a_.analyzer->AnalyzeSpectrum(spectrum_, static_cast<float>(time));
      ++k_;
    }
  }

  LevelAnalyzer& a_;
  std::vector<float> mixed_;
  // The fine detector.
  std::unique_ptr<FineOnsetDetector> fine_;
  // Declared after `fine_` so that it is destroyed first: the stream keeps a reference to the
  // detector.
  std::unique_ptr<FineOnsetDetector::Stream> stream_;
  int calls_ = 0;
  // The level detector.
  int n_ = 0;
  std::unique_ptr<FrameMagnitudes> fft_;
  std::vector<float> frame_;
  std::vector<float> spectrum_;
  std::size_t filled_ = 0;
  std::int64_t k_ = 0;
};

// Feeds the song through one MonoPass, then turns the records into tiles. Failures leave as
// exceptions; only a pass that reaches its end sets Done.
void LevelAnalyzer::RunPass(Source source, const std::filesystem::path& path) {
  MonoPass pass(*this);
  if (source == Source::File) {
    AudioFileDecoder::Blocks to;
    // Runs before any block arrives, because the pass needs the channel count and rate to set up
    // its detector and mix down.
    to.begin = [&](const AudioStreamFormat& format) {
      numChannels = format.channels;
      sampleRate = format.sampleRate;
      host::Log::Info("Frequency: " + std::to_string(sampleRate));
      CheckTime();
      pass.Begin(format.expectedFrames);
    };
    to.block = [&](std::span<const float> block) { pass.Push(block); };
    const Result<AudioFileDecoder::StreamEnd> end =
        AudioFileDecoder::DecodeFileInBlocks(path, to, &cancel_);
    if (!end) throw std::runtime_error(path.filename().string() + ": " + end.Error());
    if (end->truncated) {
      host::Log::Warning(path.filename().string() + ": truncated; analysing what decoded");
    }
    // The frames really handed out, which for a truncated file can be fewer than the format
    // announced.
    numTotalSamples = end->frames;
    clipLength = static_cast<float>(static_cast<double>(end->frames) / sampleRate);
  } else {
    CheckTime();
    if (numChannels < 1 || sampleRate < 1) throw std::runtime_error("the song has no samples");
    pass.Begin(numTotalSamples);
    constexpr std::size_t kBlockFrames = 16384;
    const auto channels = static_cast<std::size_t>(numChannels);
    const std::size_t total = static_cast<std::size_t>(numTotalSamples) * channels;
    // Steps by whole sample frames so that no block splits one between its channels. A stereo song
    // of 40000 frames is 80000 floats, pushed as 32768, 32768 and 14464.
    for (std::size_t at = 0; at < total; at += kBlockFrames * channels) {
      const std::size_t count = std::min(kBlockFrames * channels, total - at);
      pass.Push(std::span<const float>(multiChannelSamples.data() + at, count));
    }
  }
  // Comes before ReleaseSamples, which sets the held-byte count to zero; the other way round,
  // Finish would subtract its buffer from zero.
  pass.Finish();
  ReleaseSamples();
  // The last check: a cancel that comes later does not stop the steps below, and the run can still
  // end as Done.
  CheckTime();

  host::Log::Info("Parsing level data");
  FilteroutUnusedPeaks();
  GenerateLevelDataFromPeaks();
  host::Log::Info("Level Parser done");
  Leave(AnalysisState::Done, {});
}

// `index` counts sample frames of the song, not detector records.
float LevelAnalyzer::GetTimeFromIndex(int index) const {
  return static_cast<float>(index) / static_cast<float>(sampleRate);
}

// Keeps a peak only if it is stronger than the mean peak times `noteTolerance` and far enough from
// the last one kept. With strengths 1, 2 and 6 and a tolerance of 0.5 the bar is 1.5, so the first
// goes.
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
  // Places the imaginary previous peak just out of range, so a peak in record 0 is not crowded
  // out.
  int lastKept = -(nearestIndexRangeForNote + 1);
  for (int j = 0; j < static_cast<int>(frames.size()); ++j) {
    SpectralFluxInfo& f = frames[static_cast<std::size_t>(j)];
    if (!f.isPeak) continue;
    // Written as a negation so that a NaN bar counts every peak as weak. A peak exactly at the bar
    // is weak too.
    const bool weak = !(f.prunedSpectralFlux > minSpectralToBeNote);
    // Measured from the last peak kept, not the last one seen. With a range of 3 and strong peaks
    // at 10, 12 and 14, 12 is dropped and 14 stays, being 4 away from 10.
    const bool crowded = j - lastKept <= nearestIndexRangeForNote;
    if (weak || crowded) {
      f.isPeak = false;
    } else {
      lastKept = j;
    }
  }
}

// Runs after the filter, so each remaining peak becomes one tile, in time order. A song without
// peaks gives an empty list, not a failure.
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

  // The next onset that survived the filter; -1 if this is the last.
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
    while (j < count && !list[static_cast<std::size_t>(j)].isPeak &&
           !(list[static_cast<std::size_t>(j)].magnitude < floor)) {
      ++j;
    }
    // A sound that holds to the end of the song ends at the last record.
    end = j < count ? j : count - 1;
  }
  // With a minimum of 10 records, an onset at 100 is long if its sound holds to record 110 and
  // short if it ends at 109.
  if (end - index < minLengthForLongNote) {
    tile.type = TileType::Normal;
    tile.duration = 0.0f;
  } else {
    tile.type = TileType::LongNote;
    // A long tile lasts until the next onset, not until its sound fades, less the gap kept between
    // notes: an onset at 2.0 s with the next at 3.5 s and a gap of 0.1 s gives 1.4 s. The last
    // onset uses the song's final record instead.
    const float until = next >= 0 ? list[static_cast<std::size_t>(next)].time : list.back().time;
    tile.duration = until - p.time - minDelayBetweenNote;
  }
  return tile;
}
