// Scene names by value.
#include "menus/Scenes.hpp"

// Translates scene values to names and tells screens from other scenes. The position in the table
// is the enum value, so entries may not be reordered or dropped: SongList is 13 and names[13] is
// "SongList". The reserved entries hold the later ones in place.
const std::array<const char*, 41> SceneNames::names = {
    "ScenesManager",
    "SSEmpty",
    "ContinuePopup",
    "Loading",
    "MainGame",
    "HomeUI",
    "MainMenu",
    "ResultUI",
    "SettingUI",
    "SplashScreen",
    "AdsPopup",
    "AchievementListUI",
    "FeedbackPopup",
    "SongList",
    "MessageBoxPopup",
    "LeaderBoardPopUp",
    "LivesPopup",
    "Reserved17",
    "ChooseLanguagePopUp",
    "LevelRanking",
    "InviteFriends",
    "MessageInviteFriends",
    "ShareFacebookPopUp",
    "tutorial",
    "Reserved24",
    "ChallengeListUI",
    "DailyLeaderBoard",
    "LeaderBoardAvatar",
    "MutilPlayer",
    "OnlineMainGame",
    "WeeklyReward",
    "NotificationsPopup",
    "LevelUpPopUp",
    "ProfilePopup",
    "Reserved34",
    "BadMessagePopup",
    "RateMessagePopup",
    "OnBoarding",
    "LoginMessagePopup",
    "DailyAchivement",
    "IntroQuest",
};

std::string SceneNames::GetSceneName(int value) {
  // The range test comes before the index, so END (41) and negative values never reach the table.
  if (value <= 0 || value >= 41) return "InvalidScene";
  return names[static_cast<std::size_t>(value)];
}

std::string GetName(Scenes scene) {
  return SceneNames::GetSceneName(static_cast<int>(scene));
}

// Compares against the name of one listed scene at a time, so a new screen has to be added to the
// list to count as one. "InvalidScene" matches nothing, because the listed values all lie between
// 1 and 40.
bool SceneNames::IsScreen(std::string_view name) {
  static constexpr std::array kScreens = {
      Scenes::SSEmpty,           Scenes::MainGame,         Scenes::HomeUI,
      Scenes::ResultUI,          Scenes::SettingUI,        Scenes::SplashScreen,
      Scenes::AchievementListUI, Scenes::SongList,         Scenes::LevelRanking,
      Scenes::ChallengeListUI,   Scenes::DailyLeaderBoard, Scenes::LeaderBoardAvatar,
      Scenes::MutilPlayer,       Scenes::OnlineMainGame,   Scenes::OnBoarding,
  };
  for (const Scenes scene : kScreens) {
    if (GetName(scene) == name) return true;
  }
  return false;
}
