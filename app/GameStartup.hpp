// `tiles` without --play: the content base, then the splash screen with the whole start-up.
#pragma once

#include <chrono>

#include "app/Options.hpp"

// The settings-store key of a content server used on every start (an http(s) address).
inline constexpr const char* kContentUrlSetting = "CONTENT_URL";

// Points the content base at --content-url, else the setting, else the content pack folder
// (file://), and opens the splash screen, behind which the start-up runs. 0, or an exit code.
int StartGameStartup(const Options& options, std::chrono::steady_clock::time_point processStart);
// With --until-home: 0 once the start-up reached its end, 1 when it stopped on the way.
int FinishGameStartup(const Options& options);
