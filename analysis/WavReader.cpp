// Reads a RIFF/WAVE file held in memory into interleaved float samples at the file's own rate.
#include "analysis/WavReader.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Walks the chunks of a RIFF/WAVE file, checks its format and turns the sample bytes into floats.
// FindLayout pulls bytes through a callback and yields a Layout; Convert then needs just that
// Layout and a pointer to the data, so a caller can work a block at a time. Read joins the two
// over a buffer in memory. The checks on sample format, channels and block size all sit in
// FindLayout, and Convert and SampleAt rely on them without repeating them.
std::uint32_t Le32(const std::uint8_t* p) {
  return std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 |
         std::uint32_t{p[3]} << 24;
}
std::uint16_t Le16(const std::uint8_t* p) {
  return static_cast<std::uint16_t>(p[0] | p[1] << 8);
}

constexpr std::uint16_t kFormatPcm = 1;
constexpr std::uint16_t kFormatFloat = 3;
constexpr std::uint16_t kFormatExtensible = 0xFFFE;

struct Format {
  std::uint16_t tag = 0;
  int channels = 0;
  int rate = 0;
  int bits = 0;
  std::size_t blockAlign = 0;
};

// Float files may go past full scale; beyond this they are damaged, not loud.
constexpr double kFloatLimit = 16.0;

// Infinities become 0 like NaN, not the limit: 20.0 gives 16.0, but +infinity gives 0.
float CleanFloat(double v) {
  if (!std::isfinite(v)) return 0.0f;
  return static_cast<float>(std::clamp(v, -kFloatLimit, kFloatLimit));
}

// Reads bits / 8 bytes at p. A float tag with any width but 32 is read as 8 bytes, so the format
// must have passed FindLayout's checks first.
float SampleAt(const std::uint8_t* p, const Format& f) {
  if (f.tag == kFormatFloat) {
    if (f.bits == 32) {
      float v;
      std::memcpy(&v, p, 4);
      return CleanFloat(v);
    }
    double d;
    std::memcpy(&d, p, 8);
    return CleanFloat(d);
  }
  switch (f.bits) {
    case 8:
      // 8-bit samples are unsigned with silence at 128: 0 gives -1.0, 128 gives 0 and 255 gives
      // about 0.992.
      return (static_cast<int>(p[0]) - 128) / 128.0f;
    case 16:
      return static_cast<float>(static_cast<std::int16_t>(Le16(p))) / 32768.0f;
    case 24: {
      // The three bytes go into the top of a 32-bit word, so the shift back down by 8 copies the
      // sign bit: FF FF FF becomes 0xFFFFFF00, then -1.
      const auto v =
          static_cast<std::int32_t>(std::uint32_t{p[0]} << 8 | std::uint32_t{p[1]} << 16 |
                                    std::uint32_t{p[2]} << 24) >>
          8;
      return static_cast<float>(v) / 8388608.0f;
    }
    default:
      // Only 32-bit PCM gets here after FindLayout's checks. The division is done in double and
      // rounded to float once, at the end.
      return static_cast<float>(static_cast<std::int32_t>(Le32(p)) / 2147483648.0);
  }
}

Result<DecodedAudio> Fail(std::string why) {
  return Result<DecodedAudio>::Fail(std::move(why));
}

}  // namespace

// The size test comes first so that both compares stay inside the buffer. Bytes 4 to 7, the RIFF
// size, are not looked at.
bool WavReader::LooksLikeWav(std::span<const std::uint8_t> head) {
  return head.size() >= 12 && std::memcmp(head.data(), "RIFF", 4) == 0 &&
         std::memcmp(head.data() + 8, "WAVE", 4) == 0;
}

Result<WavReader::Layout> WavReader::FindLayout(std::size_t size, const ByteSource& read) {
  using R = Result<Layout>;
  if (size == 0) return R::Fail("empty file");
  std::uint8_t head[12] = {};
  if (read(0, head) < sizeof head || !LooksLikeWav(head)) return R::Fail("not a WAV file");
  Format f;
  bool haveFormat = false;
  std::size_t at = 12;
  // A whole chunk header must fit, which also keeps size - body below from wrapping under zero.
  while (at + 8 <= size) {
    std::uint8_t chunk[8] = {};
    if (read(at, chunk) < sizeof chunk) break;
    const std::size_t chunkSize = Le32(chunk + 4);
    const std::size_t body = at + 8;
    // A chunk may claim more than the file holds; the rest of the loop reads by this clipped size.
    const std::size_t available = std::min(chunkSize, size - body);
    if (std::memcmp(chunk, "fmt ", 4) == 0) {
      if (available < 16) return R::Fail("WAV format chunk too short");
      std::uint8_t p[26] = {};
      read(body, std::span<std::uint8_t>(p, std::min<std::size_t>(available, sizeof p)));
      f.tag = Le16(p);
      f.channels = Le16(p + 2);
      // Capped so that a huge rate cannot turn negative as an int; the range check at the data
      // chunk then refuses it.
      f.rate = static_cast<int>(std::min<std::uint32_t>(Le32(p + 4), 0x7FFFFFFF));
      f.blockAlign = Le16(p + 12);
      f.bits = Le16(p + 14);
      if (f.tag == kFormatExtensible) {
        // The sub-format tag sits at offsets 24 and 25, so 26 bytes are needed.
        if (available < 26) return R::Fail("WAV extensible format chunk too short");
        f.tag = Le16(p + 24);  // the sub-format's first two bytes are the plain format tag
      }
      haveFormat = true;
    } else if (std::memcmp(chunk, "data", 4) == 0) {
      if (!haveFormat) return R::Fail("WAV data before its format");
      const bool pcm =
          f.tag == kFormatPcm && (f.bits == 8 || f.bits == 16 || f.bits == 24 || f.bits == 32);
      const bool flt = f.tag == kFormatFloat && (f.bits == 32 || f.bits == 64);
      if (!pcm && !flt) return R::Fail("unsupported WAV sample format");
      if (f.channels < 1 || f.channels > 8) return R::Fail("unsupported WAV channel count");
      if (f.rate < 1000 || f.rate > 384000) return R::Fail("unsupported WAV sample rate");
      // Samples must be packed without padding, as Convert steps by bits / 8: 24-bit stereo needs
      // 6 bytes a frame, and 8 is refused. With the checks above it also rules out a zero divisor
      // below.
      if (f.blockAlign !=
          static_cast<std::size_t>(f.channels) * static_cast<std::size_t>(f.bits / 8)) {
        return R::Fail("WAV block size does not match its format");
      }
      // Rounds down, so a partial last frame is dropped: 10 bytes at 4 a frame give 2 frames.
      const std::size_t frames = available / f.blockAlign;
      if (frames == 0) return R::Fail("WAV file has no samples");
      if (static_cast<double>(frames) > kMaxSeconds * f.rate) {
        return R::Fail("song longer than 20 minutes");
      }
      Layout layout;
      layout.channels = f.channels;
      layout.sampleRate = f.rate;
      layout.dataOffset = body;
      layout.frames = frames;
      layout.blockAlign = f.blockAlign;
      layout.truncated = chunkSize > available;
      layout.tag = f.tag;
      layout.bits = f.bits;
      return R::Ok(layout);
    }
    // Chunks are padded to an even length.
    const std::size_t next = body + chunkSize + (chunkSize & 1);
    // Stops if the sum wrapped around where size_t is 32 bits; otherwise the walk could go back
    // and never end.
    if (next <= at) break;
    at = next;
  }
  return R::Fail(haveFormat ? "WAV file has no data" : "WAV file has no format");
}

// The caller must supply out.size() * bits / 8 readable bytes; nothing here checks it. Channels do
// not matter, since interleaved samples are converted in file order.
void WavReader::Convert(const Layout& layout, const std::uint8_t* bytes, std::span<float> out) {
  Format f;
  f.tag = layout.tag;
  f.bits = layout.bits;
  const std::size_t step = static_cast<std::size_t>(layout.bits / 8);
  for (std::size_t i = 0; i < out.size(); ++i, bytes += step) out[i] = SampleAt(bytes, f);
}

Result<DecodedAudio> WavReader::Read(std::span<const std::uint8_t> bytes, std::string name) {
  if (bytes.empty()) return Fail("empty file");
  if (!LooksLikeWav(bytes)) return Fail("not a WAV file");
  const Result<Layout> layout =
      FindLayout(bytes.size(), [&](std::size_t offset, std::span<std::uint8_t> out) {
        // An offset past the end gives 0 bytes instead of a wrapped subtraction, and FindLayout
        // takes the short count as the end of the file.
        const std::size_t n =
            offset < bytes.size() ? std::min(out.size(), bytes.size() - offset) : 0;
        if (n > 0) std::memcpy(out.data(), bytes.data() + offset, n);
        return n;
      });
  if (!layout) return Result<DecodedAudio>::FailFrom(layout);
  DecodedAudio audio;
  audio.name = std::move(name);
  audio.channels = layout->channels;
  audio.sampleRate = layout->sampleRate;
  // Sized from the whole frames really present, not the size the chunk claims, so Convert stays
  // inside the buffer.
  audio.samples.resize(layout->frames * static_cast<std::size_t>(layout->channels));
  Convert(*layout, bytes.data() + layout->dataOffset, audio.samples);
  audio.truncated = layout->truncated;
  return Result<DecodedAudio>::Ok(std::move(audio));
}
