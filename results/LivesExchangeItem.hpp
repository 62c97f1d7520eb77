// One offer of the lives pop-up: so many lives for so many diamonds, on its own button.
#pragma once

#include <cstdint>

#include "host/core/Component.hpp"
#include "host/ui/Event.hpp"

namespace host {
class Button;
class Label;
}  // namespace host

class LivesExchangeItem : public host::Component {
 public:
  std::int32_t livesValue = 0;
  std::int32_t price = 0;
  host::Label* livesLabel = nullptr;
  host::Label* priceLabel = nullptr;
  host::Button* button = nullptr;
  // Fired by the offer button with the offer itself.
  host::Event<LivesExchangeItem*> onClicked;

  // Shows "x" + lives and "x" + price.
  void InitUI();
  // The offer button was pressed.
  void BuyEnergySupply();
};
