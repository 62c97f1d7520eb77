// The board's background: the sky's colours follow the run's awards (the background triggers)
// and four particle effects drift over it (bubbles, star dust, snow, star fly).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "host/core/Component.hpp"
#include "host/core/Math.hpp"

namespace host {
class SpriteRenderer;
}

class BoardBackdrop : public host::Component {
 public:
  // The effects by the names the tile stream uses.
  enum class Effect { Bubble, StarDust, Snow, StarFly };
  static constexpr std::size_t kEffects = 4;
  static constexpr float kSkyBlendSeconds = 1.0f;  // a trigger's colours arrive over this

  // The sky gradient this component colours (the board's backdrop sprite).
  host::SpriteRenderer* sky = nullptr;

  // Makes the particle pools under this object (no particle is made after this); the sky keeps
  // the colours it was built with until the first trigger.
  void Awake() override;
  void Update() override;

  // A background trigger: "Reset", "FirstStar", "FirstCrown" or "SecondCrown". Another name is
  // logged and changes nothing.
  void Trigger(std::string_view trigger);
  // Shows or hides an effect by name ("bubble", "stardust", "snow", "starfly"); `playing` starts
  // or stops its emission (bubbles and star dust emit whenever shown); `maxParticles` >= 0 sets
  // how many may live at once, -1 keeps it. Hidden, an effect stops, its particles go and its
  // limit is its own again. An unknown name is logged and changes nothing.
  void SetEffect(std::string_view name, bool shown, bool playing, int maxParticles);

  // What a test or a picture reads back.
  const std::string& lastTrigger() const { return lastTrigger_; }
  bool shown(Effect effect) const { return State(effect).shown; }
  bool emitting(Effect effect) const;
  int maxParticles(Effect effect) const { return State(effect).limit; }
  int liveParticles(Effect effect) const;
  // The particle sprites of an effect (its whole pool; the live ones are active).
  const std::vector<host::SpriteRenderer*>& sprites(Effect effect) const {
    return State(effect).sprites;
  }

 private:
  struct Particle {
    bool live = false;
    float age = 0.0f;
    float life = 0.0f;
    host::Vec2 velocity{};
  };
  struct EffectState {
    bool shown = false;
    bool playing = false;
    int limit = 0;
    float emitDebt = 0.0f;  // particles owed by the emission rate since the last one
    std::vector<Particle> particles;
    std::vector<host::SpriteRenderer*> sprites;
  };
  EffectState& State(Effect effect) { return effects_[static_cast<std::size_t>(effect)]; }
  const EffectState& State(Effect effect) const {
    return effects_[static_cast<std::size_t>(effect)];
  }
  void Emit(Effect effect, std::size_t index);
  float Random();  // 0..1, from the component's own seeded sequence

  std::array<EffectState, kEffects> effects_{};
  std::string lastTrigger_;
  host::Color fromTop_{}, fromBottom_{}, toTop_{}, toBottom_{};
  float blend_ = 1.0f;  // 0..1 of the way from the old colours to the trigger's
  std::uint32_t random_ = 0x2545F491u;
};
