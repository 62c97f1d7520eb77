// Records of the result screens: the best challenge scores kept in the settings store.
#pragma once

// One best score per challenge mode, stored as JSON under "CHALLENGE_MYSCORE": the challenge
// client's record, one type for the whole game.
#include "online/ChallengeBestScore.hpp"
