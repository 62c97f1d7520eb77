// The start-up steps in order, each started from the callback of the one before.
#include "startup/sequence/GameInitializer.hpp"

#include <charconv>
#include <cstdint>
#include <memory>
#include <system_error>
#include <utility>

#include "host/core/AtomicFile.hpp"
#include "host/core/Engine.hpp"
#include "host/core/GameObject.hpp"
#include "host/core/Log.hpp"
#include "host/core/Platform.hpp"
#include "host/core/Settings.hpp"
#include "host/net/UrlPolicy.hpp"
#include "host/ui/LanguageNames.hpp"
#include "host/ui/Localization.hpp"
#include "loader/AssetDownloader.hpp"
#include "loader/DownloadFileUtil.hpp"
#include "loader/ResourceLoaderManager.hpp"
#include "menus/MessageBoxDataModel.hpp"
#include "menus/SceneManager.hpp"
#include "player/FileUtilities.hpp"
#include "player/GameConsts.hpp"
#include "player/GenericSaveLoad.hpp"
#include "player/PlayerDataService.hpp"
#include "progression/DailyQuestService.hpp"
#include "progression/LivesManager.hpp"
#include "startup/ConfigManager.hpp"
#include "startup/sequence/GameSettingInitial.hpp"
#include "startup/sequence/SplashScreenController.hpp"
#include "startup/sequence/StartupServices.hpp"
#include "util/DoOnMainThread.hpp"
#include "util/MessageBus.hpp"

namespace {

// Given to OnInitFailed, which logs it; the player sees localized text instead. It also serves for
// level and quest tables that arrive but do not load.
constexpr const char* kNoConnection =
    "Failed to connect with server. Please make sure your device has stable connection to the "
    "Internet";

// Cached and downloaded tables are logged by at most this much of their text.
constexpr std::size_t kLoggedText = 200;

// At most kLoggedText bytes, each control or non-ASCII byte shown as '?', so a binary file
// never reaches the terminal as it is.
std::string Shortened(std::string_view text) {
  // substr stops at the end of a shorter text. The cut is made in bytes and may split a multi-byte
  // character, which does no harm because the loop replaces such bytes anyway.
  std::string shown(text.substr(0, kLoggedText));
  for (char& c : shown) {
    const auto byte = static_cast<unsigned char>(c);
    // Tab is the one control character kept. Line breaks become '?' too, so the excerpt stays on
    // one log line.
    if ((byte < 0x20 && c != '\t') || byte >= 0x7f) c = '?';
  }
  // The size given is that of the whole text: 250 bytes are logged as the first 200 followed by
  // "... (250 bytes)".
  if (text.size() > kLoggedText) shown += "... (" + std::to_string(text.size()) + " bytes)";
  return shown;
}

// A failure of the pack on this machine is no connection problem: say what was not readable.
std::string FailureText(const std::string& online) {
  if (host::net::UrlPolicy::SchemeOf(host::net::UrlPolicy::ContentBase()) != "file") return online;
  return "The game's content at " + host::net::UrlPolicy::ContentFolder().string() +
         " could not be read; it may be damaged or incomplete";
}

// The reachability test, the download and the later ClearWWW or RemoveAsset take the address in
// this resolved form, so they all speak of the same one.
std::string Absolute(std::string_view url) {
  return host::net::UrlPolicy::Resolve(url);
}

// Dereferences without a check, so the instance must exist while the steps run. Not to be confused
// with host::Settings, the key-value store used below.
GameSettingInitial& Settings() {
  return *GameSettingInitial::Instance();
}

// Until versionsData is set, callers get a default-constructed record instead of a null to test
// for. The fallback is static, so the returned reference stays valid after the call.
const GameVersionModel& Versions() {
  static const GameVersionModel none;
  const auto& held = ConfigManager::Instance().versionsData;
  return held ? *held : none;
}

// A table from a fetched text: one with at least one record, or null.
template <class Table>
std::shared_ptr<Table> LoadTable(const std::string& text) {
  // Null covers both a text that does not parse and one that parses to no records; the second
  // gives no warning when the error text is empty. Callers therefore need a single test before
  // they replace the table in use.
  auto table = std::make_shared<Table>();
  std::string error;
  if (!table->AppendConfigFromData(text, &error) || table->isEmpty()) {
    if (!error.empty()) host::Log::Warning(table->GetName() + ": " + error);
    return nullptr;
  }
  return table;
}

}  // namespace

std::string_view GameInitializer::GameConsts_BuildNumber() {
  return GameConsts::BUILD_NUMBER;
}

// Runs the opening steps in one go, then hands over to Step2, from where each step is started by
// the one before. The step numbers in the comments here are not those of the StepN methods.
void GameInitializer::Start() {
  // Step 1.
  MessageBus::Instance();
  // The splash screen comes first because a failure in a later step shows its message and the
  // Retry button on it.
  splashScreen->Initialize();
  splashScreen->ShowLoading();
  currentState = InitializeState::Init_Step1_Started;
  // Step 2.
  Settings().Initialize();
  SceneManager::Instance()->Initialize();
  host::Log::Info("Game is starting...");
  // Until the configuration steps ran, a failure is shown in the built-in copy's words.
  Settings().LoadBuiltInLocalization();
  // Step 3.
  StartupServices& services = StartupServices::Instance();
  // Neither call is given a continuation: the start goes on at once, whatever becomes of them.
  services.Call(services.socialInit, "social network Init");
  services.Call(services.socialRefreshToken, "social network RefreshToken");
  DoOnMainThread::Ensure();
  // Step 4.
  host::Log::Info("Initializing game...");
  Step2();
}

// The state is set before the refresh is asked for, so if the refresh fails,
// RetryLastInitialization comes back to this method.
void GameInitializer::Step2() {
  Settings().LoadLocalGameVersions();
  currentState = InitializeState::Init_Step2_CheckVersion;
  Settings().RefreshGameVersionsData([this] { Step3(); },
                                     [this](const std::string& m) { OnInitFailed(m); });
}

// The flag handed to the success callback is ignored: both values lead on to Step4.
void GameInitializer::Step3() {
  currentState = InitializeState::Init_Step3_GameConfig;
  host::Log::Info("Initializing game config...");
  Settings().RefreshGameConfigData([this](bool) { Step4(); },
                                   [this](const std::string& m) { OnInitFailed(m); });
}

void GameInitializer::Step4() {
  // This can be tested only now, since Step3 is what brings the configuration up to date. Without
  // a cross-promotion block there is nothing to choose from.
  if (ConfigManager::Instance().configs.crosspromotion) {
    StartupServices& services = StartupServices::Instance();
    services.Call(services.chooseCrossPromotion, "cross-promotion choice");
  }
  currentState = InitializeState::Init_Step4_ConfigLocalization;
  Settings().RefreshLocalizationData([this] { Step4Finish(); },
                                     [this](const std::string& m) { OnInitFailed(m); });
}

// Loads the texts, settles the language, then the font, and goes on to Step5 on every path. A bad
// or absent table costs a warning but does not stop the start.
void GameInitializer::Step4Finish() {
  host::Localization& texts = host::Localization::Instance();
  GameSettingInitial& settings = Settings();
  // A language chosen later in the settings takes its font by the same rule as here.
  SceneManager::Instance()->services.setupGameFont = [](const std::string& language) {
    // The callback is kept by the scene manager and may be called much later, so it captures
    // nothing and looks the instance up each time.
    if (GameSettingInitial::HasInstance()) GameSettingInitial::Instance()->SetupGameFont(language);
  };
  // With no table the whole language choice is skipped and the first-run key stays as it was, so a
  // later start can still match the device language.
  if (settings.LocalizationData) {
    // LoadCSV reports success with an empty string; anything else is the reason for the failure.
    if (const std::string error = texts.LoadCSV(*settings.LocalizationData); !error.empty()) {
      host::Log::Warning("The localization table cannot be read (" + error +
                         "); keeping the one in use");
      // A stored copy is kept only once it loads: the next start fetches it again.
      const std::string& address = ConfigManager::Instance().configs.localizationURL;
      if (!address.empty()) AssetDownloader::Instance()->RemoveAsset(Absolute(address));
    }
    settings.RegisterLanguageFonts();
    // 0 means the device language was never looked at. The key is set before the search, so a
    // device whose language is not offered counts as checked too, and later starts take the branch
    // for a stored choice.
    if (host::Settings::GetInt(kCheckLanguageKey, 0) == 0) {
      host::Settings::SetInt(kCheckLanguageKey, 1);
      const std::string device = host::Platform::SystemLanguage();
      for (const std::string& entry : ConfigManager::Instance().configs.localizeConfig) {
        // "Spainish#flags/Spainish.png": the stored name before the '#' (a locale says "Spanish").
        const std::string stored = entry.substr(0, entry.find('#'));
        // Entries are tried in list order and the first match ends the search.
        // "Vietnamese#flags/Vietnamese.png" is compared as "Vietnamese"; an entry without '#' is
        // compared whole.
        if (!host::LanguageNames::Same(stored, device)) continue;
        // If the table lacks this language, nothing is stored, but the font is still set up and
        // the start goes on.
        if (texts.SetLanguage(stored)) {
          // Kept so later starts open in the same language.
          host::Settings::SetString(GameConsts::CACHE_LANGUAGE, texts.language());
        }
        settings.SetupGameFont(stored);
        Step5();
        return;
      }
    } else if (const std::string chosen = host::Settings::GetString(GameConsts::CACHE_LANGUAGE, "");
               !chosen.empty() && chosen != texts.language()) {
      // Reached only when the stored choice is not empty and differs from the language already in
      // use.
      texts.SetLanguage(chosen);
    }
  } else {
    host::Log::Warning("Can't load localization CSV");
  }
  // Shared by all paths but the first-run match, which has set its font and returned. It uses the
  // language actually in force, so a SetLanguage that was refused does not leave a font for
  // another one.
  settings.SetupGameFont(texts.language());
  Step5();
}

// Takes the song catalogue from the first source that will do: the stored file at the announced
// version, the stored file at another version when the server is out of reach, the download when
// it is reachable, and otherwise the game's own copy. The start fails only when the source it ends
// up with gives no catalogue.
void GameInitializer::Step5() {
  currentState = InitializeState::Init_Step5_ConfigSong;
  ConfigManager& config = ConfigManager::Instance();
  const GameConfigModel& configs = config.configs;
  const int stored = host::Settings::GetInt(GameConsts::PREF_CONFIG_SONGDATA_VERSION, 0);
  const int current = Versions().ConfigSongData_Version;
  // The file is looked at before the version: a matching number is worth nothing if the file is
  // gone or does not load.
  if (FileUtilities::IsFileExist(configs.FILE_LOCAL_CONFIG_SONGDATA)) {
    std::optional<std::string> text =
        GenericSaveLoad::LoadTextFromFile(configs.FILE_LOCAL_CONFIG_SONGDATA);
    Result<std::shared_ptr<ConfigSongData>> cached =
        text ? ConfigSongData::LoadCatalogue(*text)
             : Result<std::shared_ptr<ConfigSongData>>::Fail("the file cannot be read");
    if (cached) {
      // Set before the versions are compared. If a newer catalogue is then downloaded,
      // RefreshConfigSongData needs this one to find the songs whose audio changed.
      config.configSongData = std::move(cached).Value();
      // With 3 stored and 4 announced, a reachable server leads to the download below. Out of
      // reach, version 3 is used and the stored number stays 3, so the next start tries again.
      if (stored == current) {
        Step5_1_DownloadConfigUserLevel();
        return;
      }
      // A raised version whose file never loaded: offline, the previous good copy is used.
      if (!host::net::UrlPolicy::IsReachable(Absolute(configs.ConfigSongData_Link))) {
        host::Log::Warning("Offline: starting from the stored catalogue (version " +
                           std::to_string(stored) + ", " + std::to_string(current) + " announced)");
        Step5_1_DownloadConfigUserLevel();
        return;
      }
    } else {
      // Not the end of the start: control falls through to the download or the game's own copy.
      host::Log::Error("Local ConfigSong Exception, try new (" + cached.Error() + ")");
    }
  }
  const std::string url = Absolute(configs.ConfigSongData_Link);
  // An empty link is treated like an unreachable server, as there is nothing to ask for.
  if (configs.ConfigSongData_Link.empty() || !host::net::UrlPolicy::IsReachable(url)) {
    // No stored catalogue that loads: offline, the game's own copy keeps the start going (not
    // stored as the announced version).
    if (std::optional<std::string> own = BuiltInCopy(configs.ConfigSongData_Link)) {
      if (Result<std::shared_ptr<ConfigSongData>> loaded = ConfigSongData::LoadCatalogue(*own)) {
        host::Log::Warning("Offline and " + configs.FILE_LOCAL_CONFIG_SONGDATA +
                           " is missing or damaged: starting from the game's own catalogue");
        // Neither the file nor the version setting is written here, so a later start with a
        // connection still fetches the announced catalogue.
        config.configSongData = std::move(loaded).Value();
        Step5_1_DownloadConfigUserLevel();
        return;
      }
    }
    OnInitFailed(
        "Failed to download game data. Please make sure your device has stable connection to "
        "the Internet");
    return;
  }
  // Raised before the request and lowered first thing in the callback, so the count balances on
  // each way out of it and stays right even if the callback runs at once.
  ++Settings().downloadsInFlight;
  DownloadFileUtil::Instance()->OnDownloadFile(
      url,
      [this, url](const WebRequestPtr& request) {
        --Settings().downloadsInFlight;
        // A failed download is either a null request or one with an error text; both must be ruled
        // out before text() is read.
        if (!request || !request->error().empty()) {
          host::Log::Warning("Fail To downloaded from server");
          OnInitFailed(kNoConnection);
          return;
        }
        if (RefreshConfigSongData(request->text())) {
          Step5_1_DownloadConfigUserLevel();
          return;
        }
        // What did not load is not kept: Retry asks the server again.
        ResourceLoaderManager::Instance().ClearWWW(url);
        host::Log::Warning("Could not de-serialize game data downloaded from server");
        OnInitFailed(
            "Failed to parse game config data. Please make sure your device has stable "
            "connection to the Internet.");
      },
      {}, kTableTimeout, kTableRetries);
}

// Parses first and changes nothing on failure: the catalogue in use, the stored file and the
// version setting all stay as they were.
bool GameInitializer::RefreshConfigSongData(std::string_view data) {
  Result<std::shared_ptr<ConfigSongData>> loaded = ConfigSongData::LoadCatalogue(data);
  if (!loaded) {
    host::Log::Error("Fail To Load Local:" + Shortened(data) + " (" + loaded.Error() + ")");
    return false;
  }
  std::shared_ptr<ConfigSongData> fresh = std::move(loaded).Value();
  ConfigManager& config = ConfigManager::Instance();
  // Null when no stored catalogue loaded in Step5; then there is nothing to compare and no file is
  // removed.
  if (const auto& old = config.configSongData) {
    // A song whose audio moved or changed loses both stored files, so the next run fetches
    // the new ones.
    for (const auto& song : old->Records()) {
      // A song missing from the new catalogue gives null here and loses its files as well. One
      // that goes from audio version 1 to 2 under the same address also loses them.
      const auto now = fresh->GetSongDataItemById(song->id);
      if (now && now->urlAudioFile == song->urlAudioFile &&
          now->versionAudioFile == song->versionAudioFile) {
        continue;
      }
      // With an error code, remove does not throw, and a file that was never downloaded simply
      // gives false, so nothing is logged for it.
      std::error_code ec;
      const bool audio = std::filesystem::remove(song->GetLocalAudioFilePath(), ec);
      const bool notes = std::filesystem::remove(song->GetLocalNoteDataPath(), ec);
      if (audio || notes) host::Log::Info("Removed the stored files of " + song->storeID);
    }
  }
  // This is the number Step5 compares with the announced one on the next start.
  host::Settings::SetInt(GameConsts::PREF_CONFIG_SONGDATA_VERSION,
                         Versions().ConfigSongData_Version);
  // Replaced only after the loop above, which still reads the old records.
  config.configSongData = std::move(fresh);
  GenericSaveLoad::SaveTextToFile(data, config.configs.FILE_LOCAL_CONFIG_SONGDATA);
  return true;
}

// Looks for a file with the same name as the link's last part: "tables/songs.csv" is sought as
// "songs.csv" in the built-in folder. An empty link, a link ending in '/', no folder and an empty
// file all give nullopt.
std::optional<std::string> GameInitializer::BuiltInCopy(const std::string& link) {
  const std::filesystem::path& folder = GameSettingInitial::Instance()->builtInResourceFolder;
  const std::string name = std::filesystem::path(link).filename().string();
  if (folder.empty() || name.empty()) return std::nullopt;
  std::optional<std::string> text = host::ReadWholeFile(folder / name);
  if (!text || text->empty()) return std::nullopt;
  return text;
}

// Fetches the raw text of one table and hands it to the callback with its origin; whether it
// parses is for the caller to find out. For stored and built-in copies the callback runs before
// this method returns, so callers must not rely on code placed after the call.
void GameInitializer::DownloadGameConfig(std::function<void(ConfigCallBack)> configCallback,
                                         bool isSameVersion, const std::string& localLink,
                                         const std::string& remoteLink, float /*percentAdd*/,
                                         float /*percentCoff*/) {
  const std::string url = Absolute(remoteLink);
  const bool reachable = !remoteLink.empty() && host::net::UrlPolicy::IsReachable(url);
  // The stored file is used when its version matches or the server is out of reach. If the version
  // differs and the server can be reached, it is passed over for the download.
  if (FileUtilities::IsFileExist(localLink)) {
    // An unreadable or empty file is treated as if it were not there.
    std::optional<std::string> text = GenericSaveLoad::LoadTextFromFile(localLink);
    // Offline, a stored copy of an older version is still the previous good one.
    if (text && !text->empty() && (isSameVersion || !reachable)) {
      configCallback(ConfigCallBack{true, std::move(*text), true});
      return;
    }
  }
  if (!reachable) {
    // A stored copy lost (deleted, or never made): offline, the game's own copy of the table
    // keeps the start going. It is not stored as the announced version.
    if (std::optional<std::string> text = BuiltInCopy(remoteLink)) {
      host::Log::Warning("Offline and " + localLink + " is missing: starting from the game's own " +
                         std::filesystem::path(remoteLink).filename().string());
      configCallback(ConfigCallBack{true, std::move(*text), true, true});
      return;
    }
    // An empty ConfigCallBack stands for failure; callers test `result` before anything else.
    configCallback(ConfigCallBack{});
    return;
  }
  ++Settings().downloadsInFlight;
  DownloadFileUtil::Instance()->OnDownloadFile(
      url,
      [configCallback](const WebRequestPtr& request) {
        --Settings().downloadsInFlight;
        if (!request || !request->error().empty()) {
          host::Log::Warning("Fail To downloaded from server");
          configCallback(ConfigCallBack{});
          return;
        }
        // The text is copied, so the result does not depend on how long the request lives. An
        // empty body is passed on as fetched, and the caller's LoadTable then turns it down.
        configCallback(ConfigCallBack{true, std::string(request->text()), false});
      },
      {}, kTableTimeout, kTableRetries);
}

// Gets the level table and goes on to the quest table. The start calls it with `refetch` false;
// true comes only from its own callback, which limits the second try to one.
void GameInitializer::Step5_1_DownloadConfigUserLevel(bool refetch) {
  const GameConfigModel& configs = ConfigManager::Instance().configs;
  // Without a key, GetInt would give 0 and match an announced 0; the HasKey test below rules that
  // out.
  const int version = Versions().ConfigUserLevel_Version;
  // A stored copy that did not load is fetched again, once per start.
  const bool same = !refetch && host::Settings::HasKey(GameConsts::PREF_CONFIG_LEVEL_VERSION) &&
                    host::Settings::GetInt(GameConsts::PREF_CONFIG_LEVEL_VERSION, 0) == version;
  // A copy, because the callback captures it and may run long after this method has returned.
  const std::string localLink = configs.FILE_LOCAL_CONFIG_LEVEL;
  DownloadGameConfig(
      [this, localLink, version, refetch](ConfigCallBack fetched) {
        if (!fetched.result) {
          OnInitFailed(kNoConnection);
          return;
        }
        if (auto table = LoadTable<ConfigUserLevel>(fetched.data)) {
          ConfigManager::Instance().configUserLevel = std::move(table);
          // The game's own copy is used for this run only. Storing it under the announced version
          // would keep the real table from being fetched later.
          if (!fetched.builtIn) {
            GenericSaveLoad::SaveTextToFile(fetched.data, localLink);
            host::Settings::SetInt(GameConsts::PREF_CONFIG_LEVEL_VERSION, version);
          }
          Step5_2_DownloadConfigQuest();
          return;
        }
        if (!fetched.isLocal) {
          // What did not load is not kept: Retry asks the server again.
          ResourceLoaderManager::Instance().ClearWWW(
              Absolute(ConfigManager::Instance().configs.ConfigUserLevel_Link));
        }
        // Left over after this test is one case: a stored file that did not load on the first try.
        // A bad download, a bad built-in copy and a second failure all end the start here.
        if (!fetched.isLocal || fetched.builtIn || refetch) {
          OnInitFailed(kNoConnection);
          return;
        }
        host::Log::Warning("xoa file cache do noi dung khong con su dung duoc");
        // No stored version matches a key that is not there, whatever the server announces.
        host::Settings::DeleteKey(GameConsts::PREF_CONFIG_LEVEL_VERSION);
        // With `refetch` set the versions count as different, so a reachable server is asked. Out
        // of reach, the same stored file comes back and fails again, and the test above then stops
        // the start instead of looping.
        Step5_1_DownloadConfigUserLevel(true);
      },
      same, localLink, configs.ConfigUserLevel_Link, 0.0f, 0.0f);
}

// Works as Step5_1 does, with its own file, link and version key, and ends the chain of downloads.
void GameInitializer::Step5_2_DownloadConfigQuest(bool refetch) {
  const GameConfigModel& configs = ConfigManager::Instance().configs;
  const int version = Versions().ConfigQuest_version;
  // A stored copy that did not load is fetched again, once per start.
  const bool same = !refetch && host::Settings::HasKey(GameConsts::PREF_CONFIG_QUEST_VERSION) &&
                    host::Settings::GetInt(GameConsts::PREF_CONFIG_QUEST_VERSION, 0) == version;
  const std::string localLink = configs.FILE_LOCAL_CONFIG_QUEST;
  DownloadGameConfig(
      [this, localLink, version, refetch](ConfigCallBack fetched) {
        if (!fetched.result) {
          OnInitFailed(kNoConnection);
          return;
        }
        if (auto table = LoadTable<ConfigDailyQuest>(fetched.data)) {
          ConfigManager::Instance().configDailyQuest = std::move(table);
          if (!fetched.builtIn) {
            GenericSaveLoad::SaveTextToFile(fetched.data, localLink);
            host::Settings::SetInt(GameConsts::PREF_CONFIG_QUEST_VERSION, version);
          }
          // From here on the start runs as a coroutine, because it waits between the services.
          StartCoroutine(ServicesRoutine());
          return;
        }
        if (!fetched.isLocal) {
          // What did not load is not kept: Retry asks the server again.
          ResourceLoaderManager::Instance().ClearWWW(
              Absolute(ConfigManager::Instance().configs.ConfigQuest_Link));
        }
        // The same rule as for the level table: only a stored file that fails on the first try
        // earns another fetch.
        if (!fetched.isLocal || fetched.builtIn || refetch) {
          OnInitFailed(kNoConnection);
          return;
        }
        host::Log::Warning("xoa file cache do noi dung khong con su dung duoc");
        // No stored version matches a key that is not there, whatever the server announces.
        host::Settings::DeleteKey(GameConsts::PREF_CONFIG_QUEST_VERSION);
        Step5_2_DownloadConfigQuest(true);
      },
      same, localLink, configs.ConfigQuest_Link, 0.0f, 0.0f);
}

// Adds the time really spent, not the time asked for: the wait ends on a frame, so a pause can
// last longer than kServicePause.
host::Routine GameInitializer::ServicePause() {
  const double from = host::Engine::Get().clock().realtimeSinceStartup();
  co_await host::WaitForSeconds{kServicePause};
  servicePauseSeconds += host::Engine::Get().clock().realtimeSinceStartup() - from;
}

// Sets no state of its own, so currentState is still that of Step5. Retry after an unreadable
// player record therefore goes through Step5 and the tables again before it gets back here.
host::Routine GameInitializer::ServicesRoutine() {
  StartupServices& services = StartupServices::Instance();
  host::Log::Info("Init Ads Service");
  host::Log::Info("Initializing analytics");
  const std::vector<std::string>& ids = ConfigManager::Instance().configs.ga_ids;
  // The set-up takes exactly three ids. Any other number is logged and analytics left out, but the
  // start goes on.
  if (ids.size() != 3) {
    host::Log::Error("Google Analytics IDs are invalid. Expect some errors to happen");
  } else if (services.setupAnalytics) {
    services.setupAnalytics({ids[0], ids[1], ids[2]});
  } else {
    services.Missing("analytics set-up");
  }
  host::Log::Info("Initializing notification");
  co_await ServicePause();

  host::Log::Info("Initializing GameData Service");
  PlayerDataService::Instance().Init();
  // Checked straight after Init, before anything below builds on the player's record.
  if (const std::string& error = PlayerDataService::Instance().loadError(); !error.empty()) {
    // The player's record is there but cannot be read: say why and let them retry.
    host::Log::Error("The start stopped: " + error);
    // The reason itself is shown, not the general text that OnInitFailed would put up.
    StopWithRetry(error);
    co_return;
  }
  DailyQuestService::Instance().Init();
  co_await ServicePause();

  services.Call(services.logActionInit, "action log Init");
  co_await ServicePause();

  services.Call(services.globalServiceInitial, "game-server client Initial");
  co_await ServicePause();

  host::Log::Info("Initializing InitializeLifeManager");
  FinalStep();
}

// Checks the build against the lowest one allowed, then logs the player in. A build that is too
// old ends here with a popup, and neither login nor game is reached.
void GameInitializer::FinalStep() {
  const GameConfigModel& configs = ConfigManager::Instance().configs;
  std::int64_t build = 0;
  const auto [end, ec] =
      std::from_chars(buildNumber.data(), buildNumber.data() + buildNumber.size(), build);
  // The whole text must be a number: "412" gives 412, but "1.2" stops at the dot and counts as 0.
  // A build of 0 must update as soon as versionCodeForceUpdate is above 0; at its default of 0
  // nobody is held back.
  if (ec != std::errc() || end != buildNumber.data() + buildNumber.size()) build = 0;
  if (build < configs.versionCodeForceUpdate) {
    host::Log::Info("This build (" + buildNumber + ") must be updated to " +
                    std::to_string(configs.versionCodeForceUpdate));
    stoppedForUpdate_ = true;
    // Copied for the popup's callback, which runs when the player presses the button, long after
    // this method has returned.
    const std::string link = configs.linkUpdateGame;
    SceneManager::Instance()->OpenPopup(
        Scenes::MessageInviteFriends,
        MessageBoxDataModel(host::Localization::Instance().Get("239"), [link] {
          if (!host::Platform::OpenURL(link)) {
            host::Log::Warning("The update page cannot be opened: " + link);
          }
        }));
    return;
  }
  currentState = InitializeState::Init_Final_LoginParse;
  PlayerDataModel* player = PlayerDataService::Instance().GetPlayerData();
  StartupServices& services = StartupServices::Instance();
  // No player record and a record without a Facebook id are handled alike, as a guest.
  if (player == nullptr || player->FacebookId().empty()) {
    services.Call(services.loginAsGuest, "guest login");
    AfterLogin();
    return;
  }
  // Tested here and not left to Call, because the login carries the continuation: without the
  // service, AfterLogin has to be called directly or the start would hang.
  if (!services.loginWithSocialNetwork) {
    services.Missing("social-network login");
    AfterLogin();
    return;
  }
  // The splash screen stays until the service calls back; AfterLogin is what leads into the game.
  services.loginWithSocialNetwork([this] { AfterLogin(); });
}

// The three login paths meet here, so the lives are set up once the login has been dealt with.
void GameInitializer::AfterLogin() {
  LivesManager::Instance()->Initial();
  AccessGame();
}

void GameInitializer::AccessGame() {
  // Saves what the steps before have set, such as table versions and language, before the game
  // takes over.
  host::Settings::Save();
  splashScreen->EnterGame();
}

// The log gets the precise reason, while the player sees the localized text "122" whatever step
// failed.
void GameInitializer::OnInitFailed(const std::string& errorMessage) {
  host::Log::Error("Error downloading game version data: " + FailureText(errorMessage));
  StopWithRetry(host::Localization::Instance().Get("122"));
}

// Leaves currentState alone, since that is how Retry knows which step to run again.
void GameInitializer::StopWithRetry(const std::string& shown) {
  failed_ = true;
  splashScreen->ShowMessage(shown);
  splashScreen->ShowRetryButton();
}

void GameInitializer::RetryLastInitialization() {
  // Without the button on show the call does nothing, so a start still under way is not joined by
  // a second chain of steps.
  if (!splashScreen->retryShown()) return;
  failed_ = false;
  splashScreen->HideMessage();
  splashScreen->HideRetryButton();
  // Goes on from the step that failed and keeps what earlier steps loaded. The level and quest
  // tables have no state of their own, so they are retried through Step5, which can use the
  // catalogue stored moments before.
  switch (currentState) {
    case InitializeState::Init_Step1_Started:
    case InitializeState::Init_Step2_CheckVersion:
      Step2();
      break;
    case InitializeState::Init_Step3_GameConfig:
      Step3();
      break;
    case InitializeState::Init_Step4_ConfigLocalization:
      Step4();
      break;
    case InitializeState::Init_Step5_ConfigSong:
      Step5();
      break;
    // States with no step to run again only get a message, and the Retry button stays hidden.
    default:
      splashScreen->ShowMessage(host::Localization::Instance().Get("128"));
      break;
  }
}
