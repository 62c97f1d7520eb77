// Menu scene registration.
#include "menus/screens/MenuScreens.hpp"

#include "host/scene/SceneStack.hpp"
#include "menus/Scenes.hpp"
#include "menus/screens/ChooseLanguagePopUp.hpp"
#include "menus/screens/FeedbackPopupController.hpp"
#include "menus/screens/HomeSceneController.hpp"
#include "menus/screens/LoginMessagePopup.hpp"
#include "menus/screens/MainMenuController.hpp"
#include "menus/screens/MenuTexts.hpp"
#include "menus/screens/NotificationsPopup.hpp"
#include "menus/screens/RateMessagePopup.hpp"
#include "menus/screens/SettingSceneController.hpp"
#include "menus/screens/SongListSceneController.hpp"

// Ties nine scene names to the functions that build them: three screens, the menu and five
// pop-ups. Only the Build functions are handed over, so no scene is created here. Names come from
// GetName, the same call the main menu uses to ask whether a tab's scene is registered, so this
// has to run before its Tab key can reach these screens. The menus' own texts are installed last.
void RegisterMenuScreens() {
  using host::SceneKind;
  auto& stack = host::SceneStack::Instance();
  stack.Register(GetName(Scenes::HomeUI), SceneKind::Screen, HomeSceneController::Build);
  stack.Register(GetName(Scenes::SongList), SceneKind::Screen, SongListSceneController::Build);
  stack.Register(GetName(Scenes::SettingUI), SceneKind::Screen, SettingSceneController::Build);
  stack.Register(GetName(Scenes::MainMenu), SceneKind::Menu, MainMenuController::Build);
  stack.Register(GetName(Scenes::ChooseLanguagePopUp), SceneKind::Popup,
                 ChooseLanguagePopUp::Build);
  stack.Register(GetName(Scenes::FeedbackPopup), SceneKind::Popup, FeedbackPopupController::Build);
  stack.Register(GetName(Scenes::NotificationsPopup), SceneKind::Popup, NotificationsPopup::Build);
  stack.Register(GetName(Scenes::RateMessagePopup), SceneKind::Popup, RateMessagePopup::Build);
  stack.Register(GetName(Scenes::LoginMessagePopup), SceneKind::Popup, LoginMessagePopup::Build);
  MenuTexts::Install();
}
