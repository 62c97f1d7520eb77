// Player record service: profile load/create with legacy migration, currencies, lives, saves.
#include "player/PlayerDataService.hpp"

#include <charconv>
#include <filesystem>
#include <system_error>

#include "host/core/Log.hpp"
#include "player/DateTimeTicks.hpp"
#include "player/Encryption.hpp"
#include "player/FileUtilities.hpp"
#include "player/FileWriteQueue.hpp"
#include "player/GameConsts.hpp"
#include "player/UserDataModel.hpp"
#include "startup/ConfigManager.hpp"
#include "util/Message.hpp"
#include "util/MessageBus.hpp"

namespace {

void Post(MessageBusType type) {
  MessageBus::Annouce(Message(type));
}

std::int32_t NewPlayerLives() {
  return ConfigManager::Instance().GameConfigs().REWARD_LIFE_FIRST_START_GAME;
}

// The whole text has to be one decimal 32-bit number: "12" gives 12, while "12a" stops before the
// end and is refused, as are an empty text, "+5" and a value out of range. After a refusal `id`
// may still hold the digits read so far, so callers use it only on true.
bool ParseSongId(const std::string& text, std::int32_t& id) {
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, id, 10);
  return !text.empty() && ec == std::errc() && ptr == end;
}

}  // namespace

// BuySong stamps purchases with this clock; SetClock replaces it.
PlayerDataService::PlayerDataService() : clock_([] { return DateTimeTicks::LocalNow(); }) {}

// `isInit` has to be raised first, because GetPlayerData answers null without it. Clearing
// `loadError_` lets a repeated Init try the file again after a failed read; a record already in
// memory is kept and only has its device texts refreshed.
void PlayerDataService::Init() {
  isInit = true;
  loadError_.clear();
  if (PlayerDataModel* record = GetPlayerData()) record->SetupDeviceInfo();
}

// The other operations reach the record through here, so whichever comes first after Init triggers
// the load. The Save below calls back into this method, which ends at once because `playerData` is
// set by then.
PlayerDataModel* PlayerDataService::GetPlayerData() {
  if (!isInit) return nullptr;
  if (!playerData) {
    // A profile that could not be read (not a damaged one) is not replaced by a new player.
    if (!loadError_.empty()) return nullptr;
    LoadOrCreate();
    if (!playerData) return nullptr;
    // Writes only when the load left the save mark up, as it does for a new player or a record
    // restored from the good copy.
    Save();
  }
  return playerData.get();
}

PlayerDataModel PlayerDataService::NewRecord() {
  std::string error;
  if (std::optional<PlayerDataModel> record = PlayerDataModel::CreateNew(&error)) {
    return std::move(*record);
  }
  host::Log::Error("New player record without a first song: " + error);
  return PlayerDataModel();
}

std::string PlayerDataService::EncodeProfile(const PlayerDataModel& record) {
  return FileUtilities::EncodeData(FileUtilities::JSONSerializer::Serialize(record));
}

// Works on a record of its own and never touches `playerData`, so IsAlphaUser can use it beside
// the live record. A record only partly filled when the text is refused is dropped here.
std::unique_ptr<PlayerDataModel> PlayerDataService::DecodeProfile(std::string_view bytes,
                                                                  std::string* error) {
  const std::string text = FileUtilities::DecodeData(Encryption::SanitizeUtf8(bytes));
  auto record = std::make_unique<PlayerDataModel>(NewRecord());
  if (!FileUtilities::JSONSerializer::PopulateObject(text, *record, error)) return nullptr;
  return record;
}

// A missing file gives a new player, and an unreadable one gives no record at all. Refused content
// is first put aside, then the last good copy is tried, and only when that fails too does a new
// player start.
void PlayerDataService::LoadOrCreate() {
  const std::string_view name = GameConsts::USER_DATA_PROFILE;
  protectOriginal_ = false;
  rejectedBytes_.reset();
  host::FileRead read = FileUtilities::ReadStored(name);
  if (read.failure == host::ReadFailure::Missing) {
    InitNewData();
    return;
  }
  if (read.failure == host::ReadFailure::Unreadable) {
    // Not the content's fault: a new player would hide the old one for good.
    loadError_ = "The profile cannot be read: " + read.reason;
    // With `loadError_` set, GetPlayerData stops trying to load until the next Init.
    host::Log::Error(loadError_);
    return;
  }
  std::string what;
  if (read) {
    std::string why;
    playerData = DecodeProfile(*read.bytes, &why);
    if (playerData) {
      // The copy to fall back to should this one be damaged later.
      FileUtilities::KeepGoodCopy(name, *read.bytes);
      return;
    }
    rejectedBytes_ = std::move(read.bytes);
    what = "Profile rejected (" + why + ")";
  } else {
    what = "Profile " + read.reason + ", so it cannot be read";
  }
  // Raised before the attempt to keep the old profile, since KeepRejectedProfile only ever lowers
  // it. Set afterwards, it would block saving even though a copy exists.
  protectOriginal_ = true;
  // Noted now because KeepRejectedProfile drops the bytes once they are kept, and the log text
  // below still depends on whether there were any.
  const bool hadBytes = rejectedBytes_.has_value();
  const std::optional<std::string> kept = KeepRejectedProfile();
  std::string keptText;
  if (kept) {
    keptText = (hadBytes ? "the old profile is kept at " : "moved aside to ") + *kept;
  } else {
    keptText =
        (hadBytes ? "the old profile could not be kept" : "it could not be moved aside either") +
        std::string(", so it is not replaced: ") + kNotSavedWhy;
  }
  std::string previousWhy;
  if (const auto previous = FileUtilities::LoadGoodCopy(name)) {
    playerData = DecodeProfile(*previous, &previousWhy);
    if (playerData) {
      host::Log::Error(what + "; going on from its last good copy " +
                       FileUtilities::GetWritablePath(kPreviousProfileName).string() + "; " +
                       keptText);
      // The profile file still has to receive this record; the Save in GetPlayerData acts on the
      // mark. The upload mark is left as the copy had it.
      playerData->NeedSaveOnly();
      return;
    }
  }
  host::Log::Error(what + "; starting a new player" +
                   (previousWhy.empty() ? "" : " (its last good copy is damaged too)") + "; " +
                   keptText);
  InitNewData();
}

std::string PlayerDataService::RejectedProfileName(int index) {
  return FileUtilities::RejectedCopyName(kRejectedProfileName, index);
}

// Called at load and again before each write while the original is protected. The two results are
// handled apart: the protection falls only when the original is safe, and the bytes are released
// only when a copy has a path, so a failed attempt can be repeated.
std::optional<std::string> PlayerDataService::KeepRejectedProfile() {
  const FileUtilities::KeptCopy kept = FileUtilities::KeepRejectedCopy(
      GameConsts::USER_DATA_PROFILE, kRejectedProfileName, rejectedBytes_, kMaxRejectedCopies);
  if (kept.originalSafe) protectOriginal_ = false;
  if (kept.keptAt) rejectedBytes_.reset();
  return kept.keptAt;
}
// Leaves a valid new player at every early return; the earlier version's save only adds to it.
// Also reached when a damaged profile had no usable good copy, so the old save is then imported
// again.
void PlayerDataService::InitNewData() {
  host::Log::Warning("InitNewData PlayerDataService");
  playerData = std::make_unique<PlayerDataModel>(NewRecord());
  PlayerDataModel& record = *playerData;
  record.NeedSaveOnly();
  // Set through the property, so an amount that differs from the fresh record's raises the upload
  // mark as well.
  record.Life(NewPlayerLives());

  std::optional<std::string> legacy = FileUtilities::LoadFileWithPassword(
      GameConsts::USER_DATA_LEGACY, GameConsts::GetOldEncryptionKey());
  if (!legacy || legacy->empty()) {
    host::Log::Warning("khong co du lieu cu truoc do");
    return;
  }
  host::Log::Warning("co du lieu choi phien ban cu");
  std::string error;
  std::optional<UserDataModel> old =
      FileUtilities::JSONSerializer::Deserialize<UserDataModel>(*legacy, &error);
  if (!old) {
    host::Log::Warning("The earlier version's save cannot be read: " + error);
    return;
  }
  // Replaces the balance without going through AddRuby, so the imported diamonds do not count in
  // `rubies_achive`.
  record.Ruby(old->diamond);
  std::shared_ptr<ConfigSongData> catalogue = ConfigManager::Instance().configSongData;
  for (const ScoreItemModel& row : old->listHighscore) {
    std::int32_t id = 0;
    if (!ParseSongId(row.itemName, id)) continue;
    // Without a catalogue every row is skipped, and only the diamonds are carried over.
    if (!catalogue || !catalogue->GetSongDataItemById(id)) continue;
    // Assignment overwrites: the imported best replaces the zero entry of the first song, and of
    // two rows with the same id the later one stays. Writing to the map raises no mark;
    // NeedSaveOnly above already covers it.
    record.song_data[id] = PlayerSongModel(id, row.highestCrown, row.highestStar, row.highestScore);
  }
}

// The previous record is destroyed, so a pointer obtained earlier from GetPlayerData must not be
// used after this.
void PlayerDataService::SetData(PlayerDataModel newPlayer) {
  playerData = std::make_unique<PlayerDataModel>(std::move(newPlayer));
  playerData->DeviceSyncName();  // fills an empty name with the device id
  Post(MessageBusType::UserDataChanged);
  Post(MessageBusType::LifeChanged);
}

void PlayerDataService::SetFavourite(std::int32_t id, bool isTrue) {
  if (PlayerDataModel* record = GetPlayerData()) record->SetFavorite(id, isTrue);
}

bool PlayerDataService::CanBuySong(const ConfigSongDataItem& songItem) {
  PlayerDataModel* record = GetPlayerData();
  if (record == nullptr) return false;
  // A balance equal to the price is enough: 50 rubies buy a song priced 50.
  return record->ruby >= songItem.priceRuby && !IsSongPurchased(songItem);
}

bool PlayerDataService::IsSongPurchased(const ConfigSongDataItem& songItem) {
  return IsSongPurchased(std::to_string(songItem.id));
}

bool PlayerDataService::IsSongPurchased(std::string_view id) {
  PlayerDataModel* record = GetPlayerData();
  return record != nullptr && record->song_buy.find(std::string(id)) != record->song_buy.end();
}

// The purchase is recorded before the payment because AddRuby saves: the profile it writes then
// holds both. With 120 rubies and a price of 50, `ruby` becomes 70 and `rubies_spend` drops by 50.
// A free song changes no totals but is still saved, as SongBuy raised the marks.
bool PlayerDataService::BuySong(const ConfigSongDataItem& songItem) {
  if (!CanBuySong(songItem)) return false;
  PlayerDataModel& record = *GetPlayerData();
  std::map<std::string, std::int64_t> bought = record.song_buy;
  bought[std::to_string(songItem.id)] = clock_();
  record.SongBuy(std::move(bought));
  AddRuby(-songItem.priceRuby);
  return true;
}

void PlayerDataService::SetCurrentGameTimeSyncData(std::int64_t currentGameTime) {
  if (PlayerDataModel* record = GetPlayerData()) {
    record->SyncLocalData().SetCurrentTime(currentGameTime);
  }
}

void PlayerDataService::SetLastClaimRewardTimeSyncData(std::int64_t lastClaimDate) {
  if (PlayerDataModel* record = GetPlayerData()) {
    record->SyncLocalData().last_claim_reward_time = lastClaimDate;
    // The field above is written directly, past the marking setters, so the marks are raised by
    // hand. Nothing is written to disk here.
    record->NeedSave();
  }
}

std::int32_t PlayerDataService::GetRuby() {
  PlayerDataModel* record = GetPlayerData();
  return record != nullptr ? record->ruby : 0;
}

std::int32_t PlayerDataService::GetLife() {
  PlayerDataModel* record = GetPlayerData();
  return record != nullptr ? record->life : 0;
}

// The balance has no lower limit here; a caller that spends checks it first, as BuySong does
// through CanBuySong. A value of 0 leaves the totals alone, but still saves pending changes and
// posts the message.
void PlayerDataService::AddRuby(std::int32_t value) {
  PlayerDataModel* record = GetPlayerData();
  if (record == nullptr) return;
  if (value < 0) record->RubiesSpend(record->rubies_spend + value);
  if (value > 0) record->RubiesAchive(record->rubies_achive + value);
  record->Ruby(record->ruby + value);
  Save();
  Post(MessageBusType::DiamondChanged);
}

void PlayerDataService::AddLife(std::int32_t value) {
  PlayerDataModel* record = GetPlayerData();
  if (record == nullptr) return;
  if (value != 0) record->Life(record->life + value);
  // With 3 lives and a value of -5 the count passes through -2 and ends at 0; the message goes out
  // only after this correction.
  if (record->life < 0) record->Life(0);
  Post(MessageBusType::LifeChanged);
}

void PlayerDataService::AddLifeWithMaxLimit(std::int32_t value) {
  PlayerDataModel* record = GetPlayerData();
  if (record == nullptr) return;
  if (value != 0) record->Life(record->life + value);
  // The cap applies to the resulting count, not just to the added part: lives gained beyond it
  // through AddLife are cut back here, even when `value` is 0.
  if (record->life > GameConsts::MAX_LIFE) record->Life(GameConsts::MAX_LIFE);
  if (record->life < 0) record->Life(0);
  Post(MessageBusType::LifeChanged);
}

void PlayerDataService::AddLifeToMax() {
  PlayerDataModel* record = GetPlayerData();
  if (record == nullptr) return;
  const std::int32_t floor = NewPlayerLives();
  if (record->life < floor) record->Life(floor);
  // Matters when the configured starting amount is itself negative.
  if (record->life < 0) record->Life(0);
  Post(MessageBusType::LifeChanged);
}

void PlayerDataService::AddCoin(std::int32_t value, const std::function<void()>& callback) {
  (void)callback;  // accepted for the callers' sake, never called
  PlayerDataModel* record = GetPlayerData();
  if (record == nullptr) return;
  const std::int32_t before = record->coin;
  if (value != 0) record->Coin(record->coin + value);
  // Unlike AddRuby, an addition of 0 does not write out other pending changes.
  if (record->coin != before) Save();
  Post(MessageBusType::CoinChanged);
}

bool PlayerDataService::IsCheckNeedSave() {
  PlayerDataModel* record = GetPlayerData();
  return record != nullptr && record->is_need_save;
}

bool PlayerDataService::IsCheckNeedSync() {
  PlayerDataModel* record = GetPlayerData();
  return record != nullptr && record->is_need_sync;
}

void PlayerDataService::Save() {
  PlayerDataModel* record = GetPlayerData();
  if (record != nullptr && record->is_need_save) ForceSave();
}

bool PlayerDataService::ForceSave() {
  if (!GetPlayerData()) return false;
  // Lowered before encoding because the mark is itself a saved field and would otherwise come back
  // raised at the next load. WriteProfile raises it again when the write is held, refused or
  // fails.
  playerData->is_need_save = false;
  return WriteProfile();
}

bool PlayerDataService::ForceSaveButNotNeedSync() {
  if (!GetPlayerData()) return false;
  // Lowered before encoding too, so the stored profile carries no upload request. WriteProfile
  // puts back only the save mark.
  playerData->is_need_sync = false;
  playerData->is_need_save = false;
  return WriteProfile();
}

bool PlayerDataService::OriginalMayBeReplaced() {
  // The profile that was refused at start is not written over until a copy of it is kept.
  if (!protectOriginal_) return true;
  const std::optional<std::string> kept = KeepRejectedProfile();
  // Read again because the call above may just have lowered it; in that case the same save goes
  // ahead.
  if (protectOriginal_) {
    host::Log::Error(std::string("The profile is not saved: ") + kNotSavedWhy);
    MessageBus::Annouce(Message(MessageBusType::ProfileNotSaved, std::string(kNotSavedWhy)));
    return false;
  }
  if (kept) host::Log::Warning("The old profile is now kept at " + *kept);
  return true;
}

// True means written, queued or postponed, not necessarily on disk: a queued write that fails is
// reported later through OnWriteFailed.
bool PlayerDataService::WriteProfile() {
  // Held: the write happens once, off the frame, when the hold ends.
  if (holdDepth_ > 0) {
    // ForceSave has already lowered the mark; without raising it again the end of the hold would
    // find nothing to write.
    playerData->is_need_save = true;
    return true;
  }
  if (!OriginalMayBeReplaced()) {
    playerData->is_need_save = true;
    return false;
  }
  if (FileWriteQueue::InUse()) {
    // Behind the writes still queued, in order, and off the frame: a failure comes back on the
    // main thread (the profile is then owed to the file again).
    FileWriteQueue::Instance().Submit(FileUtilities::GetWritablePath(GameConsts::USER_DATA_PROFILE),
                                      EncodeProfile(*playerData), ReportFailure());
    return true;
  }
  ++syncWrites_;
  if (FileUtilities::SaveFile(EncodeProfile(*playerData), GameConsts::USER_DATA_PROFILE)) {
    return true;
  }
  // The changes are still owed to the file; the next Save tries again.
  playerData->is_need_save = true;
  ++writeFailures_;
  lastWriteError_ = "the profile file cannot be written (the disk may be full or read-only)";
  MessageBus::Annouce(Message(MessageBusType::ProfileNotSaved, lastWriteError_));
  return false;
}

PlayerDataService::OffFrameSave::OffFrameSave() {
  ++PlayerDataService::Instance().holdDepth_;
}

PlayerDataService::OffFrameSave::~OffFrameSave() {
  PlayerDataService& service = PlayerDataService::Instance();
  // Holds may nest: going from 2 to 1 writes nothing, going from 1 to 0 does. The count has to
  // drop first, as SaveOffFrame returns while it is above 0.
  if (--service.holdDepth_ == 0) service.SaveOffFrame();
}

void PlayerDataService::SaveOffFrame() {
  if (holdDepth_ > 0) return;
  PlayerDataModel* record = GetPlayerData();
  if (record == nullptr || !record->is_need_save) return;
  // Refused before the mark is lowered, so the changes stay pending for the next save.
  if (!OriginalMayBeReplaced()) return;
  record->is_need_save = false;
  ++offFrameWrites_;
  // The record is encoded here, on the calling thread, so the writer receives finished text and
  // later changes to the record cannot mix into it.
  FileWriteQueue::Instance().Submit(FileUtilities::GetWritablePath(GameConsts::USER_DATA_PROFILE),
                                    EncodeProfile(*record), ReportFailure());
}

std::function<void(const std::string&)> PlayerDataService::ReportFailure() {
  // Captures nothing and looks the service up when called, so a failure reported after the service
  // is gone is ignored.
  return [](const std::string& error) {
    if (PlayerDataService::HasInstance()) PlayerDataService::Instance().OnWriteFailed(error);
  };
}

void PlayerDataService::OnWriteFailed(const std::string& error) {
  ++writeFailures_;
  lastWriteError_ = error;
  // Still owed to the file: the next save writes it again.
  if (playerData) playerData->is_need_save = true;
  host::Log::Error("The profile could not be saved (" + error +
                   "); it is saved again with the next change");
  // The player is told on screen, not only in the terminal.
  MessageBus::Annouce(Message(MessageBusType::ProfileNotSaved, error));
}

void PlayerDataService::FlushWrites() {
  if (FileWriteQueue::InUse()) FileWriteQueue::Instance().Flush();
}

bool PlayerDataService::IsLoginedFacebook() {
  PlayerDataModel* record = GetPlayerData();
  return record != nullptr && !record->facebook_id.empty();
}

// Decodes the whole file at each call, and changes still unsaved or queued do not show in the
// answer.
bool PlayerDataService::IsAlphaUser() {
  std::optional<std::string> bytes = FileUtilities::LoadFile(GameConsts::USER_DATA_PROFILE);
  if (!bytes) return false;
  std::string error;
  std::unique_ptr<PlayerDataModel> stored = DecodeProfile(*bytes, &error);
  if (!stored || !stored->sync_local_data) return false;
  return stored->sync_local_data->IsAlphaUser();
}
