// Catalogue addresses resolved inside the content pack only, and the catalogue loader's reasons.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "startup/ConfigSongData.hpp"
#include "startup/ContentAddress.hpp"

namespace {

namespace fs = std::filesystem;

// Builds a small content pack on disk for each fixture test and checks which catalogue addresses
// may become paths in it. SetUp lays out files and symbolic links in a folder named after the
// process id, so test processes running at the same time do not share it, and TearDown deletes the
// folder. A table of addresses goes straight to ContentAddress::Resolve, then a song record sends
// two addresses through its own path getters. The catalogue loader test needs no folder: it passes
// text in and looks for the reason in the returned error.
class ContentAddressTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root = fs::temp_directory_path() / ("tiles-address-" + std::to_string(getpid()));
    // A run that was killed before TearDown can leave this folder behind, and create_symlink
    // throws when the link already exists.
    fs::remove_all(root);
    pack = root / "pack";
    fs::create_directories(pack / "songs");
    fs::create_directories(root / "outside");
    std::ofstream(pack / "songs" / "a.mid") << "x";
    std::ofstream(root / "outside" / "secret") << "x";
    // The address songs/out.mid has no step up and is not absolute, so only following the link
    // shows that it ends outside the pack.
    fs::create_symlink(root / "outside" / "secret", pack / "songs" / "out.mid");
    fs::create_symlink(pack / "songs" / "a.mid", pack / "songs" / "in.mid");
    fs::create_directory_symlink(root / "outside", pack / "elsewhere");
  }
  void TearDown() override { fs::remove_all(root); }
  fs::path root;
  fs::path pack;
};

struct AddressCase {
  const char* address;
  const char* refusal;  // part of the reason; nullptr when the address is fine
};

TEST_F(ContentAddressTest, OnlyAddressesInsideThePackResolve) {
  const AddressCase cases[] = {
      {"songs/a.mid", nullptr},
      {"./songs/a.mid", nullptr},
      {"songs//a.mid", nullptr},
      {"songs/not-there.mid", nullptr},  // missing files are the caller's to report
      {"songs/in.mid", nullptr},         // a link that stays inside
      {"", "is empty"},
      {"../../etc/passwd", "\"../../etc/passwd\" climbs out of the content pack"},
      {"..", "climbs out"},
      {"songs/../../outside/secret", "climbs out"},
      {"songs/../songs/a.mid", "climbs out"},  // no step up at all, even one that comes back
      {"/etc/passwd", "\"/etc/passwd\" is absolute"},
      {"//etc/passwd", "is absolute"},
      {"songs/out.mid", "leads out of the content pack"},
      {"elsewhere/secret", "leads out of the content pack"},
  };
  for (const AddressCase& c : cases) {
    const Result<fs::path> resolved = ContentAddress::Resolve(pack, c.address);
    if (c.refusal == nullptr) {
      ASSERT_TRUE(resolved) << c.address << ": " << resolved.Error();
      // The expected path is tidied as text and keeps the link's own name: songs/in.mid comes back
      // as pack/songs/in.mid, not as the a.mid it points to.
      EXPECT_EQ(*resolved, (pack / c.address).lexically_normal()) << c.address;
    } else {
      ASSERT_FALSE(resolved) << c.address;
      EXPECT_NE(resolved.Error().find(c.refusal), std::string::npos)
          << c.address << ": " << resolved.Error();
    }
  }
  // The explicit length 9 keeps the zero byte and the b in the view; from the pointer alone it
  // would stop after the 7 characters of songs/a.
  EXPECT_FALSE(ContentAddress::Resolve(pack, std::string_view("songs/a\0b", 9)));
}

TEST_F(ContentAddressTest, SongRecordsResolveTheirFilesInThePack) {
  ConfigSongDataItem song;
  song.urlNoteData = "songs/a.mid";
  song.urlAudioFile = "/etc/passwd";
  const Result<fs::path> note = song.GetPackNoteDataPath(pack);
  ASSERT_TRUE(note) << note.Error();
  EXPECT_EQ(*note, pack / "songs" / "a.mid");
  const Result<fs::path> audio = song.GetPackAudioFilePath(pack);
  ASSERT_FALSE(audio);
  EXPECT_NE(audio.Error().find("is absolute"), std::string::npos) << audio.Error();
}

TEST(ConfigSongDataLoad, ACatalogueThatCannotBeUsedSaysWhy) {
  struct Case {
    const char* name;
    std::string text;
    const char* reason;
  };
  const Case cases[] = {
      {"header only", "id\tsongName\n", "holds no song, only a header line"},
      {"header without a line break", "id\tsongName", "holds no song, only a header line"},
      {"header and comments", "id\n// none yet\n\n", "holds no song"},
      {"empty", "", "Content is null or empty"},
      {"short row", "id\n1\tLullaby\n", "ConfigSongData line 2: expected 19 to 20 cells, found 2"},
  };
  for (const Case& c : cases) {
    const Result<std::shared_ptr<ConfigSongData>> loaded = ConfigSongData::LoadCatalogue(c.text);
    ASSERT_FALSE(loaded) << c.name;
    EXPECT_NE(loaded.Error().find(c.reason), std::string::npos) << c.name << ": " << loaded.Error();
  }
}

}  // namespace
