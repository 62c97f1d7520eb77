// The weekly challenge reward: when the game asks for it (once per UTC day), which rewards a
// server answer holds, and what collecting one pays.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "progression/Types.hpp"

class WeeklyRewardSchedule {
 public:
  // Settings-store key of the UTC date of the last check.
  static constexpr std::string_view kCheckRewardKey = "CheckReward";
  // What the pop-up shows until it is given a reward.
  static constexpr std::int32_t kDefaultRewardRuby = 50;
  // Largest amount one reward may pay; an answer beyond it is refused as damaged.
  static constexpr std::int32_t kMaxRewardRuby = 1'000'000;

  // The UTC date of `utcTicks` as year/month/day without leading zeros ("2019/3/7").
  static std::string DateText(std::int64_t utcTicks);
  // Whether today's check is still to be made, without recording anything.
  static bool IsCheckDue(std::int64_t utcTicks);
  // When due: records today's date (and saves the settings store) before the caller asks the
  // server, so a failed request is not repeated that day. True when the caller should ask.
  static bool TakeCheck(std::int64_t utcTicks);

  // The rewards of a server answer: a JSON list of {"ruby", "challengeType"} elements. Elements
  // of other modes are skipped; damaged ones are skipped and named in `warnings`. An answer
  // that is not a list gives nothing and the reason in `error`.
  static std::vector<DataWeeklyReward> ParseRewards(std::string_view answer,
                                                    std::string* error = nullptr,
                                                    std::vector<std::string>* warnings = nullptr);

  // Pays the reward's diamonds to the player; the amount paid. A reward with an id is written
  // to the payment journal before the diamonds are saved.
  static std::int32_t Collect(const DataWeeklyReward& reward);

  // The data-folder file of payments the server has not acknowledged yet.
  static constexpr std::string_view kJournalName = "WeeklyRewardPaid";
  // After a server answer: the ids the journal holds as paid (the profile's earned total shows
  // the payment was saved), to be acknowledged again; entries whose payment never reached the
  // profile are dropped, so their reward is paid when offered. `offered` loses the rewards
  // already paid.
  static std::vector<std::string> SettlePaid(std::vector<DataWeeklyReward>& offered);
  // The server acknowledged these ids: they leave the journal.
  static void Acknowledged(const std::vector<std::string>& ids);
  static WeeklyRewardJournal LoadJournal();

 private:
  static void StoreJournal(const WeeklyRewardJournal& journal);
};
