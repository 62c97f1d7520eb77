// The friends-ranking store, the global ranking with its stored fallback, and the friends.
#include "online/LevelRankingService.hpp"

#include <algorithm>

#include "host/core/Log.hpp"
#include "host/core/Settings.hpp"
#include "online/GlobalService.hpp"
#include "online/ParseClient.hpp"
#include "player/DateTimeTicks.hpp"
#include "player/GenericSaveLoad.hpp"
#include "player/PlayerDataService.hpp"
#include "util/DoOnMainThread.hpp"
#include "util/MessageBus.hpp"

namespace {

// Crowns outweigh stars and stars break ties: 3 crowns and 25 stars give 30025, below the 40000 of
// 4 crowns and none. That order holds while a star total stays under 10000. The crown count is
// widened before the multiplication, so the product is computed in 64 bits.
std::int64_t RankingValue(const PlayerDataModel& player) {
  return static_cast<std::int64_t>(player.GetTotalCrown()) * 10000 + player.GetTotalStar();
}

}  // namespace

// Sets the flag last, once the store is built. From then on AddorUpdateMeScore accepts scores and
// GetDescFriendList includes the player.
void LevelRankingService::Initial() {
  DoOnMainThread::Ensure();
  OnLoadLocal();
  isInitial = true;
}

// The order matters: LoadPlayerMe comes first because the ranking refresh inside
// LoadLocalFromCache looks for the player's id, and LoadLocalFromCache leaves infoAllSong filled,
// which the dereference in the last step relies on.
void LevelRankingService::OnLoadLocal() {
  host::Log::Info("Call Local Rank");
  LoadPlayerMe();
  LoadLocalFromCache();
  UpdateNewRankingData(infoAllSong->GetAllFriendByList());
}

// Without a player record, playerMe keeps whatever it held before, possibly nothing. Otherwise the
// entry is refreshed in place.
void LevelRankingService::LoadPlayerMe() {
  const PlayerDataModel* player = PlayerDataService::Instance().GetPlayerData();
  if (player == nullptr) return;
  if (!playerMe) playerMe.emplace();
  playerMe->id = player->facebook_id;
  playerMe->name = player->facebook_name;
  playerMe->level = player->level;
  playerMe->oneSignalToken = player->one_signal;
  RefreshPlayerMeTotals();
  // Cleared before the copy, so a song that is no longer in the player record does not linger in
  // the entry.
  playerMe->rank.clear();
  for (const auto& [id, song] : player->song_data) playerMe->rank[id] = song;
}

// The totals come from the player record, not from the ranking store, so a new result counts here
// only once the record holds it.
void LevelRankingService::RefreshPlayerMeTotals() {
  const PlayerDataModel* player = PlayerDataService::Instance().GetPlayerData();
  if (player == nullptr || !playerMe) return;
  playerMe->totalCrown = player->GetTotalCrown();
  playerMe->totalStar = player->GetTotalStar();
  playerMe->totalRanking = RankingValue(*player);
}

// On return infoAllSong holds a value in each case: the stored rankings, or an empty store when
// the file is absent or does not parse.
void LevelRankingService::LoadLocalFromCache() {
  infoAllSong.emplace();
  const std::optional<std::string> text = GenericSaveLoad::LoadTextFromFile(kCacheFile);
  if (!text) {
    host::Log::Warning("Khong co du lieu local phan ranking level");
  } else {
    std::string error;
    if (!JsonSerializer::PopulateObject(*text, *infoAllSong, &error)) {
      host::Log::Warning("parse json failed: " + error);
      // A failed parse may already have filled some members, so the store is replaced as a whole.
      infoAllSong.emplace();
    }
  }
  RefreshRankingData();
}

// Merges into the existing lists and removes nobody. To drop earlier players, the store must be
// replaced first, as QueryLevelRankFriendsInParse does.
void LevelRankingService::UpdateNewRankingData(const std::vector<OnePlayerRankingData>& friends) {
  if (!infoAllSong) infoAllSong.emplace();
  auto add = [this](const OnePlayerRankingData& who) {
    for (const auto& [songId, song] : who.rank) {
      // The lookup creates the song's list on first use with songId 0, so the id is written right
      // after.
      InfoInASong& info = infoAllSong->dicSong[songId];
      info.songId = songId;
      info.AddOrUpdatePlayer(InfoPlayerInSong(who.id, who.name, song.crown, song.star, song.score));
    }
  };
  // The player goes in before the friends. Entries are matched by id, so a friend with the
  // player's id would replace the player's entry.
  if (playerMe) add(*playerMe);
  for (const OnePlayerRankingData& f : friends) add(f);
  infoAllSong->lastUpdate = DateTimeTicks::LocalNow();
  // Adding leaves the lists unsorted and the places out of date, so the refresh has to follow the
  // last addition.
  RefreshRankingData();
}

void LevelRankingService::RefreshRankingData() {
  if (!infoAllSong) return;
  const std::string meId = playerMe ? playerMe->id : std::string();
  for (auto& [id, song] : infoAllSong->dicSong) song.Refresh(meId);
}

// Stamps the time before saving and announces after it, so listeners run once SaveToLocal has
// returned. With no store yet, an empty one is created and saved.
void LevelRankingService::FinishParseUpdate() {
  if (!infoAllSong) infoAllSong.emplace();
  infoAllSong->lastUpdate = DateTimeTicks::LocalNow();
  SaveToLocal();
  MessageBus::Annouce(Message(MessageBusType::FinishSyncLevelRanking));
}

// With no store nothing is written, so an existing cache file is left as it is.
void LevelRankingService::SaveToLocal() {
  if (!infoAllSong) return;
  GenericSaveLoad::SaveTextToFile(JsonSerializer::Serialize(*infoAllSong), kCacheFile);
}

std::int32_t LevelRankingService::GetRankMeBySong(std::int32_t songId) const {
  if (!infoAllSong) return -1;
  // Uses find, not the index operator, so asking about an unknown song adds no empty list to the
  // store.
  const auto it = infoAllSong->dicSong.find(songId);
  return it == infoAllSong->dicSong.end() ? -1 : it->second.rankMe;
}

// A smaller place is better. Moving from place 4 to 2 returns the entry at index 3; a first
// placing at 0 (old place -1) returns index 1. An unchanged or worse place, or the last place in
// the list, returns nothing.
std::optional<InfoPlayerInSong> LevelRankingService::GetYouBeatPlayerBySong(
    std::int32_t songId) const {
  if (!infoAllSong) return std::nullopt;
  const auto it = infoAllSong->dicSong.find(songId);
  if (it == infoAllSong->dicSong.end()) return std::nullopt;
  const InfoInASong& song = it->second;
  const bool improved = song.rankMe >= 0 && (song.rankMe < song.rankMeOld || song.rankMeOld < 0);
  if (!improved) return std::nullopt;
  // The check above has ruled out a place of -1, so the conversion to an unsigned index cannot
  // wrap.
  const auto below = static_cast<std::size_t>(song.rankMe) + 1;
  if (below >= song.listPlayer.size()) return std::nullopt;
  return song.listPlayer[below];
}

// Changes the store in memory only; it reaches the cache file with the next SaveToLocal or
// FinishParseUpdate. Each missing prerequisite drops the score with its own warning.
void LevelRankingService::AddorUpdateMeScore(std::int32_t songId, std::int32_t crown,
                                             std::int32_t star, std::int32_t score) {
  if (!isInitial) {
    host::Log::Warning("Level Ranking System is not initial");
    return;
  }
  if (!infoAllSong) {
    host::Log::Warning("Level Ranking System is not initial song data");
    return;
  }
  if (!playerMe) {
    host::Log::Warning("Level Ranking System is not initial playerMe");
    return;
  }
  // A song without a list gets one here, so the player's first result on it has somewhere to go.
  InfoInASong& song = infoAllSong->dicSong[songId];
  song.songId = songId;
  const bool changed =
      song.AddorUpdateMeScore(InfoPlayerInSong(playerMe->id, playerMe->name, crown, star, score));
  if (changed) RefreshPlayerMeTotals();
}

// Looks only at the player record: a non-empty facebook_id counts as logged in, and no request is
// made.
bool LevelRankingService::IsFacebookLogin() const {
  const PlayerDataModel* player = PlayerDataService::Instance().GetPlayerData();
  return player != nullptr && !player->facebook_id.empty();
}

// The pointer given to the callback refers to globalRankingData itself, whose content the next
// answer replaces, so a caller that needs the data longer must copy it.
void LevelRankingService::GetGlobalRankingData(bool isUpdateNew, int limit, int skipIndex,
                                               GlobalCallback callback) {
  // The held answer is returned whatever limit and skipIndex say; another page needs isUpdateNew
  // set.
  if (globalRankingData && !isUpdateNew) {
    if (callback) callback(&*globalRankingData);
    return;
  }
  nlohmann::json params;
  params["skip_index"] = skipIndex;
  params["limit"] = limit;
  const PlayerDataModel* player = PlayerDataService::Instance().GetPlayerData();
  params["user_id"] = player != nullptr ? player->facebook_id : std::string();
  params["total_ranking"] = player != nullptr ? RankingValue(*player) : 0;
  // The per-song bests the friends' per-song rankings are built from; the server holds each to
  // what its song can give.
  nlohmann::json rank = nlohmann::json::object();
  if (player != nullptr) {
    for (const auto& [id, song] : player->song_data) {
      // JSON object names are texts, so the song id becomes the key as text and is repeated as a
      // number inside: song 12 is stored under "12" with id 12.
      rank[std::to_string(id)] = {{"id", id},
                                  {"star", song.star},
                                  {"crown", song.crown},
                                  {"score", song.score},
                                  {"isFavourite", song.isFavourite}};
    }
  }
  params["rank"] = std::move(rank);
  ParseClient::Instance().CallFunction(
      "GetGlobalRanking", std::move(params),
      [this, callback = std::move(callback)](const CloudAnswer& answer) {
        if (!answer.ok) {
          host::Log::Error("GetGlobalRankingData: Result PARSE failted " + answer.error);
          host::Log::Warning("Lay du lieu cache");
          FallBack(callback);
          return;
        }
        GlobalRankingData data;
        std::string error;
        // Decoded into a local first, so an answer that does not decode leaves both the held and
        // the stored ranking as they were. That case reports null and does not go through
        // FallBack.
        if (!JsonSerializer::FromJson(answer.result, data, &error)) {
          host::Log::Error("GetGlobalRankingData: the answer does not decode: " + error);
          if (callback) callback(nullptr);
          return;
        }
        host::Settings::SetString(kGlobalRankingKey, JsonSerializer::Serialize(data));
        host::Settings::Save();
        GlobalService::Instance()->SaveCurrentTimeServer(data.server_time);
        // The move empties data, so serialising it and reading server_time have to come before
        // this line.
        globalRankingData = std::move(data);
        if (callback) callback(&*globalRankingData);
      });
}

// A readable stored answer also becomes globalRankingData, so later calls without isUpdateNew get
// it at once and send nothing. When there is none, the held data stays and the callback gets null.
void LevelRankingService::FallBack(const GlobalCallback& callback) {
  const std::string stored = host::Settings::GetString(kGlobalRankingKey);
  if (!stored.empty()) {
    if (auto data = JsonSerializer::Deserialize<GlobalRankingData>(stored)) {
      globalRankingData = std::move(*data);
      if (callback) callback(&*globalRankingData);
      return;
    }
    host::Log::Warning("GlobalRankingData cannot be read; no stored ranking");
  }
  if (callback) callback(nullptr);
}

void LevelRankingService::QueryLevelRankFriendsInParse(std::vector<std::string> friendsId,
                                                       std::function<void(bool)> onComplete) {
  for (const std::string& id : listFriendTester) {
    // The search runs over the growing list, so a tester id is added at most once: friends a, b
    // with testers b, c, c give a, b, c.
    if (std::find(friendsId.begin(), friendsId.end(), id) == friendsId.end()) {
      friendsId.push_back(id);
    }
  }
  nlohmann::json params;
  params["friends_id"] = friendsId;
  ParseClient::Instance().CallFunction(
      "QueryLevelRankFriendsInParse", std::move(params),
      [this, onComplete = std::move(onComplete)](const CloudAnswer& answer) {
        if (!answer.ok) {
          host::Log::Error("GetGlobalRankingData: Result PARSE failted " + answer.error);
          if (onComplete) onComplete(false);
          return;
        }
        CloudFriendDataResult result;
        std::string error;
        if (!JsonSerializer::FromJson(answer.result, result, &error)) {
          host::Log::Error("QueryLevelRankFriendsInParse: the answer does not decode: " + error);
          return;
        }
        GlobalService::Instance()->SaveCurrentTimeServer(result.server_time);
        // A new store from the answer's friends, rebuilt with the player's own songs.
        infoAllSong.emplace();
        // The friends must be in the store before the rebuild, because GetAllFriendByList reads
        // them from there.
        infoAllSong->dicFriend = std::move(result.data);
        UpdateNewRankingData(infoAllSong->GetAllFriendByList());
        SaveToLocal();
        // Set before the callback, so onComplete already sees the flag and the saved store.
        isSyncNew = true;
        if (onComplete) onComplete(true);
      });
}

// The player is passed as null until Initial has run and playerMe exists, so before that the list
// is built from the friends alone.
std::vector<OnePlayerRankingData> LevelRankingService::GetDescFriendList() const {
  if (!infoAllSong) return {};
  return infoAllSong->GetDescFriendList(isInitial && playerMe ? &*playerMe : nullptr);
}
