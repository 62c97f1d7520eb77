// Every screen and pop-up of the game by its scene value; the value's name is the scene's name.
#pragma once

#include <array>
#include <string>
#include <string_view>

// The values never move: values of features this game does not have keep their places.
enum class Scenes : int {
  ScenesManager = 0,
  SSEmpty = 1,
  ContinuePopup = 2,
  Loading = 3,
  MainGame = 4,
  HomeUI = 5,
  MainMenu = 6,
  ResultUI = 7,
  SettingUI = 8,
  SplashScreen = 9,
  AdsPopup = 10,
  AchievementListUI = 11,
  FeedbackPopup = 12,
  SongList = 13,
  MessageBoxPopup = 14,
  LeaderBoardPopUp = 15,
  LivesPopup = 16,
  // 17 is reserved.
  ChooseLanguagePopUp = 18,
  LevelRanking = 19,
  InviteFriends = 20,
  MessageInviteFriends = 21,
  ShareFacebookPopUp = 22,
  tutorial = 23,
  // 24 is reserved.
  ChallengeListUI = 25,
  DailyLeaderBoard = 26,
  LeaderBoardAvatar = 27,
  MutilPlayer = 28,
  OnlineMainGame = 29,
  WeeklyReward = 30,
  NotificationsPopup = 31,
  LevelUpPopUp = 32,
  ProfilePopup = 33,
  // 34 is reserved.
  BadMessagePopup = 35,
  RateMessagePopup = 36,
  OnBoarding = 37,
  LoginMessagePopup = 38,
  DailyAchivement = 39,
  IntroQuest = 40,
  END = 41,
};

class SceneNames {
 public:
  // The names of values 0 to 40; the reserved values carry placeholder names no scene uses.
  static const std::array<const char*, 41> names;
  // The name for 0 < value < 41; "InvalidScene" otherwise (0 included).
  static std::string GetSceneName(int value);
  // Whether the scene of this name is a screen (shown in place of the current one), not a
  // pop-up, the menu, the loading overlay or a name of no scene. The empty placeholder counts
  // as a screen.
  static bool IsScreen(std::string_view name);
};

// The same lookup on a scene value.
std::string GetName(Scenes scene);
