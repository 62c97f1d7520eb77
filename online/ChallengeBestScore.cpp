// The per-mode best scores: lookups by mode text and by game-mode value.
#include "online/ChallengeBestScore.hpp"

// Maps a mode, given as text or as a number, onto one of three score fields: "skilled" and 2 reach
// the same one. Whatever is not recognised goes to master, so a misspelt name reads or overwrites
// that score.
std::int32_t ChallengeBestScore::GetScoreByName(std::string_view name) const {
  if (name == "beginner") return beginner;
  if (name == "skilled") return skilled;
  return master;
}

void ChallengeBestScore::SetScoreByName(std::string_view name, std::int32_t score) {
  if (name == "beginner") {
    beginner = score;
  } else if (name == "skilled") {
    skilled = score;
  } else {
    master = score;
  }
}

std::int32_t ChallengeBestScore::GetBestScoreByType(int type) const {
  if (type == 1) return beginner;
  if (type == 2) return skilled;
  return master;
}

void ChallengeBestScore::SetScoreByType(int type, std::int32_t score) {
  if (type == 1) {
    beginner = score;
  } else if (type == 2) {
    skilled = score;
  } else {
    master = score;
  }
}

bool ChallengeBestScore::IsNewBestScore(int type, std::int32_t score) const {
  // Strictly less, so equalling a stored 50 is no new best.
  return GetBestScoreByType(type) < score;
}
