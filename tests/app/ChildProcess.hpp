// Runs the game executable as a child process with its own environment, reads what it writes
// and waits for it with a time limit, so a test sees the exact exit code, signal and messages.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace testing_support {

class ChildProcess {
 public:
  // An environment change: the variable set to the value, or removed when there is none.
  using EnvChange = std::pair<std::string, std::optional<std::string>>;

  ChildProcess() = default;
  ~ChildProcess();  // kills a child still running
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  // Starts `args[0]` with the rest as arguments, in this process's environment with `env`
  // applied. Empty on success, else the reason.
  std::string Start(const std::vector<std::string>& args, const std::vector<EnvChange>& env = {});
  // Reads output until stderr holds `text` or the time is up. True when it appeared.
  bool WaitForStderr(const std::string& text, std::chrono::milliseconds limit);
  void Signal(int signal);
  // Reads output until the child ends or the time is up (then it is killed). True when it
  // ended by itself.
  bool Wait(std::chrono::milliseconds limit);

  // After Wait: the exit code, or -1 when it did not exit normally (killed, crashed).
  int exitCode() const { return exitCode_; }
  // After Wait: the signal that ended it, 0 when none did.
  int termSignal() const { return termSignal_; }
  const std::string& out() const { return out_; }
  const std::string& err() const { return err_; }
  // Exit code, signal and stderr in one text for failure messages.
  std::string Describe() const;

 private:
  // Reads whatever is ready within `limit`; false when both pipes are closed.
  bool Pump(std::chrono::milliseconds limit);
  void Reap(bool block);

  pid_t pid_ = -1;
  int outFd_ = -1;
  int errFd_ = -1;
  bool ended_ = false;
  int exitCode_ = -1;
  int termSignal_ = 0;
  std::string out_;
  std::string err_;
};

// One headless game run from start to end, bounded by a minute of wall time, in the test
// environment (offscreen drawing, no sound device, info logs): its exit code (-1 when it did
// not exit by itself) and everything it wrote, stdout then stderr.
struct GameRun {
  int status = -1;
  std::string output;
};
GameRun RunGameToEnd(const std::vector<std::string>& args);

}  // namespace testing_support
