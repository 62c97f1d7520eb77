// The user-level table, indexed on level.
#pragma once

#include <cstdint>
#include <string>

#include "startup/ConfigUserLevelItem.hpp"
#include "startup/GConfigDataTable.hpp"

class ConfigUserLevel : public GConfigDataTable<ConfigUserLevelItem> {
 public:
  explicit ConfigUserLevel(std::string tableName = "ConfigUserLevel")
      : GConfigDataTable(std::move(tableName)) {}

  // The row of that level; null when there is none or the table has no index yet.
  RecordPtr GetConfigUserByLevel(std::int32_t level, std::string* error = nullptr) const;

 protected:
  void OnDataLoaded() override;
};
