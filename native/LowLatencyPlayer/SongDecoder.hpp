// Decoding of songs (MP3 through libmpg123, WAV) into 16-bit stereo at the output rate: whole
// files at once for clips, and on a worker thread for the song player (long songs streamed).
#pragma once

#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace llp {

// Songs are kept as 16-bit integers, half the size of floats and exact for 16-bit sources;
// readers turn them back into floats a block at a time.
constexpr float kPcmScale = 1.0f / 32768.0f;

inline std::int16_t FloatToPcm(float x) {
  const float v = x * 32768.0f;
  if (v >= 32767.0f) return 32767;
  if (v > -32768.0f) return static_cast<std::int16_t>(std::lrintf(v));
  return v <= -32768.0f ? std::int16_t{-32768} : std::int16_t{0};  // the last case is NaN
}

inline void PcmToFloat(const std::int16_t* in, float* out, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) out[i] = static_cast<float>(in[i]) * kPcmScale;
}

struct DecodedSong {
  std::vector<std::int16_t> samples;  // interleaved stereo at `rate`, full scale 32768
  std::int64_t frames = 0;            // frames in `samples`
  int rate = 0;                       // the output rate the song was converted to
  int sourceRate = 0;
  std::int64_t sourceFrames = 0;
  double durationMs = 0.0;  // from the file's own sample count and rate, exact to the sample
};

struct DecodeResult {
  std::unique_ptr<DecodedSong> song;  // null on failure
  std::string error;                  // why it failed, or a note ("truncated") on success
};

// Decodes `path` completely on the calling thread. Never throws; a file that is not audio,
// is missing or is empty fails with an error text; a truncated file keeps what decoded.
// The file is read, decoded and converted a block at a time straight into the song's buffer,
// so a load never holds more than the song itself and a few blocks.
DecodeResult DecodeFile(const std::string& path, int outputRate);

class SongSource;  // an opened file that yields blocks of samples at its own rate

// A run of the song decoded ahead from one position into a ring of frames. Frames are counted
// from the song's start on, lap after lap: frame `u` of the run is frame `u` modulo the song's
// length. The worker fills it up to `ready`; the reader reads only frames at or past `keep`, which
// it raises as it plays, and the worker never writes more than a ring ahead of `keep`.
class SongStream {
 public:
  SongStream(std::int64_t start, std::int64_t capacity, std::unique_ptr<std::int16_t[]> ring)
      : ring_(std::move(ring)), start_(start), capacity_(capacity) {
    ready_.store(start);
    keep_.store(start);
    readAt_.store(start);
  }
  std::int64_t start() const { return start_; }
  std::int64_t capacity() const { return capacity_; }
  std::int64_t ready() const { return ready_.load(std::memory_order_acquire); }
  std::int64_t keep() const { return keep_.load(std::memory_order_acquire); }
  std::int64_t readAt() const { return readAt_.load(std::memory_order_acquire); }

 private:
  friend class SongDecoder;
  std::unique_ptr<std::int16_t[]> ring_;  // interleaved stereo, allocated once
  const std::int64_t start_;
  const std::int64_t capacity_;
  std::atomic<std::int64_t> ready_{0};
  std::atomic<std::int64_t> keep_{0};
  std::atomic<std::int64_t> readAt_{0};  // where the reader last read
};

// A song decoded on its own worker thread. A song short enough is decoded whole into one buffer
// allocated at its full length, as one run from the start that never wraps. A longer one streams:
// the worker decodes a bounded ring ahead of where it plays, and a move far from the decoded part
// starts a new run there (the decoder seeks; the old run goes once the reader has left it).
// Decoded frames are published with atomic counts, so the audio thread reads them without a
// lock; nothing past them is ever read. Deleting the song stops the worker.
class SongDecoder {
 public:
  // How much of the start a load waits for before the song is handed over.
  static constexpr double kHeadMs = 3000.0;
  // Songs up to this long are decoded whole; longer ones stream through a ring this long.
  static constexpr double kWholeMs = 60000.0;
  static constexpr double kRingMs = 20000.0;

  // Opens `path` and reads its format and exact length (the encoder's gapless tag, or a scan of
  // the frame headers; a WAV's header). Nothing is decoded yet. Null with `error` on failure.
  static std::unique_ptr<SongDecoder> Open(const std::string& path, std::string& error);
  ~SongDecoder();
  SongDecoder(const SongDecoder&) = delete;
  SongDecoder& operator=(const SongDecoder&) = delete;

  int sourceRate() const { return sourceRate_; }
  // Allocates the song (whole, or a ring) at `outputRate`, converting on the worker when it
  // differs from the file's, and starts decoding from the start. Once.
  void Start(int outputRate);

  // Any thread, without locks.
  int rate() const { return rate_; }
  bool streamed() const { return !whole_; }
  // The song's length at the output rate; lowered once, when a damaged file ends early.
  std::int64_t frames() const { return frames_.load(std::memory_order_acquire); }
  // Whole songs: frames decoded from the start; those below it never change again. Streamed
  // songs: how far the newest run has decoded, within the song.
  std::int64_t ready() const;
  // Whole songs: decoding is over. Streamed songs: the worker has reached the song's end once,
  // so its final length and note are known.
  bool finished() const { return finished_.load(std::memory_order_acquire); }
  double durationMs() const;

  // The run the song starts with.
  SongStream* initialStream() const { return initial_; }

  // Audio thread, without locks or waiting: how many frames from song frame `frame` on can be
  // read from run `s` now (at most `want`, contiguous), and where they are. Reading there also
  // tells the worker what of the run is no longer needed.
  std::int64_t Span(SongStream& s, std::int64_t frame, std::int64_t want,
                    const std::int16_t*& at) const noexcept;
  // The audio thread has moved to run `s`: the runs before it may go.
  void Reading(SongStream* s) noexcept { reading_.store(s, std::memory_order_release); }

  // Caller's side. The run a play or move to song frame `frame` should read: the newest one when
  // it holds the frame or will soon, otherwise a new run started there. Null for whole songs.
  SongStream* StreamFor(std::int64_t frame);
  // Frees the runs the audio thread has left.
  void CollectStreams();
  // Streamed songs: whether the worker goes on from the start at the end of the song.
  void SetLoop(bool loop);

  // Off the audio thread: waits until song frame `frame` is decoded (in the newest run, for a
  // streamed song) or decoding is over, for at most `limit`. False when the time ran out first,
  // or at once while tests hold the workers.
  bool WaitFor(std::int64_t frame, std::chrono::milliseconds limit) const;
  // The same for run `s` (the engine's wait, when it may wait).
  bool WaitStream(SongStream& s, std::int64_t frame, std::chrono::milliseconds limit) const;
  // Once finished: why decoding stopped early ("truncated", a read error), or empty.
  std::string note() const;

  // For tests: while held, workers stop after the head of their song until released.
  static void Hold(bool hold);
  // For tests: songs loaded from now on longer than `ms` stream through a ring of `ms` (<= 0:
  // the defaults).
  static void SetStreamWindow(double ms);

 private:
  SongDecoder() = default;
  void Run();
  void RunStreamed();
  void Publish(std::int64_t ready);
  void Finish(std::int64_t frames, std::int64_t sourceFrames, const std::string& note);
  // Run `s`'s frame for song frame `frame`: the one at or past where its reader may read.
  std::int64_t StreamFrame(const SongStream& s, std::int64_t frame) const noexcept;
  std::unique_ptr<SongStream> MakeStream(std::int64_t start, std::int64_t capacity) const;

  std::unique_ptr<SongSource> source_;
  std::int64_t capacity_ = 0;  // frames a whole song's buffer holds
  std::int64_t head_ = 0;      // frames of kHeadMs
  std::int64_t history_ = 0;   // frames a streamed run keeps behind its reader
  int rate_ = 0;
  int sourceRate_ = 0;
  bool whole_ = true;
  std::atomic<std::int64_t> sourceFrames_{0};
  std::atomic<std::int64_t> frames_{0};
  std::atomic<std::int64_t> ready_{0};
  std::atomic<bool> finished_{false};
  std::atomic<bool> cancel_{false};
  std::atomic<bool> loop_{false};
  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  std::string note_;  // under mutex_
  // Runs in the order they were started; the newest is the worker's. Under streamsMutex_,
  // which the worker also holds while it copies into a run.
  mutable std::mutex streamsMutex_;
  std::vector<std::unique_ptr<SongStream>> streams_;
  SongStream* initial_ = nullptr;
  std::atomic<SongStream*> newest_{nullptr};
  std::atomic<SongStream*> reading_{nullptr};
  std::thread worker_;
};

}  // namespace llp
