// Enumerations of the game screen: its loading and play states.
#pragma once

// What the game screen shows: loading, an error with back and retry, or the run.
enum class UIState : int {
  Initialized = 0,
  Downloading = 1,
  DownloadError = 2,
  ParsingLevelData = 3,
  ParseError = 4,
  TransitioningToGamePlay = 5,
};

const char* ToString(UIState state);
