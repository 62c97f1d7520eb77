// The headless test player.
#include "gameplay/BoardTestPlayer.hpp"

#include <algorithm>

#include "gameplay/ChordiaGamePlay.hpp"
#include "gameplay/GameRandom.hpp"
#include "gameplay/InGameUIController.hpp"
#include "gameplay/KeyboardLanes.hpp"
#include "gameplay/TessaroGameplayData.hpp"
#include "host/core/Engine.hpp"
#include "host/input/Input.hpp"

namespace {
constexpr auto kLaneKeys = KeyboardLanes::kDefaultKeys;
}

BoardTestPlayer::BoardTestPlayer() {
  // A board holds a few dozen tiles at most; the lists never grow in play.
  injected_.reserve(64);
  injectedNow_.reserve(64);
}

void BoardTestPlayer::Down(InGameUIController& board, int lane, const NoteSimple* tile) {
  if (route == Route::LaneKeys) {
    host::Input::InjectKey(kLaneKeys[lane], true);
  } else {
    host::Input::InjectTouchBegin(kFirstFinger + lane, KeyboardLanes::LanePoint(board, lane));
  }
  if (tile != nullptr && tile->isLongNote) held_[static_cast<std::size_t>(lane)] = tile;
}

void BoardTestPlayer::Up(InGameUIController& board, int lane) {
  if (route == Route::LaneKeys) {
    host::Input::InjectKey(kLaneKeys[lane], false);
  } else {
    host::Input::InjectTouchEnd(kFirstFinger + lane, KeyboardLanes::LanePoint(board, lane));
  }
  held_[static_cast<std::size_t>(lane)] = nullptr;
}

void BoardTestPlayer::Update() {
  if (!InGameUIController::HasInstance() || ChordiaGamePlay::m_Instance == nullptr) return;
  InGameUIController& board = *InGameUIController::Instance();
  ChordiaGamePlay& stream = *ChordiaGamePlay::m_Instance;
  if (!board.canTouch || !board.gameStarted) return;

  // A held long tile is let go once it is full or gone from the board.
  for (int lane = 0; lane < 4; ++lane) {
    const NoteSimple* held = held_[static_cast<std::size_t>(lane)];
    if (held == nullptr) continue;
    const auto* multi = static_cast<const NoteMulti*>(held);
    const bool stillOnBoard = std::find(board.listNoteActive.begin(), board.listNoteActive.end(),
                                        held) != board.listNoteActive.end();
    if (!stillOnBoard || multi->IsMoveCompleted()) {
      if (stillOnBoard && multi->IsMoveCompleted()) ++holdsDone;
      Up(board, lane);
    }
  }

  const GameState state = stream.currentState;
  if (state == GameState::Tutorial) {
    // The tutorial stopped on a tile: tap it (taps before the spotlight is ready do nothing).
    const NoteSimple* tile = board.noteTutorial;
    if (tutorialTapDelay >= 0.0f && tile != nullptr && tile->IsClickable()) {
      tutorialWait_ += host::Time::deltaTime();
      if (tutorialWait_ >= tutorialTapDelay && tutorialWait_ >= nextTutorialTap_) {
        nextTutorialTap_ = tutorialWait_ + kTutorialRetap;
        const host::Vec2 at = board.BoardToScreen(
            {tile->gameObject().localPosition.x + 136.0f, tile->Y() + 240.0f, 0.0f});
        host::Input::InjectTouchBegin(kFirstFinger, at);
        host::Input::InjectTouchEnd(kFirstFinger, at);
        ++tutorialTaps;
      }
    }
    return;
  }
  tutorialWait_ = 0.0f;
  nextTutorialTap_ = 0.0f;
  if (state != GameState::Playing && state != GameState::AutoPlay && state != GameState::Continue) {
    if (pressStart && !started_ && board.startObj != nullptr && board.startObj->IsClickable()) {
      started_ = true;
      const host::Vec3 start = board.startObj->gameObject().localPosition;
      // Lane keys press at the perfect line, below the start tile, so both routes start the
      // run as a player does: a touch (the mouse, for keys) on the start tile.
      const int lane = static_cast<int>(start.x) / InGameUIController::tileWidth;
      const int finger = route == Route::LaneKeys ? 0 : kFirstFinger + lane;
      const host::Vec2 at = board.BoardToScreen({start.x + 136.0f, start.y + 240.0f, 0.0f});
      host::Input::InjectTouchBegin(finger, at);
      host::Input::InjectTouchEnd(finger, at);
    }
    return;
  }

  // Injected input is read by the board's next touch pass. When the board has not had its pass
  // in this frame yet, it still moves once (this frame) before that; when it has, it reads the
  // input before it moves again.
  // After a continue the run waits for a touch: the player taps the next tile, the one left
  // undone among them, and the run goes on from there.
  if (state == GameState::Continue) {
    for (NoteSimple* tile : board.listNoteActive) {
      if (!tile->IsClickable()) continue;
      if (std::find(injected_.begin(), injected_.end(), tile) != injected_.end()) break;
      ++presses;
      injected_.assign(1, tile);
      Down(board, tile->indexColumn, tile);
      if (!tile->isLongNote) Up(board, tile->indexColumn);
      break;
    }
    return;
  }
  const bool moving = state == GameState::Playing || state == GameState::AutoPlay;
  const float frameMove = moving ? TessaroGameplayData::Instance().cameraSpeed *
                                       host::Time::smoothDeltaTime() / InGameUIController::scale
                                 : 0.0f;
  const bool boardMovesFirst = board.LastInputFrame() != host::Time::frameCount();
  const float perfectY = board.GetPerfectLocation().y + (boardMovesFirst ? frameMove : 0.0f);
  // Tiles pressed last frame are judged this frame (the input arrives a frame later).
  injectedNow_.clear();
  for (NoteSimple* tile : board.listNoteActive) {
    if (!tile->IsClickable()) continue;
    if (std::find(injected_.begin(), injected_.end(), tile) != injected_.end()) continue;
    const float passed = perfectY - (tile->Y() + tile->centerNotePos);
    if (!offsetDrawn_) {
      offsetDrawn_ = true;
      offset_ = pressOffset;
      if (pressJitter > 0.0f) {
        offset_ += pressJitter * (static_cast<float>(GameRandom::Range(0, 2001)) / 1000.0f - 1.0f);
      }
    }
    // Pressing now lands `passed` from the wanted place, waiting a frame lands a frame's move
    // later: press on the frame that lands within half a frame's move of it.
    if (passed + frameMove / 2.0f < offset_) break;  // tiles above come later still
    const int lane = tile->indexColumn;
    if (held_[static_cast<std::size_t>(lane)] != nullptr) break;  // that finger is busy
    const int number = presses + 1;
    // Left alone: the board ends the run when it passes.
    if (missAtPress > 0 && number % missAtPress == 0) break;
    ++presses;
    // The next row gets its own place; a paired row's partner goes with its row.
    const bool paired = tile->data != nullptr && (tile->data->type == NoteDataType::Dual_Single ||
                                                  tile->data->type == NoteDataType::Dual_Multi);
    if (!paired || tile->isSilentNote) offsetDrawn_ = false;
    if (number == wrongAtPress) {
      // A column free in this row and the next ones, so the touch lands on no tile at all.
      bool used[4] = {false, false, false, false};
      int looked = 0;
      for (NoteSimple* other : board.listNoteActive) {
        if (!other->IsClickable()) continue;
        used[other->indexColumn % 4] = true;
        if (++looked == 3) break;
      }
      int wrong = (lane + 1) % 4;
      for (int k = 0; k < 4 && used[wrong]; ++k) wrong = (wrong + 1) % 4;
      Down(board, wrong, nullptr);
      Up(board, wrong);
      break;
    }
    injectedNow_.push_back(tile);
    Down(board, lane, tile);
    if (!tile->isLongNote) Up(board, lane);
    // Keep going: the silent partner of a paired row goes in the same frame.
  }
  injected_.swap(injectedNow_);
}
