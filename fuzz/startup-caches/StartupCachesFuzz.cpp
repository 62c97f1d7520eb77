// Fuzz target: any bytes as a downloaded versions record, and as the two pass-phrase cache files
// of the start-up (versions record, game configuration). Besides the sanitizers it checks that a
// record read from either form writes back to a text that reads as the same record.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "host/core/Log.hpp"
#include "player/Encryption.hpp"
#include "player/GameConsts.hpp"
#include "startup/sequence/GameSettingInitial.hpp"
#include "util/JsonSerializer.hpp"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  host::Log::SetLevel(host::LogLevel::Error);
  return 0;
}

namespace {

void CheckVersions(const GameVersionModel& versions) {
  const auto again = GameSettingInitial::ParseGameVersions(JsonSerializer::Serialize(versions));
  if (!again || !(*again == versions)) __builtin_trap();
  const std::string stored =
      Encryption::Encrypt(JsonSerializer::Serialize(versions), GameConsts::ConfigPassPhrase());
  const auto cached = GameSettingInitial::DecodeVersionsCache(stored);
  if (!cached || !(*cached == versions)) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  std::string error;
  if (const auto versions = GameSettingInitial::ParseGameVersions(bytes, &error)) {
    CheckVersions(*versions);
  } else if (error.empty()) {
    __builtin_trap();  // a refusal always says why
  }
  if (const auto cached = GameSettingInitial::DecodeVersionsCache(bytes)) CheckVersions(*cached);
  if (const auto config = GameSettingInitial::DecodeConfigCache(bytes)) {
    if (!GameConfigModel::FromJsonText(config->ToJsonText())) __builtin_trap();
  }
  // The same bytes as the plain text inside a cache file.
  const std::string sealed = Encryption::Encrypt(bytes, GameConsts::ConfigPassPhrase());
  (void)GameSettingInitial::DecodeVersionsCache(sealed);
  (void)GameSettingInitial::DecodeConfigCache(sealed);
  return 0;
}
