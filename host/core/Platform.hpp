// Facts about the machine the game runs on: folders, device identity, network, language, browser.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace host {

enum class NetworkReachability {
  NotReachable,
  ReachableViaCarrierDataNetwork,
  ReachableViaLocalAreaNetwork
};

// Overrides set from the command line or by tests; empty fields use the system's answer.
struct PlatformOverrides {
  std::filesystem::path dataDir;    // --data-dir, or TILES_DATA_DIR
  std::filesystem::path configDir;  // TILES_CONFIG_DIR
  std::optional<NetworkReachability> reachability;
  std::optional<bool> headphones;
  std::optional<std::string> language;  // a language name such as "Japanese"
  std::filesystem::path urlOpener;      // run with each opened address; empty: xdg-open
};

namespace Platform {
void SetOverrides(PlatformOverrides overrides);
const PlatformOverrides& Overrides();
void ClearOverrides();

// Writable folder for everything the game stores: $XDG_DATA_HOME/tiles (~/.local/share/tiles).
std::filesystem::path DataFolder();
// Folder of the settings store: $XDG_CONFIG_HOME/tiles (~/.config/tiles); under the data folder
// when only --data-dir is given, so one folder holds a whole test installation.
std::filesystem::path ConfigFolder();

// A desktop folder named in the text of user-dirs.dirs, as xdg-user-dir reads it: the last line
// "KEY=\"$HOME/...\"" or "KEY=\"/...\"" (with \" and \\ escapes) wins; "$HOME/" alone is the
// home folder. Empty when no line names one.
std::optional<std::filesystem::path> UserDirFromText(std::string_view text, std::string_view key,
                                                     const std::filesystem::path& home);

// Stable for the installation: made once, kept in the config folder. A digest of the
// installation's secret (beside it, "device-key"), which goes to the game server only, so
// the server can tell this installation from one that knows the id.
std::string DeviceUniqueId();
// That secret: 64 hex digits; empty for an id kept from before ids had secrets.
std::string DeviceSecret();
std::string DeviceModel();  // the machine's product name, or "PC"
std::string DeviceName();   // the host name
std::string OperatingSystem();
NetworkReachability Reachability();
bool HeadphonesConnected();
// The user's language as the engine names it ("English", "Japanese", …) from the locale.
std::string SystemLanguage();
// Maps a locale such as "ja_JP.UTF-8" to a language name; "English" when unknown.
std::string LanguageNameFromLocale(std::string_view locale);
// Whether `url` may go to the browser: "http://" or "https://" then a host, and no spaces or
// control bytes anywhere (they could split it into more than one argument or address).
bool IsWebAddress(std::string_view url);
// The one way the game opens an address (ads, the update page, the fan page): checked by
// IsWebAddress, then handed to the desktop's browser (xdg-open, no shell). False, logged, when
// the address is refused or the browser could not be started.
bool OpenURL(std::string_view url);
// While set, OpenURL hands allowed URLs here instead of the desktop (a walk of the screens opens
// no browser); an empty function restores the desktop.
void SetUrlOpener(std::function<bool(std::string_view)> opener);
}  // namespace Platform

}  // namespace host
