// The desktop window's habits: full screen on F11 or Alt+Enter, and the window's size, place and
// full screen remembered in the settings store for the next start.
#pragma once

#include <optional>
#include <string>

#include "host/render/RenderDevice.hpp"

namespace host {

class Engine;
class RenderDevice;

namespace WindowHabits {
// Settings keys of the remembered window.
inline constexpr const char* kX = "WINDOW_X";
inline constexpr const char* kY = "WINDOW_Y";
inline constexpr const char* kWidth = "WINDOW_WIDTH";
inline constexpr const char* kHeight = "WINDOW_HEIGHT";
inline constexpr const char* kFullscreen = "WINDOW_FULLSCREEN";

// The remembered place, when one was stored.
std::optional<WindowPlace> Remembered();
bool RememberedFullscreen();
// Stores the device's window as it stands (the place only when it is a plain window).
void Remember(const RenderDevice& device);
// Full screen on or off, remembered. Error text, empty on success.
std::string ToggleFullscreen(RenderDevice& device);
// Installs the keys and the window listener for the device's window.
void Install(Engine& engine, RenderDevice& device);
}  // namespace WindowHabits

}  // namespace host
