// The calls the result screens make into parts other folders build (ranking, the backend's
// global sort, the challenge list, sharing, reward videos, the social login). Each is set by
// its owner at start-up; an unset one does nothing and says so in the log once.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <utility>

#include "host/core/Log.hpp"
#include "host/core/Singleton.hpp"
#include "player/InfoPlayerInSong.hpp"

class ResultServices : public host::Singleton<ResultServices> {
 public:
  // Ranking service: the player's entry for a song, whether it has data, the player just beaten
  // and the player's 0-based rank.
  std::function<void(std::int32_t songId, std::int32_t crown, std::int32_t star,
                     std::int32_t score)>
      addOrUpdateMeScore;
  std::function<bool()> rankingIsInit;
  std::function<std::optional<InfoPlayerInSong>(std::int32_t songId)> getYouBeatPlayerBySong;
  std::function<std::int32_t(std::int32_t songId)> getRankMeBySong;
  // The player's place in the global ranking (index_me) when known, and a request to refresh it
  // (from 1, 50 entries), answered through the callback on the main thread.
  std::function<std::optional<std::int32_t>()> globalRankIndexMe;
  std::function<void(std::function<void()> refreshed)> requestGlobalRanking;
  // Social login (start it; the answer comes on the message bus).
  std::function<void()> loginFacebook;
  // The backend function "SortGlobally": score, totalUser, challengeType; the answer text or the
  // failure text, on the main thread.
  std::function<void(std::int32_t score, std::int32_t totalUser, const std::string& challengeType,
                     std::function<void(const std::string& answer)> onSuccess,
                     std::function<void(const std::string& error)> onFailure)>
      sortGlobally;
  // The challenge list: its current number of players (negative while unknown) and the posting
  // of a run's score.
  std::function<std::int32_t()> challengeTotalUser;
  std::function<void(std::int32_t score)> challengePostScore;
  // Sharing: post a screenshot of the result, whether a screenshot is being taken, and the
  // share component's progress and cancel handlers.
  std::function<void()> shareResult;
  std::function<bool()> isTakingScreenshot;
  std::function<void(const std::string& text)> shareProgress;
  std::function<void()> shareCancel;
  // A reward video whose reward is diamonds.
  std::function<void()> showRewardVideoForDiamonds;
  // The new-best sound.
  std::function<void()> playNewBestSound;

  // Calls `hook` with the arguments when it is set; otherwise logs once that `name` waits.
  template <class R, class... Params, class... Args>
  R Call(const char* name, const std::function<R(Params...)>& hook, R fallback, Args&&... args) {
    if (hook) return hook(std::forward<Args>(args)...);
    Missing(name);
    return fallback;
  }
  template <class... Params, class... Args>
  void Run(const char* name, const std::function<void(Params...)>& hook, Args&&... args) {
    if (hook) {
      hook(std::forward<Args>(args)...);
      return;
    }
    Missing(name);
  }
  // Logs, once per name, that a call is not connected.
  void Missing(const std::string& name) {
    if (!missing_.insert(name).second) return;
    host::Log::Warning("Result screens: " + name + " is not connected; nothing happens");
  }
  bool WasMissing(const std::string& name) const { return missing_.count(name) != 0; }

 private:
  friend class host::Singleton<ResultServices>;
  ResultServices() = default;
  std::set<std::string> missing_;
};
