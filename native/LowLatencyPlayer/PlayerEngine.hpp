// The song player's audio-thread core: applies queued commands, reads the 16-bit song into floats
// (directly or through the stretcher), applies volume, and publishes position and state through
// atomics.
//
// Rules of the audio thread (Render and everything it calls), in one place:
//   - never lock a mutex, never allocate or free memory, never log, never wait;
//   - commands arrive only through `commands_` (a preallocated lock-free queue);
//   - objects it stops using (songs, stretchers) go back through `retired_` and are freed by the
//     caller of CollectRetired, never on the audio thread;
//   - what the other threads read (position, playing, applied command) is published through
//     atomics under a sequence counter;
//   - a song may still be decoding (a long one streams through a ring decoded ahead of where it
//     plays): only frames its run publishes as decoded are read. Past
//     them the output is silent and the position holds, so the song goes on from exactly there
//     once they are decoded (the callers wait for a position to be decoded before playing it,
//     so this is only a fallback). An engine made for an output that is not a real-time
//     callback (the capture output, renders driven by a test or a virtual clock) waits for the
//     decoder there instead, so what it renders never depends on how fast the worker ran.
// The stretcher's buffers are grown once, off the audio thread, before it is handed over.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "native/LowLatencyPlayer/SongDecoder.hpp"
#include "native/LowLatencyPlayer/SpscQueue.hpp"

namespace soundtouch {
class SoundTouch;
}

namespace llp {

enum class CommandType : std::uint8_t {
  SetSong,  // ptr: SongDecoder* (owned by the engine from now on) or null
  Play,     // resume
  Pause,
  SetLoop,        // flag
  SetTempo,       // tempo
  SetVolume,      // volume
  Seek,           // timeMs, flag = and stop, ptr: SongStream* to read from then (or null)
  PlayAt,         // timeMs, volume, tempo, delta (ms of priming budget), ptr as for Seek
  PlayWith,       // volume, tempo
  SetFocus,       // flag
  SwapStretcher,  // ptr: soundtouch::SoundTouch* configured for pitch `flag` (cents)
};

struct Command {
  CommandType type = CommandType::Play;
  int flag = 0;
  float volume = 1.0f;
  float tempo = 1.0f;
  float delta = 0.0f;
  double timeMs = 0.0;
  void* ptr = nullptr;
  std::uint64_t seq = 0;
};

// What the audio thread published after its last buffer.
struct Snapshot {
  double startFrame = 0.0;    // song frame of the first frame of the last buffer
  double endFrame = 0.0;      // song frame of the next frame to be rendered
  double segmentStart = 0.0;  // song frame where the current unbroken run began
  double advance = 0.0;       // song frames per output frame in the last buffer; 0 when silent
  std::int64_t timeNs = 0;    // steady-clock time when the last buffer was rendered
  int frames = 0;             // frames in the last buffer
  bool playing = false;
  std::uint64_t appliedSeq = 0;  // the newest command the audio thread has applied
};

class PlayerEngine {
 public:
  static constexpr int kMaxRenderFrames = 4096;  // longer requests are rendered in pieces
  static constexpr int kCrossfadeFrames = 128;   // fades across every jump, so none clicks
  static constexpr double kMinTempo = 0.25;
  static constexpr double kMaxTempo = 6.0;

  // Off the audio thread. `rampFrames` is the length of a volume change. With `waitForDecoder`
  // rendering blocks until the frames it needs are decoded: never for a sound device.
  PlayerEngine(int rate, int rampFrames, bool waitForDecoder = false);
  ~PlayerEngine();
  PlayerEngine(const PlayerEngine&) = delete;
  PlayerEngine& operator=(const PlayerEngine&) = delete;

  // Audio thread. Interleaved stereo, any number of frames.
  void Render(float* out, int frames) noexcept;

  // Producer side (one thread at a time). False when the queue is full.
  bool Send(const Command& command) { return commands_.Push(command); }
  bool ReadSnapshot(Snapshot& out) const;
  // Frees what the audio thread has let go of. Producer side.
  void CollectRetired();
  // A stretcher for `pitchCents`, with its buffers grown for every tempo, ready to hand over.
  static soundtouch::SoundTouch* MakeStretcher(int rate, int pitchCents, double tempo);
  static void DeleteStretcher(soundtouch::SoundTouch* stretcher);

  int rate() const { return rate_; }

 private:
  struct Retired {
    SongDecoder* song = nullptr;
    soundtouch::SoundTouch* stretcher = nullptr;
  };

  void RenderPiece(float* out, int frames) noexcept;
  void Apply(const Command& command) noexcept;
  bool Audible() const noexcept { return song_ != nullptr && playing_ && focus_; }
  bool Stretched() const noexcept { return tempo_ != 1.0 || pitchCents_ != 0; }
  // Before anything that breaks the sound (a jump, a pause, a new song, a mode change): keeps
  // the next few frames the old path would have played, to fade them out under the new ones.
  void CaptureTail() noexcept;
  void SetTempoNow(double tempo) noexcept;
  void SetTarget(float volume) noexcept;
  void StartFrom(double frame) noexcept;
  // Seek and PlayAt: reads from the run the command names from now on.
  void UseStream(void* stream) noexcept;
  // Frames readable at song frame `p`, at most `want`, and where (0: not decoded yet).
  std::int64_t Readable(std::int64_t p, std::int64_t want, const std::int16_t*& at) noexcept;
  int ReadDirect(float* out, int frames) noexcept;
  // Reading has reached the decoded count at `from`: true when there is more to read now
  // (waiting for up to `to` only when the engine may wait).
  bool Decoded(std::int64_t from, std::int64_t to) noexcept;
  int ReadStretched(float* out, int frames) noexcept;
  // Returns the frames fed: fewer when the song's decoded part ends first.
  int Feed(int frames) noexcept;
  void Prime() noexcept;
  void Publish(double start, int frames, double advance) noexcept;
  void Retire(SongDecoder* song, soundtouch::SoundTouch* stretcher) noexcept;

  const int rate_;
  const int rampFrames_;
  const bool waitForDecoder_;

  SpscQueue<Command, 1024> commands_;
  SpscQueue<Retired, 256> retired_;

  // Audio-thread state.
  SongDecoder* song_ = nullptr;
  SongStream* stream_ = nullptr;  // the run of song_ it reads
  soundtouch::SoundTouch* stretcher_ = nullptr;
  double pos_ = 0.0;  // song frame of the next output frame
  double segmentStart_ = 0.0;
  std::int64_t readPos_ = 0;  // next song frame fed to the stretcher
  bool playing_ = false;
  bool loop_ = false;
  bool focus_ = true;
  bool needPrime_ = false;
  double tempo_ = 1.0;
  int pitchCents_ = 0;
  int primeBudget_ = 0;  // frames of song priming may feed
  float gain_ = 1.0f;
  float target_ = 1.0f;
  float step_ = 0.0f;
  int rampLeft_ = 0;
  bool tailTaken_ = false;  // within one batch of commands
  int tailLength_ = 0;
  int tailAt_ = 0;
  std::vector<float> tail_;     // kCrossfadeFrames stereo frames
  std::vector<float> scratch_;  // stretcher input, converted from the song

  // Published.
  std::atomic<std::uint32_t> pubSeq_{0};
  std::atomic<double> pubStart_{0.0};
  std::atomic<double> pubEnd_{0.0};
  std::atomic<double> pubSegment_{0.0};
  std::atomic<double> pubAdvance_{0.0};
  std::atomic<std::int64_t> pubTime_{0};
  std::atomic<int> pubFrames_{0};
  std::atomic<bool> pubPlaying_{false};
  std::atomic<std::uint64_t> pubApplied_{0};
  std::uint64_t applied_ = 0;
};

}  // namespace llp
