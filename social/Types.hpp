// Records of the social-network side: a login result and a friend who can be invited.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "util/JsonSerializer.hpp"

// The result handed to login callbacks.
struct CallbackFromFacebook {
  std::int32_t result_code = 0;
};

// A friend's picture as the network describes it.
struct InvitableFriendPicture {
  std::string url;
  bool is_silhouette = false;
};
TILES_JSON_RECORD(InvitableFriendPicture, url, is_silhouette);

struct InvitableFriend {
  std::int32_t index = 0;
  std::string id;
  std::string name;
  bool isSelected = false;
  bool isMatchedSearch = false;
  InvitableFriendPicture picture;
  // The avatar sprite is made from `picture` when shown; it is not stored.
};
TILES_JSON_RECORD(InvitableFriend, index, id, name, isSelected, isMatchedSearch, picture);

// Friend id -> friend.
using InvitedFriends = std::map<std::string, InvitableFriend>;
