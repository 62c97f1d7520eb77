// One cross-promotion entry of the game configuration: another app and how to advertise it.
#pragma once

#include <nlohmann/json_fwd.hpp>
#include <string>

struct CrossPromotionModel {
  std::string crossname;
  std::string title;
  std::string textbtn;
  std::string subtitle;
  std::string socialcontext;
  bool enableinandroid = false;
  bool enableinios = false;
  std::string iconURL;
  std::string appstoreURL;
  std::string googleplayURL;
};

// JSON with the field names as keys; absent, null or mistyped values keep the defaults.
void to_json(nlohmann::json& j, const CrossPromotionModel& model);
void from_json(const nlohmann::json& j, CrossPromotionModel& model);
