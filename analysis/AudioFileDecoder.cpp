// Decodes a whole song file (MP3 through libmpg123, or WAV) for analysis, at the file's own rate.
#include "analysis/AudioFileDecoder.hpp"

#include <mpg123.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <mutex>
#include <vector>

#include "analysis/WavReader.hpp"

namespace {

Result<DecodedAudio> Fail(std::string why) {
  return Result<DecodedAudio>::Fail(std::move(why));
}

// A null pointer means the caller cannot cancel. Relaxed order is enough because the flag guards
// no other data; a set flag only has to be noticed at one of the next checks.
bool Cancelled(const std::atomic<bool>* cancel) {
  return cancel != nullptr && cancel->load(std::memory_order_relaxed);
}

// An ID3v2 tag or a plausible MPEG audio frame header at the start of the file.
bool LooksLikeMpeg(const unsigned char* head, std::size_t size) {
  // A tag is accepted on its three letters alone, even when fewer than four bytes were read; the
  // frame header test below needs bytes 0 to 2 and asks for four.
  if (size >= 3 && std::memcmp(head, "ID3", 3) == 0) return true;
  if (size < 4) return false;
  const unsigned char b1 = head[1], b2 = head[2];
  // The sync word is eleven set bits: all of byte 0 and the top three of byte 1. The tests after
  // it reject the reserved version, layer and sample rate codes and the invalid bitrate code. For
  // FF FB 90, FB & E0 is E0, FB & 18 is 18, FB & 06 is 02, 90 & F0 is 90 and 90 & 0C is 0, so the
  // header passes.
  const bool sync = head[0] == 0xFF && (b1 & 0xE0) == 0xE0;
  const bool version = (b1 & 0x18) != 0x08;
  const bool layer = (b1 & 0x06) != 0x00;
  const bool bitrate = (b2 & 0xF0) != 0xF0;
  const bool rate = (b2 & 0x0C) != 0x0C;
  return sync && version && layer && bitrate && rate;
}

Result<DecodedAudio> DecodeMpeg(const std::filesystem::path& path,
                                const std::atomic<bool>* cancel) {
  static std::once_flag initOnce;
  // The library is initialised once per process, and call_once makes a second thread wait until
  // that is finished before it creates a handle.
  std::call_once(initOnce, [] { mpg123_init(); });
  int err = MPG123_OK;
  mpg123_handle* mh = mpg123_new(nullptr, &err);
  if (mh == nullptr) return Fail("MP3 decoder unavailable");
  // Every return from here on, early failures included, closes and deletes the handle through this
  // destructor.
  struct Closer {
    mpg123_handle* h;
    ~Closer() {
      mpg123_close(h);
      mpg123_delete(h);
    }
  } closer{mh};
  // Gapless, so times match the encoder's input to the sample.
  mpg123_param(mh, MPG123_ADD_FLAGS, MPG123_GAPLESS | MPG123_QUIET, 0.0);
  // Clears the default output formats so that only the float ones added below remain. All the
  // library's native rates are allowed, so the stream keeps its own rate and is not converted.
  mpg123_format_none(mh);
  const long* rates = nullptr;
  std::size_t rateCount = 0;
  mpg123_rates(&rates, &rateCount);
  for (std::size_t i = 0; i < rateCount; ++i) {
    mpg123_format(mh, rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_FLOAT_32);
  }
  if (mpg123_open(mh, path.c_str()) != MPG123_OK) return Fail("cannot open MP3 stream");
  long rate = 0;
  int channels = 0, encoding = 0;
  // Reading the format makes the library find the first frame, so data that holds no MPEG audio
  // fails here. The values become the reference for the format change test in the loop.
  if (mpg123_getformat(mh, &rate, &channels, &encoding) != MPG123_OK || channels < 1 ||
      channels > 2 || encoding != MPG123_ENC_FLOAT_32) {
    return Fail("not an MP3 stream");
  }
  // The limit counts sample frames, not single values, so it allows the same playing time for mono
  // and stereo.
  const auto maxFrames =
      static_cast<std::size_t>(WavReader::kMaxSeconds * static_cast<double>(rate));
  DecodedAudio audio;
  audio.name = path.filename().string();
  audio.channels = channels;
  audio.sampleRate = static_cast<int>(rate);
  // Reserve once: the encoder's tag gives the exact length; without one, a header scan (no
  // decoding) does, so the buffer never grows by doubling past the song's size.
  long encoderDelay = -1;
  double unused = 0.0;
  if (mpg123_getstate(mh, MPG123_ENC_DELAY, &encoderDelay, &unused) != MPG123_OK ||
      encoderDelay < 0) {
    mpg123_scan(mh);
  }
  const off_t expected = mpg123_length(mh);
  if (expected > 0) {
    // The announced length only sizes the buffer. Capping it keeps a wrong, huge value from
    // reserving more than the longest accepted song.
    const auto frames = std::min(static_cast<std::size_t>(expected), maxFrames);
    audio.samples.reserve(frames * static_cast<std::size_t>(channels));
  }
  std::vector<float> chunk(16384);
  bool broken = false;
  for (;;) {
    // Checked once per chunk, so a cancel takes effect after at most one more read of 16384
    // floats.
    if (Cancelled(cancel)) return Fail("cancelled");
    std::size_t done = 0;
    const int rc = mpg123_read(mh, reinterpret_cast<unsigned char*>(chunk.data()),
                               chunk.size() * sizeof(float), &done);
    const std::size_t count = done / sizeof(float);
    // Appended before the return code is examined, because a read may deliver samples together
    // with an end, format or error code.
    audio.samples.insert(audio.samples.end(), chunk.begin(),
                         chunk.begin() + static_cast<std::ptrdiff_t>(count));
    if (audio.samples.size() / static_cast<std::size_t>(channels) > maxFrames) {
      return Fail("song longer than 20 minutes");
    }
    if (rc == MPG123_DONE) break;
    // A report that repeats the known format is harmless and reading goes on. A different rate or
    // channel count would mix two layouts in one buffer.
    if (rc == MPG123_NEW_FORMAT) {
      long newRate = 0;
      int newChannels = 0, newEncoding = 0;
      mpg123_getformat(mh, &newRate, &newChannels, &newEncoding);
      if (newRate != rate || newChannels != channels) break;  // a second stream: stop here
      continue;
    }
    // An error ends the loop but keeps what was decoded; the result is marked truncated, or fails
    // below if nothing came out.
    if (rc != MPG123_OK) {
      broken = true;
      break;
    }
  }
  // Whole frames only.
  audio.samples.resize(audio.samples.size() -
                       audio.samples.size() % static_cast<std::size_t>(channels));
  if (audio.samples.empty()) return Fail("no audio decoded");
  audio.truncated = broken;
  // Shrinking may copy the whole buffer, so it is requested only when more than an eighth is
  // spare: 8,000,000 floats keep a capacity of 9,000,000, but not of 9,000,001.
  if (audio.samples.capacity() > audio.samples.size() + audio.samples.size() / 8) {
    audio.samples.shrink_to_fit();
  }
  return Result<DecodedAudio>::Ok(std::move(audio));
}

}  // namespace

// The first bytes choose the decoder, not the file extension. The error_code overloads report file
// system trouble as a value instead of throwing.
Result<DecodedAudio> AudioFileDecoder::DecodeFile(const std::filesystem::path& path,
                                                  const std::atomic<bool>* cancel) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) return Fail("no such file");
  std::ifstream in(path, std::ios::binary);
  if (!in) return Fail("cannot open file");
  unsigned char head[12] = {};
  in.read(reinterpret_cast<char*>(head), sizeof head);
  const auto got = static_cast<std::size_t>(in.gcount());
  if (got == 0) return Fail("empty file");
  if (WavReader::LooksLikeWav({head, got})) {
    const auto size = std::filesystem::file_size(path, ec);
    if (ec) return Fail("cannot read file");
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
    // A file shorter than the 12 header bytes leaves the stream in a failed state, and seekg would
    // do nothing until that is cleared.
    in.clear();
    in.seekg(0);
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // Keeps only the bytes really read, in case the file became shorter after its size was taken.
    bytes.resize(static_cast<std::size_t>(in.gcount()));
    if (Cancelled(cancel)) return Fail("cancelled");
    return WavReader::Read(bytes, path.filename().string());
  }
  if (!LooksLikeMpeg(head, got)) return Fail("not an MP3 or WAV file");
  // The MPEG decoder opens the path itself, so this stream is no longer needed.
  in.close();
  return DecodeMpeg(path, cancel);
}
