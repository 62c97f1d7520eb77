// Shared helpers of the content pack tests.
#include "tests/content/PackTestSupport.hpp"

#include <fcntl.h>
#include <mpg123.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>

// Gives the pack tests their file access, manifest lookup, audio decoding and child processes.
// RunGame and DetectOnsets both start a program with its output sent to a temporary file, wait for
// it, then read that file back through ReadText. Audio passes from DecodeMp3 as mono floats into
// DetectOnsets, which writes it out as a WAV file for the external detector. Failures come back as
// empty or default results, or as an error text, so callers have to check them.
extern char** environ;

namespace packtest {

void CopyPack(const std::filesystem::path& to) {
  std::filesystem::remove_all(to);
  // The recursive copy creates the target folder itself but not missing folders above it.
  std::filesystem::create_directories(to.parent_path());
  std::filesystem::copy(PackDir(), to, std::filesystem::copy_options::recursive);
}

GameRun RunGame(const std::vector<std::string>& args, double timeoutSeconds) {
  GameRun run;
  // mkstemp replaces the X characters in place, so this has to be a writable array.
  char outName[] = "/tmp/tiles-game-run-XXXXXX";
  const int outFd = mkstemp(outName);
  if (outFd < 0) return run;
  close(outFd);
  std::vector<std::string> all = {TILES_EXECUTABLE};
  all.insert(all.end(), args.begin(), args.end());
  // These pointers refer to the strings in the vector, which must not change until the spawn is
  // done.
  std::vector<char*> argv;
  for (std::string& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<std::string> env = {"SDL_VIDEODRIVER=offscreen", "SDL_AUDIODRIVER=dummy",
                                  "TILES_TEST=1", "TILES_LOG=info"};
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string entry = *e;
    // Inherited settings with these prefixes are dropped so that the caller's shell cannot
    // override the four above: "SDL_VIDEODRIVER=x11" is skipped, "HOME=/root" is kept.
    if (entry.rfind("SDL_", 0) == 0 || entry.rfind("TILES_", 0) == 0) continue;
    env.push_back(entry);
  }
  std::vector<char*> envp;
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, outName, O_WRONLY | O_TRUNC, 0644);
  // Has to follow the opening of stdout. Both streams then share one file offset, so neither
  // overwrites the other's text.
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  // posix_spawn returns the error number itself, which is why strerror gets this value and not
  // errno.
  if (spawned != 0) {
    run.output = std::string("cannot start the game: ") + std::strerror(spawned);
    std::remove(outName);
    return run;
  }
  // Bounded wait: poll, and kill the run once the time is up.
  int status = 0;
  // Each step sleeps 10 ms, so 60 seconds gives 6000 polls.
  const int steps = static_cast<int>(timeoutSeconds * 100.0);
  bool done = false;
  for (int i = 0; i < steps && !done; ++i) {
    const pid_t got = waitpid(pid, &status, WNOHANG);
    if (got == pid) {
      done = true;
    } else {
      usleep(10000);
    }
  }
  if (!done) {
    kill(pid, SIGKILL);
    // Collects the killed child so that it does not linger as a zombie. The exit code stays -1, as
    // it does for a run ended by a signal of its own.
    waitpid(pid, &status, 0);
    run.timedOut = true;
  } else if (WIFEXITED(status)) {
    run.exitCode = WEXITSTATUS(status);
  }
  run.output = ReadText(outName);
  std::remove(outName);
  return run;
}

std::filesystem::path PackDir() {
  return TILES_CONTENT_PACK;
}

std::string ReadText(const std::filesystem::path& path) {
  // A file that cannot be opened yields an empty string, with no error reported.
  std::ifstream f(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

std::vector<std::uint8_t> ReadBytes(const std::filesystem::path& path) {
  std::string s = ReadText(path);
  return std::vector<std::uint8_t>(s.begin(), s.end());
}

const nlohmann::json& Manifest() {
  // Parsed once, on first use. With exceptions turned off, bad or missing JSON gives a discarded
  // value, which ManifestSong catches with its is_object test.
  static const nlohmann::json manifest =
      nlohmann::json::parse(ReadText(PackDir() / "manifest.json"), nullptr, false);
  return manifest;
}

const nlohmann::json* ManifestSong(const std::string& storeID) {
  const nlohmann::json& m = Manifest();
  if (!m.is_object() || !m.contains("songs")) return nullptr;
  // Iterates by reference into the static manifest, so the returned pointer stays valid after the
  // call.
  for (const nlohmann::json& s : m["songs"])
    if (s.value("storeID", "") == storeID) return &s;
  return nullptr;
}

DecodedAudio DecodeMp3(const std::filesystem::path& path) {
  DecodedAudio out;
  int err = MPG123_OK;
  mpg123_handle* h = mpg123_new(nullptr, &err);
  if (!h) {
    out.error = "mpg123_new failed";
    return out;
  }
  // Gapless decoding is the library's default: the LAME tag trims delay and padding.
  if (mpg123_open(h, path.c_str()) != MPG123_OK) {
    out.error = std::string("cannot open ") + path.string() + ": " + mpg123_strerror(h);
    mpg123_delete(h);
    return out;
  }
  int encoding = 0;
  mpg123_getformat(h, &out.rate, &out.channels, &encoding);
  // Clears the accepted formats and then allows just the file's own rate and channel count in
  // 16-bit, because the loop below reads the buffer as int16.
  mpg123_format_none(h);
  mpg123_format(h, out.rate, out.channels, MPG123_ENC_SIGNED_16);
  std::vector<unsigned char> buf(1 << 16);
  for (;;) {
    size_t done = 0;
    int r = mpg123_read(h, buf.data(), buf.size(), &done);
    const auto* pcm = reinterpret_cast<const std::int16_t*>(buf.data());
    size_t n = done / 2;
    // Takes one whole frame at a time and averages its channels: a stereo pair of 16384 and 0
    // becomes 0.5 and 0, stored as 0.25.
    for (size_t i = 0; i + static_cast<size_t>(out.channels) <= n;
         i += static_cast<size_t>(out.channels)) {
      float sum = 0;
      for (int c = 0; c < out.channels; ++c) sum += pcm[i + static_cast<size_t>(c)] / 32768.0f;
      out.samples.push_back(sum / static_cast<float>(out.channels));
    }
    // Tested after the samples are stored, since the last read may deliver data together with the
    // end mark. On an error, the samples decoded so far are kept beside the message.
    if (r == MPG123_DONE) break;
    if (r != MPG123_OK && r != MPG123_NEW_FORMAT) {
      out.error = std::string("decode error: ") + mpg123_strerror(h);
      break;
    }
  }
  mpg123_close(h);
  mpg123_delete(h);
  return out;
}

namespace {

bool WriteWav(const std::string& path, const DecodedAudio& audio) {
  std::vector<std::uint8_t> b;
  auto put32 = [&](std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
  };
  auto put16 = [&](std::uint32_t v) {
    b.push_back(static_cast<std::uint8_t>(v));
    b.push_back(static_cast<std::uint8_t>(v >> 8));
  };
  const auto bytes = static_cast<std::uint32_t>(audio.samples.size() * 2);
  b.insert(b.end(), {'R', 'I', 'F', 'F'});
  // The RIFF size leaves out its own first 8 bytes: 1000 samples take 2000 bytes, giving 2036 here
  // and a file of 2044.
  put32(36 + bytes);
  b.insert(b.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
  put32(16);
  put16(1);
  put16(1);
  put32(static_cast<std::uint32_t>(audio.rate));
  put32(static_cast<std::uint32_t>(audio.rate * 2));
  put16(2);
  put16(16);
  b.insert(b.end(), {'d', 'a', 't', 'a'});
  put32(bytes);
  for (float s : audio.samples) {
    // Converting a float outside the int16 range is undefined, so the sample is clamped first; 1.0
    // becomes 32767 and -1.0 becomes -32767.
    float c = s > 1.0f ? 1.0f : (s < -1.0f ? -1.0f : s);
    put16(static_cast<std::uint16_t>(static_cast<std::int16_t>(c * 32767.0f)));
  }
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
  return static_cast<bool>(f);
}

}  // namespace

std::optional<std::vector<double>> DetectOnsets(const DecodedAudio& audio) {
  const std::string dir = std::filesystem::temp_directory_path().string();
  const std::string wav = dir + "/content-onsets-" + std::to_string(::getpid()) + ".wav";
  const std::string txt = wav + ".txt";
  if (!WriteWav(wav, audio)) return std::nullopt;
  // aubioonset writes one onset time per line; stdout goes to a file, no shell involved.
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, txt.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  std::vector<std::string> args = {"aubioonset", "-i", wav, "-O", "hfc", "-t", "0.2", "-M", "0.08"};
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  // Searches PATH for the detector. If it is not found, the spawn fails or the child exits with a
  // nonzero status, and either way the result stays empty.
  int spawned = posix_spawnp(&pid, "aubioonset", &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  std::optional<std::vector<double>> result;
  if (spawned == 0) {
    int status = 0;
    waitpid(pid, &status, 0);
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) {
      std::istringstream in(ReadText(txt));
      std::vector<double> times;
      double t = 0;
      while (in >> t) times.push_back(t);
      // An empty list means that the detector ran and found no onsets, which differs from no
      // result at all.
      result = times;
    }
  }
  std::remove(wav.c_str());
  std::remove(txt.c_str());
  return result;
}

}  // namespace packtest
