// tiles-save: decodes and encodes both stored forms, names keys without printing them.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "host/core/AtomicFile.hpp"
#include "player/Encryption.hpp"
#include "player/FileUtilities.hpp"
#include "player/GameConsts.hpp"
#include "tests/support/HostTest.hpp"
#include "tools/tiles-save/SaveTool.hpp"

namespace {

namespace fs = std::filesystem;

// Runs the save tool in-process on argument lists and checks its exit code, its two output streams
// and the files it leaves. Each test gets its own temporary folder, which is removed afterwards.
// Stored inputs are made with the game's own FileUtilities and Encryption, and encoded results are
// read back through them, so the tool is held to the forms the game uses. Exit code 0 means done,
// 1 a file that could not be handled, 2 a bad command line.
class SaveToolTest : public ::testing::Test {
 protected:
  void SetUp() override { dir = testing_support::MakeTempFolder("tiles-save-test"); }
  void TearDown() override { fs::remove_all(dir); }

  // Empties both streams first, so assertions after a call see the output of that call alone.
  int Run(const std::vector<std::string>& args) {
    out.str("");
    err.str("");
    return RunSaveTool(args, out, err);
  }
  std::string Path(const char* name) const { return (dir / name).string(); }
  // A fatal assertion here leaves only this helper, and the calling test carries on.
  // WriteFileAtomic answers with an empty string on success.
  void Write(const char* name, const std::string& bytes) {
    ASSERT_EQ(host::WriteFileAtomic(dir / name, bytes), "");
  }
  bool MentionsAKey() const {
    const std::string all = out.str() + err.str();
    for (std::string_view key :
         {GameConsts::SecretKey(), GameConsts::GetOldEncryptionKey(),
          GameConsts::ConfigPassPhrase(), GameConsts::AssetDatabasePassPhrase()}) {
      if (all.find(key) != std::string::npos) return true;
    }
    return false;
  }

  fs::path dir;
  std::ostringstream out;
  std::ostringstream err;
};

TEST_F(SaveToolTest, DecodesEveryStoredForm) {
  const std::string json = R"({"ruby":12,"name":"Mai"})";
  struct Case {
    std::vector<std::string> extra;
    std::string stored;
  };
  // Without a flag the tool must accept both the encoded form and plain JSON. The flag's value may
  // be a separate argument or follow an equals sign.
  const std::vector<Case> cases = {
      {{}, FileUtilities::EncodeData(json)},
      {{}, json},  // a profile written without encryption
      {{"--pass-phrase", "legacy"}, Encryption::Encrypt(json, GameConsts::GetOldEncryptionKey())},
      {{"--pass-phrase", "config"}, Encryption::Encrypt(json, GameConsts::ConfigPassPhrase())},
      {{"--pass-phrase=assets"}, Encryption::Encrypt(json, GameConsts::AssetDatabasePassPhrase())},
      {{"--pass-phrase", "none"}, json},
  };
  for (const Case& c : cases) {
    Write("stored", c.stored);
    std::vector<std::string> args = {"decode", Path("stored")};
    args.insert(args.end(), c.extra.begin(), c.extra.end());
    EXPECT_EQ(Run(args), 0) << err.str();
    // The JSON has no line end of its own, so the tool adds one.
    EXPECT_EQ(out.str(), json + "\n");
    EXPECT_FALSE(MentionsAKey());
  }
  Write("stored", FileUtilities::EncodeData(json));
  EXPECT_EQ(Run({"decode", Path("stored"), "--pretty"}), 0);
  EXPECT_NE(out.str().find("\n  \"name\": \"Mai\""), std::string::npos) << out.str();
}

TEST_F(SaveToolTest, FilesItCannotReadExitWithOne) {
  EXPECT_EQ(Run({"decode", Path("missing")}), 1);
  EXPECT_NE(err.str().find("cannot read"), std::string::npos);

  Write("garbage", "definitely not a stored file");
  EXPECT_EQ(Run({"decode", Path("garbage")}), 1);
  EXPECT_NE(err.str().find("does not decrypt with the game's secret key"), std::string::npos);

  // Properly encrypted, but under another pass phrase than the one asked for. The message must
  // describe that phrase in words and not print it.
  Write("legacy", Encryption::Encrypt("{}", GameConsts::GetOldEncryptionKey()));
  EXPECT_EQ(Run({"decode", Path("legacy"), "--pass-phrase", "config"}), 1);
  EXPECT_NE(err.str().find("the configuration pass phrase"), std::string::npos);
  EXPECT_FALSE(MentionsAKey());

  Write("notjson.json", "{ broken");
  EXPECT_EQ(Run({"encode", Path("notjson.json"), Path("out")}), 1);
  // Input that does not parse must fail before an output file is created.
  EXPECT_FALSE(fs::exists(dir / "out"));
  EXPECT_EQ(Run({"encode", Path("missing.json"), Path("out")}), 1);

  EXPECT_EQ(Run({"decode"}), 2);
  EXPECT_EQ(Run({"decode", Path("legacy"), "--pass-phrase", "secret"}), 2);
  EXPECT_EQ(Run({"frobnicate", Path("legacy")}), 2);
}

TEST_F(SaveToolTest, EncodedFilesAreWhatTheGameReads) {
  Write("profile.json", "{\n  \"ruby\": 12,\n  \"life\": 3\n}\n");
  ASSERT_EQ(Run({"encode", Path("profile.json"), Path("ProfileService")}), 0) << err.str();
  const auto stored = host::ReadWholeFile(dir / "ProfileService");
  ASSERT_TRUE(stored);
  // Encoding rewrites the JSON compactly with sorted keys: ruby stands before life in the input
  // and after it in the stored text.
  EXPECT_EQ(FileUtilities::DecodeData(*stored), R"({"life":3,"ruby":12})");

  ASSERT_EQ(Run({"encode", Path("profile.json"), Path("userdata"), "--pass-phrase", "legacy"}), 0);
  EXPECT_EQ(Encryption::Decrypt(*host::ReadWholeFile(dir / "userdata"),
                                GameConsts::GetOldEncryptionKey()),
            R"({"life":3,"ruby":12})");

  // A table is not JSON, so --raw stores its text byte for byte.
  Write("table.txt", "header\n1\t2\n");
  ASSERT_EQ(Run({"encode", Path("table.txt"), Path("configlevel"), "--raw"}), 0);
  EXPECT_EQ(FileUtilities::DecodeData(*host::ReadWholeFile(dir / "configlevel")), "header\n1\t2\n");
  EXPECT_EQ(Run({"decode", Path("configlevel")}), 0);
  // This text already ends in a line break, so decode adds no second one.
  EXPECT_EQ(out.str(), "header\n1\t2\n");
  EXPECT_FALSE(MentionsAKey());
}

}  // namespace
