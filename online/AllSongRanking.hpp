// The friends-ranking store: every song's ranking and the friends they were built from.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "online/InfoInASong.hpp"
#include "online/Types.hpp"

class AllSongRanking {
 public:
  std::int64_t lastUpdate = 0;  // ticks of the last rebuild
  std::map<std::int32_t, InfoInASong> dicSong;
  std::map<std::string, OnePlayerRankingData> dicFriend;

  // The song's list in ranking order (empty for a song without one).
  std::vector<InfoPlayerInSong> GetListPlayerBySongId(std::int32_t id) const;
  std::vector<OnePlayerRankingData> GetAllFriendByList() const;
  // The friends (plus `me` when given) by ranking value, highest first.
  std::vector<OnePlayerRankingData> GetDescFriendList(const OnePlayerRankingData* me) const;
};
TILES_JSON_RECORD(AllSongRanking, lastUpdate, dicSong, dicFriend);
