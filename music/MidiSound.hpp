// The sound of a player's own MIDI file: rendered once with the General MIDI sound font into a
// WAV file the song player plays, kept under the file's content hash, made on a worker thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <thread>

#include "util/Result.hpp"

class MidiSound {
 public:
  static constexpr int kSampleRate = 44100;
  // Voices sounding at once. The synthesizer's 256 keep every release tail of a dense file
  // going and cost most of the render; past 64 it drops the oldest tails, about -37 dB under
  // the music in a real 4-minute file, and renders more than twice as fast.
  static constexpr int kPolyphony = 64;
  // Seconds of sound kept after the last event, for the notes' release.
  static constexpr float kTailSeconds = 1.5f;
  // Folder under the data folder that holds the rendered files.
  static constexpr const char* kFolderName = "midi-sound";

  // The General MIDI sound font the content tool uses too.
  static std::filesystem::path DefaultSoundFont();
  // Where the sound of a file with this content hash is kept.
  static std::filesystem::path CachedPath(const std::string& contentHash);

  // Renders the file's bytes into a 16-bit stereo WAV at `out`, all or nothing. `progress`
  // (when given) goes from 0 to 1 as the song is rendered; `stop` (when given and set) ends the
  // render early with an error and no file.
  static Result<bool> Render(std::span<const std::uint8_t> midi,
                             const std::filesystem::path& soundFont,
                             const std::filesystem::path& out,
                             std::atomic<float>* progress = nullptr,
                             const std::atomic<bool>* stop = nullptr);

  // Renders under way in the process (headless runs give their frames wall time meanwhile).
  static int RendersRunning();

  // One file's sound: found in the cache at once, or rendered on a worker thread.
  class Job {
   public:
    // Starts on the MIDI file at `file`; `cacheFolder` empty means the data folder's.
    explicit Job(std::filesystem::path file, std::filesystem::path soundFont = DefaultSoundFont(),
                 std::filesystem::path cacheFolder = {});
    // Stops a render still going (nothing is stored) and waits for the worker.
    ~Job();
    Job(const Job&) = delete;
    Job& operator=(const Job&) = delete;

    bool Done() const { return done_.load(); }
    float Progress() const { return progress_.load(); }
    // True when the sound was in the cache and nothing was rendered.
    bool FromCache() const { return fromCache_; }
    // Once done: the WAV file, or why there is none.
    const std::filesystem::path& Sound() const { return sound_; }
    const std::string& Error() const { return error_; }

   private:
    std::atomic<bool> done_{false};
    std::atomic<float> progress_{0.0f};
    std::atomic<bool> stop_{false};
    bool fromCache_ = false;
    std::filesystem::path sound_;
    std::string error_;
    std::thread worker_;
  };
};
