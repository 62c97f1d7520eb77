// The start-up sequence behind the splash screen: versions, game configuration, localisation,
// song catalogue, user-level and quest tables, the services, the forced-update check, login,
// lives, and the way into the game. A failed step shows a message and a retry button that
// resumes at that step.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "host/core/Component.hpp"
#include "host/core/Routine.hpp"
#include "startup/sequence/Types.hpp"

class SplashScreenController;

class GameInitializer : public host::Component {
 public:
  // Stall time-out and retries of the table downloads.
  static constexpr float kTableTimeout = 10.0f;
  static constexpr int kTableRetries = 3;
  // The pause after each service stage.
  static constexpr float kServicePause = 0.1f;
  static constexpr std::string_view kCheckLanguageKey = "CHECK_LANGUAGE";

  SplashScreenController* splashScreen = nullptr;
  InitializeState currentState = InitializeState::Init_Step1_Started;
  // The build's number, compared with versionCodeForceUpdate (tests set their own).
  std::string buildNumber{GameConsts_BuildNumber()};

  void Start() override;
  void RetryLastInitialization();
  void AccessGame();
  void FinalStep();
  // `refetch`: the stored copy did not load, so the table is downloaded whatever its version.
  void Step5_1_DownloadConfigUserLevel(bool refetch = false);
  void Step5_2_DownloadConfigQuest(bool refetch = false);
  bool RefreshConfigSongData(std::string_view data);
  void DownloadGameConfig(std::function<void(ConfigCallBack)> configCallback, bool isSameVersion,
                          const std::string& localLink, const std::string& remoteLink,
                          float percentAdd, float percentCoff);
  // The game's own copy of the table at `link` (from the pack installed with it), if any.
  static std::optional<std::string> BuiltInCopy(const std::string& link);
  void OnInitFailed(const std::string& errorMessage);
  // The start stops at this step, `shown` on the splash with the retry button.
  void StopWithRetry(const std::string& shown);

  // Real seconds the service stages spent in their pauses (each ends with the first frame after
  // it is over), for the start-up's timing report.
  double servicePauseSeconds = 0.0;

  // How far the sequence got, for the app and tests.
  bool failed() const { return failed_; }
  bool stoppedForUpdate() const { return stoppedForUpdate_; }

 private:
  static std::string_view GameConsts_BuildNumber();
  void Step2();
  void Step3();
  void Step4();
  void Step4Finish();
  void Step5();
  host::Routine ServicesRoutine();
  // The pause after a service stage, timed.
  host::Routine ServicePause();
  void AfterLogin();

  bool failed_ = false;
  bool stoppedForUpdate_ = false;
};
