// The action log: one record of counters in the encoded-text file "ActionService"; a file that
// cannot be read is kept aside and a fresh record starts.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "analytics/LogActionModel.hpp"
#include "host/core/Singleton.hpp"

class LogActionService : public host::Singleton<LogActionService> {
 public:
  static constexpr std::string_view kRejectedName = "ActionService.bad";
  static constexpr int kMaxRejectedCopies = 20;

  void Init();
  // The held record; else the file's; else a new one, saved at once.
  LogActionModel* GetLogAction();
  void Save();
  void ForceSave();
  // Writes only when the record is marked.
  void IsCheckNeedSave();
  // All counters back to their start values, and saved.
  void ResetLogModel();

  // The stored text of a record and back; nullptr with a reason when the text is not one.
  static std::string Encode(const LogActionModel& model);
  static std::unique_ptr<LogActionModel> Decode(std::string_view bytes, std::string* error);

 private:
  void LoadOrCreate();
  bool WriteFile();

  std::unique_ptr<LogActionModel> model_;
  // The unreadable file's bytes until they are kept aside; its place is not written over before.
  std::optional<std::string> rejectedBytes_;
  bool protectOriginal_ = false;
};
