// Whole-file decoding of a song (MP3 through libmpg123, WAV) into 16-bit stereo at the output rate.
#include "native/LowLatencyPlayer/SongDecoder.hpp"

#include <SDL.h>
#include <mpg123.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <mutex>

namespace llp {
namespace {

constexpr std::int64_t kMaxFrames = std::int64_t{48000} * 60 * 60;  // one hour at 48 kHz

// Reads up to `limit` bytes of the file's start.
bool ReadHead(const std::string& path, std::size_t limit, std::vector<unsigned char>& out,
              std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = "cannot open file";
    return false;
  }
  out.resize(limit);
  in.read(reinterpret_cast<char*>(out.data()), static_cast<std::streamsize>(out.size()));
  out.resize(static_cast<std::size_t>(in.gcount()));
  return true;
}

std::uint32_t Le32(const unsigned char* p) {
  return std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 |
         std::uint32_t{p[3]} << 24;
}
std::uint16_t Le16(const unsigned char* p) {
  return static_cast<std::uint16_t>(p[0] | p[1] << 8);
}

bool LooksLikeWav(const std::vector<unsigned char>& head) {
  return head.size() >= 12 && std::memcmp(head.data(), "RIFF", 4) == 0 &&
         std::memcmp(head.data() + 8, "WAVE", 4) == 0;
}

// An ID3v2 tag or an MPEG audio frame header at the start of the file.
bool LooksLikeMpeg(const std::vector<unsigned char>& head) {
  if (head.size() >= 3 && std::memcmp(head.data(), "ID3", 3) == 0) return true;
  if (head.size() < 4) return false;
  const unsigned char b1 = head[1], b2 = head[2];
  const bool sync = head[0] == 0xFF && (b1 & 0xE0) == 0xE0;
  const bool version = (b1 & 0x18) != 0x08;  // not the reserved version
  const bool layer = (b1 & 0x06) != 0x00;    // not the reserved layer
  const bool bitrate = (b2 & 0xF0) != 0xF0;  // not the bad bitrate index
  const bool rate = (b2 & 0x0C) != 0x0C;     // not the reserved rate index
  return sync && version && layer && bitrate && rate;
}

// Takes a song's decoded frames at the file's rate, a block at a time, and writes its final
// 16-bit samples at the output rate straight into the song's buffer, reserved once for the
// length the file announces. Rate conversion runs in blocks through SDL's band-limited
// resampler, so no full-length float copy of the song ever exists.
class SongWriter {
 public:
  SongWriter(int fromRate, int toRate, std::vector<std::int16_t>& out)
      : from_(fromRate), to_(toRate), out_(out) {}
  ~SongWriter() {
    if (stream_ != nullptr) SDL_FreeAudioStream(stream_);
  }
  SongWriter(const SongWriter&) = delete;
  SongWriter& operator=(const SongWriter&) = delete;

  // `expectedFrames` at the file's rate, 0 when unknown.
  void Open(std::int64_t expectedFrames) {
    out_.clear();
    if (expectedFrames > 0) {
      const std::int64_t frames = OutputFrames(std::min(expectedFrames, kMaxFrames));
      out_.reserve(static_cast<std::size_t>(frames + kSlackFrames) * 2);
    }
    if (from_ == to_) return;
    stream_ = SDL_NewAudioStream(AUDIO_F32SYS, 2, from_, AUDIO_F32SYS, 2, to_);
    ok_ = stream_ != nullptr;
    staged_.resize(static_cast<std::size_t>(kPutFrames) * 2);
    got_.resize(std::size_t{1} << 16);
  }

  // Interleaved frames of one or two channels.
  void Put(const float* in, std::size_t frames, int channels) {
    const std::size_t ch = channels == 2 ? 2 : 1;
    in_ += static_cast<std::int64_t>(frames);
    if (stream_ == nullptr) {
      const std::size_t at = out_.size();
      out_.resize(at + frames * 2);
      std::int16_t* d = out_.data() + at;
      for (std::size_t i = 0; i < frames; ++i) {
        d[2 * i] = FloatToPcm(in[i * ch]);
        d[2 * i + 1] = FloatToPcm(in[i * ch + ch - 1]);
      }
      return;
    }
    while (frames > 0) {
      const std::size_t take = std::min(frames, kPutFrames - stagedFrames_);
      float* d = staged_.data() + stagedFrames_ * 2;
      for (std::size_t i = 0; i < take; ++i) {
        d[2 * i] = in[i * ch];
        d[2 * i + 1] = in[i * ch + ch - 1];
      }
      stagedFrames_ += take;
      in += take * ch;
      frames -= take;
      if (stagedFrames_ == kPutFrames) PutStaged();
    }
  }

  std::int64_t inFrames() const { return in_; }

  // Ends the song: its length at the output rate is exact to the frame. False when the rate
  // conversion failed or nothing is left.
  bool Finish() {
    const std::int64_t frames = OutputFrames(in_);
    if (stream_ != nullptr) {
      PutStaged();
      // SDL's resampler keeps the last few milliseconds back even when flushed: push silence
      // after the song, then cut the result to the song's exact length at the new rate.
      std::fill_n(staged_.begin(), kSilenceFrames * 2, 0.0f);
      if (ok_) {
        ok_ = SDL_AudioStreamPut(stream_, staged_.data(),
                                 static_cast<int>(kSilenceFrames * 2 * sizeof(float))) == 0;
      }
      if (ok_) ok_ = SDL_AudioStreamFlush(stream_) == 0;
      Drain(static_cast<std::size_t>(frames) * 2);
      SDL_FreeAudioStream(stream_);
      stream_ = nullptr;
      std::vector<float>().swap(staged_);
      std::vector<float>().swap(got_);
    }
    out_.resize(static_cast<std::size_t>(frames) * 2, 0);
    // Only a file that ended before its announced length leaves much unused: give it back.
    if (out_.capacity() - out_.size() > 2 * kSlackFrames * 2) out_.shrink_to_fit();
    return ok_ && !out_.empty();
  }

 private:
  static constexpr std::size_t kPutFrames = std::size_t{1} << 15;  // frames per resampler put
  static constexpr std::size_t kSilenceFrames = 8192;
  static constexpr std::int64_t kSlackFrames = 4096;

  std::int64_t OutputFrames(std::int64_t in) const {
    if (from_ == to_) return in;
    return std::llround(static_cast<double>(in) * to_ / from_);
  }

  void PutStaged() {
    if (stagedFrames_ == 0) return;
    if (ok_) {
      ok_ = SDL_AudioStreamPut(stream_, staged_.data(),
                               static_cast<int>(stagedFrames_ * 2 * sizeof(float))) == 0;
    }
    stagedFrames_ = 0;
    Drain(static_cast<std::size_t>(-1));
  }

  // Moves what the resampler has ready into the song, up to `limit` samples in all.
  void Drain(std::size_t limit) {
    for (;;) {
      const int got =
          SDL_AudioStreamGet(stream_, got_.data(), static_cast<int>(got_.size() * sizeof(float)));
      if (got <= 0) break;
      std::size_t n = static_cast<std::size_t>(got) / sizeof(float);
      n = std::min(n, limit - std::min(limit, out_.size()));
      const std::size_t at = out_.size();
      out_.resize(at + n);
      for (std::size_t i = 0; i < n; ++i) out_[at + i] = FloatToPcm(got_[i]);
    }
  }

  const int from_, to_;
  std::vector<std::int16_t>& out_;
  SDL_AudioStream* stream_ = nullptr;
  bool ok_ = true;
  std::vector<float> staged_;  // stereo frames waiting for the resampler
  std::size_t stagedFrames_ = 0;
  std::vector<float> got_;  // resampler output
  std::int64_t in_ = 0;
};

float SampleAt(const unsigned char* p, int format, int bits) {
  if (format == 3) {
    if (bits == 32) {
      float f;
      std::memcpy(&f, p, 4);
      return f;
    }
    double d;
    std::memcpy(&d, p, 8);
    return static_cast<float>(d);
  }
  switch (bits) {
    case 8:
      return (static_cast<int>(p[0]) - 128) / 128.0f;
    case 16:
      return static_cast<std::int16_t>(Le16(p)) / 32768.0f;
    case 24: {
      std::int32_t v =
          static_cast<std::int32_t>(std::uint32_t{p[0]} << 8 | std::uint32_t{p[1]} << 16 |
                                    std::uint32_t{p[2]} << 24) >>
          8;
      return static_cast<float>(v) / 8388608.0f;
    }
    default:
      return static_cast<float>(static_cast<std::int32_t>(Le32(p)) / 2147483648.0);
  }
}

// Reads the WAV's chunks from the file and converts its samples a block at a time.
bool DecodeWav(const std::string& path, int outputRate, DecodedSong& song, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = "cannot open file";
    return false;
  }
  in.seekg(0, std::ios::end);
  const std::streamoff end = in.tellg();
  if (end < 0) {
    error = "cannot read file";
    return false;
  }
  const auto size = static_cast<std::size_t>(end);
  auto readAt = [&](std::size_t at, unsigned char* to, std::size_t n) {
    in.clear();
    in.seekg(static_cast<std::streamoff>(at));
    in.read(reinterpret_cast<char*>(to), static_cast<std::streamsize>(n));
    return static_cast<std::size_t>(in.gcount());
  };
  std::size_t at = 12;
  int format = 0, channels = 0, bits = 0, rate = 0;
  std::size_t blockAlign = 0;
  bool haveFmt = false;
  while (at + 8 <= size) {
    unsigned char chunk[8];
    if (readAt(at, chunk, 8) < 8) break;
    const std::size_t chunkSize = Le32(chunk + 4);
    const std::size_t body = at + 8;
    const std::size_t available = std::min(chunkSize, size - body);
    if (std::memcmp(chunk, "fmt ", 4) == 0) {
      if (available < 16) break;
      unsigned char f[26] = {};
      const std::size_t got = readAt(body, f, std::min<std::size_t>(available, sizeof f));
      if (got < 16) break;
      format = Le16(f);
      channels = Le16(f + 2);
      rate = static_cast<int>(Le32(f + 4));
      blockAlign = Le16(f + 12);
      bits = Le16(f + 14);
      if (format == 0xFFFE && got >= 26) format = Le16(f + 24);  // extensible: sub-format
      haveFmt = true;
    } else if (std::memcmp(chunk, "data", 4) == 0) {
      if (!haveFmt) {
        error = "WAV data before its format";
        return false;
      }
      const bool pcm = format == 1 && (bits == 8 || bits == 16 || bits == 24 || bits == 32);
      const bool flt = format == 3 && (bits == 32 || bits == 64);
      if (!(pcm || flt) || channels < 1 || channels > 32 || rate < 1000 || rate > 384000 ||
          blockAlign != static_cast<std::size_t>(channels) * (bits / 8)) {
        error = "unsupported WAV format";
        return false;
      }
      const std::int64_t frames =
          std::min<std::int64_t>(static_cast<std::int64_t>(available / blockAlign), kMaxFrames);
      if (frames == 0) {
        error = "WAV file has no samples";
        return false;
      }
      song.sourceRate = rate;
      SongWriter writer(rate, outputRate, song.samples);
      writer.Open(frames);
      constexpr std::int64_t kBlockFrames = 4096;
      std::vector<unsigned char> raw(static_cast<std::size_t>(kBlockFrames) * blockAlign);
      std::vector<float> stereo(static_cast<std::size_t>(kBlockFrames) * 2);
      const std::size_t step = static_cast<std::size_t>(bits / 8);
      bool cut = false;
      in.clear();
      in.seekg(static_cast<std::streamoff>(body));
      for (std::int64_t done = 0; done < frames;) {
        const std::int64_t want = std::min(kBlockFrames, frames - done);
        in.read(reinterpret_cast<char*>(raw.data()),
                static_cast<std::streamsize>(static_cast<std::size_t>(want) * blockAlign));
        const auto n =
            static_cast<std::int64_t>(static_cast<std::size_t>(in.gcount()) / blockAlign);
        const unsigned char* p = raw.data();
        for (std::int64_t i = 0; i < n; ++i, p += blockAlign) {
          const float l = SampleAt(p, format, bits);
          stereo[static_cast<std::size_t>(i) * 2] = l;
          stereo[static_cast<std::size_t>(i) * 2 + 1] =
              channels > 1 ? SampleAt(p + step, format, bits) : l;
        }
        writer.Put(stereo.data(), static_cast<std::size_t>(n), 2);
        done += n;
        if (n < want) {  // the file shrank while it was read
          cut = true;
          break;
        }
      }
      song.sourceFrames = writer.inFrames();
      if (song.sourceFrames == 0) {
        error = "WAV file has no samples";
        return false;
      }
      if (!writer.Finish()) {
        error = "cannot convert the sample rate";
        return false;
      }
      if (chunkSize > available || cut) error = "truncated";
      return true;
    }
    at = body + chunkSize + (chunkSize & 1);
  }
  error = haveFmt ? "WAV file has no data" : "WAV file has no format";
  return false;
}

bool DecodeMpeg(const std::string& path, int outputRate, DecodedSong& song, std::string& error) {
  static std::once_flag initOnce;
  std::call_once(initOnce, [] { mpg123_init(); });
  int err = MPG123_OK;
  mpg123_handle* mh = mpg123_new(nullptr, &err);
  if (mh == nullptr) {
    error = "decoder unavailable";
    return false;
  }
  struct Closer {
    mpg123_handle* h;
    ~Closer() {
      mpg123_close(h);
      mpg123_delete(h);
    }
  } closer{mh};
  // Gapless decoding on top of the library's defaults, so the length is exact to the sample.
  mpg123_param(mh, MPG123_ADD_FLAGS, MPG123_GAPLESS | MPG123_QUIET, 0.0);
  mpg123_format_none(mh);
  const long* rates = nullptr;
  std::size_t rateCount = 0;
  mpg123_rates(&rates, &rateCount);
  for (std::size_t i = 0; i < rateCount; ++i) {
    mpg123_format(mh, rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_FLOAT_32);
  }
  if (mpg123_open(mh, path.c_str()) != MPG123_OK) {
    error = "cannot open MP3 stream";
    return false;
  }
  long fileRate = 0;
  int channels = 0, encoding = 0;
  if (mpg123_getformat(mh, &fileRate, &channels, &encoding) != MPG123_OK || channels < 1 ||
      channels > 2 || encoding != MPG123_ENC_FLOAT_32) {
    error = "not an MP3 stream";
    return false;
  }
  song.sourceRate = static_cast<int>(fileRate);
  // The encoder's tag gives the exact length. Without one the length is only a guess from the
  // file size (half the truth for some files); a scan of the frame headers, no decoding, makes
  // it exact, so the song's buffer is reserved once. A tagged file is never scanned: on a cut
  // file the scan would drop the tag's gapless trim and shift the whole song.
  long encoderDelay = -1;
  double unused = 0.0;
  if (mpg123_getstate(mh, MPG123_ENC_DELAY, &encoderDelay, &unused) != MPG123_OK ||
      encoderDelay < 0) {
    mpg123_scan(mh);
  }
  const off_t estimate = mpg123_length(mh);
  SongWriter writer(song.sourceRate, outputRate, song.samples);
  writer.Open(estimate > 0 ? static_cast<std::int64_t>(estimate) : 0);
  std::vector<float> chunk(16384);
  bool broken = false;
  for (;;) {
    std::size_t done = 0;
    const int rc = mpg123_read(mh, reinterpret_cast<unsigned char*>(chunk.data()),
                               chunk.size() * sizeof(float), &done);
    const std::size_t frames = done / sizeof(float) / static_cast<std::size_t>(channels);
    writer.Put(chunk.data(), frames, channels);
    if (rc == MPG123_DONE) break;
    if (rc == MPG123_NEW_FORMAT) {
      long newRate = 0;
      int newChannels = 0, newEncoding = 0;
      mpg123_getformat(mh, &newRate, &newChannels, &newEncoding);
      if (newRate != fileRate || newChannels != channels) break;  // a second stream: stop here
      continue;
    }
    if (rc != MPG123_OK) {
      broken = true;
      break;
    }
    if (writer.inFrames() >= kMaxFrames) break;
  }
  song.sourceFrames = writer.inFrames();
  if (song.sourceFrames == 0) {
    error = "no audio decoded";
    return false;
  }
  if (!writer.Finish()) {
    error = "cannot convert the sample rate";
    return false;
  }
  if (broken) error = "truncated";
  return true;
}

}  // namespace

DecodeResult DecodeFile(const std::string& path, int outputRate) {
  DecodeResult result;
  std::vector<unsigned char> head;
  if (!ReadHead(path, 16, head, result.error)) return result;
  auto song = std::make_unique<DecodedSong>();
  bool ok = false;
  if (LooksLikeWav(head)) {
    ok = DecodeWav(path, outputRate, *song, result.error);
  } else if (LooksLikeMpeg(head)) {
    ok = DecodeMpeg(path, outputRate, *song, result.error);
  } else {
    result.error = head.empty() ? "empty file" : "not an MP3 or WAV file";
  }
  if (!ok) return result;
  song->durationMs = static_cast<double>(song->sourceFrames) * 1000.0 / song->sourceRate;
  song->rate = outputRate;
  song->frames = static_cast<std::int64_t>(song->samples.size() / 2);
  result.song = std::move(song);
  return result;
}

}  // namespace llp
