// Levelled log on stderr; tests capture it to check the game's log texts.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace host {

enum class LogLevel { Debug = 0, Info = 1, Warning = 2, Error = 3 };

struct LogLine {
  LogLevel level;
  std::string text;
};

namespace Log {
// Writes one line at the given level. Thread-safe; never call from the audio callback.
void Write(LogLevel level, std::string_view text);
inline void Debug(std::string_view text) {
  Write(LogLevel::Debug, text);
}
inline void Info(std::string_view text) {
  Write(LogLevel::Info, text);
}
inline void Warning(std::string_view text) {
  Write(LogLevel::Warning, text);
}
inline void Error(std::string_view text) {
  Write(LogLevel::Error, text);
}

// Lines below this level are not printed (captures still see them). Default: Info, or Warning
// when TILES_TEST is set; TILES_LOG=debug|info|warning|error overrides.
void SetLevel(LogLevel level);
LogLevel GetLevel();
// True when a line at `level` would be printed or captured: callers skip formatting texts
// nobody reads, so traces on the press path cost no allocation.
bool Wants(LogLevel level);
const char* LevelName(LogLevel level);
}  // namespace Log

// While alive, records every line written by any thread (captures nest; each sees all lines).
class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  std::vector<LogLine> Lines() const;
  // True when some line contains `fragment` (at `level`, when given).
  bool Contains(std::string_view fragment) const;
  bool Contains(LogLevel level, std::string_view fragment) const;
  int Count(std::string_view fragment) const;
  void Clear();
  // Records only lines at `lowest` and above from now on (a test of what the game costs when
  // nobody reads its debug traces).
  void RecordFrom(LogLevel lowest);
  int Lowest() const { return static_cast<int>(lowest_); }

 private:
  friend void Log::Write(LogLevel, std::string_view);
  void Add(LogLevel level, std::string_view text);
  std::vector<LogLine> lines_;
  LogLevel lowest_ = LogLevel::Debug;
};

}  // namespace host
