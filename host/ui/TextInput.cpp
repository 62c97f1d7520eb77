// Text field editing.
#include "host/ui/TextInput.hpp"

#include "host/core/Engine.hpp"
#include "host/input/Input.hpp"
#include "host/render/DrawContext.hpp"
#include "host/render/Shape.hpp"
#include "host/ui/Label.hpp"

namespace host {
namespace {
// Keeps an editable UTF-8 string and shows it through two child labels, one for the value and one
// for the placeholder. At most one field holds the keyboard: g_focused names it, and Focus and
// Blur keep that pointer, the field's own flag and the text input state of Input in step. While
// focused, Update turns typed text and keys into edits, calling ShowText before onChange.
TextInput* g_focused = nullptr;

// Counts the bytes that are not of the form 10xxxxxx, so each UTF-8 character counts once: "né" is
// 6E C3 A9 and gives 2.
std::size_t CountCodePoints(std::string_view s) {
  std::size_t n = 0;
  for (char c : s) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
  return n;
}
}  // namespace

TextInput* TextInput::Focused() {
  return g_focused;
}

// fontSize and placeholderColor reach the labels only here, so later changes to them do not show;
// textColor is applied again by ShowText.
void TextInput::Awake() {
  label_ = ui::Create<Label>(&gameObject(), "Text");
  label_->AnchorStretch({0, 0}, {1, 1}, {12, 4}, {-12, -4});
  label_->align = HAlign::Left;
  label_->fontSize = fontSize;
  label_->color = textColor;
  placeholder_ = ui::Create<Label>(&gameObject(), "Placeholder");
  placeholder_->AnchorStretch({0, 0}, {1, 1}, {12, 4}, {-12, -4});
  placeholder_->align = HAlign::Left;
  placeholder_->fontSize = fontSize;
  placeholder_->color = placeholderColor;
  ShowText();
}

// Does not invoke onChange or apply maxLength. Before Awake only the string is stored; Awake then
// shows it.
void TextInput::SetValue(std::string_view text) {
  value_.assign(text);
  allSelected_ = false;
  ShowText();
}

void TextInput::SetPlaceholder(std::string_view text) {
  if (placeholder_ != nullptr) placeholder_->SetText(text);
}

void TextInput::SetPlaceholderKey(std::string_view key) {
  if (placeholder_ != nullptr) placeholder_->SetKey(key);
}

void TextInput::Focus() {
  if (g_focused == this) return;
  if (g_focused != nullptr) g_focused->Blur();
  g_focused = this;
  focused_ = true;
  blink_ = 0.0f;
  Input::SetTextInputActive(true);
  ShowText();
}

// Also runs from OnDisable, so a field without focus returns here and leaves another field's
// keyboard alone.
void TextInput::Blur() {
  if (!focused_) return;
  focused_ = false;
  allSelected_ = false;
  if (g_focused == this) {
    g_focused = nullptr;
    Input::SetTextInputActive(false);
  }
  ShowText();
}

void TextInput::OnClick(const PointerEvent& /*e*/) {
  Focus();
}

void TextInput::Update() {
  if (!focused_) return;
  blink_ += Time::unscaledDeltaTime();
  bool changed = false;
  const bool ctrl = Input::GetKey(Key::LeftCtrl) || Input::GetKey(Key::RightCtrl);
  if (ctrl && Input::GetKeyDown(Key::A)) {
    allSelected_ = !value_.empty();
    return;  // the "a" of the chord is not typed
  }
  if (allSelected_ && (!Input::typedText().empty() || Input::GetKeyDown(Key::Backspace))) {
    value_.clear();
    allSelected_ = false;
    changed = true;
    if (Input::typedText().empty()) {  // Backspace took the selection: nothing more to delete
      ShowText();
      onChange.Invoke(value_);
      return;
    }
  }
  if (Input::GetKeyDown(Key::Left) || Input::GetKeyDown(Key::Right)) allSelected_ = false;
  for (char c : Input::typedText()) {
    if (c == '\n' && !multiLine) continue;
    // Whole characters only: a continuation byte always follows its lead byte.
    const bool lead = (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    // The limit is tested at lead bytes only, so a character once begun is completed: with
    // maxLength 1, C3 of "é" enters at count 0 and A9 follows untested. The next lead byte drops
    // the rest.
    if (lead && maxLength > 0 && CountCodePoints(value_) >= static_cast<std::size_t>(maxLength)) {
      break;
    }
    value_ += c;
    changed = true;
  }
  if (Input::GetKeyDown(Key::Backspace) && !value_.empty()) {
    // Steps back over continuation bytes to remove one whole code point: for 61 C3 A9, cut goes
    // from 2 to 1, leaving "a".
    std::size_t cut = value_.size() - 1;
    while (cut > 0 && (static_cast<unsigned char>(value_[cut]) & 0xC0) == 0x80) --cut;
    value_.erase(cut);
    changed = true;
  }
  if (changed) {
    ShowText();
    onChange.Invoke(value_);
  }
  if (Input::GetKeyDown(Key::Return)) {
    if (multiLine) {
      value_ += '\n';
      ShowText();
      onChange.Invoke(value_);
    } else {
      // Listeners get this frame's typing too, while the field still has focus. Blur does nothing
      // if a listener already took it away.
      onSubmit.Invoke(value_);
      Blur();
    }
  }
}

void TextInput::ShowText() {
  if (label_ == nullptr) return;
  // A multi-line field fills from the top, as a page of text does.
  label_->valign = multiLine ? VAlign::Top : VAlign::Middle;
  placeholder_->valign = label_->valign;
  label_->SetText(value_);
  label_->color = textColor;
  placeholder_->gameObject().SetActive(value_.empty() && !focused_);
}

void TextInput::Draw(DrawContext& ctx) {
  ShapeStyle s;
  s.kind = ShapeKind::Rounded;
  s.cornerRadius = 8.0f;
  DrawShape(ctx, s, backgroundColor, worldRect());
  if (focused_ && allSelected_ && !value_.empty()) {
    // The selection: a band behind the whole text.
    const WorldRect r = label_->worldRect();
    const float textWidth = label_->PreferredSize().x;
    ShapeStyle band;
    DrawShape(ctx, band, {0.55f, 0.72f, 1.0f, 0.6f},
              {r.xMin, r.yMin + r.height() * 0.15f, std::min(r.xMin + textWidth + 2.0f, r.xMax),
               r.yMax - r.height() * 0.15f});
  }
  // On for half a second, off for the next: blink_ 0.3 gives 0, drawn; 0.7 gives 1, not drawn.
  if (focused_ && static_cast<int>(blink_ * 2.0f) % 2 == 0) {
    // The caret after the text.
    const WorldRect r = label_->worldRect();
    const float textWidth = value_.empty() ? 0.0f : label_->PreferredSize().x;
    const float x = std::min(r.xMin + textWidth + 2.0f, r.xMax);
    ShapeStyle caret;
    DrawShape(ctx, caret, textColor,
              {x, r.yMin + r.height() * 0.2f, x + 2.0f, r.yMax - r.height() * 0.2f});
  }
}

}  // namespace host
