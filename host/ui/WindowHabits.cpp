// Full screen keys and the remembered window.
#include "host/ui/WindowHabits.hpp"

#include <SDL.h>

#include "host/core/Engine.hpp"
#include "host/core/Log.hpp"
#include "host/core/Settings.hpp"
#include "host/input/Input.hpp"

namespace host::WindowHabits {

// Keeps the window's place and full screen state in the settings store and switches full screen
// from the keyboard. Install hooks the key check into the input phase and listens for moves and
// size changes, which call Remember. ToggleFullscreen stores the plain window's place on the way
// in and puts it back on the way out.
std::optional<WindowPlace> Remembered() {
  if (!Settings::HasKey(kWidth) || !Settings::HasKey(kHeight)) return std::nullopt;
  WindowPlace place;
  place.x = Settings::GetInt(kX, 0);
  place.y = Settings::GetInt(kY, 0);
  place.width = Settings::GetInt(kWidth, 0);
  place.height = Settings::GetInt(kHeight, 0);
  // A size of zero or less counts as nothing stored; x and y pass at any value, since a monitor
  // left of the main one has negative coordinates.
  if (place.width <= 0 || place.height <= 0) return std::nullopt;
  return place;
}

bool RememberedFullscreen() {
  return Settings::GetInt(kFullscreen, 0) != 0;
}

void Remember(const RenderDevice& device) {
  if (!device.IsWindow()) return;
  Settings::SetInt(kFullscreen, device.IsFullscreen() ? 1 : 0);
  // Full screen, maximised or minimised, the window keeps the place it had before.
  if (const auto place = device.Place()) {
    Settings::SetInt(kX, place->x);
    Settings::SetInt(kY, place->y);
    Settings::SetInt(kWidth, place->width);
    Settings::SetInt(kHeight, place->height);
  }
}

std::string ToggleFullscreen(RenderDevice& device) {
  const bool leaving = device.IsFullscreen();
  if (!leaving) Remember(device);  // the place to come back to
  // Copied before the switch, so nothing stored while the mode changes can alter the place to
  // return to.
  const std::optional<WindowPlace> back = Remembered();
  const std::string error = device.SetFullscreen(!leaving);
  // A failed switch skips the last Remember, so the new state is not recorded.
  if (!error.empty()) {
    Log::Warning(error);
    return error;
  }
  // Not every driver gives the old size back on its own.
  if (leaving && back) device.SetPlace(*back);
  Remember(device);
  return {};
}

void Install(Engine& engine, RenderDevice& device) {
  if (!device.IsWindow()) return;
  // Both callbacks keep this pointer after Install returns, so the device must live as long as
  // they can run.
  RenderDevice* target = &device;
  engine.AddPhaseHook(FramePhase::Input, [target] {
    const bool alt =
        Input::GetKeyByScancode(SDL_SCANCODE_LALT) || Input::GetKeyByScancode(SDL_SCANCODE_RALT);
    const bool enter = Input::GetKeyDownByScancode(SDL_SCANCODE_RETURN) ||
                       Input::GetKeyDownByScancode(SDL_SCANCODE_KP_ENTER);
    if (Input::GetKeyDownByScancode(SDL_SCANCODE_F11) || (alt && enter)) {
      ToggleFullscreen(*target);
    }
  });
  Input::AddEventListener([target](const SDL_Event& event) {
    if (event.type != SDL_WINDOWEVENT) return;
    const auto what = event.window.event;
    if (what == SDL_WINDOWEVENT_MOVED || what == SDL_WINDOWEVENT_SIZE_CHANGED) Remember(*target);
  });
}

}  // namespace host::WindowHabits
