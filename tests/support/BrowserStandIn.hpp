// A program the platform's address opener starts in place of the desktop browser: it writes each
// address it is handed to a file, so a test sees what the game really passed through the check.
#pragma once

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

namespace testing_support {

class BrowserStandIn {
 public:
  // Writes the program into a temporary folder and points the platform's opener at it.
  BrowserStandIn();
  // Points the opener back at the system's and removes the folder.
  ~BrowserStandIn();
  BrowserStandIn(const BrowserStandIn&) = delete;
  BrowserStandIn& operator=(const BrowserStandIn&) = delete;

  // The addresses handed over so far, once `count` arrived or `limit` passed (a child process
  // writes them, so the wait is real and bounded).
  std::vector<std::string> Opened(std::size_t count = 1,
                                  std::chrono::milliseconds limit = std::chrono::seconds(5)) const;
  // The addresses handed over so far, without waiting.
  std::vector<std::string> OpenedNow() const;
  // Forgets the addresses handed over so far.
  void Clear() const;

 private:
  std::filesystem::path folder_;
};

}  // namespace testing_support
