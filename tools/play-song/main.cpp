// play-song: plays a song through the native player from the command line, printing the
// position once a second, to try the player by ear.
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "native/LowLatencyPlayer/LowLatencyPlayer.h"

namespace {

// Plays one audio file until the player stops, the --for limit passes or Ctrl+C is pressed. main
// parses the options into doubles, initialises the player, prints its output format, times the
// load and then loops, printing the position. The signal handler only sets this flag, a type a
// handler may portably write, and both loops poll it, so an interrupt still reaches LLP_Shutdown.
volatile std::sig_atomic_t stopRequested = 0;

int Usage() {
  std::fprintf(stderr,
               "usage: play-song FILE.mp3|FILE.wav [--tempo 1.3] [--seek SECONDS] "
               "[--volume 0..1] [--for SECONDS]\n");
  return 2;
}

// strtod must consume the whole text: "1.3" passes, "1.3x" leaves end on the x, and "" leaves end
// at the start.
bool ParseNumber(const char* text, double& value) {
  char* end = nullptr;
  value = std::strtod(text, &end);
  return end != text && *end == '\0';
}

}  // namespace

int main(int argc, char** argv) {
  std::string file;
  double tempo = 1.0, seek = 0.0, volume = 1.0, limit = -1.0;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    double* target = arg == "--tempo"    ? &tempo
                     : arg == "--seek"   ? &seek
                     : arg == "--volume" ? &volume
                     : arg == "--for"    ? &limit
                                         : nullptr;
    if (target != nullptr) {
      if (i + 1 >= argc || !ParseNumber(argv[++i], *target)) return Usage();
    } else if (arg.rfind("--", 0) == 0 || !file.empty()) {
      return Usage();
    } else {
      file = arg;
    }
  }
  if (file.empty() || tempo <= 0.0) return Usage();

  std::signal(SIGINT, [](int) { stopRequested = 1; });
  Initialize(2 * 48000, 256);
  int kind = 0, rate = 0, frames = 0, latency = 0;
  LLP_GetOutputInfo(&kind, &rate, &frames, &latency);
  std::printf("output: %s, %d Hz, %d frames per buffer\n",
              kind == LLP_SINK_DEVICE ? "sound device" : "silent (no device)", rate, frames);

  const auto loadStart = std::chrono::steady_clock::now();
  if (LoadMusic(file.c_str()) == 0) {
    std::fprintf(stderr, "play-song: cannot play %s\n", file.c_str());
    return 1;
  }
  const double loadMs =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - loadStart)
          .count();
  std::printf("loaded %s: %.3f s in %.0f ms\n", file.c_str(), GetDurationMs() / 1000.0, loadMs);

  PlayAtPositionWithVolumeAndTempo(seek * 1000.0, static_cast<float>(volume),
                                   static_cast<float>(tempo), 250.0f);
  const auto start = std::chrono::steady_clock::now();
  auto next = start;
  while (stopRequested == 0) {
    std::printf("%8.3f s / %.3f s  tempo %.2f\n", GetCurrentPositionMs() / 1000.0,
                GetDurationMs() / 1000.0, GetCurrentTempo());
    std::fflush(stdout);
    // Tested after the print, so the position at which playback stopped is still shown.
    if (IsPlaying() == 0) break;
    // The default of -1 means no limit, while --for 0 prints one line and stops.
    if (limit >= 0.0 &&
        std::chrono::steady_clock::now() - start >= std::chrono::duration<double>(limit))
      break;
    // Advancing from the previous deadline, not from now, keeps delays from adding up over a long
    // song. The 20 ms naps below bound how late Ctrl+C is noticed.
    next += std::chrono::seconds(1);
    while (stopRequested == 0 && std::chrono::steady_clock::now() < next) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }
  LLP_Shutdown();
  return 0;
}
