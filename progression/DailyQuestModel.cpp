// The day's quest set: creation from the table, reports, tiers and the day's end.
#include "progression/DailyQuestModel.hpp"

#include <algorithm>
#include <array>
#include <cctype>

#include "player/DateTimeTicks.hpp"
#include "startup/ConfigManager.hpp"

namespace {

// Builds one day's quests from the table and moves them through their tiers. The constructor picks
// the rows by day name; the names stand in dayOfWeek order, Sunday at 0, because DayName uses that
// number as an index. SetValueData passes an event to the matching quests, and each one that moves
// triggers ReloadStatus, which opens the next tier or finishes the day. currentLevelQuest is the
// open tier they all share.
constexpr std::array<std::string_view, 7> kDayNames = {"SUNDAY",   "MONDAY", "TUESDAY", "WEDNESDAY",
                                                       "THURSDAY", "FRIDAY", "SATURDAY"};

std::string Upper(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

}  // namespace

DailyQuestModel::DailyQuestModel(std::int64_t localTicks)
    : DailyQuestModel(localTicks, ConfigManager::Instance().configDailyQuest.get()) {}

DailyQuestModel::DailyQuestModel(std::int64_t localTicks, const ConfigDailyQuest* table)
    : day_of_week(DayName(localTicks)), time_start(localTicks) {
  if (table != nullptr) {
    for (const ConfigDailyQuest::RecordPtr& row : table->GetQuestsByDay(day_of_week)) {
      quest_data.emplace_back(row->id, currentLevelQuest, row->levelUnlock);
    }
  }
  // A day whose first tier is missing from the table would stay locked all day: open the
  // lowest tier it has instead.
  const bool anyOpen = std::any_of(quest_data.begin(), quest_data.end(), [](const auto& q) {
    return q.status == DailyQuestStatus::Running;
  });
  std::int32_t tier = 0;
  // With tiers 1 and 2 but no tier 0, nothing is running at first; NextLockedTier gives 1 and that
  // tier opens.
  if (!anyOpen && NextLockedTier(tier)) {
    currentLevelQuest = tier;
    for (QuestElementModel& quest : quest_data) quest.UnlockNextlevel(tier);
  }
}

std::string DailyQuestModel::DayName(std::int64_t localTicks) {
  if (localTicks < 0) return "MONDAY";
  const int day = DateTimeTicks::ToCivil(localTicks).dayOfWeek;
  if (day < 0 || day >= static_cast<int>(kDayNames.size())) return "MONDAY";
  return std::string(kDayNames[static_cast<std::size_t>(day)]);
}

bool DailyQuestModel::IsDayName(std::string_view name) {
  return std::find(kDayNames.begin(), kDayNames.end(), name) != kDayNames.end();
}

bool DailyQuestModel::SetValueData(DAILYQUEST_PARAM param, std::int32_t valueData) {
  return SetValueData(param, valueData, ConfigManager::Instance().configDailyQuest.get());
}

bool DailyQuestModel::SetValueData(DAILYQUEST_PARAM param, std::int32_t valueData,
                                   const ConfigDailyQuest* table) {
  if (status != DailyQuestStatus::Running || table == nullptr) return false;
  const std::string_view event = DailyQuestParamName(param);
  bool changed = false;
  for (QuestElementModel& quest : quest_data) {
    const ConfigDailyQuest::RecordPtr row = table->GetQuestItemById(quest.id);
    // Only the table's text is upper-cased, so the event names must already be upper case to
    // match.
    if (!row || Upper(row->paramEffect) != event) continue;
    if (quest.SetValueData(valueData, table)) {
      // Run after each quest, not after the loop, so a tier opened here is already open when later
      // quests in the list are offered the same event.
      ReloadStatus();
      changed = true;
    }
  }
  return changed;
}

void DailyQuestModel::ReloadStatus() {
  if (status != DailyQuestStatus::Running) return;
  UnLockNextLevel();
  const bool open = std::any_of(quest_data.begin(), quest_data.end(), [](const auto& q) {
    return q.status == DailyQuestStatus::Running || q.status == DailyQuestStatus::Lock;
  });
  if (!open) status = DailyQuestStatus::Finished;
}

// Also true when the open tier has no quests at all, which lets UnLockNextLevel move past it.
bool DailyQuestModel::IsCompletedCurrentLevel() const {
  return std::none_of(quest_data.begin(), quest_data.end(), [this](const auto& q) {
    return q.level == currentLevelQuest && q.status == DailyQuestStatus::Running;
  });
}

void DailyQuestModel::UnLockNextLevel() {
  if (!IsCompletedCurrentLevel()) return;
  // Tiers are numbered without gaps; should the table skip one, the next tier that has quests
  // opens, so the day cannot get stuck.
  std::int32_t tier = currentLevelQuest + 1;
  // With tier 0 done and tiers 2 and 3 locked, tier starts at 1 and becomes 2. When nothing is
  // locked it stays at 1, so currentLevelQuest ends up one past the last tier.
  NextLockedTier(tier);
  currentLevelQuest = tier;
  for (QuestElementModel& quest : quest_data) quest.UnlockNextlevel(currentLevelQuest);
}

bool DailyQuestModel::NextLockedTier(std::int32_t& tier) const {
  bool found = false;
  for (const QuestElementModel& quest : quest_data) {
    if (quest.status != DailyQuestStatus::Lock || quest.level <= currentLevelQuest) continue;
    // The first match overwrites whatever the caller passed in; after that only a lower tier does.
    // With no match the caller's value is left alone.
    if (!found || quest.level < tier) tier = quest.level;
    found = true;
  }
  return found;
}
