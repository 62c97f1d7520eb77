// Lane keys turned into touches at the perfect line, or on the start tile before a run.
#include "gameplay/KeyboardLanes.hpp"

#include <algorithm>

#include "gameplay/InGameUIController.hpp"
#include "gameplay/NoteStart.hpp"
#include "host/core/GameObject.hpp"

host::Vec2 KeyboardLanes::LanePoint(InGameUIController& board, int lane) {
  host::Vec3 point = board.GetDrawnPerfectLocation();
  point.x = (static_cast<float>(lane) + 0.5f) * static_cast<float>(InGameUIController::tileWidth);
  return board.BoardToScreen(point);
}

bool KeyboardLanes::StartPoint(InGameUIController& board, host::Vec2* point) {
  NoteStart* start = board.startObj;
  if (start == nullptr || !start->IsClickable() || !start->gameObject().activeInHierarchy()) {
    return false;
  }
  const host::Vec3 at = start->gameObject().localPosition;
  *point = board.BoardToScreen({at.x + 0.5f * static_cast<float>(InGameUIController::tileWidth),
                                at.y + 0.5f * static_cast<float>(start->height), 0.0f});
  return true;
}

void KeyboardLanes::Poll(InGameUIController& board) {
  // The start tile sits above the perfect line, where no lane key reaches: before the run every
  // key down is a tap on it, so a keyboard player can start without the mouse.
  host::Vec2 start{};
  const bool startWaiting = StartPoint(board, &start);
  if (startWaiting) {
    for (const host::Key key : kStartKeys) {
      if (host::Input::GetKeyDown(key)) {
        board.QueueSyntheticTouch(kStartFinger, host::TouchPhase::Began, start);
        board.QueueSyntheticTouch(kStartFinger, host::TouchPhase::Ended, start);
      }
    }
  }
  for (int lane = 0; lane < 4; ++lane) {
    const int key = bindings.keys[static_cast<std::size_t>(lane)];
    const int button = bindings.buttons[static_cast<std::size_t>(lane)];
    const int finger = kFirstFinger + lane;
    const bool held = host::Input::GetKeyByScancode(key) || host::Input::GetKeyByScancode(button);
    const bool down =
        host::Input::GetKeyDownByScancode(key) || host::Input::GetKeyDownByScancode(button);
    const bool up = host::Input::GetKeyUpByScancode(key) || host::Input::GetKeyUpByScancode(button);
    if (down) {
      // The press keeps the moment its key went down, so the board rates it then.
      const double keyAt = host::Input::GetKeyDownTime(key);
      const double buttonAt = host::Input::GetKeyDownTime(button);
      const double at =
          keyAt < 0.0 ? buttonAt : (buttonAt < 0.0 ? keyAt : std::min(keyAt, buttonAt));
      board.QueueSyntheticTouch(finger, host::TouchPhase::Began,
                                startWaiting ? start : LanePoint(board, lane), at);
      // A tap shorter than a frame ends in the same frame.
      if (up && !held) {
        board.QueueSyntheticTouch(finger, host::TouchPhase::Ended, LanePoint(board, lane));
      }
    } else if (up && !held) {
      board.QueueSyntheticTouch(finger, host::TouchPhase::Ended, LanePoint(board, lane));
    } else if (held) {
      board.QueueSyntheticTouch(finger, host::TouchPhase::Stationary, LanePoint(board, lane));
    }
  }
}
