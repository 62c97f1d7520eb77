// Action-log file: read, keep a bad one aside, write.
#include "analytics/LogActionService.hpp"

#include "host/core/Log.hpp"
#include "player/Encryption.hpp"
#include "player/FileUtilities.hpp"
#include "player/GameConsts.hpp"

// Keeps one action-log model in memory, loaded on first use and written back encoded. Loading
// tries the file, then its last good copy, then an empty model. When the file exists but was
// unreadable or rejected, protectOriginal_ blocks every write until WriteFile has got the old file
// kept aside. A failed write leaves is_need_save set, so a later IsCheckNeedSave tries again.
void LogActionService::Init() {
  GetLogAction();
}

std::string LogActionService::Encode(const LogActionModel& model) {
  return FileUtilities::EncodeData(FileUtilities::JSONSerializer::Serialize(model));
}

// Undoes Encode, after a pass that sanitizes the bytes as UTF-8. A model that fails part way
// through parsing is dropped whole, and error is written only on failure.
std::unique_ptr<LogActionModel> LogActionService::Decode(std::string_view bytes,
                                                         std::string* error) {
  const std::string text = FileUtilities::DecodeData(Encryption::SanitizeUtf8(bytes));
  auto model = std::make_unique<LogActionModel>();
  std::string why;
  if (!FileUtilities::JSONSerializer::PopulateObject(text, *model, &why)) {
    if (error != nullptr) *error = why;
    return nullptr;
  }
  return model;
}

// The service keeps ownership; the pointer dies when ResetLogModel replaces the model.
LogActionModel* LogActionService::GetLogAction() {
  if (!model_) LoadOrCreate();
  return model_.get();
}

void LogActionService::LoadOrCreate() {
  const std::string_view name = GameConsts::USER_LOG_ACTION;
  std::optional<std::string> bytes = FileUtilities::LoadFile(name);
  if (bytes) {
    std::string error;
    model_ = Decode(*bytes, &error);
    if (model_) {
      // Done only after the bytes have decoded, so a damaged file cannot replace the good copy.
      FileUtilities::KeepGoodCopy(name, *bytes);
      return;
    }
    // The raw bytes and the flag must be set before ForceSave below, because WriteFile uses both
    // to keep the rejected file before saving over it.
    rejectedBytes_ = std::move(*bytes);
    protectOriginal_ = true;
    std::string previousError;
    if (const auto previous = FileUtilities::LoadGoodCopy(name)) {
      model_ = Decode(*previous, &previousError);
      if (model_) {
        host::Log::Error("Action log file rejected, going on from its last good copy (" + error +
                         ")");
        model_->is_need_save = true;
        ForceSave();
        return;
      }
    }
    host::Log::Error("Action log file rejected (" + error + "); starting a new one");
  } else if (FileUtilities::IsFileExist(name)) {
    host::Log::Error("Action log file cannot be read; starting a new one");
    // No bytes were obtained here, so rejectedBytes_ is not filled, yet the file on disk still
    // must not be overwritten.
    protectOriginal_ = true;
  }
  model_ = std::make_unique<LogActionModel>();
  model_->is_need_save = true;
  ForceSave();
}

bool LogActionService::WriteFile() {
  if (protectOriginal_) {
    const FileUtilities::KeptCopy kept = FileUtilities::KeepRejectedCopy(
        GameConsts::USER_LOG_ACTION, kRejectedName, rejectedBytes_, kMaxRejectedCopies);
    // Two separate results: the flag drops once the original is reported safe, while the bytes are
    // released once a copy has a place.
    if (kept.originalSafe) protectOriginal_ = false;
    if (kept.keptAt) {
      rejectedBytes_.reset();
      host::Log::Warning("The old action log is kept at " + *kept.keptAt);
    }
    if (protectOriginal_) {
      host::Log::Error("The action log is not saved until the old file can be kept aside");
      // Returning false makes ForceSave set the mark again, so the next save retries the keeping.
      return false;
    }
  }
  return FileUtilities::SaveFile(Encode(*model_), GameConsts::USER_LOG_ACTION).has_value();
}

void LogActionService::Save() {
  ForceSave();
}

void LogActionService::ForceSave() {
  if (!model_) return;
  // The mark is cleared first, so the file never says it needs saving.
  model_->is_need_save = false;
  // Not written: still to be saved next time.
  if (!WriteFile()) model_->is_need_save = true;
}

void LogActionService::IsCheckNeedSave() {
  if (model_ && model_->is_need_save) ForceSave();
}

// protectOriginal_ is left alone, so even a reset cannot overwrite a rejected file before it is
// kept aside.
void LogActionService::ResetLogModel() {
  model_ = std::make_unique<LogActionModel>();
  ForceSave();
}
