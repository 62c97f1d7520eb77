// Keeper of the day's quests: load or create the set, renew it on a new day, reports, claims
// and the writes of the quest file.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/core/Singleton.hpp"
#include "progression/DailyQuestModel.hpp"
#include "progression/Types.hpp"

// What a claim granted (nothing when claimed is false).
struct DailyQuestClaimResult {
  bool claimed = false;
  std::int32_t rubyReward = 0;
  std::int32_t expReward = 0;
  std::vector<std::int32_t> levelsReached;  // for the level-up pop-up, in order
};

// Main thread only.
class DailyQuestService : public host::Singleton<DailyQuestService> {
 public:
  // A quest file that could not be read back is kept under this name (then ".1", ".2", ...)
  // before a new set replaces it.
  static constexpr std::string_view kRejectedQuestName = "QuestService.bad";
  static constexpr int kMaxRejectedCopies = 100;
  static std::string RejectedQuestName(int index);
  // The file of a claim being paid (QuestClaimJournal).
  static constexpr std::string_view kClaimJournalName = "QuestClaim";

  DailyQuestService();

  // The same as GetDailyQuest; called once at start-up, after the player service.
  void Init();
  // The day's set: loaded or made on first use, renewed on a new day, written when it holds
  // unsaved changes.
  DailyQuestModel* GetDailyQuest();
  // Advances the open quests of that event; marks unsaved changes but does not write.
  void ReportDailyQuest(DAILYQUEST_PARAM param, std::int32_t valueData);
  // A finished quest of today's set becomes claimed and the set is written at once.
  bool OnClaim(std::int32_t questId);
  // The whole claim: posts OnClaimQuest, claims, pays the diamonds and the experience with
  // the diamonds of every level reached (posting UserLevelChanged when a level was reached).
  // All or nothing, and off the frame: the claim's journal, the profile with the rewards, the
  // quest file and the journal's removal go to the writer thread in that order.
  DailyQuestClaimResult ClaimQuest(std::int32_t questId);
  // The row's rewards for a quest of the set in memory (no day check); 0 otherwise.
  std::int32_t GetRubyReward(std::int32_t questId) const;
  std::int32_t GetExpReward(std::int32_t questId) const;
  DailyQuestStatus GetQuestStatus();
  // The first quest of the open tier, else the last quest; null for an empty set.
  QuestElementModel* GetCurrentQuest();
  // Writes when there are unsaved changes; ForceSave writes now (false when it could not).
  void Save();
  bool ForceSave();
  // Replaces the set and writes it.
  void SetNewData(DailyQuestModel quest);

  bool isNeedSave = false;

  // "Now" for the day's set: the device's local time in ticks unless a test sets its own.
  void SetClock(std::function<std::int64_t()> clock) { clock_ = std::move(clock); }

  // The quest file's text form, and the set read back from a file's bytes (null with the
  // reason when the bytes do not hold one).
  static std::string EncodeQuests(const DailyQuestModel& model);
  static std::unique_ptr<DailyQuestModel> DecodeQuests(std::string_view bytes, std::string* error);

 private:
  void LoadOrCreate();
  std::optional<std::string> KeepRejectedFile();
  bool WriteFile();
  // Finishes a claim that a stopped game left half done (see QuestClaimJournal).
  void RecoverClaim();
  // Same calendar day of the local clock.
  static bool SameDay(std::int64_t a, std::int64_t b);
  // `a` falls on a later calendar day than `b`.
  static bool LaterDay(std::int64_t a, std::int64_t b);
  bool warnedEarlierDay_ = false;

  std::unique_ptr<DailyQuestModel> dailyQuest;
  // The refused quest file is still the only copy on disk: it must not be written over.
  bool protectOriginal_ = false;
  std::optional<std::string> rejectedBytes_;
  std::function<std::int64_t()> clock_;
};
