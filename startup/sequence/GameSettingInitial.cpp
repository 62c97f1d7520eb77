// The three configuration refreshes with their fallbacks, the two cache files and the font.
#include "startup/sequence/GameSettingInitial.hpp"

#include <SDL.h>

#include <utility>

#include "host/core/AtomicFile.hpp"
#include "host/core/Log.hpp"
#include "host/core/Settings.hpp"
#include "host/net/UrlPolicy.hpp"
#include "host/ui/Localization.hpp"
#include "loader/AssetDownloader.hpp"
#include "loader/DownloadFileUtil.hpp"
#include "loader/ResourceLoaderManager.hpp"
#include "player/Encryption.hpp"
#include "player/FileUtilities.hpp"
#include "player/GameConsts.hpp"
#include "util/JsonSerializer.hpp"

namespace {

// Both cache files are written and read under this one phrase. Changing it makes the copies
// already on devices unreadable, and they would have to be downloaded again.
std::string_view PassPhrase() {
  return GameConsts::ConfigPassPhrase();
}

// The address a download goes to: relative ones on the content base.
std::string Absolute(std::string_view url) {
  return host::net::UrlPolicy::Resolve(url);
}

// Names a downloaded configuration may not give its cache files: the game's own files and folders.
const std::vector<std::string_view>& OwnFileNames() {
  // The list is built once and holds views, so an entry must refer to constant text and not to a
  // temporary string. Another file or folder of the game's own in the data folder needs its name
  // here too.
  static const std::vector<std::string_view> names = {GameConsts::USER_DATA_PROFILE,
                                                      GameConsts::USER_DATA_DAILYQUEST,
                                                      GameConsts::USER_LOG_ACTION,
                                                      GameConsts::LOCAL_RANK_CACHE,
                                                      GameConsts::USER_DATA_LEGACY,
                                                      GameSettingInitial::GAME_CONFIG_FILE,
                                                      GameSettingInitial::GAME_VERSION_DATA_FILE,
                                                      AssetDownloader::DB_FILE,
                                                      "config",
                                                      "analytics",
                                                      "music-cache"};
  return names;
}

// The configuration held to the game's bounds, each change warned.
void KeepWithinBounds(GameConfigModel& configs) {
  // The cached copy and the downloaded one both pass through here before becoming current, so a
  // cache file written earlier is also held to the present bounds.
  for (const std::string& warning : configs.KeepWithinBounds(OwnFileNames())) {
    host::Log::Warning("Game config: " + warning);
  }
}

}  // namespace

void GameSettingInitial::Awake() {
  gameconfigWritePath = FileUtilities::GetWritablePath(GAME_CONFIG_FILE);
  gameversionWritePath = FileUtilities::GetWritablePath(GAME_VERSION_DATA_FILE);
  // A player watching the splash or a song does not touch anything: the screen stays on. (The
  // frame rate is the engine's, 60 unless it was made otherwise.)
  if (SDL_WasInit(SDL_INIT_VIDEO) != 0) SDL_DisableScreenSaver();
}

void GameSettingInitial::Initialize() {
  // An empty path is the sign that Awake has not run yet, so this may be called before or after it
  // without doing the work twice.
  if (gameversionWritePath.empty()) Awake();
}

void GameSettingInitial::LoadBuiltInLocalization() {
  host::Localization& texts = host::Localization::Instance();
  // A table that is already loaded is not replaced. The empty folder is ruled out because joining
  // it with the file name would give a path relative to the working directory.
  if (texts.loaded() || builtInResourceFolder.empty()) return;
  if (auto builtIn = host::ReadWholeFile(builtInResourceFolder / LOCALIZATION_RESOURCE_FILE)) {
    texts.LoadCSV(*builtIn);
  }
}

std::optional<GameVersionModel> GameSettingInitial::ParseGameVersions(std::string_view text,
                                                                      std::string* error) {
  std::optional<JsonSerializer::Json> parsed = JsonSerializer::Parse(text, error);
  if (!parsed) return std::nullopt;
  // Text such as "[]" or "12" is valid JSON and passes the parser, yet holds no record. The error
  // pointer may be null, as it is when the cache is decoded.
  if (!parsed->is_object()) {
    if (error != nullptr) *error = "the versions record is not a JSON object";
    return std::nullopt;
  }
  GameVersionModel model;
  if (!JsonSerializer::FromJson(*parsed, model, error)) return std::nullopt;
  return model;
}

std::optional<GameVersionModel> GameSettingInitial::DecodeVersionsCache(std::string_view bytes) {
  std::string error;
  std::optional<std::string> text = Encryption::TryDecrypt(bytes, PassPhrase(), &error);
  // Text that decrypts to nothing counts as no record, the same as a failed decryption. The reason
  // is dropped here, and the loader logs one general warning instead.
  if (!text || text->empty()) return std::nullopt;
  return ParseGameVersions(*text);
}

std::optional<GameConfigModel> GameSettingInitial::DecodeConfigCache(std::string_view bytes) {
  std::string error;
  std::optional<std::string> text = Encryption::TryDecrypt(bytes, PassPhrase(), &error);
  if (!text || text->empty()) return std::nullopt;
  return GameConfigModel::FromJsonText(*text);
}

// Has to run before RefreshGameVersionsData if the cached record is to serve as its fallback,
// since that method only looks at versionsData. A missing file is passed over silently, as on a
// first start.
void GameSettingInitial::LoadLocalGameVersions() {
  ConfigManager& config = ConfigManager::Instance();
  const std::optional<std::string> bytes = FileUtilities::LoadFile(GAME_VERSION_DATA_FILE);
  if (!bytes) return;
  if (std::optional<GameVersionModel> cached = DecodeVersionsCache(*bytes)) {
    config.versionsData = *cached;
    return;
  }
  // Unreadable counts as missing; a held record is never cleared.
  host::Log::Warning("Can't read the cached game versions file; it will be downloaded again");
}

void GameSettingInitial::SaveGameVersionsData() {
  const auto& versions = ConfigManager::Instance().versionsData;
  // With no record held nothing is written, so a file already on the device stays as it is.
  if (!versions) return;
  FileUtilities::SaveFileWithPassword(JsonSerializer::Serialize(*versions), GAME_VERSION_DATA_FILE,
                                      PassPhrase());
}

// Writes whatever configs holds without asking configsHeld_, so a good record must be in place
// first; the refresh below calls it just after storing one.
void GameSettingInitial::SaveGameConfigData() {
  FileUtilities::SaveFileWithPassword(ConfigManager::Instance().configs.ToJsonText(),
                                      GAME_CONFIG_FILE, PassPhrase());
}

void GameSettingInitial::LoadGameConfigDataFromLocal() {
  const std::optional<std::string> bytes = FileUtilities::LoadFile(GAME_CONFIG_FILE);
  if (!bytes) return;
  if (std::optional<GameConfigModel> cached = DecodeConfigCache(*bytes)) {
    KeepWithinBounds(*cached);
    ConfigManager::Instance().configs = std::move(*cached);
    // Nothing sets this back to false. If a later read of the file fails, the configuration loaded
    // earlier in the process remains usable.
    configsHeld_ = true;
    return;
  }
  host::Log::Warning("Can't read the cached game config file; it will be downloaded again");
}

// The outcome depends on whether a record is already held: with one, a failure is logged and ends
// in onComplete; without one, it ends in onError. The later refreshes compare against the version
// numbers in this record, so it should finish before they start.
void GameSettingInitial::RefreshGameVersionsData(std::function<void()> onComplete,
                                                 std::function<void(const std::string&)> onError) {
  const bool needDownload = !ConfigManager::Instance().versionsData.has_value();
  const std::string url = Absolute(gameVersionPIURL);
  // This branch answers before the method returns, so callers must be ready for either callback to
  // run inside their own call.
  if (!host::net::UrlPolicy::IsReachable(url)) {
    if (needDownload) {
      onError("Fail to initial game version file");
    } else {
      host::Log::Info("Can not connect to the Internet, using local game version data");
      onComplete();
    }
    return;
  }
  auto fail = [this, needDownload, onComplete, onError](const std::string& message) {
    --downloadsInFlight;
    if (needDownload) {
      onError("Error trying to download game versions data \n " + message);
    } else {
      host::Log::Warning(
          "Failed to download game versions data from the Internet, using local one");
      onComplete();
    }
  };
  // Raised before the request is handed over, and lowered first thing in both callbacks, because
  // onComplete may go straight on to start another download.
  ++downloadsInFlight;
  AssetDownloader::Instance()->DownloadAsset(
      url, {}, fail,
      [this, needDownload, onComplete, onError](const WebRequestPtr& request) {
        --downloadsInFlight;
        host::Log::Info("Successfully download game versions from the internet");
        std::string error;
        std::optional<GameVersionModel> parsed = ParseGameVersions(request->text(), &error);
        if (!parsed) {
          host::Log::Warning("Could not de-serialize game version data downloaded from server");
          if (needDownload) {
            onError("Error trying to parse game version data \n " + error);
          } else {
            host::Log::Warning(
                "Failed to download game version data from the Internet, using local game "
                "version");
            onComplete();
          }
          return;
        }
        // Replaced only after the whole answer has parsed, so a bad download leaves the held
        // record and its file untouched.
        ConfigManager::Instance().versionsData = *parsed;
        SaveGameVersionsData();
        onComplete();
      },
      kVersionsTimeout);
}

// The cache is loaded first, even when it is out of date, so that a fallback is ready. For
// example, with stored version 6 and announced version 7, the old copy is read and a download is
// tried; if that fails, onComplete(false) leaves version 6 in use, and the stored number stays 6,
// so the next start tries again.
void GameSettingInitial::RefreshGameConfigData(std::function<void(bool)> onComplete,
                                               std::function<void(const std::string&)> onError) {
  bool needDownload = false;
  const bool cacheExists = FileUtilities::IsFileExist(GAME_CONFIG_FILE);
  if (cacheExists) {
    LoadGameConfigDataFromLocal();
  } else {
    needDownload = true;
  }
  // A cache that cannot be read is no copy to fall back on.
  if (!configsHeld_) needDownload = true;
  const auto& versions = ConfigManager::Instance().versionsData;
  // Without a versions record the number is 0, which is also the default of the stored setting. A
  // readable cache with neither number known therefore counts as current and is used without a
  // download.
  const int current = versions ? versions->config : 0;
  const int stored = host::Settings::GetInt(GameConsts::PREF_CONFIG_GAME_MODEL, 0);
  // Equal numbers are not enough, because the setting is kept apart from the file and can outlast
  // it. The file must exist and a configuration must really have been read.
  if (stored == current && cacheExists && configsHeld_) {
    onComplete(true);
    return;
  }
  const std::string url = Absolute(configPIURL);
  if (!host::net::UrlPolicy::IsReachable(url)) {
    if (configsHeld_) {
      // A newer version was announced but never loaded: the previous good copy still works.
      host::Log::Warning("Can not connect to the Internet, using the stored game config");
      onComplete(false);
      return;
    }
    onError("Fail to load configuration file");
    return;
  }
  host::Log::Warning("Load new Config:" + configPIURL + "," + std::to_string(stored) + "," +
                     std::to_string(current));
  ++downloadsInFlight;
  DownloadFileUtil::Instance()->OnDownloadFile(
      url,
      [this, url, needDownload, current, onComplete, onError](const WebRequestPtr& request) {
        --downloadsInFlight;
        // This one callback receives failures as well as answers, so a null request or an error
        // text has to be ruled out before the body is read.
        if (!request || !request->error().empty()) {
          if (needDownload) {
            onError("Error trying to download config data \n ");
          } else {
            host::Log::Warning(
                "Failed to download game data from the Internet, using local game config");
            onComplete(false);
          }
          return;
        }
        std::string error;
        std::optional<GameConfigModel> parsed =
            GameConfigModel::FromJsonText(request->text(), &error);
        if (!parsed) {
          host::Log::Warning("Could not de-serialize game data downloaded from server (" + error +
                             ")");
          // What did not load is not kept: Retry asks the server again.
          ResourceLoaderManager::Instance().ClearWWW(url);
          if (needDownload) {
            onError("Error trying to parse config data \n " + error);
          } else {
            host::Log::Warning(
                "Failed to download game data from the Internet, using local game config");
            onComplete(false);
          }
          return;
        }
        // Done before the record is stored and saved, so the cache file holds the corrected values
        // as well.
        KeepWithinBounds(*parsed);
        // This is the number read before the download began. If another version is announced in
        // the meantime, the next refresh finds the two unequal and downloads again.
        host::Settings::SetInt(GameConsts::PREF_CONFIG_GAME_MODEL, current);
        ConfigManager::Instance().configs = std::move(*parsed);
        configsHeld_ = true;
        SaveGameConfigData();
        host::Log::Info("New game config data loaded, version: " + std::to_string(current));
        onComplete(true);
      },
      {}, kConfigTimeout, kConfigRetries);
}

// Needs the configuration refreshed first, since the address comes from configs. The built-in
// table goes into LocalizationData straight away and a successful download replaces it, so a
// failure matters only when there is no built-in table.
void GameSettingInitial::RefreshLocalizationData(std::function<void()> onComplete,
                                                 std::function<void(const std::string&)> onError) {
  bool needDownload = false;
  std::optional<std::string> builtIn;
  if (!builtInResourceFolder.empty()) {
    builtIn = host::ReadWholeFile(builtInResourceFolder / LOCALIZATION_RESOURCE_FILE);
  }
  if (builtIn) {
    LocalizationData = std::move(builtIn);
  } else {
    host::Log::Warning("Could not load localization data");
    needDownload = true;
  }
  const auto& versions = ConfigManager::Instance().versionsData;
  const int version = versions ? versions->localization : 0;
  // Leaves downloadsInFlight alone, because the empty-address case below uses it before the count
  // is raised; the download's error callback lowers the count itself.
  auto fail = [needDownload, onComplete, onError](const std::string& message) {
    if (needDownload) {
      onError("Error trying to download game localization data \n " + message);
    } else {
      host::Log::Warning(
          "Failed to download game localization data from the Internet, using local one");
      onComplete();
    }
  };
  const std::string& address = ConfigManager::Instance().configs.localizationURL;
  if (address.empty()) {
    fail("the game config names no localization address");
    return;
  }
  ++downloadsInFlight;
  AssetDownloader::Instance()->DownloadAndCacheAsset(
      Absolute(address), version, {},
      [this, fail](const std::string& message) {
        --downloadsInFlight;
        fail(message);
      },
      [this, onComplete](const WebRequestPtr& request) {
        --downloadsInFlight;
        host::Log::Info("Successfully download game localization from the Internet");
        // The bytes are kept as received, neither parsed nor passed to the localisation system
        // here.
        LocalizationData = request->bytes();
        onComplete();
      },
      kLocalizationTimeout);
}

host::FontId GameSettingInitial::FontFor(std::string_view language) {
  // Matches part of the name and minds the case: "English (US)" gets the default font, while
  // "english" or "Japanese" gets the Arial one.
  const bool latin = language.find("Vietnamese") != std::string_view::npos ||
                     language.find("English") != std::string_view::npos;
  // A reference, so a font loaded below lands in the member itself. Each font is loaded once, a
  // preset one is used as given, and a load that yields kNoFont is tried again on the next call.
  host::FontId& chosen = latin ? defaultFont : ArialFont;
  if (chosen == host::kNoFont) {
    chosen = host::FontLibrary::Instance().LoadResource(latin ? FONT_RESOURCE_DEFAULT
                                                              : FONT_RESOURCE_ARIAL);
  }
  return chosen;
}

bool GameSettingInitial::SetupGameFont(std::string_view language) {
  const host::FontId chosen = FontFor(language);
  // Returning here leaves the earlier reference replacement in force.
  if (chosen == host::kNoFont) {
    host::Log::Error("Can't load default font from resource. No text will be shown");
    return false;
  }
  host::FontLibrary::Instance().SetReferenceReplacement(chosen);
  return true;
}

// Walks the languages of the loaded table, so it has an effect only after a table has been loaded.
// A language whose font cannot be loaded is passed over and keeps whatever font setting it had.
void GameSettingInitial::RegisterLanguageFonts() {
  host::Localization& texts = host::Localization::Instance();
  for (const std::string& language : texts.languages()) {
    if (const host::FontId font = FontFor(language); font != host::kNoFont) {
      texts.SetLanguageFont(language, font);
    }
  }
}
