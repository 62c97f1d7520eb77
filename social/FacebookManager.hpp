// The social-network component. There is no network behind it: every operation returns at once,
// changes nothing and calls nothing back, and the profile stays empty.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "host/core/Singleton.hpp"
#include "social/Types.hpp"

class FacebookManager : public host::MonoSingleton<FacebookManager> {
 public:
  using LoginCallback = std::function<void(const CallbackFromFacebook&)>;
  using PostCallback = std::function<void(bool)>;

  bool IsUserInfoAvailable = false;
  std::string AvatarURL;
  std::string UserDisplayName;
  std::string UserEmail;
  std::string CoverURL;
  std::function<void()> onSuccedInitFB;
  LoginCallback callbackLogin;

  void Init() {}
  void RefreshToken() {}
  void FBLogin(const LoginCallback& /*callback*/) {}
  void RequestPublishAction(const LoginCallback& /*callback*/) {}
  void SubmitScore(std::int32_t /*score*/, const PostCallback& /*callback*/) {}
  void RequestGetScore() {}
  void Share(const std::string& /*toId*/, const std::string& /*link*/,
             const std::string& /*linkName*/, const std::string& /*linkCaption*/,
             const std::string& /*linkDescription*/, const std::string& /*picture*/,
             const PostCallback& /*callback*/) {}
  void ShareScreen(const std::string& /*texturePng*/, const std::string& /*message*/,
                   const PostCallback& /*callback*/) {}
  void ShareFeedWithScreenShot(const std::string& /*message*/, const std::string& /*screenshotPng*/,
                               const PostCallback& /*callback*/, float /*time*/) {}
  void Invite(const std::vector<std::string>& /*idList*/, const PostCallback& /*callback*/) {}
  void InitFriendFBList(const std::function<void(const InvitedFriends&)>& /*callback*/) {}
  void FBLogout() {}
  void OnInitComplete() {}
  void OnHideUnity(bool /*isGameShown*/) {}
};
