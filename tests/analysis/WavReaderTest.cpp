// The WAV reader on every sample format it takes, on broken headers, and on every cut of a file.
#include <gtest/gtest.h>

#include <cstring>

#include "analysis/WavReader.hpp"

namespace {

// Builds WAV files in memory, byte by byte, and checks what WavReader::Read makes of them:
// samples, error texts and the truncated flag. Builder appends little-endian fields, Fmt holds the
// header values, and Wav lays out the RIFF header, an optional extra chunk, the format and the
// data. A test changes a field of Fmt or an argument of Wav to get the file it needs, so the rest
// of that file stays well formed and the error can be traced to the change.
struct Builder {
  std::vector<std::uint8_t> bytes;
  void Tag(const char* t) { bytes.insert(bytes.end(), t, t + 4); }
  void U16(std::uint16_t v) {
    bytes.push_back(static_cast<std::uint8_t>(v));
    bytes.push_back(static_cast<std::uint8_t>(v >> 8));
  }
  void U32(std::uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
  }
  void Raw(const std::vector<std::uint8_t>& b) { bytes.insert(bytes.end(), b.begin(), b.end()); }
};

// The defaults describe 16-bit mono PCM at 44100 Hz. The cases below fill this by position, as in
// Fmt{3, 1, 44100, 32} for 32-bit float, so a new field belongs at the end.
struct Fmt {
  std::uint16_t tag = 1;
  std::uint16_t channels = 1;
  std::uint32_t rate = 44100;
  std::uint16_t bits = 16;
  int blockAlign = -1;      // -1: channels * bits / 8
  bool extensible = false;  // WAVE_FORMAT_EXTENSIBLE with `tag` as the sub-format
};

// A dataSize of 0xFFFFFFFF writes the real length of data; another value goes into the header as
// given, so the header can promise more than the file holds.
std::vector<std::uint8_t> Wav(const Fmt& f, const std::vector<std::uint8_t>& data,
                              std::uint32_t dataSize = 0xFFFFFFFF, bool fmtFirst = true,
                              const std::vector<std::uint8_t>& extraChunk = {}) {
  Builder b;
  b.Tag("RIFF");
  b.U32(0);  // readers must not trust the RIFF size
  b.Tag("WAVE");
  if (!extraChunk.empty()) b.Raw(extraChunk);
  auto fmt = [&] {
    b.Tag("fmt ");
    // 40 is the 16 basic bytes, 2 for the extension's length and 22 for the extension itself.
    b.U32(f.extensible ? 40 : 16);
    b.U16(f.extensible ? 0xFFFE : f.tag);
    b.U16(f.channels);
    b.U32(f.rate);
    // Stereo 16-bit gives 2 * 16 / 8 = 4 bytes a frame. A blockAlign set by the test also changes
    // the byte rate written next.
    const int align = f.blockAlign >= 0 ? f.blockAlign : f.channels * f.bits / 8;
    b.U32(f.rate * static_cast<std::uint32_t>(align));
    b.U16(static_cast<std::uint16_t>(align));
    b.U16(f.bits);
    if (f.extensible) {
      // The 22 bytes are the valid bits (2), the channel mask (4) and the sub-format (16), whose
      // first two bytes are the tag. The other 14 are zero here, so the extensible case passes
      // only while the reader goes by the tag.
      b.U16(22);
      b.U16(f.bits);
      b.U32(0);
      b.U16(f.tag);
      for (int i = 0; i < 14; ++i) b.bytes.push_back(0);
    }
  };
  auto data_ = [&] {
    b.Tag("data");
    b.U32(dataSize == 0xFFFFFFFF ? static_cast<std::uint32_t>(data.size()) : dataSize);
    // No pad byte is added after odd data, so with fmtFirst false the data must have an even
    // length to keep the format chunk aligned.
    b.Raw(data);
  };
  if (fmtFirst) {
    fmt();
    data_();
  } else {
    data_();
    fmt();
  }
  return b.bytes;
}

std::vector<std::uint8_t> FloatBytes(const std::vector<float>& v) {
  std::vector<std::uint8_t> out(v.size() * 4);
  // Copies the host's own byte order, which matches the file format on a little-endian machine.
  std::memcpy(out.data(), v.data(), out.size());
  return out;
}

std::vector<std::uint8_t> DoubleBytes(const std::vector<double>& v) {
  std::vector<std::uint8_t> out(v.size() * 8);
  std::memcpy(out.data(), v.data(), out.size());
  return out;
}

}  // namespace

TEST(WavReader, ReadsEverySampleFormatToTheSameScale) {
  struct Case {
    const char* name;
    Fmt fmt;
    std::vector<std::uint8_t> data;
    std::vector<float> expected;
  };
  Fmt stereo16;
  stereo16.channels = 2;
  Fmt ext24;
  ext24.bits = 24;
  ext24.extensible = true;
  // Integer samples are divided by half their range. 8-bit is unsigned around 128, so 192 gives 64
  // / 128 = 0.5; the 16-bit bytes 00 40 are 16384, and 16384 / 32768 = 0.5. Full negative reaches
  // -1.0, while the positive peak stays one step below 1.0.
  const Case cases[] = {
      {"8-bit", Fmt{1, 1, 8000, 8}, {128, 0, 255, 192}, {0.0f, -1.0f, 127 / 128.0f, 0.5f}},
      {"16-bit", Fmt{}, {0x00, 0x40, 0x00, 0x80, 0xFF, 0x7F}, {0.5f, -1.0f, 32767 / 32768.0f}},
      {"16-bit stereo", stereo16, {0x00, 0x40, 0x00, 0xC0}, {0.5f, -0.5f}},
      {"24-bit", Fmt{1, 1, 48000, 24}, {0x00, 0x00, 0x40, 0x00, 0x00, 0x80}, {0.5f, -1.0f}},
      {"24-bit extensible", ext24, {0x00, 0x00, 0xC0}, {-0.5f}},
      {"32-bit", Fmt{1, 1, 96000, 32}, {0, 0, 0, 0x40, 0, 0, 0, 0x80}, {0.5f, -1.0f}},
      {"float", Fmt{3, 1, 44100, 32}, FloatBytes({0.25f, -0.75f}), {0.25f, -0.75f}},
      {"double", Fmt{3, 1, 44100, 64}, DoubleBytes({0.125, 1.0}), {0.125f, 1.0f}},
      {"float not a number reads as silence",
       Fmt{3, 1, 44100, 32},
       FloatBytes({std::numeric_limits<float>::quiet_NaN(), 0.5f}),
       {0.0f, 0.5f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Result<DecodedAudio> r = WavReader::Read(Wav(c.fmt, c.data), "x.wav");
    ASSERT_TRUE(r) << r.Error();
    EXPECT_FALSE(r->truncated);
    // Exact comparison works because the expected values are all fractions with a power of two
    // below the line, which a float holds without rounding.
    EXPECT_EQ(r->samples, c.expected);
    EXPECT_EQ(r->channels, c.fmt.channels);
    EXPECT_EQ(r->sampleRate, static_cast<int>(c.fmt.rate));
    EXPECT_EQ(r->name, "x.wav");
  }
}

TEST(WavReader, SkipsOtherChunksWithTheirPadding) {
  Builder extra;
  extra.Tag("LIST");
  extra.U32(3);  // odd: one pad byte follows
  // The fourth byte is the pad and is not counted in the size of 3. A reader that skipped three
  // bytes would look for the format one byte too early.
  extra.Raw({'a', 'b', 'c', 0});
  const Result<DecodedAudio> r =
      WavReader::Read(Wav(Fmt{}, {0x00, 0x40}, 0xFFFFFFFF, true, extra.bytes));
  ASSERT_TRUE(r) << r.Error();
  EXPECT_EQ(r->samples, std::vector<float>{0.5f});
}

TEST(WavReader, RefusesWhatItCannotRead) {
  struct Case {
    const char* name;
    std::vector<std::uint8_t> bytes;
    const char* error;
  };
  Fmt noChannels;
  noChannels.channels = 0;
  Fmt nine;
  nine.channels = 9;
  Fmt slow;
  slow.rate = 999;
  Fmt badAlign;
  badAlign.blockAlign = 3;
  Fmt adpcm;
  adpcm.tag = 2;
  Fmt float16;
  float16.tag = 3;
  Fmt bits12;
  bits12.bits = 12;
  std::vector<std::uint8_t> fmtOnly = Wav(Fmt{}, {});
  // 12 bytes of RIFF header, 8 of chunk header and 16 of format make 36, so the cut removes the
  // empty data chunk's header.
  fmtOnly.resize(36);
  // The chunk is complete at its declared 8 bytes, but that is half of the 16 a format needs.
  std::vector<std::uint8_t> shortFmt = {'R', 'I', 'F', 'F', 0,   0,   0, 0, 'W', 'A',
                                        'V', 'E', 'f', 'm', 't', ' ', 8, 0, 0,   0,
                                        1,   0,   1,   0,   0,   0,   0, 0};
  float16.bits = 16;
  // Where a format is at fault, the data still holds one whole frame of it, such as 18 bytes for
  // nine 16-bit channels, so the format is what gets refused and not missing samples.
  const Case cases[] = {
      {"empty", {}, "empty file"},
      {"not RIFF", {'R', 'I', 'F', 'X', 0, 0, 0, 0, 'W', 'A', 'V', 'E'}, "not a WAV file"},
      {"RIFF but not WAVE", {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'A', 'V', 'I', ' '}, "not a WAV file"},
      {"only the RIFF header",
       {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E'},
       "WAV file has no format"},
      {"format but no data", fmtOnly, "WAV file has no data"},
      {"format chunk too short", shortFmt, "WAV format chunk too short"},
      {"data before format", Wav(Fmt{}, {0, 0}, 0xFFFFFFFF, false), "WAV data before its format"},
      {"no channels", Wav(noChannels, {0, 0}), "unsupported WAV channel count"},
      {"nine channels", Wav(nine, std::vector<std::uint8_t>(18, 0)),
       "unsupported WAV channel count"},
      {"rate too low", Wav(slow, {0, 0}), "unsupported WAV sample rate"},
      {"block size mismatch", Wav(badAlign, {0, 0, 0}), "WAV block size does not match"},
      {"compressed", Wav(adpcm, {0, 0}), "unsupported WAV sample format"},
      {"16-bit float", Wav(float16, {0, 0}), "unsupported WAV sample format"},
      {"12-bit", Wav(bits12, {0, 0}), "unsupported WAV sample format"},
      {"no whole frame", Wav(Fmt{}, {0}), "WAV file has no samples"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Result<DecodedAudio> r = WavReader::Read(c.bytes);
    EXPECT_FALSE(r);
    // Looks for the text inside the message, so the reader may add details around it.
    EXPECT_NE(r.Error().find(c.error), std::string::npos) << r.Error();
  }
}

TEST(WavReader, ADataChunkCutShortKeepsItsWholeFrames) {
  Fmt stereo;
  stereo.channels = 2;
  // Says 8 bytes (two frames), holds 7: one whole frame.
  const Result<DecodedAudio> r = WavReader::Read(Wav(stereo, {0, 0x40, 0, 0xC0, 0, 0x20, 0}, 8));
  ASSERT_TRUE(r);
  EXPECT_TRUE(r->truncated);
  // 7 / 4 leaves one whole frame. The 0x2000 sample after it has no right-hand partner and is
  // dropped.
  EXPECT_EQ(r->samples, (std::vector<float>{0.5f, -0.5f}));
}

TEST(WavReader, RefusesSongsLongerThanTwentyMinutes) {
  Fmt f;
  f.rate = 1000;
  // 20 minutes and one sample at 1000 Hz, 8 bits.
  f.bits = 8;
  // 1,200,001 frames of 8-bit silence. The low rate keeps the buffer near 1.2 MB; at 999 Hz the
  // file would be refused for its rate instead.
  const std::vector<std::uint8_t> data(20 * 60 * 1000 + 1, 128);
  const Result<DecodedAudio> r = WavReader::Read(Wav(f, data));
  EXPECT_FALSE(r);
  EXPECT_EQ(r.Error(), "song longer than 20 minutes");
}

TEST(WavReader, EveryCutOfAGoodFileFailsOrReadsAPrefix) {
  Fmt stereo;
  stereo.channels = 2;
  std::vector<std::uint8_t> data;
  // The values wrap at 256 (37 * 7 = 259 becomes 3), and neighbouring bytes differ, so samples
  // read from a shifted position would not match.
  for (int i = 0; i < 40; ++i) data.push_back(static_cast<std::uint8_t>(i * 7));
  const std::vector<std::uint8_t> whole = Wav(stereo, data);
  const Result<DecodedAudio> full = WavReader::Read(whole);
  ASSERT_TRUE(full);
  // The whole file is 44 + 40 = 84 bytes, so the cuts run from 0 to 83. A cut at 50 leaves 6 data
  // bytes, which hold one frame or two samples.
  for (std::size_t n = 0; n < whole.size(); ++n) {
    const std::vector<std::uint8_t> cut(whole.begin(),
                                        whole.begin() + static_cast<std::ptrdiff_t>(n));
    const Result<DecodedAudio> r = WavReader::Read(cut);
    if (!r) {
      EXPECT_NE(r.Error(), "") << n;
      continue;
    }
    ASSERT_LE(r->samples.size(), full->samples.size()) << n;
    EXPECT_EQ(r->samples.size() % 2, 0u) << n;
    EXPECT_TRUE(std::equal(r->samples.begin(), r->samples.end(), full->samples.begin())) << n;
  }
}
