// Whole-file decoding of a song (MP3 through libmpg123, WAV) into stereo floats at the output rate.
#include "native/LowLatencyPlayer/SongDecoder.hpp"

#include <SDL.h>
#include <mpg123.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <mutex>

namespace llp {
namespace {

constexpr std::int64_t kMaxFrames = std::int64_t{48000} * 60 * 60;  // one hour at 48 kHz

// Reads up to `limit` bytes of the file's start (all of it when limit is 0).
bool ReadFileBytes(const std::string& path, std::size_t limit, std::vector<unsigned char>& out,
                   std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = "cannot open file";
    return false;
  }
  if (limit == 0) {
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    if (size < 0) {
      error = "cannot read file";
      return false;
    }
    in.seekg(0, std::ios::beg);
    out.resize(static_cast<std::size_t>(size));
  } else {
    out.resize(limit);
  }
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

bool DecodeWav(const std::string& path, std::vector<float>& stereo, int& rate, std::string& error) {
  std::vector<unsigned char> data;
  if (!ReadFileBytes(path, 0, data, error)) return false;
  const std::size_t size = data.size();
  std::size_t at = 12;
  int format = 0, channels = 0, bits = 0;
  std::size_t blockAlign = 0;
  bool haveFmt = false;
  while (at + 8 <= size) {
    const unsigned char* chunk = data.data() + at;
    const std::size_t chunkSize = Le32(chunk + 4);
    const std::size_t body = at + 8;
    const std::size_t available = std::min(chunkSize, size - body);
    if (std::memcmp(chunk, "fmt ", 4) == 0) {
      if (available < 16) break;
      const unsigned char* f = data.data() + body;
      format = Le16(f);
      channels = Le16(f + 2);
      rate = static_cast<int>(Le32(f + 4));
      blockAlign = Le16(f + 12);
      bits = Le16(f + 14);
      if (format == 0xFFFE && available >= 26) format = Le16(f + 24);  // extensible: sub-format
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
      stereo.resize(static_cast<std::size_t>(frames) * 2);
      const std::size_t step = static_cast<std::size_t>(bits / 8);
      const unsigned char* p = data.data() + body;
      for (std::int64_t i = 0; i < frames; ++i, p += blockAlign) {
        const float l = SampleAt(p, format, bits);
        const float r = channels > 1 ? SampleAt(p + step, format, bits) : l;
        stereo[static_cast<std::size_t>(i) * 2] = l;
        stereo[static_cast<std::size_t>(i) * 2 + 1] = r;
      }
      if (frames == 0) {
        error = "WAV file has no samples";
        return false;
      }
      if (chunkSize > available) error = "truncated";
      return true;
    }
    at = body + chunkSize + (chunkSize & 1);
  }
  error = haveFmt ? "WAV file has no data" : "WAV file has no format";
  return false;
}

bool DecodeMpeg(const std::string& path, std::vector<float>& stereo, int& rate,
                std::string& error) {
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
  rate = static_cast<int>(fileRate);
  const off_t estimate = mpg123_length(mh);
  if (estimate > 0 && estimate < kMaxFrames) stereo.reserve(static_cast<std::size_t>(estimate) * 2);
  std::vector<float> chunk(16384);
  bool broken = false;
  for (;;) {
    std::size_t done = 0;
    const int rc = mpg123_read(mh, reinterpret_cast<unsigned char*>(chunk.data()),
                               chunk.size() * sizeof(float), &done);
    const std::size_t frames = done / sizeof(float) / static_cast<std::size_t>(channels);
    for (std::size_t i = 0; i < frames; ++i) {
      const float l = chunk[i * static_cast<std::size_t>(channels)];
      const float r = channels == 2 ? chunk[i * 2 + 1] : l;
      stereo.push_back(l);
      stereo.push_back(r);
    }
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
    if (static_cast<std::int64_t>(stereo.size() / 2) >= kMaxFrames) break;
  }
  if (stereo.empty()) {
    error = "no audio decoded";
    return false;
  }
  if (broken) error = "truncated";
  return true;
}

// Converts interleaved stereo from one rate to another with SDL's band-limited resampler.
bool Resample(const std::vector<float>& in, int fromRate, int toRate, std::vector<float>& out) {
  SDL_AudioStream* stream = SDL_NewAudioStream(AUDIO_F32SYS, 2, fromRate, AUDIO_F32SYS, 2, toRate);
  if (stream == nullptr) return false;
  const std::size_t inFrames = in.size() / 2;
  out.clear();
  out.reserve(static_cast<std::size_t>(static_cast<double>(inFrames) * toRate / fromRate) * 2 +
              4096);
  std::vector<float> buffer(1 << 16);
  auto drain = [&] {
    for (;;) {
      const int got = SDL_AudioStreamGet(stream, buffer.data(),
                                         static_cast<int>(buffer.size() * sizeof(float)));
      if (got <= 0) break;
      out.insert(out.end(), buffer.begin(), buffer.begin() + got / static_cast<int>(sizeof(float)));
    }
  };
  const std::size_t step = 1 << 15;  // frames per put
  bool ok = true;
  for (std::size_t at = 0; at < inFrames && ok; at += step) {
    const std::size_t n = std::min(step, inFrames - at);
    ok = SDL_AudioStreamPut(stream, in.data() + at * 2, static_cast<int>(n * 2 * sizeof(float))) ==
         0;
    drain();
  }
  // SDL's resampler keeps the last few milliseconds back even when flushed: push silence after
  // the song and cut the result to the song's exact length at the new rate.
  const std::vector<float> silence(8192 * 2, 0.0f);
  if (ok)
    ok = SDL_AudioStreamPut(stream, silence.data(),
                            static_cast<int>(silence.size() * sizeof(float))) == 0;
  if (ok) ok = SDL_AudioStreamFlush(stream) == 0;
  drain();
  SDL_FreeAudioStream(stream);
  const auto frames =
      static_cast<std::size_t>(std::llround(static_cast<double>(inFrames) * toRate / fromRate));
  out.resize(frames * 2, 0.0f);
  return ok && !out.empty();
}

}  // namespace

DecodeResult DecodeFile(const std::string& path, int outputRate) {
  DecodeResult result;
  std::vector<unsigned char> head;
  if (!ReadFileBytes(path, 16, head, result.error)) return result;
  std::vector<float> stereo;
  int rate = 0;
  bool ok = false;
  if (LooksLikeWav(head)) {
    ok = DecodeWav(path, stereo, rate, result.error);
  } else if (LooksLikeMpeg(head)) {
    ok = DecodeMpeg(path, stereo, rate, result.error);
  } else {
    result.error = head.empty() ? "empty file" : "not an MP3 or WAV file";
  }
  if (!ok) return result;

  auto song = std::make_unique<DecodedSong>();
  song->sourceRate = rate;
  song->sourceFrames = static_cast<std::int64_t>(stereo.size() / 2);
  song->durationMs = static_cast<double>(song->sourceFrames) * 1000.0 / rate;
  song->rate = outputRate;
  if (rate == outputRate) {
    song->samples = std::move(stereo);
  } else if (!Resample(stereo, rate, outputRate, song->samples)) {
    result.error = "cannot convert the sample rate";
    return result;
  }
  song->frames = static_cast<std::int64_t>(song->samples.size() / 2);
  result.song = std::move(song);
  return result;
}

}  // namespace llp
