// Long songs for benchmarks, made once from the content pack's own recordings.
#pragma once

#include <filesystem>
#include <string>

namespace bench_songs {

// A folder under the temporary folder that the benchmarks' made files live in.
std::filesystem::path Folder();

// The content pack's songs (mono, 44.1 kHz, 128 kbps) one after another, cut to `seconds` and
// encoded once with LAME like them; kept in Folder() for later runs. Empty without lame and sox.
std::string PackSongsMp3(int seconds);

// The same as stereo at 192 kbps (the right channel 4 ms late), like a player's own music.
std::string PackSongsStereoMp3(int seconds);

// PackSongsMp3(240), made once a process.
const std::string& PackFourMinuteMp3();

}  // namespace bench_songs
