// Audio rendering through FluidSynth and LAME, run as child processes without a shell.
#include "tools/build-content/Renderer.hpp"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>

// Turns a MIDI file into a finished 16-bit mono WAV and, on request, an MP3, with fluidsynth and
// lame as child processes. RenderToWav lets FluidSynth write a float WAV into the work directory,
// reads it back as mono, sets length, fade and level in that order, and writes the result;
// EncodeMp3 can then take that WAV as its input. Both start their program through RunProgram and
// treat any status but 0 as failure. The float file has a fixed name, so two renders must not use
// one work directory at the same time.
extern char** environ;

namespace {

// Little-endian read without a bounds check: the caller makes sure that four bytes exist at `at`.
// The top byte is widened to unsigned first, because a byte of 128 or more shifted by 24 would not
// fit a signed int.
std::uint32_t Get32(const std::vector<std::uint8_t>& b, size_t at) {
  return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) |
         (static_cast<std::uint32_t>(b[at + 3]) << 24);
}
std::uint16_t Get16(const std::vector<std::uint8_t>& b, size_t at) {
  return static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8));
}
void Put32(std::vector<std::uint8_t>& b, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
void Put16(std::vector<std::uint8_t>& b, std::uint32_t v) {
  b.push_back(static_cast<std::uint8_t>(v));
  b.push_back(static_cast<std::uint8_t>(v >> 8));
}

// Reads a 32-bit float WAV (what FluidSynth writes with -O float) and mixes it to mono.
bool ReadFloatWavMono(const std::string& path, std::vector<double>* out, std::string* error) {
  std::ifstream f(path, std::ios::binary);
  std::vector<std::uint8_t> b((std::istreambuf_iterator<char>(f)),
                              std::istreambuf_iterator<char>());
  if (b.size() < 12 || std::memcmp(b.data(), "RIFF", 4) != 0 ||
      std::memcmp(b.data() + 8, "WAVE", 4) != 0) {
    *error = "rendered file is not a WAV file: " + path;
    return false;
  }
  int channels = 0;
  int bits = 0;
  int format = 0;
  // Chunks start after the 12-byte RIFF/WAVE header. Each has a 4-byte name, a 4-byte size and
  // then its body; chunks other than "fmt " and "data" are stepped over.
  size_t at = 12;
  while (at + 8 <= b.size()) {
    std::uint32_t size = Get32(b, at + 4);
    size_t body = at + 8;
    // A size that runs past the end of the file is cut to the bytes present, which keeps the
    // sample loop inside the buffer.
    if (body + size > b.size()) size = static_cast<std::uint32_t>(b.size() - body);
    if (std::memcmp(b.data() + at, "fmt ", 4) == 0 && size >= 16) {
      format = Get16(b, body);
      channels = Get16(b, body + 2);
      bits = Get16(b, body + 14);
      // 0xFFFE marks the extensible format, whose real format code is the first two bytes of the
      // GUID at offset 24; hence the test for 26 bytes.
      if (format == 0xFFFE && size >= 26) format = Get16(b, body + 24);
    } else if (std::memcmp(b.data() + at, "data", 4) == 0) {
      // Format 3 is IEEE float. A data chunk that comes before "fmt " also ends here, since format
      // is still 0.
      if (format != 3 || bits != 32 || channels < 1) {
        *error = "unexpected sample format in " + path;
        return false;
      }
      // The division drops an incomplete last frame: 20 bytes of stereo at 8 bytes a frame give 2
      // frames.
      size_t frames = size / (4u * static_cast<unsigned>(channels));
      out->assign(frames, 0.0);
      for (size_t i = 0; i < frames; ++i) {
        double sum = 0;
        for (int c = 0; c < channels; ++c) {
          float v;
          std::memcpy(
              &v,
              b.data() + body + (i * static_cast<size_t>(channels) + static_cast<size_t>(c)) * 4,
              4);
          sum += v;
        }
        (*out)[i] = sum / channels;
      }
      return true;
    }
    // RIFF pads chunks to an even length, and the pad byte is not counted in the size.
    at = body + size + (size & 1);
  }
  *error = "no audio data in " + path;
  return false;
}

bool WriteMonoWav16(const std::string& path, const std::vector<std::int16_t>& pcm, int rate) {
  std::vector<std::uint8_t> b;
  b.insert(b.end(), {'R', 'I', 'F', 'F'});
  // The RIFF size leaves out its own 8 bytes: 4 for "WAVE", 24 for the fmt chunk and 8 for the
  // data header make 36, plus two bytes a sample.
  Put32(b, static_cast<std::uint32_t>(36 + pcm.size() * 2));
  b.insert(b.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
  Put32(b, 16);
  Put16(b, 1);
  Put16(b, 1);
  Put32(b, static_cast<std::uint32_t>(rate));
  Put32(b, static_cast<std::uint32_t>(rate * 2));
  Put16(b, 2);
  Put16(b, 16);
  b.insert(b.end(), {'d', 'a', 't', 'a'});
  Put32(b, static_cast<std::uint32_t>(pcm.size() * 2));
  for (std::int16_t s : pcm) Put16(b, static_cast<std::uint16_t>(s));
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
  return static_cast<bool>(f);
}

}  // namespace

int RunProgram(const std::vector<std::string>& argv) {
  std::vector<char*> args;
  // The pointers borrow the strings in argv, which outlive the spawn; the cast is there because
  // posix_spawnp wants char* const[].
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawnp(&pid, args[0], nullptr, nullptr, args.data(), environ) != 0) return -1;
  int status = 0;
  // A signal can interrupt the wait, and giving up then would leave the child running unwatched.
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  // A child ended by a signal has no exit status and gives -1 as well.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

RenderResult RenderToWav(const RenderSettings& s, const std::string& midiPath,
                         const std::string& wavPath, std::int64_t samples, double peakDb,
                         const std::string& workDir) {
  RenderResult r;
  const std::string raw = workDir + "/render.f32.wav";
  char gain[32];
  std::snprintf(gain, sizeof gain, "%.3f", s.synthGain);
  // -C0: no chorus; reverb stays on (it is deterministic). Fast render to a float file.
  std::vector<std::string> argv = {
      "fluidsynth", "-n",    "-i", "-q",    "-C0", "-R1", "-r", std::to_string(s.sampleRate),
      "-g",         gain,    "-O", "float", "-T",  "wav", "-F", raw,
      s.soundFont,  midiPath};
  int status = RunProgram(argv);
  if (status != 0) {
    r.error = "fluidsynth failed (status " + std::to_string(status) + ") on " + midiPath;
    return r;
  }
  std::vector<double> mono;
  if (!ReadFloatWavMono(raw, &mono, &r.error)) return r;
  ::unlink(raw.c_str());
  // Cuts the render or pads it with silence to the exact length. This comes before the fade, so
  // that the fade ends on the last sample kept.
  mono.resize(static_cast<size_t>(samples), 0.0);

  const size_t fade = std::min(mono.size(), static_cast<size_t>(s.fadeSeconds * s.sampleRate));
  for (size_t i = 0; i < fade; ++i) {
    // The squared ramp makes the last sample 0 and a sample halfway into the fade a quarter of its
    // level.
    double x = static_cast<double>(i) / static_cast<double>(fade);
    mono[mono.size() - 1 - i] *= x * x;  // i counts from the end
  }
  double peak = 0;
  for (double v : mono) peak = std::max(peak, std::fabs(v));
  // Silence has no peak to scale to, and the gain below would divide by zero.
  if (peak <= 0) {
    r.error = "silent render of " + midiPath;
    return r;
  }
  // With a target of -1 dB the wanted peak is about 0.891, so a measured peak of 0.5 gives a gain
  // of about 1.78.
  const double gainLinear = std::pow(10.0, peakDb / 20.0) / peak;
  std::vector<std::int16_t> pcm(mono.size());
  double sumSq = 0;
  for (size_t i = 0; i < mono.size(); ++i) {
    double v = mono[i] * gainLinear;
    sumSq += v * v;
    pcm[i] = static_cast<std::int16_t>(std::lround(std::clamp(v, -1.0, 1.0) * 32767.0));
  }
  if (!WriteMonoWav16(wavPath, pcm, s.sampleRate)) {
    r.error = "cannot write " + wavPath;
    return r;
  }
  r.ok = true;
  r.samples = samples;
  r.peakDb = peakDb;
  // The mean of squares is a power, so the factor is 10 and no square root is needed.
  r.rmsDb = 10.0 * std::log10(sumSq / static_cast<double>(mono.size()));
  return r;
}

bool EncodeMp3(const RenderSettings& s, const std::string& wavPath, const std::string& mp3Path,
               std::string* error) {
  std::vector<std::string> argv = {"lame"};
  argv.insert(argv.end(), s.lameArgs.begin(), s.lameArgs.end());
  argv.push_back(wavPath);
  argv.push_back(mp3Path);
  int status = RunProgram(argv);
  if (status != 0) {
    *error = "lame failed (status " + std::to_string(status) + ") on " + wavPath;
    return false;
  }
  return true;
}
