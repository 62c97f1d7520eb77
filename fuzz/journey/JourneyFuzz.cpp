// Fuzz target: any text through the journey script reader. Besides the sanitizers it checks
// that every step it accepts carries what its verb needs.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "app/JourneyScript.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto steps = JourneyScript::Parse(text);
  if (!steps) {
    if (steps.Error().empty()) std::abort();
    return 0;
  }
  for (const auto& step : steps.Value()) {
    if (step.line <= 0 || step.seconds < 0.0f || step.seconds > 3600.0f) std::abort();
    const bool needsArgument = step.verb != JourneyScript::Verb::Wait &&
                               step.verb != JourneyScript::Verb::Quit &&
                               step.verb != JourneyScript::Verb::CheckTexts &&
                               step.verb != JourneyScript::Verb::CheckLayout;
    if (needsArgument && step.argument.empty()) std::abort();
  }
  return 0;
}
