// User-level lookups: any lookup failure is an absent row.
#include "startup/ConfigUserLevel.hpp"

#include "host/core/Log.hpp"

// Builds the index on level once a load completes and answers lookups from it; both calls must
// name the same key type, or every lookup returns null.
void ConfigUserLevel::OnDataLoaded() {
  std::string error;
  if (!RebuildIndexField<std::int32_t>("level", &error)) host::Log::Error(error);
}

ConfigUserLevel::RecordPtr ConfigUserLevel::GetConfigUserByLevel(std::int32_t level,
                                                                 std::string* error) const {
  return FindRecordByIndex<std::int32_t>("level", level, error);
}
