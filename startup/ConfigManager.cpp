// Configuration holder helpers.
#include "startup/ConfigManager.hpp"

// Tests for a missing or empty catalogue first, because front() needs a row.
ConfigSongData::RecordPtr ConfigManager::FirstSong() const {
  if (!configSongData || configSongData->isEmpty()) return nullptr;
  return configSongData->Records().front();
}
