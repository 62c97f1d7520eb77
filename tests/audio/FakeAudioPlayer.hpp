// A test double of the song player: records every call as text and answers set values.
#pragma once

#include <sstream>
#include <string>
#include <vector>

#include "audio/IAudioPlayer.hpp"

// Takes the place of a song backend in tests: each interface call is written to calls as text, and
// the getters answer from public fields that a test may set. Some commands feed back into those
// fields, so play state, a volume given to SetMusicVolume and a position given to PlayAtPosition
// can be read again. SetMusicPitch and SetPlayPositionMs are recorded but leave pitch and
// positionMs alone. Commands gives the record without the getters, for tests that care only about
// what changes the song.
class FakeAudioPlayer : public IAudioPlayer {
 public:
  std::vector<std::string> calls;
  bool loadResult = true;
  bool playing = false;
  float duration = 120.0f;
  float volume = 1.0f;
  double positionMs = 0.0;
  double pitch = 1.0;

  bool LoadMusicFile(const std::string& path) override {
    // The comma operator records the call first and then returns the preset answer; the getters
    // work the same way.
    return Record("LoadMusicFile", path), loadResult;
  }
  void ReleaseLoadedFile() override { Record("ReleaseLoadedFile"); }
  void SetPlayPause(bool play) override {
    Record("SetPlayPause", play);
    playing = play;
  }
  bool IsMusicPlaying() override { return Record("IsMusicPlaying"), playing; }
  void SetMusicLoop(bool loop) override { Record("SetMusicLoop", loop); }
  void SetMusicPitch(float p) override { Record("SetMusicPitch", p); }
  double GetMusicPitch() override { return Record("GetMusicPitch"), pitch; }
  float GetMusicDuration() override { return Record("GetMusicDuration"), duration; }
  double GetCurrentPlayedPositionMs() override {
    return Record("GetCurrentPlayedPositionMs"), positionMs;
  }
  float GetCurrentPlayedPositionSeconds() override {
    // Derived from the same field as the millisecond getter, so the two cannot disagree: 12500
    // gives 12.5.
    return Record("GetCurrentPlayedPositionSeconds"), static_cast<float>(positionMs / 1000.0);
  }
  void SetPlayPositionMs(std::int64_t timeMS, bool andStop) override {
    Record("SetPlayPositionMs", timeMS, andStop);
  }
  float GetMusicVolume() override { return Record("GetMusicVolume"), volume; }
  void SetMusicVolume(float vol) override {
    Record("SetMusicVolume", vol);
    volume = vol;
  }
  void PlayWithVolumeAndSpeed(float v, float tempo) override {
    // The volume passed here is recorded but does not change the volume field.
    Record("PlayWithVolumeAndSpeed", v, tempo);
    playing = true;
  }
  void PlayAtPosition(std::int64_t timeMS, float v, float tempo) override {
    Record("PlayAtPosition", timeMS, v, tempo);
    playing = true;
    positionMs = static_cast<double>(timeMS);
  }

  // Calls that change the song (leaving out the getters).
  std::vector<std::string> Commands() const {
    std::vector<std::string> out;
    for (const auto& c : calls) {
      // Searching backwards from index 0 can match only at the start, so this is a prefix test:
      // "IsMusicPlaying()" is dropped and "SetMusicPitch(1.5)" stays.
      if (c.rfind("Get", 0) != 0 && c.rfind("Is", 0) != 0) out.push_back(c);
    }
    return out;
  }

 private:
  // Joins the arguments with commas in default stream format, with bool values as words.
  // PlayAtPosition with 39333, 1.0f and 1.5f becomes "PlayAtPosition(39333,1,1.5)", and the
  // expected texts in the tests depend on this form.
  template <class... A>
  void Record(const char* name, const A&... args) {
    std::ostringstream text;
    text << std::boolalpha << name << "(";
    // Without arguments the fold below expands to nothing and the separator would count as unused.
    [[maybe_unused]] const char* separator = "";
    ((text << separator << args, separator = ","), ...);
    text << ")";
    calls.push_back(text.str());
  }
};
