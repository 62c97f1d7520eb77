// Download and loader costs: a 5 MB loopback download, and a stored 4-minute song from the
// loader's start to its level being ready (next to the song player's own load of the same file).
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "audio/TessaroNativeAudio.hpp"
#include "host/core/AtomicFile.hpp"
#include "host/core/Engine.hpp"
#include "host/core/Log.hpp"
#include "host/core/Platform.hpp"
#include "host/core/Singleton.hpp"
#include "host/net/HttpClient.hpp"
#include "loader/LevelLoader.hpp"
#include "online/GlobalService.hpp"
#include "song/MidiNoteGenerator.hpp"
#include "song/MidiWriter.hpp"
#include "startup/ConfigSongDataItem.hpp"
#include "tests/native/TestSignals.hpp"
#include "tests/support/TestWebServer.hpp"

namespace {

namespace fs = std::filesystem;

fs::path Folder() {
  static const fs::path folder = [] {
    const fs::path f = fs::temp_directory_path() / "tiles-bench-loader";
    fs::create_directories(f / "data");
    return f;
  }();
  return folder;
}

double PeakRssMb() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

void BM_LoopbackDownload5MB(benchmark::State& state) {
  host::Log::SetLevel(host::LogLevel::Error);
  testing_support::TestWebServer server({});
  std::string body(5u * 1024 * 1024, '\0');
  for (std::size_t i = 0; i < body.size(); ++i) body[i] = static_cast<char>(i * 2654435761u >> 24);
  server.ServeBytes("/five.bin", body);
  const std::string url = server.Url("/five.bin");
  for (auto _ : state) {
    auto request = host::net::HttpClient::Get(url);
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!request->isDone() && std::chrono::steady_clock::now() < end) {
      std::this_thread::sleep_for(std::chrono::microseconds(50));
    }
    if (!request->isDone() || !request->error().empty() || request->bytes().size() != body.size())
      return state.SkipWithError("the download failed");
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(body.size()));
  host::ResetProcessState();  // lets go of the connection before the server stops
}
BENCHMARK(BM_LoopbackDownload5MB)->Unit(benchmark::kMillisecond)->UseRealTime();

// A stored song: a four-minute note file and `seconds` of audio in the data folder, as after a
// first play. Empty when LAME is missing.
std::shared_ptr<ConfigSongDataItem> StoredSong(int seconds) {
  const fs::path data = Folder() / "data";
  const std::string storeID = "song" + std::to_string(seconds) + "s";
  const fs::path mp3 = data / (storeID + ".mp3");
  if (!fs::exists(mp3)) {
    const fs::path wav = Folder() / (storeID + ".wav");
    test_signals::WriteWav16(wav, 44100, seconds * 44100LL, [](std::int64_t i, int c) {
      const double t = i / 44100.0, root = 220.0 * std::pow(2.0, (static_cast<int>(t) % 12) / 12.0);
      const double v =
          std::sin(2 * M_PI * root * t) + 0.3 * std::sin(2 * M_PI * root * (c ? 2.0 : 1.5) * t);
      return static_cast<std::int16_t>(6000.0 * v);
    });
    const bool encoded = test_signals::EncodeMp3(wav, mp3);
    fs::remove(wav);
    if (!encoded) return nullptr;
  }
  // Four minutes of notes at two a second in the Advanced band.
  MidiWriter writer(480, 1);
  const int tempo = writer.AddTrack();
  writer.Tempo(tempo, 0, 500000);
  const int notes = writer.AddTrack();
  std::vector<int> band;
  for (int note = 0; note < 128; ++note) {
    if (MidiNoteGenerator::GetSuitableDifficulty(note) == Difficulty::Advanced)
      band.push_back(note);
  }
  if (band.empty()) return nullptr;
  for (int i = 0; i < 480; ++i) writer.Note(notes, 480u * i, band[(i * 7) % band.size()], 80);
  const auto midi = writer.Bytes();
  host::WriteFileAtomic(data / (storeID + ".mid"), std::string(midi.begin(), midi.end()));
  auto song = std::make_shared<ConfigSongDataItem>();
  song->id = 9001;
  song->songName = storeID;
  song->storeID = storeID;
  song->urlNoteData = "songs/" + storeID + ".mid";
  song->urlAudioFile = "songs/" + storeID + ".mp3";
  return song;
}

void StartEngine() {
  host::ResetProcessState();
  host::PlatformOverrides overrides;
  overrides.dataDir = Folder() / "data";
  overrides.reachability = host::NetworkReachability::NotReachable;
  host::Platform::SetOverrides(overrides);
  host::EngineOptions options;
  options.clockMode = host::Clock::Mode::Real;
  options.targetFrameRate = 0;
  host::Engine::Create(options);
}

// Argument: seconds of stored audio (240: the four-minute song; 1: the loader's own cost with
// next to no decoding).
void BM_StoredSongToParsed(benchmark::State& state) {
  host::Log::SetLevel(host::LogLevel::Error);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  std::shared_ptr<ConfigSongDataItem> song = StoredSong(static_cast<int>(state.range(0)));
  if (!song) return state.SkipWithError("lame is missing");
  StartEngine();
  GlobalService::Instance()->SetCurrentSongPlay(song);
  for (auto _ : state) {
    host::GameObject* object = host::CurrentWorld().CreateObject("LevelLoader");
    auto* loader = object->AddComponent<LevelLoader>();
    bool parsed = false;
    std::string error;
    loader->OnSongParsed.Add([&](bool) { parsed = true; });
    loader->OnDownloadSongError.Add([&](const std::string& e) { error = e; });
    loader->DownLoadAndCacheSongData();
    // A stored song needs no frame; any frames it did need would be counted here.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!parsed && error.empty() && std::chrono::steady_clock::now() < end) {
      host::Engine::Get().Frame();
    }
    if (!parsed) return state.SkipWithError(("the song did not load: " + error).c_str());
    state.PauseTiming();
    host::CurrentWorld().Destroy(object);
    host::Engine::Get().Frame();
    state.ResumeTiming();
  }
  state.counters["peak_rss_mb"] = PeakRssMb();
  host::ResetProcessState();
}
BENCHMARK(BM_StoredSongToParsed)
    ->Arg(240)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(10);

// The song player's load of the same file alone (today a full decode), for comparison.
void BM_StoredSongPlayerLoadOnly(benchmark::State& state) {
  host::Log::SetLevel(host::LogLevel::Error);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  std::shared_ptr<ConfigSongDataItem> song = StoredSong(240);
  if (!song) return state.SkipWithError("lame is missing");
  StartEngine();
  const std::string path = song->GetLocalAudioFilePath().string();
  for (auto _ : state) {
    if (!TessaroNativeAudio::Instance().LoadMusicPlayer(path))
      return state.SkipWithError("the song player refused the file");
  }
  state.counters["peak_rss_mb"] = PeakRssMb();
  host::ResetProcessState();
}
BENCHMARK(BM_StoredSongPlayerLoadOnly)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(10);

}  // namespace
