// Tolerant reading of one JSON field into a record: absent or null keeps the default, a value
// of the wrong kind keeps it too and says so in the log.
#pragma once

#include <cstdint>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "host/core/Log.hpp"

namespace json_field {

template <class T>
struct IsVector : std::false_type {};
template <class T>
struct IsVector<std::vector<T>> : std::true_type {};
template <class T>
struct IsOptional : std::false_type {};
template <class T>
struct IsOptional<std::optional<T>> : std::true_type {};

// Converts `j` into `out` when it has the kind T expects; false (out untouched) otherwise.
template <class T>
bool Convert(const nlohmann::json& j, T& out) {
  if constexpr (std::is_same_v<T, bool>) {
    if (!j.is_boolean()) return false;
    out = j.get<bool>();
    return true;
  } else if constexpr (std::is_integral_v<T>) {
    if (j.is_number_integer() && !j.is_number_unsigned()) {
      const std::int64_t v = j.get<std::int64_t>();
      if (v < static_cast<std::int64_t>(std::numeric_limits<T>::min()) ||
          v > static_cast<std::int64_t>(std::numeric_limits<T>::max())) {
        return false;
      }
      out = static_cast<T>(v);
      return true;
    }
    if (j.is_number_unsigned()) {
      const std::uint64_t v = j.get<std::uint64_t>();
      if (v > static_cast<std::uint64_t>(std::numeric_limits<T>::max())) return false;
      out = static_cast<T>(v);
      return true;
    }
    return false;
  } else if constexpr (std::is_floating_point_v<T>) {
    if (!j.is_number()) return false;
    out = j.get<T>();
    return true;
  } else if constexpr (std::is_same_v<T, std::string>) {
    if (!j.is_string()) return false;
    out = j.get<std::string>();
    return true;
  } else if constexpr (IsVector<T>::value) {
    if (!j.is_array()) return false;
    T list;
    list.reserve(j.size());
    for (const auto& item : j) {
      typename T::value_type element{};
      if (!Convert(item, element)) return false;
      list.push_back(std::move(element));
    }
    out = std::move(list);
    return true;
  } else if constexpr (IsOptional<T>::value) {
    if (j.is_null()) {
      out.reset();
      return true;
    }
    typename T::value_type value{};
    if (!Convert(j, value)) return false;
    out = std::move(value);
    return true;
  } else {
    // A nested record: an object read by its own from_json.
    if (!j.is_object()) return false;
    T value{};
    from_json(j, value);
    out = std::move(value);
    return true;
  }
}

// Reads `key` of object `j` into `value` as described at the top of this file.
template <class T>
void Read(const nlohmann::json& j, const char* key, T& value, std::string_view record) {
  auto it = j.find(key);
  if (it == j.end()) return;
  if (it->is_null() && !IsOptional<T>::value) return;
  if (!Convert(*it, value)) {
    host::Log::Warning(std::string(record) + ": \"" + key +
                       "\" has a value of the wrong kind; keeping the default");
  }
}

}  // namespace json_field
