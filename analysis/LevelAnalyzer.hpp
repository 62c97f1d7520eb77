// Makes a level from a song's audio: onsets found on a worker thread become short and long tiles.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "analysis/AudioAnalyzer.hpp"
#include "analysis/FineOnsetDetector.hpp"
#include "analysis/Types.hpp"
#include "host/core/Singleton.hpp"
#include "song/Types.hpp"
#include "util/Result.hpp"

namespace host {
class AudioClip;
}

// How to use it (the level loader):
//   auto holder = std::make_shared<SongTileData>();
//   LevelAnalyzer::Instance()->AnalyzeAudioClip(clip, holder);   // or AnalyzeFile(path, holder)
//   (the player's own music passes LevelAnalyzer::OwnMusicMethod() as a third argument)
//   every 0.5 s: State() is Running while it works; Done once holder->titledata is filled;
//   Failed with ErrorText() when the song could not be analysed or took longer than
//   maxAnalysisSeconds (the loader then reports "145"). Cancel() stops and waits for the worker.
// Only one analysis runs at a time; starting another cancels the one before.
class LevelAnalyzer : public host::MonoSingleton<LevelAnalyzer> {
 public:
  LevelAnalyzer() = default;
  ~LevelAnalyzer() override;

  // Minimum spacing of kept onsets, seconds; also taken off a long tile's length.
  float minDelayBetweenNote = 0.2f;
  // Weakest pruned flux kept; recomputed by each analysis.
  float minSpectralToBeNote = 0.025f;
  // Fraction of the mean peak strength below which a peak is dropped.
  float noteTolerance = 0.12f;
  // Fraction of the onset's loudness the sound must keep to hold a long tile.
  float longNoteTolerance = 0.4f;
  // Minimum hold time of a long tile, seconds.
  float minDurationForNote = 0.75f;
  // False while an analysis runs; true again once its tiles are written.
  std::atomic<bool> isDoneAnalyzing{true};
  // Frames; both recomputed by each analysis from the two times above.
  int minLengthForLongNote = 200;
  int nearestIndexRangeForNote = 5;
  std::shared_ptr<SongTileData> songData;
  std::unique_ptr<AudioAnalyzer> analyzer;
  int numChannels = 0;
  std::int64_t numTotalSamples = 0;  // sample frames per channel
  int sampleRate = 0;
  float clipLength = 0.0f;
  // Interleaved samples handed over in memory; held only while the pass runs. A song file is
  // decoded a block at a time instead and never held whole.
  std::vector<float> multiChannelSamples;

  // Which detector makes the tiles: set by each Analyze* start from its argument (Spectral
  // unless the caller asks, so catalogue songs keep it); AnalyzeNow uses it as it stands.
  OnsetMethod onsetMethod = OnsetMethod::Spectral;
  FineOnsetDetector::Settings fineSettings;
  // An analysis still running after this many seconds of real time fails.
  double maxAnalysisSeconds = 60.0;

  // Settings-store key naming the detector for the player's own music: "fine" or "spectral".
  static constexpr const char* kOwnMusicMethodKey = "OWN_MUSIC_ONSET_METHOD";
  // The detector that setting names; Fine when it is not set, and (with a warning) when it
  // names no detector.
  static OnsetMethod OwnMusicMethod();

  void Awake() override;
  void OnDestroy() override;

  // Starts an analysis of an engine clip; returns at once. Nothing happens without a clip.
  void AnalyzeAudioClip(const host::AudioClip* clip, std::shared_ptr<SongTileData> resultHolder,
                        OnsetMethod method = OnsetMethod::Spectral);
  // The same for samples already decoded.
  void AnalyzeAudio(DecodedAudio audio, std::shared_ptr<SongTileData> resultHolder,
                    OnsetMethod method = OnsetMethod::Spectral);
  // The same for a song file (MP3 or WAV), decoded on the worker thread.
  void AnalyzeFile(std::filesystem::path path, std::shared_ptr<SongTileData> resultHolder,
                   OnsetMethod method = OnsetMethod::Spectral);
  // Runs a whole analysis on the calling thread (tools, benchmarks): the tiles, or why not.
  Result<SongTileData> AnalyzeNow(DecodedAudio audio);

  // Idle, Running, Done or Failed. Also fails a worker that overran its time (a safety net
  // behind the worker's own check).
  AnalysisState State();
  // Why the last analysis failed; empty unless State() is Failed.
  std::string ErrorText() const;
  // Stops a running analysis and waits for its worker (which checks for this every frame).
  void Cancel();

  // Seconds of sample index `index`.
  float GetTimeFromIndex(int index) const;
  // The peak filter over the analyser's frames.
  void FilteroutUnusedPeaks();
  // One tile per remaining peak, into songData->titledata.
  void GenerateLevelDataFromPeaks();
  // The tile of the peak frame `index` of `list`.
  TileData ParseTileDataFromPeak(const std::vector<SpectralFluxInfo>& list, int index) const;

  // Bytes of song samples held right now (zero between analyses).
  std::size_t HeldSampleBytes() const;

 private:
  enum class Source { Samples, File };
  void Begin(std::shared_ptr<SongTileData> resultHolder);
  void TakeSamples(DecodedAudio audio);
  void StartWorker(Source source, std::filesystem::path path);
  // The worker: decode when needed, spectrum pass, filter, tiles. Throws on failure.
  void RunPass(Source source, const std::filesystem::path& path);
  class MonoPass;
  // Frames between onsets and of a long tile's hold, for a frame step of `step` samples.
  void SetFrameRanges(int step);
  void CheckTime() const;
  void Fail(const std::string& why);
  // Running -> `to` (Done or Failed with `why`), once; false when the analysis already ended.
  bool Leave(AnalysisState to, const std::string& why);
  void ReleaseSamples();
  void JoinWorker();

  std::thread worker_;
  std::atomic<int> state_{static_cast<int>(AnalysisState::Idle)};
  std::atomic<bool> cancel_{false};
  std::chrono::steady_clock::time_point started_{};
  mutable std::mutex errorMutex_;
  std::string error_;
  std::atomic<std::size_t> heldBytes_{0};  // samples in memory and the mixed-down block
};
