// Fuzz target: any text read as the game configuration record, written back and read again.
// Besides the sanitizers it checks that every number the game reads is finite and that the
// written record reads back to itself.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string_view>

#include "host/core/Log.hpp"
#include "startup/GameConfigModel.hpp"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  host::Log::SetLevel(host::LogLevel::Error);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::string error;
  const auto config = GameConfigModel::FromJsonText(text, &error);
  if (!config) {
    if (error.empty()) __builtin_trap();
    return 0;
  }
  for (float value :
       {config->AUDIO_DELAY_MIDI, config->AUDIO_DELAY_PLAY, config->TIME_MAXIMUM_SKIP_NOTE,
        config->TIME_SMOOTH_BEGIN, config->TIME_SMOOTH_END, config->TIME_DELAY_INTERRUPT,
        config->PERPECT_LOCATION, config->DISTANCE_PERFECT, config->DISTANCE_GOOD,
        config->overlapValue, config->NOTE_CENTER}) {
    if (!std::isfinite(value)) __builtin_trap();
  }
  if (config->valueContinue) {
    for (float value : *config->valueContinue) {
      if (!std::isfinite(value)) __builtin_trap();
    }
  }
  const auto back = GameConfigModel::FromJsonText(config->ToJsonText());
  if (!back) __builtin_trap();
  if (nlohmann::json(*back) != nlohmann::json(*config)) __builtin_trap();
  return 0;
}
