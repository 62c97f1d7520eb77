// Click track synthesis and its stored copy.
#include "calibration/ClickTrack.hpp"

#include <cmath>
#include <cstdint>
#include <numbers>

#include "host/core/AtomicFile.hpp"
#include "host/core/Platform.hpp"

namespace {

// Writes the low byte first, as WAV requires, whatever the machine's own order: 0x1234 becomes 34
// 12.
void Put16(std::string& out, std::uint16_t v) {
  out.push_back(static_cast<char>(v & 0xff));
  out.push_back(static_cast<char>(v >> 8));
}
void Put32(std::string& out, std::uint32_t v) {
  Put16(out, static_cast<std::uint16_t>(v & 0xffff));
  Put16(out, static_cast<std::uint16_t>(v >> 16));
}

}  // namespace

// Builds the whole file in memory from the shape alone. The same shape gives the same bytes, which
// Ensure relies on for its comparison.
std::string ClickTrack::Render(const MetronomeShape& shape) {
  const double seconds = shape.ClickTime(shape.Clicks() - 1) + kClickSeconds + kTailSeconds;
  const auto frames = static_cast<std::uint32_t>(seconds * kSampleRate);
  std::string out;
  out.reserve(44 + frames * 4);
  out += "RIFF";
  // The size leaves out the first 8 bytes of the 44-byte header, hence 36 plus the samples.
  Put32(out, 36 + frames * 4);
  out += "WAVEfmt ";
  Put32(out, 16);
  Put16(out, 1);  // PCM
  Put16(out, 2);
  Put32(out, kSampleRate);
  // Bytes per second: each frame holds two channels of two bytes.
  Put32(out, kSampleRate * 4);
  Put16(out, 4);
  Put16(out, 16);
  out += "data";
  Put32(out, frames * 4);
  const std::size_t body = out.size();
  // Zero samples are silence, so only the clicks need writing.
  out.resize(body + frames * 4, '\0');
  const auto clickFrames = static_cast<std::uint32_t>(kClickSeconds * kSampleRate);
  for (int click = 0; click < shape.Clicks(); ++click) {
    // The click starts exactly on its frame, so its song time is its onset.
    const auto start =
        static_cast<std::uint32_t>(std::lround(shape.ClickTime(click) * kSampleRate));
    // The count-in clicks are higher, so the player hears where tapping begins.
    const double pitch = click < shape.countIn ? 1760.0 : 1320.0;
    for (std::uint32_t i = 0; i < clickFrames && start + i < frames; ++i) {
      const double t = static_cast<double>(i) / kSampleRate;
      const double envelope = std::exp(-t / 0.006);
      // The 0.7 keeps peaks within about 22,937, well inside 16 bits.
      const double s = 0.7 * envelope * std::sin(2.0 * std::numbers::pi * pitch * t);
      const auto v = static_cast<std::int16_t>(std::lround(s * 32767.0));
      const std::size_t at = body + static_cast<std::size_t>(start + i) * 4;
      for (int channel = 0; channel < 2; ++channel) {
        // The unsigned cast yields the plain two's complement bytes: -2 is stored as FE FF.
        out[at + channel * 2] = static_cast<char>(static_cast<std::uint16_t>(v) & 0xff);
        out[at + channel * 2 + 1] = static_cast<char>(static_cast<std::uint16_t>(v) >> 8);
      }
    }
  }
  return out;
}

Result<std::filesystem::path> ClickTrack::Ensure(const MetronomeShape& shape) {
  const std::filesystem::path path = host::Platform::DataFolder() / "calibration-clicks.wav";
  const std::string bytes = Render(shape);
  const auto stored = host::ReadWholeFile(path);
  // Writes only when the file is absent, unreadable or different, so a changed shape replaces the
  // old track.
  if (!stored || *stored != bytes) {
    const std::string error = host::WriteFileAtomic(path, bytes);
    if (!error.empty()) {
      return Result<std::filesystem::path>::Fail("The metronome could not be written: " + error);
    }
  }
  return Result<std::filesystem::path>::Ok(path);
}
