// Fuzz target: any bytes as the settings file. The store never throws or crashes on them; a file
// it refuses is moved aside; what it loads it writes back so that it loads the same again.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "host/core/AtomicFile.hpp"
#include "host/core/Log.hpp"
#include "host/core/Platform.hpp"
#include "host/core/Settings.hpp"

namespace {
std::filesystem::path folder;
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  host::Log::SetLevel(host::LogLevel::Error);
  folder = std::filesystem::temp_directory_path() /
           ("tiles-settings-fuzz-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  host::PlatformOverrides overrides;
  overrides.dataDir = folder;
  overrides.configDir = folder;
  host::Platform::SetOverrides(overrides);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  std::error_code ec;
  std::filesystem::remove_all(folder, ec);
  std::filesystem::create_directories(folder, ec);
  if (!host::WriteFileAtomic(host::Settings::FilePath(), bytes).empty()) return 0;
  host::Settings::Unload();
  // Every typed read answers something for every key, whatever the file holds.
  for (const char* key : {"a", "", "CONTENT_URL", "PREF_CONFIG_QUEST_VERSION"}) {
    (void)host::Settings::GetInt(key, 7);
    (void)host::Settings::GetFloat(key, 0.5f);
    (void)host::Settings::GetString(key, "x");
    (void)host::Settings::HasKey(key);
  }
  host::Settings::SetString("written", std::string(bytes.substr(0, 64)));
  if (!host::Settings::Save()) __builtin_trap();
  const std::string saved = host::ReadWholeFile(host::Settings::FilePath()).value_or("");
  host::Settings::Unload();
  (void)host::Settings::GetInt("written");
  host::Settings::SetInt("again", 1);
  host::Settings::DeleteKey("again");
  if (!host::Settings::Save()) __builtin_trap();
  // A file the store wrote loads back whole: saving it again changes nothing.
  if (host::ReadWholeFile(host::Settings::FilePath()).value_or("") != saved) __builtin_trap();
  host::Settings::Unload();
  return 0;
}
