// Renders MIDI files with libfluidsynth, timed by the samples it makes (faster than real time).
#include "music/MidiSound.hpp"

#include <fluidsynth.h>

#include <algorithm>
#include <cstring>
#include <system_error>
#include <vector>

#include "host/core/AtomicFile.hpp"
#include "host/core/Log.hpp"
#include "host/core/Platform.hpp"
#include "music/OwnMusicCache.hpp"
#include "song/MidiArranger.hpp"
#include "song/MidiFile.hpp"

namespace fs = std::filesystem;

namespace {

// Turns a MIDI file into a stereo WAV named after the file's content hash, so a later job for the
// same content finds it ready. A Job hashes the file on the caller's thread and finishes there
// when the file is unreadable or the WAV exists; otherwise its worker runs Render. Render checks
// its input, sets up the synthesizer, gathers samples in memory block by block and stores the file
// after the last one. Job and worker share atomics for progress, stop and done; path and error are
// plain fields written before done is set, so callers read them only once Done() is true.
constexpr int kBlockFrames = 4096;

// Lowest byte first, as WAV wants: 44100 (0xAC44) in 4 bytes comes out as 44 AC 00 00.
void PutLe(std::string& out, std::uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// The header is 44 bytes whatever the data size, which Render counts on when it overwrites the
// first one. The RIFF size leaves out its own 8 leading bytes, hence 36 + dataBytes.
std::string WavHeader(std::size_t dataBytes) {
  std::string h = "RIFF";
  PutLe(h, static_cast<std::uint32_t>(36 + dataBytes), 4);
  h += "WAVEfmt ";
  PutLe(h, 16, 4);
  PutLe(h, 1, 2);  // PCM
  PutLe(h, 2, 2);  // stereo
  PutLe(h, MidiSound::kSampleRate, 4);
  PutLe(h, MidiSound::kSampleRate * 4, 4);
  PutLe(h, 4, 2);
  PutLe(h, 16, 2);
  h += "data";
  PutLe(h, static_cast<std::uint32_t>(dataBytes), 4);
  return h;
}

// The synthesizer's log goes to ours, quiet unless something fails.
void QuietLog(int level, const char* message, void*) {
  if (level <= FLUID_ERR) host::Log::Warning(std::string("Sound font synthesizer: ") + message);
}

// Frees whatever exists on each early return of Render, users before what they use: player, synth,
// settings.
struct Synth {
  fluid_settings_t* settings = nullptr;
  fluid_synth_t* synth = nullptr;
  fluid_player_t* player = nullptr;
  ~Synth() {
    if (player != nullptr) delete_fluid_player(player);
    if (synth != nullptr) delete_fluid_synth(synth);
    if (settings != nullptr) delete_fluid_settings(settings);
  }
};

}  // namespace

namespace {
std::atomic<int> rendersRunning{0};
}  // namespace

int MidiSound::RendersRunning() {
  return rendersRunning.load();
}

fs::path MidiSound::DefaultSoundFont() {
  return "/usr/share/sounds/sf2/FluidR3_GM.sf2";
}

fs::path MidiSound::CachedPath(const std::string& contentHash) {
  return host::Platform::DataFolder() / kFolderName / (contentHash + ".wav");
}

Result<bool> MidiSound::Render(std::span<const std::uint8_t> midi, const fs::path& soundFont,
                               const fs::path& out, std::atomic<float>* progress,
                               const std::atomic<bool>* stop) {
  using R = Result<bool>;
  if (midi.empty()) return R::Fail("the MIDI file is empty");
  const MidiFile::ReadResult read = MidiFile::Read(midi);
  if (!read) return R::Fail("the MIDI file cannot be read: " + read.error);
  const double end = MidiArranger::EndSeconds(*read.file);
  std::error_code ec;
  if (!fs::is_regular_file(soundFont, ec)) {
    return R::Fail("the sound font " + soundFont.string() + " is missing");
  }
  for (int level = FLUID_PANIC; level <= FLUID_DBG; ++level) {
    fluid_set_log_function(level, QuietLog, nullptr);
  }
  Synth s;
  s.settings = new_fluid_settings();
  if (s.settings == nullptr) return R::Fail("the synthesizer cannot start");
  fluid_settings_setnum(s.settings, "synth.sample-rate", kSampleRate);
  // The player follows the samples made, not the wall clock: rendering runs as fast as it can.
  fluid_settings_setstr(s.settings, "player.timing-source", "sample");
  fluid_settings_setint(s.settings, "synth.lock-memory", 0);
  fluid_settings_setint(s.settings, "synth.cpu-cores", 1);
  fluid_settings_setint(s.settings, "synth.polyphony", kPolyphony);
  // Only the instruments the file plays are read from the sound font, not all of its samples.
  fluid_settings_setint(s.settings, "synth.dynamic-sample-loading", 1);
  s.synth = new_fluid_synth(s.settings);
  if (s.synth == nullptr) return R::Fail("the synthesizer cannot start");
  if (fluid_synth_sfload(s.synth, soundFont.c_str(), 1) == FLUID_FAILED) {
    return R::Fail("the sound font " + soundFont.string() + " cannot be read");
  }
  s.player = new_fluid_player(s.synth);
  if (s.player == nullptr || fluid_player_add_mem(s.player, midi.data(), midi.size()) != FLUID_OK ||
      fluid_player_play(s.player) != FLUID_OK) {
    return R::Fail("the MIDI file cannot be played");
  }
  // The player's own end is late and uncertain (it waits on its voices): the song ends with
  // its last event, timed through its tempo map, and its tail.
  const double seconds = std::min(3600.0, end + kTailSeconds);
  // With the last event at 10 s this is 11.5 s, or 507150 frames: 123 full blocks and one of 3342.
  // The one-hour cap keeps the data near 635 MB, within the header's 32-bit sizes.
  const auto frames = static_cast<std::size_t>(seconds * kSampleRate);
  // The file is built in place (header first, sizes filled in at the end): one copy of the
  // samples in memory, not two.
  std::string pcm = WavHeader(0);
  pcm.reserve(44 + frames * 4);
  std::vector<std::int16_t> block(static_cast<std::size_t>(kBlockFrames) * 2);
  for (std::size_t made = 0; made < frames; made += kBlockFrames) {
    // Looked at once per block, about 0.09 s of sound; nothing is on disk yet, so no file is left.
    if (stop != nullptr && stop->load()) return R::Fail("the render was stopped");
    const int count = static_cast<int>(std::min<std::size_t>(kBlockFrames, frames - made));
    // Left goes to even and right to odd positions of one buffer, the WAV's sample order. The call
    // also moves the player forward, as it is timed by samples.
    fluid_synth_write_s16(s.synth, count, block.data(), 0, 2, block.data(), 1, 2);
    pcm.append(reinterpret_cast<const char*>(block.data()),
               static_cast<std::size_t>(count) * 2 * sizeof(std::int16_t));
    if (progress != nullptr) {
      // Stays below 1 until the file is stored.
      progress->store(std::min(0.99f, static_cast<float>(made) / static_cast<float>(frames)));
    }
  }
  // Same length as the placeholder, so the samples do not move.
  const std::string header = WavHeader(pcm.size() - 44);
  pcm.replace(0, header.size(), header);
  const std::string error = host::WriteFileAtomic(out, pcm);
  if (!error.empty()) return R::Fail("the sound cannot be stored: " + error);
  if (progress != nullptr) progress->store(1.0f);
  return R::Ok(true);
}

MidiSound::Job::Job(fs::path file, fs::path soundFont, fs::path cacheFolder) {
  const std::string hash = OwnMusicCache::ContentHash(file);
  if (hash.empty()) {
    error_ = "the MIDI file " + file.string() + " cannot be read";
    done_ = true;
    return;
  }
  sound_ = cacheFolder.empty() ? CachedPath(hash) : cacheFolder / (hash + ".wav");
  std::error_code ec;
  // Existence is enough, since Render stores the file whole or not at all.
  if (fs::is_regular_file(sound_, ec)) {
    fromCache_ = true;
    progress_ = 1.0f;
    done_ = true;
    return;
  }
  // Counted before the thread starts, so RendersRunning does not miss a render about to begin.
  ++rendersRunning;
  worker_ = std::thread([this, file = std::move(file), soundFont = std::move(soundFont)] {
    const auto bytes = host::ReadWholeFile(file);
    if (!bytes) {
      error_ = "the MIDI file " + file.string() + " cannot be read";
    } else {
      const Result<bool> made =
          Render(std::span(reinterpret_cast<const std::uint8_t*>(bytes->data()), bytes->size()),
                 soundFont, sound_, &progress_, &stop_);
      if (!made) error_ = made.Error();
    }
    // Path and error must be settled before done_ is set; a failed job leaves an empty path.
    if (!error_.empty()) sound_.clear();
    done_ = true;
    --rendersRunning;
  });
}

// The worker uses this object's fields, so it must end before they are destroyed.
MidiSound::Job::~Job() {
  stop_ = true;
  if (worker_.joinable()) worker_.join();
}
