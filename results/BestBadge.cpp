// The badge rule: a 0, or a run that did not beat the best, never reads as a record.
#include "results/BestBadge.hpp"

BestBadge BestBadgeFor(int previousBest, int score) {
  if (score <= 0) return BestBadge::None;
  if (score > previousBest) return BestBadge::NewBest;
  if (score == previousBest) return BestBadge::HighScore;
  return BestBadge::None;
}
