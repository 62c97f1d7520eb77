// Challenge requests and their answers: stored bests, posted runs, counts, places, rewards.
#include "online/ChallengeService.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

#include "host/core/Log.hpp"
#include "host/core/Platform.hpp"
#include "host/core/Settings.hpp"
#include "online/ParseClient.hpp"
#include "player/PlayerDataService.hpp"

namespace {

// Runs the challenge requests through ParseClient and folds the answers into three score records,
// each kept as JSON text in the settings: own bests, world bests and posts still to be sent. For
// one run, GetTotalUser marks the mode as started online and PostScore uses that mark up; if the
// post then gets no answer from the server, the score is held. The next good answer to GetMyScore
// makes PostPending send what is held. Results come back through callbacks, which reread the
// stored records instead of trusting a copy taken before the call. CheckChallengeBestScore works
// on the settings alone, without a request.
ChallengeBestScore Stored(const char* key) {
  ChallengeBestScore score;
  const std::string text = host::Settings::GetString(key);
  if (text.empty()) return score;
  std::string error;
  if (!JsonSerializer::PopulateObject(text, score, &error)) {
    host::Log::Warning(std::string(key) + " cannot be read: " + error);
    // A fresh record is returned instead of `score`, so nothing a failed parse may have filled in
    // gets through.
    return ChallengeBestScore{};
  }
  return score;
}

// Each write is followed by a save, so callers never have to flush the settings themselves.
void Store(const char* key, const ChallengeBestScore& score) {
  host::Settings::SetString(key, JsonSerializer::Serialize(score));
  host::Settings::Save();
}

// A score as the server may send it: a whole number, or its decimal text.
std::optional<std::int32_t> ReadScore(const nlohmann::json& value) {
  std::int64_t n = 0;
  if (value.is_number_integer()) {
    // The library counts unsigned numbers as integers too. One beyond the 64-bit signed range
    // turns negative here and is then refused by the range check at the end.
    n = value.get<std::int64_t>();
  } else if (value.is_number_float()) {
    const double d = value.get<double>();
    // Out of range (or NaN) is refused before the cast, which would be undefined.
    if (!(d >= 0.0 && d <= static_cast<double>(std::numeric_limits<std::int32_t>::max()))) {
      return std::nullopt;
    }
    // 120.0 is taken as 120, while 120.5 is refused rather than rounded.
    if (d != std::floor(d)) return std::nullopt;
    n = static_cast<std::int64_t>(d);
  } else if (value.is_string()) {
    const std::string& text = value.get_ref<const std::string&>();
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
    // The whole text must be the number: "120" passes, while "120a", " 120" and empty text are
    // refused. A number too long for 64 bits is reported through `ec`.
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  } else {
    return std::nullopt;
  }
  // Needed for the integer and text forms, which have had no range check yet: 2147483647 passes,
  // 2147483648 and -1 do not.
  if (n < 0 || n > std::numeric_limits<std::int32_t>::max()) return std::nullopt;
  return static_cast<std::int32_t>(n);
}

// A missing key and a value that is not text both give empty text, so callers cannot tell the two
// apart.
std::string TextOf(const nlohmann::json& object, const char* key) {
  const auto it = object.find(key);
  return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

}  // namespace

const std::vector<std::string>& ChallengeService::Modes() {
  // Built once, on the first call, so the returned reference stays valid. These names serve as
  // request values, as keys of the answers and as names for SetScoreByName, which treats a name it
  // does not know as master; a spelling changed here must change there as well.
  static const std::vector<std::string> modes{"beginner", "skilled", "master"};
  return modes;
}

ChallengeBestScore ChallengeService::StoredMyScore() {
  return Stored(kMyScoreKey);
}

ChallengeBestScore ChallengeService::StoredWorldScore() {
  return Stored(kWorldScoreKey);
}

void ChallengeService::StoreMyScore(const ChallengeBestScore& score) {
  Store(kMyScoreKey, score);
}

bool ChallengeService::CheckChallengeBestScore(int mode, std::int32_t score) {
  // The record is read afresh on each call, so a best that GetMyScore merged in since the last run
  // is part of the comparison. The other two modes are written back as they were read.
  ChallengeBestScore best = StoredMyScore();
  if (!best.IsNewBestScore(mode, score)) return false;
  best.SetScoreByType(mode, score);
  StoreMyScore(best);
  return true;
}

std::string ChallengeService::ModeText(int mode) {
  switch (mode) {
    case 1:
      return "beginner";
    case 2:
      return "skilled";
    case 3:
      return "master";
    default:
      // "normal" is not one of Modes(). Used as a score name it would land on master, so a caller
      // should have a mode of 1 to 3 before using the text that way.
      return "normal";
  }
}

void ChallengeService::NoteRefusal(const CloudAnswer& answer) {
  // The flag is only ever set here; a later answer that succeeds does not clear it.
  if (!answer.ok && answer.code == kDeviceTakenCode) Instance().deviceTakenElsewhere = true;
}

nlohmann::json ChallengeService::Identity() {
  nlohmann::json params = DeviceParams();
  const PlayerDataModel* player = PlayerDataService::Instance().GetPlayerData();
  // The key is sent even without a player record, then with empty text. It is read for each
  // request, so a changed id shows up in the next one.
  params["facebook_id"] = player != nullptr ? player->facebook_id : std::string();
  return params;
}

nlohmann::json ChallengeService::DeviceParams() {
  nlohmann::json params;
  params["device_id"] = host::Platform::DeviceUniqueId();
  // The secret behind the id: the server gives the device to whoever can show it, so one who
  // learnt the id cannot hold this installation's scores.
  if (const std::string secret = host::Platform::DeviceSecret(); !secret.empty()) {
    // Without a secret the key is left out altogether instead of being sent empty.
    params["device_proof"] = secret;
  }
  return params;
}

// Merges an answer into `into`: a mode that is missing or unreadable keeps the score it had. With
// `firstOfList` false the answer looks like {"beginner": 120}; with true it looks like
// {"beginner": [{"score": 120}]} and only the first entry counts. True means that the answer was
// an object, not that any score changed.
bool ChallengeService::ApplyScores(const nlohmann::json& result, bool firstOfList,
                                   ChallengeBestScore& into) {
  if (!result.is_object()) return false;
  for (const std::string& mode : Modes()) {
    const auto it = result.find(mode);
    if (it == result.end()) continue;
    const nlohmann::json* value = &*it;
    if (firstOfList) {
      // The emptiness check has to come before front(), which is undefined on an empty array.
      if (!it->is_array() || it->empty() || !it->front().is_object()) continue;
      const auto score = it->front().find("score");
      if (score == it->front().end()) continue;
      // Both answer shapes meet here, so one ReadScore call below serves them. The pointer refers
      // into `result` and is valid as long as that is.
      value = &*score;
    }
    if (const auto score = ReadScore(*value)) {
      into.SetScoreByName(mode, *score);
    } else {
      // One bad score is logged and passed over; the remaining modes are still applied.
      host::Log::Warning("Challenge score of " + mode +
                         " is not a whole number: " + JsonSerializer::Dump(*value));
    }
  }
  return true;
}

void ChallengeService::GetMyScore(std::function<void(const ChallengeBestScore&, bool)> done) {
  nlohmann::json params = Identity();
  params["challengeTypes"] = Modes();
  ParseClient::Instance().CallFunction(
      "GetMyScore", std::move(params), [done = std::move(done)](const CloudAnswer& answer) {
        NoteRefusal(answer);
        // Read when the answer arrives, not when the request is made, so a best stored in the
        // meantime is not overwritten by an older copy.
        const ChallengeBestScore held = StoredMyScore();
        ChallengeBestScore score = held;
        // On a failed call or an answer that is not an object, `score` is still equal to `held`,
        // and `done` receives the stored bests.
        const bool ok = answer.ok && ApplyScores(answer.result, false, score);
        if (ok) {
          // The server may not know a best made offline (it takes only scores of runs it saw
          // start): the device keeps the higher of the two.
          for (const std::string& mode : Modes()) {
            // With 500 held, a server score of 320 leaves 500 and one of 800 gives 800.
            score.SetScoreByName(mode,
                                 std::max(score.GetScoreByName(mode), held.GetScoreByName(mode)));
          }
          Store(kMyScoreKey, score);
          Instance().PostPending();
        } else {
          host::Log::Error("GetMyScore error " + answer.error);
        }
        if (done) done(score, ok);
      });
}

void ChallengeService::GetWordBestScore(std::function<void(const ChallengeBestScore&, bool)> done) {
  nlohmann::json params;
  params["challengeTypes"] = Modes();
  ParseClient::Instance().CallFunction(
      "GetWordBestScore", std::move(params), [done = std::move(done)](const CloudAnswer& answer) {
        // Starting from the stored record keeps the old score of any mode the answer leaves out.
        // Unlike in GetMyScore, the server's value wins even when it is lower: 900 stored and 700
        // answered gives 700.
        ChallengeBestScore score = StoredWorldScore();
        const bool ok = answer.ok && ApplyScores(answer.result, true, score);
        if (ok) {
          Store(kWorldScoreKey, score);
        } else {
          host::Log::Error("GetWordBestScore " + answer.error);
        }
        if (done) done(score, ok);
      });
}

ChallengeBestScore ChallengeService::StoredPending() {
  return Stored(kPendingKey);
}

namespace {

// A failure without the server's own answer: the call never reached it (or its answer was lost).
bool Unreached(const CloudAnswer& answer) {
  return !answer.ok && answer.code == 0;
}

void HoldPending(const std::string& mode, std::int32_t score) {
  ChallengeBestScore pending = ChallengeService::StoredPending();
  // One score is held per mode, the highest: with 300 held, 250 changes nothing and 350 replaces
  // it. As 0 stands for nothing held, a score of 0 is never held.
  if (pending.GetScoreByName(mode) >= score) return;
  pending.SetScoreByName(mode, score);
  Store(ChallengeService::kPendingKey, pending);
  host::Log::Warning("AddScore: the server cannot be reached; the " + mode + " best of " +
                     std::to_string(score) + " is posted when it can");
}

// A held post is done once the server took a score at least as high, or answered it at all.
void DropPending(const std::string& mode, std::int32_t upTo) {
  ChallengeBestScore pending = ChallengeService::StoredPending();
  const std::int32_t held = pending.GetScoreByName(mode);
  // A higher score may have been held while this post was under way: when 300 is answered and 400
  // is held, 400 stays for a later post. With 300 held and 350 taken, the entry is cleared.
  if (held == 0 || held > upTo) return;
  pending.SetScoreByName(mode, 0);
  Store(ChallengeService::kPendingKey, pending);
}

}  // namespace

void ChallengeService::PostScore(const std::string& mode, std::int32_t score,
                                 std::function<void(bool)> done) {
  // The mark is taken away before the request goes out, so it counts for one post only. A second
  // post without a new answer from GetTotalUser has `started` false and is not held on failure.
  // The callback keeps its own copy, which a run started meanwhile cannot change.
  const bool started = startedOnline_.erase(mode) > 0;
  nlohmann::json params = Identity();
  params["score"] = score;
  const PlayerDataModel* player = PlayerDataService::Instance().GetPlayerData();
  params["fbUsername"] = player != nullptr ? player->facebook_name : std::string();
  params["challengeType"] = mode;
  ParseClient::Instance().CallFunction(
      "AddScore", std::move(params),
      [mode, score, started, done = std::move(done)](const CloudAnswer& answer) {
        NoteRefusal(answer);
        if (answer.ok) {
          DropPending(mode, score);
        } else {
          host::Log::Error("AddScore err " + answer.error);
          // A refusal by the server is final for this score. Only a post that got no answer, from
          // a run the server saw start, is kept for another try.
          if (started && Unreached(answer)) HoldPending(mode, score);
        }
        if (done) done(answer.ok);
      });
}

void ChallengeService::PostPending() {
  // The loop works on this one copy. The callbacks change the stored record, not the copy, so
  // dropping one mode does not disturb the others.
  const ChallengeBestScore pending = StoredPending();
  for (const std::string& mode : Modes()) {
    const std::int32_t score = pending.GetScoreByName(mode);
    // Modes with nothing held send no request, so a record of zeros makes this call do nothing.
    if (score <= 0) continue;
    nlohmann::json params = Identity();
    params["score"] = score;
    const PlayerDataModel* player = PlayerDataService::Instance().GetPlayerData();
    params["fbUsername"] = player != nullptr ? player->facebook_name : std::string();
    params["challengeType"] = mode;
    ParseClient::Instance().CallFunction(
        "AddScore", std::move(params), [mode, score](const CloudAnswer& answer) {
          NoteRefusal(answer);
          if (Unreached(answer)) return;  // held for the next time
          if (!answer.ok) host::Log::Error("AddScore err (a held best) " + answer.error);
          // Reached after success and refusal alike, so a refused score is not sent again and
          // again.
          DropPending(mode, score);
        });
  }
}

void ChallengeService::GetTotalUser(const std::string& mode,
                                    std::function<void(std::int64_t)> done) {
  nlohmann::json params;
  params["challengeType"] = mode;
  ParseClient::Instance().CallFunction(
      "GetTotalUser", std::move(params),
      [this, mode, done = std::move(done)](const CloudAnswer& answer) {
        // One optional covers both a failed call and an answer that is no valid count. In either
        // case the earlier count and marks stay as they were, and `done` is not called.
        std::optional<std::int32_t> count;
        if (answer.ok) count = ReadScore(answer.result);
        if (!count) {
          host::Log::Error("GetTotalUser er " +
                           (answer.ok ? JsonSerializer::Dump(answer.result) : answer.error));
          return;
        }
        currentTotalUser = *count;
        // PostScore looks for this mark to decide whether a lost post may be held. Marking a mode
        // twice has no further effect.
        startedOnline_.insert(mode);
        if (done) done(*count);
      });
}

void ChallengeService::SortGlobally(std::int32_t score, const std::string& mode,
                                    std::function<void(std::optional<double>)> done) {
  // The count is shared by all modes and belongs to the last one answered, so GetTotalUser for the
  // same mode should be answered before this call.
  if (currentTotalUser < 0) return;
  nlohmann::json params;
  params["score"] = score;
  // The field is 64 bits wide and public, so it is capped at 2147483647 before narrowing instead
  // of wrapping round.
  params["totalUser"] = static_cast<std::int32_t>(
      std::min<std::int64_t>(currentTotalUser, std::numeric_limits<std::int32_t>::max()));
  params["challengeType"] = mode;
  ParseClient::Instance().CallFunction(
      "SortGlobally", std::move(params), [done = std::move(done)](const CloudAnswer& answer) {
        std::optional<double> value;
        if (answer.ok && answer.result.is_number()) value = answer.result.get<double>();
        if (answer.ok && answer.result.is_string()) {
          const std::string& text = answer.result.get_ref<const std::string&>();
          double d = 0;
          const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), d);
          // Text counts only when all of it is a number: "12.5" gives 12.5, while "12.5%" leaves
          // `value` empty and `done` receives nothing.
          if (ec == std::errc() && end == text.data() + text.size()) value = d;
        }
        if (!value) host::Log::Warning("SortGlobally: " + answer.error);
        if (done) done(value);
      });
}

// Sends the caller's count as given and does not look at currentTotalUser, so it works before
// GetTotalUser has been answered.
void ChallengeService::SortGlobally(std::int32_t score, std::int32_t totalUser,
                                    const std::string& mode,
                                    std::function<void(const std::string&)> onSuccess,
                                    std::function<void(const std::string&)> onFailure) {
  nlohmann::json params;
  params["score"] = score;
  params["totalUser"] = totalUser;
  params["challengeType"] = mode;
  ParseClient::Instance().CallFunction(
      "SortGlobally", std::move(params),
      [onSuccess = std::move(onSuccess), onFailure = std::move(onFailure)](const CloudAnswer& a) {
        if (a.ok && (a.result.is_number() || a.result.is_string())) {
          // A text answer is taken out with get, because dumping a JSON string would put quotes
          // around it.
          const std::string text =
              a.result.is_string() ? a.result.get<std::string>() : JsonSerializer::Dump(a.result);
          if (onSuccess) onSuccess(text);
          // Leaving here makes sure that only one of the two callbacks runs.
          return;
        }
        const std::string why = a.ok ? "SortGlobally: the answer is not a number" : a.error;
        host::Log::Warning("SortGlobally: " + why);
        if (onFailure) onFailure(why);
      });
}

std::optional<ChallengeService::Leaders> ChallengeService::DecodeLeaders(
    const nlohmann::json& result, const std::string& mode) {
  if (!result.is_object()) return std::nullopt;
  Leaders leaders;
  leaders.leftDay = TextOf(result, "leftDay");
  const auto list = result.find(mode);
  // A missing list, a value of another type and an empty list all count as no leaderboard.
  if (list == result.end() || !list->is_array() || list->empty()) return std::nullopt;
  for (const nlohmann::json& entry : *list) {
    // Elements that are not objects are passed over and the rest keep the server's order: [null,
    // {...}] gives one row.
    if (!entry.is_object()) continue;
    UserCollectChallengeModel row;
    row.userName = TextOf(entry, "fbUsername");
    row.fbId = TextOf(entry, "facebook_id");
    row.linlAvatar = TextOf(entry, "fbAvatar");
    const auto score = entry.find("score");
    // A score that cannot be read becomes 0, and the player's row stays in the list.
    if (score != entry.end()) row.score = ReadScore(*score).value_or(0);
    leaders.entries.push_back(std::move(row));
  }
  // Catches a list without a single object, so a returned Leaders has at least one entry.
  if (leaders.entries.empty()) return std::nullopt;
  return leaders;
}

void ChallengeService::GetChallengeLeader(const std::string& mode,
                                          std::function<void(std::optional<Leaders>)> done) {
  nlohmann::json params;
  // The request takes a list of modes, so the single mode is wrapped in an array. The callback
  // keeps `mode` because the answer's list is stored under that name.
  params["challengeTypes"] = nlohmann::json::array({mode});
  ParseClient::Instance().CallFunction("GetChallengeLeader", std::move(params),
                                       [mode, done = std::move(done)](const CloudAnswer& answer) {
                                         if (!answer.ok) {
                                           host::Log::Error("AddScore error " + answer.error);
                                           if (done) done(std::nullopt);
                                           return;
                                         }
                                         if (done) done(DecodeLeaders(answer.result, mode));
                                       });
}

void ChallengeService::AckReward(const std::vector<std::string>& rewardIds,
                                 std::function<void(std::optional<int>)> done) {
  nlohmann::json params = DeviceParams();
  params["reward_ids"] = rewardIds;
  ParseClient::Instance().CallFunction(
      "AckReward", std::move(params), [done = std::move(done)](const CloudAnswer& answer) {
        std::optional<int> acked;
        if (answer.ok && answer.result.is_object()) {
          const auto n = answer.result.find("acked");
          if (n != answer.result.end() && n->is_number_integer()) acked = n->get<int>();
        }
        // This tests whether a count is present, not its value: an answer of 0 is a success and
        // reaches `done` as 0.
        if (!acked) {
          host::Log::Error("AckReward " + (answer.ok ? "answer without a count: " +
                                                           JsonSerializer::Dump(answer.result)
                                                     : answer.error));
        }
        if (done) done(acked);
      });
}

void ChallengeService::CheckReward(std::function<void(std::optional<std::string>)> done) {
  ParseClient::Instance().CallFunction("CheckReward", Identity(),
                                       [done = std::move(done)](const CloudAnswer& answer) {
                                         NoteRefusal(answer);
                                         if (!answer.ok) {
                                           host::Log::Error("CheckReward " + answer.error);
                                           if (done) done(std::nullopt);
                                           return;
                                         }
                                         // The whole answer is passed on undecoded. An empty list
                                         // still arrives as text, so nothing at all means that the
                                         // call failed.
                                         if (done) done(JsonSerializer::Dump(answer.result));
                                       });
}
