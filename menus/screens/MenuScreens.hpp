// Registers the menu screens and pop-ups with the scene stack.
#pragma once

// HomeUI, SongList, SettingUI, the MainMenu, ChooseLanguagePopUp, FeedbackPopup and
// NotificationsPopup, RateMessagePopup and LoginMessagePopup; installs the menus' own texts behind
// the downloaded table.
void RegisterMenuScreens();
