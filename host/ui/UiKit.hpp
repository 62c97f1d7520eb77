// The look every screen and pop-up shares: one palette, and the builders of its labels, faces,
// buttons, icons and the pop-up card.
#pragma once

#include <string_view>

#include "host/core/GameObject.hpp"
#include "host/render/Types.hpp"
#include "host/ui/Button.hpp"
#include "host/ui/Label.hpp"
#include "host/ui/UISprite.hpp"

namespace host {

class UiKit {
 public:
  // On the dark screens.
  static constexpr Color kInk{0.95f, 0.96f, 1.0f, 1.0f};
  static constexpr Color kDim{0.66f, 0.69f, 0.80f, 1.0f};
  static constexpr Color kCard{0.17f, 0.19f, 0.29f, 1.0f};
  static constexpr Color kPanel{0.16f, 0.18f, 0.30f, 0.92f};
  static constexpr Color kBar{0.09f, 0.10f, 0.17f, 1.0f};
  static constexpr Color kAccent{0.20f, 0.62f, 0.95f, 1.0f};
  static constexpr Color kOff{0.35f, 0.37f, 0.45f, 1.0f};
  static constexpr Color kWarn{1.0f, 0.55f, 0.45f, 1.0f};
  // What the game's things are drawn in, on any background.
  static constexpr Color kDiamond{0.35f, 0.80f, 1.0f, 1.0f};
  static constexpr Color kDiamondFace{0.25f, 0.72f, 0.95f, 1.0f};  // a face with white text
  static constexpr Color kLife{0.93f, 0.29f, 0.40f, 1.0f};
  static constexpr Color kGold{1.0f, 0.78f, 0.22f, 1.0f};
  static constexpr Color kGreen{0.30f, 0.78f, 0.45f, 1.0f};
  static constexpr Color kRed{0.92f, 0.32f, 0.36f, 1.0f};
  static constexpr Color kBlue{0.30f, 0.45f, 0.92f, 1.0f};
  static constexpr Color kGrey{0.62f, 0.64f, 0.70f, 1.0f};
  // The ranking medals: gold, silver, bronze.
  static constexpr Color kMedals[3] = {
      {1.0f, 0.80f, 0.25f, 1}, {0.78f, 0.80f, 0.86f, 1}, {0.85f, 0.55f, 0.30f, 1}};
  // On the light cards of pop-ups.
  static constexpr Color kCardInk{0.15f, 0.15f, 0.2f, 1.0f};
  static constexpr Color kCardSoftInk{0.42f, 0.44f, 0.52f, 1.0f};
  static constexpr Color kCardFace{0.97f, 0.97f, 1.0f, 1.0f};
  static constexpr Color kCloseFace{0.55f, 0.57f, 0.62f, 1.0f};

  // A one-line label (plain text) at `pos` in a box of `box`.
  static Label* Text(GameObject* parent, const char* name, std::string_view text, Vec2 pos,
                     float fontSize, Vec2 box, Color colour = kInk);
  // The same with a localisation key (it follows language switches).
  static Label* Key(GameObject* parent, const char* name, std::string_view key, Vec2 pos,
                    float fontSize, Vec2 box, Color colour = kInk);
  // A rounded face; square corners (radius 0) are a plain fill, much cheaper in software.
  static UISprite* Rounded(GameObject* parent, const char* name, Vec2 pos, Vec2 size, Color colour,
                           float radius);
  // A rounded face with a button and a centred label (plain text or, with `isKey`, a key);
  // `textSize` 0 scales the text to the face.
  static Button* Pill(GameObject* parent, const char* name, std::string_view caption, Vec2 pos,
                      Vec2 size, Color colour, bool isKey = false, Label** label = nullptr,
                      float textSize = 0.0f);
  // A vector icon, `size` square, tinted.
  static UISprite* IconSprite(GameObject* parent, const char* name, Icon icon, Vec2 pos, float size,
                              Color tint);
  // A full-window backdrop for a screen.
  static void Backdrop(GameObject& root);

  // A pop-up's card, centred (the scene stack shades what lies below), with a round close
  // button 40 units in from its top right corner; the caller wires its click. Its caption is a
  // drawn cross, the same in every language. A pop-up that must be answered (`closable` false)
  // has none.
  struct PopupCard {
    UISprite* card = nullptr;
    GameObject* body = nullptr;  // the card's object: lay the content out on it
    Button* close = nullptr;
  };
  static PopupCard Card(GameObject& root, Vec2 size, Color face = kCardFace, float radius = 28.0f,
                        bool closable = true, Vec2 at = {0, 0});
};

}  // namespace host
