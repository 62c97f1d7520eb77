// Menu music and short sound effects on three engine audio sources.
#include "audio/AudioEffectManager.hpp"

#include <array>
#include <chrono>
#include <future>
#include <string>
#include <utility>
#include <vector>

#include "host/audio/AudioMixer.hpp"
#include "host/core/Engine.hpp"
#include "host/core/GameObject.hpp"
#include "host/core/Log.hpp"

// Decodes the clips on worker threads, puts them in their fields on the thread that runs the
// frames, and plays them through one source for the looping music and two for one-shot effects.
// The future `pending_` is the handover between the two sides: a background load fills it, and
// whichever comes first of a frame update, a playing call that needs the clips, or destruction
// empties it. The workers touch no member, so the clip fields need no lock. Awake has to run
// before anything can sound, since the playing methods return while their source is null.
void AudioEffectManager::Awake() {
  bgAu = gameObject().AddComponent<host::AudioSource>();
  effectAu = gameObject().AddComponent<host::AudioSource>();
  effectAu2 = gameObject().AddComponent<host::AudioSource>();
}

namespace {

// The clip fields' names, which are also the clips' file names.
constexpr const char* kClipNames[AudioEffectManager::kClipCount] = {
    "bgEffect",   "missNote",      "newBestScore", "playGame",    "changeTab",      "rubyEffect",
    "levelPopUp", "effectEndless", "onlineWin",    "onlineDeath", "onlineWinResult"};

}  // namespace

// Must keep the order of kClipNames, because Apply pairs the two by index: entry 3 is "playGame"
// there and &playGame here.
std::array<std::shared_ptr<host::AudioClip>*, AudioEffectManager::kClipCount>
AudioEffectManager::ClipFields() {
  return {&bgEffect,   &missNote,      &newBestScore, &playGame,    &changeTab,      &rubyEffect,
          &levelPopUp, &effectEndless, &onlineWin,    &onlineDeath, &onlineWinResult};
}

AudioEffectManager::LoadedClips AudioEffectManager::Decode(const std::filesystem::path& folder) {
  // Each clip is decoded on a thread of its own.
  struct Attempt {
    std::shared_ptr<host::AudioClip> clip;
    // Stays true when the file exists but fails to decode. With a broken missNote.wav and no .mp3,
    // `found` is true and `clip` null, so Apply empties missNote and does not count it.
    bool found = false;
    std::vector<std::string> warnings;
  };
  host::AudioMixer::Get();  // made here: the decoders read its rate from their threads
  std::vector<std::future<Attempt>> attempts;
  attempts.reserve(kClipCount);
  for (const char* clipName : kClipNames) {
    const std::string name = clipName;
    attempts.push_back(std::async(std::launch::async, [folder, name] {
      Attempt attempt;
      // The .mp3 is tried when the .wav is absent or does not load; the warning about the .wav is
      // kept either way.
      for (const char* extension : {".wav", ".mp3"}) {
        const auto path = folder / (name + extension);
        if (!std::filesystem::exists(path)) continue;
        attempt.found = true;
        std::string error;
        attempt.clip = host::AudioClip::Load(path, &error);
        if (attempt.clip != nullptr) break;
        attempt.warnings.push_back("Cannot load sound " + path.string() + ": " + error);
      }
      return attempt;
    }));
  }
  LoadedClips loaded;
  loaded.folder = folder;
  // Collecting by index waits for the slowest decoder and keeps the warnings in clip order,
  // whichever thread ends first.
  for (std::size_t i = 0; i < kClipCount; ++i) {
    Attempt attempt = attempts[i].get();
    loaded.clips[i] = std::move(attempt.clip);
    loaded.found[i] = attempt.found;
    for (std::string& warning : attempt.warnings) loaded.warnings.push_back(std::move(warning));
  }
  return loaded;
}

int AudioEffectManager::Apply(LoadedClips loaded) {
  for (const std::string& warning : loaded.warnings) host::Log::Warning(warning);
  int count = 0;
  const auto fields = ClipFields();
  // A clip without a file keeps what it had.
  for (std::size_t i = 0; i < kClipCount; ++i) {
    if (!loaded.found[i]) continue;
    *fields[i] = std::move(loaded.clips[i]);
    if (*fields[i] != nullptr) ++count;
  }
  return count;
}

int AudioEffectManager::LoadClips(const std::filesystem::path& folder) {
  // Drops a background load so that its result cannot later replace these clips. Letting go of a
  // std::async future waits for its task to end.
  pending_ = {};
  return Apply(Decode(folder));
}

void AudioEffectManager::LoadClipsInBackground(const std::filesystem::path& folder) {
  host::AudioMixer::Get();
  // The folder is captured by value, as the caller's path may be gone before the thread reads it.
  pending_ = std::async(std::launch::async, [folder] { return Decode(folder); });
}

bool AudioEffectManager::clipsPending() const {
  return pending_.valid();
}

void AudioEffectManager::TakeLoadedClips() {
  if (!pending_.valid()) return;
  // get() blocks until the decoding ends and leaves `pending_` invalid, so one load is applied
  // only once.
  LoadedClips loaded = pending_.get();
  const std::string folder = loaded.folder.string();
  const int count = Apply(std::move(loaded));
  const host::AudioMixer& mixer = host::AudioMixer::Get();
  host::Log::Info("Loaded " + std::to_string(count) + " sound clips from " + folder + " (mixer " +
                  std::to_string(mixer.sampleRate()) + " Hz, " +
                  std::to_string(mixer.bufferFrames()) + " frames)");
}

void AudioEffectManager::Update() {
  // valid() comes first because waiting on an empty future is undefined; the zero timeout only
  // polls, so the frame is not held up.
  if (pending_.valid() && pending_.wait_for(std::chrono::seconds(0)) == std::future_status::ready) {
    TakeLoadedClips();
  }
}

void AudioEffectManager::OnDestroy() {
  // A run over before the clips were taken still says what it loaded.
  TakeLoadedClips();
}

void AudioEffectManager::PlayBG(float delay) {
  TakeLoadedClips();
  if (bgAu == nullptr || bgAu->isPlaying() || mute) return;
  bgAu->SetVolume(0.2f);
  bgAu->clip = bgEffect;
  bgAu->SetLoop(true);
  bgAu->PlayDelayed(delay);
}

void AudioEffectManager::StopBG() {
  if (bgAu == nullptr || !bgAu->isPlaying()) return;
  host::AudioSource* source = bgAu;
  bgFade_ = host::Tweens()
                .Float([source] { return source->volume(); },
                       [source](float v) { source->SetVolume(v); }, 0.0f, 1.0f)
                .SetLink(&gameObject())
                .OnComplete([source] {
                  source->Stop();
                  // The fade leaves the volume at 0, so it is raised again once the source is
                  // silent; PlayBG sets its own 0.2.
                  source->SetVolume(0.5f);
                });
}

void AudioEffectManager::MuteBGSound(bool onMute) {
  if (onMute == mute) return;
  // Set before PlayBG, which does nothing while `mute` is true. It also returns while the source
  // is playing, hence the fade is ended first.
  mute = onMute;
  if (bgFade_.IsActive()) bgFade_.Complete();  // a running fade ends now
  if (!onMute) {
    PlayBG(0.0f);
  } else {
    StopBG();
  }
}

// A new clip takes the place of the last one on this source; PlaySound2 has its own source, so the
// two can overlap. `mute` is not consulted in either.
void AudioEffectManager::PlaySound(const std::shared_ptr<host::AudioClip>& clip) {
  if (effectAu == nullptr) return;
  // A clip still loading is not in `clip` yet; the named Play* calls take it first.
  effectAu->SetVolume(1.0f);
  effectAu->SetLoop(false);
  effectAu->clip = clip;
  effectAu->Play();
}

void AudioEffectManager::PlaySound2(const std::shared_ptr<host::AudioClip>& clip, float volum) {
  if (effectAu2 == nullptr) return;
  effectAu2->SetVolume(volum);
  effectAu2->SetLoop(false);
  effectAu2->clip = clip;
  effectAu2->Play();
}
