// A virtual X display for runs of the game with a real window: one Xvfb for the process.
#include "tests/support/VirtualDisplay.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

// Provides the name of an X display, either the one given in TILES_TEST_DISPLAY or that of an Xvfb
// process started here. The first call to VirtualDisplayName builds a static object that starts
// the process and waits for its display number on a pipe; later calls return the stored name. The
// object's destructor stops the child at process exit.
extern char** environ;

namespace testing_support {

namespace {

constexpr int kStartLimitMs = 20000;

class Xvfb {
 public:
  Xvfb() {
    if (const char* given = std::getenv("TILES_TEST_DISPLAY"); given != nullptr && *given) {
      name_ = given;
      return;
    }
    int fds[2];
    if (pipe(fds) != 0) return;
    // Xvfb picks a free display number and writes it to the pipe once it takes clients.
    std::vector<std::string> args = {"Xvfb",      "-displayfd", std::to_string(fds[1]),
                                     "-screen",   "0",          "1280x2000x24",
                                     "-nolisten", "tcp"};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    const int spawned = posix_spawnp(&pid_, "Xvfb", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // Left open, this end would keep the pipe alive, and a child that died early would be noticed
    // only at the time limit.
    close(fds[1]);
    if (spawned != 0) {
      pid_ = -1;
      close(fds[0]);
      return;
    }
    // Digits are gathered up to the newline, so "99\n" becomes ":99"; the time limit applies to
    // each wait for a byte.
    std::string number;
    pollfd p{fds[0], POLLIN, 0};
    char c = 0;
    while (poll(&p, 1, kStartLimitMs) > 0 && read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    close(fds[0]);
    if (!number.empty()) name_ = ":" + number;
  }
  ~Xvfb() {
    // A given display leaves `pid_` at -1, so only a process started here is stopped, and waitpid
    // then reaps it.
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
  }
  const std::string& name() const { return name_; }

 private:
  pid_t pid_ = -1;
  std::string name_;
};

}  // namespace

const std::string& VirtualDisplayName() {
  static const Xvfb display;
  return display.name();
}

}  // namespace testing_support
