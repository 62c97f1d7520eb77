// The key values come from the build (player/CMakeLists.txt); this is the only file that sees them.
#include "player/GameConsts.hpp"

#ifndef TILES_SECRET_KEY
#error "TILES_SECRET_KEY is a build setting (player/CMakeLists.txt)"
#endif

namespace {

// Build settings become compile-time string views, their lengths are checked while compiling, and
// the accessors hand them out, so other code needs no access to the macros. The views refer to
// static storage and stay valid for the whole run.
constexpr std::string_view kSecretKey = TILES_SECRET_KEY;
constexpr std::string_view kLegacyPassPhrase = TILES_LEGACY_PASS_PHRASE;
constexpr std::string_view kConfigPassPhrase = TILES_CONFIG_PASS_PHRASE;
constexpr std::string_view kAssetDatabasePassPhrase = TILES_ASSET_DB_PASS_PHRASE;

// A setting of the wrong length stops the build here instead of surfacing later as stored files
// that do not decrypt.
static_assert(kSecretKey.size() == 8, "the secret key has 8 characters");
static_assert(kLegacyPassPhrase.size() == 29, "the legacy pass phrase has 29 letters");
static_assert(kConfigPassPhrase.size() == 20, "the configuration pass phrase has 20 letters");
static_assert(kAssetDatabasePassPhrase.size() == 7, "the asset pass phrase has 7 characters");

}  // namespace

bool GameConsts::IsEncypt() {
  // Zero turns encryption off; other values turn it on.
  return TILES_ENCRYPT_SAVES != 0;
}
std::string_view GameConsts::SecretKey() {
  return kSecretKey;
}
std::string_view GameConsts::GetOldEncryptionKey() {
  return kLegacyPassPhrase;
}
std::string_view GameConsts::ConfigPassPhrase() {
  return kConfigPassPhrase;
}
std::string_view GameConsts::AssetDatabasePassPhrase() {
  return kAssetDatabasePassPhrase;
}
