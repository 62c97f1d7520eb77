// Tolerant reading of one JSON field into a record: absent or null keeps the default, a value
// of the wrong kind or out of its type's range keeps it too and says so in the log.
#pragma once

#include <cmath>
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

// Why a value was not taken.
enum class ConvertStatus { Ok, WrongKind, OutOfRange };

// Converts `j` into `out` when it has the kind T expects and fits T; `out` is untouched
// otherwise. Whole numbers written with a fraction or an exponent ("3.0", "1.8e3") are read
// into integer fields; numbers beyond what T holds, and non-finite ones, are out of range.
template <class T>
ConvertStatus Convert(const nlohmann::json& j, T& out) {
  if constexpr (std::is_same_v<T, bool>) {
    if (!j.is_boolean()) return ConvertStatus::WrongKind;
    out = j.get<bool>();
    return ConvertStatus::Ok;
  } else if constexpr (std::is_integral_v<T>) {
    if (j.is_number_unsigned()) {
      const std::uint64_t v = j.get<std::uint64_t>();
      if (v > static_cast<std::uint64_t>(std::numeric_limits<T>::max())) {
        return ConvertStatus::OutOfRange;
      }
      out = static_cast<T>(v);
      return ConvertStatus::Ok;
    }
    if (j.is_number_integer()) {
      const std::int64_t v = j.get<std::int64_t>();
      if (v < static_cast<std::int64_t>(std::numeric_limits<T>::min()) ||
          v > static_cast<std::int64_t>(std::numeric_limits<T>::max())) {
        return ConvertStatus::OutOfRange;
      }
      out = static_cast<T>(v);
      return ConvertStatus::Ok;
    }
    if (j.is_number_float()) {
      const double v = j.get<double>();
      if (!std::isfinite(v)) return ConvertStatus::OutOfRange;
      if (v != std::trunc(v)) return ConvertStatus::WrongKind;
      // Compared as doubles: the limits of int64 are not exact doubles, so the top one is
      // tested as "at or above 2^63".
      if (v < static_cast<double>(std::numeric_limits<T>::min()) ||
          v >= static_cast<double>(std::numeric_limits<T>::max()) + 1.0) {
        return ConvertStatus::OutOfRange;
      }
      out = static_cast<T>(v);
      return ConvertStatus::Ok;
    }
    return ConvertStatus::WrongKind;
  } else if constexpr (std::is_floating_point_v<T>) {
    if (!j.is_number()) return ConvertStatus::WrongKind;
    const double v = j.get<double>();
    if (!std::isfinite(v) || std::fabs(v) > static_cast<double>(std::numeric_limits<T>::max())) {
      return ConvertStatus::OutOfRange;
    }
    out = static_cast<T>(v);
    return ConvertStatus::Ok;
  } else if constexpr (std::is_same_v<T, std::string>) {
    if (!j.is_string()) return ConvertStatus::WrongKind;
    out = j.get<std::string>();
    return ConvertStatus::Ok;
  } else if constexpr (IsVector<T>::value) {
    if (!j.is_array()) return ConvertStatus::WrongKind;
    T list;
    list.reserve(j.size());
    for (const auto& item : j) {
      typename T::value_type element{};
      const ConvertStatus status = Convert(item, element);
      if (status != ConvertStatus::Ok) return status;
      list.push_back(std::move(element));
    }
    out = std::move(list);
    return ConvertStatus::Ok;
  } else if constexpr (IsOptional<T>::value) {
    if (j.is_null()) {
      out.reset();
      return ConvertStatus::Ok;
    }
    typename T::value_type value{};
    const ConvertStatus status = Convert(j, value);
    if (status != ConvertStatus::Ok) return status;
    out = std::move(value);
    return ConvertStatus::Ok;
  } else {
    // A nested record: an object read by its own from_json.
    if (!j.is_object()) return ConvertStatus::WrongKind;
    T value{};
    from_json(j, value);
    out = std::move(value);
    return ConvertStatus::Ok;
  }
}

// Reads `key` of object `j` into `value` as described at the top of this file.
template <class T>
void Read(const nlohmann::json& j, const char* key, T& value, std::string_view record) {
  auto it = j.find(key);
  if (it == j.end()) return;
  if (it->is_null() && !IsOptional<T>::value) return;
  switch (Convert(*it, value)) {
    case ConvertStatus::Ok:
      break;
    case ConvertStatus::WrongKind:
      host::Log::Warning(std::string(record) + ": \"" + key +
                         "\" has a value of the wrong kind; keeping the default");
      break;
    case ConvertStatus::OutOfRange:
      host::Log::Warning(std::string(record) + ": \"" + key +
                         "\" is outside the range of its type; keeping the default");
      break;
  }
}

}  // namespace json_field
