// The store's lists.
#include "online/AllSongRanking.hpp"

#include <algorithm>

#include "player/CompareInfoPlayerInSong.hpp"

// Answers ranking questions with sorted copies, so neither dicSong nor dicFriend is ever
// reordered. Stable sorts leave ties in their earlier order: list order within a song, key order
// among friends.
std::vector<InfoPlayerInSong> AllSongRanking::GetListPlayerBySongId(std::int32_t id) const {
  const auto it = dicSong.find(id);
  if (it == dicSong.end()) return {};
  std::vector<InfoPlayerInSong> list = it->second.listPlayer;
  std::stable_sort(list.begin(), list.end(), CompareInfoPlayerInSong{});
  return list;
}

std::vector<OnePlayerRankingData> AllSongRanking::GetAllFriendByList() const {
  std::vector<OnePlayerRankingData> list;
  for (const auto& [id, friendData] : dicFriend) list.push_back(friendData);
  return list;
}

std::vector<OnePlayerRankingData> AllSongRanking::GetDescFriendList(
    const OnePlayerRankingData* me) const {
  std::vector<OnePlayerRankingData> list = GetAllFriendByList();
  // Added last, so on an equal totalRanking `me` stands below the friends it ties with.
  if (me != nullptr) list.push_back(*me);
  std::stable_sort(list.begin(), list.end(),
                   [](const auto& a, const auto& b) { return a.totalRanking > b.totalRanking; });
  return list;
}
