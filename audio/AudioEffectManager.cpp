// Menu music and short sound effects on three engine audio sources.
#include "audio/AudioEffectManager.hpp"

#include <utility>
#include <vector>

#include "host/core/Engine.hpp"
#include "host/core/GameObject.hpp"
#include "host/core/Log.hpp"

// The menu music has a source of its own, so effects never replace its clip. Until this has run
// the three pointers are null, and the play and stop methods return at once.
void AudioEffectManager::Awake() {
  bgAu = gameObject().AddComponent<host::AudioSource>();
  effectAu = gameObject().AddComponent<host::AudioSource>();
  effectAu2 = gameObject().AddComponent<host::AudioSource>();
}

int AudioEffectManager::LoadClips(const std::filesystem::path& folder) {
  const std::vector<std::pair<const char*, std::shared_ptr<host::AudioClip>*>> clips = {
      {"bgEffect", &bgEffect},
      {"missNote", &missNote},
      {"newBestScore", &newBestScore},
      {"playGame", &playGame},
      {"changeTab", &changeTab},
      {"rubyEffect", &rubyEffect},
      {"levelPopUp", &levelPopUp},
      {"effectEndless", &effectEndless},
      {"onlineWin", &onlineWin},
      {"onlineDeath", &onlineDeath},
      {"onlineWinResult", &onlineWinResult}};
  int loaded = 0;
  for (const auto& [name, field] : clips) {
    for (const char* extension : {".wav", ".mp3"}) {
      const auto path = folder / (std::string(name) + extension);
      if (!std::filesystem::exists(path)) continue;
      // A .wav that fails to load leaves the field null and the .mp3 is tried next. The first
      // success ends the search, so a clip with both files counts once.
      std::string error;
      *field = host::AudioClip::Load(path, &error);
      if (*field != nullptr) {
        ++loaded;
        break;
      }
      host::Log::Warning("Cannot load sound " + path.string() + ": " + error);
    }
  }
  return loaded;
}

// Music that is still fading out counts as playing, so a call during the fade changes nothing and
// the fade still ends in a stop.
void AudioEffectManager::PlayBG(float delay) {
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
                  // The fade has brought the volume to 0, so it is raised again once the source is
                  // silent. PlayBG sets its own 0.2 anyway.
                  source->SetVolume(0.5f);
                });
}

void AudioEffectManager::MuteBGSound(bool onMute) {
  if (onMute == mute) return;
  mute = onMute;
  // This has to come before PlayBG, which would otherwise find the fading source still playing and
  // return, leaving the music to stop a moment later.
  if (bgFade_.IsActive()) bgFade_.Complete();  // a running fade ends now
  if (!onMute) {
    PlayBG(0.0f);
  } else {
    StopBG();
  }
}

// One source holds one clip, so a new effect takes the place of the last one started here.
// PlaySound2 uses the other source, so the two can overlap. The mute flag is not consulted.
void AudioEffectManager::PlaySound(const std::shared_ptr<host::AudioClip>& clip) {
  if (effectAu == nullptr) return;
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
