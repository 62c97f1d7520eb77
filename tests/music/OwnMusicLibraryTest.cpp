// The music folder as a song source: which files are songs, their titles and states, the
// folder the desktop names, how a song is named on the command line, and the level cache.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "analysis/LevelAnalyzer.hpp"
#include "host/core/Settings.hpp"
#include "music/MidiSound.hpp"
#include "music/OwnMusicAnalyzer.hpp"
#include "music/OwnMusicCache.hpp"
#include "music/OwnMusicLibrary.hpp"
#include "song/MidiWriter.hpp"
#include "tests/analysis/SyntheticAudio.hpp"
#include "tests/support/HostTest.hpp"

namespace fs = std::filesystem;

namespace {

// Creates the parent folders first, so a test can write straight into a subfolder or a cache
// folder that does not exist yet. An existing file is replaced. The stream is a temporary, so the
// file is closed at the end of the statement and a scan or hash right after it reads all the
// bytes.
void Write(const fs::path& path, const std::vector<std::uint8_t>& bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
}

// Goes through the byte version by the string's length, so zero bytes inside the text reach the
// file. The WAV header and the ID3 tag below depend on that.
void Write(const fs::path& path, const std::string& text) {
  Write(path, std::vector<std::uint8_t>(text.begin(), text.end()));
}

// Clicks every half second: a song with an obvious level.
std::vector<std::uint8_t> ClickSong(double seconds = 6.0) {
  DecodedAudio a = synth::Silence(seconds);
  // Half a second stays silent at both ends. With 6.0 seconds the clicks fall at 0.5, 1.0 and so
  // on up to 5.0, ten in all; with 7.0 there are twelve. The step of 0.5 is exact in binary, so
  // the sum does not drift.
  for (double t = 0.5; t < seconds - 0.5; t += 0.5) {
    synth::AddClick(a, static_cast<std::int64_t>(t * synth::kRate));
  }
  return synth::WavBytes(a);
}

// Built from the source folder set at compile time, so the tests find the pack's songs from
// whatever folder they are run in.
fs::path PackSong(const std::string& store) {
  return fs::path(TILES_SOURCE_DIR) / "content" / "pack" / "songs" / (store + ".mp3");
}

class OwnMusicTest : public testing_support::HostTest {
 protected:
  void SetUp() override {
    HostTest::SetUp();
    music = testing_support::MakeTempFolder("tiles-music");
  }
  void TearDown() override {
    std::error_code ec;
    // The overload with an error code does not throw when the removal fails, so the base class is
    // still torn down after it.
    fs::remove_all(music, ec);
    HostTest::TearDown();
  }
  fs::path music;
};

TEST_F(OwnMusicTest, ScanListsSongFilesWithTitlesAndSaysWhyABrokenOneCannotPlay) {
  Write(music / "b-clicks.wav", ClickSong());
  fs::create_directories(music / "album");
  // The subfolder and the capital extension are both part of the test: the scan has to descend
  // into folders and accept MP3 as well as mp3.
  fs::copy_file(PackSong("twinkle"), music / "album" / "Star.MP3");
  Write(music / "broken.mp3", std::string("this is no song at all"));
  Write(music / "empty.wav", std::string());
  // The length of 16 is needed because the text holds zero bytes: 4 for RIFF, 4 for the size and 8
  // for "WAVEfmt ". Without it the string would end after five bytes. The file starts like a WAV
  // but has no format or sound data.
  Write(music / "header-only.wav", std::string("RIFF\x24\0\0\0WAVEfmt ", 16));
  Write(music / "notes.txt", std::string("not a song file"));
  // An MP3 with an ID3v2.3 title in front of real audio.
  {
    std::ifstream in(PackSong("lullaby"), std::ios::binary);
    // The extra parentheses around the first iterator keep this line from being read as the
    // declaration of a function.
    std::string audio((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A leading zero byte states the text encoding, Latin-1, and the 11 characters of the title
    // follow, which makes 12 bytes.
    std::string frame = std::string("\0Cradle Song", 12);
    std::string tag("ID3\x03\0\0", 6);
    // The tag size leaves out the tag's own 10-byte header but counts the frame's: 10 + 12 = 22.
    // ID3 stores it with seven bits per byte, so one byte after three zeros is enough as long as
    // the size stays below 128.
    tag += std::string(3, '\0') + static_cast<char>(10 + frame.size());
    // The frame header is the name, a size of four bytes that counts the frame's content only,
    // here 12, and two flag bytes.
    tag += "TIT2" + std::string(3, '\0') + static_cast<char>(frame.size()) + std::string(2, '\0');
    tag += frame;
    Write(music / "track01.mp3", tag + audio);
  }

  const std::vector<OwnMusicSong> songs = OwnMusicLibrary::Scan(music);
  // Seven files were written and notes.txt is not a song. The check has to stop the test on a
  // mismatch, because the loop below uses the songs' positions to index the expected rows.
  ASSERT_EQ(songs.size(), 6u);
  struct Expect {
    const char* relative;
    const char* title;
    OwnMusicState state;
    const char* reason;
  };
  const Expect expected[] = {
      {"album/Star.MP3", "Star", OwnMusicState::New, ""},
      {"b-clicks.wav", "b-clicks", OwnMusicState::New, ""},
      {"broken.mp3", "broken", OwnMusicState::Unplayable, "not an MP3 or WAV file"},
      {"empty.wav", "empty", OwnMusicState::Unplayable, "empty file"},
      {"header-only.wav", "header-only", OwnMusicState::Unplayable, ""},
      {"track01.mp3", "Cradle Song", OwnMusicState::New, ""},
  };
  for (std::size_t i = 0; i < songs.size(); ++i) {
    SCOPED_TRACE(expected[i].relative);
    // Numbers start at 1 and follow the sorted order of the list.
    EXPECT_EQ(songs[i].index, static_cast<int>(i) + 1);
    EXPECT_EQ(songs[i].relativeName, expected[i].relative);
    EXPECT_EQ(songs[i].title, expected[i].title);
    EXPECT_EQ(songs[i].state, expected[i].state);
    if (expected[i].state == OwnMusicState::Unplayable) {
      EXPECT_FALSE(songs[i].reason.empty());
      // An empty reason in the table means that the wording is left open; the check above still
      // demands that there is one.
      if (*expected[i].reason != '\0') {
        EXPECT_EQ(songs[i].reason, expected[i].reason);
      }
    } else {
      EXPECT_EQ(songs[i].reason, "");
      EXPECT_EQ(songs[i].contentHash.size(), 64u);
    }
  }
  EXPECT_TRUE(OwnMusicLibrary::Scan(music / "missing").empty());
}

TEST(OwnMusicFolder, UserDirsLineAsXdgUserDirReadsIt) {
  const fs::path home = "/home/pat";
  struct Case {
    const char* text;
    std::optional<fs::path> folder;
  };
  // Leading spaces, a carriage return and escaped quotes are accepted, and "$HOME/" gives the home
  // folder without a trailing slash. A value without quotes, a relative path, or $HOME not
  // followed by a slash gives no folder, as does a text without the music line.
  const Case cases[] = {
      {"XDG_MUSIC_DIR=\"$HOME/Music\"\n", fs::path("/home/pat/Music")},
      {"# comment\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\n  XDG_MUSIC_DIR=\"$HOME/Musik\"\r\n",
       fs::path("/home/pat/Musik")},
      {"XDG_MUSIC_DIR=\"/srv/songs\"\n", fs::path("/srv/songs")},
      {"XDG_MUSIC_DIR=\"$HOME/My \\\"Tunes\\\"\"\n", fs::path("/home/pat/My \"Tunes\"")},
      {"XDG_MUSIC_DIR=\"$HOME/\"\n", fs::path("/home/pat")},
      {"XDG_MUSIC_DIR=\"relative/path\"\n", std::nullopt},
      {"XDG_MUSIC_DIR=$HOME/Music\n", std::nullopt},
      {"XDG_MUSIC_DIR=\"$HOMEMusic\"\n", std::nullopt},
      {"XDG_VIDEOS_DIR=\"$HOME/Videos\"\n", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(OwnMusicLibrary::FolderFromUserDirs(c.text, home), c.folder);
  }
}

TEST(OwnMusicNames, ASongIsNamedByNumberFileNameStemOrPath) {
  std::vector<OwnMusicSong> songs(3);
  // The first two share the stem Intro but not the extension, so the stem alone is ambiguous while
  // each file name is unique.
  const char* names[] = {"a/Intro.mp3", "b/Intro.wav", "c/Outro.mp3"};
  for (int i = 0; i < 3; ++i) {
    songs[static_cast<std::size_t>(i)].index = i + 1;
    songs[static_cast<std::size_t>(i)].relativeName = names[i];
    songs[static_cast<std::size_t>(i)].file = fs::path("/music") / names[i];
  }
  struct Case {
    const char* id;
    int index;  // 0: no song
  };
  // The prefix "music:" is optional. Numbers run from 1 to the size of the list, so 0 and 4 find
  // nothing here. Intro.wav fits the second song only, but Intro fits two and is refused rather
  // than settled by taking the first.
  const Case cases[] = {{"music:1", 1},
                        {"3", 3},
                        {"music:0", 0},
                        {"music:4", 0},
                        {"Outro", 3},
                        {"music:Outro.mp3", 3},
                        {"music:b/Intro.wav", 2},
                        {"Intro.wav", 2},
                        {"Intro", 0},
                        {"music:", 0},
                        {"music:nothing", 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    const Result<OwnMusicSong> found = OwnMusicLibrary::Find(songs, c.id);
    if (c.index == 0) {
      EXPECT_FALSE(found);
    } else {
      ASSERT_TRUE(found) << found.Error();
      EXPECT_EQ(found->index, c.index);
    }
  }
  EXPECT_NE(OwnMusicLibrary::Find(songs, "Intro").Error().find("more than one"), std::string::npos);
}

// Polls the way the level loader does, on the real analysis; false when it did not finish.
bool Finish(OwnMusicAnalyzer& analyzer, std::string* why) {
  // Waits for 3000 rounds of 10 ms, about 30 seconds, so a stuck analysis fails the test instead
  // of hanging it. A failure ends the wait early with the analyzer's own reason.
  for (int i = 0; i < 3000; ++i) {
    if (analyzer.isDoneAnalyzing()) return true;
    if (analyzer.HasFailed(why)) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  *why = "still running";
  return false;
}

TEST_F(OwnMusicTest, TheSecondPlayOfAFileTakesItsLevelFromTheCacheWithoutAnalysis) {
  const fs::path song = music / "clicks.wav";
  Write(song, ClickSong());
  std::vector<TileData> first;
  {
    OwnMusicAnalyzer analyzer;
    auto holder = std::make_shared<SongTileData>();
    std::string error;
    ASSERT_TRUE(analyzer.AnalyzeSong(song, holder, &error)) << error;
    ASSERT_TRUE(Finish(analyzer, &error)) << error;
    EXPECT_EQ(analyzer.AnalysesStarted(), 1);
    // Copied out because the holder ends with this block, and the tiles are compared with the
    // cached ones below.
    first = holder->titledata;
    ASSERT_GE(first.size(), 8u);
  }
  EXPECT_EQ(OwnMusicLibrary::Scan(music).front().state, OwnMusicState::Ready);

  // A new process: nothing in memory but the cache on disk.
  Restart();
  OwnMusicAnalyzer analyzer;
  auto holder = std::make_shared<SongTileData>();
  std::string error;
  ASSERT_TRUE(analyzer.AnalyzeSong(song, holder, &error)) << error;
  // No polling here: a level from the cache has to be complete as soon as AnalyzeSong returns.
  EXPECT_TRUE(analyzer.isDoneAnalyzing());
  EXPECT_EQ(analyzer.AnalysesStarted(), 0);
  EXPECT_TRUE(log.Contains("from the music cache"));
  ASSERT_EQ(holder->titledata.size(), first.size());
  for (std::size_t i = 0; i < first.size(); ++i) {
    EXPECT_EQ(holder->titledata[i].startTime, first[i].startTime);
    EXPECT_EQ(holder->titledata[i].duration, first[i].duration);
    EXPECT_EQ(holder->titledata[i].type, first[i].type);
  }

  // The cache is by content: the same bytes under another name start at once too, changed
  // bytes are analysed again.
  fs::copy_file(song, music / "copy.wav");
  OwnMusicAnalyzer copy;
  ASSERT_TRUE(copy.AnalyzeSong(music / "copy.wav", std::make_shared<SongTileData>(), &error));
  EXPECT_EQ(copy.AnalysesStarted(), 0);
  // Same path, other content: a cache that went by the file name would wrongly return the old
  // level.
  Write(song, ClickSong(7.0));
  OwnMusicAnalyzer changed;
  ASSERT_TRUE(changed.AnalyzeSong(song, std::make_shared<SongTileData>(), &error));
  EXPECT_EQ(changed.AnalysesStarted(), 1);
  ASSERT_TRUE(Finish(changed, &error)) << error;
}

TEST_F(OwnMusicTest, ACachedLevelThatCannotBeReadIsAnalysedAgain) {
  const fs::path song = music / "clicks.wav";
  Write(song, ClickSong());
  const std::string hash = OwnMusicCache::ContentHash(song);
  ASSERT_EQ(hash.size(), 64u);
  const OnsetMethod method = LevelAnalyzer::OwnMusicMethod();
  // The method is part of the file name, so levels made by different onset methods do not replace
  // each other. The test must build exactly this name, or its damaged texts would not be found by
  // the analyzer.
  const fs::path cached = OwnMusicCache::Folder() / (hash + "." + ToString(method) + ".json");
  // In turn: JSON that breaks off, a tile with too few values, an unknown version, and a list
  // where an object is expected.
  for (const char* text :
       {"{", "{\"version\":1,\"tiles\":[[1]]}", "{\"version\":99,\"tiles\":[]}", "[]"}) {
    SCOPED_TRACE(text);
    // Written anew in each round, because the analysis that finished in the round before has
    // stored a good level for this song.
    Write(cached, std::string(text));
    OwnMusicAnalyzer analyzer;
    std::string error;
    ASSERT_TRUE(analyzer.AnalyzeSong(song, std::make_shared<SongTileData>(), &error));
    EXPECT_EQ(analyzer.AnalysesStarted(), 1);
    ASSERT_TRUE(Finish(analyzer, &error)) << error;
  }
}

TEST_F(OwnMusicTest, AFileThatFailedToDecodeIsListedUnplayableWithItsReasonAndNotTriedAgain) {
  const fs::path song = music / "odd.wav";
  Write(song, ClickSong());
  // The file itself is a sound WAV and is listed as new, so the state after the next step can come
  // only from the recorded failure.
  ASSERT_EQ(OwnMusicLibrary::Scan(music).front().state, OwnMusicState::New);
  const std::string hash = OwnMusicCache::ContentHash(song);
  ASSERT_TRUE(OwnMusicCache::SaveFailure(hash, "odd.wav: not a PCM format"));
  const std::vector<OwnMusicSong> songs = OwnMusicLibrary::Scan(music);
  EXPECT_EQ(songs.front().state, OwnMusicState::Unplayable);
  EXPECT_EQ(songs.front().reason, "odd.wav: not a PCM format");
  OwnMusicAnalyzer analyzer;
  std::string error;
  EXPECT_FALSE(analyzer.AnalyzeSong(song, std::make_shared<SongTileData>(), &error));
  EXPECT_EQ(error, "odd.wav: not a PCM format");
  EXPECT_EQ(analyzer.AnalysesStarted(), 0);
}

}  // namespace

namespace {

std::vector<std::uint8_t> Melody(int notes) {
  MidiWriter w(480, 1);
  const int t = w.AddTrack();
  w.Tempo(t, 0, 500000);
  // One note per beat, half a second apart at this tempo. A length of 300 of the 480 ticks leaves
  // a gap before the next note, and the pitch starts over at 60 after twelve notes.
  for (int i = 0; i < notes; ++i) w.Note(t, 480u * i, 60 + i % 12, 300, 100, 0);
  return w.Bytes();
}

}  // namespace

TEST_F(OwnMusicTest, MidiFilesAreSongsReadyOnceTheirSoundIsThere) {
  Write(music / "a.mid", Melody(8));
  Write(music / "c.kar", std::string("no MIDI here"));
  {
    // A well-formed MIDI file with nothing but a tempo, so it is refused for having no notes and
    // not for its format.
    MidiWriter w(480, 1);
    w.Tempo(w.AddTrack(), 0, 500000);
    Write(music / "d.midi", w.Bytes());
  }
  Write(music / "e.mid", Melody(6));
  fs::copy_file(PackSong("twinkle"), music / "e.mp3");

  struct Expect {
    const char* relative;
    OwnMusicState state;
    const char* reasonStart;
  };
  const Expect before[] = {
      {"a.mid", OwnMusicState::New, ""},
      {"c.kar", OwnMusicState::Unplayable, "not a MIDI file"},
      {"d.midi", OwnMusicState::Unplayable, "holds no note"},
      {"e.mid", OwnMusicState::Ready, ""},  // the audio beside it plays
      {"e.mp3", OwnMusicState::New, ""},
  };
  std::vector<OwnMusicSong> songs = OwnMusicLibrary::Scan(music);
  ASSERT_EQ(songs.size(), std::size(before));
  for (std::size_t i = 0; i < songs.size(); ++i) {
    SCOPED_TRACE(before[i].relative);
    EXPECT_EQ(songs[i].relativeName, before[i].relative);
    EXPECT_EQ(songs[i].state, before[i].state);
    // Compares the beginning only. Every text starts with an empty string, so the rows without a
    // reason check nothing here.
    EXPECT_TRUE(songs[i].reason.starts_with(before[i].reasonStart)) << songs[i].reason;
  }
  const ConfigSongDataItem record = OwnMusicLibrary::RecordOf(songs[0]);
  EXPECT_EQ(record.urlNoteData, songs[0].file.string()) << "the level comes from its notes";
  EXPECT_EQ(record.beginDistanceBySecond, OwnMusicLibrary::kMidiDistancePerSecond);
  // The last song is the MP3, which has no notes to name.
  EXPECT_TRUE(OwnMusicLibrary::RecordOf(songs[4]).urlNoteData.empty());

  // Once its sound is rendered into the data folder's cache the MIDI file is ready.
  MidiSound::Job job(songs[0].file);
  for (int i = 0; i < 6000 && !job.Done(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_TRUE(job.Done());
  ASSERT_EQ(job.Error(), "");
  // A state is worked out during a scan, so the list from before the render has to be read again.
  // The folder is unchanged, which keeps a.mid in first place.
  songs = OwnMusicLibrary::Scan(music);
  EXPECT_EQ(songs[0].state, OwnMusicState::Ready);
}
