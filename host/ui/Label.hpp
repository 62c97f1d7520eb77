// A text widget: plain text or a localisation key, font, size, alignment, colour, wrapping.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "host/render/FontLibrary.hpp"
#include "host/ui/Widget.hpp"

namespace host {

class Label : public Widget {
 public:
  // A new label under `parent` at `pos` (the parent's space), sized `box`, in `colour`.
  static Label* Make(GameObject* parent, const char* name, Vec2 pos, float fontSize, Vec2 box,
                     Color colour);

  Label();

  // Plain text, shown as given.
  void SetText(std::string_view text);
  // Data shown as it is (a player's name from the server, a song's title): plain text that is
  // nobody's to translate, as the checks of shown texts know.
  void SetData(std::string_view text);
  // A localisation key: shows the key's text in the current language, following switches.
  void SetKey(std::string_view key);
  // The text shown now.
  const std::string& text();
  const std::string& key() const { return key_; }
  bool localised() const { return !key_.empty(); }
  bool data() const { return data_; }

  FontId font = kReferenceFont;
  float fontSize = 28.0f;  // interface units (line height follows the font)
  HAlign align = HAlign::Center;
  VAlign valign = VAlign::Middle;
  // Wrap at the widget's width; otherwise one line per paragraph, shrunk to fit when too wide.
  bool wrap = true;
  bool shrinkToFit = true;

  // The size the text wants at the given width (0: unbounded), in interface units. Needs fonts,
  // not a renderer.
  Vec2 PreferredSize(float maxWidth = 0.0f);
  void Draw(DrawContext& ctx) override;

 private:
  void Refresh();
  std::string text_;
  std::string key_;
  std::uint64_t localisedGeneration_ = 0;
  bool data_ = false;
};

}  // namespace host
