// Offsets by output device in the settings store.
#include "gameplay/PlayOffset.hpp"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <optional>

#include "host/core/Settings.hpp"

namespace {
// Keeps a separate offset and spread for each sound output by putting the output's name into the
// settings keys. OutputDevice looks the name up once, and both reading and storing go through it,
// so a changed output is noticed only after ForgetDevice.
std::optional<std::string>& KeptDevice() {
  static std::optional<std::string> device;
  return device;
}
}  // namespace

std::string PlayOffset::OutputDevice() {
  std::optional<std::string>& kept = KeptDevice();
  if (kept) return *kept;
  // The song player opens the default output of SDL's audio driver; its name tells the
  // headphones from the speakers. Without audio started, the driver is started for the look.
  const bool started = SDL_WasInit(SDL_INIT_AUDIO) != 0;
  // Remembers whether audio was started here, so that audio already in use is left running at the
  // end.
  const bool startedHere = !started && SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
  // If audio cannot start, this name is kept as well.
  std::string name = "default";
  if (started || startedHere) {
    const char* driver = SDL_GetCurrentAudioDriver();
    name = driver != nullptr ? driver : "audio";
    char* device = nullptr;
    SDL_AudioSpec spec{};
    // The last argument, 0, asks for an output rather than a capture device. SDL allocates the
    // name, so it is released with SDL_free once copied.
    if (SDL_GetDefaultAudioInfo(&device, &spec, 0) == 0 && device != nullptr) {
      name += std::string(":") + device;
      SDL_free(device);
    } else {
      name += ":default";
    }
  }
  if (startedHere) SDL_QuitSubSystem(SDL_INIT_AUDIO);
  kept = name;
  return name;
}

void PlayOffset::ForgetDevice() {
  KeptDevice().reset();
}

std::string PlayOffset::OffsetKey(std::string_view device) {
  return "AV_OFFSET_MS " + std::string(device);
}

std::string PlayOffset::SpreadKey(std::string_view device) {
  return "AV_OFFSET_SPREAD_MS " + std::string(device);
}

float PlayOffset::Milliseconds() {
  const float ms = host::Settings::GetFloat(OffsetKey(OutputDevice()), 0.0f);
  // Must come before the clamp, which would let NaN through.
  if (!std::isfinite(ms)) return 0.0f;
  // A stored 350 is read as 200.
  return std::clamp(ms, -kLimitMs, kLimitMs);
}

float PlayOffset::SpreadMilliseconds() {
  return host::Settings::GetFloat(SpreadKey(OutputDevice()), -1.0f);
}

void PlayOffset::Store(float offsetMs, float spreadMs) {
  const std::string device = OutputDevice();
  host::Settings::SetFloat(OffsetKey(device), std::isfinite(offsetMs)
                                                  ? std::clamp(offsetMs, -kLimitMs, kLimitMs)
                                                  : 0.0f);
  // -1 is also what SpreadMilliseconds returns when nothing is stored.
  host::Settings::SetFloat(SpreadKey(device), std::isfinite(spreadMs) ? spreadMs : -1.0f);
  host::Settings::Save();
}
