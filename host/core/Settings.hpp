// The key-value settings store: int, float and string values by key, saved as JSON.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace host {

// Keys are used exactly as given (some begin with a space). A key holds one kind of value;
// reading it as another kind answers the default. Save writes the file all-or-nothing; the
// engine also saves on pause and at shutdown. Once write-behind is started (the game does at
// start-up), Save only hands the file's text to a writer thread, so a frame that changes a
// setting never waits for the disk; Flush waits for it (quit, focus loss).
namespace Settings {
int GetInt(std::string_view key, int defaultValue = 0);
float GetFloat(std::string_view key, float defaultValue = 0.0f);
std::string GetString(std::string_view key, std::string_view defaultValue = "");
void SetInt(std::string_view key, int value);
void SetFloat(std::string_view key, float value);
void SetString(std::string_view key, std::string_view value);
bool HasKey(std::string_view key);
void DeleteKey(std::string_view key);
void DeleteAll();
// The whole store as JSON text (a tool compares it before and after a press).
std::string Dump();
// Writes the store when it changed since the last save (or when the last write failed).
// Returns false (and logs) on failure; behind a writer thread, false when the write before
// failed (this one is then queued again).
bool Save();
// From now on Save writes on a thread of its own. Idempotent.
void StartWriteBehind();
// Waits until what Save handed over is on disk. False when that write failed (it is logged, and
// the next Save writes again).
bool Flush();
// Flushes and ends the writer thread; Save writes at once again (tests, tools).
void StopWriteBehind();
// The file the store lives in: <config folder>/settings.json.
std::filesystem::path FilePath();
// Forgets the loaded values; the next access reads the file again (a restart, for tests).
void Unload();
}  // namespace Settings

}  // namespace host
