// The board's background: sky colours by trigger and the award particle effects.
#include "gameplay/BoardBackdrop.hpp"

#include <algorithm>
#include <cmath>

#include "host/core/Engine.hpp"
#include "host/core/GameObject.hpp"
#include "host/core/Log.hpp"
#include "host/render/SpriteRenderer.hpp"

namespace {

// Paints a sky gradient and drifts four kinds of particles over it, using sprites pooled up front.
// Awake builds the pools and sets the starting limits, so it has to run before any effect is
// configured or emitted. Trigger picks the colours to blend towards, and SetEffect switches
// effects and their limits. Update then does the work of each frame: it blends the sky, ages and
// moves live particles, and starts new ones through Emit.
struct Palette {
  std::string_view trigger;
  host::Color top, bottom;
};
// Each award warms the night a little further.
constexpr Palette kPalettes[] = {
    {"Reset", {0.20f, 0.12f, 0.38f, 1.0f}, {0.03f, 0.06f, 0.16f, 1.0f}},
    {"FirstStar", {0.12f, 0.24f, 0.48f, 1.0f}, {0.02f, 0.07f, 0.20f, 1.0f}},
    {"FirstCrown", {0.42f, 0.18f, 0.34f, 1.0f}, {0.10f, 0.04f, 0.16f, 1.0f}},
    {"SecondCrown", {0.50f, 0.34f, 0.14f, 1.0f}, {0.14f, 0.06f, 0.12f, 1.0f}},
};

struct EffectLook {
  std::string_view name;
  int pool;             // sprites made once; no effect ever holds more
  int defaultLimit;     // how many may live at once until told otherwise
  bool emitsWhenShown;  // bubbles and star dust need no separate start
  float perSecond;      // emission rate
  float size;           // sprite diameter, in backdrop units (the screen is 2 high)
  host::Color color;
  // The sign of y also picks the edge where Emit places a new particle.
  host::Vec2 velocity;  // base drift per second
  // A middle value: Emit scales it by 0.7 to 1.3, so 9 seconds becomes roughly 6.3 to 11.7.
  float lifeSeconds;
};
// Rows must stay in the order of the Effect enum, because an effect's number indexes both this
// table and effects_.
constexpr EffectLook kLooks[BoardBackdrop::kEffects] = {
    {"bubble", 100, 5, true, 6.0f, 0.035f, {0.70f, 0.85f, 1.0f, 0.35f}, {0.0f, 0.22f}, 9.0f},
    {"stardust", 40, 30, true, 12.0f, 0.012f, {1.0f, 0.95f, 0.75f, 0.8f}, {0.0f, 0.0f}, 2.0f},
    {"snow", 60, 60, false, 10.0f, 0.018f, {1.0f, 1.0f, 1.0f, 0.8f}, {0.02f, -0.25f}, 9.0f},
    {"starfly", 16, 16, false, 3.0f, 0.022f, {1.0f, 0.85f, 0.35f, 0.9f}, {0.45f, 0.18f}, 4.0f},
};

host::Color Mix(const host::Color& a, const host::Color& b, float t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t,
          a.a + (b.a - a.a) * t};
}

}  // namespace

void BoardBackdrop::Awake() {
  host::World& world = gameObject().world();
  for (std::size_t e = 0; e < kEffects; ++e) {
    const EffectLook& look = kLooks[e];
    EffectState& state = effects_[e];
    host::GameObject* holder = world.CreateObject(std::string(look.name), &gameObject());
    holder->layer = gameObject().layer;
    // Slot i here and slot i of sprites are the same particle; both keep the pool's size from now
    // on.
    state.particles.resize(static_cast<std::size_t>(look.pool));
    state.sprites.reserve(static_cast<std::size_t>(look.pool));
    for (int i = 0; i < look.pool; ++i) {
      host::GameObject* dot = world.CreateObject("p", holder);
      dot->layer = gameObject().layer;
      auto* sprite = dot->AddComponent<host::SpriteRenderer>();
      sprite->size = {look.size, look.size};
      sprite->color = look.color;
      sprite->style.kind = host::ShapeKind::Rounded;
      sprite->style.cornerRadius = look.size * 0.5f;
      sprite->sortingOrder = 1;
      dot->SetActive(false);
      state.sprites.push_back(sprite);
    }
    state.limit = look.defaultLimit;
  }
}

// Keeps the low 24 bits and divides by 2^24, which a float holds exactly, so the result can be 0
// but never 1. The state must never be seeded with zero, since xorshift would then stay at zero.
float BoardBackdrop::Random() {
  // xorshift: the same run draws the same background.
  random_ ^= random_ << 13;
  random_ ^= random_ >> 17;
  random_ ^= random_ << 5;
  return static_cast<float>(random_ & 0xFFFFFFu) / static_cast<float>(0x1000000);
}

void BoardBackdrop::Trigger(std::string_view trigger) {
  for (const Palette& p : kPalettes) {
    if (p.trigger != trigger) continue;
    lastTrigger_ = std::string(trigger);
    // Starts from the colours on screen, so a trigger that arrives in the middle of a blend causes
    // no jump.
    if (sky != nullptr) {
      fromTop_ = sky->color;
      fromBottom_ = sky->style.gradientColor;
    }
    toTop_ = p.top;
    toBottom_ = p.bottom;
    // Anything below 1 makes Update blend again; at 1 it leaves the sky alone.
    blend_ = 0.0f;
    return;
  }
  host::Log::Warning("BoardBackdrop: no background trigger " + std::string(trigger));
}

void BoardBackdrop::SetEffect(std::string_view name, bool shown, bool playing, int maxParticles) {
  for (std::size_t e = 0; e < kEffects; ++e) {
    if (kLooks[e].name != name) continue;
    EffectState& state = effects_[e];
    state.shown = shown;
    state.playing = shown && playing;
    // Capped by the pool: asking for 200 bubbles gives 100. Lowering the limit removes no live
    // particle, it only holds back new ones until enough have gone.
    if (maxParticles >= 0) state.limit = std::min(maxParticles, kLooks[e].pool);
    // Hiding wins over a limit passed in the same call.
    if (!shown) {
      state.limit = kLooks[e].defaultLimit;
      for (std::size_t i = 0; i < state.particles.size(); ++i) {
        state.particles[i].live = false;
        state.sprites[i]->gameObject().SetActive(false);
      }
      state.emitDebt = 0.0f;
    }
    return;
  }
  host::Log::Warning("BoardBackdrop: no particle effect " + std::string(name));
}

bool BoardBackdrop::emitting(Effect effect) const {
  const EffectState& state = State(effect);
  return state.shown && (state.playing || kLooks[static_cast<std::size_t>(effect)].emitsWhenShown);
}

int BoardBackdrop::liveParticles(Effect effect) const {
  const EffectState& state = State(effect);
  return static_cast<int>(std::count_if(state.particles.begin(), state.particles.end(),
                                        [](const Particle& p) { return p.live; }));
}

void BoardBackdrop::Emit(Effect effect, std::size_t index) {
  const EffectLook& look = kLooks[static_cast<std::size_t>(effect)];
  EffectState& state = State(effect);
  const host::Vec2 half = sky != nullptr ? sky->size * 0.5f : host::Vec2{0.5625f, 1.0f};
  Particle& p = state.particles[index];
  p.live = true;
  p.age = 0.0f;
  p.life = look.lifeSeconds * (0.7f + 0.6f * Random());
  // Speed varies from 0.6 to 1.4 times the base, plus a sideways drift of up to 0.02 either way,
  // which also spreads effects that have no sideways velocity.
  p.velocity = {look.velocity.x * (0.6f + 0.8f * Random()) + (Random() - 0.5f) * 0.04f,
                look.velocity.y * (0.6f + 0.8f * Random())};
  // Rising effects start below the screen, falling ones above it, the rest anywhere.
  float y = (Random() * 2.0f - 1.0f) * half.y;
  if (look.velocity.y > 0.0f) y = -half.y;
  if (look.velocity.y < 0.0f) y = half.y;
  float x = (Random() * 2.0f - 1.0f) * half.x;
  // Star fly also rises, so with the rule for y above it starts in the bottom left corner.
  if (effect == Effect::StarFly) x = -half.x;
  host::GameObject& dot = state.sprites[index]->gameObject();
  dot.localPosition = {x, y, 0.0f};
  dot.SetActive(true);
}

void BoardBackdrop::Update() {
  const float dt = host::Time::deltaTime();
  if (sky != nullptr && blend_ < 1.0f) {
    blend_ = std::min(1.0f, blend_ + dt / kSkyBlendSeconds);
    sky->color = Mix(fromTop_, toTop_, blend_);
    sky->style.gradientColor = Mix(fromBottom_, toBottom_, blend_);
  }
  const host::Vec2 half = sky != nullptr ? sky->size * 0.5f : host::Vec2{0.5625f, 1.0f};
  for (std::size_t e = 0; e < kEffects; ++e) {
    const auto effect = static_cast<Effect>(e);
    const EffectLook& look = kLooks[e];
    EffectState& state = effects_[e];
    // SetEffect already cleared a hidden effect's particles, so nothing is left to move.
    if (!state.shown) continue;
    int live = 0;
    for (std::size_t i = 0; i < state.particles.size(); ++i) {
      Particle& p = state.particles[i];
      if (!p.live) continue;
      p.age += dt;
      host::GameObject& dot = state.sprites[i]->gameObject();
      dot.localPosition.x += p.velocity.x * dt;
      dot.localPosition.y += p.velocity.y * dt;
      // The 5% margin lets particles that start exactly on an edge survive their first frames.
      const bool gone = p.age >= p.life || std::fabs(dot.localPosition.y) > half.y * 1.05f ||
                        std::fabs(dot.localPosition.x) > half.x * 1.05f;
      if (gone) {
        p.live = false;
        dot.SetActive(false);
        continue;
      }
      // The alpha swings between 0 and the look's own value about once a second, starting from
      // half.
      if (effect == Effect::StarDust) {
        // Star dust twinkles where it is.
        state.sprites[i]->color.a = look.color.a * (0.5f + 0.5f * std::sin(p.age * 6.0f));
      }
      ++live;
    }
    // With emission stopped, live particles still drift to their end, and no debt builds up for a
    // later restart.
    if (!emitting(effect)) {
      state.emitDebt = 0.0f;
      continue;
    }
    // Fractions carry over between frames: 6 per second at 0.05 s adds 0.3, so the first bubble
    // comes on the fourth frame and leaves 0.2 owed.
    state.emitDebt += look.perSecond * dt;
    for (std::size_t i = 0; i < state.particles.size() && state.emitDebt >= 1.0f; ++i) {
      // Dropping the debt at the limit prevents a burst once places come free.
      if (live >= state.limit) {
        state.emitDebt = 0.0f;
        break;
      }
      if (state.particles[i].live) continue;
      Emit(effect, i);
      ++live;
      state.emitDebt -= 1.0f;
    }
  }
}
