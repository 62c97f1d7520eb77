// The exported C functions: a thin, serialised front over the engine, the decoder and the sinks.
#include "native/LowLatencyPlayer/LowLatencyPlayer.h"

#include <SoundTouch.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

#include "native/LowLatencyPlayer/OutputSink.hpp"
#include "native/LowLatencyPlayer/PlayerEngine.hpp"
#include "native/LowLatencyPlayer/SongDecoder.hpp"

namespace {

using llp::Command;
using llp::CommandType;

constexpr int kDefaultRate = 48000;
constexpr int kDefaultBufferFrames = 256;
// A positioned play waits until this much song past its position is decoded; the worker then
// keeps ahead by far, as it decodes hundreds of times faster than the song plays.
constexpr double kLeadMs = 1000.0;
// A streamed song's new run is waited on for less: its worker has nothing else to decode.
constexpr double kStreamLeadMs = 250.0;
// A wait for the decoder gives up after this long (a stalled disk): the part not yet decoded
// then plays as silence, and the song goes on from there once it is decoded.
constexpr auto kDecodeWaitLimit = std::chrono::seconds(5);

struct Player {
  std::mutex mutex;
  LLP_LogFunction log = nullptr;
  // The sink is declared after the engine so that it stops pulling before the engine goes.
  std::unique_ptr<llp::PlayerEngine> engine;
  std::unique_ptr<llp::OutputSink> sink;
  std::atomic<llp::CaptureSink*> capture{nullptr};
  llp::SteppedSink* stepped = nullptr;  // the stepped output, when that is the output
  bool initialized = false;
  int bufferFrames = kDefaultBufferFrames;  // asked for, kept when the output is reopened

  // The caller's view of the state: what it asked for, newest first.
  bool loaded = false;
  double durationMs = 0.0;
  double songFrames = 0.0;
  float volume = 1.0f;
  double tempo = 1.0;
  int pitchCents = 0;
  bool loop = false;
  bool focus = true;
  bool wantPlaying = false;
  std::uint64_t seq = 0;
  std::uint64_t playSeq = 0;  // newest command that decided playing or not
  std::uint64_t seekSeq = 0;  // newest command that moved the position
  double seekMs = 0.0;
  // The song last handed to the engine, while it may still be decoding. It stays alive until a
  // later SetSong replaces it, and only this side sends those.
  llp::SongDecoder* current = nullptr;
  bool settled = false;  // its final length and note have been taken
  std::string songPath;
  std::string lastError;  // why the last LoadMusic refused its file; empty after a load

  ~Player() {
    sink.reset();
    engine.reset();
  }
};

Player& P() {
  static Player player;
  return player;
}

void Log(Player& p, int level, const std::string& text) {
  if (p.log != nullptr) {
    p.log(level, text.c_str());
  } else if (level >= 1 && std::getenv("TILES_TEST") == nullptr) {
    std::fprintf(stderr, "[LowLatencyPlayer] %s\n", text.c_str());
  }
}

std::int64_t NowNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

float ClampVolume(float v) {
  if (!(v >= 0.0f)) return 0.0f;  // also NaN
  return v > 1.0f ? 1.0f : v;
}

// Returns the tempo to use, or the current one for a value that is not a speed.
double ClampTempo(Player& p, double t) {
  if (!(t > 0.0) || !std::isfinite(t)) return p.tempo;
  return std::clamp(t, llp::PlayerEngine::kMinTempo, llp::PlayerEngine::kMaxTempo);
}

void ResetView(Player& p) {
  p.loaded = false;
  p.durationMs = 0.0;
  p.songFrames = 0.0;
  p.volume = 1.0f;
  p.tempo = 1.0;
  p.pitchCents = 0;
  p.loop = false;
  p.focus = true;
  p.wantPlaying = false;
  p.seq = p.playSeq = p.seekSeq = 0;
  p.seekMs = 0.0;
  p.current = nullptr;
  p.settled = false;
}

void ShutdownLocked(Player& p) {
  p.capture.store(nullptr);
  p.stepped = nullptr;
  p.sink.reset();
  p.engine.reset();
  p.initialized = false;
  ResetView(p);
}

void PollSong(Player& p);

// A new engine for the sink, which starts pulling from it.
void StartEngine(Player& p) {
  const int ramp = std::min(p.sink->bufferFrames(), p.sink->rate() * 5 / 1000);  // 5 ms at most
  p.engine = std::make_unique<llp::PlayerEngine>(p.sink->rate(), ramp, !p.sink->realTime());
  p.sink->Start(p.engine.get());
}

void InitLocked(Player& p, int rate, int bufferFrames, int kind) {
  if (rate < 8000 || rate > 192000) rate = kDefaultRate;
  if (bufferFrames < 16 || bufferFrames > 8192) bufferFrames = kDefaultBufferFrames;
  if (kind == LLP_SINK_NONE) {
    const char* forced = std::getenv("TILES_AUDIO_SINK");
    const std::string value = forced != nullptr ? forced : "";
    kind = value == "null"      ? LLP_SINK_NULL
           : value == "capture" ? LLP_SINK_CAPTURE
           : value == "stepped" ? LLP_SINK_STEPPED
                                : LLP_SINK_DEVICE;
  }
  std::string info;
  if (kind == LLP_SINK_CAPTURE) {
    auto capture = std::make_unique<llp::CaptureSink>(rate, bufferFrames);
    p.capture.store(capture.get());
    p.sink = std::move(capture);
    info = "capture output: " + std::to_string(rate) + " Hz, " + std::to_string(bufferFrames) +
           " frames per buffer";
  } else if (kind == LLP_SINK_STEPPED) {
    auto stepped = std::make_unique<llp::SteppedSink>(rate, bufferFrames);
    p.stepped = stepped.get();
    p.sink = std::move(stepped);
    info = "stepped output: " + std::to_string(rate) + " Hz, " + std::to_string(bufferFrames) +
           " frames per buffer";
  } else {
    if (kind == LLP_SINK_DEVICE) p.sink = llp::OpenDeviceSink(rate, bufferFrames, info);
    if (p.sink == nullptr) {
      if (kind == LLP_SINK_DEVICE) Log(p, 2, info + "; using a silent output that keeps time");
      p.sink = llp::MakeNullSink(rate, bufferFrames);
      info = "silent output: " + std::to_string(rate) + " Hz, " + std::to_string(bufferFrames) +
             " frames per buffer";
    }
  }
  p.bufferFrames = bufferFrames;
  StartEngine(p);
  p.initialized = true;
  ResetView(p);
  Log(p, 1, "Opened " + info);
}

void EnsureInit(Player& p) {
  if (!p.initialized) InitLocked(p, kDefaultRate, kDefaultBufferFrames, LLP_SINK_NONE);
  p.engine->CollectRetired();
  if (p.current != nullptr) p.current->CollectStreams();
  PollSong(p);
}

// Queues a command. With a running output a full queue is waited on briefly; then it is dropped.
bool Send(Player& p, Command command) {
  command.seq = p.seq + 1;
  for (int attempt = 0; !p.engine->Send(command); ++attempt) {
    if (!p.sink->realTime() || attempt >= 200) {
      Log(p, 2, "Player is not taking commands; one was dropped");
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  p.seq = command.seq;
  return true;
}

void SendPitch(Player& p, int cents);

// Takes the current song's final length and note once its worker is done.
void PollSong(Player& p) {
  if (p.current == nullptr || p.settled || !p.current->finished()) return;
  p.settled = true;
  p.durationMs = p.current->durationMs();
  p.songFrames = static_cast<double>(p.current->frames());
  const std::string note = p.current->note();
  if (!note.empty()) {
    Log(p, 2, "\"" + p.songPath + "\" is " + note + "; playing what decoded");
  }
}

// Before playing from `timeMs`: waits (boundedly) until the song is decoded a little past it.
void WaitDecoded(Player& p, double timeMs) {
  llp::SongDecoder* song = p.current;
  if (song == nullptr) return;
  const double rate = p.engine->rate();
  if (song->streamed()) {
    const std::int64_t frame =
        std::min(static_cast<std::int64_t>(std::llround((timeMs + kStreamLeadMs) * rate / 1000.0)),
                 song->frames() - 1);
    if (!song->WaitFor(frame, kDecodeWaitLimit)) {
      Log(p, 2,
          "Decoding has not reached " + std::to_string(std::llround(timeMs)) +
              " ms yet; it plays once it has, silent until then");
    }
    return;
  }
  if (song->finished()) return;
  const std::int64_t frame = std::min(
      static_cast<std::int64_t>(std::llround((timeMs + kLeadMs) * rate / 1000.0)), song->frames());
  if (song->ready() >= frame) return;
  Log(p, 0, "Waiting for the song to decode up to " + std::to_string(std::llround(timeMs)) + " ms");
  if (!song->WaitFor(frame, kDecodeWaitLimit)) {
    char text[160];
    std::snprintf(text, sizeof text,
                  "Decoding has not reached %.0f ms yet; it plays once it has, silent until then",
                  timeMs);
    Log(p, 2, text);
  }
}

// A device or silent output is reopened at the song's own rate, so the worker has nothing to
// convert (conversion takes longer than decoding itself). Outputs whose rate is fixed (capture,
// or a device that will not take the rate) stay, and the worker converts.
void MatchOutputRate(Player& p, int songRate) {
  const int kind = p.sink->kind();
  const int oldRate = p.sink->rate();
  if (songRate == oldRate || songRate < 8000 || songRate > 192000) return;
  if (kind != LLP_SINK_DEVICE && kind != LLP_SINK_NULL) return;
  // The old song goes with the old engine; the caller's settings carry over to the new one.
  auto dropOld = [&p] {
    p.sink.reset();
    p.engine.reset();
    p.current = nullptr;
    p.loaded = false;
  };
  std::string info;
  std::unique_ptr<llp::OutputSink> fresh;
  if (kind == LLP_SINK_NULL) {
    fresh = llp::MakeNullSink(songRate, p.bufferFrames);
    info = "silent output: " + std::to_string(songRate) + " Hz, " + std::to_string(p.bufferFrames) +
           " frames per buffer";
  } else {
    fresh = llp::OpenDeviceSink(songRate, p.bufferFrames, info);
    if (fresh == nullptr) {
      // Some drivers open one device at a time: close ours, then ask again (or for the old
      // rate, or fall back to the silent output as at start-up).
      dropOld();
      fresh = llp::OpenDeviceSink(songRate, p.bufferFrames, info);
      if (fresh == nullptr) fresh = llp::OpenDeviceSink(oldRate, p.bufferFrames, info);
      if (fresh == nullptr) {
        Log(p, 2, info + "; using a silent output that keeps time");
        fresh = llp::MakeNullSink(oldRate, p.bufferFrames);
        info = "silent output: " + std::to_string(oldRate) + " Hz, " +
               std::to_string(p.bufferFrames) + " frames per buffer";
      }
    }
  }
  if (p.sink != nullptr && fresh->rate() != songRate) {
    Log(p, 0,
        "The output stays at " + std::to_string(oldRate) + " Hz; songs at " +
            std::to_string(songRate) + " Hz are converted");
    return;
  }
  dropOld();
  p.sink = std::move(fresh);
  StartEngine(p);
  Command c;
  c.type = CommandType::SetLoop;
  c.flag = p.loop;
  Send(p, c);
  c.type = CommandType::SetVolume;
  c.volume = p.volume;
  Send(p, c);
  c.type = CommandType::SetTempo;
  c.tempo = static_cast<float>(p.tempo);
  Send(p, c);
  c.type = CommandType::SetFocus;
  c.flag = p.focus;
  Send(p, c);
  const int cents = p.pitchCents;
  p.pitchCents = 0;
  SendPitch(p, cents);
  Log(p, 1, "Reopened " + info + " for the song's rate");
}

// The run a move to `timeMs` reads from (a streamed song may start one there); null for a song
// decoded whole.
void* StreamAt(Player& p, double timeMs) {
  if (p.current == nullptr) return nullptr;
  return p.current->StreamFor(std::llround(timeMs * p.engine->rate() / 1000.0));
}

void SendPitch(Player& p, int cents) {
  cents = std::clamp(cents, -2400, 2400);
  if (cents == p.pitchCents) return;
  Command c;
  c.type = CommandType::SwapStretcher;
  c.flag = cents;
  c.ptr = llp::PlayerEngine::MakeStretcher(p.engine->rate(), cents, p.tempo);
  if (!Send(p, c)) {
    llp::PlayerEngine::DeleteStretcher(static_cast<soundtouch::SoundTouch*>(c.ptr));
    return;
  }
  p.pitchCents = cents;
}

void SendPlayAt(Player& p, double timeMs, float volume, double tempo, float delta) {
  if (!std::isfinite(timeMs)) timeMs = 0.0;
  Command c;
  c.type = CommandType::PlayAt;
  c.timeMs = std::clamp(timeMs, 0.0, p.durationMs);
  c.volume = ClampVolume(volume);
  c.tempo = static_cast<float>(ClampTempo(p, tempo));
  c.delta = delta;
  c.ptr = StreamAt(p, c.timeMs);
  WaitDecoded(p, c.timeMs);
  if (!Send(p, c)) return;
  p.volume = c.volume;
  p.tempo = c.tempo;
  p.wantPlaying = true;
  p.playSeq = p.seekSeq = p.seq;
  p.seekMs = c.timeMs;
}

double PositionFrames(Player& p) {
  llp::Snapshot s;
  const double rate = p.engine->rate();
  if (!p.engine->ReadSnapshot(s)) return p.seekMs * rate / 1000.0;
  if (s.appliedSeq < p.seekSeq) return p.seekMs * rate / 1000.0;  // a move not yet rendered
  double f = s.endFrame;
  if (s.playing && s.advance > 0.0 && p.sink->realTime()) {
    // The last buffer started playing out after the frames already queued in the device.
    double elapsed = static_cast<double>(NowNs() - s.timeNs) * 1e-9 * rate;
    elapsed = std::clamp(elapsed, 0.0, static_cast<double>(s.frames));
    f = s.startFrame + (elapsed - p.sink->latencyFrames()) * s.advance;
    if (s.startFrame >= s.segmentStart && f < s.segmentStart) f = s.segmentStart;
    if (p.loop && f >= p.songFrames) f -= p.songFrames;
  }
  return std::clamp(f, 0.0, p.songFrames);
}

double PositionMs(Player& p) {
  if (!p.loaded) return 0.0;
  return std::min(PositionFrames(p) * 1000.0 / p.engine->rate(), p.durationMs);
}

}  // namespace

extern "C" {

void Initialize(int samplerate, int buffersize) {
  Player& p = P();
  std::lock_guard lock(p.mutex);
  if (p.initialized) {
    Log(p, 0, "Initialize: already initialised");
    return;
  }
  // The caller counts samples of both channels per second.
  const int rate = samplerate > 0 ? samplerate / 2 : kDefaultRate;
  InitLocked(p, rate, buffersize, LLP_SINK_NONE);
}

int LoadMusic(const char* path) {
  Player& p = P();
  std::lock_guard lock(p.mutex);
  if (path == nullptr) {
    p.lastError = "no file was named";
    return 0;
  }
  EnsureInit(p);
  // Only the head is decoded here; a worker decodes the rest while the song already plays.
  std::string error;
  std::unique_ptr<llp::SongDecoder> song = llp::SongDecoder::Open(path, error);
  if (song != nullptr) {
    MatchOutputRate(p, song->sourceRate());
    song->SetLoop(p.loop);
    song->Start(p.engine->rate());
    const std::int64_t head =
        std::min(static_cast<std::int64_t>(llp::SongDecoder::kHeadMs * p.engine->rate() / 1000.0),
                 song->frames());
    if (!song->WaitFor(head, kDecodeWaitLimit)) {
      std::string text = "\"";
      text.append(path).append("\" decodes slowly; handing it over anyway");
      Log(p, 2, text);
    }
    if (song->finished() && song->frames() == 0) {
      error = song->note();
      song.reset();
    }
  }
  const bool ok = song != nullptr;
  Command c;
  c.type = CommandType::SetSong;
  c.ptr = song.get();
  if (!Send(p, c)) {
    p.loaded = false;
    p.current = nullptr;
    p.lastError = "the song player is busy";
    return 0;
  }
  p.current = song.release();  // the engine owns it now
  p.settled = false;
  p.songPath = path;
  p.loaded = ok;
  p.durationMs = ok ? p.current->durationMs() : 0.0;
  p.songFrames = ok ? static_cast<double>(p.current->frames()) : 0.0;
  p.wantPlaying = false;
  p.playSeq = p.seekSeq = p.seq;
  p.seekMs = 0.0;
  if (!ok) {
    p.lastError = error.empty() ? std::string("nothing playable decoded") : error;
    Log(p, 2, "Cannot load \"" + std::string(path) + "\": " + p.lastError);
    return 0;
  }
  p.lastError.clear();
  PollSong(p);  // a short song is complete already
  char length[64];
  std::snprintf(length, sizeof length, "%.3f s", p.durationMs / 1000.0);
  Log(p, 1, "Loaded \"" + std::string(path) + "\": " + length);
  return 1;
}

const char* GetLastError(void) {
  Player& p = P();
  thread_local std::string copy;
  std::lock_guard lock(p.mutex);
  copy = p.lastError;
  return copy.c_str();
}

void PlayPause(int play) {
  Player& p = P();
  std::lock_guard lock(p.mutex);
  EnsureInit(p);
  if (!p.loaded) return;
  Command c;
  c.type = play != 0 ? CommandType::Play : CommandType::Pause;
  if (!Send(p, c)) return;
  p.wantPlaying = play != 0;
  p.playSeq = p.seq;
}

void SetLoop(int loop) {
  Player& p = P();
  std::lock_guard lock(p.mutex);
  EnsureInit(p);
  Command c;
  c.type = CommandType::SetLoop;
  c.flag = loop != 0;
  if (!Send(p, c)) return;
  p.loop = loop != 0;
  if (p.current != nullptr) p.current->SetLoop(p.loop);
}

void SetTempo(double tempo) {
  Player& p = P();
  std::lock_guard lock(p.mutex);
  EnsureInit(p);
  Command c;
  c.type = CommandType::SetTempo;
  c.tempo = static_cast<float>(ClampTempo(p, tempo));
  if (Send(p, c)) p.tempo = c.tempo;
}

void SetPitch(int pitch) {
  Player& p = P();
  std::lock_guard lock(p.mutex);
  EnsureInit(p);
  // A speed factor: the speed itself is set with the tempo, and the pitch stays the song's own.
  Log(p, 0, "SetPitch: speed factor " + std::to_string(pitch) + ", pitch unchanged");
}

void SetPrecisePitch(int pitch) {
  Player& p = P();
  std::lock_guard lock(p.mutex);
  EnsureInit(p);
  SendPitch(p, pitch);
}

void Release(void) {
  Player& p = P();
  std::lock_guard lock(p.mutex);
  if (!p.initialized) return;
  EnsureInit(p);
  Command c;
  c.type = CommandType::SetSong;
  if (!Send(p, c)) return;
  p.current = nullptr;
  p.loaded = false;
  p.durationMs = p.songFrames = 0.0;
  p.wantPlaying = false;
  p.playSeq = p.seekSeq = p.seq;
  p.seekMs = 0.0;
}

int GetDurationSeconds(void) {
  Player& p = P();
  std::lock_guard lock(p.mutex);
  PollSong(p);
  return static_cast<int>(p.durationMs / 1000.0);
}

double GetDurationMs(void) {
  Player& p = P();
  std::lock_guard lock(p.mutex);
  PollSong(p);
  return p.durationMs;
}

double GetCurrentPositionMs(void) {
  Player& p = P();
  std::lock_guard lock(p.mutex);
  if (!p.initialized) return 0.0;
  PollSong(p);
  return PositionMs(p);
}

float GetVolume(void) {
  Player& p = P();
  std::lock_guard lock(p.mutex);
  return p.volume;
}

double GetCurrentTempo(void) {
  Player& p = P();
  std::lock_guard lock(p.mutex);
  return p.tempo;
}

double GetCurrentPitch(void) {
  Player& p = P();
  std::lock_guard lock(p.mutex);
  return std::pow(2.0, p.pitchCents / 1200.0);
}

float GetCurrentProgress(void) {
  Player& p = P();
  std::lock_guard lock(p.mutex);
  PollSong(p);
  if (!p.initialized || p.durationMs <= 0.0) return 0.0f;
  return static_cast<float>(PositionMs(p) / p.durationMs);
}

int IsPlaying(void) {
  Player& p = P();
  std::lock_guard lock(p.mutex);
  if (!p.initialized || !p.loaded) return 0;
  llp::Snapshot s;
  if (!p.engine->ReadSnapshot(s) || s.appliedSeq < p.playSeq) return p.wantPlaying ? 1 : 0;
  return s.playing ? 1 : 0;
}

void SetPositionMs(double timeMS, int andStop) {
  Player& p = P();
  std::lock_guard lock(p.mutex);
  EnsureInit(p);
  if (!p.loaded) return;
  if (!std::isfinite(timeMS)) timeMS = 0.0;
  Command c;
  c.type = CommandType::Seek;
  c.timeMs = std::clamp(timeMS, 0.0, p.durationMs);
  c.flag = andStop != 0;
  c.ptr = StreamAt(p, c.timeMs);
  WaitDecoded(p, c.timeMs);
  if (!Send(p, c)) return;
  p.seekSeq = p.seq;
  p.seekMs = c.timeMs;
  if (andStop != 0) {
    p.wantPlaying = false;
    p.playSeq = p.seq;
  }
}

void PlayAtPositionWithVolumeAndTempo(double timeMS, float volume, float tempo, float delta) {
  Player& p = P();
  std::lock_guard lock(p.mutex);
  EnsureInit(p);
  if (!p.loaded) return;
  SendPlayAt(p, timeMS, volume, tempo, delta);
}

void PlayAtPositionWithVolumeAndPitch(double timeMs, float volume, int pitch) {
  Player& p = P();
  std::lock_guard lock(p.mutex);
  EnsureInit(p);
  if (!p.loaded) return;
  SendPitch(p, std::clamp(pitch, -24, 24) * 100);
  SendPlayAt(p, timeMs, volume, 1.0, 0.0f);
}

void PlayWithVolumeAndTempo(float volume, float tempo) {
  Player& p = P();
  std::lock_guard lock(p.mutex);
  EnsureInit(p);
  if (!p.loaded) return;
  Command c;
  c.type = CommandType::PlayWith;
  c.volume = ClampVolume(volume);
  c.tempo = static_cast<float>(ClampTempo(p, tempo));
  if (!Send(p, c)) return;
  p.volume = c.volume;
  p.tempo = c.tempo;
  p.wantPlaying = true;
  p.playSeq = p.seq;
}

void SetVolume(float vol) {
  Player& p = P();
  std::lock_guard lock(p.mutex);
  EnsureInit(p);
  Command c;
  c.type = CommandType::SetVolume;
  c.volume = ClampVolume(vol);
  if (Send(p, c)) p.volume = c.volume;
}

void SetFocus(int hasFocus) {
  Player& p = P();
  std::lock_guard lock(p.mutex);
  EnsureInit(p);
  Command c;
  c.type = CommandType::SetFocus;
  c.flag = hasFocus != 0;
  if (Send(p, c)) p.focus = hasFocus != 0;
}

void LLP_SetLogFunction(LLP_LogFunction function) {
  Player& p = P();
  std::lock_guard lock(p.mutex);
  p.log = function;
}

void LLP_UseCaptureSink(int frameRate, int bufferFrames) {
  Player& p = P();
  std::lock_guard lock(p.mutex);
  ShutdownLocked(p);
  InitLocked(p, frameRate, bufferFrames, LLP_SINK_CAPTURE);
}

int LLP_Render(float* out, int frames) {
  llp::CaptureSink* capture = P().capture.load();
  return capture != nullptr ? capture->Render(out, frames) : 0;
}

void LLP_UseSteppedSink(int frameRate, int bufferFrames) {
  Player& p = P();
  std::lock_guard lock(p.mutex);
  ShutdownLocked(p);
  InitLocked(p, frameRate, bufferFrames, LLP_SINK_STEPPED);
}

long long LLP_Step(double seconds) {
  Player& p = P();
  std::lock_guard lock(p.mutex);
  if (!p.initialized || p.stepped == nullptr) return 0;
  const long long frames = p.stepped->Step(seconds);
  p.engine->CollectRetired();
  if (p.current != nullptr) p.current->CollectStreams();
  return frames;
}

void LLP_UseSilentSink(int frameRate, int bufferFrames) {
  Player& p = P();
  std::lock_guard lock(p.mutex);
  ShutdownLocked(p);
  InitLocked(p, frameRate, bufferFrames, LLP_SINK_NULL);
}

void LLP_GetOutputInfo(int* kind, int* frameRate, int* bufferFrames, int* latencyFrames) {
  Player& p = P();
  std::lock_guard lock(p.mutex);
  const bool on = p.initialized && p.sink != nullptr;
  if (kind != nullptr) *kind = on ? p.sink->kind() : LLP_SINK_NONE;
  if (frameRate != nullptr) *frameRate = on ? p.sink->rate() : 0;
  if (bufferFrames != nullptr) *bufferFrames = on ? p.sink->bufferFrames() : 0;
  if (latencyFrames != nullptr) *latencyFrames = on ? p.sink->latencyFrames() : 0;
}

double LLP_GetDecodedMs(void) {
  Player& p = P();
  std::lock_guard lock(p.mutex);
  if (!p.initialized || !p.loaded || p.current == nullptr) return 0.0;
  PollSong(p);
  if (p.current->finished()) return p.durationMs;
  return static_cast<double>(p.current->ready()) * 1000.0 / p.engine->rate();
}

void LLP_HoldDecoding(int hold) {
  llp::SongDecoder::Hold(hold != 0);
}

void LLP_SetStreamWindowMs(double ms) {
  llp::SongDecoder::SetStreamWindow(ms);
}

void LLP_Shutdown(void) {
  Player& p = P();
  std::lock_guard lock(p.mutex);
  ShutdownLocked(p);
}

}  // extern "C"
