// Stored files: names under the data folder, whole-file writes, the encoded and pass-phrase forms.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "host/core/AtomicFile.hpp"
#include "player/Encryption.hpp"
#include "player/FileUtilities.hpp"
#include "player/GameConsts.hpp"
#include "player/GenericSaveLoad.hpp"
#include "player/ScoreItemModel.hpp"
#include "tests/support/HostTest.hpp"

namespace {

namespace fs = std::filesystem;
using testing_support::HostTest;

// Runs FileUtilities on real files under the fixture's dataDir and compares results, stored bytes
// and log lines. The cases build on one another: plain names and whole-file writes, then the
// encoded text form made with GameConsts::SecretKey, then pass-phrase files, and last records
// serialized into such files. The encoded and pass-phrase forms are checked both through their own
// reader and against Encryption::Encrypt, so a changed storage format shows even if the round trip
// still works. Failures show as nullopt, false or the unchanged input together with a log line,
// not as exceptions.
class FileUtilitiesTest : public HostTest {};

TEST_F(FileUtilitiesTest, NamesAreResolvedInTheDataFolderUnchanged) {
  EXPECT_EQ(FileUtilities::GetWritablePath("ProfileService"), dataDir / "ProfileService");
  // The test does not create deep/er itself, so the save has to make the parent folders. It
  // returns the full path, not the name it was given.
  const std::optional<std::string> path = FileUtilities::SaveFile("bytes", "deep/er/file.bin");
  ASSERT_TRUE(path);
  EXPECT_EQ(*path, (dataDir / "deep/er/file.bin").string());
  EXPECT_EQ(FileUtilities::LoadFile("deep/er/file.bin"), "bytes");
  EXPECT_TRUE(FileUtilities::IsFileExist("deep/er/file.bin"));

  const fs::path absolute = dataDir / "abs.txt";
  // With true as the last argument the name is taken as a full path, so the file is then found
  // under its plain name too.
  EXPECT_TRUE(FileUtilities::SaveFile("abs", absolute.string(), true));
  EXPECT_EQ(FileUtilities::LoadFile("abs.txt"), "abs");
  FileUtilities::DeleteFile(absolute.string(), true);
  EXPECT_FALSE(FileUtilities::IsFileExist("abs.txt"));
}

TEST_F(FileUtilitiesTest, EmptyAndEscapingNamesTouchNothing) {
  EXPECT_EQ(FileUtilities::SaveFile("x", ""), std::nullopt);
  EXPECT_EQ(FileUtilities::LoadFile(""), std::nullopt);
  EXPECT_FALSE(FileUtilities::IsFileExist(""));
  FileUtilities::DeleteFile("");
  // Three ways out of the folder: a leading .., a path that enters a and then climbs twice
  // (a/../../outside ends as ../outside), and an absolute path passed without the full-path
  // argument.
  for (const char* name : {"../outside", "a/../../outside", "/tmp/outside-absolute"}) {
    EXPECT_EQ(FileUtilities::SaveFile("x", name), std::nullopt) << name;
    EXPECT_TRUE(log.Contains(host::LogLevel::Error, "outside the data folder")) << name;
  }
  EXPECT_FALSE(fs::exists(dataDir.parent_path() / "outside"));
  EXPECT_FALSE(fs::exists("/tmp/outside-absolute"));
  EXPECT_EQ(FileUtilities::LoadFile("missing"), std::nullopt);
  FileUtilities::DeleteFile("missing");  // nothing to do, no complaint
  EXPECT_FALSE(log.Contains(host::LogLevel::Warning, "DeleteFile failed"));
}

TEST_F(FileUtilitiesTest, SavingReplacesTheWholeFileAndLeavesNoTemporaryFiles) {
  ASSERT_TRUE(FileUtilities::SaveFile(std::string(10000, 'a'), "f"));
  // Far shorter than the first text: a write that reused the old file without cutting it would
  // leave "short" followed by 9995 leftover letters.
  ASSERT_TRUE(FileUtilities::SaveFile("short", "f"));
  EXPECT_EQ(FileUtilities::LoadFile("f"), "short");
  int files = 0;
  for (const auto& entry : fs::directory_iterator(dataDir)) {
    // rfind with position 0 matches only at the start, so this counts f itself and leftovers whose
    // names begin with f.
    if (entry.path().filename().string().rfind("f", 0) == 0) ++files;
  }
  EXPECT_EQ(files, 1);
}

TEST_F(FileUtilitiesTest, EncodedTextFormRoundTripsAndReadsPlainFilesAsTheyAre) {
  // The checks below expect ciphertext, so the test stops here if encryption is switched off.
  ASSERT_TRUE(GameConsts::IsEncypt());
  const std::string encoded = FileUtilities::EncodeData("{}");
  // Two bytes in plain Base64 would take 4 characters; 24 characters carry at least 16 bytes, so
  // the text was encrypted and not just encoded.
  EXPECT_EQ(encoded.size(), 24u);
  EXPECT_EQ(encoded, Encryption::Encrypt("{}", GameConsts::SecretKey()));
  EXPECT_EQ(FileUtilities::DecodeData(encoded), "{}");
  EXPECT_FALSE(log.Contains("Decode Exception"));

  // Plain JSON is not Base64, so decoding fails, a warning is logged and the input comes back
  // unchanged. Profiles stored without encryption can be loaded because of this.
  EXPECT_EQ(FileUtilities::DecodeData(R"({"ruby":5})"), R"({"ruby":5})");
  EXPECT_TRUE(log.Contains(host::LogLevel::Warning, "Decode Exception: "));
  // Valid Base64 that does not decrypt under the key comes back as it was.
  const std::string foreign = Encryption::Encrypt("{\"a\":1}", "not_ours");
  // The check before already left a Decode Exception line; emptying the log proves that this call
  // writes its own.
  log.Clear();
  EXPECT_EQ(FileUtilities::DecodeData(foreign), foreign);
  EXPECT_TRUE(log.Contains(host::LogLevel::Warning, "Decode Exception: "));

  ASSERT_TRUE(GenericSaveLoad::SaveTextToFile(std::string_view("head\nrow"), "configlevel"));
  EXPECT_EQ(FileUtilities::LoadFile("configlevel"), FileUtilities::EncodeData("head\nrow"));
  EXPECT_EQ(GenericSaveLoad::LoadTextFromFile("configlevel"), "head\nrow");
  // nullopt stands for no text at all: the call reports false and creates no file.
  EXPECT_FALSE(GenericSaveLoad::SaveTextToFile(std::nullopt, "nothing"));
  EXPECT_FALSE(FileUtilities::IsFileExist("nothing"));
}

TEST_F(FileUtilitiesTest, PassPhraseFilesRoundTripAndRefuseOtherKeys) {
  ASSERT_TRUE(FileUtilities::SaveFileWithPassword("secret text", "pp", "pass phrase"));
  EXPECT_EQ(FileUtilities::LoadFile("pp"), Encryption::Encrypt("secret text", "pass phrase"));
  EXPECT_EQ(FileUtilities::LoadFileWithPassword("pp", "pass phrase"), "secret text");
  // A wrong phrase and a missing file both give nullopt, so a caller cannot tell them apart by the
  // result.
  EXPECT_EQ(FileUtilities::LoadFileWithPassword("pp", "wrong phrase"), std::nullopt);
  EXPECT_EQ(FileUtilities::LoadFileWithPassword("missing", "pass phrase"), std::nullopt);

  // An empty pass phrase means no encryption: the text is stored and read back as it is.
  ASSERT_TRUE(FileUtilities::SaveFileWithPassword("plain text", "plain", ""));
  EXPECT_EQ(FileUtilities::LoadFile("plain"), "plain text");
  EXPECT_EQ(FileUtilities::LoadFileWithPassword("plain", ""), "plain text");
  // An encrypted text of nothing decrypts to "", which cannot be told from a failure.
  ASSERT_TRUE(FileUtilities::SaveFileWithPassword("", "empty", "pass phrase"));
  EXPECT_EQ(FileUtilities::LoadFileWithPassword("empty", "pass phrase"), std::nullopt);
}

TEST_F(FileUtilitiesTest, RecordsInPassPhraseFilesWithTheirLogLines) {
  ScoreItemModel row;
  row.highestScore = 1234;
  row.itemName = "7";
  FileUtilities::SerializeObjectToFile(row, "row", "phrase");
  // Fields left at zero are written too, and the members come in alphabetical order without
  // spaces, so the text can be compared as one string.
  EXPECT_EQ(FileUtilities::LoadFileWithPassword("row", "phrase"),
            R"({"highestCrown":0,"highestScore":1234,"highestStar":0,"itemName":"7"})");
  std::optional<ScoreItemModel> back =
      FileUtilities::DeserializeObjectFromFile<ScoreItemModel>("row", "phrase");
  ASSERT_TRUE(back);
  EXPECT_EQ(back->highestScore, 1234);
  EXPECT_EQ(back->itemName, "7");

  // A null record writes nothing, not even an empty file, so the read of "none" below meets a
  // missing file.
  FileUtilities::SerializeObjectToFile(static_cast<const ScoreItemModel*>(nullptr), "none", "p");
  EXPECT_FALSE(FileUtilities::IsFileExist("none"));

  // The three failures return the same empty result and differ only in the log: no file, a file
  // the phrase does not open, and readable JSON whose highestScore is a word instead of a number.
  EXPECT_FALSE(FileUtilities::DeserializeObjectFromFile<ScoreItemModel>("none", "p"));
  EXPECT_TRUE(log.Contains("none not exist, returning null"));
  EXPECT_FALSE(FileUtilities::DeserializeObjectFromFile<ScoreItemModel>("row", "other"));
  EXPECT_TRUE(log.Contains("Can't decrypt file row"));
  FileUtilities::SaveFileWithPassword(R"({"highestScore":"high"})", "shape", "phrase");
  EXPECT_FALSE(FileUtilities::DeserializeObjectFromFile<ScoreItemModel>("shape", "phrase"));
  EXPECT_TRUE(log.Contains("Failed to de-serialize object for file shape"));
}

}  // namespace
