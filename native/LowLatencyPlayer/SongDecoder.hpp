// Decoding of songs (MP3 through libmpg123, WAV) into 16-bit stereo at the output rate: whole
// files at once for clips, and progressively on a worker thread for the song player.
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

// A song decoded on its own worker thread into a buffer allocated once at the song's full
// length. Decoded frames are published with an atomic count, so the audio thread reads them
// without a lock; nothing past that count is ever read. Deleting the song stops the worker.
class SongDecoder {
 public:
  // How much of the start a load waits for before the song is handed over.
  static constexpr double kHeadMs = 3000.0;

  // Opens `path` and reads its format and exact length (the encoder's gapless tag, or a scan of
  // the frame headers; a WAV's header). Nothing is decoded yet. Null with `error` on failure.
  static std::unique_ptr<SongDecoder> Open(const std::string& path, std::string& error);
  ~SongDecoder();
  SongDecoder(const SongDecoder&) = delete;
  SongDecoder& operator=(const SongDecoder&) = delete;

  int sourceRate() const { return sourceRate_; }
  // Allocates the song at `outputRate` (converting on the worker when it differs from the
  // file's) and starts decoding. Once.
  void Start(int outputRate);

  // Any thread, without locks.
  int rate() const { return rate_; }
  const std::int16_t* samples() const { return samples_.get(); }
  // The song's length at the output rate; lowered once, when a damaged file ends early.
  std::int64_t frames() const { return frames_.load(std::memory_order_acquire); }
  // Frames decoded from the start; those below it never change again.
  std::int64_t ready() const { return ready_.load(std::memory_order_acquire); }
  bool finished() const { return finished_.load(std::memory_order_acquire); }
  double durationMs() const;

  // Off the audio thread: waits until `frame` is decoded or decoding is over, for at most
  // `limit`. False when the time ran out first, or at once while tests hold the workers.
  bool WaitFor(std::int64_t frame, std::chrono::milliseconds limit) const;
  // Once finished: why decoding stopped early ("truncated", a read error), or empty.
  std::string note() const;

  // For tests: while held, workers stop after the head of their song until released.
  static void Hold(bool hold);

 private:
  SongDecoder() = default;
  void Run();
  void Publish(std::int64_t ready);
  void Finish(std::int64_t frames, std::int64_t sourceFrames, const std::string& note);

  std::unique_ptr<SongSource> source_;
  std::unique_ptr<std::int16_t[]> samples_;  // allocated once, never zeroed ahead of the worker
  std::int64_t capacity_ = 0;                // frames `samples_` holds
  std::int64_t head_ = 0;                    // frames of kHeadMs
  int rate_ = 0;
  int sourceRate_ = 0;
  std::atomic<std::int64_t> sourceFrames_{0};
  std::atomic<std::int64_t> frames_{0};
  std::atomic<std::int64_t> ready_{0};
  std::atomic<bool> finished_{false};
  std::atomic<bool> cancel_{false};
  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  std::string note_;  // under mutex_
  std::thread worker_;
};

}  // namespace llp
