// One lives offer: its labels and its click.
#include "results/LivesExchangeItem.hpp"

#include <string>

#include "host/ui/Label.hpp"

void LivesExchangeItem::InitUI() {
  if (livesLabel != nullptr) livesLabel->SetText("x" + std::to_string(livesValue));
  if (priceLabel != nullptr) priceLabel->SetText("x" + std::to_string(price));
}

void LivesExchangeItem::BuyEnergySupply() {
  onClicked.Invoke(this);
}
