// Kinds of notification on the message bus; handlers are registered by these numbers.
#pragma once

enum class MessageBusType : int {
  NONE = 0,
  LevelStart = 1,
  LevelEnd = 2,
  PlayerPosition = 3,
  PointAdded = 4,
  LogedintoServer = 5,
  LogedOutServer = 6,
  FinishGetInfoFacebook = 7,
  FinishSyncLevelRanking = 8,
  UserDataChanged = 9,
  FacebookLoginFailed = 10,
  XPChanged = 11,
  LifeChanged = 12,
  DiamondChanged = 13,
  CoinChanged = 14,
  UserLevelChanged = 15,
  UserPlayRecordChanged = 16,
  TimeLifeCountDown = 17,
  FacebookUserDataReceived = 18,
  // 19–22 are reserved and keep their numbers.
  NativeAdItemLoaded = 23,
  LanguageChanged = 24,
  NativeAdItemFailedToLoad = 25,
  // 26 is reserved.
  OnSelectedOrUnselectedInviteFriend = 27,
  OnCompletedGetGeoLocation = 28,
  CompletedPostStatusShareFacebook = 29,
  CancelPostStatusShareFacebook = 30,
  // 31 is reserved.
  PlaySongAction = 32,
  OnClaimQuest = 33,
  // A service asks for the lives pop-up (no lives left for a run).
  ShowLivesPopup = 34,
  ProfileNotSaved = 35,  // payload: std::string, why the write failed
  // A lower layer (the board, a service) asks the scene manager for a screen; it never opens
  // one itself. Payload: the scene (Scenes).
  OpenSceneRequest = 36,
  // A service asks for the loading overlay shown (true) or hidden (false). Payload: bool.
  LoadingOverlayRequest = 37,
  // A service asks for a message box. Payload: MessageBoxDataModel.
  MessageBoxRequest = 38,
  Evt_Room_Join_Status = 201,
  Evt_Room_MoveTo_Gameplay = 202,
  Evt_Room_Sync_Status = 203,
  Evt_Room_Error_To_Play = 204,
  Evt_Room_Ready_To_Play = 205,
  Evt_Room_Finish = 206,
  Evt_SyncBehaviorToRoom = 207,
  Evt_Room_Chat = 208,
  Evt_Kick_out = 209,
  Evt_HasError = 1000,
  Evt_Online_Disconnect = 2000,
  OnMeDieOnline = 2001,
  ResetSongsList = 2002,
};
