// Registers the scenes this folder builds with the scene stack.
#pragma once

// The message box, the one-button notice and the empty placeholder screen.
void RegisterNavigationScenes();
// The widget demonstration screen "Demo" (reached from the command line only).
void RegisterDemoScene();
