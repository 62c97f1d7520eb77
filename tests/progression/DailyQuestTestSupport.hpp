// Shared helpers of the quest tests: a quest table made from rows, and days by their date.
#pragma once

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "player/DateTimeTicks.hpp"
#include "startup/ConfigManager.hpp"

namespace quest_test {

struct Row {
  std::string day;
  std::int32_t id;
  std::string effect;
  std::int32_t target;
  std::string type;  // COMPARE, ADD, GREATER_OR_EQUAL or anything
  std::int32_t ruby;
  std::int32_t exp;
  std::int32_t tier;
  std::string show = "NUMBER";
};

// Makes the quest table of these rows the current one.
inline std::shared_ptr<ConfigDailyQuest> LoadQuests(const std::vector<Row>& rows) {
  std::string text =
      "dayGroup\tid\tdescription\tparamEffect\tparamValue\ttypeParam\ttypeShowUI\t"
      "rubyReward\texpReward\tlevelUnlock\n";
  for (const Row& r : rows) {
    text += r.day + "\t" + std::to_string(r.id) + "\t" + std::to_string(300 + r.id) + "\t" +
            r.effect + "\t" + std::to_string(r.target) + "\t" + r.type + "\t" + r.show + "\t" +
            std::to_string(r.ruby) + "\t" + std::to_string(r.exp) + "\t" + std::to_string(r.tier) +
            "\n";
  }
  auto table = std::make_shared<ConfigDailyQuest>();
  std::string error;
  if (!table->AppendConfigFromData(text, &error)) throw std::runtime_error(error);
  ConfigManager::Instance().configDailyQuest = table;
  return table;
}

// 2026-12-23 is a Wednesday.
inline std::int64_t Wednesday(int hour = 10) {
  return DateTimeTicks::FromCivil(2026, 12, 23, hour);
}
inline std::int64_t Thursday(int hour = 10) {
  return DateTimeTicks::FromCivil(2026, 12, 24, hour);
}

}  // namespace quest_test
