// Cost of the profile's save and load paths for a player with many songs played.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "host/core/AtomicFile.hpp"
#include "host/core/Platform.hpp"
#include "host/core/Singleton.hpp"
#include "player/FileUtilities.hpp"
#include "player/PlayerDataService.hpp"
#include "startup/ConfigManager.hpp"

namespace {

// Decoding builds on the catalogue's new-player record, so give it a one-song catalogue.
const bool kCatalogue = [] {
  // This initialiser runs with the other statics, before any benchmark body, so every decode finds
  // the table already in place.
  auto table = std::make_shared<ConfigSongData>();
  table->AppendConfigFromData(
      "header\n1\tSong\tstore1\tAuthor\t1\t0\t0\t1\t1\tu\tu\t1\t0.3\t\t\t0\t0\tNORMAL\t0\n");
  ConfigManager::Instance().configSongData = table;
  return true;
}();

// Builds the same record for the same count, so runs can be compared. Song 500, for example, gets
// 500 % 3 = 2, 500 % 4 = 0 and 500 * 17 = 8500.
PlayerDataModel BigRecord(int songs) {
  PlayerDataModel record(1);
  for (int id = 1; id <= songs; ++id) {
    record.song_data[id] = PlayerSongModel(id, id % 3, id % 4, id * 17);
    // Adding the id makes every value different while each keeps its full 18 digits.
    record.song_buy[std::to_string(id)] = 637'000'000'000'000'000 + id;
  }
  record.favorite = std::vector<std::int32_t>{1, 2, 3};
  return record;
}

void BM_ProfileEncode(benchmark::State& state) {
  // Built once outside the loop, so only the encoding is timed.
  const PlayerDataModel record = BigRecord(static_cast<int>(state.range(0)));
  std::size_t bytes = 0;
  for (auto _ : state) {
    std::string encoded = PlayerDataService::EncodeProfile(record);
    bytes = encoded.size();
    benchmark::DoNotOptimize(encoded);
  }
  state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_ProfileEncode)->Arg(10)->Arg(500)->Unit(benchmark::kMicrosecond);

void BM_ProfileDecode(benchmark::State& state) {
  const std::string encoded =
      PlayerDataService::EncodeProfile(BigRecord(static_cast<int>(state.range(0))));
  for (auto _ : state) {
    std::string error;
    // The record and the error string are created and destroyed within each pass, so their
    // clean-up is part of the measured time.
    auto record = PlayerDataService::DecodeProfile(encoded, &error);
    benchmark::DoNotOptimize(record);
  }
}
BENCHMARK(BM_ProfileDecode)->Arg(10)->Arg(500)->Unit(benchmark::kMicrosecond);

// The all-or-nothing write itself (temporary file, flush to disk, rename).
void BM_ProfileAtomicWrite(benchmark::State& state) {
  const std::string encoded =
      PlayerDataService::EncodeProfile(BigRecord(static_cast<int>(state.range(0))));
  const auto folder = std::filesystem::temp_directory_path() / "tiles-bench-profile";
  std::filesystem::create_directories(folder);
  for (auto _ : state) {
    // Every pass writes to the same path, so after the first successful write the later ones
    // replace an existing file.
    benchmark::DoNotOptimize(host::WriteFileAtomic(folder / "ProfileService", encoded));
  }
  // Removed after the loop, untimed, so the next size starts without the file.
  std::filesystem::remove_all(folder);
}
BENCHMARK(BM_ProfileAtomicWrite)->Arg(10)->Arg(500)->Unit(benchmark::kMicrosecond);

}  // namespace
