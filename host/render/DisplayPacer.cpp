// The display's vertical blanks through the X Present extension (reports of the blank count and
// its time, asked for once a frame, never waited for).
#include "host/render/DisplayPacer.hpp"

#include <cstdlib>
#include <string>

#include "host/core/Engine.hpp"
#include "host/core/Log.hpp"

// Last: the X headers define macros (None, Always, ...) that clash with names of ours.
// clang-format off
#include <SDL_syswm.h>
#include <X11/Xlib-xcb.h>
#include <xcb/present.h>
// clang-format on

namespace host {

namespace {

// Reports this far apart (in blanks) give the period to well under a microsecond's error.
constexpr std::uint64_t kMeasureBlanks = 30;
// A period outside this range is not a display's (a server that reports nonsense).
constexpr std::uint64_t kMinPeriodUs = 2000;    // 500 Hz
constexpr std::uint64_t kMaxPeriodUs = 100000;  // 10 Hz

}  // namespace

struct DisplayPacer::Xcb {
  xcb_connection_t* connection = nullptr;
  xcb_window_t window = 0;
  xcb_special_event_t* events = nullptr;
  std::uint32_t eventId = 0;
};

std::unique_ptr<DisplayPacer> DisplayPacer::Open(SDL_Window* window) {
  if (window == nullptr) return nullptr;
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) {
    return nullptr;
  }
  auto xcb = std::make_unique<Xcb>();
  xcb->connection = XGetXCBConnection(info.info.x11.display);
  xcb->window = static_cast<xcb_window_t>(info.info.x11.window);
  if (xcb->connection == nullptr) return nullptr;
  const xcb_query_extension_reply_t* present =
      xcb_get_extension_data(xcb->connection, &xcb_present_id);
  if (present == nullptr || present->present == 0) return nullptr;
  xcb_present_query_version_reply_t* version = xcb_present_query_version_reply(
      xcb->connection,
      xcb_present_query_version(xcb->connection, XCB_PRESENT_MAJOR_VERSION,
                                XCB_PRESENT_MINOR_VERSION),
      nullptr);
  if (version == nullptr) return nullptr;
  std::free(version);
  // Its own event queue, so SDL's event loop never sees (or steals) the reports.
  xcb->eventId = xcb_generate_id(xcb->connection);
  xcb_present_select_input(xcb->connection, xcb->eventId, xcb->window,
                           XCB_PRESENT_EVENT_MASK_COMPLETE_NOTIFY);
  xcb->events =
      xcb_register_for_special_xge(xcb->connection, &xcb_present_id, xcb->eventId, nullptr);
  if (xcb->events == nullptr) return nullptr;
  xcb_flush(xcb->connection);
  return std::unique_ptr<DisplayPacer>(new DisplayPacer(std::move(xcb)));
}

DisplayPacer::DisplayPacer(std::unique_ptr<Xcb> xcb) : xcb_(std::move(xcb)) {}

DisplayPacer::~DisplayPacer() {
  if (xcb_ != nullptr && xcb_->events != nullptr) {
    xcb_unregister_for_special_event(xcb_->connection, xcb_->events);
  }
}

void DisplayPacer::Take(std::uint64_t ust, std::uint64_t msc) {
  if (lastMsc_ != 0 && msc == lastMsc_) return;  // the same blank again (two frames in one)
  if (ust == 0 || (lastMsc_ != 0 && (msc < lastMsc_ || ust <= lastUst_))) {
    firstUst_ = firstMsc_ = 0;  // a new output or a jump: measure again
  }
  if (firstMsc_ == 0) {
    firstUst_ = ust;
    firstMsc_ = msc;
  }
  lastUst_ = ust;
  lastMsc_ = msc;
  // The server's times are the monotonic clock's, the steady clock here.
  lastBlank_ = TimePoint(std::chrono::microseconds(ust));
  const std::uint64_t blanks = msc - firstMsc_;
  if (blanks < kMeasureBlanks) return;
  const std::uint64_t us = (ust - firstUst_) / blanks;
  if (us < kMinPeriodUs || us > kMaxPeriodUs) {
    firstUst_ = firstMsc_ = 0;
    return;
  }
  const auto period = std::chrono::nanoseconds((ust - firstUst_) * 1000 / blanks);
  if (period_.count() == 0) {
    Log::Info("Frames follow the display's blanks: every " +
              std::to_string(static_cast<double>(period.count()) / 1e6) + " ms");
  }
  period_ = period;
}

void DisplayPacer::AfterPresent(Engine& engine) {
  while (xcb_generic_event_t* event = xcb_poll_for_special_event(xcb_->connection, xcb_->events)) {
    const auto* present = reinterpret_cast<xcb_present_generic_event_t*>(event);
    if (present->evtype == XCB_PRESENT_EVENT_COMPLETE_NOTIFY) {
      const auto* done = reinterpret_cast<xcb_present_complete_notify_event_t*>(event);
      Take(done->ust, done->msc);
      asked_ = false;
    }
    std::free(event);
  }
  if (!asked_) {
    // A count already passed: the server answers with the latest blank at once.
    xcb_present_notify_msc(xcb_->connection, xcb_->window, ++serial_, 0, 0, 0);
    xcb_flush(xcb_->connection);
    asked_ = true;
  }
  if (period_.count() > 0) {
    engine.SetDisplayTiming(
        lastBlank_, std::chrono::duration_cast<std::chrono::steady_clock::duration>(period_));
  }
}

}  // namespace host
