// The social-network component answers nothing; the pictures folder as the desktop names it;
// the invited-friends file.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "player/FileUtilities.hpp"
#include "player/GameConsts.hpp"
#include "social/FacebookManager.hpp"
#include "social/InviteFriendController.hpp"
#include "social/UserPicturesFolder.hpp"
#include "tests/support/HostTest.hpp"

namespace {

using testing_support::HostTest;

// Checks three separate pieces: the FacebookManager calls, which must never call back; the parser
// that finds the pictures folder in the desktop's user-dirs text; and the invited-friends list,
// saved by a static method and read back by a controller instance. The fixture adds nothing to
// HostTest, whose data folder and Restart the file tests lean on.
class SocialTest : public HostTest {};

TEST_F(SocialTest, EveryOperationIsInertAndTheProfileStaysEmpty) {
  FacebookManager& fb = *FacebookManager::Instance();
  // Every callback below adds to this one counter, so a single check at the end covers them all.
  int calls = 0;
  auto login = [&calls](const CallbackFromFacebook&) { ++calls; };
  auto post = [&calls](bool) { ++calls; };
  fb.Init();
  fb.RefreshToken();
  fb.FBLogin(login);
  fb.RequestPublishAction(login);
  fb.SubmitScore(100, post);
  fb.RequestGetScore();
  fb.Share("1", "l", "n", "c", "d", "p", post);
  fb.ShareScreen("png", "m", post);
  fb.ShareFeedWithScreenShot("m", "png", post, 1.0f);
  fb.Invite({"a", "b"}, post);
  fb.InitFriendFBList([&calls](const InvitedFriends&) { ++calls; });
  fb.FBLogout();
  fb.OnInitComplete();
  fb.OnHideUnity(true);
  // Gives a callback put off to a later frame the chance to show up before the count is checked.
  Frames(5);
  EXPECT_EQ(calls, 0);
  EXPECT_FALSE(fb.IsUserInfoAvailable);
  // The joined text is empty only if all four fields are.
  EXPECT_EQ(fb.AvatarURL + fb.UserDisplayName + fb.UserEmail + fb.CoverURL, "");
}

TEST_F(SocialTest, ThePicturesFolderIsTheOneTheDesktopNames) {
  struct Case {
    const char* text;
    // No value means that the text must yield no folder.
    std::optional<std::string> folder;
  };
  // With /home/p as home, the rows cover indented lines and CRLF endings, a trailing slash
  // dropped, and escaped quotes. $HOMEX must not be read as $HOME plus a letter, and relative
  // paths are refused. Dots are resolved, so /home/p/../../srv becomes /srv, and of two entries
  // the last one wins.
  const std::vector<Case> cases = {
      {"XDG_PICTURES_DIR=\"$HOME/Pictures\"\n", "/home/p/Pictures"},
      {"# comment\nXDG_MUSIC_DIR=\"$HOME/Music\"\n  XDG_PICTURES_DIR=\"$HOME/Bilder\"\r\n",
       "/home/p/Bilder"},
      {"XDG_PICTURES_DIR=\"/srv/photos/\"\n", "/srv/photos"},
      {"XDG_PICTURES_DIR=\"$HOME/\"\n", "/home/p"},
      {"XDG_PICTURES_DIR=\"$HOME/My \\\"Shots\\\"\"\n", "/home/p/My \"Shots\""},
      {"XDG_PICTURES_DIR=\"$HOMEX/a\"\n", std::nullopt},
      {"XDG_PICTURES_DIR=relative\n", std::nullopt},
      {"XDG_PICTURES_DIR=\"pics\"\n", std::nullopt},
      {"XDG_PICTURES_DIR=\"$HOME/../../srv\"\n", "/srv"},
      {"XDG_MUSIC_DIR=\"$HOME/Music\"\n", std::nullopt},
      {"XDG_PICTURES_DIR=\"/a\"\nXDG_PICTURES_DIR=\"/b\"\n", "/b"},
  };
  for (const Case& c : cases) {
    const auto found = UserPicturesFolder::FromUserDirs(c.text, "/home/p");
    if (!c.folder) {
      EXPECT_FALSE(found) << c.text;
    } else {
      ASSERT_TRUE(found) << c.text;
      EXPECT_EQ(found->string(), *c.folder) << c.text;
    }
  }
}

TEST_F(SocialTest, TheInvitedFriendsListIsStoredEncryptedAndReadBack) {
  InvitedFriends friends;
  friends["10"] = InvitableFriend{0, "10", "Ana", true, false, {"https://p/10.png", false}};
  friends["22"] = InvitableFriend{1, "22", "Bo", false, true, {"", true}};
  ASSERT_TRUE(InviteFriendController::SaveInvatedFriendsList(friends));
  const auto bytes = FileUtilities::LoadFile(GameConsts::USER_INVITED_FRIENDS);
  ASSERT_TRUE(bytes);
  // Looks at the raw stored bytes, where a friend's name must not be readable.
  EXPECT_EQ(bytes->find("Ana"), std::string::npos) << "not in clear";
  // Together with the new controller, this makes the list come from the file and not from memory.
  Restart();
  InviteFriendController controller;
  controller.GetInvitedFriendList();
  // Stops the test on a wrong count, before at() could throw on a missing key.
  ASSERT_EQ(controller.invited.size(), 2u);
  EXPECT_EQ(controller.invited.at("10").name, "Ana");
  EXPECT_TRUE(controller.invited.at("10").isSelected);
  EXPECT_EQ(controller.invited.at("10").picture.url, "https://p/10.png");
  EXPECT_EQ(controller.invited.at("22").index, 1);
  EXPECT_TRUE(controller.invited.at("22").picture.is_silhouette);
}

TEST_F(SocialTest, AMissingOrUnreadableFriendsFileLeavesTheListEmpty) {
  InviteFriendController none;
  none.GetInvitedFriendList();
  EXPECT_TRUE(none.invited.empty());
  // Written without encryption, so reading it has to fail and still leave an empty list.
  FileUtilities::SaveFile("not encrypted, not JSON", GameConsts::USER_INVITED_FRIENDS);
  InviteFriendController bad;
  bad.GetInvitedFriendList();
  EXPECT_TRUE(bad.invited.empty());
  // A list of the wrong shape is refused as a whole.
  InvitedFriends out;
  std::string error;
  // The index is text where a number belongs. The next call shows that a field may be left out
  // altogether, since a name alone is accepted.
  EXPECT_FALSE(InviteFriendController::ParseInvitedFriends(R"({"1":{"index":"x"}})", out, &error));
  EXPECT_FALSE(error.empty());
  EXPECT_TRUE(InviteFriendController::ParseInvitedFriends(R"({"1":{"name":"C"}})", out, &error));
  EXPECT_EQ(out.at("1").name, "C");
}

}  // namespace
