// Shared helpers of the content pack tests: the pack folder, file reading, MP3 decoding and the
// build manifest.
#pragma once

#include <cstdint>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace packtest {

std::filesystem::path PackDir();
std::string ReadText(const std::filesystem::path& path);
std::vector<std::uint8_t> ReadBytes(const std::filesystem::path& path);
// The manifest build-content writes beside the pack (sample counts, segment time maps).
const nlohmann::json& Manifest();
// The manifest entry of one song, by store id.
const nlohmann::json* ManifestSong(const std::string& storeID);

struct DecodedAudio {
  long rate = 0;
  int channels = 0;
  std::vector<float> samples;  // mono (channels mixed)
  std::string error;
};
DecodedAudio DecodeMp3(const std::filesystem::path& path);

// A copy of the whole pack in `to` (made afresh), for tests that damage it.
void CopyPack(const std::filesystem::path& to);

// One run of the game executable: its exit code (-1 when killed or timed out) and everything it
// wrote to stdout and stderr.
struct GameRun {
  int exitCode = -1;
  bool timedOut = false;
  std::string output;
};
// Runs the `tiles` executable with `args` (offscreen, dummy audio, test mode), waiting at most
// `timeoutSeconds` before killing it.
GameRun RunGame(const std::vector<std::string>& args, double timeoutSeconds = 60.0);

// Onset times (seconds) that aubio's onset detector finds in mono audio; nothing when the
// detector is not installed.
std::optional<std::vector<double>> DetectOnsets(const DecodedAudio& audio);

}  // namespace packtest
