// Audio rendering: the score through FluidSynth, level and length fixed here, MP3 through LAME.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct RenderSettings {
  std::string soundFont = "/usr/share/sounds/sf2/FluidR3_GM.sf2";
  int sampleRate = 44100;
  double synthGain = 0.5;    // FluidSynth master gain; the level is set afterwards
  double peakDb = -1.0;      // songs are normalised to this peak
  double fadeSeconds = 0.6;  // fade at the very end of the release tail
  std::vector<std::string> lameArgs = {"--quiet", "--noreplaygain", "-m", "m", "-V", "3", "-q",
                                       "2"};
};

struct RenderResult {
  bool ok = false;
  std::string error;
  std::int64_t samples = 0;  // sample frames of the final audio
  double peakDb = 0;
  double rmsDb = 0;
};

// Runs a program with an argument vector (no shell) and waits for it; returns its exit status
// or -1 when it could not start.
int RunProgram(const std::vector<std::string>& argv);

// Renders `midiPath` to mono 16-bit audio of exactly `samples` frames at `wavPath`, normalised
// to `peakDb` with a short fade at the end.
RenderResult RenderToWav(const RenderSettings& settings, const std::string& midiPath,
                         const std::string& wavPath, std::int64_t samples, double peakDb,
                         const std::string& workDir);

// Encodes a WAV file to MP3 with LAME (VBR, with its gapless information frame).
bool EncodeMp3(const RenderSettings& settings, const std::string& wavPath,
               const std::string& mp3Path, std::string* error);
