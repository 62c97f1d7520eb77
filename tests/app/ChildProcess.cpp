// Child-process runner for the executable's tests: pipes, poll with deadlines, waitpid.
#include "tests/app/ChildProcess.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <map>

// POSIX leaves it to the program to declare this variable.
extern char** environ;

namespace testing_support {

namespace {

using Clock = std::chrono::steady_clock;

// Takes the descriptor by reference and sets it to -1, so a second call does nothing. Closing the
// old number again could hit an unrelated file that has since been given it.
void CloseFd(int& fd) {
  if (fd >= 0) close(fd);
  fd = -1;
}

}  // namespace

ChildProcess::~ChildProcess() {
  // The ended flag matters because a pid may be reused once it is reaped, and the signal would
  // then reach another process. Reaping after the kill leaves no zombie behind.
  if (pid_ > 0 && !ended_) {
    kill(pid_, SIGKILL);
    Reap(true);
  }
  CloseFd(outFd_);
  CloseFd(errFd_);
}

std::string ChildProcess::Start(const std::vector<std::string>& args,
                                const std::vector<EnvChange>& env) {
  if (args.empty()) return "no program";
  // A runner started again forgets the last child: its end would otherwise stand for the new
  // one's, and Wait would return while the new child still runs.
  if (pid_ > 0 && !ended_) {
    kill(pid_, SIGKILL);
    Reap(true);
  }
  CloseFd(outFd_);
  CloseFd(errFd_);
  pid_ = -1;
  ended_ = false;
  exitCode_ = -1;
  termSignal_ = 0;
  out_.clear();
  err_.clear();
  // Starts from this process's own environment and then applies the changes: a value sets or
  // replaces a variable, an empty optional removes it.
  std::map<std::string, std::string> vars;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string entry = *e;
    const auto eq = entry.find('=');
    if (eq != std::string::npos) vars[entry.substr(0, eq)] = entry.substr(eq + 1);
  }
  for (const auto& [name, value] : env) {
    if (value) {
      vars[name] = *value;
    } else {
      vars.erase(name);
    }
  }
  std::vector<std::string> envText;
  for (const auto& [name, value] : vars) envText.push_back(name + "=" + value);
  // The pointers lead into the strings of envText, so that vector must be complete first. Growing
  // it later would move the strings and leave the pointers dangling.
  std::vector<char*> envp;
  for (auto& e : envText) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::vector<std::string> argText = args;
  std::vector<char*> argv;
  for (auto& a : argText) argv.push_back(a.data());
  argv.push_back(nullptr);

  int outPipe[2];
  int errPipe[2];
  // Close-on-exec keeps the pipe ends out of other programs started meanwhile. A stray write end
  // there would hold back the end of file the reader waits for.
  if (pipe2(outPipe, O_CLOEXEC) != 0) return std::strerror(errno);
  if (pipe2(errPipe, O_CLOEXEC) != 0) {
    close(outPipe[0]);
    close(outPipe[1]);
    return std::strerror(errno);
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The copies made by dup2 lose the close-on-exec flag, so descriptors 1 and 2 stay open in the
  // child while the original pipe ends close.
  posix_spawn_file_actions_adddup2(&actions, outPipe[1], 1);
  posix_spawn_file_actions_adddup2(&actions, errPipe[1], 2);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  // The child starts with default signal handling whatever the test runner set.
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGINT);
  sigaddset(&defaults, SIGTERM);
  sigset_t none;
  sigemptyset(&none);
  posix_spawnattr_setsigdefault(&attr, &defaults);
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
  // Returns the error code instead of setting errno. The program is taken as a path and not
  // searched for in PATH.
  const int rc = posix_spawn(&pid_, argv[0], &actions, &attr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  // The parent must give up its write ends, or reading would never reach the end of file after the
  // child exits.
  close(outPipe[1]);
  close(errPipe[1]);
  outFd_ = outPipe[0];
  errFd_ = errPipe[0];
  if (rc != 0) {
    // After a failed start the pid's content is unspecified, and a leftover value could later be
    // signalled.
    pid_ = -1;
    CloseFd(outFd_);
    CloseFd(errFd_);
    return std::string("cannot start ") + args[0] + ": " + std::strerror(rc);
  }
  return {};
}

// Waits once, up to the limit, and takes at most 4096 bytes from each pipe. True means that a pipe
// is still open, also after a timeout; false means both are closed.
bool ChildProcess::Pump(std::chrono::milliseconds limit) {
  // poll skips negative descriptors, so a pipe that is already closed can stay in the array.
  pollfd fds[2] = {{outFd_, POLLIN, 0}, {errFd_, POLLIN, 0}};
  if (outFd_ < 0 && errFd_ < 0) return false;
  const int ready = poll(fds, 2, static_cast<int>(limit.count()));
  if (ready <= 0) return true;
  char buffer[4096];
  for (auto [fd, text] : {std::pair{&outFd_, &out_}, std::pair{&errFd_, &err_}}) {
    const pollfd& p = fd == &outFd_ ? fds[0] : fds[1];
    if (*fd < 0 || (p.revents & (POLLIN | POLLHUP | POLLERR)) == 0) continue;
    const ssize_t n = read(*fd, buffer, sizeof buffer);
    if (n > 0) {
      text->append(buffer, static_cast<std::size_t>(n));
    } else if (n == 0 || errno != EINTR) {
      // Zero bytes mean the end of file. A hang-up alone does not close the pipe, as unread output
      // may still be in it.
      CloseFd(*fd);
    }
  }
  return outFd_ >= 0 || errFd_ >= 0;
}

bool ChildProcess::WaitForStderr(const std::string& text, std::chrono::milliseconds limit) {
  const auto deadline = Clock::now() + limit;
  while (err_.find(text) == std::string::npos) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    if (left.count() <= 0) return false;
    if (!Pump(std::min(left, std::chrono::milliseconds(100)))) {
      // The last Pump may have brought the text and the end of file together, so look once more
      // before giving up.
      return err_.find(text) != std::string::npos;
    }
  }
  return true;
}

void ChildProcess::Signal(int signal) {
  if (pid_ > 0 && !ended_) kill(pid_, signal);
}

void ChildProcess::Reap(bool block) {
  int status = 0;
  // Without blocking, waitpid gives 0 while the child still runs, and nothing changes.
  const pid_t done = waitpid(pid_, &status, block ? 0 : WNOHANG);
  if (done != pid_) return;
  ended_ = true;
  // A child killed by a signal has no exit code, so that stays -1 and the signal number is kept
  // instead.
  if (WIFEXITED(status)) exitCode_ = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) termSignal_ = WTERMSIG(status);
}

// True if the child ended by itself within the limit, false if it had to be killed or none was
// started.
bool ChildProcess::Wait(std::chrono::milliseconds limit) {
  if (pid_ <= 0) return false;
  const auto deadline = Clock::now() + limit;
  // Output first: a child blocked on a full pipe would never end.
  while (!ended_) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    if (left.count() <= 0) break;
    if (!Pump(std::min(left, std::chrono::milliseconds(50)))) {
      // Both pipes closed: the child is ending (or closed them itself); wait for it briefly.
      Reap(false);
      // With both pipes closed Pump returns at once, so without this pause the loop would spin.
      if (!ended_) usleep(10000);
    } else {
      Reap(false);
    }
  }
  if (ended_) {
    // What it wrote just before it ended is still in the pipes.
    const auto drainEnd = Clock::now() + std::chrono::seconds(2);
    while ((outFd_ >= 0 || errFd_ >= 0) && Clock::now() < drainEnd) {
      Pump(std::chrono::milliseconds(50));
    }
    return true;
  }
  kill(pid_, SIGKILL);
  Reap(true);
  // Overwrites the code of a child that managed to exit just before the kill, so a timeout always
  // reads as -1.
  exitCode_ = -1;
  return false;
}

std::string ChildProcess::Describe() const {
  std::string text = "exit code " + std::to_string(exitCode_);
  if (termSignal_ != 0) text += ", ended by signal " + std::to_string(termSignal_);
  return text + "\n--- stderr:\n" + err_ + "--- stdout:\n" + out_;
}

// Runs the program with SDL's offscreen video and dummy audio drivers, so neither a display nor a
// sound device is needed. A run longer than 60 s is killed and gives status -1. The output is all
// of stdout followed by all of stderr, not the order in which it was written.
GameRun RunGameToEnd(const std::vector<std::string>& args) {
  ChildProcess child;
  GameRun run;
  const std::string error = child.Start(args, {{"TILES_LOG", "info"},
                                               {"TILES_TEST", "1"},
                                               {"SDL_VIDEODRIVER", "offscreen"},
                                               {"SDL_AUDIODRIVER", "dummy"}});
  if (!error.empty()) {
    run.output = error;
    return run;
  }
  child.Wait(std::chrono::seconds(60));
  run.status = child.exitCode();
  run.output = child.out() + child.err();
  return run;
}

}  // namespace testing_support
