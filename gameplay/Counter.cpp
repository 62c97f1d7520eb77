// Run tally storage and arithmetic.
#include "gameplay/Counter.hpp"

#include <numeric>

#include "gameplay/PressTiming.hpp"
#include "gameplay/RunState.hpp"
#include "gameplay/Types.hpp"

// Keeps the run's tally in RunState: totals by key in a map and, beside them, a list of the
// amounts counted under KeyScore, so the score can be summed a second way. Clear empties both,
// along with the press counts and timing.
const char* ToString(GameState state) {
  switch (state) {
    case GameState::Invalid:
      return "Invalid";
    case GameState::Initialized:
      return "Initialized";
    case GameState::Playing:
      return "Playing";
    case GameState::Paused:
      return "Paused";
    case GameState::GameOver:
      return "GameOver";
    case GameState::Continue:
      return "Continue";
    case GameState::AutoPlay:
      return "AutoPlay";
    case GameState::Tutorial:
      return "Tutorial";
  }
  return "Invalid";
}

std::unordered_map<std::string, int>& Counter::countData() {
  return RunState::Instance().countData;
}

std::vector<int>& Counter::listScore() {
  return RunState::Instance().listScore;
}

int Counter::Count(const std::string& key, int value) {
  int& total = countData()[key];
  total += value;
  // Counting 3 and then 5 gives a total of 8 here and the list {3, 5}.
  if (key == KeyScore) listScore().push_back(value);
  return total;
}

int Counter::GetQuantity(const std::string& key) {
  // Looks up with find, since operator[] would add an entry for an absent key.
  auto it = countData().find(key);
  return it == countData().end() ? 0 : it->second;
}

int Counter::GetHideScore() {
  return std::accumulate(listScore().begin(), listScore().end(), 0);
}

void Counter::Clear() {
  countData().clear();
  listScore().clear();
  pefect = 0;
  good = 0;
  bad = 0;
  PressTiming::Current().Reset();
}

void Counter::Remove(const std::string& key) {
  countData().erase(key);
  // The list goes too, so both score accounts read 0 again.
  if (key == KeyScore) listScore().clear();
}
