// A one-line (or multi-line) text field: tap to focus, typed text appended, Backspace deletes,
// Ctrl+A selects all (the next key replaces or deletes it), Return submits; shows a placeholder
// while empty.
#pragma once

#include <string>
#include <string_view>

#include "host/ui/Event.hpp"
#include "host/ui/PointerHandler.hpp"
#include "host/ui/Widget.hpp"

namespace host {

class Label;

class TextInput : public Widget, public PointerHandler {
 public:
  TextInput() { raycastTarget = true; }
  int maxLength = 0;  // characters; 0: no limit
  bool multiLine = false;
  Color textColor = Color::Black();
  Color placeholderColor{0.55f, 0.55f, 0.6f, 1.0f};
  Color backgroundColor = Color::White();
  float fontSize = 26.0f;

  const std::string& value() const { return value_; }
  void SetValue(std::string_view text);
  // Placeholder as plain text or as a localisation key.
  void SetPlaceholder(std::string_view text);
  void SetPlaceholderKey(std::string_view key);
  bool focused() const { return focused_; }
  // The whole text is selected (Ctrl+A): typing replaces it, Backspace clears it.
  bool allSelected() const { return allSelected_; }
  void Focus();
  void Blur();

  Event<const std::string&> onChange;
  Event<const std::string&> onSubmit;

  void Awake() override;
  void Update() override;
  void OnDisable() override { Blur(); }
  void OnClick(const PointerEvent& e) override;
  void Draw(DrawContext& ctx) override;

  // The field that has the keyboard, or nullptr.
  static TextInput* Focused();

 private:
  void ShowText();
  std::string value_;
  Label* label_ = nullptr;
  Label* placeholder_ = nullptr;
  bool focused_ = false;
  bool allSelected_ = false;
  float blink_ = 0.0f;
};

}  // namespace host
