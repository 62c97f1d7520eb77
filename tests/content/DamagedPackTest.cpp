// The game started on damaged copies of the content pack: every damage is refused with the
// reason the player needs, and nothing outside the pack is ever opened.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "tests/content/PackTestSupport.hpp"

namespace {

namespace fs = std::filesystem;

// Replaces the whole file. Binary mode writes the bytes as they are, which the random note and
// audio data need.
void WriteText(const fs::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
}

// The catalogue with one cell of the lullaby row replaced.
void SetLullabyCell(const fs::path& pack, int column, const std::string& value) {
  // Copies the catalogue line by line and leaves other rows as they were, including whether the
  // last line ends in a newline.
  const std::string text = packtest::ReadText(pack / "songs.tsv");
  std::string out;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    // The tabs on both sides make this match a whole cell, so an address that merely contains the
    // name, such as songs/lullaby.mid, does not select a row.
    if (line.find("\tlullaby\t") != std::string::npos) {
      std::vector<std::string> cells;
      std::size_t cellStart = 0;
      for (std::size_t tab; (tab = line.find('\t', cellStart)) != std::string::npos;
           cellStart = tab + 1) {
        cells.push_back(line.substr(cellStart, tab - cellStart));
      }
      // The last cell has no tab after it, so the loop above leaves it over.
      cells.push_back(line.substr(cellStart));
      // Columns count from 0, and at() throws if the row has too few. A value may itself contain a
      // tab: "1\tx" turns one cell into two and gives the row one column too many.
      cells.at(static_cast<std::size_t>(column)) = value;
      line.clear();
      for (std::size_t i = 0; i < cells.size(); ++i) line += (i ? "\t" : "") + cells[i];
    }
    out += line;
    if (end < text.size()) out += '\n';
    start = end + 1;
  }
  WriteText(pack / "songs.tsv", out);
}

constexpr int kNoteColumn = 9;
constexpr int kAudioColumn = 10;

// The fixed seed gives the same bytes on each run, so the expected message does not vary. The
// shorter random file equals the beginning of the longer one.
std::string RandomBytes(std::size_t n) {
  std::mt19937 random(42);
  std::string bytes(n, '\0');
  for (char& c : bytes) c = static_cast<char>(random() & 0xFF);
  return bytes;
}

// One way to spoil a fresh pack copy and what the game must answer. The damage also receives the
// outside folder, so that addresses and links can lead to files that really exist.
struct DamageCase {
  const char* name;
  std::function<void(const fs::path& pack, const fs::path& outside)> damage;
  int exitCode;
  const char* message;  // part of what the game prints
};

TEST(DamagedPack, EachDamageIsRefusedWithItsReason) {
  // The process id in the name keeps test processes running at the same time out of each other's
  // folders.
  const fs::path root =
      fs::temp_directory_path() / ("tiles-damaged-pack-" + std::to_string(getpid()));
  const fs::path outside = root / "outside";
  const DamageCase cases[] = {
      {"intact copy", [](const fs::path&, const fs::path&) {}, 0, "Playing Lullaby"},
      {"header-only catalogue",
       [](const fs::path& p, const fs::path&) {
         // Keeps the text up to and including the first newline, which leaves the column names and
         // no rows.
         WriteText(p / "songs.tsv",
                   packtest::ReadText(p / "songs.tsv")
                       .substr(0, packtest::ReadText(p / "songs.tsv").find('\n') + 1));
       },
       1, "the song catalogue cannot be read: it holds no song"},
      {"catalogue row cut short",
       [](const fs::path& p, const fs::path&) { SetLullabyCell(p, 18, "1\tx"); }, 1,
       "the song catalogue cannot be read: ConfigSongData line 2: "},
      {"note address climbing out",
       [](const fs::path& p, const fs::path&) {
         SetLullabyCell(p, kNoteColumn, "../../etc/passwd");
       },
       1, "\"../../etc/passwd\" climbs out of the content pack"},
      {"note address climbing out from inside",
       [](const fs::path& p, const fs::path&) {
         // The address starts inside the pack, but from root/pack it ends at
         // root/outside/lullaby.mid, a playable file. The refusal therefore cannot come from a
         // missing file.
         SetLullabyCell(p, kNoteColumn, "songs/../../outside/lullaby.mid");
       },
       1, "climbs out of the content pack"},
      {"absolute note address",
       [](const fs::path& p, const fs::path& out) {
         SetLullabyCell(p, kNoteColumn, (out / "lullaby.mid").string());
       },
       1, "is absolute"},
      {"absolute audio address",
       [](const fs::path& p, const fs::path& out) {
         SetLullabyCell(p, kAudioColumn, (out / "lullaby.mp3").string());
       },
       1, "is absolute"},
      {"note file linked to outside",
       [](const fs::path& p, const fs::path& out) {
         // The catalogue stays unchanged here: the address looks ordinary, and only following the
         // link shows where it leads.
         fs::remove(p / "songs/lullaby.mid");
         fs::create_symlink(out / "lullaby.mid", p / "songs/lullaby.mid");
       },
       1, "leads out of the content pack"},
      {"songs folder linked to outside",
       [](const fs::path& p, const fs::path& out) {
         // The real folder has to go before a link can take its name. The outside folder holds
         // files of the same names, so the song's addresses still lead to something playable.
         fs::remove_all(p / "songs");
         fs::create_directory_symlink(out, p / "songs");
       },
       1, "leads out of the content pack"},
      {"missing note file",
       [](const fs::path& p, const fs::path&) { fs::remove(p / "songs/lullaby.mid"); }, 1,
       "the note file songs/lullaby.mid is missing"},
      {"empty note file",
       [](const fs::path& p, const fs::path&) { WriteText(p / "songs/lullaby.mid", ""); }, 1,
       "no level in songs/lullaby.mid: MIDI file is empty"},
      {"random note file",
       [](const fs::path& p, const fs::path&) {
         WriteText(p / "songs/lullaby.mid", RandomBytes(4000));
       },
       1, "no level in songs/lullaby.mid: Invalid MIDI file: no MThd header"},
      {"truncated note file",
       [](const fs::path& p, const fs::path&) {
         const std::string whole = packtest::ReadText(p / "songs/lullaby.mid");
         WriteText(p / "songs/lullaby.mid", whole.substr(0, whole.size() / 2));
       },
       1, "no level in songs/lullaby.mid: Invalid MIDI file: "},
      {"note file above 16 MB",
       [](const fs::path& p, const fs::path&) {
         // Growing the file leaves its valid beginning in place and fills the rest with zeros. 17
         // * 1024 * 1024 is the 17825792 in the expected message.
         fs::resize_file(p / "songs/lullaby.mid", 17u * 1024u * 1024u);
       },
       1, "no level in songs/lullaby.mid: the note file is 17825792 bytes"},
      {"empty audio",
       [](const fs::path& p, const fs::path&) { WriteText(p / "songs/lullaby.mp3", ""); }, 1,
       "the song audio songs/lullaby.mp3 cannot be loaded"},
      {"random audio",
       [](const fs::path& p, const fs::path&) {
         WriteText(p / "songs/lullaby.mp3", RandomBytes(50000));
       },
       1, "the song audio songs/lullaby.mp3 cannot be loaded"},
      {"truncated audio",
       [](const fs::path& p, const fs::path&) {
         // The first 20000 bytes are genuine audio, so unlike the random file this one is
         // recognised and then refused for ending too early.
         const std::string whole = packtest::ReadText(p / "songs/lullaby.mp3");
         WriteText(p / "songs/lullaby.mp3", whole.substr(0, 20000));
       },
       1, "The song audio download is cut short: the audio ends inside frame"},
      {"missing audio",
       [](const fs::path& p, const fs::path&) { fs::remove(p / "songs/lullaby.mp3"); }, 1,
       "the song audio songs/lullaby.mp3 cannot be loaded"},
  };
  int index = 0;
  for (const DamageCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A data folder of its own: a song played before is served from the data folder's cache,
    // and every case here is about what the pack itself holds.
    const fs::path data = root / ("data-" + std::to_string(index++));
    const fs::path pack = root / "pack";
    // Made anew for each case, because the case before left its damage under the same path.
    packtest::CopyPack(pack);
    // A good song outside the pack: a run that reaches it would play.
    fs::remove_all(outside);
    fs::create_directories(outside);
    fs::copy_file(packtest::PackDir() / "songs/lullaby.mid", outside / "lullaby.mid");
    fs::copy_file(packtest::PackDir() / "songs/lullaby.mp3", outside / "lullaby.mp3");
    // Runs after both folders are ready, since some cases remove files from the pack and link to
    // the ones outside.
    c.damage(pack, outside);
    const packtest::GameRun run =
        packtest::RunGame({"--content", pack.string(), "--play", "lullaby", "--headless",
                           "--frames", "2", "--data-dir", data.string()});
    // A run that was stopped for taking too long has no meaningful exit code, so the checks below
    // are not reached.
    ASSERT_FALSE(run.timedOut) << run.output;
    EXPECT_EQ(run.exitCode, c.exitCode) << run.output;
    EXPECT_NE(run.output.find(c.message), std::string::npos) << run.output;
    // The right message is not enough for a refusal: the output must also show that the board
    // never started and that no outside file was loaded or opened.
    if (c.exitCode != 0) {
      EXPECT_EQ(run.output.find("Playing Lullaby"), std::string::npos) << "the board started";
      EXPECT_EQ(run.output.find("Loaded \"" + outside.string()), std::string::npos)
          << "the song player loaded a file outside the pack";
      EXPECT_EQ(run.output.find("Loading sound file in native at path " + outside.string()),
                std::string::npos)
          << "a file outside the pack was opened";
    }
  }
  fs::remove_all(root);
}

}  // namespace
