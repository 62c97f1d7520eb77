// Finds what a player would see as a broken layout among the texts drawn now: text too small to
// read, text outside the window or cut by its list's edge, two texts on top of each other, and
// text hidden under a bar or strip that is drawn over the screen.
#pragma once

#include <string>
#include <vector>

#include "host/render/Types.hpp"

namespace host {

class GameObject;
class Label;

class LayoutAudit {
 public:
  // Something drawn over the checked texts (a bar, a banner), in world units.
  struct Cover {
    std::string name;
    WorldRect rect;
  };
  // One drawn text: where its glyphs land and the part of that a player can see.
  struct Text {
    const Label* label = nullptr;
    std::string text;
    std::string path;  // names from the scope down, for the message
    WorldRect drawn;
    WorldRect visible;  // drawn, cut by every clipping parent; empty when wholly clipped
    float pixelHeight = 0.0f;
  };

  // Texts below this many pixels a line cannot be read at all.
  static constexpr float kMinPixels = 6.0f;

  // `window`: the interface root's rectangle; `pixelsPerUnit`: the interface camera's.
  LayoutAudit(WorldRect window, float pixelsPerUnit) : window_(window), ppu_(pixelsPerUnit) {}

  // Every shown text under `scope` (active, opaque, not wholly clipped away).
  std::vector<Text> Collect(GameObject& scope) const;
  // The faults among `texts`, each naming the text and what is wrong.
  std::vector<std::string> Check(const std::vector<Text>& texts,
                                 const std::vector<Cover>& covers) const;

 private:
  WorldRect window_;
  float ppu_;
};

}  // namespace host
