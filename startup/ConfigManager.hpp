// The holder of the loaded configuration: catalogue, user-level and quest tables, game
// configuration and versions record.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "host/core/Singleton.hpp"
#include "startup/ConfigDailyQuest.hpp"
#include "startup/ConfigSongData.hpp"
#include "startup/ConfigUserLevel.hpp"
#include "startup/GameConfigModel.hpp"
#include "util/JsonSerializer.hpp"

// Which version of every downloaded configuration file is current.
struct GameVersionModel {
  std::int32_t config = 0;
  std::int32_t localization = 0;
  std::int32_t ConfigSongData_Version = 1;
  std::int32_t ConfigUserLevel_Version = 1;
  std::int32_t ConfigQuest_version = 1;
  bool operator==(const GameVersionModel&) const = default;
};
TILES_JSON_RECORD(GameVersionModel, config, localization, ConfigSongData_Version,
                  ConfigUserLevel_Version, ConfigQuest_version);

// Tables are replaced wholesale by start-up, never reloaded in place; a reader that must keep
// one across frames keeps the shared pointer.
class ConfigManager : public host::Singleton<ConfigManager> {
 public:
  std::shared_ptr<ConfigSongData> configSongData;      // null before the catalogue step
  std::shared_ptr<ConfigUserLevel> configUserLevel;    // null before the user-level step
  std::shared_ptr<ConfigDailyQuest> configDailyQuest;  // null before the quest step
  GameConfigModel configs;                             // built-in defaults until replaced
  std::optional<GameVersionModel> versionsData;        // absent until read or downloaded

  GameConfigModel& GameConfigs() { return configs; }
  std::optional<GameVersionModel>& VersionsData() { return versionsData; }

  // The first song of the catalogue, or null when there is no catalogue or it is empty.
  ConfigSongData::RecordPtr FirstSong() const;
};
