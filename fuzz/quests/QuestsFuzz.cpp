// Fuzz target: any bytes as a stored quest file (plain or encrypted) and as the decrypted
// text; a set that loads must take reports and claims, and save and load the same. The same
// bytes as a weekly reward answer from the server.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "host/core/Log.hpp"
#include "player/FileUtilities.hpp"
#include "progression/DailyQuestService.hpp"
#include "progression/WeeklyRewardSchedule.hpp"
#include "startup/ConfigManager.hpp"

namespace {

void Exercise(DailyQuestModel& model) {
  const std::string first = FileUtilities::JSONSerializer::Serialize(model);
  std::string error;
  auto again = DailyQuestService::DecodeQuests(DailyQuestService::EncodeQuests(model), &error);
  if (!again) __builtin_trap();
  if (FileUtilities::JSONSerializer::Serialize(*again) != first) __builtin_trap();
  // Whatever the file held, reports and tiers must stay sane.
  for (int i = 0; i < 9; ++i) {
    model.SetValueData(static_cast<DAILYQUEST_PARAM>(i), 1000);
    model.SetValueData(static_cast<DAILYQUEST_PARAM>(i), -1000);
  }
  model.ReloadStatus();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  host::Log::SetLevel(host::LogLevel::Error);
  auto table = std::make_shared<ConfigDailyQuest>();
  table->AppendConfigFromData(
      "h\n"
      "WEDNESDAY\t1\t300\tSCORE\t700\tADD\tNUMBER\t10\t50\t0\n"
      "WEDNESDAY\t2\t301\tSTAR_SONG\t3\tCOMPARE\tONE\t20\t250\t0\n"
      "WEDNESDAY\t3\t302\tHIT_PERFECT\t100\tGREATER_OR_EQUAL\tNUMBER\t30\t40\t1\n"
      "MONDAY\t4\t303\theadphone\t1\tADD\tONE\t5\t5\t0\n");
  ConfigManager::Instance().configDailyQuest = table;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  std::string error;
  if (auto model = DailyQuestService::DecodeQuests(bytes, &error)) Exercise(*model);
  if (auto model = DailyQuestService::DecodeQuests(FileUtilities::EncodeData(bytes), &error)) {
    Exercise(*model);
  }
  std::vector<std::string> warnings;
  for (const DataWeeklyReward& reward :
       WeeklyRewardSchedule::ParseRewards(bytes, &error, &warnings)) {
    if (reward.rubyReward <= 0 || reward.rubyReward > WeeklyRewardSchedule::kMaxRewardRuby) {
      __builtin_trap();
    }
  }
  // The weekly reward payment journal, as a start reads it back.
  WeeklyRewardJournal journal;
  std::string why;
  if (FileUtilities::JSONSerializer::PopulateObject(bytes, journal, &why)) {
    for (const WeeklyRewardPayment& payment : journal.payments) (void)payment.rewardId.size();
  }
  return 0;
}
