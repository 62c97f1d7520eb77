// Weekly reward: the daily check date, the server answer's rewards and their payment.
#include "progression/WeeklyRewardSchedule.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>

#include "host/core/Log.hpp"
#include "host/core/Settings.hpp"
#include "player/DateTimeTicks.hpp"
#include "player/FileUtilities.hpp"
#include "player/FileWriteQueue.hpp"
#include "player/PlayerDataService.hpp"
#include "util/JsonSerializer.hpp"

namespace {

// The amount of an element: a whole number, as a JSON number or decimal text.
bool ReadRuby(const nlohmann::json& value, std::int64_t& out) {
  if (value.is_number_integer()) {
    out = value.get<std::int64_t>();
    return true;
  }
  if (value.is_number_unsigned()) {
    const std::uint64_t v = value.get<std::uint64_t>();
    if (v > static_cast<std::uint64_t>(INT64_MAX)) return false;
    out = static_cast<std::int64_t>(v);
    return true;
  }
  if (value.is_number_float()) {
    const double v = value.get<double>();
    // Only whole values pass: 50.0 is taken, 50.5 is refused. The bound lies below 2^53, up to
    // which a double holds every whole number exactly, so the cast loses nothing.
    if (!std::isfinite(v) || std::trunc(v) != v || std::fabs(v) > 9.0e15) return false;
    out = static_cast<std::int64_t>(v);
    return true;
  }
  if (value.is_string()) {
    std::string_view text = value.get_ref<const std::string&>();
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    // std::from_chars accepts a minus sign but no plus sign, so a leading plus is removed by hand.
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, out, 10);
    // The number must use up the whole text: "50" passes, "50x" does not. `out` may already have
    // been written when this fails, so callers must go by the returned flag.
    return !text.empty() && ec == std::errc() && ptr == end;
  }
  return false;
}

}  // namespace

std::string WeeklyRewardSchedule::DateText(std::int64_t utcTicks) {
  const DateTimeTicks::Civil date = DateTimeTicks::ToCivil(utcTicks < 0 ? 0 : utcTicks);
  return std::to_string(date.year) + "/" + std::to_string(date.month) + "/" +
         std::to_string(date.day);
}

bool WeeklyRewardSchedule::IsCheckDue(std::int64_t utcTicks) {
  // Compares for a different date, not a later one, so a clock moved back to another day makes the
  // check due again.
  return host::Settings::GetString(kCheckRewardKey) != DateText(utcTicks);
}

bool WeeklyRewardSchedule::TakeCheck(std::int64_t utcTicks) {
  if (!IsCheckDue(utcTicks)) return false;
  // The date is stored before the answer is known; a second call on the same UTC date then returns
  // false.
  host::Settings::SetString(kCheckRewardKey, DateText(utcTicks));
  host::Settings::Save();
  return true;
}

std::vector<DataWeeklyReward> WeeklyRewardSchedule::ParseRewards(
    std::string_view answer, std::string* error, std::vector<std::string>* warnings) {
  std::vector<DataWeeklyReward> rewards;
  std::string why;
  const std::optional<nlohmann::json> parsed = JsonSerializer::Parse(answer, &why);
  // Only an answer unusable as a whole sets `error`. Damage inside one element goes to `warnings`,
  // and the remaining elements are still read.
  if (!parsed || !parsed->is_array()) {
    if (error != nullptr) {
      *error = parsed ? std::string("the weekly reward answer is not a list")
                      : "the weekly reward answer is not JSON: " + why;
    }
    return rewards;
  }
  auto warn = [warnings](std::size_t index, const std::string& text) {
    if (warnings != nullptr) warnings->push_back("reward " + std::to_string(index) + ": " + text);
  };
  std::size_t index = 0;
  for (const nlohmann::json& element : *parsed) {
    // The position is taken and advanced before any `continue`, so warnings name the element's
    // place in the answer, counted from 0, even after skipped ones.
    const std::size_t at = index++;
    if (!element.is_object()) {
      warn(at, "not an object");
      continue;
    }
    const auto type = element.find("challengeType");
    if (type == element.end() || !type->is_string()) {
      warn(at, "no challengeType");
      continue;
    }
    WeeklyRewardType mode = WeeklyRewardType::beginner;
    const std::string& name = type->get_ref<const std::string&>();
    if (name == "beginner") {
      mode = WeeklyRewardType::beginner;
    } else if (name == "skilled") {
      mode = WeeklyRewardType::skilled;
    } else {
      // An unknown mode is passed over without a warning and before its amount is looked at.
      continue;  // only these two modes carry weekly rewards
    }
    const auto ruby = element.find("ruby");
    std::int64_t amount = 0;
    if (ruby == element.end() || !ReadRuby(*ruby, amount)) {
      warn(at, "the ruby amount is not a whole number");
      continue;
    }
    // A reward never takes diamonds away, and an absurd amount is a damaged answer.
    if (amount <= 0 || amount > kMaxRewardRuby) {
      warn(at, "the ruby amount " + std::to_string(amount) + " is out of range");
      continue;
    }
    std::string id;
    // A missing or non-text id does not cost the player the reward. It stays empty, and Collect
    // then pays without a journal entry.
    if (const auto rid = element.find("rewardId"); rid != element.end() && rid->is_string()) {
      id = rid->get<std::string>();
    }
    // The range check above keeps the amount between 1 and kMaxRewardRuby, so it fits 32 bits.
    rewards.emplace_back(mode, static_cast<std::int32_t>(amount), std::move(id));
  }
  return rewards;
}

WeeklyRewardJournal WeeklyRewardSchedule::LoadJournal() {
  WeeklyRewardJournal journal;
  // A write of it may still be queued: the newest asked for is the journal, without a wait.
  std::optional<std::string> bytes;
  FileWriteQueue::Newest queued;
  if (FileWriteQueue::InUse()) {
    queued = FileWriteQueue::Instance().NewestOf(FileUtilities::GetWritablePath(kJournalName));
  }
  // With nothing waiting, the file on disk is current. A waiting write supplies its own bytes. A
  // waiting removal leaves `bytes` unset, so the journal reads as empty even if the old file is
  // still there.
  if (!queued.waiting) {
    bytes = FileUtilities::LoadFile(kJournalName);
  } else if (!queued.removed) {
    bytes = std::move(queued.bytes);
  }
  if (!bytes) return journal;
  std::string why;
  if (!FileUtilities::JSONSerializer::PopulateObject(*bytes, journal, &why)) {
    host::Log::Warning("Weekly reward journal ignored: " + why);
    // Reading may have filled some entries before it failed; they are thrown away so that no
    // half-read journal is used.
    journal = {};
  }
  return journal;
}

void WeeklyRewardSchedule::StoreJournal(const WeeklyRewardJournal& journal) {
  const auto path = FileUtilities::GetWritablePath(kJournalName);
  FileWriteQueue& queue = FileWriteQueue::Instance();
  // An empty journal is kept as no file at all.
  if (journal.payments.empty()) {
    queue.SubmitRemove(path);
    return;
  }
  // The write happens later on the queue, so a failure reaches the log and not the caller.
  queue.Submit(path, FileUtilities::JSONSerializer::Serialize(journal),
               [](const std::string& error) {
                 host::Log::Error("The weekly reward journal could not be written: " + error);
               });
}

std::int32_t WeeklyRewardSchedule::Collect(const DataWeeklyReward& reward) {
  if (reward.rubyReward <= 0) return 0;
  auto& service = PlayerDataService::Instance();
  const PlayerDataModel* record = service.GetPlayerData();
  if (!reward.rewardId.empty() && record != nullptr) {
    // Queued before the profile's write, so the journal is on the disk first.
    WeeklyRewardJournal journal = LoadJournal();
    // The earned total must be read before AddRuby raises it. With a total of 500 and a reward of
    // 50, SettlePaid takes the entry as paid once the total is at least 550.
    journal.payments.push_back({reward.rewardId, reward.rubyReward, record->rubies_achive});
    StoreJournal(journal);
  }
  service.AddRuby(reward.rubyReward);
  return reward.rubyReward;
}

std::vector<std::string> WeeklyRewardSchedule::SettlePaid(std::vector<DataWeeklyReward>& offered) {
  WeeklyRewardJournal journal = LoadJournal();
  std::vector<std::string> paid;
  if (journal.payments.empty()) return paid;
  const PlayerDataModel* record = PlayerDataService::Instance().GetPlayerData();
  if (record == nullptr) return paid;  // settled at the next check, once the profile is there
  WeeklyRewardJournal kept;
  // Splits the journal by the total noted in Collect. The sum is made in 64 bits so that it cannot
  // overflow.
  for (const WeeklyRewardPayment& payment : journal.payments) {
    // The earned total only grows, so a saved payment shows in it.
    if (static_cast<std::int64_t>(record->rubies_achive) >=
        static_cast<std::int64_t>(payment.rubies_achive) + payment.ruby) {
      paid.push_back(payment.rewardId);
      // A paid entry stays in the journal until Acknowledged removes it, so its id is returned
      // again at each check if the acknowledgement got lost.
      kept.payments.push_back(payment);
    } else {
      host::Log::Warning("Weekly reward " + payment.rewardId +
                         " was not paid before the game stopped; it is paid when offered");
    }
  }
  // Entries can only be dropped here, so an equal count means nothing changed and no write is
  // needed.
  if (kept.payments.size() != journal.payments.size()) StoreJournal(kept);
  // Must run before the caller pays from `offered`, or a reward already paid would be paid again.
  // Rewards without an id cannot be matched and stay in the list.
  std::erase_if(offered, [&paid](const DataWeeklyReward& reward) {
    return !reward.rewardId.empty() &&
           std::find(paid.begin(), paid.end(), reward.rewardId) != paid.end();
  });
  return paid;
}

void WeeklyRewardSchedule::Acknowledged(const std::vector<std::string>& ids) {
  WeeklyRewardJournal journal = LoadJournal();
  const auto before = journal.payments.size();
  // Removes every entry with a listed id, duplicates included. Ids the journal does not hold are
  // ignored, and without a removal nothing is written.
  std::erase_if(journal.payments, [&ids](const WeeklyRewardPayment& payment) {
    return std::find(ids.begin(), ids.end(), payment.rewardId) != ids.end();
  });
  if (journal.payments.size() != before) StoreJournal(journal);
}
