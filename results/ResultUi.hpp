// The result screens' names for the shared palette: they sit on light cards, so their ink is the
// card's.
#pragma once

#include <string_view>

#include "host/core/GameObject.hpp"
#include "host/ui/Button.hpp"
#include "host/ui/Label.hpp"
#include "host/ui/UISprite.hpp"
#include "host/ui/UiKit.hpp"
#include "host/ui/Widget.hpp"

namespace result_ui {

using Kit = host::UiKit;
constexpr host::Color kInk = Kit::kCardInk;
constexpr host::Color kSoftInk = Kit::kCardSoftInk;
constexpr host::Color kCard = Kit::kCardFace;
constexpr host::Color kGold = Kit::kGold;
constexpr host::Color kDiamond = Kit::kDiamondFace;
constexpr host::Color kGreen = Kit::kGreen;
constexpr host::Color kRed = Kit::kRed;
constexpr host::Color kBlue = Kit::kBlue;
constexpr host::Color kGrey = Kit::kGrey;

}  // namespace result_ui
