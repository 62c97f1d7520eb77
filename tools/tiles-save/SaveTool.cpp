// tiles-save: the two stored forms of the game's files, for support staff and operators.
#include "tools/tiles-save/SaveTool.hpp"

#include <filesystem>
#include <optional>
#include <string_view>

#include "host/core/AtomicFile.hpp"
#include "player/Encryption.hpp"
#include "player/GameConsts.hpp"
#include "util/JsonSerializer.hpp"

namespace {

// Converts between the stored form of a game file and readable text: decode prints what a file
// holds, encode writes text back in stored form. RunSaveTool parses the arguments, KeyNamed turns
// the pass-phrase name into a Key, and Decode or Encode does the work, both asking Key::Encrypted
// whether the cipher applies. Decoded text goes to out and messages to err, so output can be
// redirected. The status is 2 for bad arguments and 1 when the work fails.
constexpr const char* kUsage =
    "usage: tiles-save decode FILE [--pass-phrase NAME] [--pretty]\n"
    "       tiles-save encode FILE OUT [--pass-phrase NAME] [--raw]\n"
    "\n"
    "Without --pass-phrase the file is in the encoded-text form under the game's secret key\n"
    "(ProfileService, QuestService, ActionService, LocalRankCache, table caches).\n"
    "NAME picks the pass phrase of a pass-phrase file:\n"
    "  legacy  the earlier version's save (userdata) and the invited-friends list (1111210123)\n"
    "  config  the cached game settings (34658328956) and versions record (54320958)\n"
    "  assets  the downloaded-asset database (4823754324275785482736)\n"
    "  none    a pass-phrase file stored as plain text\n"
    "decode prints the text inside (--pretty indents JSON); encode reads JSON (compacted as the\n"
    "game writes it; --raw takes any text as it is) and writes OUT all-or-nothing.\n";

// encodedTextForm decides two things: whether the game's own encryption switch or the presence of
// a value tells if files are encrypted, and whether Decode may fall back to plain JSON.
struct Key {
  std::string name;              // for messages
  std::string value;             // never printed
  bool encodedTextForm = false;  // the secret-key form, which reads plain JSON as well

  // Whether files under this key hold cipher text.
  bool Encrypted() const { return encodedTextForm ? GameConsts::IsEncypt() : !value.empty(); }
};

// Leaving the option out selects the secret key. An unknown name is reported here and gives
// nullopt, which RunSaveTool turns into status 2.
std::optional<Key> KeyNamed(const std::optional<std::string>& passPhrase, std::ostream& err) {
  if (!passPhrase) return Key{"the game's secret key", std::string(GameConsts::SecretKey()), true};
  if (*passPhrase == "legacy") {
    return Key{"the legacy pass phrase", std::string(GameConsts::GetOldEncryptionKey())};
  }
  if (*passPhrase == "config") {
    return Key{"the configuration pass phrase", std::string(GameConsts::ConfigPassPhrase())};
  }
  if (*passPhrase == "assets") {
    return Key{"the asset-database pass phrase",
               std::string(GameConsts::AssetDatabasePassPhrase())};
  }
  // The empty value makes Encrypted() false, so both directions skip the cipher.
  if (*passPhrase == "none") return Key{"no pass phrase", ""};
  err << "tiles-save: unknown pass phrase name \"" << *passPhrase
      << "\" (legacy, config, assets or none)\n";
  return std::nullopt;
}

int Decode(const std::string& file, const Key& key, bool pretty, std::ostream& out,
           std::ostream& err) {
  // With an error_code the check doesn't throw; a missing path or a directory simply gives false.
  std::error_code ec;
  if (!std::filesystem::is_regular_file(file, ec)) {
    err << "tiles-save: cannot read " << file << ": no such file\n";
    return 1;
  }
  std::optional<std::string> bytes = host::ReadWholeFile(file);
  if (!bytes) {
    err << "tiles-save: cannot read " << file << "\n";
    return 1;
  }
  std::string text;
  if (!key.Encrypted()) {
    text = Encryption::SanitizeUtf8(*bytes);
  } else {
    std::string error;
    std::optional<std::string> plain = Encryption::TryDecrypt(*bytes, key.value, &error);
    if (plain) {
      // Plain JSON is considered only after decryption has failed, and only for the secret-key
      // form. With a named pass phrase, the same failure is an error.
      text = std::move(*plain);
    } else if (key.encodedTextForm && JsonSerializer::Parse(*bytes)) {
      // The game reads a plain JSON file in this form as it is; so does the tool.
      err << "tiles-save: " << file << " is not encrypted; printed as stored\n";
      text = Encryption::SanitizeUtf8(*bytes);
    } else {
      err << "tiles-save: cannot read " << file << ": it does not decrypt with " << key.name << " ("
          << error << ")\n";
      return 1;
    }
  }
  std::optional<nlohmann::json> json = JsonSerializer::Parse(text);
  // Content that isn't JSON is no failure: it is printed with status 0, and a line break is added
  // only if the text lacks one.
  if (!json) {
    err << "tiles-save: note: the content of " << file << " is not JSON; printed as it is\n";
    out << text;
    if (!text.empty() && text.back() != '\n') out << '\n';
    return 0;
  }
  // Without --pretty the text itself is printed and not a new dump of the parsed JSON, so its
  // spacing and key order stay as stored.
  out << (pretty ? JsonSerializer::DumpPretty(*json) : text) << '\n';
  return 0;
}

int Encode(const std::string& input, const std::string& output, const Key& key, bool raw,
           std::ostream& err) {
  std::error_code ec;
  std::optional<std::string> bytes;
  // bytes stays empty when the input is no regular file and when reading fails, so one test below
  // covers both.
  if (std::filesystem::is_regular_file(input, ec)) bytes = host::ReadWholeFile(input);
  if (!bytes) {
    err << "tiles-save: cannot read " << input << "\n";
    return 1;
  }
  std::string text = *bytes;
  if (!raw) {
    std::string error;
    std::optional<nlohmann::json> json = JsonSerializer::Parse(text, &error);
    if (!json) {
      err << "tiles-save: cannot read " << input << ": not JSON (" << error
          << "); use --raw for other texts\n";
      return 1;
    }
    text = JsonSerializer::Dump(*json);
  }
  const bool encrypt = key.Encrypted();
  const std::string stored = encrypt ? Encryption::Encrypt(text, key.value) : text;
  // An empty result for non-empty text is taken as a cipher failure. It must be caught before the
  // write, or the output would be replaced by an empty file. Empty text, possible with --raw, is
  // let through.
  if (encrypt && stored.empty() && !text.empty()) {
    err << "tiles-save: the cipher failed\n";
    return 1;
  }
  // The call returns an error text, and an empty one means the file was written.
  if (const std::string error = host::WriteFileAtomic(output, stored); !error.empty()) {
    err << "tiles-save: cannot write " << output << ": " << error << "\n";
    return 1;
  }
  err << "tiles-save: wrote " << output << " with " << key.name << "\n";
  return 0;
}

}  // namespace

// Returns the exit status and writes only to the given streams, so it can be run without a real
// console.
int RunSaveTool(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  std::vector<std::string> positional;
  std::optional<std::string> passPhrase;
  bool pretty = false;
  bool raw = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--pass-phrase") {
      if (i + 1 >= args.size()) {
        err << "tiles-save: --pass-phrase needs a name\n" << kUsage;
        return 2;
      }
      passPhrase = args[++i];
    } else if (a.rfind("--pass-phrase=", 0) == 0) {
      // "--pass-phrase=" is 14 characters long, so this keeps what follows the equals sign. With
      // nothing after it the name is empty, which KeyNamed refuses as unknown.
      passPhrase = a.substr(14);
    } else if (a == "--pretty") {
      pretty = true;
    } else if (a == "--raw") {
      raw = true;
    } else if (a == "-h" || a == "--help") {
      out << kUsage;
      return 0;
    } else if (a.rfind("--", 0) == 0) {
      err << "tiles-save: unknown option " << a << "\n" << kUsage;
      return 2;
    } else {
      positional.push_back(a);
    }
  }
  // Resolved before the command is looked at, so a bad pass-phrase name is reported even if the
  // command is wrong too.
  std::optional<Key> key = KeyNamed(passPhrase, err);
  if (!key) return 2;
  // The count includes the command word and must match exactly; a missing or extra argument falls
  // through to the usage text and status 2.
  if (positional.size() == 2 && positional[0] == "decode") {
    return Decode(positional[1], *key, pretty, out, err);
  }
  if (positional.size() == 3 && positional[0] == "encode") {
    return Encode(positional[1], positional[2], *key, raw, err);
  }
  err << kUsage;
  return 2;
}
