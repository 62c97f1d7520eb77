// Registers the welcome screen and the tutorial and quest introductions with the scene stack.
#pragma once

// "OnBoarding" (a screen), "BadMessagePopup" and "IntroQuest" (pop-ups).
void RegisterIntroScenes();
