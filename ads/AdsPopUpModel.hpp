// Data of the fail-safe ad pop-up.
#pragma once

#include <string>

struct AdsPopUpModel {
  std::string message;
  std::string imageUrl;
  std::string linkUrl;
};
