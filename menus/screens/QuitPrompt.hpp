// The question before the game closes, asked from the home screen's back key and settings.
#pragma once

namespace QuitPrompt {
// Opens the message box: "Quit" ends the frame loop (the settings and the player's record are
// saved at shutdown), "Stay" closes the box.
void Ask();
}  // namespace QuitPrompt
