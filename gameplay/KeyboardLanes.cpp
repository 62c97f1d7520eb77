// Lane keys turned into touches at the perfect line, or on the start tile before a run.
#include "gameplay/KeyboardLanes.hpp"

#include "gameplay/InGameUIController.hpp"
#include "gameplay/NoteStart.hpp"
#include "host/core/GameObject.hpp"

host::Vec2 KeyboardLanes::LanePoint(InGameUIController& board, int lane) {
  host::Vec3 point = board.GetPerfectLocation();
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
    const host::Key key = keys[static_cast<std::size_t>(lane)];
    const int finger = kFirstFinger + lane;
    if (host::Input::GetKeyDown(key)) {
      board.QueueSyntheticTouch(finger, host::TouchPhase::Began,
                                startWaiting ? start : LanePoint(board, lane));
      // A tap shorter than a frame ends in the same frame.
      if (host::Input::GetKeyUp(key)) {
        board.QueueSyntheticTouch(finger, host::TouchPhase::Ended, LanePoint(board, lane));
      }
    } else if (host::Input::GetKeyUp(key)) {
      board.QueueSyntheticTouch(finger, host::TouchPhase::Ended, LanePoint(board, lane));
    } else if (host::Input::GetKey(key)) {
      board.QueueSyntheticTouch(finger, host::TouchPhase::Stationary, LanePoint(board, lane));
    }
  }
}
