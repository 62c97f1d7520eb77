// Owner of the one player record: load or create it, the currency, lives and purchase
// operations with their notifications, and the writes of the profile file.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "host/core/Singleton.hpp"
#include "player/PlayerDataModel.hpp"

class ConfigSongDataItem;

// Main thread only. Before Init every operation that needs the record does nothing and
// answers zero/false.
class PlayerDataService : public host::Singleton<PlayerDataService> {
 public:
  // A profile that could not be read back is kept under this name before it is replaced; when
  // the name is taken, under the first free one of this name with ".1", ".2", ... added, so
  // every earlier copy stays. Beyond this many copies no more are made.
  static constexpr std::string_view kRejectedProfileName = "ProfileService.bad";
  static constexpr int kMaxRejectedCopies = 100;
  // The last profile that loaded, kept at each start and used when the profile is damaged.
  static constexpr std::string_view kPreviousProfileName = "ProfileService.prev";
  // The name of the index-th copy: kRejectedProfileName, then with ".index".
  static std::string RejectedProfileName(int index);

  PlayerDataService();

  bool IsInit() const { return isInit; }
  // Why the profile could not be read at all (no permission, an I/O error); empty otherwise.
  // Then no record is made: the start stops with this text rather than start a new player.
  const std::string& loadError() const { return loadError_; }
  // Loads or creates the record and refreshes its device texts.
  void Init();
  // The record (loaded or created on first use); null before Init.
  PlayerDataModel* GetPlayerData();
  // Makes `newPlayer` the record; posts UserDataChanged then LifeChanged; does not save.
  void SetData(PlayerDataModel newPlayer);

  void SetFavourite(std::int32_t id, bool isTrue);
  bool CanBuySong(const ConfigSongDataItem& songItem);
  bool IsSongPurchased(const ConfigSongDataItem& songItem);
  bool IsSongPurchased(std::string_view id);
  // Pays the price and records the purchase time; false when the song cannot be bought.
  bool BuySong(const ConfigSongDataItem& songItem);
  void SetCurrentGameTimeSyncData(std::int64_t currentGameTime);
  void SetLastClaimRewardTimeSyncData(std::int64_t lastClaimDate);

  std::int32_t GetRuby();
  std::int32_t GetLife();
  // Adds diamonds (either sign), keeps the running totals, saves, posts DiamondChanged.
  void AddRuby(std::int32_t value);
  // Lives without a cap, never below 0; posts LifeChanged; no save.
  void AddLife(std::int32_t value);
  // As AddLife, capped at GameConsts::MAX_LIFE.
  void AddLifeWithMaxLimit(std::int32_t value);
  // Lives raised to the new-player amount when below it; posts LifeChanged.
  void AddLifeToMax();
  // Second currency; saves when it changed; posts CoinChanged. The callback is not called.
  void AddCoin(std::int32_t value, const std::function<void()>& callback = {});

  bool IsCheckNeedSave();
  bool IsCheckNeedSync();
  // ForceSave when the record holds unsaved changes.
  void Save();
  // Clears the save mark and writes the profile; false (mark kept) when the write failed.
  bool ForceSave();
  bool ForceSaveButNotNeedSync();

  // While one is alive, profile writes wait; when the last one ends, a changed record is
  // handed to the writer thread as one write, so a sequence of changes (a run's result, a quest
  // claim) is stored all together or not at all, and no frame waits for the disk.
  class OffFrameSave {
   public:
    OffFrameSave();
    ~OffFrameSave();
    OffFrameSave(const OffFrameSave&) = delete;
    OffFrameSave& operator=(const OffFrameSave&) = delete;
  };
  bool WritesHeld() const { return holdDepth_ > 0; }
  // Hands the record to the writer thread when it holds unsaved changes.
  void SaveOffFrame();
  // Waits until the writer thread has stored everything handed to it (never inside a frame).
  void FlushWrites();
  // Writes the writer thread reported as failed (on the main thread), and the last reason.
  int writeFailures() const { return writeFailures_; }
  // Profile writes made by the calling frame (waited for) and handed to the writer thread.
  int syncWrites() const { return syncWrites_; }
  int offFrameWrites() const { return offFrameWrites_; }
  const std::string& lastWriteError() const { return lastWriteError_; }

  bool IsLoginedFacebook();
  // Read from the profile file, not from memory; false without a readable profile.
  bool IsAlphaUser();

  // The game clock for purchase times: local time now unless the game-server client sets its
  // own. Ticks of 100 ns since 0001-01-01.
  void SetClock(std::function<std::int64_t()> clock) { clock_ = std::move(clock); }

  // The profile's text form: JSON of the record through EncodeData.
  static std::string EncodeProfile(const PlayerDataModel& record);
  // The record from a profile file's bytes, built on the catalogue's new-player record; null
  // with the reason when the bytes do not hold one.
  static std::unique_ptr<PlayerDataModel> DecodeProfile(std::string_view bytes, std::string* error);

 private:
  void LoadOrCreate();
  void InitNewData();
  // Keeps the refused profile under a free copy name (a copy of its bytes, or the unreadable
  // file moved); the copy's path, or nothing when it could not be kept. Clears
  // protectOriginal_ once the original is safe.
  std::optional<std::string> KeepRejectedProfile();
  bool WriteProfile();
  // A fresh record built on the catalogue; a blank one (logged) when there is no catalogue.
  static PlayerDataModel NewRecord();

  static constexpr const char* kNotSavedWhy =
      "progress is kept in memory and saved once the old profile can be kept aside";

  std::unique_ptr<PlayerDataModel> playerData;
  bool isInit = false;
  // The refused profile is still the only copy on disk: it must not be written over.
  bool protectOriginal_ = false;
  std::optional<std::string> rejectedBytes_;  // its bytes, when it could be read
  std::function<std::int64_t()> clock_;
  int holdDepth_ = 0;
  int writeFailures_ = 0;
  int syncWrites_ = 0;
  int offFrameWrites_ = 0;
  std::string lastWriteError_;
  std::string loadError_;
  // The refused profile may be written over now (a copy is kept); false with the reason logged.
  bool OriginalMayBeReplaced();
  void OnWriteFailed(const std::string& error);
  static std::function<void(const std::string&)> ReportFailure();
};
