// Fuzz target: any bytes as the backend's "SortGlobally" answer shown in the players-globally
// line, as the stored best challenge scores and as a quest claim journal; none may crash, and
// what reads back must write back the same.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "host/core/Log.hpp"
#include "player/FileUtilities.hpp"
#include "progression/Types.hpp"
#include "results/ResultSceneController.hpp"
#include "results/Types.hpp"

namespace {

template <class T>
void RoundTrip(std::string_view bytes) {
  T record;
  if (!FileUtilities::JSONSerializer::PopulateObject(bytes, record)) return;
  const std::string text = FileUtilities::JSONSerializer::Serialize(record);
  T again;
  if (!FileUtilities::JSONSerializer::PopulateObject(text, again)) __builtin_trap();
  if (FileUtilities::JSONSerializer::Serialize(again) != text) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  host::Log::SetLevel(host::LogLevel::Error);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const std::string answer(bytes);
  const std::string shown =
      ResultSceneController::GloballyText("Better than -% of players", answer);
  // Either the answer as it came or the template around a number with two decimals.
  if (shown != answer && shown.rfind("Better than ", 0) != 0) __builtin_trap();
  (void)ResultSceneController::GloballyText(answer, "12.5");
  (void)ResultSceneController::ShortName(answer);
  RoundTrip<ChallengeBestScore>(bytes);
  RoundTrip<QuestClaimJournal>(bytes);
  return 0;
}
