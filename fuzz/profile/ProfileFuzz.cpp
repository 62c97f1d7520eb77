// Fuzz target: any bytes as a stored profile (plain or encrypted), as the decrypted profile
// text, and as the earlier version's save; a profile that loads must save and load the same.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include "host/core/Log.hpp"
#include "host/core/Platform.hpp"
#include "player/Encryption.hpp"
#include "player/FileUtilities.hpp"
#include "player/GameConsts.hpp"
#include "player/PlayerDataService.hpp"
#include "player/UserDataModel.hpp"
#include "startup/ConfigManager.hpp"

namespace {

void CheckRoundTrip(const PlayerDataModel& record) {
  const std::string first = FileUtilities::JSONSerializer::Serialize(record);
  std::string error;
  auto again = PlayerDataService::DecodeProfile(PlayerDataService::EncodeProfile(record), &error);
  if (!again) __builtin_trap();
  if (FileUtilities::JSONSerializer::Serialize(*again) != first) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  host::Log::SetLevel(host::LogLevel::Error);  // the expected warnings would drown the output
  // The record asks the platform for a device id, which lives in the config folder.
  static const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("tiles-profile-fuzz-" + std::to_string(getpid()));
  host::PlatformOverrides overrides;
  overrides.dataDir = folder;
  host::Platform::SetOverrides(overrides);
  auto catalogue = std::make_shared<ConfigSongData>();
  catalogue->AppendConfigFromData(
      "h\n1\tSong\tstore1\tAuthor\t1\t0\t0\t1\t1\tu\tu\t1\t0.3\t\t\t0\t0\tNEW\t0\n");
  ConfigManager::Instance().configSongData = catalogue;
  std::atexit([] { std::filesystem::remove_all(folder); });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  std::string error;

  // The stored file as it is (the encoded-text form, or plain JSON).
  if (auto record = PlayerDataService::DecodeProfile(bytes, &error)) CheckRoundTrip(*record);
  // The same bytes as the text inside a well-encrypted file.
  if (auto record = PlayerDataService::DecodeProfile(FileUtilities::EncodeData(bytes), &error)) {
    CheckRoundTrip(*record);
  }
  // The earlier version's save, both as cipher text and as its JSON.
  Encryption::TryDecrypt(bytes, GameConsts::GetOldEncryptionKey(), &error);
  FileUtilities::JSONSerializer::Deserialize<UserDataModel>(bytes, &error);
  return 0;
}
