// A song's ranking: entries, the own entry's update rule, order and place.
#include "online/InfoInASong.hpp"

#include <algorithm>

#include "player/CompareInfoPlayerInSong.hpp"

// Maintains one song's entry list and the own place in it, with player_id as the key. This method
// only overwrites or appends, so a caller merging several players must call Refresh once at the
// end. AddorUpdateMeScore merges the own result field by field and calls Refresh itself when
// something changed.
void InfoInASong::AddOrUpdatePlayer(const InfoPlayerInSong& player) {
  for (InfoPlayerInSong& entry : listPlayer) {
    if (entry.player_id == player.player_id) {
      entry.player_name = player.player_name;
      entry.star = player.star;
      entry.crown = player.crown;
      entry.score = player.score;
      return;
    }
  }
  listPlayer.push_back(player);
}

bool InfoInASong::AddorUpdateMeScore(const InfoPlayerInSong& me) {
  bool changed = false;
  auto it = std::find_if(listPlayer.begin(), listPlayer.end(),
                         [&](const InfoPlayerInSong& e) { return e.player_id == me.player_id; });
  if (it == listPlayer.end()) {
    listPlayer.push_back(me);
    changed = true;
  } else {
    // Crowns outrank stars: a stored 1 crown with 3 stars meeting 2 crowns with 1 star becomes 2
    // crowns with 1 star, so the star count can drop.
    if (me.crown > it->crown) {
      it->crown = me.crown;
      it->star = me.star;
      changed = true;
    } else if (me.star > it->star) {
      it->star = me.star;
      changed = true;
    }
    if (me.score > it->score) {
      it->score = me.score;
      changed = true;
    }
  }
  // Must come before Refresh overwrites rankMe. It also runs when nothing changed, which makes
  // both places equal, so an earlier climb is not reported again.
  rankMeOld = rankMe;
  if (changed) Refresh(me.player_id);
  return changed;
}

void InfoInASong::Refresh(const std::string& meId) {
  // Stable, so entries the comparison treats as equal keep their current order from one refresh to
  // the next.
  std::stable_sort(listPlayer.begin(), listPlayer.end(), CompareInfoPlayerInSong{});
  rankMe = -1;
  for (std::size_t i = 0; i < listPlayer.size(); ++i) {
    if (listPlayer[i].player_id == meId) {
      rankMe = static_cast<std::int32_t>(i);
      break;
    }
  }
}
