// Names of the game screen's states, for logs and tests.
#include "game/Types.hpp"

const char* ToString(UIState state) {
  switch (state) {
    case UIState::Initialized:
      return "Initialized";
    case UIState::Downloading:
      return "Downloading";
    case UIState::DownloadError:
      return "DownloadError";
    case UIState::ParsingLevelData:
      return "ParsingLevelData";
    case UIState::ParseError:
      return "ParseError";
    case UIState::TransitioningToGamePlay:
      return "TransitioningToGamePlay";
  }
  return "Unknown";
}
