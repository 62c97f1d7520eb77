// Decoding of songs (MP3 through libmpg123, WAV) into 16-bit stereo at the output rate: whole
// files at once for clips, and progressively on a worker thread for the song player.
#include "native/LowLatencyPlayer/SongDecoder.hpp"

#include <mpg123.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <new>
#include <system_error>

#include "native/LowLatencyPlayer/Resampler.hpp"

namespace llp {

// An opened file: yields its samples a block at a time at its own rate.
class SongSource {
 public:
  virtual ~SongSource() = default;
  int rate() const { return rate_; }
  int channels() const { return channels_; }
  // The length the file announces, exact to the sample; 0 when it cannot tell.
  std::int64_t frames() const { return frames_; }
  // Decodes the next block into `out` (interleaved, `channels()` per frame). Returns the frames
  // written; sets `end` when the file is over and `note` when it ended early.
  virtual std::size_t Read(std::vector<float>& out, bool& end, std::string& note) = 0;
  // Sources whose decoder makes 16-bit stereo itself write it straight into the song.
  virtual bool pcm16() const { return false; }
  virtual std::size_t ReadPcm16(std::int16_t* /*out*/, std::size_t /*maxFrames*/, bool& end,
                                std::string& /*note*/) {
    end = true;
    return 0;
  }
  // Moves to `frame` of the file (at its own rate), so the next block starts there.
  virtual bool Seek(std::int64_t frame) = 0;

 protected:
  int rate_ = 0;
  int channels_ = 0;
  std::int64_t frames_ = 0;
};

namespace {

constexpr std::int64_t kMaxFrames = std::int64_t{48000} * 60 * 60;  // one hour at 48 kHz
constexpr std::size_t kBlockSamples = 16384;  // samples (both channels) per decoded block
// Room past the announced length, for a resampler's rounding or a slightly long stream.
constexpr std::int64_t kSlackFrames = 4096;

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

// A WAV's chunks are read at open; its samples come a block at a time as stereo floats.
class WavSource : public SongSource {
 public:
  bool Open(const std::string& path, std::string& error) {
    in_.open(path, std::ios::binary);
    if (!in_) {
      error = "cannot open file";
      return false;
    }
    in_.seekg(0, std::ios::end);
    const std::streamoff end = in_.tellg();
    if (end < 0) {
      error = "cannot read file";
      return false;
    }
    const auto size = static_cast<std::size_t>(end);
    std::size_t at = 12;
    bool haveFmt = false;
    while (at + 8 <= size) {
      unsigned char chunk[8];
      if (ReadAt(at, chunk, 8) < 8) break;
      const std::size_t chunkSize = Le32(chunk + 4);
      const std::size_t body = at + 8;
      const std::size_t available = std::min(chunkSize, size - body);
      if (std::memcmp(chunk, "fmt ", 4) == 0) {
        if (available < 16) break;
        unsigned char f[26] = {};
        const std::size_t got = ReadAt(body, f, std::min<std::size_t>(available, sizeof f));
        if (got < 16) break;
        format_ = Le16(f);
        fileChannels_ = Le16(f + 2);
        rate_ = static_cast<int>(Le32(f + 4));
        blockAlign_ = Le16(f + 12);
        bits_ = Le16(f + 14);
        if (format_ == 0xFFFE && got >= 26) format_ = Le16(f + 24);  // extensible: sub-format
        haveFmt = true;
      } else if (std::memcmp(chunk, "data", 4) == 0) {
        if (!haveFmt) {
          error = "WAV data before its format";
          return false;
        }
        const bool pcm = format_ == 1 && (bits_ == 8 || bits_ == 16 || bits_ == 24 || bits_ == 32);
        const bool flt = format_ == 3 && (bits_ == 32 || bits_ == 64);
        if (!(pcm || flt) || fileChannels_ < 1 || fileChannels_ > 32 || rate_ < 1000 ||
            rate_ > 384000 ||
            blockAlign_ != static_cast<std::size_t>(fileChannels_) * (bits_ / 8)) {
          error = "unsupported WAV format";
          return false;
        }
        frames_ =
            std::min<std::int64_t>(static_cast<std::int64_t>(available / blockAlign_), kMaxFrames);
        if (frames_ == 0) {
          error = "WAV file has no samples";
          return false;
        }
        cut_ = chunkSize > available;
        channels_ = 2;
        raw_.resize(static_cast<std::size_t>(kBlockFrames) * blockAlign_);
        dataStart_ = body;
        in_.clear();
        in_.seekg(static_cast<std::streamoff>(body));
        return true;
      }
      at = body + chunkSize + (chunkSize & 1);
    }
    error = haveFmt ? "WAV file has no data" : "WAV file has no format";
    return false;
  }

  std::size_t Read(std::vector<float>& out, bool& end, std::string& note) override {
    const std::int64_t want = std::min(kBlockFrames, frames_ - done_);
    if (want <= 0) {
      end = true;
      if (cut_) note = "truncated";
      return 0;
    }
    in_.read(reinterpret_cast<char*>(raw_.data()),
             static_cast<std::streamsize>(static_cast<std::size_t>(want) * blockAlign_));
    const auto n = static_cast<std::int64_t>(static_cast<std::size_t>(in_.gcount()) / blockAlign_);
    const std::size_t step = static_cast<std::size_t>(bits_ / 8);
    const unsigned char* p = raw_.data();
    if (out.size() < static_cast<std::size_t>(n) * 2) out.resize(static_cast<std::size_t>(n) * 2);
    for (std::int64_t i = 0; i < n; ++i, p += blockAlign_) {
      const float l = SampleAt(p, format_, bits_);
      out[static_cast<std::size_t>(i) * 2] = l;
      out[static_cast<std::size_t>(i) * 2 + 1] =
          fileChannels_ > 1 ? SampleAt(p + step, format_, bits_) : l;
    }
    done_ += n;
    if (n < want) {  // the file shrank while it was read
      end = true;
      note = "truncated";
    }
    return static_cast<std::size_t>(n);
  }

  bool Seek(std::int64_t frame) override {
    done_ = std::clamp<std::int64_t>(frame, 0, frames_);
    in_.clear();
    in_.seekg(
        static_cast<std::streamoff>(dataStart_ + static_cast<std::size_t>(done_) * blockAlign_));
    return static_cast<bool>(in_);
  }

 private:
  static constexpr std::int64_t kBlockFrames = 4096;

  std::size_t ReadAt(std::size_t at, unsigned char* to, std::size_t n) {
    in_.clear();
    in_.seekg(static_cast<std::streamoff>(at));
    in_.read(reinterpret_cast<char*>(to), static_cast<std::streamsize>(n));
    return static_cast<std::size_t>(in_.gcount());
  }

  std::ifstream in_;
  int format_ = 0, fileChannels_ = 0, bits_ = 0;
  std::size_t blockAlign_ = 0;
  std::size_t dataStart_ = 0;
  bool cut_ = false;
  std::int64_t done_ = 0;
  std::vector<unsigned char> raw_;
};

class MpegSource : public SongSource {
 public:
  ~MpegSource() override {
    if (mh_ != nullptr) {
      mpg123_close(mh_);
      mpg123_delete(mh_);
    }
  }

  bool Open(const std::string& path, std::string& error) {
    static std::once_flag initOnce;
    std::call_once(initOnce, [] { mpg123_init(); });
    int err = MPG123_OK;
    mh_ = mpg123_new(nullptr, &err);
    if (mh_ == nullptr) {
      error = "decoder unavailable";
      return false;
    }
    // Gapless decoding on top of the library's defaults, so the length is exact to the sample.
    mpg123_param(mh_, MPG123_ADD_FLAGS, MPG123_GAPLESS | MPG123_QUIET, 0.0);
    // Enough frames decoded ahead of a seek target to refill the bit reservoir at any bitrate.
    mpg123_param(mh_, MPG123_PREFRAMES, 8, 0.0);
    mpg123_format_none(mh_);
    const long* rates = nullptr;
    std::size_t rateCount = 0;
    mpg123_rates(&rates, &rateCount);
    // 16-bit stereo, mono files doubled: what the song keeps, so at the file's own rate the
    // decoder writes the song's buffer itself and nothing is converted.
    mpg123_param(mh_, MPG123_ADD_FLAGS, MPG123_FORCE_STEREO, 0.0);
    for (std::size_t i = 0; i < rateCount; ++i) {
      mpg123_format(mh_, rates[i], MPG123_STEREO, MPG123_ENC_SIGNED_16);
    }
    if (mpg123_open(mh_, path.c_str()) != MPG123_OK) {
      error = "cannot open MP3 stream";
      return false;
    }
    long fileRate = 0;
    int encoding = 0;
    if (mpg123_getformat(mh_, &fileRate, &channels_, &encoding) != MPG123_OK || channels_ != 2 ||
        encoding != MPG123_ENC_SIGNED_16) {
      error = "not an MP3 stream";
      return false;
    }
    rate_ = static_cast<int>(fileRate);
    // The encoder's tag gives the exact length. Without one the length is only a guess from the
    // file size (half the truth for some files); a scan of the frame headers, no decoding,
    // makes it exact, so the song's buffer is allocated once. A tagged file is never scanned: on
    // a cut file the scan would drop the tag's gapless trim and shift the whole song.
    long encoderDelay = -1;
    double unused = 0.0;
    const bool tagged =
        mpg123_getstate(mh_, MPG123_ENC_DELAY, &encoderDelay, &unused) == MPG123_OK &&
        encoderDelay >= 0;
    if (!tagged) mpg123_scan(mh_);
    const off_t length = mpg123_length(mh_);
    frames_ = length > 0 ? std::min<std::int64_t>(length, kMaxFrames) : 0;
    if (tagged && frames_ > 0 && LooksCut(path, encoderDelay)) {
      const std::int64_t cut = CutLength(path, encoderDelay);
      cut_ = cut < frames_;
      frames_ = std::min(frames_, cut);
    }
    if (frames_ == 0) {
      error = "no audio decoded";
      return false;
    }
    return true;
  }

  bool pcm16() const override { return true; }

  // A constant-bitrate file much smaller than its tag's length needs was cut short (a broken
  // download). Only a hint, from the first frame's bitrate; CutLength tells the truth.
  bool LooksCut(const std::string& path, long encoderDelay) const {
    mpg123_frameinfo info{};
    long padding = 0;
    double unused = 0.0;
    if (mpg123_info(mh_, &info) != MPG123_OK || info.vbr != MPG123_CBR || info.bitrate <= 0) {
      return false;
    }
    mpg123_getstate(mh_, MPG123_ENC_PADDING, &padding, &unused);
    const double seconds = static_cast<double>(frames_ + encoderDelay + std::max(padding, 0L)) /
                           static_cast<double>(rate_);
    const double needed = seconds * info.bitrate * 125.0;  // kbit/s in bytes
    std::error_code ec;
    const auto size = static_cast<double>(std::filesystem::file_size(path, ec));
    return !ec && size - static_cast<double>(Id3Size(path)) < 0.98 * needed;
  }

  // The length a cut file decodes to: its frames, counted by a scan of their headers (nothing
  // decoded), less what the gapless decoder trims from the start (the encoder's delay and the
  // decoder's own 529 samples).
  std::int64_t CutLength(const std::string& path, long encoderDelay) const {
    mpg123_handle* mh = mpg123_new(nullptr, nullptr);
    if (mh == nullptr) return frames_;
    mpg123_param(mh, MPG123_ADD_FLAGS, MPG123_QUIET, 0.0);
    mpg123_param(mh, MPG123_REMOVE_FLAGS, MPG123_GAPLESS, 0.0);
    std::int64_t frames = frames_;
    if (mpg123_open(mh, path.c_str()) == MPG123_OK && mpg123_scan(mh) == MPG123_OK) {
      const off_t raw = mpg123_length(mh);
      if (raw > 0) frames = std::max<std::int64_t>(0, raw - encoderDelay - 529);
    }
    mpg123_close(mh);
    mpg123_delete(mh);
    return frames;
  }

  // Bytes of an ID3v2 tag at the file's start (header, body and footer), 0 without one.
  static std::size_t Id3Size(const std::string& path) {
    std::vector<unsigned char> head;
    std::string ignored;
    if (!ReadHead(path, 10, head, ignored) || head.size() < 10 ||
        std::memcmp(head.data(), "ID3", 3) != 0) {
      return 0;
    }
    const std::size_t body = std::size_t{head[6] & 0x7Fu} << 21 |
                             std::size_t{head[7] & 0x7Fu} << 14 |
                             std::size_t{head[8] & 0x7Fu} << 7 | std::size_t{head[9] & 0x7Fu};
    return 10 + body + ((head[5] & 0x10) != 0 ? 10 : 0);
  }

  std::size_t Read(std::vector<float>& out, bool& end, std::string& note) override {
    pcm_.resize(kBlockSamples);
    const std::size_t frames = ReadPcm16(pcm_.data(), kBlockSamples / 2, end, note);
    if (out.size() < frames * 2) out.resize(frames * 2);
    PcmToFloat(pcm_.data(), out.data(), frames * 2);
    return frames;
  }

  std::size_t ReadPcm16(std::int16_t* out, std::size_t maxFrames, bool& end,
                        std::string& note) override {
    std::size_t done = 0;
    const int rc = mpg123_read(mh_, reinterpret_cast<unsigned char*>(out),
                               maxFrames * 2 * sizeof(std::int16_t), &done);
    const std::size_t frames = done / (2 * sizeof(std::int16_t));
    if (rc == MPG123_DONE) {
      end = true;
      if (cut_) note = "truncated";
    } else if (rc == MPG123_NEW_FORMAT) {
      long newRate = 0;
      int newChannels = 0, newEncoding = 0;
      mpg123_getformat(mh_, &newRate, &newChannels, &newEncoding);
      if (newRate != rate_ || newChannels != channels_) end = true;  // a second stream: stop
    } else if (rc != MPG123_OK) {
      end = true;
      note = "truncated";
    }
    return frames;
  }

  // Sample-exact in gapless decoding: the decoder runs through the frames before the target
  // again, so its state there is the one a decode from the start has.
  bool Seek(std::int64_t frame) override {
    return mpg123_seek(mh_, static_cast<off_t>(frame), SEEK_SET) >= 0;
  }

 private:
  mpg123_handle* mh_ = nullptr;
  bool cut_ = false;               // the file ends before its tag's length
  std::vector<std::int16_t> pcm_;  // a block on its way to the resampler
};

std::unique_ptr<SongSource> OpenSource(const std::string& path, std::string& error) {
  std::vector<unsigned char> head;
  if (!ReadHead(path, 16, head, error)) return nullptr;
  if (LooksLikeWav(head)) {
    auto wav = std::make_unique<WavSource>();
    if (!wav->Open(path, error)) return nullptr;
    return wav;
  }
  if (LooksLikeMpeg(head)) {
    auto mpeg = std::make_unique<MpegSource>();
    if (!mpeg->Open(path, error)) return nullptr;
    return mpeg;
  }
  error = head.empty() ? "empty file" : "not an MP3 or WAV file";
  return nullptr;
}

std::int64_t OutputFrames(std::int64_t in, int from, int to) {
  if (from == to) return in;
  return std::llround(static_cast<double>(in) * to / from);
}

// Takes a song's decoded frames at the file's rate, a block at a time, and writes its final
// 16-bit samples at the output rate straight into the song's buffer, allocated once for the
// length the file announces. Rate conversion runs in blocks, so no full-length float copy of
// the song ever exists.
class SongWriter {
 public:
  SongWriter(int fromRate, int toRate, std::int16_t* out, std::int64_t capacityFrames)
      : from_(fromRate), to_(toRate), out_(out), capacity_(capacityFrames) {
    if (from_ == to_) return;
    resampler_ = std::make_unique<Resampler>(from_, to_);
    staged_.resize(static_cast<std::size_t>(kPutFrames) * 2);
  }
  SongWriter(const SongWriter&) = delete;
  SongWriter& operator=(const SongWriter&) = delete;

  // Interleaved frames of one or two channels.
  void Put(const float* in, std::size_t frames, int channels) {
    const std::size_t ch = channels == 2 ? 2 : 1;
    in_ += static_cast<std::int64_t>(frames);
    if (resampler_ == nullptr) {
      frames = std::min<std::size_t>(frames, static_cast<std::size_t>(capacity_ - written_));
      std::int16_t* d = out_ + written_ * 2;
      for (std::size_t i = 0; i < frames; ++i) {
        d[2 * i] = FloatToPcm(in[i * ch]);
        d[2 * i + 1] = FloatToPcm(in[i * ch + ch - 1]);
      }
      written_ += static_cast<std::int64_t>(frames);
      return;
    }
    if (ch == 2) {
      resampler_->Put(in, frames);
      Drain(capacity_);
      return;
    }
    while (frames > 0) {
      const std::size_t take = std::min(frames, kPutFrames);
      for (std::size_t i = 0; i < take; ++i) staged_[2 * i] = staged_[2 * i + 1] = in[i];
      resampler_->Put(staged_.data(), take);
      in += take;
      frames -= take;
      Drain(capacity_);
    }
  }

  // A converting writer takes 16-bit stereo from the block it lends out.
  std::int16_t* Pcm16Block() {
    pcm16_.resize(kBlockSamples);
    return pcm16_.data();
  }
  void PutPcm16(std::size_t frames) {
    in_ += static_cast<std::int64_t>(frames);
    resampler_->Put(pcm16_.data(), frames);
    Drain(capacity_);
  }

  // Without rate conversion a 16-bit source may write into the song itself: `Room` is where
  // and how many frames fit, `Wrote` counts what it put there.
  bool direct() const { return resampler_ == nullptr; }
  std::int16_t* Room(std::int64_t& frames) const {
    frames = capacity_ - written_;
    return out_ + written_ * 2;
  }
  void Wrote(std::int64_t frames) {
    in_ += frames;
    written_ += frames;
  }

  std::int64_t inFrames() const { return in_; }
  // Streaming: what was written has been moved out, and the block is filled from its start.
  void Rebase() {
    taken_ += written_;
    written_ = 0;
  }
  // Output frames final in the buffer so far.
  std::int64_t written() const { return written_; }
  bool full() const { return written_ >= capacity_; }

  // Ends the song: its length at the output rate is exact to the frame (within the buffer).
  // False when the rate conversion failed. Returns the song's frames in `frames`.
  bool Finish(std::int64_t& frames) {
    frames = std::clamp<std::int64_t>(OutputFrames(in_, from_, to_) - taken_, 0, capacity_);
    if (resampler_ != nullptr) {
      // Silence after the song lets the filter reach its last frames; the result is cut to the
      // song's exact length at the new rate.
      resampler_->Flush();
      Drain(frames);
      resampler_.reset();
    }
    if (written_ < frames) {
      std::fill(out_ + written_ * 2, out_ + frames * 2, std::int16_t{0});
    }
    written_ = frames;
    return true;
  }

 private:
  static constexpr std::size_t kPutFrames = std::size_t{1} << 13;  // mono frames staged at once

  // Moves what the resampler has ready into the song, up to `limit` frames in all.
  void Drain(std::int64_t limit) {
    const std::int64_t room = limit - std::min(limit, written_);
    written_ += static_cast<std::int64_t>(
        resampler_->Get(out_ + written_ * 2, static_cast<std::size_t>(room)));
  }

  const int from_, to_;
  std::int16_t* const out_;
  const std::int64_t capacity_;
  std::int64_t written_ = 0;
  std::unique_ptr<Resampler> resampler_;
  std::vector<float> staged_;        // mono frames doubled for the resampler
  std::vector<std::int16_t> pcm16_;  // a 16-bit block on its way to the resampler
  std::int64_t in_ = 0;
  std::int64_t taken_ = 0;  // frames moved out by Rebase
};

// Decodes and writes one block.
void Step(SongSource& source, SongWriter& writer, std::vector<float>& block, bool& end,
          std::string& note) {
  if (source.pcm16() && writer.direct()) {
    std::int64_t room = 0;
    std::int16_t* at = writer.Room(room);
    const auto most = static_cast<std::size_t>(std::min<std::int64_t>(room, kBlockSamples / 2));
    writer.Wrote(static_cast<std::int64_t>(source.ReadPcm16(at, most, end, note)));
    return;
  }
  if (source.pcm16()) {  // straight to the resampler, with no float block in between
    std::int16_t* at = writer.Pcm16Block();
    writer.PutPcm16(source.ReadPcm16(at, kBlockSamples / 2, end, note));
    return;
  }
  const std::size_t n = source.Read(block, end, note);
  writer.Put(block.data(), n, source.channels());
}

// Workers wait here while tests hold them.
std::mutex holdMutex;
std::condition_variable holdChanged;
bool held = false;                        // under holdMutex
std::atomic<bool> heldNow{false};         // the same, for waiters: a held worker will not get there
std::atomic<double> streamWindowMs{0.0};  // set by tests; 0 keeps the defaults

}  // namespace

DecodeResult DecodeFile(const std::string& path, int outputRate) {
  DecodeResult result;
  std::unique_ptr<SongSource> source = OpenSource(path, result.error);
  if (source == nullptr) return result;
  auto song = std::make_unique<DecodedSong>();
  song->sourceRate = source->rate();
  const std::int64_t capacity =
      OutputFrames(source->frames(), source->rate(), outputRate) + kSlackFrames;
  song->samples.resize(static_cast<std::size_t>(capacity) * 2);
  SongWriter writer(source->rate(), outputRate, song->samples.data(), capacity);
  std::vector<float> block;
  bool end = false;
  std::string note;
  while (!end && !writer.full()) Step(*source, writer, block, end, note);
  song->sourceFrames = writer.inFrames();
  std::int64_t frames = 0;
  if (song->sourceFrames == 0) {
    result.error = "no audio decoded";
    return result;
  }
  if (!writer.Finish(frames) || frames == 0) {
    result.error = "cannot convert the sample rate";
    return result;
  }
  song->samples.resize(static_cast<std::size_t>(frames) * 2);
  // Only a file that ended before its announced length leaves much unused: give it back.
  if (song->samples.capacity() - song->samples.size() > 2 * kSlackFrames * 2) {
    song->samples.shrink_to_fit();
  }
  // A file that holds less than it announced was cut short, whatever the decoder said.
  if (note.empty() && song->sourceFrames < source->frames()) note = "truncated";
  result.error = note;
  song->durationMs = static_cast<double>(song->sourceFrames) * 1000.0 / song->sourceRate;
  song->rate = outputRate;
  song->frames = frames;
  result.song = std::move(song);
  return result;
}

std::unique_ptr<SongDecoder> SongDecoder::Open(const std::string& path, std::string& error) {
  std::unique_ptr<SongSource> source = OpenSource(path, error);
  if (source == nullptr) return nullptr;
  std::unique_ptr<SongDecoder> song(new SongDecoder());
  song->sourceRate_ = source->rate();
  song->sourceFrames_.store(source->frames());
  song->source_ = std::move(source);
  return song;
}

SongDecoder::~SongDecoder() {
  cancel_.store(true);
  {
    // Wakes a worker held for a test; the lock orders the wake after its check of the flag.
    std::lock_guard lock(holdMutex);
  }
  holdChanged.notify_all();
  { std::lock_guard lock(mutex_); }
  changed_.notify_all();
  if (worker_.joinable()) worker_.join();
}

std::unique_ptr<SongStream> SongDecoder::MakeStream(std::int64_t start,
                                                    std::int64_t capacity) const {
  // Not value-initialised: the pages are only touched as the worker writes them.
  std::unique_ptr<std::int16_t[]> ring(new (std::nothrow)
                                           std::int16_t[static_cast<std::size_t>(capacity) * 2]);
  if (ring == nullptr) return nullptr;
  return std::make_unique<SongStream>(start, capacity, std::move(ring));
}

void SongDecoder::Start(int outputRate) {
  if (worker_.joinable() || source_ == nullptr) return;
  rate_ = outputRate;
  const std::int64_t frames = OutputFrames(source_->frames(), source_->rate(), outputRate);
  const double wholeMs = streamWindowMs.load() > 0.0 ? streamWindowMs.load() : kWholeMs;
  const double ringMs = streamWindowMs.load() > 0.0 ? streamWindowMs.load() : kRingMs;
  const auto wholeFrames = static_cast<std::int64_t>(wholeMs * rate_ / 1000.0);
  whole_ = frames <= wholeFrames;
  capacity_ = whole_ ? frames + kSlackFrames
                     : std::max<std::int64_t>(static_cast<std::int64_t>(ringMs * rate_ / 1000.0),
                                              std::int64_t{1} << 17);
  history_ = capacity_ / 10;
  std::unique_ptr<SongStream> first = MakeStream(0, capacity_);
  if (first == nullptr) {
    capacity_ = 0;
    Finish(0, 0, "not enough memory for the song");
    return;
  }
  initial_ = first.get();
  streams_.push_back(std::move(first));
  newest_.store(initial_);
  reading_.store(initial_);
  frames_.store(frames);
  head_ = static_cast<std::int64_t>(kHeadMs * rate_ / 1000.0);
  try {
    worker_ = std::thread([this] { whole_ ? Run() : RunStreamed(); });
  } catch (const std::system_error&) {
    // No thread to be had: a whole song decodes here, as it did before the worker.
    if (whole_) {
      Run();
    } else {
      Finish(0, 0, "no thread to decode the song on");
    }
  }
}

double SongDecoder::durationMs() const {
  return sourceRate_ > 0 ? static_cast<double>(sourceFrames_.load()) * 1000.0 / sourceRate_ : 0.0;
}

std::int64_t SongDecoder::ready() const {
  if (whole_) return ready_.load(std::memory_order_acquire);
  const SongStream* s = newest_.load(std::memory_order_acquire);
  if (s == nullptr) return 0;
  return std::min(s->ready(), frames());
}

std::int64_t SongDecoder::StreamFrame(const SongStream& s, std::int64_t frame) const noexcept {
  if (whole_) return frame;
  const std::int64_t base = std::max(s.start_, s.keep_.load(std::memory_order_acquire));
  const std::int64_t length = frames();
  if (length <= 0) return base;
  std::int64_t offset = (frame - base) % length;
  if (offset < 0) offset += length;
  return base + offset;
}

std::int64_t SongDecoder::Span(SongStream& s, std::int64_t frame, std::int64_t want,
                               const std::int16_t*& at) const noexcept {
  const std::int64_t u = StreamFrame(s, frame);
  if (!whole_) {
    s.readAt_.store(u, std::memory_order_release);
    if (u - history_ > s.keep_.load(std::memory_order_relaxed)) {
      s.keep_.store(u - history_, std::memory_order_release);
    }
  }
  const std::int64_t ready = s.ready_.load(std::memory_order_acquire);
  if (u < s.start_ || u >= ready || want <= 0) return 0;
  const std::int64_t slot = (u - s.start_) % s.capacity_;
  at = s.ring_.get() + slot * 2;
  return std::min({want, ready - u, s.capacity_ - slot});
}

SongStream* SongDecoder::StreamFor(std::int64_t frame) {
  if (whole_ || initial_ == nullptr) return nullptr;
  std::lock_guard lock(streamsMutex_);
  SongStream* newest = streams_.back().get();
  const std::int64_t u = StreamFrame(*newest, frame);
  // Frames the worker reaches within a moment, and not so close behind the reader that it may
  // let them go before the move is applied.
  const std::int64_t soon = static_cast<std::int64_t>(rate_);  // a second
  if (u < newest->ready() + soon && u >= newest->readAt() - history_ / 2) return newest;
  std::unique_ptr<SongStream> fresh =
      MakeStream(std::clamp<std::int64_t>(frame, 0, frames()), capacity_);
  if (fresh == nullptr) return newest;  // no memory: the old run plays silence until it is there
  SongStream* made = fresh.get();
  streams_.push_back(std::move(fresh));
  {
    std::lock_guard wake(mutex_);
    newest_.store(made, std::memory_order_release);
  }
  changed_.notify_all();
  return made;
}

void SongDecoder::CollectStreams() {
  if (whole_) return;
  std::lock_guard lock(streamsMutex_);
  const SongStream* reading = reading_.load(std::memory_order_acquire);
  std::size_t first = 0;
  while (first + 1 < streams_.size() && streams_[first].get() != reading) ++first;
  if (first + 1 >= streams_.size() && streams_[first].get() != reading) return;  // not found
  if (first > 0) {
    streams_.erase(streams_.begin(), streams_.begin() + static_cast<std::ptrdiff_t>(first));
  }
}

void SongDecoder::SetLoop(bool loop) {
  {
    std::lock_guard lock(mutex_);
    loop_.store(loop);
  }
  changed_.notify_all();
}

void SongDecoder::Publish(std::int64_t ready) {
  initial_->ready_.store(ready, std::memory_order_release);
  ready_.store(ready, std::memory_order_release);
  {
    std::lock_guard lock(mutex_);  // no waiter can miss the change between its check and wait
  }
  changed_.notify_all();
}

void SongDecoder::Finish(std::int64_t frames, std::int64_t sourceFrames, const std::string& note) {
  {
    std::lock_guard lock(mutex_);
    note_ = note;
  }
  sourceFrames_.store(sourceFrames);
  // The length first, so a reader that sees the final count also sees the final length.
  frames_.store(frames, std::memory_order_release);
  if (whole_) {
    if (initial_ != nullptr) initial_->ready_.store(frames, std::memory_order_release);
    ready_.store(frames, std::memory_order_release);
  }
  {
    std::lock_guard lock(mutex_);
    finished_.store(true, std::memory_order_release);
  }
  changed_.notify_all();
}

void SongDecoder::Run() {
  SongWriter writer(source_->rate(), rate_, initial_->ring_.get(), capacity_);
  const std::int64_t head = head_;
  const std::int64_t announced = frames_.load();
  std::vector<float> block;
  bool end = false;
  std::string note;
  while (!end && !writer.full() && !cancel_.load()) {
    if (writer.written() >= head) {
      std::unique_lock lock(holdMutex);
      holdChanged.wait(lock, [this] { return !held || cancel_.load(); });
      if (cancel_.load()) break;
    }
    Step(*source_, writer, block, end, note);
    // Until the end only frames within the announced length are handed out: a resampler's
    // rounding may still move the final one.
    Publish(std::min(writer.written(), announced - 1));
  }
  if (cancel_.load()) return;  // nobody reads this song any more
  std::int64_t frames = 0;
  if (!writer.Finish(frames) && note.empty()) note = "cannot convert the sample rate";
  // A file that holds less than it announced was cut short, whatever the decoder said.
  if (note.empty() && writer.inFrames() < source_->frames()) note = "truncated";
  if (writer.inFrames() == 0) {
    frames = 0;
    if (note.empty() || note == "truncated") note = "no audio decoded";
  }
  source_.reset();  // the file is closed as soon as it is read
  Finish(frames, writer.inFrames(), note);
}

void SongDecoder::RunStreamed() {
  const int from = source_->rate(), to = rate_;
  // The most one block of the file can become at the output rate, with the filter's share.
  const auto blockOut = static_cast<std::int64_t>(
      std::ceil(static_cast<double>(kBlockSamples / 2) * to / from) + 2 * Resampler::kMaxTaps);
  std::vector<std::int16_t> scratch(static_cast<std::size_t>(blockOut) * 2);
  // Frames of the file decoded ahead of a move's target, so the rate filter's history there is
  // the song's own; starts on the filter's grid, so every output frame lands where a decode from
  // the start puts it.
  const std::int64_t g = std::gcd<std::int64_t>(from, to);
  const std::int64_t step = from / g, phases = to / g;
  const std::int64_t preroll = from == to ? 0 : 2 * Resampler::kMaxTaps;

  SongStream* target = nullptr;
  std::unique_ptr<SongWriter> writer;
  std::int64_t u = 0;        // next frame of the run to fill
  std::int64_t lapEnd = 0;   // frame of the run where the current lap of the song ends
  std::int64_t skip = 0;     // output frames to drop before `u`
  std::int64_t firstIn = 0;  // the file's frame the writer started at
  bool atEnd = false;
  bool firstLap = true;
  bool sourceFresh = true;  // nothing read from the file yet
  std::vector<float> block;
  std::string note;

  // Repositions the file and a fresh writer at song frame `frame` of the current lap.
  auto position = [&](std::int64_t frame) {
    std::int64_t in = frame, out = frame;
    if (from != to) {
      const auto at = static_cast<std::int64_t>(static_cast<double>(frame) * from / to);
      in = std::max<std::int64_t>(0, (at - preroll) / step * step);
      out = in / step * phases;
    }
    if (!(in == 0 && sourceFresh)) source_->Seek(in);
    firstIn = in;
    skip = std::max<std::int64_t>(0, frame - out);
    writer = std::make_unique<SongWriter>(from, to, scratch.data(), blockOut);
    atEnd = false;
  };
  // Moves what the writer has into the run. False when the run is no longer the newest.
  auto moveOut = [&]() {
    std::int64_t n = writer->written();
    const std::int16_t* src = scratch.data();
    const std::int64_t drop = std::min(n, skip);
    src += drop * 2;
    n -= drop;
    skip -= drop;
    n = std::min(n, lapEnd - u);
    writer->Rebase();
    std::lock_guard lock(streamsMutex_);
    if (newest_.load(std::memory_order_acquire) != target) return false;
    while (n > 0) {
      const std::int64_t slot = (u - target->start_) % target->capacity_;
      const std::int64_t take = std::min(n, target->capacity_ - slot);
      std::memcpy(target->ring_.get() + slot * 2, src,
                  static_cast<std::size_t>(take) * 2 * sizeof(std::int16_t));
      src += take * 2;
      n -= take;
      u += take;
    }
    target->ready_.store(u, std::memory_order_release);
    return true;
  };
  auto notify = [this] {
    { std::lock_guard lock(mutex_); }
    changed_.notify_all();
  };
  auto pause = [this](std::chrono::milliseconds ms) {
    std::unique_lock lock(mutex_);
    changed_.wait_for(lock, ms);
  };

  while (!cancel_.load()) {
    // The run is read under the lock: once it is no longer the newest, the caller's side may
    // free it as soon as the reader has moved on.
    std::int64_t keep = 0, readAt = 0, capacity = 0;
    bool moved = false;
    {
      std::lock_guard lock(streamsMutex_);
      SongStream* newest = newest_.load(std::memory_order_acquire);
      if (newest != target) {
        target = newest;
        moved = true;
      }
      keep = target->keep();
      readAt = target->readAt();
      capacity = target->capacity_;
      if (moved) u = target->start_;
    }
    if (moved) {
      lapEnd = frames();
      position(u);
    }
    if (atEnd) {
      // At the song's end the run goes on from the start when it loops, or when its reader has
      // gone on there (a play after the end).
      if (loop_.load() || readAt >= lapEnd) {
        firstLap = false;
        lapEnd += frames();
        position(0);
        continue;
      }
      pause(std::chrono::milliseconds(20));
      continue;
    }
    if (u + blockOut > keep + capacity) {
      pause(std::chrono::milliseconds(5));  // the ring is full: wait for the reader
      continue;
    }
    if (firstLap && u >= head_ && heldNow.load()) {
      std::unique_lock lock(holdMutex);
      holdChanged.wait(lock, [this] { return !held || cancel_.load(); });
      continue;
    }
    bool end = false;
    Step(*source_, *writer, block, end, note);
    sourceFresh = false;
    if (!moveOut()) continue;
    if (end || u >= lapEnd) {
      std::int64_t tail = 0;
      writer->Finish(tail);
      moveOut();
      const std::int64_t songFrame = u - (lapEnd - frames());
      if (u < lapEnd && newest_.load() == target) {
        // The file ends before its announced length: the song is that much shorter.
        if (note.empty()) note = "truncated";
        frames_.store(std::max<std::int64_t>(songFrame, 0), std::memory_order_release);
        sourceFrames_.store(firstIn + writer->inFrames());
        lapEnd = u;
      }
      atEnd = true;
      if (!finished()) {
        if (frames() == 0 && (note.empty() || note == "truncated")) note = "no audio decoded";
        std::lock_guard lock(mutex_);
        note_ = note;
        finished_.store(true, std::memory_order_release);
      }
    }
    notify();
  }
}

bool SongDecoder::WaitFor(std::int64_t frame, std::chrono::milliseconds limit) const {
  if (!whole_) {
    SongStream* s = newest_.load(std::memory_order_acquire);
    return s == nullptr || WaitStream(*s, std::max<std::int64_t>(0, frame - 1), limit);
  }
  std::unique_lock lock(mutex_);
  // A held worker stops at the head: a wait for more would only run out its time.
  const bool beyondHead = frame > head_;
  changed_.wait_for(lock, limit, [&] {
    return finished() || ready() >= frame || (beyondHead && heldNow.load());
  });
  return finished() || ready() >= frame;
}

bool SongDecoder::WaitStream(SongStream& s, std::int64_t frame,
                             std::chrono::milliseconds limit) const {
  if (whole_) return WaitFor(frame, limit);
  std::unique_lock lock(mutex_);
  auto there = [&] {
    // Read each time: a file found shorter (or broken) lowers the length while this waits.
    if (frame >= frames()) return true;
    return s.ready() > StreamFrame(s, frame) || newest_.load() != &s || cancel_.load();
  };
  changed_.wait_for(lock, limit, there);
  return there();
}

std::string SongDecoder::note() const {
  std::lock_guard lock(mutex_);
  return note_;
}

void SongDecoder::Hold(bool hold) {
  {
    std::lock_guard lock(holdMutex);
    held = hold;
    heldNow.store(hold);
  }
  holdChanged.notify_all();
}

void SongDecoder::SetStreamWindow(double ms) {
  streamWindowMs.store(ms);
}

}  // namespace llp
