// The day's quests: the quest file, the day change, reports and claims.
#include "progression/DailyQuestService.hpp"

#include <filesystem>
#include <system_error>

#include "analytics/AnalyticsHelper.hpp"
#include "host/core/Log.hpp"
#include "player/ClockMark.hpp"
#include "player/DateTimeTicks.hpp"
#include "player/Encryption.hpp"
#include "player/FileUtilities.hpp"
#include "player/FileWriteQueue.hpp"
#include "player/GameConsts.hpp"
#include "player/PlayerDataService.hpp"
#include "progression/UserLevel.hpp"
#include "startup/ConfigManager.hpp"
#include "util/Message.hpp"
#include "util/MessageBus.hpp"

namespace {

// Loads, renews, advances and pays the day's quest set, and guards its file. Nearly every public
// call goes through GetDailyQuest, which loads on first use, swaps the set when a new day starts
// and writes whatever isNeedSave still owes. Writes pass from ForceSave to WriteFile, which
// refuses to replace a rejected file until that file has been kept aside. ClaimQuest leaves a
// journal before paying, and RecoverClaim reads it at the next load to tell a paid claim from an
// unpaid one.
constexpr const char* kNotSavedWhy =
    "today's quests are kept in memory and saved once the old file can be kept aside";

// False both when the table is not loaded and when it has no quests for that day, so GetDailyQuest
// does not rebuild an empty set over and over.
bool HasRowsFor(const std::string& day) {
  const std::shared_ptr<ConfigDailyQuest>& table = ConfigManager::Instance().configDailyQuest;
  return table && !table->GetQuestsByDay(day).empty();
}

ConfigDailyQuest::RecordPtr RowOf(std::int32_t questId) {
  const std::shared_ptr<ConfigDailyQuest>& table = ConfigManager::Instance().configDailyQuest;
  return table ? table->GetQuestItemById(questId) : nullptr;
}

}  // namespace

DailyQuestService::DailyQuestService() : clock_([] { return DateTimeTicks::LocalNow(); }) {}

void DailyQuestService::Init() {
  GetDailyQuest();
}

std::string DailyQuestService::EncodeQuests(const DailyQuestModel& model) {
  return FileUtilities::EncodeData(FileUtilities::JSONSerializer::Serialize(model));
}

std::unique_ptr<DailyQuestModel> DailyQuestService::DecodeQuests(std::string_view bytes,
                                                                 std::string* error) {
  // Undoes EncodeQuests in reverse order: the bytes are made valid UTF-8, decoded, and then parsed
  // as JSON.
  const std::string text = FileUtilities::DecodeData(Encryption::SanitizeUtf8(bytes));
  auto model = std::make_unique<DailyQuestModel>();
  std::string why;
  if (!FileUtilities::JSONSerializer::PopulateObject(text, *model, &why)) {
    if (error != nullptr) *error = why;
    return nullptr;
  }
  // A record without its day is not one this game wrote.
  if (!DailyQuestModel::IsDayName(model->day_of_week)) {
    if (error != nullptr) *error = "day_of_week \"" + model->day_of_week + "\" is not a day name";
    return nullptr;
  }
  return model;
}

bool DailyQuestService::SameDay(std::int64_t a, std::int64_t b) {
  // The whole date, so a set from the same day of an earlier year is not taken for today's.
  if (a < 0 || b < 0) return false;
  const DateTimeTicks::Civil x = DateTimeTicks::ToCivil(a);
  const DateTimeTicks::Civil y = DateTimeTicks::ToCivil(b);
  return x.year == y.year && x.month == y.month && x.day == y.day;
}

bool DailyQuestService::LaterDay(std::int64_t a, std::int64_t b) {
  // A negative tick count stands before every real date: a negative `a` is never later, and a
  // negative `b` is earlier than any valid `a`.
  if (a < 0 || b < 0) return a >= 0 && b < 0;
  // Whole days are compared, so 00:01 is later than 23:59 of the evening before, while 23:59 is
  // not later than 00:01 of the same date.
  return a / DateTimeTicks::kTicksPerDay > b / DateTimeTicks::kTicksPerDay;
}

DailyQuestModel* DailyQuestService::GetDailyQuest() {
  // LoadOrCreate leaves a set in place on every path, which is why the lines below use dailyQuest
  // without a null check.
  if (!dailyQuest) LoadOrCreate();
  const std::int64_t now = clock_();
  const std::int64_t mark = ClockMark::Get();
  // Only a date after the set's (and not before the latest date the game used) starts a new
  // set: a clock set back or a zone moved west keeps today's set, so no day is paid twice.
  const bool newDay = LaterDay(now, dailyQuest->time_start) && !LaterDay(mark, now);
  // Neither today's set nor a new day: with a set of the 10th and a mark on the 12th, a clock
  // reading the 11th lands here and the set stays. The flag keeps the warning from repeating on
  // every access.
  if (!SameDay(now, dailyQuest->time_start) && !newDay) {
    if (!warnedEarlierDay_) {
      host::Log::Warning("The clock reads a day before the quests' day; the day's quests stay");
      warnedEarlierDay_ = true;
    }
  }
  ClockMark::Raise(now);
  if (newDay) {
    dailyQuest = std::make_unique<DailyQuestModel>(now);
    isNeedSave = true;
  } else if (dailyQuest->quest_data.empty() && HasRowsFor(dailyQuest->day_of_week)) {
    // Made while the table was missing: nothing to lose, so today's quests start now.
    dailyQuest = std::make_unique<DailyQuestModel>(now);
    isNeedSave = true;
  }
  // Also picks up progress from ReportDailyQuest and earlier failed writes, since both leave the
  // flag set.
  if (isNeedSave) ForceSave();
  // The service keeps ownership. A later call that renews the set, or SetNewData, destroys this
  // object, so don't store the pointer.
  return dailyQuest.get();
}

void DailyQuestService::LoadOrCreate() {
  const std::string_view name = GameConsts::USER_DATA_DAILYQUEST;
  protectOriginal_ = false;
  rejectedBytes_.reset();
  std::optional<std::string> bytes = FileUtilities::LoadFile(name);
  if (bytes) {
    std::string error;
    dailyQuest = DecodeQuests(*bytes, &error);
    if (dailyQuest) {
      // Copied only after decoding succeeded, so the fallback below starts from bytes that were
      // once readable.
      FileUtilities::KeepGoodCopy(name, *bytes);
      RecoverClaim();
      return;
    }
    host::Log::Error("Super Bug DailyMission decode");
    // The bytes and the flag must be set before KeepRejectedFile runs: it hands over the bytes and
    // clears the flag when the original no longer needs guarding.
    rejectedBytes_ = std::move(*bytes);
    protectOriginal_ = true;
    const std::optional<std::string> kept = KeepRejectedFile();
    std::string previousError;
    if (const auto previous = FileUtilities::LoadGoodCopy(name)) {
      dailyQuest = DecodeQuests(*previous, &previousError);
      if (dailyQuest) {
        host::Log::Error("Quest file rejected, going on from its last good copy (" + error + "). " +
                         (kept ? "The old file is kept at " + *kept
                               : "The old file could not be kept, so it is not replaced: " +
                                     std::string(kNotSavedWhy)));
        // The set is back in memory but the file on disk is still the rejected one, so a write is
        // owed.
        isNeedSave = true;
        RecoverClaim();
        return;
      }
    }
    host::Log::Error("Quest file rejected (" + error + "); starting today's quests afresh. " +
                     (kept ? "The old file is kept at " + *kept
                           : "The old file could not be kept, so it is not replaced: " +
                                 std::string(kNotSavedWhy)));
  } else if (FileUtilities::IsFileExist(name)) {
    // There but unreadable: move it aside rather than write over it.
    host::Log::Error("Super Bug DailyMission decode");
    // No bytes could be read here, so rejectedBytes_ stays empty and the copy has to be made from
    // the file itself.
    protectOriginal_ = true;
    const std::optional<std::string> kept = KeepRejectedFile();
    host::Log::Error("Quest file " + FileUtilities::GetWritablePath(name).string() +
                     " cannot be read; " +
                     (kept ? "moved aside to " + *kept
                           : "it could not be moved aside either, so it is not replaced: " +
                                 std::string(kNotSavedWhy)));
  }
  if (!ConfigManager::Instance().configDailyQuest) {
    host::Log::Warning("No quest table: today's quests start once it is loaded");
  }
  // Reached with no file, an unreadable one, or a rejected one without a usable good copy.
  dailyQuest = std::make_unique<DailyQuestModel>(clock_());
  isNeedSave = true;
}

std::string DailyQuestService::RejectedQuestName(int index) {
  return FileUtilities::RejectedCopyName(kRejectedQuestName, index);
}

std::optional<std::string> DailyQuestService::KeepRejectedFile() {
  const FileUtilities::KeptCopy kept = FileUtilities::KeepRejectedCopy(
      GameConsts::USER_DATA_DAILYQUEST, kRejectedQuestName, rejectedBytes_, kMaxRejectedCopies);
  // The two results are handled apart: originalSafe lifts the ban on overwriting, keptAt frees the
  // bytes. If neither is set, both stay for the next attempt in WriteFile.
  if (kept.originalSafe) protectOriginal_ = false;
  if (kept.keptAt) rejectedBytes_.reset();
  return kept.keptAt;
}

bool DailyQuestService::WriteFile() {
  if (protectOriginal_) {
    const std::optional<std::string> kept = KeepRejectedFile();
    // Checked again because KeepRejectedFile may just have cleared it. Returning false makes
    // ForceSave set isNeedSave again, so the next access retries.
    if (protectOriginal_) {
      host::Log::Error(std::string("The quests are not saved: ") + kNotSavedWhy);
      return false;
    }
    if (kept) host::Log::Warning("The old quest file is now kept at " + *kept);
  }
  // On this path true means the write was queued, not that it reached the disk. A later failure
  // comes back through the callback, which marks the set unsaved again.
  if (FileWriteQueue::InUse()) {
    // Behind the profile writes already queued, never before them.
    FileWriteQueue::Instance().Submit(
        FileUtilities::GetWritablePath(GameConsts::USER_DATA_DAILYQUEST), EncodeQuests(*dailyQuest),
        [](const std::string& error) {
          host::Log::Error("The quests could not be saved (" + error +
                           "); they are saved again with the next change");
          // The callback can run after the service is gone, and asking for the instance without
          // this check could create a new one.
          if (DailyQuestService::HasInstance()) DailyQuestService::Instance().isNeedSave = true;
        });
    return true;
  }
  return FileUtilities::SaveFile(EncodeQuests(*dailyQuest), GameConsts::USER_DATA_DAILYQUEST)
      .has_value();
}

void DailyQuestService::RecoverClaim() {
  const std::string_view name = kClaimJournalName;
  std::optional<std::string> bytes = FileUtilities::LoadFile(name);
  if (!bytes) return;
  PlayerDataModel* record = PlayerDataService::Instance().GetPlayerData();
  if (record == nullptr) return;  // looked at again once the profile is there
  QuestClaimJournal journal;
  std::string why;
  if (FileUtilities::JSONSerializer::PopulateObject(*bytes, journal, &why) && dailyQuest &&
      journal.time_start == dailyQuest->time_start) {
    // The journal holds the values from before payment. If it says 50 rubies and the record has
    // 60, the profile with the rewards was saved; if all three values match, it was not.
    const bool paid = record->rubies_achive != journal.rubies_achive ||
                      record->level != journal.level ||
                      record->exp_next_level != journal.exp_next_level;
    for (QuestElementModel& quest : dailyQuest->quest_data) {
      // A quest already marked claimed is skipped: the quest file got written, and just the
      // journal's removal was missed.
      if (quest.id != journal.questId || quest.status != DailyQuestStatus::Finished) continue;
      if (paid) {
        quest.status = DailyQuestStatus::Claimed;
        isNeedSave = true;
        host::Log::Warning("Quest " + std::to_string(quest.id) +
                           " was paid before the game stopped; it is marked claimed now");
      } else {
        host::Log::Warning("Quest " + std::to_string(quest.id) +
                           " was not paid before the game stopped; it can be claimed again");
      }
    }
  } else if (!why.empty()) {
    host::Log::Warning("Quest claim journal ignored: " + why);
  }
  // The quest file is written before the journal goes.
  if (isNeedSave && !ForceSave()) return;
  // With the queue in use the removal lines up behind the quest write submitted just above, so a
  // stop in between still finds the journal.
  if (FileWriteQueue::InUse()) {
    FileWriteQueue::Instance().SubmitRemove(FileUtilities::GetWritablePath(name));
  } else {
    FileUtilities::DeleteFile(name);
  }
}

void DailyQuestService::ReportDailyQuest(DAILYQUEST_PARAM param, std::int32_t valueData) {
  DailyQuestModel* model = GetDailyQuest();
  if (model->SetValueData(param, valueData)) isNeedSave = true;
}

// Changes the status and saves but pays nothing; ClaimQuest is the path that grants rewards.
bool DailyQuestService::OnClaim(std::int32_t questId) {
  DailyQuestModel* model = GetDailyQuest();
  for (QuestElementModel& quest : model->quest_data) {
    if (quest.id != questId) continue;
    if (quest.status != DailyQuestStatus::Finished) return false;
    quest.status = DailyQuestStatus::Claimed;
    isNeedSave = true;
    ForceSave();
    return true;
  }
  return false;
}

DailyQuestClaimResult DailyQuestService::ClaimQuest(std::int32_t questId) {
  MessageBus::Annouce(Message(MessageBusType::OnClaimQuest));
  DailyQuestClaimResult result;
  PlayerDataService& player = PlayerDataService::Instance();
  // Without a player record the rewards would go nowhere: the quest stays claimable.
  PlayerDataModel* record = player.GetPlayerData();
  if (record == nullptr) {
    host::Log::Error("Quest " + std::to_string(questId) + " not claimed: no player record yet");
    return result;
  }
  // May renew the set first, so a claim made just after midnight is checked against the new day's
  // quests.
  DailyQuestModel* model = GetDailyQuest();
  QuestElementModel* quest = nullptr;
  for (QuestElementModel& q : model->quest_data) {
    if (q.id == questId) quest = &q;
  }
  // A second claim of the same quest ends here, because its status is Claimed by then.
  if (quest == nullptr || quest->status != DailyQuestStatus::Finished) return result;

  FileWriteQueue& queue = FileWriteQueue::Instance();
  QuestClaimJournal journal;
  journal.questId = questId;
  journal.time_start = model->time_start;
  // Taken before AddRuby and AddExperience; values read after them would make RecoverClaim see a
  // paid claim as unpaid.
  journal.rubies_achive = record->rubies_achive;
  journal.level = record->level;
  journal.exp_next_level = record->exp_next_level;
  queue.Submit(FileUtilities::GetWritablePath(kClaimJournalName),
               FileUtilities::JSONSerializer::Serialize(journal), [](const std::string& error) {
                 host::Log::Error("The quest claim journal could not be written: " + error);
               });

  result.claimed = true;
  // Without a table row nothing is logged and both rewards below come out as 0, yet the quest
  // still becomes claimed.
  if (const ConfigDailyQuest::RecordPtr row = RowOf(questId)) {
    AnalyticsHelper::Instance()->LogQuest(row->description);
  }
  result.rubyReward = GetRubyReward(questId);
  result.expReward = GetExpReward(questId);
  {
    // One profile write with the diamonds and the experience (and every level's diamonds).
    PlayerDataService::OffFrameSave hold;
    player.AddRuby(result.rubyReward);
    result.levelsReached = UserLevel::AddExperience(result.expReward);
  }
  // Set after the profile block has closed, so the quest file follows the rewards. The other way
  // round, a stop in between could leave the quest claimed and unpaid.
  quest->status = DailyQuestStatus::Claimed;
  isNeedSave = true;
  ForceSave();
  queue.SubmitRemove(FileUtilities::GetWritablePath(kClaimJournalName));
  if (!result.levelsReached.empty()) {
    MessageBus::Annouce(Message(MessageBusType::UserLevelChanged));
  }
  return result;
}

std::int32_t DailyQuestService::GetRubyReward(std::int32_t questId) const {
  if (!dailyQuest) return 0;
  for (const QuestElementModel& quest : dailyQuest->quest_data) {
    if (quest.id != questId) continue;
    const ConfigDailyQuest::RecordPtr row = RowOf(questId);
    return row ? row->rubyReward : 0;
  }
  return 0;
}

std::int32_t DailyQuestService::GetExpReward(std::int32_t questId) const {
  if (!dailyQuest) return 0;
  for (const QuestElementModel& quest : dailyQuest->quest_data) {
    if (quest.id != questId) continue;
    const ConfigDailyQuest::RecordPtr row = RowOf(questId);
    return row ? row->expReward : 0;
  }
  return 0;
}

DailyQuestStatus DailyQuestService::GetQuestStatus() {
  return GetDailyQuest()->status;
}

QuestElementModel* DailyQuestService::GetCurrentQuest() {
  DailyQuestModel* model = GetDailyQuest();
  for (QuestElementModel& quest : model->quest_data) {
    if (quest.level == model->currentLevelQuest) return &quest;
  }
  // Quests are in ascending tier order, so the last one belongs to the highest tier.
  return model->quest_data.empty() ? nullptr : &model->quest_data.back();
}

void DailyQuestService::Save() {
  if (isNeedSave) ForceSave();
}

bool DailyQuestService::ForceSave() {
  if (!dailyQuest) return false;
  // Cleared before writing, because a queued write that fails sets it again from its callback and
  // clearing afterwards could wipe that out.
  isNeedSave = false;
  if (WriteFile()) return true;
  // Still owed to the file; the next access tries again.
  isNeedSave = true;
  return false;
}

void DailyQuestService::SetNewData(DailyQuestModel quest) {
  dailyQuest = std::make_unique<DailyQuestModel>(std::move(quest));
  isNeedSave = true;
  ForceSave();
}
