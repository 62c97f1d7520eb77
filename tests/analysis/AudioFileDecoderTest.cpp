// Song files decoded for analysis: a content-pack MP3 to the exact sample, WAV, and files that
// are cut, empty, missing or not audio.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>

#include "analysis/AudioFileDecoder.hpp"
#include "tests/analysis/SyntheticAudio.hpp"
#include "tests/support/HostTest.hpp"

namespace fs = std::filesystem;

namespace {

// Real files go through AudioFileDecoder::DecodeFile, and the tests look at the Result: samples,
// channels, rate and name on success, a readable reason on failure. Songs of the content pack are
// read in place from the source tree. Files made for a test are written to a temporary folder that
// SetUp creates and TearDown deletes with all its contents.
const fs::path kPack = fs::path(TILES_SOURCE_DIR) / "content" / "pack";

// A file that cannot be opened gives an empty vector and no error, so callers that need the bytes
// check for that themselves.
std::vector<std::uint8_t> ReadBytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class AudioFileDecoderTest : public ::testing::Test {
 protected:
  void SetUp() override { folder = testing_support::MakeTempFolder("onset-decoder"); }
  void TearDown() override { fs::remove_all(folder); }
  // The stream is a temporary that closes at the end of the statement, so the bytes are on disk
  // before the path is handed to the decoder.
  fs::path Write(const std::string& name, const std::vector<std::uint8_t>& bytes) {
    const auto path = folder / name;
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    return path;
  }
  fs::path folder;
};

}  // namespace

TEST_F(AudioFileDecoderTest, AContentPackSongDecodesToItsExactLength) {
  const auto manifest = nlohmann::json::parse(ReadBytes(kPack / "manifest.json"));
  const auto& song = manifest["songs"][0];
  const fs::path mp3 = kPack / "songs" / (song["storeID"].get<std::string>() + ".mp3");
  const Result<DecodedAudio> r = AudioFileDecoder::DecodeFile(mp3);
  ASSERT_TRUE(r) << r.Error();
  EXPECT_FALSE(r->truncated);
  EXPECT_EQ(r->channels, 1);
  // Rate and length are compared with the manifest instead of fixed numbers, so the test follows
  // the pack when its first song changes.
  EXPECT_EQ(r->sampleRate, song["sampleRate"].get<int>());
  EXPECT_EQ(r->Frames(), song["samples"].get<long long>());
  EXPECT_EQ(r->name, mp3.filename().string());
  float peak = 0.0f;
  // The loudest sample must lie above 0.5 and at most at 1, which catches silence as well as
  // samples left unscaled.
  for (float s : r->samples) peak = std::max(peak, std::fabs(s));
  EXPECT_GT(peak, 0.5f);
  EXPECT_LE(peak, 1.0f);
}

TEST_F(AudioFileDecoderTest, AnMp3CutInTheMiddleKeepsItsFirstPart) {
  std::vector<std::uint8_t> bytes = ReadBytes(kPack / "songs" / "lullaby.mp3");
  ASSERT_FALSE(bytes.empty());
  bytes.resize(bytes.size() / 2);
  const Result<DecodedAudio> r = AudioFileDecoder::DecodeFile(Write("half.mp3", bytes));
  ASSERT_TRUE(r) << r.Error();
  // Half the bytes need not be exactly half the playing time, and the cut can fall inside an MP3
  // frame, so the bounds are wide.
  EXPECT_GT(r->Length(), 20.0);
  EXPECT_LT(r->Length(), 80.0);
}

TEST_F(AudioFileDecoderTest, AWavFileDecodesAtItsOwnRateAndChannels) {
  DecodedAudio a = synth::Silence(0.5, 2, 22050);
  synth::AddClick(a, 1000);
  const Result<DecodedAudio> r =
      AudioFileDecoder::DecodeFile(Write("clicks.wav", synth::WavBytes(a)));
  ASSERT_TRUE(r) << r.Error();
  EXPECT_EQ(r->channels, 2);
  EXPECT_EQ(r->sampleRate, 22050);
  EXPECT_EQ(r->Frames(), a.Frames());
  // Samples are interleaved, so index 2002 is the left channel of frame 1001, one frame after the
  // click starts. The tolerance is one step of a 16-bit sample.
  EXPECT_NEAR(r->samples[2002], a.samples[2002], 1.0 / 32768);
}

TEST_F(AudioFileDecoderTest, FilesThatAreNotSongsFailWithAReason) {
  struct Case {
    const char* name;
    fs::path path;
    const char* error;
  };
  std::vector<std::uint8_t> noise(5000);
  for (std::size_t i = 0; i < noise.size(); ++i) noise[i] = static_cast<std::uint8_t>(i * 131 + 7);
  noise[0] = 'x';
  std::vector<std::uint8_t> tagOnly = {'I', 'D', '3', 3, 0, 0, 0, 0, 0, 0};
  // A folder gets the same reason as a missing path, so existing on disk is not enough to count as
  // a song.
  const Case cases[] = {
      {"missing", folder / "missing.mp3", "no such file"},
      {"a folder", folder, "no such file"},
      {"empty", Write("empty.mp3", {}), "empty file"},
      {"noise", Write("noise.mp3", noise), "not an MP3 or WAV file"},
      {"an ID3 tag and nothing else", Write("tag.mp3", tagOnly), ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Result<DecodedAudio> r = AudioFileDecoder::DecodeFile(c.path);
    EXPECT_FALSE(r);
    EXPECT_NE(r.Error(), "");
    EXPECT_NE(r.Error().find(c.error), std::string::npos) << r.Error();
  }
}

TEST_F(AudioFileDecoderTest, StopsWhenCancelled) {
  // Set before the call, so the decoder meets it at once. Unlike a file that was cut, a cancelled
  // one yields an error and no partial audio.
  std::atomic<bool> cancel{true};
  const Result<DecodedAudio> r =
      AudioFileDecoder::DecodeFile(kPack / "songs" / "lullaby.mp3", &cancel);
  EXPECT_FALSE(r);
  EXPECT_EQ(r.Error(), "cancelled");
}
