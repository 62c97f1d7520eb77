// The display's vertical blanks for a window drawn in software on X11, read through the X Present
// extension, handed to the frame loop so its frames start in step with the display.
#pragma once

#include <SDL.h>

#include <chrono>
#include <cstdint>
#include <memory>

namespace host {

class Engine;

class DisplayPacer {
 public:
  using TimePoint = std::chrono::steady_clock::time_point;

  // Null when the window is not an X11 one or its server has no Present extension.
  static std::unique_ptr<DisplayPacer> Open(SDL_Window* window);
  ~DisplayPacer();
  DisplayPacer(const DisplayPacer&) = delete;
  DisplayPacer& operator=(const DisplayPacer&) = delete;

  // After each present: takes the blanks the server reported, asks for the next report, and
  // once two reports far enough apart give the period, tells the engine.
  void AfterPresent(Engine& engine);

  // The blank's period and the time of the latest blank seen; zero until known.
  std::chrono::nanoseconds period() const { return period_; }
  TimePoint lastBlank() const { return lastBlank_; }

 private:
  struct Xcb;
  explicit DisplayPacer(std::unique_ptr<Xcb> xcb);
  // One blank reported: its time in the server's monotonic microseconds and its count.
  void Take(std::uint64_t ust, std::uint64_t msc);

  std::unique_ptr<Xcb> xcb_;
  bool asked_ = false;
  std::uint32_t serial_ = 0;
  // The first report of the current measure, and the latest.
  std::uint64_t firstUst_ = 0, firstMsc_ = 0;
  std::uint64_t lastUst_ = 0, lastMsc_ = 0;
  std::chrono::nanoseconds period_{0};
  TimePoint lastBlank_{};
};

}  // namespace host
