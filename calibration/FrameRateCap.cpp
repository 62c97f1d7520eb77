// Stored frame-rate cap and how it paces the engine and the display.
#include "calibration/FrameRateCap.hpp"

#include <SDL.h>

#include <algorithm>

#include "host/core/Engine.hpp"
#include "host/core/Log.hpp"
#include "host/core/Settings.hpp"
#include "host/render/RenderDevice.hpp"
#include "host/render/Renderer.hpp"

namespace {
// Checks, stores and applies the frame-rate choice. Store and Stored both pass through this test,
// so a number outside the list is neither saved by the one nor returned by the other. Storing
// alone changes no pacing: Apply has to be called afterwards, and it reads the setting again and
// sets both the engine's target and the window's vsync.
bool IsChoice(int cap) {
  return std::find(FrameRateCap::kChoices.begin(), FrameRateCap::kChoices.end(), cap) !=
         FrameRateCap::kChoices.end();
}
}  // namespace

// A bad stored value is replaced only in the answer, not in the settings, so the error is logged
// at each read until a valid choice is stored.
int FrameRateCap::Stored() {
  const int cap = host::Settings::GetInt(kKey, 60);
  if (IsChoice(cap)) return cap;
  host::Log::Error("The stored frame rate " + std::to_string(cap) +
                   " is none of 60, 120, 144 or uncapped; 60 is used");
  return 60;
}

bool FrameRateCap::Store(int cap) {
  if (!IsChoice(cap)) return false;
  host::Settings::SetInt(kKey, cap);
  host::Settings::Save();
  return true;
}

int FrameRateCap::Next(int cap) {
  for (std::size_t i = 0; i < kChoices.size(); ++i) {
    // The remainder closes the circle: 0 stands at index 3, and (3 + 1) % 4 leads back to 60.
    if (kChoices[i] == cap) return kChoices[(i + 1) % kChoices.size()];
  }
  // A number that is not in the list starts again at 60.
  return kChoices.front();
}

std::string FrameRateCap::Describe(int cap) {
  return cap == 0 ? std::string("uncapped (vsync)") : std::to_string(cap) + " a second";
}

int FrameRateCap::DisplayRate(host::RenderDevice* device) {
  SDL_Window* window = device != nullptr ? device->window() : nullptr;
  SDL_DisplayMode mode{};
  if (window == nullptr || SDL_GetWindowDisplayMode(window, &mode) != 0) return 0;
  return mode.refresh_rate >= kLowestDisplayRate && mode.refresh_rate <= kHighestDisplayRate
             ? mode.refresh_rate
             : 0;
}

void FrameRateCap::Apply(host::Engine& engine) {
  const int cap = Stored();
  host::RenderDevice* device = host::Renderer::HasInstance() && host::Renderer::Instance().IsOpen()
                                   ? host::Renderer::Instance().device()
                                   : nullptr;
  if (device == nullptr || !device->IsWindow()) {
    // Without a window nothing waits for the display: an uncapped run would spin a core, so it
    // keeps the usual 60.
    engine.SetTargetFrameRate(cap == 0 ? 60 : cap);
    return;
  }
  // Until the player chooses, frames come as often as the display shows them, where it says.
  const int display = host::Settings::HasKey(kKey) ? 0 : DisplayRate(device);
  engine.SetTargetFrameRate(display > 0 ? display : cap);
  if (SDL_RenderSetVSync(device->renderer(), cap == 0 ? 1 : 0) != 0 && cap == 0) {
    host::Log::Warning(std::string("This display cannot wait for vsync (") + SDL_GetError() +
                       "): uncapped frames are not paced");
  }
}
