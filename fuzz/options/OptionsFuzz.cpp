// Fuzz target: any argument list through the command-line parser (arguments split at NUL
// bytes). Besides the sanitizers it checks that what it accepts is within the options' limits.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/Options.hpp"
#include "song/Types.hpp"

namespace {

void Require(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::string> args = {"tiles"};
  std::string current;
  for (std::size_t i = 0; i < size; ++i) {
    if (data[i] == 0) {
      args.push_back(current);
      current.clear();
    } else {
      current.push_back(static_cast<char>(data[i]));
    }
  }
  args.push_back(current);
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);

  const Options options = ParseOptions(static_cast<int>(args.size()), argv.data());
  if (!options.error.empty()) return 0;
  Require(options.frames >= 0);
  Require(options.windowWidth >= kMinWindowSide && options.windowWidth <= kMaxWindowSide);
  Require(options.windowHeight >= kMinWindowSide && options.windowHeight <= kMaxWindowSide);
  if (!options.difficulty.empty()) Require(DifficultyFromName(options.difficulty).has_value());
  if (!options.screenshot.empty()) {
    Require(options.screenshot.size() > 4);
    Require(options.screenshot[options.screenshot.size() - 4] == '.');
  }
  // Without "--name=value" a value is never the next flag taken by mistake.
  if (std::string(reinterpret_cast<const char*>(data), size).find('=') == std::string::npos) {
    for (const std::string* value : {&options.dataDir, &options.play, &options.scene,
                                     &options.contentDir, &options.screenshot}) {
      Require(value->rfind("--", 0) != 0);
    }
  }
  return 0;
}
