// Shared test helpers for the player record: a small catalogue and user-level table.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>

#include "startup/ConfigManager.hpp"

namespace player_test {

// One catalogue row (19 tab-separated cells) for a song of the given id and price.
inline std::string SongRow(std::int32_t id, std::int32_t price = 0, std::int32_t levelUnlock = 1) {
  const std::string n = std::to_string(id);
  return n + "\tSong " + n + "\tstore" + n + "\tAuthor\t" + std::to_string(levelUnlock) + "\t" +
         std::to_string(price) + "\t0\t1\t1\thttp://x/" + n + ".mid\thttp://x/" + n +
         ".mp3\t1\t0.3\t\t\t0\t0\tNORMAL\t0\n";
}

// Makes the catalogue of these ids (first one first) the current one.
inline void LoadCatalogue(std::initializer_list<std::pair<std::int32_t, std::int32_t>> idPrice) {
  std::string text = "header\n";
  for (const auto& [id, price] : idPrice) text += SongRow(id, price);
  auto table = std::make_shared<ConfigSongData>();
  std::string error;
  if (!table->AppendConfigFromData(text, &error)) throw std::runtime_error(error);
  ConfigManager::Instance().configSongData = table;
}

// Makes a user-level table with need(level) for levels 1.. given in order.
inline void LoadUserLevels(std::initializer_list<std::int32_t> needs,
                           std::initializer_list<std::int32_t> rewards = {}) {
  std::string text = "level\texpTotal\texpNext\tcoin\truby\tsong\n";
  int level = 1;
  auto reward = rewards.begin();
  for (const std::int32_t need : needs) {
    const std::int32_t ruby = reward != rewards.end() ? *reward++ : 0;
    text += std::to_string(level++) + "\t0\t" + std::to_string(need) + "\t0\t" +
            std::to_string(ruby) + "\t\n";
  }
  auto table = std::make_shared<ConfigUserLevel>();
  std::string error;
  if (!table->AppendConfigFromData(text, &error)) throw std::runtime_error(error);
  ConfigManager::Instance().configUserLevel = table;
}

}  // namespace player_test
