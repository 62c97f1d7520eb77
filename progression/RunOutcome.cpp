// A run's outcome as one rule over numbers.
#include "progression/RunOutcome.hpp"

#include <algorithm>

#include "player/SongBest.hpp"
#include "progression/UserLevel.hpp"
#include "startup/ConfigManager.hpp"

RunOutcome RunOutcome::Of(const RunTally& tally, std::int32_t songId, const RunRecordBefore& before,
                          const RunOutcomeConfig& config) {
  RunOutcome out;
  out.best = before.song;
  // A challenge run skips this block, so its stars stay 0 and `best` remains the record from
  // before. Experience and quest reports are still worked out below.
  if (!tally.challenge) {
    out.stars = std::max(tally.star, 0);
    // Crowns are the part of the count above 3: a tally of 5 gives 5 stars and 2 crowns, a tally
    // of 2 gives no crown.
    out.crowns = std::max(0, out.stars - 3);
    const SongBest after = SongBest::After(before.song, songId, out.crowns, out.stars, tally.score);
    out.best = after.best;
    out.bestChanged = after.changed;
  }
  out.experience = UserLevel::ExpFromScore(tally.score, config.valueExpPerScore);
  Result<LevelStanding> level = LevelStanding::AfterExperience(before.level, before.expNextLevel,
                                                               out.experience, config.levels);
  if (level) {
    out.level = std::move(level).Value();
  } else {
    // When the level step fails, the old standing is copied back, so `reached` stays empty and no
    // level is paid.
    out.level.level = before.level;
    out.level.expNextLevel = before.expNextLevel;
    out.levelError = level.Error();
  }
  if (tally.headphones) out.quests.push_back({DAILYQUEST_PARAM::HEADPHONE, 1});
  // Sent for a challenge run too, with the value 0.
  out.quests.push_back({DAILYQUEST_PARAM::STAR_SONG, out.stars});
  out.quests.push_back({DAILYQUEST_PARAM::SCORE, tally.score});
  out.quests.push_back({DAILYQUEST_PARAM::HIT_PERFECT, tally.perfect});
  return out;
}

RunOutcomeConfig RunOutcome::ConfigNow() {
  RunOutcomeConfig config;
  config.valueExpPerScore = ConfigManager::Instance().GameConfigs().valueExpPerScore;
  config.levels = ConfigManager::Instance().configUserLevel.get();
  return config;
}
