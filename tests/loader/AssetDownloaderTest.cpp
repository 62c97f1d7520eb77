// The caching downloader: stored copies by version, its database file, stalls and errors.
#include <gtest/gtest.h>

#include "host/core/AtomicFile.hpp"
#include "loader/AssetDownloader.hpp"
#include "player/FileUtilities.hpp"
#include "player/GameConsts.hpp"
#include "tests/loader/LoaderFixture.hpp"

namespace fs = std::filesystem;

namespace loader_test {
namespace {

// Filled in by the callbacks while a request runs. An empty failure with done set means success,
// and url is the address the bytes were in fact read from, so a stored copy can be told from a
// download.
struct Result {
  bool done = false;
  std::string bytes;
  std::string url;
  std::string failure;
  std::vector<float> progress;
};

class AssetDownloaderTest : public LoaderFixture {
 protected:
  // Turns the callback interface into a plain call: it starts the request, then pumps frames until
  // the fail or the success callback sets done. Both write into the local r by reference, so the
  // wait has to come before the return.
  Result Cache(const std::string& url, int version, float timeout = 1.0f) {
    Result r;
    AssetDownloader::Instance()->DownloadAndCacheAsset(
        url, version, [&r](float p) { r.progress.push_back(p); },
        [&r](const std::string& e) {
          r.failure = e;
          r.done = true;
        },
        [&r](WebRequestPtr d) {
          r.bytes = d->bytes();
          r.url = d->url();
          r.done = true;
        },
        timeout);
    EXPECT_TRUE(RunUntil([&] { return r.done; }));
    return r;
  }
  fs::path DbFile() const { return dataDir / std::string(AssetDownloader::DB_FILE); }
};

TEST_F(AssetDownloaderTest, TheSameVersionIsServedFromTheStoredCopyWithoutRewritingTheDatabase) {
  const std::string url = server->Url("/localization.csv");
  const std::string body = PackFile("localization.csv");
  Result first = Cache(url, 3);
  ASSERT_EQ(first.failure, "");
  EXPECT_EQ(first.bytes, body);
  ASSERT_TRUE(fs::exists(DbFile()));
  const auto dbText = host::ReadWholeFile(DbFile());
  // The write time is kept besides the text, since a rewrite with identical content would show
  // only there.
  const auto dbTime = fs::last_write_time(DbFile());
  const DownloadedAssetItem item = AssetDownloader::db().assets.at(url);
  EXPECT_EQ(item.version, 3);
  // Named relative to the data folder, so a moved folder keeps its copies.
  EXPECT_FALSE(fs::path(item.localPath).has_parent_path()) << item.localPath;
  EXPECT_EQ(host::ReadWholeFile(dataDir / item.localPath), body);
  EXPECT_EQ(item.dateCreated.kind, JsonDateTime::Kind::Utc);

  // A new run reads the database from its file.
  RestartGame();
  Result second = Cache(url, 3);
  EXPECT_EQ(second.failure, "");
  EXPECT_EQ(second.bytes, body);
  EXPECT_TRUE(second.url.starts_with("file://")) << second.url;
  EXPECT_EQ(server->RequestCount("/localization.csv"), 1);
  EXPECT_EQ(host::ReadWholeFile(DbFile()), dbText);
  EXPECT_EQ(fs::last_write_time(DbFile()), dbTime);
}

TEST_F(AssetDownloaderTest, AHigherVersionDownloadsAgainAndAMissingCopyIsFetchedAgain) {
  const std::string url = server->Url("/versions.json");
  ASSERT_EQ(Cache(url, 1).failure, "");
  // The body changes together with the version, so serving the old copy by mistake would show in
  // the bytes and not only in the request count.
  server->ServeBytes("/versions.json", "{\"v\":2}");
  Result newer = Cache(url, 2);
  EXPECT_EQ(newer.bytes, "{\"v\":2}");
  EXPECT_EQ(server->RequestCount("/versions.json"), 2);
  EXPECT_EQ(AssetDownloader::db().assets.at(url).version, 2);
  EXPECT_EQ(host::ReadWholeFile(dataDir / AssetDownloader::db().assets.at(url).localPath),
            "{\"v\":2}");

  // The record stays and its version still matches; only the file is gone. A lookup that trusted
  // the record alone would not make the third request.
  fs::remove(dataDir / AssetDownloader::db().assets.at(url).localPath);
  Result refetched = Cache(url, 2);
  EXPECT_EQ(refetched.bytes, "{\"v\":2}");
  EXPECT_EQ(server->RequestCount("/versions.json"), 3);

  AssetDownloader::Instance()->RemoveAsset(url);
  EXPECT_EQ(AssetDownloader::db().assets.count(url), 0u);
  // Removing an address that has no record must pass quietly; there is nothing to check but that
  // the call returns.
  AssetDownloader::Instance()->RemoveAsset("never stored");
}

// Records written before copies were named relative to the folder hold absolute paths: in a
// folder moved since, the copy is found by its name; a name leading out is never followed.
TEST_F(AssetDownloaderTest, StoredPathsFromAMovedFolderStillFindTheirCopy) {
  const std::string url = server->Url("/versions.json");
  ASSERT_EQ(Cache(url, 1).failure, "");
  // The bare file name as a fresh record holds it. The cases below put different folders in front
  // of it, while the copy itself stays in the data folder.
  const std::string name = AssetDownloader::db().assets.at(url).localPath;
  struct Case {
    std::string localPath;
    bool servedLocally;
  };
  // An absolute path is matched by its last part, so another home folder in front does no harm. A
  // relative path with a folder in it, upwards or downwards, is not reduced to its name: the copy
  // is ignored and the file is downloaded again.
  const Case cases[] = {
      {"/home/someone-else/.local/share/tiles/" + name, true},
      {(fs::weakly_canonical(dataDir) / name).string(), true},
      {"../" + name, false},
      {"sub/" + name, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.localPath);
    // The edit is made on a copy and written under the real pass phrase, so the file decodes
    // normally. The restart then makes the downloader read the edited path from disk and not from
    // memory.
    DownloadedAssetDatabase edited = AssetDownloader::db();
    edited.assets.at(url).localPath = c.localPath;
    FileUtilities::SerializeObjectToFile(edited, AssetDownloader::DB_FILE,
                                         GameConsts::AssetDatabasePassPhrase());
    RestartGame();
    // The server's count runs on over all cases, so each case compares against its own starting
    // value.
    const int before = server->RequestCount("/versions.json");
    Result again = Cache(url, 1);
    EXPECT_EQ(again.failure, "");
    EXPECT_EQ(again.url.starts_with("file://"), c.servedLocally) << again.url;
    EXPECT_EQ(server->RequestCount("/versions.json") - before, c.servedLocally ? 0 : 1);
  }
}

TEST_F(AssetDownloaderTest, TheDatabaseFileIsEncryptedUnderItsOwnPassPhrase) {
  ASSERT_EQ(Cache(server->Url("/versions.json"), 1).failure, "");
  const std::string stored = host::ReadWholeFile(DbFile()).value_or("");
  // The address is part of the record, so finding it as plain text would mean that the file was
  // written unencrypted.
  EXPECT_EQ(stored.find("versions.json"), std::string::npos);
  auto decoded = FileUtilities::DeserializeObjectFromFile<DownloadedAssetDatabase>(
      AssetDownloader::DB_FILE, GameConsts::AssetDatabasePassPhrase());
  ASSERT_TRUE(decoded.has_value());
  EXPECT_EQ(decoded->assets.size(), 1u);

  // An unreadable database starts empty.
  ASSERT_EQ(host::WriteFileAtomic(DbFile(), "garbage"), "");
  // Drops the database held in memory, so that Initialize has to face the damaged file.
  RestartGame();
  AssetDownloader::Initialize();
  EXPECT_TRUE(AssetDownloader::isInitialized());
  EXPECT_TRUE(AssetDownloader::db().assets.empty());
}

TEST_F(AssetDownloaderTest, AChangedDatabaseCannotPointTheGameAtOtherFiles) {
  // Lies beside the data folder, not in it, and carries that folder's name so that two data
  // folders under one parent do not share a victim.
  const fs::path victim = dataDir.parent_path() / ("victim-" + dataDir.filename().string());
  ASSERT_EQ(host::WriteFileAtomic(victim, "keep me"), "");
  const std::string url = server->Url("/versions.json");
  DownloadedAssetDatabase forged;
  // Address and version match the request for version 1, so following the path would serve "keep
  // me" in place of the pack's file.
  forged.assets[url] = DownloadedAssetItem{url, victim.string(), 1, {}};
  FileUtilities::SerializeObjectToFile(forged, AssetDownloader::DB_FILE,
                                       GameConsts::AssetDatabasePassPhrase());
  Result sameVersion = Cache(url, 1);
  EXPECT_EQ(sameVersion.bytes, PackFile("versions.json"));
  EXPECT_EQ(server->RequestCount("/versions.json"), 1);
  // A different version takes the path that replaces the stored copy. The victim must be neither
  // overwritten nor deleted on the way.
  Result otherVersion = Cache(url, 5);
  EXPECT_EQ(otherVersion.failure, "");
  EXPECT_EQ(host::ReadWholeFile(victim), "keep me");
  fs::remove(victim);
}

TEST_F(AssetDownloaderTest, StallsTimeOutButASlowMovingDownloadFinishes) {
  server->StallAfter("/localization.csv", 100);
  // Only 100 bytes arrive and then nothing more, so the 0.3 s limit is reached, and the failure
  // leaves no record behind.
  Result stalled = Cache(server->Url("/localization.csv"), 1, 0.3f);
  EXPECT_EQ(stalled.failure, "Request timed out");
  EXPECT_EQ(server->RequestCount("/localization.csv"), 1);  // no retry here
  EXPECT_FALSE(AssetDownloader::db().assets.count(server->Url("/localization.csv")));

  // The piece size below is rounded up so that there are at most 20 pieces: 1010 bytes give 1010 /
  // 20 + 1 = 51 and 20 pieces, where 50 would need 21.
  const std::string body = PackFile("localization.csv");
  // About 1.2 s in all against a 0.5 s time-out, never still for more than 60 ms.
  server->Trickle("/localization.csv", body.size() / 20 + 1, std::chrono::milliseconds(60));
  Result slow = Cache(server->Url("/localization.csv"), 1, 0.5f);
  EXPECT_EQ(slow.failure, "");
  EXPECT_EQ(slow.bytes, body);
}

TEST_F(AssetDownloaderTest, ErrorsReachFailWithTheirTextAndAreNotStored) {
  server->AnswerStatus("/config.json", 404);
  Result missing = Cache(server->Url("/config.json"), 1);
  EXPECT_NE(missing.failure.find("404"), std::string::npos) << missing.failure;
  EXPECT_TRUE(log.Contains("Download error: "));
  EXPECT_TRUE(AssetDownloader::db().assets.empty());

  Result uncached;
  // The uncached way delivers the bytes but adds no record. Its fail callback sets only the text,
  // which is why the wait below looks at failure as well as done.
  AssetDownloader::Instance()->DownloadAsset(
      server->Url("/versions.json"), {}, [&](const std::string& e) { uncached.failure = e; },
      [&](WebRequestPtr d) {
        uncached.bytes = d->bytes();
        uncached.done = true;
      },
      1.0f);
  ASSERT_TRUE(RunUntil([&] { return uncached.done || !uncached.failure.empty(); }));
  EXPECT_EQ(uncached.bytes, PackFile("versions.json"));
  EXPECT_TRUE(AssetDownloader::db().assets.empty());
}

TEST(AssetDownloaderNames, FileNamesFromAddresses) {
  struct Case {
    const char* url;
    const char* name;
  };
  // The name runs from the last slash and includes it, so an address ending in a slash gives just
  // "/". Without a slash the whole text is returned.
  const Case cases[] = {
      {"", ""},
      {"http://a.example/flags/Vietnamese.png", "/Vietnamese.png"},
      {"http://a.example/dir/", "/"},
      {"plain", "plain"},
  };
  for (const Case& c : cases) EXPECT_EQ(AssetDownloader::ExtractFileNameFromURL(c.url), c.name);
  // The stored name depends on the address alone, so a later run finds the same file. It holds
  // only digits and minus signs, so nothing in an address can add a folder or an extension to the
  // path.
  const std::string stored = AssetDownloader::StoredFileName("http://a.example/%41/b.png");
  EXPECT_EQ(stored, AssetDownloader::StoredFileName("http://a.example/%41/b.png"));
  EXPECT_NE(stored, AssetDownloader::StoredFileName("http://a.example/%41/c.png"));
  EXPECT_EQ(stored.find_first_not_of("-0123456789"), std::string::npos);
}

}  // namespace
}  // namespace loader_test
