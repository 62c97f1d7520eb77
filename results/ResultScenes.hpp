// Registers the screens and pop-ups this folder builds with the scene stack.
#pragma once

// "ResultUI", "LevelUpPopUp", "DailyAchivement", "ProfilePopup" and "WeeklyReward".
void RegisterResultScenes();
