// The invited-friends list and its file (pass-phrase form, the legacy pass phrase).
#pragma once

#include "social/Types.hpp"

class InviteFriendController {
 public:
  InvitedFriends invited;

  // Reads the file when it exists into `invited` (an unreadable file leaves it empty, logged).
  void GetInvitedFriendList();
  // Writes `friends` to the file. False when the write failed.
  static bool SaveInvatedFriendsList(const InvitedFriends& friends);
  // The list a stored text holds; false with a reason when it holds none.
  static bool ParseInvitedFriends(std::string_view text, InvitedFriends& friends,
                                  std::string* error);
};
