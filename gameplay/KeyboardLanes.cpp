// Lane keys turned into touches at the perfect line.
#include "gameplay/KeyboardLanes.hpp"

#include "gameplay/InGameUIController.hpp"

host::Vec2 KeyboardLanes::LanePoint(InGameUIController& board, int lane) {
  host::Vec3 point = board.GetPerfectLocation();
  point.x = (static_cast<float>(lane) + 0.5f) * static_cast<float>(InGameUIController::tileWidth);
  return board.BoardToScreen(point);
}

void KeyboardLanes::Poll(InGameUIController& board) {
  for (int lane = 0; lane < 4; ++lane) {
    const host::Key key = keys[static_cast<std::size_t>(lane)];
    const int finger = kFirstFinger + lane;
    if (host::Input::GetKeyDown(key)) {
      board.QueueSyntheticTouch(finger, host::TouchPhase::Began, LanePoint(board, lane));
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
