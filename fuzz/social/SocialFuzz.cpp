// Fuzz target: any bytes as the text of the invited-friends file and as the desktop's
// user-dirs.dirs. A list that reads must write and read back the same; a pictures folder found
// must be an absolute path.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "host/core/Log.hpp"
#include "player/FileUtilities.hpp"
#include "social/InviteFriendController.hpp"
#include "social/UserPicturesFolder.hpp"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  host::Log::SetLevel(host::LogLevel::Error);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  InvitedFriends friends;
  std::string error;
  if (InviteFriendController::ParseInvitedFriends(bytes, friends, &error)) {
    const std::string text = FileUtilities::JSONSerializer::Serialize(friends);
    InvitedFriends again;
    if (!InviteFriendController::ParseInvitedFriends(text, again, &error)) __builtin_trap();
    if (FileUtilities::JSONSerializer::Serialize(again) != text) __builtin_trap();
  }
  if (auto folder = UserPicturesFolder::FromUserDirs(bytes, "/home/player")) {
    if (!folder->is_absolute()) __builtin_trap();
  }
  return 0;
}
