// The level loader against the loopback server: first and later plays, every failure key, and
// the rule that only complete, valid song files are stored inside the data folder.
#include <gtest/gtest.h>

#include "analysis/LevelAnalyzer.hpp"
#include "gameplay/TessaroGameplayData.hpp"
#include "host/core/AtomicFile.hpp"
#include "host/core/GameObject.hpp"
#include "host/core/Platform.hpp"
#include "host/net/UrlPolicy.hpp"
#include "host/ui/Label.hpp"
#include "host/ui/Localization.hpp"
#include "loader/LevelAnalyzerSongAnalyzer.hpp"
#include "loader/LevelLoader.hpp"
#include "online/GlobalService.hpp"
#include "song/MidiWriter.hpp"
#include "startup/ConfigSongData.hpp"
#include "tests/loader/LoaderFixture.hpp"

namespace fs = std::filesystem;

namespace loader_test {
namespace {

// The tests compare the text the player sees, so each key needs its own wording for a failure to
// be told apart. The text of 143 ends in a space because the generator's message is appended to
// it.
constexpr const char* kTexts =
    "KEY,English\n140,No network\n141,Preparing notes\n142,Note download failed\n"
    "143,Level failed: \n144,Preparing song\n145,Song download failed\n";

// What the scene would see: every event in order, with the label's text at that moment.
struct Seen {
  // Progress is recorded as its first three characters, then "@" and the label text. The digits
  // are cut, not rounded: 0.96 becomes "0.9".
  std::vector<std::string> events;
  std::vector<std::string> errors;
  int parsed = 0;
  // Any parsed event ends the wait, even one that reports false, so the tests check the errors and
  // the count separately.
  bool finished() const { return parsed > 0 || !errors.empty(); }
};

class LevelLoaderTest : public LoaderFixture {
 protected:
  void SetUp() override {
    LoaderFixture::SetUp();
    catalogueText = PackFile("songs.tsv");
    ASSERT_FALSE(catalogueText.empty());
  }

  // The pack's record of `storeID`, made the current song, with changes applied.
  std::shared_ptr<ConfigSongDataItem> ChooseSong(
      const std::string& storeID, const std::function<void(ConfigSongDataItem&)>& change = {}) {
    // The catalogue is parsed anew on each call and the record is copied, so a change made for one
    // test or case never reaches another.
    ConfigSongData catalogue;
    std::string error;
    EXPECT_TRUE(catalogue.LoadFromString(catalogueText, &error)) << error;
    std::shared_ptr<ConfigSongDataItem> song;
    for (const auto& record : catalogue.Records()) {
      if (record->storeID == storeID) song = std::make_shared<ConfigSongDataItem>(*record);
    }
    EXPECT_NE(song, nullptr);
    if (song && change) change(*song);
    // Made current before any loader starts. With an unknown id the expectation above fails and
    // the current song is null.
    GlobalService::Instance()->SetCurrentSongPlay(song);
    return song;
  }

  // A loader on a new scene object with a status label, reporting into `seen`.
  LevelLoader* MakeLoader(Seen& seen) {
    // Loaded before the component exists, so its status texts come from this small table and not
    // from the game's own.
    host::Localization::Instance().LoadCSV(kTexts);
    host::GameObject* object = world().CreateObject("LevelLoader");
    auto* loader = object->AddComponent<LevelLoader>();
    loader->lblMessage = object->AddComponent<host::Label>();
    // Short limits keep the stall cases quick: three attempts of 0.3 s take about a second.
    loader->noteDataTimeout = 0.3f;
    loader->audioTimeout = 0.3f;
    host::Label* label = loader->lblMessage;
    // Reads the label at the moment of the event, so the order of progress reports and text
    // changes can be checked.
    loader->OnDownloadSongProgress.Add([&seen, label](float p) {
      seen.events.push_back(std::to_string(p).substr(0, 3) + "@" + label->text());
    });
    loader->OnDownloadSongError.Add([&seen](const std::string& message) {
      seen.events.push_back("error " + message);
      seen.errors.push_back(message);
    });
    loader->OnSongParsed.Add([&seen](bool ok) {
      seen.events.push_back(ok ? "parsed" : "parsed false");
      ++seen.parsed;
    });
    return loader;
  }

  // Runs one complete load. The configure step comes after the loader is made and before it
  // starts, which is the place to set an analyser.
  Seen Load(const std::function<void(LevelLoader&)>& configure = {}) {
    Seen seen;
    LevelLoader* loader = MakeLoader(seen);
    if (configure) configure(*loader);
    loader->DownLoadAndCacheSongData();
    EXPECT_TRUE(RunUntil([&] { return seen.finished(); }));
    return seen;
  }

  std::vector<fs::path> DataFiles() const {
    std::vector<fs::path> files;
    for (const auto& entry : fs::recursive_directory_iterator(dataDir)) {
      // JSON files are left out of the list, so an empty result says that no song file was stored,
      // not that the folder is empty.
      if (entry.is_regular_file() && entry.path().extension() != ".json")
        files.push_back(entry.path().lexically_relative(dataDir));
    }
    return files;
  }

  std::string catalogueText;
};

TEST_F(LevelLoaderTest, AFirstPlayStoresBothFilesAndALaterPlayNeedsNoNetworkAtAll) {
  ChooseSong("lullaby");
  Seen first = Load();
  ASSERT_EQ(first.errors, std::vector<std::string>{});
  EXPECT_EQ(first.parsed, 1);
  // The first zero is reported before any status text is set, hence nothing after the "@".
  EXPECT_EQ(first.events.front(), "0.0@");
  EXPECT_EQ(first.events.back(), "parsed");
  // Note data under "141", then the generator's single 1.0 right after the download's 1, then
  // the audio step restarting at 0 under "144".
  const auto last = std::find(first.events.rbegin(), first.events.rend(), "0.0@Preparing notes");
  ASSERT_NE(last, first.events.rend());
  // The search runs backwards to find the last such zero, as the note download may have reported
  // one too. The base of a reverse iterator lies one past its element: found at index 5, base is
  // 6, and prev gives 5 again. The zero still carries the note text because it is sent before the
  // label changes.
  const auto audioStart = std::prev(last.base());
  // Makes sure that the two events looked at below exist before they are reached by subtraction.
  ASSERT_GE(audioStart - first.events.begin(), 3);
  EXPECT_EQ(*(audioStart - 1), "1.0@Preparing notes");
  EXPECT_EQ(*(audioStart - 2), "1.0@Preparing notes");
  EXPECT_EQ(*(first.events.end() - 2), "1.0@Preparing song");
  const std::size_t tiles = TessaroGameplayData::Instance().notesData.size();
  EXPECT_GT(tiles, 10u);
  EXPECT_EQ(host::ReadWholeFile(dataDir / "lullaby.mid"), PackFile("songs/lullaby.mid"));
  EXPECT_EQ(host::ReadWholeFile(dataDir / "lullaby.mp3"), PackFile("songs/lullaby.mp3"));
  const int requests = server->TotalRequests();
  // One request for the notes and one for the audio, so neither file is fetched twice.
  EXPECT_EQ(requests, 2);

  // Clears what is held in memory but leaves the data folder, so with the network off the two
  // stored files are the only source.
  RestartGame();
  SetNetwork(false);
  ChooseSong("lullaby");
  Seen later = Load();
  EXPECT_EQ(later.errors, std::vector<std::string>{});
  EXPECT_EQ(later.parsed, 1);
  EXPECT_EQ(server->TotalRequests(), requests);
  EXPECT_EQ(TessaroGameplayData::Instance().notesData.size(), tiles);
  // From stored files, each step reports only its start and its end. The note step shows a single
  // 1.0 here, against two after a download, where the transfer and the generator report one each.
  const std::vector<std::string> expected = {"0.0@", "1.0@Preparing notes", "0.0@Preparing notes",
                                             "1.0@Preparing song", "parsed"};
  EXPECT_EQ(later.events, expected);
}

TEST_F(LevelLoaderTest, AMissingFileWithoutNetworkReports140AndAsksNothing) {
  SetNetwork(false);
  ChooseSong("lullaby");
  Seen seen = Load();
  EXPECT_EQ(seen.errors, std::vector<std::string>{"No network"});
  EXPECT_EQ(server->TotalRequests(), 0);
  EXPECT_TRUE(DataFiles().empty());

  // Note data stored, audio missing: the audio step reports it.
  ASSERT_EQ(host::WriteFileAtomic(dataDir / "lullaby.mid", PackFile("songs/lullaby.mid")), "");
  // Same song and still no network, but the notes are now read from disk, so this error can only
  // come from the audio step.
  Seen audio = Load();
  EXPECT_EQ(audio.errors, std::vector<std::string>{"No network"});
  EXPECT_EQ(server->TotalRequests(), 0);
}

TEST_F(LevelLoaderTest, NoteDownloadFailuresReport142AndStoreNothing) {
  struct Case {
    const char* name;
    std::function<void(testing_support::TestWebServer&)> rule;
    // Three requests are one attempt and two retries; the loader gives up only after the last.
    int requests;
  };
  const Case cases[] = {
      {"HTTP 500", [](auto& s) { s.AnswerStatus("/songs/lullaby.mid", 500); }, 3},
      {"stalled", [](auto& s) { s.StallAfter("/songs/lullaby.mid", 100); }, 3},
      {"truncated", [](auto& s) { s.CloseAfter("/songs/lullaby.mid", 2000); }, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RestartGame();
    // The failure text is the same in all cases, so an old line left in the log would satisfy the
    // check below.
    log.Clear();
    const int before = server->RequestCount("/songs/lullaby.mid");
    c.rule(*server);
    ChooseSong("lullaby");
    Seen seen = Load();
    EXPECT_EQ(seen.errors, std::vector<std::string>{"Note download failed"});
    EXPECT_EQ(seen.parsed, 0);
    EXPECT_TRUE(log.Contains("Fail To downloaded from server"));
    EXPECT_EQ(server->RequestCount("/songs/lullaby.mid") - before, c.requests);
    // A failure in the note step ends the load, so the audio is never asked for.
    EXPECT_EQ(server->RequestCount("/songs/lullaby.mp3"), 0);
    EXPECT_TRUE(DataFiles().empty());
    // Takes this case's rule off the server, so that the next case fails for its own reason only.
    server->Clear("/songs/lullaby.mid");
  }
}

TEST_F(LevelLoaderTest, ANoteFileThatMakesNoLevelReports143WithTheGeneratorsTextAndIsNotStored) {
  const std::string good = PackFile("songs/lullaby.mid");
  struct Case {
    const char* name;
    std::function<void(testing_support::TestWebServer&)> rule;
  };
  const Case cases[] = {
      {"not a MIDI file",
       [](auto& s) { s.ServeBytes("/songs/lullaby.mid", "this is no MIDI file"); }},
      {"cut by a short length",
       [&](auto& s) {
         // The full file is set first and then announced at half its length. The download
         // therefore ends normally with half the bytes, and the fault is found by the generator,
         // not by the transfer.
         s.ServeBytes("/songs/lullaby.mid", good);
         s.DeclareLength("/songs/lullaby.mid", good.size() / 2);
       }},
      {"empty", [](auto& s) { s.ServeBytes("/songs/lullaby.mid", ""); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RestartGame();
    c.rule(*server);
    ChooseSong("lullaby");
    Seen seen = Load();
    ASSERT_EQ(seen.errors.size(), 1u);
    EXPECT_TRUE(seen.errors[0].starts_with("Level failed: ")) << seen.errors[0];
    // Something has to follow the prefix: the generator's reason must reach the player, not the
    // bare heading.
    EXPECT_GT(seen.errors[0].size(), std::string("Level failed: ").size());
    EXPECT_EQ(seen.parsed, 0);
    // The level is built before the note file is stored, so bytes that make no level leave nothing
    // for a later play to pick up.
    EXPECT_TRUE(DataFiles().empty());
    server->Clear("/songs/lullaby.mid");
  }
}

TEST_F(LevelLoaderTest, AnEmptyNoteFileGivesTheGeneratorsEmptyMessage) {
  server->ServeBytes("/songs/lullaby.mid", "");
  ChooseSong("lullaby");
  Seen seen = Load();
  // The exact message shows how the text is put together: the localised prefix, then the
  // generator's words unchanged.
  EXPECT_EQ(seen.errors, std::vector<std::string>{"Level failed: MIDI file is empty"});
}

TEST_F(LevelLoaderTest, AudioFailuresReport145AndKeepTheNoteFileButNoAudio) {
  struct Case {
    const char* name;
    std::function<void(testing_support::TestWebServer&)> rule;
  };
  // The last case arrives complete and with a good status, so only a look at the content can
  // reject it. Without that look, the page would be stored as the song's audio.
  const Case cases[] = {
      {"HTTP 404", [](auto& s) { s.AnswerStatus("/songs/lullaby.mp3", 404); }},
      {"truncated", [](auto& s) { s.CloseAfter("/songs/lullaby.mp3", 50000); }},
      {"stalled", [](auto& s) { s.StallAfter("/songs/lullaby.mp3", 50000); }},
      {"an error page with status 200",
       [](auto& s) { s.ServeBytes("/songs/lullaby.mp3", "<html>Service unavailable</html>"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RestartGame();
    c.rule(*server);
    ChooseSong("lullaby");
    Seen seen = Load();
    EXPECT_EQ(seen.errors, std::vector<std::string>{"Song download failed"});
    EXPECT_EQ(seen.parsed, 0);
    // The notes are stored before the audio step begins and survive its failure. From the second
    // case on they are read from disk, which leaves the audio as the only download.
    EXPECT_TRUE(fs::exists(dataDir / "lullaby.mid"));
    EXPECT_FALSE(fs::exists(dataDir / "lullaby.mp3"));
    server->Clear("/songs/lullaby.mp3");
    // The real audio is put back because the last case replaced the served bytes themselves.
    server->ServeBytes("/songs/lullaby.mp3", PackFile("songs/lullaby.mp3"));
  }
}

// Audio that arrives whole but that the song player refuses: the player is told the player's
// reason, and the copy is not kept.
TEST_F(LevelLoaderTest, AudioTheSongPlayerRefusesReports145WithItsReason) {
  // The length of 4 is given because the last of these bytes is zero, which would end an ordinary
  // literal one byte early.
  server->ServeBytes("/songs/lullaby.mp3",
                     std::string("\xFF\xFB\x90\x00", 4) + std::string(4000, 'x'));
  ChooseSong("lullaby");
  Seen seen = Load();
  ASSERT_EQ(seen.errors.size(), 1u);
  const std::string& shown = seen.errors[0];
  EXPECT_TRUE(shown.starts_with("Song download failed (")) << shown;
  // Compared with the same message with empty brackets, so a missing reason fails even though the
  // prefix matches.
  EXPECT_GT(shown.size(), std::string("Song download failed ()").size()) << shown;
  EXPECT_EQ(seen.parsed, 0);
  EXPECT_FALSE(fs::exists(dataDir / "lullaby.mp3"));
}

TEST_F(LevelLoaderTest, ASongWithoutNoteDataReports145UntilThereIsAnAnalysis) {
  ChooseSong("lullaby", [](ConfigSongDataItem& song) { song.urlNoteData.clear(); });
  Seen seen = Load();
  EXPECT_EQ(seen.errors, std::vector<std::string>{"Song download failed"});
  EXPECT_TRUE(log.Contains("has no note data and this build has no audio analysis"));
  // The audio is not stored either: without an analyser the song cannot be played, so no file is
  // left behind.
  EXPECT_TRUE(DataFiles().empty());
}

// An analysis that "finds" a tile every second, to show the branch around it.
class EverySecond : public ISongAnalyzer {
 public:
  // Does all its work in this call and is done by the time it returns, so the loader has nothing
  // to wait for. The audio path is kept so that the test can check which file was handed over.
  bool AnalyzeSong(const fs::path& audioFile, std::shared_ptr<SongTileData> tileData,
                   std::string*) override {
    analysed = audioFile;
    // Twenty tiles start at 0 to 19 s and last 0.2 s each, so no two overlap.
    for (int i = 0; i < 20; ++i) {
      TileData tile;
      tile.startTime = static_cast<float>(i);
      tile.duration = 0.2f;
      tileData->titledata.push_back(tile);
    }
    return true;
  }
  bool isDoneAnalyzing() override { return true; }
  bool HasFailed(std::string*) override { return false; }
  fs::path analysed;
};

TEST_F(LevelLoaderTest, ASongWithoutNoteDataIsAnalysedFromItsAudioAndNoNoteFileIsWritten) {
  ChooseSong("lullaby", [](ConfigSongDataItem& song) { song.urlNoteData.clear(); });
  // The loader holds only a pointer to the analysis, so it is declared outside the load and
  // outlives it.
  EverySecond analysis;
  Seen seen = Load([&](LevelLoader& loader) { loader.songAnalyzer = &analysis; });
  EXPECT_EQ(seen.errors, std::vector<std::string>{});
  EXPECT_EQ(seen.parsed, 1);
  // The analyser gets the stored copy in the data folder, so the audio has to be downloaded and
  // saved before the analysis starts.
  EXPECT_EQ(analysis.analysed, dataDir / "lullaby.mp3");
  EXPECT_TRUE(fs::exists(dataDir / "lullaby.mp3"));
  EXPECT_FALSE(fs::exists(dataDir / "lullaby.mid"));
  // The log gives the 20 tiles found, while the level is only required to keep 10, as building it
  // may drop some.
  EXPECT_GE(TessaroGameplayData::Instance().notesData.size(), 10u);
  EXPECT_TRUE(log.Contains("Number of tiles analyzed = 20"));
}

TEST_F(LevelLoaderTest, TheOnsetAnalysisMakesTheLevelOfACatalogueSongWithoutNoteData) {
  ChooseSong("jinglebells", [](ConfigSongDataItem& song) { song.urlNoteData.clear(); });
  LevelAnalyzerSongAnalyzer analysis;
  Seen seen = Load([&](LevelLoader& loader) { loader.songAnalyzer = &analysis; });
  EXPECT_EQ(seen.errors, std::vector<std::string>{});
  EXPECT_EQ(seen.parsed, 1);
  // One load starts exactly one analysis, although the loader may ask many times whether it is
  // done.
  EXPECT_EQ(analysis.AnalysesStarted(), 1);
  EXPECT_FALSE(fs::exists(dataDir / "jinglebells.mid"));
  EXPECT_TRUE(fs::exists(dataDir / "jinglebells.mp3"));
  // A minute and a half of music with a note every beat or so.
  const auto& tiles = TessaroGameplayData::Instance().notesData;
  EXPECT_GE(tiles.size(), 60u);
  for (std::size_t i = 1; i < tiles.size(); ++i) {
    // Checks the order as well as the spacing: a tile out of place would give a negative gap.
    EXPECT_GE(tiles[i].timeAppear - tiles[i - 1].timeAppear, 0.18f) << i;
  }
  EXPECT_TRUE(log.Contains("Number of tiles analyzed = "));
  EXPECT_TRUE(log.Contains("Frequency: 44100"));
}

TEST_F(LevelLoaderTest, AnAnalysisThatFailsOrRunsOutOfTimeReports145) {
  // The arrange step runs after the restart, so that it acts on the state this case will use. The
  // logged text tells the two causes apart, since the player sees the same message for both.
  struct Case {
    const char* name;
    std::function<void()> arrange;
    const char* logged;
  };
  const std::vector<Case> cases = {
      {"audio that does not decode",
       [this] {
         // Starts like an MP3 (a tag), so it is downloaded and stored, but holds no audio.
         server->Clear("/songs/lullaby.mp3");
         // Built with a length of 10 because the header contains zero bytes, which would otherwise
         // cut it short.
         server->ServeBytes("/songs/lullaby.mp3",
                            std::string("ID3\x03\0\0\0\0\0\x01", 10) + std::string(4000, '\x11'));
       },
       "Level analysis failed"},
      {"an analysis past its time limit",
       [] { LevelAnalyzer::Instance()->maxAnalysisSeconds = 0.0; },
       "analysis took longer than 0 s"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RestartGame();
    c.arrange();
    ChooseSong("lullaby", [](ConfigSongDataItem& song) { song.urlNoteData.clear(); });
    LevelAnalyzerSongAnalyzer analysis;
    Seen seen = Load([&](LevelLoader& loader) { loader.songAnalyzer = &analysis; });
    EXPECT_EQ(seen.errors, std::vector<std::string>{"Song download failed"});
    EXPECT_EQ(seen.parsed, 0);
    EXPECT_TRUE(log.Contains(c.logged));
    EXPECT_TRUE(log.Contains("The song audio cannot be analysed: "));
    EXPECT_FALSE(fs::exists(dataDir / "lullaby.mid"));
    server->Clear("/songs/lullaby.mp3");
    server->ServeBytes("/songs/lullaby.mp3", PackFile("songs/lullaby.mp3"));
    // The first case stores its undecodable audio. Left in place, it would be used by the next
    // case instead of the real song, and the time limit would not be what is tested.
    fs::remove(dataDir / "lullaby.mp3");
  }
}

TEST_F(LevelLoaderTest, SongFilesStayInsideTheDataFolderWhateverTheStoreIdSays) {
  ChooseSong("lullaby", [](ConfigSongDataItem& song) { song.storeID = "../../escape/lullaby"; });
  Seen seen = Load();
  EXPECT_EQ(seen.errors, std::vector<std::string>{});
  for (const fs::path& file : DataFiles()) {
    // An empty parent path means that the file lies directly in the data folder, so the separators
    // in the id created no folders either.
    EXPECT_EQ(file.parent_path(), fs::path()) << file;
  }
  EXPECT_EQ(DataFiles().size(), 2u);
  // Two levels up is where "../../escape" would lead if the id were used as a path.
  EXPECT_FALSE(fs::exists(dataDir.parent_path().parent_path() / "escape"));
}

TEST_F(LevelLoaderTest, ADownloadedAddressOfALocalFileOutsideTheContentFolderIsRefused) {
  // The content base is a local folder (the pack), so file:// is allowed, but only inside it.
  host::net::UrlPolicy::SetContentBase(PackFolder().string());
  // A complete, valid song file, so only its place can be the reason for the refusal. It lies
  // beside the data folder and is removed by hand below.
  const fs::path outside =
      dataDir.parent_path() / ("outside-" + dataDir.filename().string() + ".mid");
  ASSERT_EQ(host::WriteFileAtomic(outside, PackFile("songs/lullaby.mid")), "");
  ChooseSong("lullaby", [&](ConfigSongDataItem& song) {
    song.urlNoteData = host::net::UrlPolicy::FileUrl(outside);
  });
  Seen seen = Load();
  EXPECT_EQ(seen.errors, std::vector<std::string>{"Note download failed"});
  EXPECT_TRUE(log.Contains("A local file outside the content folder is not fetched"));
  EXPECT_TRUE(DataFiles().empty());
  fs::remove(outside);

  // The same song from inside the pack loads.
  RestartGame();
  ChooseSong("lullaby");
  Seen inside = Load();
  EXPECT_EQ(inside.errors, std::vector<std::string>{});
  EXPECT_EQ(inside.parsed, 1);
  // The content base is still the pack folder, so both files are read from disk and the web server
  // is never asked.
  EXPECT_EQ(server->TotalRequests(), 0);
}

TEST_F(LevelLoaderTest, TheParserStepBuildsALevelFromTrackZeroAndStoresTheFile) {
  ChooseSong("lullaby");
  struct Case {
    const char* name;
    std::string bytes;
    bool makesLevel;
  };
  MidiWriter onTrackZero(480, 1);
  const int zero = onTrackZero.AddTrack();
  onTrackZero.Tempo(zero, 0, 500000);
  // Forty notes start at 0, 480, 960 and so on, with pitches going round from 60 to 64: note 7
  // gets 60 + 7 % 5 = 62.
  for (int i = 0; i < 40; ++i) onTrackZero.Note(zero, 480u * i, 60 + i % 5, 120);
  const auto zeroBytes = onTrackZero.Bytes();
  const Case cases[] = {
      {"notes on track 0", std::string(zeroBytes.begin(), zeroBytes.end()), true},
      // The pack's files keep track 0 for the tempo only.
      {"tempo-only track 0", PackFile("songs/lullaby.mid"), false},
      {"not a MIDI file", "MThd junk", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::error_code ec;
    // A file stored by the previous case would make the checks below pass or fail for the wrong
    // reason. The error code form keeps a failed removal from throwing.
    fs::remove(dataDir / "lullaby.mid", ec);
    // Empties the shared tile list, so the tiles counted afterwards were made by this case.
    TessaroGameplayData::Instance().SetNotesData({});
    Seen seen;
    LevelLoader* loader = MakeLoader(seen);
    // The parser step is called directly, without the download start, so the song that names the
    // stored file is set by hand.
    loader->currentItemSongPlay = GlobalService::Instance()->CurrentSongPlay();
    // Passes a view of the bytes, not a copy; they belong to the cases array, which lives until
    // the test ends.
    loader->PrepareNoteDataPiano(
        {reinterpret_cast<const std::uint8_t*>(c.bytes.data()), c.bytes.size()}, false);
    ASSERT_TRUE(RunUntil([&] { return seen.finished(); }));
    if (c.makesLevel) {
      EXPECT_EQ(seen.errors, std::vector<std::string>{});
      EXPECT_EQ(seen.parsed, 1);
      EXPECT_GE(TessaroGameplayData::Instance().notesData.size(), 30u);
      // The file is stored byte for byte as it came in, not written anew from the parsed notes.
      EXPECT_EQ(host::ReadWholeFile(dataDir / "lullaby.mid"), c.bytes);
    } else {
      ASSERT_EQ(seen.errors.size(), 1u);
      EXPECT_TRUE(seen.errors[0].starts_with("Level failed: ")) << seen.errors[0];
      EXPECT_FALSE(fs::exists(dataDir / "lullaby.mid"));
    }
  }
}

TEST_F(LevelLoaderTest, ALoaderDestroyedDuringADownloadIsNeverCalledBack) {
  server->Trickle("/songs/lullaby.mid", 500, std::chrono::milliseconds(20));
  ChooseSong("lullaby");
  Seen seen;
  LevelLoader* loader = MakeLoader(seen);
  loader->DownLoadAndCacheSongData();
  // Two frames let the download begin, and the slow pieces keep it from finishing before the
  // loader is destroyed.
  Frames(2);
  world().Destroy(&loader->gameObject());
  // Twice the loader's 0.3 s limit, so neither an arriving file nor a stall report may reach it.
  // The events are not checked, because progress from the first two frames may be among them.
  RunFor(std::chrono::milliseconds(600));
  EXPECT_EQ(seen.parsed, 0);
  EXPECT_TRUE(seen.errors.empty());
}

}  // namespace
}  // namespace loader_test
