// The remote configuration cache: the versions record, the game configuration and the
// localisation table, each fetched at start, kept on the device and used from there when the
// network fails; and the interface font that follows the language.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "host/core/Singleton.hpp"
#include "host/render/FontLibrary.hpp"
#include "startup/ConfigManager.hpp"

class GameSettingInitial : public host::SingletonMono<GameSettingInitial> {
 public:
  // Cache file names in the data folder (pass-phrase form, under GameConsts::ConfigPassPhrase).
  static constexpr std::string_view GAME_CONFIG_FILE = "34658328956";
  static constexpr std::string_view GAME_VERSION_DATA_FILE = "54320958";
  static constexpr std::string_view FONT_RESOURCE_DEFAULT = "Fonts/FontFutura";
  static constexpr std::string_view FONT_RESOURCE_ARIAL = "Fonts/fontArial";
  // Name of the built-in localisation resource and its file in the resource folder.
  static constexpr std::string_view LOCALIZATION_RESOURCE = "Localization";
  static constexpr std::string_view LOCALIZATION_RESOURCE_FILE = "localization.csv";
  // Stall time-outs and retries of the three downloads.
  static constexpr float kVersionsTimeout = 15.0f;
  static constexpr float kConfigTimeout = 10.0f;
  static constexpr int kConfigRetries = 3;
  static constexpr float kLocalizationTimeout = 15.0f;

  // Download addresses, resolved on the content base.
  std::string configPIURL = "config.json";
  std::string gameVersionPIURL = "versions.json";
  // Where the game's built-in resources are (the content pack that ships with it); empty when
  // the game has none.
  std::filesystem::path builtInResourceFolder;
  // Preset fonts; loaded from their resources on first need when not set.
  host::FontId defaultFont = host::kNoFont;
  host::FontId ArialFont = host::kNoFont;

  // The current localisation table's bytes; absent when neither copy could be had.
  std::optional<std::string> LocalizationData;
  std::filesystem::path gameconfigWritePath;
  std::filesystem::path gameversionWritePath;

  void Awake() override;
  // The start-up's first call (nothing to set on the cameras: the interface draws over a
  // cleared window).
  void Initialize();

  // Gives the localisation system the built-in table when it has none yet, so the splash's
  // texts (and a failure before the localisation step) read as words, not keys.
  void LoadBuiltInLocalization();

  void LoadLocalGameVersions();
  void RefreshGameVersionsData(std::function<void()> onComplete,
                               std::function<void(const std::string&)> onError);
  // onComplete(false): a download or its parsing failed and the cached record stays in use.
  void RefreshGameConfigData(std::function<void(bool)> onComplete,
                             std::function<void(const std::string&)> onError);
  void RefreshLocalizationData(std::function<void()> onComplete,
                               std::function<void(const std::string&)> onError);

  void SaveGameVersionsData();
  void SaveGameConfigData();
  void LoadGameConfigDataFromLocal();
  // Switches the reference font for the language; false (logged) when no font could be loaded.
  bool SetupGameFont(std::string_view language);
  // The font of a language by the same rule (loaded on first need); kNoFont when it cannot be.
  host::FontId FontFor(std::string_view language);
  // Tells the localisation system each language's font, so a later switch of language (the
  // language chooser) changes the font with it.
  void RegisterLanguageFonts();

  // Downloads of the start-up (these refreshes and the tables) that have not answered yet. A
  // headless run on the virtual clock lets real time pass while one is out, so its stall
  // count, kept in the clock's real time, is not fooled by frames far faster than real ones.
  int downloadsInFlight = 0;

  // Whether a game configuration was read from the cache or downloaded in this process.
  bool configsHeld() const { return configsHeld_; }

  // The versions record in a text; nullopt with the reason when it holds none.
  static std::optional<GameVersionModel> ParseGameVersions(std::string_view text,
                                                           std::string* error = nullptr);
  // A cache file's bytes read back (the pass-phrase form); nullopt when they hold no record.
  static std::optional<GameVersionModel> DecodeVersionsCache(std::string_view bytes);
  static std::optional<GameConfigModel> DecodeConfigCache(std::string_view bytes);

 private:
  bool configsHeld_ = false;
};
