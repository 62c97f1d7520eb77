// Long songs for benchmarks, made once from the content pack's own recordings.
#include "bench/common/PackSongs.hpp"

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace bench_songs {

namespace fs = std::filesystem;

namespace {

bool Run(const std::string& command) {
  return std::system((command + " >/dev/null 2>&1").c_str()) == 0;
}

// The pack's recordings one after another, cut to `seconds`, mono or stereo.
std::string MakePackSong(int seconds, bool stereo);

}  // namespace

fs::path Folder() {
  static const fs::path folder = [] {
    const fs::path f = fs::temp_directory_path() / "tiles-bench-audio";
    fs::create_directories(f);
    return f;
  }();
  return folder;
}

namespace {

std::string MakePackSong(int seconds, bool stereo) {
  const std::string name = std::string(stereo ? "pack-stereo-" : "pack-") + std::to_string(seconds);
  const fs::path mp3 = Folder() / (name + "s.mp3");
  if (fs::exists(mp3)) return mp3.string();
  // In name order, so every machine makes the same song.
  std::vector<fs::path> songs;
  for (const auto& entry :
       fs::directory_iterator(fs::path(TILES_SOURCE_DIR) / "content/pack/songs")) {
    if (entry.path().extension() == ".mp3") songs.push_back(entry.path());
  }
  std::sort(songs.begin(), songs.end());
  std::string parts;
  std::vector<fs::path> made;
  bool ok = !songs.empty();
  for (std::size_t n = 0; ok && n < songs.size(); ++n) {
    const fs::path wav = Folder() / ("part" + std::to_string(n) + ".wav");
    ok = Run("lame --quiet --decode '" + songs[n].string() + "' '" + wav.string() + "'");
    made.push_back(wav);
    parts += " '" + wav.string() + "'";
  }
  const fs::path joined = Folder() / "pack-joined.wav";
  // Played round again when the pack is shorter than asked for.
  // Stereo: the right channel a few milliseconds late, so the channels differ as in music.
  const std::string late = stereo ? " remix 1 1 delay 0 0.004" : "";
  ok = ok && Run("sox" + parts + " '" + joined.string() + "' repeat 9 trim 0 " +
                 std::to_string(seconds) + late);
  const fs::path part = Folder() / (name + "s.part.mp3");
  ok = ok && Run("lame --quiet --noreplaygain -b " + std::string(stereo ? "192" : "128") + " '" +
                 joined.string() + "' '" + part.string() + "'");
  for (const fs::path& wav : made) fs::remove(wav);
  fs::remove(joined);
  if (!ok) return std::string();
  fs::rename(part, mp3);
  return mp3.string();
}

}  // namespace

std::string PackSongsMp3(int seconds) {
  return MakePackSong(seconds, false);
}

std::string PackSongsStereoMp3(int seconds) {
  return MakePackSong(seconds, true);
}

const std::string& PackFourMinuteMp3() {
  static const std::string path = PackSongsMp3(240);
  return path;
}

}  // namespace bench_songs
