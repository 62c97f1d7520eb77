// Measures the latency a player feels: key presses injected at random moments into the window's
// event queue, each one starting the song player, timed to the song's position starting to move
// (through the output's own clock) and to the presentation of the frame that handled it.
#include "app/LatencyProbe.hpp"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <random>

#include "audio/NativeAudioPlayer.hpp"
#include "audio/NativeLibrary.hpp"
#include "audio/TessaroNativeAudio.hpp"
#include "host/core/Engine.hpp"
#include "host/core/Log.hpp"
#include "host/input/Input.hpp"

namespace {

// Render hooks stay with the engine; the probe they report to may be gone.
LatencyProbe* g_probe = nullptr;

std::int64_t NowNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// Each press plays the song from its own point, 1.5 s from the one before, so a position past
// it can only come from this press.
double StartMsOf(int trial) {
  return 2000.0 + 1500.0 * (trial % 40);
}

// Every wait of the probe ends by this.
constexpr auto kTrialLimit = std::chrono::seconds(2);

void PushKey(bool down) {
  SDL_Event event{};
  event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
  event.key.keysym.scancode = SDL_SCANCODE_SPACE;
  event.key.keysym.sym = SDLK_SPACE;
  SDL_PushEvent(&event);
}

}  // namespace

LatencyProbe::Spread LatencyProbe::SpreadOf(std::vector<double> values) {
  Spread s;
  if (values.empty()) return s;
  std::sort(values.begin(), values.end());
  // Nearest rank: the smallest value with at least that share of the values at or below it.
  const auto rank = [&](double share) {
    const auto n = static_cast<double>(values.size());
    const auto index = static_cast<std::size_t>(std::max(1.0, std::ceil(share * n)) - 1.0);
    return values[std::min(index, values.size() - 1)];
  };
  s.p50 = rank(0.5);
  s.p99 = rank(0.99);
  s.worst = values.back();
  return s;
}

LatencyProbe::~LatencyProbe() {
  stop_.store(true);
  if (injector_.joinable()) injector_.join();
  if (g_probe == this) g_probe = nullptr;
}

bool LatencyProbe::Begin(const Settings& settings) {
  settings_ = settings;
  if (!NativeAudioPlayer::Instance()->UseSilentOutput()) {
    failure_ = "the song player has no silent real-time output";
    return false;
  }
  if (const Result<bool> loaded = TessaroNativeAudio::Instance().LoadMusicPlayer(settings_.song);
      !loaded) {
    failure_ = "the song " + settings_.song + " cannot be loaded: " + loaded.Error();
    return false;
  }
  host::Engine& engine = host::Engine::Get();
  framePeriodMs_ = engine.targetFrameRate() > 0 ? 1000.0 / engine.targetFrameRate() : 0.0;
  g_probe = this;
  // Added after the renderer's own hook, so it runs once the frame is presented.
  engine.AddPhaseHook(host::FramePhase::Render, [] {
    if (g_probe != nullptr) g_probe->Presented();
  });
  injector_ = std::thread([this] { Inject(); });
  armed_.store(1);
  return true;
}

void LatencyProbe::Inject() {
  // The song player's position, read as the game reads it (lock-free, from any thread).
  audio_detail::NativeLibrary lib("LowLatencyPlayer");
  auto* position = lib.Get<double()>("GetCurrentPositionMs");
  std::mt19937 random(settings_.seed);
  // Presses land anywhere within a few frames, so every phase of the frame is met.
  std::uniform_int_distribution<int> gapUs(15000, 75000);
  for (int trial = 0; trial < settings_.presses && !stop_.load(); ++trial) {
    while (armed_.load() != trial + 1) {
      if (stop_.load()) return;
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    std::this_thread::sleep_for(std::chrono::microseconds(gapUs(random)));
    const double start = StartMsOf(trial);
    pressNs_.store(NowNs());
    PushKey(true);
    const auto limit = std::chrono::steady_clock::now() + kTrialLimit;
    while (!stop_.load() && std::chrono::steady_clock::now() < limit) {
      const double at = position != nullptr ? position() : 0.0;
      if (at > start + 0.01 && at < start + 1000.0) {
        soundNs_.store(NowNs());
        soundSeen_.store(true);
        break;
      }
      std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
    PushKey(false);
  }
}

void LatencyProbe::Update() {
  if (finished_) return;
  if (!handled_ && armed_.load() == trial_ + 1 &&
      host::Input::GetKeyDownByScancode(SDL_SCANCODE_SPACE)) {
    // As a start tile's press starts the song: at a point, at full volume and normal tempo.
    TessaroNativeAudio::Instance().PlayAtPosition(static_cast<std::int64_t>(StartMsOf(trial_)),
                                                  1.0f, 1.0f);
    handled_ = true;
    return;
  }
  if (!handled_ || !presentSeen_) return;
  const std::int64_t press = pressNs_.load();
  if (!soundSeen_.load()) {
    if (NowNs() - press < std::chrono::nanoseconds(kTrialLimit).count() + 500'000'000) return;
    failure_ = "press " + std::to_string(trial_ + 1) + ": the song did not start moving";
  } else {
    sound_.push_back(static_cast<double>(soundNs_.load() - press) / 1e6);
    present_.push_back(static_cast<double>(presentNs_ - press) / 1e6);
  }
  TessaroNativeAudio::Instance().SetPlayOrPause(true);
  handled_ = false;
  presentSeen_ = false;
  soundSeen_.store(false);
  ++trial_;
  if (trial_ >= settings_.presses || !failure_.empty()) {
    finished_ = true;
    std::printf("%s\n", Report().c_str());
    std::fflush(stdout);
    host::Engine::Get().RequestQuit();
    return;
  }
  armed_.store(trial_ + 1);
}

void LatencyProbe::Presented() {
  if (handled_ && !presentSeen_) {
    presentSeen_ = true;
    presentNs_ = NowNs();
  }
}

std::string LatencyProbe::Report() const {
  const Spread sound = SpreadOf(sound_);
  const Spread present = SpreadOf(present_);
  char text[512];
  std::snprintf(text, sizeof text,
                "{\"presses\":%zu,\"frame_ms\":%.3f,"
                "\"press_to_sound_ms\":{\"p50\":%.3f,\"p99\":%.3f,\"worst\":%.3f},"
                "\"press_to_present_ms\":{\"p50\":%.3f,\"p99\":%.3f,\"worst\":%.3f}%s%s%s}",
                sound_.size(), framePeriodMs_, sound.p50, sound.p99, sound.worst, present.p50,
                present.p99, present.worst, failure_.empty() ? "" : ",\"failure\":\"",
                failure_.c_str(), failure_.empty() ? "" : "\"");
  return text;
}
