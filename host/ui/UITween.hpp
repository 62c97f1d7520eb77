// Alpha and colour tweens on widgets (and any drawable), linked to the widget's object.
#pragma once

#include "host/core/Tween.hpp"

namespace host {

class Drawable;
class Widget;

namespace UITween {
// Fades the drawable's own alpha to `to` over `seconds` (its children fade with it).
TweenHandle Alpha(Drawable* target, float to, float seconds);
// Changes the widget's colour to `to`.
TweenHandle Colour(Widget* target, Color to, float seconds);
}  // namespace UITween

}  // namespace host
