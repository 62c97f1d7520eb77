// The settings store, kept in memory and written as one JSON object by Save.
#include "host/core/Settings.hpp"

#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>

#include "host/core/AtomicFile.hpp"
#include "host/core/Log.hpp"
#include "host/core/Platform.hpp"

namespace host::Settings {
namespace {

struct Store {
  nlohmann::json values = nlohmann::json::object();
  bool loaded = false;
  bool dirty = false;
};

// A settings file is a few kilobytes; anything far beyond is not one.
constexpr std::uintmax_t kMaxSettingsBytes = 16u << 20;

Store& TheStore() {
  static Store store;
  return store;
}

Store& Loaded() {
  Store& s = TheStore();
  if (s.loaded) return s;
  s.loaded = true;
  s.values = nlohmann::json::object();
  const auto path = FilePath();
  FileRead read = ReadStoredFile(path, kMaxSettingsBytes);
  if (read.failure == ReadFailure::Missing) return s;
  nlohmann::json parsed;
  std::string why;
  if (read) {
    parsed = nlohmann::json::parse(*read.bytes, nullptr, false);
    if (parsed.is_discarded() || !parsed.is_object()) why = "is not valid JSON";
  } else {
    why = read.reason.substr(path.string().size() + 1);
  }
  if (!why.empty()) {
    // Kept for inspection under a numbered name, so an earlier damaged copy is not lost.
    const auto kept = MoveAsideNumbered(path, ".corrupt");
    Log::Error("Settings file " + path.string() + " " + why + "; starting with defaults" +
               (kept ? " (the old file is kept at " + kept->string() + ")"
                     : " (the old file could not be moved aside)"));
    return s;
  }
  s.values = std::move(parsed);
  return s;
}

void Set(std::string_view key, nlohmann::json value) {
  Store& s = Loaded();
  s.values[std::string(key)] = std::move(value);
  s.dirty = true;
}

const nlohmann::json* Get(std::string_view key) {
  Store& s = Loaded();
  auto it = s.values.find(std::string(key));
  return it == s.values.end() ? nullptr : &*it;
}

}  // namespace

std::filesystem::path FilePath() {
  return Platform::ConfigFolder() / "settings.json";
}

int GetInt(std::string_view key, int defaultValue) {
  const auto* v = Get(key);
  return v != nullptr && v->is_number_integer() ? v->get<int>() : defaultValue;
}

float GetFloat(std::string_view key, float defaultValue) {
  const auto* v = Get(key);
  return v != nullptr && v->is_number_float() ? v->get<float>() : defaultValue;
}

std::string GetString(std::string_view key, std::string_view defaultValue) {
  const auto* v = Get(key);
  return v != nullptr && v->is_string() ? v->get<std::string>() : std::string(defaultValue);
}

std::string Dump() {
  return Loaded().values.dump();
}

void SetInt(std::string_view key, int value) {
  Set(key, value);
}
// Stored as a float even when whole, so it reads back as a float.
void SetFloat(std::string_view key, float value) {
  Set(key, static_cast<double>(value));
}
void SetString(std::string_view key, std::string_view value) {
  Set(key, std::string(value));
}

bool HasKey(std::string_view key) {
  return Get(key) != nullptr;
}

void DeleteKey(std::string_view key) {
  Store& s = Loaded();
  if (s.values.erase(std::string(key)) > 0) s.dirty = true;
}

void DeleteAll() {
  Store& s = Loaded();
  s.values = nlohmann::json::object();
  s.dirty = true;
}

bool Save() {
  Store& s = TheStore();
  if (!s.loaded || !s.dirty) return true;
  const std::string error = WriteFileAtomic(
      FilePath(), s.values.dump(1, ' ', false, nlohmann::json::error_handler_t::replace));
  if (!error.empty()) {
    Log::Error("Settings could not be saved: " + error);
    return false;
  }
  s.dirty = false;
  return true;
}

void Unload() {
  Store& s = TheStore();
  s.values = nlohmann::json::object();
  s.loaded = false;
  s.dirty = false;
}

}  // namespace host::Settings
