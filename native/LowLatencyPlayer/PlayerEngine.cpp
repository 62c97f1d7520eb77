// The song player's audio-thread core (the rules of the audio thread are in PlayerEngine.hpp).
#include "native/LowLatencyPlayer/PlayerEngine.hpp"

#include <SoundTouch.h>

#include <algorithm>
#include <chrono>
#include <cmath>

namespace llp {
namespace {

// Turns queued commands and decoded song frames into stereo float output. RenderPiece applies
// waiting commands, reads the song either directly or through the SoundTouch stretcher, applies
// the gain ramp, mixes in the crossfade tail and publishes a snapshot of the position. New songs
// and stretchers arrive through commands_ and replaced ones leave through retired_, so rendering
// hands them over without freeing them. pos_ is the song frame being heard, while readPos_ is the
// frame the stretcher takes next; needPrime_ asks for the two to be lined up after a jump.
// CaptureTail has to run before the state that shaped the old sound is changed.
constexpr int kFeedChunk = 1024;  // frames handed to the stretcher at a time
constexpr double kDefaultPrimeMs = 250.0;

std::int64_t NowNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

}  // namespace

// The buffers and the first stretcher are allocated here, so rendering can use them without
// allocating. At 48000 Hz the default priming budget is 250 * 48000 / 1000 = 12000 frames.
PlayerEngine::PlayerEngine(int rate, int rampFrames, bool waitForDecoder)
    : rate_(rate),
      rampFrames_(std::max(1, rampFrames)),
      waitForDecoder_(waitForDecoder),
      primeBudget_(static_cast<int>(kDefaultPrimeMs * rate / 1000.0)),
      tail_(static_cast<std::size_t>(kCrossfadeFrames) * 2, 0.0f),
      scratch_(static_cast<std::size_t>(kFeedChunk) * 2, 0.0f) {
  stretcher_ = MakeStretcher(rate, 0, 1.0);
}

// Rendering must have stopped by now, because the current song and stretcher are freed directly.
// Retired objects, queued objects and the current ones are separate sets, so each is freed once.
PlayerEngine::~PlayerEngine() {
  CollectRetired();
  Command command;
  while (commands_.Pop(command)) {  // never applied: still ours to free
    if (command.type == CommandType::SetSong) delete static_cast<SongDecoder*>(command.ptr);
    if (command.type == CommandType::SwapStretcher) {
      DeleteStretcher(static_cast<soundtouch::SoundTouch*>(command.ptr));
    }
  }
  delete song_;
  DeleteStretcher(stretcher_);
}

// Allocates and does heavy warm-up work, so it belongs off the audio thread; the result is handed
// over with a SwapStretcher command. The caller owns it until then.
soundtouch::SoundTouch* PlayerEngine::MakeStretcher(int rate, int pitchCents, double tempo) {
  auto* st = new soundtouch::SoundTouch();
  st->setSampleRate(static_cast<unsigned>(rate));
  st->setChannels(2);
  // SoundTouch takes semitones, so 150 cents become 1.5.
  st->setPitchSemiTones(pitchCents / 100.0);
  // Walk it through the audio thread's own access pattern at the extreme tempos, so that its
  // internal buffers reach their final size here and the audio thread never grows them.
  std::vector<float> in(static_cast<std::size_t>(kFeedChunk) * 2, 0.0f);
  std::vector<float> out(static_cast<std::size_t>(kMaxRenderFrames) * 2, 0.0f);
  for (double t : {kMaxTempo, kMinTempo, 1.0 + 1e-6, kMaxTempo}) {
    st->setTempo(t);
    for (int round = 0; round < 6; ++round) {
      int guard = 0;
      // The guard bounds the loop should the stretcher give back too little output for what it is
      // fed.
      while (st->numSamples() < static_cast<unsigned>(kMaxRenderFrames) && guard++ < 256) {
        st->putSamples(in.data(), kFeedChunk);
      }
      st->receiveSamples(out.data(), kMaxRenderFrames);
    }
    // Drops the silence left from this tempo, so none of it comes out ahead of the song.
    st->clear();
  }
  st->setTempo(tempo);
  return st;
}

void PlayerEngine::DeleteStretcher(soundtouch::SoundTouch* stretcher) {
  delete stretcher;
}

// Does the freeing that Retire puts off, on the thread that calls it, which therefore must not be
// the audio thread.
void PlayerEngine::CollectRetired() {
  Retired item;
  while (retired_.Pop(item)) {
    delete item.song;
    DeleteStretcher(item.stretcher);
  }
}

void PlayerEngine::Retire(SongDecoder* song, soundtouch::SoundTouch* stretcher) noexcept {
  if (song == nullptr && stretcher == nullptr) return;
  // The queue is larger than the number of swaps that can be in flight; should it ever be full,
  // leaking beats freeing on the audio thread.
  retired_.Push(Retired{song, stretcher});
}

// A sequence lock: the writer makes the counter odd while it writes. Every access is sequentially
// consistent, so no fences are needed (and the thread sanitizer follows it).
bool PlayerEngine::ReadSnapshot(Snapshot& out) const {
  for (int attempt = 0; attempt < 10000; ++attempt) {
    const std::uint32_t before = pubSeq_.load();
    // An odd count means a write is under way.
    if (before & 1u) continue;
    out.startFrame = pubStart_.load();
    out.endFrame = pubEnd_.load();
    out.segmentStart = pubSegment_.load();
    out.advance = pubAdvance_.load();
    out.timeNs = pubTime_.load();
    out.frames = pubFrames_.load();
    out.playing = pubPlaying_.load();
    out.appliedSeq = pubApplied_.load();
    // An unchanged count proves that no write touched the fields in between: 6 before and 6 after
    // is a whole snapshot, 6 and then 8 is not.
    if (pubSeq_.load() == before) return true;
  }
  return false;
}

// Describes the piece just rendered: it began at start and ended at pos_, moving advance song
// frames per output frame. An advance of 0 tells readers the position is standing still.
void PlayerEngine::Publish(double start, int frames, double advance) noexcept {
  // Relaxed order is enough because the writer is reading back its own last store.
  const std::uint32_t seq = pubSeq_.load(std::memory_order_relaxed);
  pubSeq_.store(seq + 1);
  pubStart_.store(start);
  pubEnd_.store(pos_);
  pubSegment_.store(segmentStart_);
  pubAdvance_.store(advance);
  pubTime_.store(NowNs());
  pubFrames_.store(frames);
  pubPlaying_.store(song_ != nullptr && playing_);
  pubApplied_.store(applied_);
  pubSeq_.store(seq + 2);
}

// Splits a large request so that no piece exceeds kMaxRenderFrames, the output size the stretcher
// was warmed up for.
void PlayerEngine::Render(float* out, int frames) noexcept {
  while (frames > 0) {
    const int n = std::min(frames, kMaxRenderFrames);
    RenderPiece(out, n);
    out += static_cast<std::ptrdiff_t>(n) * 2;
    frames -= n;
  }
}

void PlayerEngine::RenderPiece(float* out, int n) noexcept {
  // Allows one tail per piece. When several commands arrive together, the first capture holds what
  // was really sounding and later ones must not replace it.
  tailTaken_ = false;
  Command command;
  while (commands_.Pop(command)) {
    Apply(command);
    applied_ = command.seq;
  }

  // Taken after the commands, so a seek in this piece publishes its new position as the start.
  const double start = pos_;
  double advance = 0.0;
  int content = 0;
  if (Audible()) {
    advance = Stretched() ? tempo_ : 1.0;
    content = Stretched() ? ReadStretched(out, n) : ReadDirect(out, n);
    if (content == 0) advance = 0.0;  // waiting for the decoder: the position stands still
    for (int i = 0; i < content; ++i) {
      if (rampLeft_ > 0) {
        gain_ += step_;
        // Landing on target_ exactly removes the rounding error that the repeated steps build up.
        if (--rampLeft_ == 0) gain_ = target_;
      }
      out[2 * i] *= gain_;
      out[2 * i + 1] *= gain_;
    }
  }
  std::fill(out + static_cast<std::ptrdiff_t>(content) * 2,
            out + static_cast<std::ptrdiff_t>(n) * 2, 0.0f);

  // Fade out what the old path would have played while the new one fades in.
  for (int i = 0; i < n && tailAt_ < tailLength_; ++i, ++tailAt_) {
    // The weight stays strictly between 0 and 1: with a tail of 3 frames it is 0.25, 0.5, 0.75.
    // tailAt_ persists, so a fade longer than this piece goes on in the next. It also runs over
    // silence, which is how a pause fades out.
    const float w = static_cast<float>(tailAt_ + 1) / static_cast<float>(tailLength_ + 1);
    out[2 * i] = out[2 * i] * w + tail_[2 * tailAt_] * (1.0f - w);
    out[2 * i + 1] = out[2 * i + 1] * w + tail_[2 * tailAt_ + 1] * (1.0f - w);
  }
  Publish(start, n, advance);
}

void PlayerEngine::Apply(const Command& c) noexcept {
  switch (c.type) {
    case CommandType::SetSong:
      // The tail reads from the old song, so it must be taken before that song is retired.
      CaptureTail();
      Retire(song_, nullptr);
      song_ = static_cast<SongDecoder*>(c.ptr);
      stream_ = song_ != nullptr ? song_->initialStream() : nullptr;
      playing_ = false;
      StartFrom(0.0);
      break;
    case CommandType::Play:
      if (song_ == nullptr || playing_) break;
      // A song that had reached its end starts over; otherwise playback resumes where it stood.
      if (pos_ >= static_cast<double>(song_->frames())) StartFrom(0.0);
      playing_ = true;
      gain_ = target_;  // nothing was sounding, so nothing to ramp from
      rampLeft_ = 0;
      break;
    case CommandType::Pause:
      CaptureTail();
      playing_ = false;
      break;
    case CommandType::SetLoop:
      loop_ = c.flag != 0;
      break;
    case CommandType::SetTempo:
      SetTempoNow(c.tempo);
      break;
    case CommandType::SetVolume:
      SetTarget(c.volume);
      break;
    case CommandType::Seek:
      if (song_ == nullptr) break;
      // Captured before UseStream, since the tail must still come from the old position in the old
      // stream.
      CaptureTail();
      UseStream(c.ptr);
      // Milliseconds to frames: 1500 ms at 48000 Hz is frame 72000. StartFrom clamps the result to
      // the song.
      StartFrom(c.timeMs * rate_ / 1000.0);
      if (c.flag != 0) playing_ = false;
      break;
    case CommandType::PlayAt: {
      if (song_ == nullptr) break;
      // Noted before anything changes, as it decides whether the volume ramps from a sounding
      // level or is set at once.
      const bool wasAudible = Audible();
      CaptureTail();
      UseStream(c.ptr);
      // Must come before StartFrom, which decides from the new tempo whether the stretcher needs
      // priming.
      SetTempoNow(c.tempo);
      StartFrom(c.timeMs * rate_ / 1000.0);
      const double budgetMs = c.delta > 0.0f ? c.delta : kDefaultPrimeMs;
      // Stays in force for later jumps too, until another PlayAt sets it.
      primeBudget_ = static_cast<int>(budgetMs * rate_ / 1000.0);
      playing_ = true;
      if (wasAudible) {
        SetTarget(c.volume);
      } else {
        gain_ = target_ = std::clamp(c.volume, 0.0f, 1.0f);
        rampLeft_ = 0;
      }
      break;
    }
    case CommandType::PlayWith: {
      if (song_ == nullptr) break;
      SetTempoNow(c.tempo);
      const bool wasAudible = Audible();
      if (!playing_) {
        if (pos_ >= static_cast<double>(song_->frames())) StartFrom(0.0);
        playing_ = true;
      }
      if (wasAudible) {
        SetTarget(c.volume);
      } else {
        gain_ = target_ = std::clamp(c.volume, 0.0f, 1.0f);
        rampLeft_ = 0;
      }
      break;
    }
    case CommandType::SetFocus:
      // Has to happen while the output still counts as audible, so before focus_ is cleared.
      if (c.flag == 0) CaptureTail();
      focus_ = c.flag != 0;
      break;
    case CommandType::SwapStretcher: {
      auto* next = static_cast<soundtouch::SoundTouch*>(c.ptr);
      if (next == nullptr) break;
      // The tail is drawn from the outgoing stretcher, so it is captured before that one is
      // retired. c.flag carries the new pitch in cents, and 0 means no shift.
      if (Stretched() || c.flag != 0) CaptureTail();
      Retire(nullptr, stretcher_);
      stretcher_ = next;
      pitchCents_ = c.flag;
      // The new stretcher was built elsewhere and may carry a tempo that has changed since.
      stretcher_->setTempo(tempo_);
      if (Stretched()) {
        needPrime_ = true;
      } else {
        pos_ = std::round(pos_);
      }
      break;
    }
  }
}

// Ramps from the present gain over rampFrames_, or jumps when nothing is heard. Going from 1.0 to
// 0.5 over 256 frames adds -0.5 / 256 per frame. A call during a ramp starts a new one from the
// gain reached so far.
void PlayerEngine::SetTarget(float volume) noexcept {
  target_ = std::clamp(volume, 0.0f, 1.0f);
  if (!Audible()) {
    gain_ = target_;
    rampLeft_ = 0;
    return;
  }
  rampLeft_ = rampFrames_;
  step_ = (target_ - gain_) / static_cast<float>(rampLeft_);
}

void PlayerEngine::SetTempoNow(double tempo) noexcept {
  if (!(tempo > 0.0)) return;  // also refuses NaN
  tempo = std::clamp(tempo, kMinTempo, kMaxTempo);
  if (tempo == tempo_) return;
  const bool wasStretched = Stretched();
  const bool willStretch = tempo != 1.0 || pitchCents_ != 0;
  // Switching between the direct and stretched paths breaks the waveform, so the old path's sound
  // is captured while tempo_ still has its old value. A change from one stretched tempo to another
  // needs no fade.
  if (wasStretched != willStretch) CaptureTail();
  tempo_ = tempo;
  stretcher_->setTempo(tempo);
  if (willStretch && !wasStretched) needPrime_ = true;
  // The direct path reads whole frames, while stretching leaves fractions: 1000.6 becomes 1001.
  if (!willStretch) pos_ = std::round(pos_);
}

void PlayerEngine::StartFrom(double frame) noexcept {
  const double last = song_ != nullptr ? static_cast<double>(song_->frames()) : 0.0;
  // Written as a negation so that NaN also goes to 0.
  if (!(frame >= 0.0)) frame = 0.0;
  frame = std::min(std::round(frame), last);
  pos_ = frame;
  segmentStart_ = frame;
  needPrime_ = Stretched();
}

// Stores the next kCrossfadeFrames of the old sound, at its present gain, for RenderPiece to fade
// out. Does nothing when the output is silent or a tail was already taken in this piece.
void PlayerEngine::CaptureTail() noexcept {
  if (tailTaken_ || !Audible()) return;
  tailTaken_ = true;
  float* t = tail_.data();
  int got = 0;
  // A stretcher still waiting to be primed holds audio from before a jump, so the direct path
  // supplies the tail instead.
  if (Stretched() && !needPrime_) {
    int guard = 0;
    while (stretcher_->numSamples() < static_cast<unsigned>(kCrossfadeFrames) && guard++ < 64) {
      if (Feed(kFeedChunk) == 0) break;
    }
    got = static_cast<int>(stretcher_->receiveSamples(t, kCrossfadeFrames));
    // Frames taken from the stretcher cannot be put back, so the position moves on with them.
    pos_ += got * tempo_;
  } else {
    // ReadDirect moves the position and may end the song; this is just a look ahead, so its
    // effects are undone below.
    const double pos = pos_, segment = segmentStart_;
    const bool playing = playing_;
    got = ReadDirect(t, kCrossfadeFrames);
    pos_ = pos;
    segmentStart_ = segment;
    playing_ = playing;
  }
  for (int i = 0; i < got * 2; ++i) t[i] *= gain_;
  // Near the end of the song fewer frames may come back; the rest of the tail is silence.
  std::fill(t + got * 2, t + kCrossfadeFrames * 2, 0.0f);
  tailLength_ = kCrossfadeFrames;
  tailAt_ = 0;
}

// A null stream keeps the current one. Otherwise the song is told which stream is now being read.
void PlayerEngine::UseStream(void* stream) noexcept {
  if (stream == nullptr || song_ == nullptr || stream_ == nullptr) return;
  stream_ = static_cast<SongStream*>(stream);
  song_->Reading(stream_);
}

// May give fewer frames than wanted, so callers loop until they have enough or get 0.
std::int64_t PlayerEngine::Readable(std::int64_t p, std::int64_t want,
                                    const std::int16_t*& at) noexcept {
  if (stream_ == nullptr) return 0;
  return song_->Span(*stream_, p, want, at);
}

// Tells the caller whether another read at from is worth trying. Without waitForDecoder_ it
// answers at once, so a device callback is not held up; with it, it waits up to five seconds.
bool PlayerEngine::Decoded(std::int64_t from, std::int64_t to) noexcept {
  // More may have come in since the count was read.
  const std::int16_t* at = nullptr;
  if (Readable(from, 1, at) > 0) return true;
  if (!waitForDecoder_ || stream_ == nullptr) return false;
  if (!song_->streamed()) {
    return song_->WaitFor(to, std::chrono::seconds(5)) && Readable(from, 1, at) > 0;
  }
  return song_->WaitStream(*stream_, from, std::chrono::seconds(5)) && Readable(from, 1, at) > 0;
}

// Copies song frames unstretched and returns how many it wrote. A short count means the song ended
// or decoding has not caught up, and RenderPiece fills the rest with silence.
int PlayerEngine::ReadDirect(float* out, int n) noexcept {
  std::int64_t frames = song_->frames();
  std::int64_t p = static_cast<std::int64_t>(pos_);
  int done = 0;
  while (done < n) {
    if (p >= frames) {
      if (!loop_ || frames == 0) break;
      p = 0;
      // After a wrap the continuous run being heard starts at the top of the song.
      segmentStart_ = 0.0;
    }
    const std::int16_t* at = nullptr;
    const std::int64_t got = Readable(p, std::min<std::int64_t>(n - done, frames - p), at);
    if (got == 0) {
      if (Decoded(p, p + (n - done))) {
        frames = song_->frames();
        continue;
      }
      break;  // not decoded yet: silence, and the position waits here
    }
    const int take = static_cast<int>(got);
    PcmToFloat(at, out + static_cast<std::ptrdiff_t>(done) * 2, static_cast<std::size_t>(take) * 2);
    done += take;
    p += take;
  }
  pos_ = static_cast<double>(p);
  if (p >= frames && !loop_) playing_ = false;  // the song has ended
  return done;
}

// Gives the stretcher up to n song frames from readPos_ and returns the number given, 0 when
// nothing is decoded there. Looping wraps here, so the stretcher sees the end and the start as one
// continuous signal.
int PlayerEngine::Feed(int n) noexcept {
  std::int64_t frames = song_->frames();
  float* d = scratch_.data();
  int done = 0;
  while (done < n) {
    if (readPos_ < 0) {  // before the song's start: silence
      const int take = static_cast<int>(std::min<std::int64_t>(n - done, -readPos_));
      std::fill(d + done * 2, d + (done + take) * 2, 0.0f);
      done += take;
      readPos_ += take;
      continue;
    }
    if (readPos_ >= frames) {
      if (loop_ && frames > 0) {
        readPos_ = 0;
        continue;
      }
      std::fill(d + done * 2, d + n * 2, 0.0f);  // past the end: silence pushes the rest out
      readPos_ += n - done;
      done = n;
      break;
    }
    const std::int16_t* at = nullptr;
    const std::int64_t got =
        Readable(readPos_, std::min<std::int64_t>(n - done, frames - readPos_), at);
    if (got == 0) {
      if (Decoded(readPos_, readPos_ + (n - done))) {
        frames = song_->frames();
        continue;
      }
      break;  // not decoded yet: the stretcher gets the rest later
    }
    const int take = static_cast<int>(got);
    PcmToFloat(at, d + done * 2, static_cast<std::size_t>(take) * 2);
    done += take;
    readPos_ += take;
  }
  // A part-filled chunk is still passed on, because readPos_ has already moved past it.
  if (done > 0) stretcher_->putSamples(d, static_cast<unsigned>(done));
  return done;
}

void PlayerEngine::Prime() noexcept {
  stretcher_->clear();
  // After a clear the stretcher's first output sequence copies its first input unchanged, so the
  // first sample heard is exactly the one at the new position.
  readPos_ = static_cast<std::int64_t>(std::llround(pos_));
  needPrime_ = false;
}

// Fills the stretcher until it holds n output frames, then takes them. Playback ends when pos_
// reaches the end, not readPos_, which runs ahead by what the stretcher still holds.
int PlayerEngine::ReadStretched(float* out, int n) noexcept {
  const bool priming = needPrime_;
  if (priming) Prime();
  // Right after a jump the stretcher is filled at once, within the priming budget, so the new
  // position sounds in this very buffer.
  const int budget = priming ? primeBudget_ : 256 * kFeedChunk;
  int fed = 0;
  while (stretcher_->numSamples() < static_cast<unsigned>(n) && fed < budget) {
    const int got = Feed(kFeedChunk);
    if (got == 0) break;
    fed += got;
  }
  const int got = static_cast<int>(stretcher_->receiveSamples(out, static_cast<unsigned>(n)));
  // Output frames cover tempo_ times as much song: 256 frames at tempo 1.5 move the position by
  // 384.
  pos_ += got * tempo_;
  const double frames = static_cast<double>(song_->frames());
  if (loop_ && frames > 0.0) {
    // A loop rather than a single subtraction, since a very short song can wrap more than once in
    // one read: position 2300 in a 1000-frame song becomes 300.
    while (pos_ >= frames) {
      pos_ -= frames;
      segmentStart_ = 0.0;
    }
  } else if (pos_ >= frames) {
    pos_ = frames;
    playing_ = false;
  }
  return got;
}

}  // namespace llp
