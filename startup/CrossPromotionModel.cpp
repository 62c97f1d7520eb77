// Cross-promotion entry to and from JSON.
#include "startup/CrossPromotionModel.hpp"

#include <nlohmann/json.hpp>

#include "startup/JsonField.hpp"

namespace {

// Model deduces as const when writing and as mutable when reading, so one list serves both
// directions and a field added here is both saved and loaded. The strings are the stored keys:
// after renaming one, values under the old key are no longer found.
template <class Model, class Visit>
void VisitFields(Model& m, Visit&& visit) {
  visit("crossname", m.crossname);
  visit("title", m.title);
  visit("textbtn", m.textbtn);
  visit("subtitle", m.subtitle);
  visit("socialcontext", m.socialcontext);
  visit("enableinandroid", m.enableinandroid);
  visit("enableinios", m.enableinios);
  visit("iconURL", m.iconURL);
  visit("appstoreURL", m.appstoreURL);
  visit("googleplayURL", m.googleplayURL);
}

}  // namespace

void to_json(nlohmann::json& j, const CrossPromotionModel& model) {
  j = nlohmann::json::object();
  VisitFields(model, [&](const char* key, const auto& value) { j[key] = value; });
}

void from_json(const nlohmann::json& j, CrossPromotionModel& model) {
  // Anything but an object leaves the model as the caller passed it.
  if (!j.is_object()) return;
  VisitFields(model, [&](const char* key, auto& value) {
    json_field::Read(j, key, value, "CrossPromotionModel");
  });
}
