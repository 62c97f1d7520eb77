// Crash tests of stored files: a child process saves in a loop and is killed at a random moment.
#include "tests/support/KilledWriter.hpp"

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <thread>

namespace testing_support {
namespace {

// Reads the values the child announced into `last`; false when nothing came within the bound.
bool ReadAnnounced(int fd, std::int32_t& last, int timeoutMs) {
  bool any = false;
  while (true) {
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, any ? 0 : timeoutMs) <= 0) return any;
    std::int32_t value = 0;
    if (::read(fd, &value, sizeof value) != static_cast<ssize_t>(sizeof value)) return any;
    last = value;
    any = true;
  }
}

}  // namespace

std::optional<std::int32_t> KillWriterMidway(std::int32_t after, std::chrono::microseconds delay,
                                             const std::function<void(std::int32_t)>& save) {
  int pipeFds[2];
  if (::pipe(pipeFds) != 0) return std::nullopt;
  const pid_t child = ::fork();
  if (child < 0) {
    ::close(pipeFds[0]);
    ::close(pipeFds[1]);
    return std::nullopt;
  }
  if (child == 0) {
    ::close(pipeFds[0]);
    for (std::int32_t value = after + 1;; ++value) {
      if (::write(pipeFds[1], &value, sizeof value) != static_cast<ssize_t>(sizeof value)) {
        ::_exit(2);
      }
      save(value);
    }
  }
  ::close(pipeFds[1]);
  std::int32_t announced = after;
  const bool started = ReadAnnounced(pipeFds[0], announced, 5000);
  if (started) std::this_thread::sleep_for(delay);
  ::kill(child, SIGKILL);
  int status = 0;
  ::waitpid(child, &status, 0);
  ReadAnnounced(pipeFds[0], announced, 0);
  ::close(pipeFds[0]);
  if (!started) return std::nullopt;
  return announced;
}

}  // namespace testing_support
