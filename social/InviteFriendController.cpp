// Reading and writing the invited-friends file.
#include "social/InviteFriendController.hpp"

#include "host/core/Log.hpp"
#include "player/FileUtilities.hpp"
#include "player/GameConsts.hpp"

// Keeps the invited friends in one password-protected JSON file under a fixed name. Loading
// replaces `invited` only when the file exists and decodes, while saving writes the map it is
// given and never touches `invited`. Parsing goes through a local map, so a text that fails leaves
// the caller's map unchanged.
bool InviteFriendController::ParseInvitedFriends(std::string_view text, InvitedFriends& friends,
                                                 std::string* error) {
  InvitedFriends read;
  if (!FileUtilities::JSONSerializer::PopulateObject(text, read, error)) return false;
  friends = std::move(read);
  return true;
}

void InviteFriendController::GetInvitedFriendList() {
  const std::string_view name = GameConsts::USER_INVITED_FRIENDS;
  if (!FileUtilities::IsFileExist(name)) return;
  std::optional<InvitedFriends> read = FileUtilities::DeserializeObjectFromFile<InvitedFriends>(
      name, GameConsts::GetOldEncryptionKey());
  // A failed read skips the assignment, so a repeated call cannot wipe friends loaded earlier.
  if (read) invited = std::move(*read);
}

bool InviteFriendController::SaveInvatedFriendsList(const InvitedFriends& friends) {
  const std::string text = FileUtilities::JSONSerializer::Serialize(friends);
  return FileUtilities::SaveFileWithPassword(text, GameConsts::USER_INVITED_FRIENDS,
                                             GameConsts::GetOldEncryptionKey())
      .has_value();
}
