// Records of the start-up sequence: the step in progress and one configuration-text fetch.
#pragma once

#include <cstdint>
#include <string>

// The step in progress; a failure leaves it at the failed step so the retry resumes there.
enum class InitializeState : std::int32_t {
  Init_Step1_Started = 0,
  Init_Step2_CheckVersion = 1,
  Init_Step3_GameConfig = 2,
  Init_Step4_ConfigLocalization = 3,
  Init_Step5_ConfigSong = 4,
  Init_Game_Service = 5,  // never entered: the services run while the catalogue step is current
  Init_Final_LoginParse = 6,
};

// What one configuration-text fetch gave.
struct ConfigCallBack {
  bool result = false;   // a text is available
  std::string data;      // the text, empty when none
  bool isLocal = false;  // the text came from the device cache
  bool builtIn = false;  // the game's own copy, used offline when no stored copy is left
};
