// Singletons: made on first access, component singletons on a persistent object, one teardown.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "host/core/Platform.hpp"
#include "host/core/Singleton.hpp"
#include "tests/support/HostTest.hpp"

namespace {

using testing_support::HostTest;

// Exercises the two kinds of singleton, a plain object handed out by reference and components
// handed out by pointer, and checks which of ResetProcessState, UnloadScene and Restart ends each
// one. The rest asks Platform for language names, folders and the device's id and secret. The
// identity tests work through the disk: they rewrite or remove device-key and device-id in the
// config folder and then compare what Platform answers.
int g_plainAlive = 0;

class Counter : public host::Singleton<Counter> {
 public:
  // Counting in the constructor and destructor lets the test see that teardown really destroys the
  // object, which HasInstance() alone would not show.
  Counter() { ++g_plainAlive; }
  ~Counter() { --g_plainAlive; }
  int value = 0;
};

class Service : public host::MonoSingleton<Service> {
 public:
  int value = 0;
};

class Placed : public host::SingletonMono<Placed> {};

class SingletonTest : public HostTest {};

TEST_F(SingletonTest, PlainSingletonLivesUntilTeardown) {
  Counter::Instance().value = 5;
  EXPECT_EQ(&Counter::Instance(), &Counter::Instance());
  EXPECT_EQ(g_plainAlive, 1);
  host::ResetProcessState();
  EXPECT_EQ(g_plainAlive, 0);
  EXPECT_FALSE(Counter::HasInstance());
  EXPECT_EQ(Counter::Instance().value, 0) << "a fresh object after teardown";
}

TEST_F(SingletonTest, ComponentSingletonIsMadeOnAPersistentObjectNamedAfterTheClass) {
  Service* s = Service::Instance();
  s->value = 9;
  EXPECT_EQ(s->gameObject().name(), "Service");
  EXPECT_TRUE(s->gameObject().IsPersistent());
  world().UnloadScene();
  EXPECT_EQ(Service::Instance(), s);
  // The component s points to is gone after this, so the checks go through the class.
  // HasInstance() has to be asked first, because Instance() makes a new one.
  Restart();
  EXPECT_FALSE(Service::HasInstance());
  EXPECT_EQ(Service::Instance()->value, 0);
}

TEST_F(SingletonTest, ComponentSingletonPlacedInTheSceneIsFound) {
  // Added before the first Instance() call, which then has to find this component instead of
  // making a second one on an object of its own.
  auto* placed = world().CreateObject("scene object")->AddComponent<Placed>();
  EXPECT_EQ(Placed::Instance(), placed);
  world().UnloadScene();  // not persistent: goes with the scene
  EXPECT_FALSE(Placed::HasInstance());
  EXPECT_NE(Placed::Instance(), nullptr);
  EXPECT_EQ(Placed::Instance()->gameObject().name(), "Placed");
}

TEST(PlatformTest, LanguageNamesFromLocales) {
  struct Case {
    const char* locale;
    const char* name;
  };
  // The two zh rows differ in region alone, so the region counts there. An unknown locale and an
  // empty one both fall back to English.
  const Case cases[] = {{"ja_JP.UTF-8", "Japanese"},
                        {"en_US.UTF-8", "English"},
                        {"ru_RU", "Russian"},
                        {"pt_BR.UTF-8", "Portuguese"},
                        {"zh_TW.UTF-8", "ChineseTraditional"},
                        {"zh_CN", "ChineseSimplified"},
                        {"xx_YY", "English"},
                        {"", "English"}};
  for (const Case& c : cases) EXPECT_EQ(host::Platform::LanguageNameFromLocale(c.locale), c.name);
}

// The id is the digest the game server checks against the secret; the vector comes from
// printf 'tiles-device:<secret>' | sha256sum (its first 32 digits).
TEST_F(SingletonTest, DeviceIdIsTheDigestOfAPrivateSecretAndAnOldIdIsKept) {
  namespace fs = std::filesystem;
  const fs::path config = host::Platform::ConfigFolder();
  const std::string made = host::Platform::DeviceUniqueId();
  const std::string secret = host::Platform::DeviceSecret();
  EXPECT_EQ(secret.size(), 64u);
  // The id has 32 digits, so this catches an id that is merely the first half of the secret and
  // would give that half away.
  EXPECT_NE(made, secret.substr(0, 32));
  EXPECT_EQ(fs::status(config / "device-key").permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write)
      << "the secret is the player's alone";

  const std::string known("0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef");
  const auto write = [](const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::trunc) << text << "\n";
  };
  // Both files change under the running process, and the answers below must follow them. A value
  // remembered from the first calls would fail here. The newline that write adds must not show up
  // in the secret either.
  write(config / "device-key", known);
  write(config / "device-id", "ffffffffffffffffffffffffffffffff");
  EXPECT_EQ(host::Platform::DeviceUniqueId(), "c9974570fa77bb30009bc40d8ec25a4d")
      << "an id that is not the secret's digest is made again from the secret";
  EXPECT_EQ(host::Platform::DeviceSecret(), known);

  // An installation from before secrets keeps its id and proves nothing.
  fs::remove(config / "device-key");
  write(config / "device-id", "0123456789abcdef0123456789abcdef");
  EXPECT_EQ(host::Platform::DeviceUniqueId(), "0123456789abcdef0123456789abcdef");
  // Asking for the secret must not create one here, since a new secret would not match the id that
  // was kept.
  EXPECT_EQ(host::Platform::DeviceSecret(), "");
  // A damaged secret with no id: a new pair.
  fs::remove(config / "device-id");
  write(config / "device-key", "not hex");
  const std::string fresh = host::Platform::DeviceUniqueId();
  EXPECT_EQ(fresh.size(), 32u);
  EXPECT_NE(fresh, made);
  EXPECT_EQ(host::Platform::DeviceSecret().size(), 64u);
  // Asked again to show that the new pair stays, rather than being made afresh on each call while
  // the key was damaged.
  EXPECT_EQ(host::Platform::DeviceUniqueId(), fresh);
}

TEST_F(SingletonTest, DeviceIdIsStableAndFoldersFollowTheDataDir) {
  const std::string id = host::Platform::DeviceUniqueId();
  EXPECT_EQ(id.size(), 32u);
  EXPECT_EQ(host::Platform::DeviceUniqueId(), id);
  EXPECT_EQ(host::Platform::DataFolder(), dataDir);
  EXPECT_EQ(host::Platform::ConfigFolder(), dataDir / "config");
  EXPECT_EQ(host::Platform::Reachability(), host::NetworkReachability::NotReachable);
  // This path exists on an ordinary Linux system, so the refusal comes from the scheme and not
  // from a missing file.
  EXPECT_FALSE(host::Platform::OpenURL("file:///etc/passwd"));
  EXPECT_FALSE(host::Platform::OpenURL("javascript:alert(1)"));
  EXPECT_FALSE(host::Platform::DeviceName().empty());
  EXPECT_FALSE(host::Platform::OperatingSystem().empty());
}

}  // namespace
