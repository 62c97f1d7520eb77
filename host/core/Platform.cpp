// Machine facts read from the system, with overrides for the command line and tests.
#include "host/core/Platform.hpp"

#include <openssl/evp.h>
#include <openssl/rand.h>
#include <spawn.h>
#include <sys/utsname.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <thread>

#include "host/core/AtomicFile.hpp"
#include "host/core/Log.hpp"

// Answers questions about the machine from environment variables, files and system calls, with an
// override winning where one exists. The device identity lives in files under ConfigFolder, so
// whatever moves that folder also changes which identity is loaded. The device id is derived from
// a stored secret, which is made on first use. An address has to pass IsWebAddress before it
// reaches the installed opener or a spawned program. Overrides and opener are process-wide and
// have no lock, so set them before other threads ask. The spawned program inherits the game's
// environment through environ.
extern char** environ;

namespace host::Platform {
namespace {

constexpr const char* kGameFolder = "tiles";

PlatformOverrides& TheOverrides() {
  static PlatformOverrides overrides;
  return overrides;
}

// An unset or empty HOME falls back to the temporary folder, so callers always have a base to
// append to.
std::filesystem::path HomeFolder() {
  const char* home = std::getenv("HOME");
  return home != nullptr && *home != '\0' ? std::filesystem::path(home)
                                          : std::filesystem::temp_directory_path();
}

// An empty variable counts as unset, and both give an empty path, which the callers test before
// trying their next source.
std::filesystem::path FromEnv(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0' ? std::filesystem::path(value)
                                            : std::filesystem::path();
}

// A file that can't be read gives an empty string, the same as an empty first line, so callers
// need only one check.
std::string FirstLine(const std::filesystem::path& path) {
  // Never blocks (a FIFO in its place is no file) and reads at most a little.
  const std::string text = ReadStoredFile(path, 64u << 10).bytes.value_or("");
  std::string line = text.substr(0, text.find('\n'));
  while (!line.empty() && std::isspace(static_cast<unsigned char>(line.back()))) line.pop_back();
  return line;
}

}  // namespace

void SetOverrides(PlatformOverrides overrides) {
  TheOverrides() = std::move(overrides);
}
const PlatformOverrides& Overrides() {
  return TheOverrides();
}
void ClearOverrides() {
  TheOverrides() = {};
}

// The override and TILES_DATA_DIR name the folder itself, while an XDG base is shared with other
// programs and gets a subfolder: TILES_DATA_DIR=/t gives /t, XDG_DATA_HOME=/x gives /x/tiles.
std::filesystem::path DataFolder() {
  if (!TheOverrides().dataDir.empty()) return TheOverrides().dataDir;
  if (auto env = FromEnv("TILES_DATA_DIR"); !env.empty()) return env;
  if (auto xdg = FromEnv("XDG_DATA_HOME"); !xdg.empty()) return xdg / kGameFolder;
  return HomeFolder() / ".local" / "share" / kGameFolder;
}

// The order matters: both explicit config settings come first, then a chosen data folder takes the
// config with it, and only then do the user's own folders count. With the XDG check any earlier, a
// run with its own data folder would read and write the user's real settings.
std::filesystem::path ConfigFolder() {
  if (!TheOverrides().configDir.empty()) return TheOverrides().configDir;
  if (auto env = FromEnv("TILES_CONFIG_DIR"); !env.empty()) return env;
  if (!TheOverrides().dataDir.empty()) return TheOverrides().dataDir / "config";
  if (auto env = FromEnv("TILES_DATA_DIR"); !env.empty()) return env / "config";
  if (auto xdg = FromEnv("XDG_CONFIG_HOME"); !xdg.empty()) return xdg / kGameFolder;
  return HomeFolder() / ".config" / kGameFolder;
}

// A malformed line is skipped rather than ending the search, so an earlier good one still counts.
// With home /home/u, the value "$HOME/Music/" gives /home/u/Music.
std::optional<std::filesystem::path> UserDirFromText(std::string_view text, std::string_view key,
                                                     const std::filesystem::path& home) {
  namespace fs = std::filesystem;
  const std::string prefix = std::string(key) + "=";
  std::optional<fs::path> found;
  while (!text.empty()) {
    const std::size_t nl = text.find('\n');
    std::string_view line = text.substr(0, nl);
    // The text moves on before any check below can continue the loop; otherwise a skipped line
    // would be read forever.
    text = nl == std::string_view::npos ? std::string_view() : text.substr(nl + 1);
    while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
    if (!line.starts_with(prefix)) continue;
    line.remove_prefix(prefix.size());
    while (!line.empty() && (line.back() == ' ' || line.back() == '\r')) line.remove_suffix(1);
    // The length check keeps a single quote character from serving as both the opening and the
    // closing one.
    if (line.size() < 2 || line.front() != '"' || line.back() != '"') continue;
    line = line.substr(1, line.size() - 2);
    std::string value;
    for (std::size_t i = 0; i < line.size(); ++i) {
      // The backslash is dropped and the character after it is taken as it is; a backslash at the
      // very end has nothing to escape and stays.
      if (line[i] == '\\' && i + 1 < line.size()) ++i;
      value += line[i];
    }
    fs::path folder;
    if (value.starts_with("$HOME")) {
      const std::string rest = value.substr(5);
      // Only a whole "$HOME" component is expanded, so "$HOMEwork/x" is skipped.
      if (!rest.empty() && rest.front() != '/') continue;
      // Appending an absolute path would replace home, so the leading slash of "/Music" is removed
      // first.
      folder = home / fs::path(rest).relative_path();
    } else if (!value.empty() && value.front() == '/') {
      folder = value;
    } else {
      continue;
    }
    folder = folder.lexically_normal();
    // Normalizing keeps a trailing slash, which shows as an empty filename; the parent is then the
    // same folder without it. The root "/" is its own parent and stays unchanged.
    if (folder.has_parent_path() && folder.filename().empty()) folder = folder.parent_path();
    found = folder;  // the last line wins
  }
  return found;
}

namespace {

bool IsLowerHex(std::string_view text, std::size_t size) {
  return text.size() == size && std::all_of(text.begin(), text.end(), [](char c) {
           return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
         });
}

// Writes the high four bits first, so the byte 0xA7 becomes "a7" and the text has twice as many
// characters as there are bytes.
std::string Hex(const unsigned char* bytes, std::size_t size) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  for (std::size_t i = 0; i < size; ++i) {
    out.push_back(kHex[bytes[i] >> 4]);
    out.push_back(kHex[bytes[i] & 15u]);
  }
  return out;
}

// The id is a digest of the secret, so the game server can tell the installation that made an
// id from anyone who only knows (or guesses) it; the server holds the same rule.
std::string DeviceIdOf(const std::string& secret) {
  // The prefix is part of the hashed text, so changing it would change the id of every
  // installation that has a secret.
  const std::string text = "tiles-device:" + secret;
  std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
  unsigned int size = 0;
  if (EVP_Digest(text.data(), text.size(), digest.data(), &size, EVP_sha256(), nullptr) != 1 ||
      size < 16) {
    return {};
  }
  // Half of the 32-byte SHA-256 digest is kept, which gives 32 hex digits, the length
  // LoadDeviceIdentity expects of a stored id.
  return Hex(digest.data(), 16);
}

struct DeviceIdentity {
  std::string id;
  std::string secret;  // empty for an id made before ids had secrets
};

// A well-formed secret decides the id; without one, a stored id of the right length is used alone;
// failing both, a new pair is made and written.
DeviceIdentity LoadDeviceIdentity() {
  const auto idPath = ConfigFolder() / "device-id";
  const auto secretPath = ConfigFolder() / "device-key";
  std::string secret = FirstLine(secretPath);
  std::string stored = FirstLine(idPath);
  if (IsLowerHex(secret, 64)) {
    std::string id = DeviceIdOf(secret);
    if (!id.empty()) {
      // The id file is only a copy of what the secret yields, so a missing or differing one is
      // rewritten. A failed write is ignored because the id can be derived again on the next load.
      if (stored != id) (void)WriteFileAtomic(idPath, id + "\n");
      return {std::move(id), std::move(secret)};
    }
  }
  if (stored.size() == 32) return {std::move(stored), {}};
  // A new installation: a random secret (nothing about the machine leaks) and its id.
  std::array<unsigned char, 32> bytes{};
  if (RAND_bytes(bytes.data(), static_cast<int>(bytes.size())) != 1) {
    // Used when OpenSSL can't supply random bytes; the low byte of each drawn value is kept.
    std::random_device device;
    for (unsigned char& b : bytes) b = static_cast<unsigned char>(device());
  }
  // The 32 bytes become 64 lower-case digits, exactly the form the check above accepts on the next
  // load.
  secret = Hex(bytes.data(), bytes.size());
  std::string id = DeviceIdOf(secret);
  if (const auto error = WriteFileAtomic(secretPath, secret + "\n"); !error.empty()) {
    Log::Warning("Device key could not be stored: " + error);
  } else {
    // The error_code overload keeps a file system that can't set permissions from throwing here.
    std::error_code ignored;
    std::filesystem::permissions(
        secretPath, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write,
        ignored);
  }
  if (const auto error = WriteFileAtomic(idPath, id + "\n"); !error.empty()) {
    Log::Warning("Device id could not be stored: " + error);
  }
  return {std::move(id), std::move(secret)};
}

}  // namespace

// Each call reads the files again, and the first one on a new installation also creates them.
std::string DeviceUniqueId() {
  return LoadDeviceIdentity().id;
}

std::string DeviceSecret() {
  return LoadDeviceIdentity().secret;
}

std::string DeviceModel() {
  std::string model = FirstLine("/sys/devices/virtual/dmi/id/product_name");
  return model.empty() ? "PC" : model;
}

std::string DeviceName() {
  std::array<char, 256> name{};
  // The array starts zeroed and its last byte is withheld from the call, so even a truncated name
  // ends in a null.
  if (::gethostname(name.data(), name.size() - 1) != 0) return "localhost";
  return name.data();
}

std::string OperatingSystem() {
  std::string pretty;
  std::ifstream in("/etc/os-release");
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("PRETTY_NAME=", 0) == 0) {
      // Skips the 12 characters of "PRETTY_NAME="; the quotes around the value are removed next.
      pretty = line.substr(12);
      pretty.erase(std::remove(pretty.begin(), pretty.end(), '"'), pretty.end());
    }
  }
  struct utsname u {};
  std::string kernel = ::uname(&u) == 0 ? std::string(u.sysname) + " " + u.release : "Linux";
  // A pretty name "Some OS" on kernel release 6.1 gives "Some OS (Linux 6.1)".
  return pretty.empty() ? kernel : pretty + " (" + kernel + ")";
}

NetworkReachability Reachability() {
  if (TheOverrides().reachability) return *TheOverrides().reachability;
  // Any interface besides loopback that is up counts as a local network.
  std::error_code ec;
  // With the error code, a folder that can't be opened yields an empty range, and the answer is
  // NotReachable instead of an exception.
  for (const auto& entry : std::filesystem::directory_iterator("/sys/class/net", ec)) {
    const std::string name = entry.path().filename().string();
    if (name == "lo") continue;
    const std::string state = FirstLine(entry.path() / "operstate");
    // Some interfaces, such as tunnels, report "unknown" even while they carry traffic, so that
    // state counts as up.
    if (state == "up" || state == "unknown")
      return NetworkReachability::ReachableViaLocalAreaNetwork;
  }
  return NetworkReachability::NotReachable;
}

bool HeadphonesConnected() {
  // The desktop mixer decides where sound goes; without an override we report none, which keeps
  // the speaker latency settings.
  return TheOverrides().headphones.value_or(false);
}

std::string LanguageNameFromLocale(std::string_view locale) {
  static const std::pair<const char*, const char*> kNames[] = {
      {"af", "Afrikaans"},     {"ar", "Arabic"},    {"eu", "Basque"},    {"be", "Belarusian"},
      {"bg", "Bulgarian"},     {"ca", "Catalan"},   {"cs", "Czech"},     {"da", "Danish"},
      {"nl", "Dutch"},         {"en", "English"},   {"et", "Estonian"},  {"fo", "Faroese"},
      {"fi", "Finnish"},       {"fr", "French"},    {"de", "German"},    {"el", "Greek"},
      {"he", "Hebrew"},        {"hu", "Hungarian"}, {"is", "Icelandic"}, {"id", "Indonesian"},
      {"it", "Italian"},       {"ja", "Japanese"},  {"ko", "Korean"},    {"lv", "Latvian"},
      {"lt", "Lithuanian"},    {"nb", "Norwegian"}, {"no", "Norwegian"}, {"pl", "Polish"},
      {"pt", "Portuguese"},    {"ro", "Romanian"},  {"ru", "Russian"},   {"sr", "SerboCroatian"},
      {"hr", "SerboCroatian"}, {"sk", "Slovak"},    {"sl", "Slovenian"}, {"es", "Spanish"},
      {"sv", "Swedish"},       {"th", "Thai"},      {"tr", "Turkish"},   {"uk", "Ukrainian"},
      {"vi", "Vietnamese"},    {"zh", "Chinese"},
  };
  std::string code;
  // Only the leading letters form the code, in lower case: "ja_JP.UTF-8" gives "ja". The casts
  // matter because the character functions are undefined for negative values.
  for (char c : locale) {
    if (!std::isalpha(static_cast<unsigned char>(c))) break;
    code.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
  }
  // Chinese is settled before the table because the region picks the script: "zh_TW" and "zh_HK"
  // give ChineseTraditional, "zh_CN" gives ChineseSimplified.
  if (code == "zh") {
    const std::string full(locale);
    if (full.find("TW") != std::string::npos || full.find("HK") != std::string::npos) {
      return "ChineseTraditional";
    }
    return "ChineseSimplified";
  }
  for (const auto& [c, name] : kNames) {
    if (code == c) return name;
  }
  return "English";
}

std::string SystemLanguage() {
  if (TheOverrides().language) return *TheOverrides().language;
  for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(var);
    // "C" and "POSIX" name no language, so the search goes on: LC_ALL=C with LANG=ja_JP.UTF-8
    // gives Japanese.
    if (value != nullptr && *value != '\0' && std::string_view(value) != "C" &&
        std::string_view(value) != "POSIX") {
      return LanguageNameFromLocale(value);
    }
  }
  return "English";
}

bool IsWebAddress(std::string_view url) {
  std::size_t rest = 0;
  if (url.starts_with("https://")) {
    rest = 8;
  } else if (url.starts_with("http://")) {
    rest = 7;
  } else {
    return false;
  }
  if (url.size() <= rest || url[rest] == '/') return false;  // no host
  for (const char c : url) {
    // As a signed char, a byte of 0x80 or above would be negative and fail the test below;
    // unsigned, UTF-8 bytes pass.
    const auto u = static_cast<unsigned char>(c);
    if (u <= 0x20 || u == 0x7F) return false;
  }
  return true;
}

namespace {
std::function<bool(std::string_view)>& UrlOpener() {
  static std::function<bool(std::string_view)> opener;
  return opener;
}
}  // namespace

void SetUrlOpener(std::function<bool(std::string_view)> opener) {
  UrlOpener() = std::move(opener);
}

bool OpenURL(std::string_view url) {
  // A string_view need not end in a null, but the argument vector needs C strings, so the address
  // is copied.
  const std::string u(url);
  if (!IsWebAddress(u)) {
    Log::Warning("OpenURL refused an address that is not http or https: " + u);
    return false;
  }
  if (UrlOpener()) return UrlOpener()(u);
  // Argument vector, no shell: the URL can never become a command.
  std::string program =
      TheOverrides().urlOpener.empty() ? "xdg-open" : TheOverrides().urlOpener.string();
  char* argv[] = {program.data(), const_cast<char*>(u.c_str()), nullptr};
  pid_t pid = 0;
  // This call searches PATH and returns an error number directly instead of setting errno.
  if (::posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv, environ) != 0) {
    Log::Warning("OpenURL: " + program + " could not be started");
    return false;
  }
  // Reap it without blocking the frame; xdg-open returns quickly after handing the URL over.
  std::thread([pid] {
    // Without the wait, the ended child would stay a zombie. The pid is captured by value because
    // the detached thread outlives this call. The exit status is not examined, so true means only
    // that the program was started.
    int status = 0;
    ::waitpid(pid, &status, 0);
  }).detach();
  return true;
}

}  // namespace host::Platform
