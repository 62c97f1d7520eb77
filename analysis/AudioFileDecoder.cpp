// Decodes a song file (MP3 through libmpg123, or WAV) for analysis, at the file's own rate: whole,
// or a block at a time so a long song is never held in memory.
#include "analysis/AudioFileDecoder.hpp"

#include <mpg123.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <mutex>
#include <vector>

#include "analysis/WavReader.hpp"

namespace {

// Turns a song file into interleaved float samples, delivered through callbacks.
// DecodeFileInBlocks judges the type from the first bytes and hands over to DecodeWav or
// DecodeMpeg; both call begin with the format before the first block, and finish with the frame
// count and a truncated flag. DecodeFile builds on this by collecting the blocks into one buffer.
// A block is a view of a buffer that is reused, so it must be consumed inside the callback. A
// failure or a cancel can still come after blocks were delivered.
bool Cancelled(const std::atomic<bool>* cancel) {
  // A null flag means the decode cannot be cancelled. Relaxed order is enough, since no other data
  // is passed along with the flag.
  return cancel != nullptr && cancel->load(std::memory_order_relaxed);
}

// An ID3v2 tag or a plausible MPEG audio frame header at the start of the file.
bool LooksLikeMpeg(const unsigned char* head, std::size_t size) {
  if (size >= 3 && std::memcmp(head, "ID3", 3) == 0) return true;
  if (size < 4) return false;
  const unsigned char b1 = head[1], b2 = head[2];
  // Eleven set bits mark a frame header; the tests below refuse the reserved or invalid values of
  // its fields. FF FB 90 passes: FB & E0 = E0, FB & 18 = 18, FB & 06 = 02, 90 & F0 = 90 and 90 &
  // 0C = 0.
  const bool sync = head[0] == 0xFF && (b1 & 0xE0) == 0xE0;
  const bool version = (b1 & 0x18) != 0x08;
  const bool layer = (b1 & 0x06) != 0x00;
  const bool bitrate = (b2 & 0xF0) != 0xF0;
  const bool rate = (b2 & 0x0C) != 0x0C;
  return sync && version && layer && bitrate && rate;
}

using StreamResult = Result<AudioFileDecoder::StreamEnd>;

StreamResult StreamFail(std::string why) {
  return StreamResult::Fail(std::move(why));
}

// Samples of this many floats at most are handed out at once.
constexpr std::size_t kBlockFloats = 16384;

StreamResult DecodeMpeg(const std::filesystem::path& path, const AudioFileDecoder::Blocks& to,
                        const std::atomic<bool>* cancel) {
  static std::once_flag initOnce;
  // One initialisation for the whole process, even when several threads decode their first song at
  // the same time.
  std::call_once(initOnce, [] { mpg123_init(); });
  int err = MPG123_OK;
  mpg123_handle* mh = mpg123_new(nullptr, &err);
  if (mh == nullptr) return StreamFail("MP3 decoder unavailable");
  // Frees the handle on every return below, so it has to stand right after the null check.
  struct Closer {
    mpg123_handle* h;
    ~Closer() {
      mpg123_close(h);
      mpg123_delete(h);
    }
  } closer{mh};
  // Gapless, so times match the encoder's input to the sample.
  mpg123_param(mh, MPG123_ADD_FLAGS, MPG123_GAPLESS | MPG123_QUIET, 0.0);
  // Clears the accepted formats, then allows float output at each supported rate in mono and
  // stereo. The decoder can thus keep the file's own rate and channels, and the samples are always
  // 32-bit floats.
  mpg123_format_none(mh);
  const long* rates = nullptr;
  std::size_t rateCount = 0;
  mpg123_rates(&rates, &rateCount);
  for (std::size_t i = 0; i < rateCount; ++i) {
    mpg123_format(mh, rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_FLOAT_32);
  }
  if (mpg123_open(mh, path.c_str()) != MPG123_OK) return StreamFail("cannot open MP3 stream");
  long rate = 0;
  int channels = 0, encoding = 0;
  if (mpg123_getformat(mh, &rate, &channels, &encoding) != MPG123_OK || channels < 1 ||
      channels > 2 || encoding != MPG123_ENC_FLOAT_32) {
    return StreamFail("not an MP3 stream");
  }
  const auto maxFrames =
      static_cast<std::int64_t>(WavReader::kMaxSeconds * static_cast<double>(rate));
  // The encoder's tag gives the exact length; without one, a header scan (no decoding) does.
  long encoderDelay = -1;
  double unused = 0.0;
  if (mpg123_getstate(mh, MPG123_ENC_DELAY, &encoderDelay, &unused) != MPG123_OK ||
      encoderDelay < 0) {
    mpg123_scan(mh);
  }
  const off_t expected = mpg123_length(mh);
  AudioStreamFormat format;
  format.channels = channels;
  format.sampleRate = static_cast<int>(rate);
  // 0 tells the receiver that the length is unknown. The cap keeps an overstated length from
  // making DecodeFile reserve more than the longest accepted song.
  format.expectedFrames = expected > 0 ? std::min<std::int64_t>(expected, maxFrames) : 0;
  if (to.begin) to.begin(format);
  // A read that ends inside a frame keeps that part for the next block.
  const auto frameFloats = static_cast<std::size_t>(channels);
  std::vector<float> chunk(kBlockFloats);
  std::size_t carried = 0;
  std::int64_t handedOut = 0;
  bool broken = false;
  for (;;) {
    if (Cancelled(cancel)) return StreamFail("cancelled");
    std::size_t done = 0;
    const int rc = mpg123_read(mh, reinterpret_cast<unsigned char*>(chunk.data() + carried),
                               (chunk.size() - carried) * sizeof(float), &done);
    const std::size_t count = carried + done / sizeof(float);
    // Only whole frames are handed out. With stereo and 5 floats in the buffer, 4 go out, the last
    // moves to the front, and the next read continues at index 1.
    const std::size_t whole = count - count % frameFloats;
    const auto frames = static_cast<std::int64_t>(whole / frameFloats);
    // Counts decoded frames, not the announced length, and stops before the block that would pass
    // the limit is handed out.
    if (handedOut + frames > maxFrames) return StreamFail("song longer than 20 minutes");
    if (whole > 0 && to.block) to.block(std::span<const float>(chunk.data(), whole));
    handedOut += frames;
    carried = count - whole;
    if (carried > 0)
      std::copy(chunk.begin() + static_cast<std::ptrdiff_t>(whole),
                chunk.begin() + static_cast<std::ptrdiff_t>(count), chunk.begin());
    // The status is examined only after the block was delivered, because a read that reports the
    // end or an error may still have brought samples.
    if (rc == MPG123_DONE) break;
    if (rc == MPG123_NEW_FORMAT) {
      long newRate = 0;
      int newChannels = 0, newEncoding = 0;
      mpg123_getformat(mh, &newRate, &newChannels, &newEncoding);
      // Ending here leaves broken false, so the first stream counts as complete.
      if (newRate != rate || newChannels != channels) break;  // a second stream: stop here
      continue;
    }
    if (rc != MPG123_OK) {
      // A damaged stream keeps what was decoded so far and is reported as truncated; it fails only
      // if no frame came out at all.
      broken = true;
      break;
    }
  }
  if (handedOut == 0) return StreamFail("no audio decoded");
  return StreamResult::Ok({handedOut, broken});
}

StreamResult DecodeWav(std::ifstream& in, std::uintmax_t size, const AudioFileDecoder::Blocks& to,
                       const std::atomic<bool>* cancel) {
  const auto read = [&](std::size_t offset, std::span<std::uint8_t> out) -> std::size_t {
    // A short read leaves the stream in a failed state in which seekg would do nothing, so the
    // state is cleared before each seek.
    in.clear();
    in.seekg(static_cast<std::streamoff>(offset));
    in.read(reinterpret_cast<char*>(out.data()), static_cast<std::streamsize>(out.size()));
    return static_cast<std::size_t>(std::max<std::streamsize>(0, in.gcount()));
  };
  const Result<WavReader::Layout> layout =
      WavReader::FindLayout(static_cast<std::size_t>(size), read);
  if (!layout) return StreamResult::FailFrom(layout);
  AudioStreamFormat format;
  format.channels = layout->channels;
  format.sampleRate = layout->sampleRate;
  format.expectedFrames = static_cast<std::int64_t>(layout->frames);
  if (to.begin) to.begin(format);
  // Stereo gives 16384 / 2 = 8192 frames a block. The minimum of 1 keeps the loop moving however
  // many channels the file declares.
  const std::size_t blockFrames =
      std::max<std::size_t>(1, kBlockFloats / static_cast<std::size_t>(layout->channels));
  std::vector<std::uint8_t> bytes(blockFrames * layout->blockAlign);
  std::vector<float> samples(blockFrames * static_cast<std::size_t>(layout->channels));
  std::size_t frame = 0;
  while (frame < layout->frames) {
    if (Cancelled(cancel)) return StreamFail("cancelled");
    const std::size_t frames = std::min(blockFrames, layout->frames - frame);
    const std::size_t want = frames * layout->blockAlign;
    const std::size_t got = read(layout->dataOffset + frame * layout->blockAlign,
                                 std::span<std::uint8_t>(bytes.data(), want));
    // Bytes of an incomplete frame are dropped: with 4-byte frames, 10 bytes read give 2 frames.
    const std::size_t whole = got / layout->blockAlign;
    const std::span<float> out(samples.data(), whole * static_cast<std::size_t>(layout->channels));
    WavReader::Convert(*layout, bytes.data(), out);
    if (!out.empty() && to.block) to.block(out);
    frame += whole;
    // The file gave fewer bytes than its layout promised. The whole frames read were already
    // delivered, yet the decode as a whole fails.
    if (got < want) return StreamFail("cannot read file");
  }
  return StreamResult::Ok({static_cast<std::int64_t>(frame), layout->truncated});
}

}  // namespace

Result<AudioFileDecoder::StreamEnd> AudioFileDecoder::DecodeFileInBlocks(
    const std::filesystem::path& path, const Blocks& to, const std::atomic<bool>* cancel) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) return StreamFail("no such file");
  std::ifstream in(path, std::ios::binary);
  if (!in) return StreamFail("cannot open file");
  unsigned char head[12] = {};
  in.read(reinterpret_cast<char*>(head), sizeof head);
  // The count goes along with the buffer, so a file shorter than 12 bytes is judged by its real
  // bytes and not by the zero padding.
  const auto got = static_cast<std::size_t>(in.gcount());
  if (got == 0) return StreamFail("empty file");
  if (WavReader::LooksLikeWav({head, got})) {
    const auto size = std::filesystem::file_size(path, ec);
    if (ec) return StreamFail("cannot read file");
    if (Cancelled(cancel)) return StreamFail("cancelled");
    // The open stream is reused; DecodeWav seeks to absolute offsets, so the bytes already read do
    // not matter.
    return DecodeWav(in, size, to, cancel);
  }
  if (!LooksLikeMpeg(head, got)) return StreamFail("not an MP3 or WAV file");
  // DecodeMpeg opens the file itself by its path.
  in.close();
  return DecodeMpeg(path, to, cancel);
}

Result<DecodedAudio> AudioFileDecoder::DecodeFile(const std::filesystem::path& path,
                                                  const std::atomic<bool>* cancel) {
  DecodedAudio audio;
  audio.name = path.filename().string();
  Blocks to;
  to.begin = [&](const AudioStreamFormat& format) {
    audio.channels = format.channels;
    audio.sampleRate = format.sampleRate;
    // Reserved once, so the buffer never grows by doubling past the song's size.
    if (format.expectedFrames > 0) {
      // Three minutes of 44100 Hz stereo reserve 7938000 * 2 = 15876000 floats, about 64 MB.
      audio.samples.reserve(static_cast<std::size_t>(format.expectedFrames) *
                            static_cast<std::size_t>(format.channels));
    }
  };
  to.block = [&](std::span<const float> block) {
    audio.samples.insert(audio.samples.end(), block.begin(), block.end());
  };
  const Result<StreamEnd> end = DecodeFileInBlocks(path, to, cancel);
  // Samples collected before a failure or a cancel are discarded; the caller gets only the reason.
  if (!end) return Result<DecodedAudio>::FailFrom(end);
  audio.truncated = end->truncated;
  // Shrinking may copy the whole buffer, so up to an eighth of spare room is tolerated: 8000000
  // samples may keep a capacity of 9000000.
  if (audio.samples.capacity() > audio.samples.size() + audio.samples.size() / 8) {
    audio.samples.shrink_to_fit();
  }
  return Result<DecodedAudio>::Ok(std::move(audio));
}
