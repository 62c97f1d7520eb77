// Fuzz target: any bytes as a stored action log (plain or encoded) and as one line of the
// analytics file. A record that loads must save and load the same; a line that reads must
// write a line that reads back the same.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "analytics/LogActionService.hpp"
#include "host/analytics/AnalyticsEvent.hpp"
#include "host/core/Log.hpp"
#include "player/FileUtilities.hpp"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  host::Log::SetLevel(host::LogLevel::Error);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  std::string error;
  for (const std::string& form : {std::string(bytes), FileUtilities::EncodeData(bytes)}) {
    if (auto model = LogActionService::Decode(form, &error)) {
      const std::string first = FileUtilities::JSONSerializer::Serialize(*model);
      auto again = LogActionService::Decode(LogActionService::Encode(*model), &error);
      if (!again) __builtin_trap();
      if (FileUtilities::JSONSerializer::Serialize(*again) != first) __builtin_trap();
      (void)model->HasUpdateData();
      model->AddSongPlay("x");
      model->GetLogMaxStar()[1] = 2;
    }
  }
  host::AnalyticsEvent event;
  if (host::AnalyticsEvent::FromJsonLine(bytes, event, &error)) {
    const std::string line = event.ToJsonLine();
    host::AnalyticsEvent back;
    if (!host::AnalyticsEvent::FromJsonLine(line, back, &error)) __builtin_trap();
    if (back.ToJsonLine() != line) __builtin_trap();
  }
  return 0;
}
