// Input gathering: touch phases per finger, the mouse as finger 0, keys, text, window events.
#include "host/input/Input.hpp"

#include <SDL.h>

#include <algorithm>
#include <thread>
#include <utility>

#include "host/core/Engine.hpp"
#include "host/core/Log.hpp"
#include "host/physics/Screen.hpp"

namespace host {

// Turns SDL events and queued injections into one snapshot of touches, keys and text per frame,
// which the static getters then read. Install hooks BeginFrame into the engine's input phase;
// BeginFrame clears what belonged to the last frame, replays held-back and injected input, then
// pumps SDL, and both routes meet in Apply for touches and ApplyKey for keys. The down and up
// flags and the typed text last one frame, while held keys, finger slots and covers persist.
// Between frames WaitForPress only peeks at the queue, so the events that end the wait are still
// there for the next BeginFrame.
Input::Input() {
  touches_.reserve(16);
  pending_.reserve(32);
  carry_.reserve(16);
  work_.reserve(32);
  frameStart_.reserve(16);
  typed_.reserve(64);
  fingers_.reserve(16);
  downTime_.fill(-1.0);
}

// Handles are closed before their subsystem is shut down. The subsystem is quit only if its start
// in PumpSdl succeeded, which keeps SDL's init and quit counts matched.
Input::~Input() {
  for (void* c : controllers_) SDL_GameControllerClose(static_cast<SDL_GameController*>(c));
  if (controllersStarted_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

// Creates the instance up front, so SetCover, which does nothing without one, works from here on.
// The hook looks the instance up on every call instead of capturing it, so it holds no pointer
// that ResetProcessState could leave dangling.
void Input::Install(Engine& engine) {
  Input::Instance();
  engine.AddPhaseHook(FramePhase::Input, [] { Input::Instance().BeginFrame(); });
  engine.SetInputWaiter(
      [](std::chrono::steady_clock::time_point until) { return Input::WaitForPress(until); });
}

namespace {

// Presses and releases of keys, buttons and fingers, and a request to close: what must not wait
// for the next frame.
bool PressQueued() {
  // Each range relies on SDL numbering the down and up events next to each other, with motion
  // outside the pair, so a moving mouse or finger never counts as a press. Key repeats do count
  // here, although HandleSdl ignores them later.
  const std::pair<Uint32, Uint32> ranges[] = {
      {SDL_QUIT, SDL_QUIT},
      {SDL_KEYDOWN, SDL_KEYUP},
      {SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP},
      {SDL_CONTROLLERBUTTONDOWN, SDL_CONTROLLERBUTTONUP},
      {SDL_FINGERDOWN, SDL_FINGERUP},
  };
  for (const auto& [first, last] : ranges) {
    // With a null buffer and the peek action SDL only counts matching events and removes none.
    if (SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, first, last) > 0) return true;
  }
  return false;
}

}  // namespace

// The queue is checked before the clock, so a press that is already waiting answers true even when
// `until` has passed.
bool Input::WaitForPress(std::chrono::steady_clock::time_point until) {
  using clock = std::chrono::steady_clock;
  if (SDL_WasInit(SDL_INIT_VIDEO) == 0) {
    std::this_thread::sleep_until(until);
    return false;
  }
  for (;;) {
    SDL_PumpEvents();
    if (PressQueued()) return true;
    const auto now = clock::now();
    if (now >= until) return false;
    // Rounds down to whole milliseconds: with 5.7 ms left SDL waits at most 5, and the remaining
    // 0.7 counts as 0 and is slept off below, so the wait doesn't overshoot through rounding.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - now);
    // SDL_WaitEventTimeout returns at once while anything is queued, so with a mouse motion left
    // in the queue it would make this loop spin. The one-millisecond sleeps take its place then.
    if (SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0 ||
        left.count() < 1) {
      // Other events wait in the queue for the frame (a moving mouse), or less than a
      // millisecond is left: look again shortly.
      std::this_thread::sleep_until(std::min(until, now + std::chrono::milliseconds(1)));
      continue;
    }
    // Sleeps until any event arrives, within the whole milliseconds left.
    SDL_WaitEventTimeout(nullptr, static_cast<int>(left.count()));
  }
}

int Input::touchCount() {
  return static_cast<int>(Instance().touches_.size());
}
// A bad index, negative ones included (they turn into huge unsigned values), throws
// std::out_of_range. The reference is good only until the next BeginFrame, which changes the list.
const Touch& Input::GetTouch(int index) {
  return Instance().touches_.at(static_cast<std::size_t>(index));
}
const std::vector<Touch>& Input::touches() {
  return Instance().touches_;
}

bool Input::GetKey(Key key) {
  return GetKeyByScancode(static_cast<int>(key));
}
bool Input::GetKeyDown(Key key) {
  return GetKeyDownByScancode(static_cast<int>(key));
}
bool Input::GetKeyUp(Key key) {
  const int k = static_cast<int>(key);
  return k >= 0 && k < kKeys && Instance().up_[static_cast<std::size_t>(k)];
}
bool Input::GetKeyByScancode(int scancode) {
  return scancode >= 0 && scancode < kKeys && Instance().held_[static_cast<std::size_t>(scancode)];
}
bool Input::GetKeyDownByScancode(int scancode) {
  return scancode >= 0 && scancode < kKeys && Instance().down_[static_cast<std::size_t>(scancode)];
}
bool Input::GetKeyUpByScancode(int scancode) {
  return scancode >= 0 && scancode < kKeys && Instance().up_[static_cast<std::size_t>(scancode)];
}
// downTime_ keeps old times from earlier frames, so the down flag decides whether the stored one
// belongs to this frame.
double Input::GetKeyDownTime(int code) {
  if (code < 0 || code >= kKeys || !Instance().down_[static_cast<std::size_t>(code)]) return -1.0;
  return Instance().downTime_[static_cast<std::size_t>(code)];
}
// A view into the frame's buffer: copy it to keep it past the next BeginFrame.
std::string_view Input::typedText() {
  return Instance().typed_;
}

void Input::SetTextInputActive(bool active) {
  if (SDL_WasInit(SDL_INIT_VIDEO) == 0) return;
  if (active) {
    SDL_StartTextInput();
  } else {
    SDL_StopTextInput();
  }
}

void Input::InjectTouchBegin(int fingerId, Vec2 position, double time) {
  Instance().pending_.push_back({Kind::Begin, fingerId, position, 0, {}, time});
}
void Input::InjectTouchMove(int fingerId, Vec2 position, double time) {
  Instance().pending_.push_back({Kind::Move, fingerId, position, 0, {}, time});
}
void Input::InjectTouchEnd(int fingerId, Vec2 position, double time) {
  Instance().pending_.push_back({Kind::End, fingerId, position, 0, {}, time});
}
void Input::InjectTouchCancel(int fingerId) {
  Instance().pending_.push_back({Kind::Cancel, fingerId, {}, 0, {}});
}
void Input::InjectKey(Key key, bool down, double time) {
  InjectCode(static_cast<int>(key), down, time);
}
// The code isn't checked here; ApplyKey drops one outside 0..kKeys-1 when the queue is replayed.
void Input::InjectCode(int code, bool down, double time) {
  Instance().pending_.push_back({down ? Kind::KeyDown : Kind::KeyUp, 0, {}, code, {}, time});
}
void Input::InjectText(std::string_view utf8) {
  Instance().pending_.push_back({Kind::Text, 0, {}, 0, std::string(utf8)});
}

// Listeners can't be removed, so whatever one captures must outlive this Input.
void Input::AddEventListener(EventListener listener) {
  Instance().listeners_.push_back(std::move(listener));
}

// Must run once per frame: a second call would drop the down and up flags and typed text before
// the game read them.
void Input::BeginFrame() {
  // Fingers that ended last frame are gone; the rest hold still until an event moves them.
  touches_.erase(std::remove_if(touches_.begin(), touches_.end(),
                                [](const Touch& t) {
                                  return t.phase == TouchPhase::Ended ||
                                         t.phase == TouchPhase::Canceled;
                                }),
                 touches_.end());
  // Rebuilt in the order of touches_, because Apply looks up a finger's start position by its
  // index there.
  frameStart_.clear();
  for (Touch& t : touches_) {
    t.phase = TouchPhase::Stationary;
    t.deltaPosition = {};
    frameStart_.push_back(t.position);
  }
  down_.fill(false);
  up_.fill(false);
  typed_.clear();

  // Ends held back from last frame first, then what arrived since.
  carry_.swap(work_);
  // Apply may hold back new releases during the loop below. They go into carry_ while work_ is
  // being walked, and so wait for the next frame.
  carry_.clear();
  work_.insert(work_.end(), pending_.begin(), pending_.end());
  pending_.clear();
  for (const Pending& p : work_) {
    switch (p.kind) {
      case Kind::KeyDown:
        ApplyKey(p.key, true, p.time);
        break;
      case Kind::KeyUp:
        ApplyKey(p.key, false, p.time);
        break;
      case Kind::Text:
        typed_ += p.text;
        break;
      default:
        Apply(p.kind, p.finger, p.position, p.time);
        break;
    }
  }
  work_.clear();
  // Comes after the replay, so SDL events act on touches and keys that injections have already
  // changed. Anything a listener injects during the pump waits for the next frame.
  PumpSdl();
}

void Input::Apply(Kind kind, int finger, Vec2 position, double time) {
  auto it = std::find_if(touches_.begin(), touches_.end(),
                         [finger](const Touch& t) { return t.fingerId == finger; });
  if (kind == Kind::Begin) {
    if (it != touches_.end() && it->phase != TouchPhase::Ended &&
        it->phase != TouchPhase::Canceled) {
      return;  // already down: a repeated press of the same finger is ignored
    }
    if (it != touches_.end()) touches_.erase(it);
    touches_.push_back({finger, TouchPhase::Began, position, {}, time});
    frameStart_.push_back(position);
    return;
  }
  if (it == touches_.end()) return;  // a move or end of a finger never seen
  const std::size_t index = static_cast<std::size_t>(it - touches_.begin());
  const Vec2 start = index < frameStart_.size() ? frameStart_[index] : it->position;
  // A cancel has no position of its own, so the touch keeps its last position and time.
  if (kind == Kind::Cancel) {
    it->phase = TouchPhase::Canceled;
    return;
  }
  // Example: down at (100, 200) and up at (103, 200) within one frame shows Began at (103, 200)
  // now, still with the press's time, and Ended with a zero delta next frame. Ending it at once
  // would hide the press from code that looks for Began.
  if (kind == Kind::End && it->phase == TouchPhase::Began) {
    // A tap shorter than a frame: the press shows this frame, the release the next.
    it->position = position;
    carry_.push_back({Kind::End, finger, position, 0, {}, time});
    return;
  }
  // Measured from the frame's start, not from the previous event, so several moves add up: from x
  // = 10 to 12 and then 15 gives a delta of 5, not 3.
  it->deltaPosition = position - start;
  it->position = position;
  it->time = time;
  if (kind == Kind::End) {
    it->phase = TouchPhase::Ended;
  } else if (it->phase != TouchPhase::Began) {
    // A finger that began this frame stays Began; its move shows next frame as a delta.
    if (it->deltaPosition.x != 0.0f || it->deltaPosition.y != 0.0f) it->phase = TouchPhase::Moved;
  }
}

// Only changes of the held state set flags, so a repeated press or a release without a press has
// no effect. A key pressed and released within one frame reads as down and up but not held.
void Input::ApplyKey(int scancode, bool down, double time) {
  if (scancode < 0 || scancode >= kKeys) return;
  const auto k = static_cast<std::size_t>(scancode);
  if (down && !held_[k]) {
    down_[k] = true;
    downTime_[k] = time;
  }
  if (!down && held_[k]) up_[k] = true;
  held_[k] = down;
}

// Maps SDL's finger id to a small touch id. Without `create`, an unknown finger answers -1.
int Input::FingerSlot(std::int64_t sdlFinger, bool create) {
  for (const FingerMap& f : fingers_) {
    if (f.sdlId == sdlFinger) return f.slot;
  }
  if (!create) return -1;
  // The lowest free id from 1 up; 0 belongs to the mouse.
  int slot = 1;
  for (bool taken = true; taken; ++slot) {
    taken = std::any_of(fingers_.begin(), fingers_.end(),
                        [slot](const FingerMap& f) { return f.slot == slot; });
    // Leaves before the loop's increment, so `slot` stays on the free id: with 1 and 3 in use the
    // result is 2.
    if (!taken) break;
  }
  fingers_.push_back({sdlFinger, slot});
  return slot;
}

// Example: a pump at tick 1000 puts an event stamped 988 12 ms before pumpClock_. Across the wrap,
// a pump at tick 5 and a stamp of 0xfffffffb still give an age of 10 ms. A stamp of 1003 gives a
// huge age and so falls under the check below.
double Input::EventTime(unsigned timestamp) const {
  // Unsigned difference: right across the tick count's wrap; an event stamped after the pump
  // began (it arrived while pumping) counts as now.
  const unsigned age = pumpTicks_ - timestamp;
  if (age > 0x7fffffffu) return pumpClock_;
  return pumpClock_ - static_cast<double>(age) / 1000.0;
}

void Input::OpenController(int deviceIndex) {
  if (SDL_IsGameController(deviceIndex) == SDL_FALSE) return;
  SDL_GameController* c = SDL_GameControllerOpen(deviceIndex);
  if (c == nullptr) {
    Log::Warning(std::string("A game controller could not be opened: ") + SDL_GetError());
    return;
  }
  controllers_.push_back(c);
  Log::Info(std::string("Game controller: ") + SDL_GameControllerName(c));
}

void Input::PumpSdl() {
  if (SDL_WasInit(SDL_INIT_VIDEO) == 0) return;
  // Game controllers are looked for once the window's events flow; their buttons play lanes.
  if (!controllersTried_) {
    // Set before the attempt, so a failed start is logged once and not retried every frame.
    // Controllers already plugged in are announced by SDL as added devices, which HandleSdl opens.
    controllersTried_ = true;
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0) {
      controllersStarted_ = true;
    } else {
      Log::Warning(std::string("No game controllers: ") + SDL_GetError());
    }
  }
  // Both clocks are read together before polling; EventTime converts every stamp of this pump from
  // this pair.
  pumpTicks_ = SDL_GetTicks();
  pumpClock_ = Engine::Exists() ? Engine::Get().clock().realtimeSinceStartup() : 0.0;
  SDL_Event event;
  while (SDL_PollEvent(&event) != 0) HandleSdl(event);
}

void Input::HandleSdl(const SDL_Event& event) {
  // Mouse positions come in window units and touches are kept in pixels: at density 2 a click at
  // (150, 80) becomes (300, 160).
  const float density = Screen::pixelDensity();
  switch (event.type) {
    case SDL_QUIT:
      if (Engine::Exists()) Engine::Get().RequestQuit();
      break;
    case SDL_KEYDOWN:
      if (event.key.repeat == 0)
        ApplyKey(event.key.keysym.scancode, true, EventTime(event.key.timestamp));
      break;
    case SDL_KEYUP:
      ApplyKey(event.key.keysym.scancode, false, EventTime(event.key.timestamp));
      break;
    case SDL_CONTROLLERDEVICEADDED:
      OpenController(event.cdevice.which);
      break;
    case SDL_CONTROLLERDEVICEREMOVED:
      // Here `which` is an instance id, while for an added device it is a device index. The handle
      // leaves the list before it is closed, so the destructor can't close it again.
      if (SDL_GameController* c = SDL_GameControllerFromInstanceID(event.cdevice.which)) {
        const auto at = std::find(controllers_.begin(), controllers_.end(), c);
        if (at != controllers_.end()) {
          controllers_.erase(at);
          SDL_GameControllerClose(c);
        }
      }
      break;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
      // The bound keeps codes inside the key arrays: button 3 becomes 515, and the highest, 31,
      // becomes 543, the last index.
      if (event.cbutton.button < kGamepadButtons) {
        ApplyKey(kGamepadBase + event.cbutton.button, event.type == SDL_CONTROLLERBUTTONDOWN,
                 EventTime(event.cbutton.timestamp));
      }
      break;
    case SDL_TEXTINPUT:
      typed_ += event.text.text;
      break;
    case SDL_MOUSEBUTTONDOWN:
      // SDL can also report a touch as a mouse event. Skipping those keeps one finger from
      // appearing both as finger 0 and under its own id.
      if (event.button.which != SDL_TOUCH_MOUSEID && event.button.button == SDL_BUTTON_LEFT) {
        mouseDown_ = true;
        Apply(Kind::Begin, 0, {event.button.x * density, event.button.y * density},
              EventTime(event.button.timestamp));
      }
      break;
    case SDL_MOUSEMOTION:
      // After a quick click the touch is still listed as Began, so without the mouseDown_ check
      // later hovering in that frame would drag it along.
      if (event.motion.which != SDL_TOUCH_MOUSEID && mouseDown_) {
        Apply(Kind::Move, 0, {event.motion.x * density, event.motion.y * density},
              EventTime(event.motion.timestamp));
      }
      break;
    case SDL_MOUSEBUTTONUP:
      if (event.button.which != SDL_TOUCH_MOUSEID && event.button.button == SDL_BUTTON_LEFT) {
        mouseDown_ = false;
        Apply(Kind::End, 0, {event.button.x * density, event.button.y * density},
              EventTime(event.button.timestamp));
      }
      break;
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
      // Touch positions arrive as 0..1 of the window.
      const Vec2 p{event.tfinger.x * static_cast<float>(Screen::width()),
                   event.tfinger.y * static_cast<float>(Screen::height())};
      // Only a finger going down may claim an id; a motion or lift of an unknown finger is
      // dropped.
      const int slot = FingerSlot(event.tfinger.fingerId, event.type == SDL_FINGERDOWN);
      if (slot < 0) break;
      const double at = EventTime(event.tfinger.timestamp);
      if (event.type == SDL_FINGERDOWN) {
        Apply(Kind::Begin, slot, p, at);
      } else if (event.type == SDL_FINGERMOTION) {
        Apply(Kind::Move, slot, p, at);
      } else {
        Apply(Kind::End, slot, p, at);
        // Frees the id for the next finger that goes down.
        fingers_.erase(std::remove_if(fingers_.begin(), fingers_.end(),
                                      [&](const FingerMap& f) { return f.slot == slot; }),
                       fingers_.end());
      }
      break;
    }
    case SDL_WINDOWEVENT:
      if (Engine::Exists()) {
        if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST)
          Engine::Get().SetApplicationFocused(false);
        if (event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED)
          Engine::Get().SetApplicationFocused(true);
        if (event.window.event == SDL_WINDOWEVENT_MINIMIZED)
          Engine::Get().SetApplicationPaused(true);
        if (event.window.event == SDL_WINDOWEVENT_RESTORED)
          Engine::Get().SetApplicationPaused(false);
      }
      break;
    default:
      break;
  }
  // Runs for every event, including those ignored above, and after this class has applied its own
  // changes. A listener must not add another from here, since that could reallocate the list being
  // walked.
  for (auto& listener : listeners_) listener(event);
}

// Without an instance nothing is done, so an owner clearing its cover during teardown doesn't
// create a new Input. The pointer serves only as an identity and is never dereferenced. An owner
// is listed once however often it covers, so a single clear removes it, while other owners' covers
// stay in force.
void Input::SetCover(const void* owner, bool covered) {
  if (!HasInstance()) return;
  auto& covers = Instance().covers_;
  const auto at = std::find(covers.begin(), covers.end(), owner);
  if (covered && at == covers.end()) covers.push_back(owner);
  if (!covered && at != covers.end()) covers.erase(at);
}

bool Input::Covered() {
  return HasInstance() && !Instance().covers_.empty();
}

}  // namespace host
