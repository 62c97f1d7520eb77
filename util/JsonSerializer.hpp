// The one JSON serializer of the game: how saved records and server answers map to JSON text.
#pragma once

// Conventions, the same for every record:
// - compact text, no white space between tokens;
// - a record is an object whose members are its fields under their exact names;
// - integers of every width are plain JSON numbers (64-bit ones unquoted), reals the shortest
//   text that reads back to the same value;
// - an absent reference (std::optional, std::unique_ptr, std::shared_ptr) is null;
// - lists are arrays; maps with text keys are objects; maps with other keys (ids, enumerations)
//   are arrays of {"Key":…,"Value":…} objects (reading also takes an object with decimal keys);
// - enumerations are written by name (reading also takes a listed number);
// - reading assigns only the members present: absent members keep the values the record had
//   when it was built, unknown members are ignored, null keeps a number or flag as it was and
//   empties a text or a container;
// - a member of the wrong kind, an integer out of range or a name no enumeration has makes the
//   whole read fail with a message naming the member's path.
//
// A record opts in with TILES_JSON_RECORD(Type, field1, field2, …) after its declaration (global
// or the record's namespace), an enumeration with TILES_JSON_ENUM(Type, Name1, Name2, …). A
// record with an odd shape may instead define, in its namespace,
//   template <class V> void TilesJsonVisit(V& visit, Type& r)        { visit("key", r.field); … }
//   template <class V> void TilesJsonVisit(V& visit, const Type& r)  { … the same … }

#include <charconv>
#include <cmath>
#include <concepts>
#include <cstdint>
#include <limits>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

namespace tiles_json {

using Json = nlohmann::json;

// Raised inside one read only; JsonSerializer turns it into an error text.
class ReadError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

template <class E>
struct EnumName {
  E value;
  std::string_view name;
};

// ---- traits --------------------------------------------------------------------------------

template <class T>
struct IsVector : std::false_type {};
template <class T, class A>
struct IsVector<std::vector<T, A>> : std::true_type {};

template <class T>
struct IsOptional : std::false_type {};
template <class T>
struct IsOptional<std::optional<T>> : std::true_type {};

template <class T>
struct IsUniquePtr : std::false_type {};
template <class T>
struct IsUniquePtr<std::unique_ptr<T>> : std::true_type {};

template <class T>
struct IsSharedPtr : std::false_type {};
template <class T>
struct IsSharedPtr<std::shared_ptr<T>> : std::true_type {};

template <class T>
struct IsMap : std::false_type {};
template <class K, class V, class C, class A>
struct IsMap<std::map<K, V, C, A>> : std::true_type {};
template <class K, class V, class H, class E, class A>
struct IsMap<std::unordered_map<K, V, H, E, A>> : std::true_type {};

struct NullVisitor {
  template <class F>
  void operator()(const char*, F&) {}
};

template <class T>
concept JsonEnum = std::is_enum_v<T> && requires(T v) {
  TilesJsonEnumNames(v);
};

template <class T>
concept JsonRecord = requires(NullVisitor& v, T& r) {
  TilesJsonVisit(v, r);
};

// A value type with a JSON form of its own (a date-time as text, say): it defines, in its
// namespace, TilesJsonWriteValue(Json&, const T&) and
// bool TilesJsonReadValue(const Json&, T&, std::string& why).
template <class T>
concept JsonCustomValue = requires(Json& out, const Json& in, const T& c, T& m, std::string& why) {
  TilesJsonWriteValue(out, c);
  { TilesJsonReadValue(in, m, why) } -> std::convertible_to<bool>;
};

// ---- writing -------------------------------------------------------------------------------

template <class T>
void Write(Json& out, const T& value);

inline Json FloatToJson(double value, bool single) {
  if (!std::isfinite(value)) return Json(0.0);
  // The shortest text of the value in its own width, so 0.3f is written 0.3.
  char buffer[64];
  std::to_chars_result r =
      single ? std::to_chars(buffer, buffer + sizeof buffer, static_cast<float>(value))
             : std::to_chars(buffer, buffer + sizeof buffer, value);
  double shortest = value;
  std::from_chars(buffer, r.ptr, shortest);
  return Json(shortest);
}

template <class E>
std::string EnumToName(E value) {
  for (const auto& entry : TilesJsonEnumNames(value)) {
    if (entry.value == value) return std::string(entry.name);
  }
  // A value without a name (a flag set or a cast number) is written as its number's text.
  return std::to_string(static_cast<std::int64_t>(value));
}

template <class K>
std::string MapKeyText(const K& key) {
  if constexpr (std::is_convertible_v<const K&, std::string_view>) {
    return std::string(std::string_view(key));
  }
  return {};
}

class WriteVisitor {
 public:
  explicit WriteVisitor(Json& out) : out_(out) {}
  template <class F>
  void operator()(const char* key, const F& field) {
    Write(out_[key], field);
  }

 private:
  Json& out_;
};

template <class T>
void Write(Json& out, const T& value) {
  if constexpr (std::is_same_v<T, Json>) {
    out = value;
  } else if constexpr (JsonCustomValue<T>) {
    TilesJsonWriteValue(out, value);
  } else if constexpr (std::is_same_v<T, bool>) {
    out = value;
  } else if constexpr (JsonEnum<T>) {
    out = EnumToName(value);
  } else if constexpr (std::is_integral_v<T>) {
    if constexpr (std::is_signed_v<T>) {
      out = static_cast<std::int64_t>(value);
    } else {
      out = static_cast<std::uint64_t>(value);
    }
  } else if constexpr (std::is_floating_point_v<T>) {
    out = FloatToJson(static_cast<double>(value), std::is_same_v<T, float>);
  } else if constexpr (std::is_convertible_v<const T&, std::string_view>) {
    out = std::string(std::string_view(value));
  } else if constexpr (IsOptional<T>::value || IsUniquePtr<T>::value || IsSharedPtr<T>::value) {
    if (value) {
      Write(out, *value);
    } else {
      out = nullptr;
    }
  } else if constexpr (IsVector<T>::value) {
    out = Json::array();
    for (const auto& item : value) {
      Json element;
      Write(element, static_cast<const typename T::value_type&>(item));
      out.push_back(std::move(element));
    }
  } else if constexpr (IsMap<T>::value) {
    using K = typename T::key_type;
    if constexpr (std::is_convertible_v<const K&, std::string_view>) {
      out = Json::object();
      for (const auto& [key, item] : value) Write(out[MapKeyText(key)], item);
    } else {
      out = Json::array();
      for (const auto& [key, item] : value) {
        Json pair = Json::object();
        Write(pair["Key"], key);
        Write(pair["Value"], item);
        out.push_back(std::move(pair));
      }
    }
  } else if constexpr (JsonRecord<T>) {
    out = Json::object();
    WriteVisitor visitor(out);
    TilesJsonVisit(visitor, value);
  } else {
    static_assert(sizeof(T) == 0, "no JSON form for this type: add TILES_JSON_RECORD or _ENUM");
  }
}

// ---- reading -------------------------------------------------------------------------------

// Where a read is inside the text; turned into words only when something fails.
struct Path {
  const Path* parent = nullptr;
  std::string_view key;  // a member name or map key; empty for an array element
  std::size_t index = 0;
  bool isIndex = false;

  Path Member(std::string_view name) const { return Path{this, name, 0, false}; }
  Path Element(std::size_t i) const { return Path{this, {}, i, true}; }
  std::string Text() const {
    std::string head = parent != nullptr ? parent->Text() : std::string();
    if (isIndex) return head + "[" + std::to_string(index) + "]";
    if (key.empty()) return head;
    return head.empty() ? std::string(key) : head + "." + std::string(key);
  }
};

template <class T>
void Read(const Json& in, T& value, const Path& path);

[[noreturn]] inline void Fail(const Path& path, std::string_view what) {
  std::string where = path.Text();
  throw ReadError((where.empty() ? std::string("the text") : where) + ": " + std::string(what));
}

inline const char* KindName(const Json& j) {
  return j.type_name();
}

template <class T>
T ReadInteger(const Json& in, const Path& path) {
  if (in.is_number_unsigned()) {
    const std::uint64_t v = in.get<std::uint64_t>();
    if (v > static_cast<std::uint64_t>(std::numeric_limits<T>::max())) {
      Fail(path, "integer out of range");
    }
    return static_cast<T>(v);
  }
  if (in.is_number_integer()) {
    const std::int64_t v = in.get<std::int64_t>();
    if constexpr (std::is_signed_v<T>) {
      if (v < static_cast<std::int64_t>(std::numeric_limits<T>::min()) ||
          v > static_cast<std::int64_t>(std::numeric_limits<T>::max())) {
        Fail(path, "integer out of range");
      }
    } else {
      if (v < 0 || static_cast<std::uint64_t>(v) > std::numeric_limits<T>::max()) {
        Fail(path, "integer out of range");
      }
    }
    return static_cast<T>(v);
  }
  if (in.is_number_float()) {
    // 12.0 is an integer written by a tool that knows only reals.
    const double v = in.get<double>();
    if (std::isfinite(v) && std::trunc(v) == v &&
        v >= static_cast<double>(std::numeric_limits<T>::min()) &&
        v <= static_cast<double>(std::numeric_limits<T>::max())) {
      return static_cast<T>(v);
    }
    Fail(path, "expected an integer, found a real number");
  }
  Fail(path, std::string("expected an integer, found ") + KindName(in));
}

template <class E>
E ReadEnum(const Json& in, const Path& path) {
  const E probe{};
  if (in.is_string()) {
    const auto& text = in.get_ref<const std::string&>();
    for (const auto& entry : TilesJsonEnumNames(probe)) {
      if (entry.name == text) return entry.value;
    }
    Fail(path, "\"" + text + "\" is not a known name");
  }
  if (in.is_number_integer()) {
    const auto n = ReadInteger<std::int64_t>(in, path);
    for (const auto& entry : TilesJsonEnumNames(probe)) {
      if (static_cast<std::int64_t>(entry.value) == n) return entry.value;
    }
    Fail(path, std::to_string(n) + " is not a known value");
  }
  Fail(path, std::string("expected a name, found ") + KindName(in));
}

template <class K>
K ReadMapKeyFromText(const std::string& text, const Path& path) {
  if constexpr (JsonEnum<K>) {
    return ReadEnum<K>(Json(text), path);
  } else if constexpr (std::is_integral_v<K> && !std::is_same_v<K, bool>) {
    K key{};
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, key, 10);
    if (text.empty() || ec != std::errc() || ptr != end)
      Fail(path, "\"" + text + "\" is not a key");
    return key;
  } else {
    Fail(path, "expected an array of Key/Value objects");
  }
}

class ReadVisitor {
 public:
  ReadVisitor(const Json& in, const Path& path) : in_(in), path_(path) {}
  template <class F>
  void operator()(const char* key, F& field) {
    auto it = in_.find(key);
    if (it == in_.end()) return;
    Read(*it, field, path_.Member(key));
  }

 private:
  const Json& in_;
  const Path& path_;
};

template <class T>
void Read(const Json& in, T& value, const Path& path) {
  if constexpr (std::is_same_v<T, Json>) {
    value = in;
  } else if constexpr (JsonCustomValue<T>) {
    if (in.is_null()) return;
    std::string why;
    if (!TilesJsonReadValue(in, value, why)) Fail(path, why);
  } else if constexpr (IsOptional<T>::value) {
    if (in.is_null()) {
      value.reset();
      return;
    }
    if (!value) value.emplace();
    Read(in, *value, path);
  } else if constexpr (IsUniquePtr<T>::value || IsSharedPtr<T>::value) {
    using V = typename T::element_type;
    if (in.is_null()) {
      value.reset();
      return;
    }
    if (!value) value = T(new V());
    Read(in, *value, path);
  } else if constexpr (std::is_same_v<T, bool>) {
    if (in.is_null()) return;
    if (!in.is_boolean()) Fail(path, std::string("expected true or false, found ") + KindName(in));
    value = in.get<bool>();
  } else if constexpr (JsonEnum<T>) {
    if (in.is_null()) return;
    value = ReadEnum<T>(in, path);
  } else if constexpr (std::is_integral_v<T>) {
    if (in.is_null()) return;
    value = ReadInteger<T>(in, path);
  } else if constexpr (std::is_floating_point_v<T>) {
    if (in.is_null()) return;
    if (!in.is_number()) Fail(path, std::string("expected a number, found ") + KindName(in));
    const double v = in.get<double>();
    if constexpr (std::is_same_v<T, float>) {
      if (std::isfinite(v) &&
          std::fabs(v) > static_cast<double>(std::numeric_limits<float>::max())) {
        Fail(path, "number out of range");
      }
    }
    value = static_cast<T>(v);
  } else if constexpr (std::is_same_v<T, std::string>) {
    if (in.is_null()) {
      value.clear();
      return;
    }
    if (!in.is_string()) Fail(path, std::string("expected a text, found ") + KindName(in));
    value = in.get<std::string>();
  } else if constexpr (IsVector<T>::value) {
    if (in.is_null()) {
      value.clear();
      return;
    }
    if (!in.is_array()) Fail(path, std::string("expected an array, found ") + KindName(in));
    T list;
    list.reserve(in.size());
    std::size_t index = 0;
    for (const auto& item : in) {
      typename T::value_type element{};
      Read(item, element, path.Element(index++));
      list.push_back(std::move(element));
    }
    value = std::move(list);
  } else if constexpr (IsMap<T>::value) {
    using K = typename T::key_type;
    using V = typename T::mapped_type;
    if (in.is_null()) {
      value.clear();
      return;
    }
    T map;
    if constexpr (std::is_same_v<K, std::string>) {
      if (!in.is_object()) Fail(path, std::string("expected an object, found ") + KindName(in));
      for (auto it = in.begin(); it != in.end(); ++it) {
        V item{};
        Read(it.value(), item, path.Member(it.key()));
        map[it.key()] = std::move(item);
      }
    } else {
      if (in.is_object()) {
        for (auto it = in.begin(); it != in.end(); ++it) {
          const Path where = path.Member(it.key());
          K key = ReadMapKeyFromText<K>(it.key(), where);
          V item{};
          Read(it.value(), item, where);
          map[key] = std::move(item);
        }
      } else if (in.is_array()) {
        std::size_t index = 0;
        for (const auto& pair : in) {
          const Path where = path.Element(index++);
          if (!pair.is_object()) Fail(where, "expected a Key/Value object");
          auto keyIt = pair.find("Key");
          if (keyIt == pair.end() || keyIt->is_null()) Fail(where, "the Key member is missing");
          K key{};
          Read(*keyIt, key, where.Member("Key"));
          V item{};
          if (auto valueIt = pair.find("Value"); valueIt != pair.end()) {
            Read(*valueIt, item, where.Member("Value"));
          }
          map[key] = std::move(item);
        }
      } else {
        Fail(path, std::string("expected an array of Key/Value objects, found ") + KindName(in));
      }
    }
    value = std::move(map);
  } else if constexpr (JsonRecord<T>) {
    if (in.is_null()) {
      value = T();
      return;
    }
    if (!in.is_object()) Fail(path, std::string("expected an object, found ") + KindName(in));
    ReadVisitor visitor(in, path);
    TilesJsonVisit(visitor, value);
  } else {
    static_assert(sizeof(T) == 0, "no JSON form for this type: add TILES_JSON_RECORD or _ENUM");
  }
}

}  // namespace tiles_json

// Entry points. All are safe on any input: bad text gives false or nullopt with a reason.
class JsonSerializer {
 public:
  using Json = nlohmann::json;

  // Deepest nesting accepted by Parse; deeper texts are refused rather than risk the stack.
  static constexpr int kMaxDepth = 200;

  template <class T>
  static Json ToJson(const T& value) {
    Json out;
    tiles_json::Write(out, value);
    return out;
  }

  // Compact JSON text of the value.
  template <class T>
  static std::string Serialize(const T& value) {
    return Dump(ToJson(value));
  }

  // Assigns the members present in `in` onto `into`. On failure `into` may be partly assigned.
  template <class T>
  static bool FromJson(const Json& in, T& into, std::string* error = nullptr) {
    try {
      tiles_json::Read(in, into, tiles_json::Path{});
      return true;
    } catch (const std::exception& e) {
      if (error != nullptr) *error = e.what();
      return false;
    }
  }

  // Parses `text` and assigns its members onto `into` (a record built beforehand). The text
  // "null" holds no record and counts as a failure.
  template <class T>
  static bool PopulateObject(std::string_view text, T& into, std::string* error = nullptr) {
    std::optional<Json> parsed = Parse(text, error);
    if (!parsed) return false;
    if (parsed->is_null()) {
      if (error != nullptr) *error = "the text holds no record";
      return false;
    }
    return FromJson(*parsed, into, error);
  }

  // A new T (default-constructed, then populated), or nullopt with a reason.
  template <class T>
  static std::optional<T> Deserialize(std::string_view text, std::string* error = nullptr) {
    std::optional<T> result;
    result.emplace();
    if (!PopulateObject(text, *result, error)) return std::nullopt;
    return result;
  }

  // Parses JSON text; nullopt with the parser's message on bad or too deeply nested text.
  static std::optional<Json> Parse(std::string_view text, std::string* error = nullptr);
  // Compact text; invalid UTF-8 inside texts is replaced rather than refused.
  static std::string Dump(const Json& value);
  // Indented text for people (tools); the same replacement rule.
  static std::string DumpPretty(const Json& value);
};

#define TILES_JSON_PARENS ()
#define TILES_JSON_EXPAND(...) \
  TILES_JSON_EXPAND3(TILES_JSON_EXPAND3(TILES_JSON_EXPAND3(TILES_JSON_EXPAND3(__VA_ARGS__))))
#define TILES_JSON_EXPAND3(...) \
  TILES_JSON_EXPAND2(TILES_JSON_EXPAND2(TILES_JSON_EXPAND2(TILES_JSON_EXPAND2(__VA_ARGS__))))
#define TILES_JSON_EXPAND2(...) \
  TILES_JSON_EXPAND1(TILES_JSON_EXPAND1(TILES_JSON_EXPAND1(TILES_JSON_EXPAND1(__VA_ARGS__))))
#define TILES_JSON_EXPAND1(...) __VA_ARGS__
#define TILES_JSON_FOR_EACH(macro, ...) \
  __VA_OPT__(TILES_JSON_EXPAND(TILES_JSON_FOR_EACH_STEP(macro, __VA_ARGS__)))
#define TILES_JSON_FOR_EACH_STEP(macro, first, ...) \
  macro(first) __VA_OPT__(TILES_JSON_FOR_EACH_AGAIN TILES_JSON_PARENS(macro, __VA_ARGS__))
#define TILES_JSON_FOR_EACH_AGAIN() TILES_JSON_FOR_EACH_STEP

#define TILES_JSON_VISIT_FIELD(field) visit(#field, record.field);
#define TILES_JSON_ENUM_ENTRY(name) {EnumType::name, #name},

// Declares the JSON form of a record: each listed field under its own name.
#define TILES_JSON_RECORD(Type, ...)                             \
  template <class TilesVisitor>                                  \
  void TilesJsonVisit(TilesVisitor& visit, Type& record) {       \
    TILES_JSON_FOR_EACH(TILES_JSON_VISIT_FIELD, __VA_ARGS__)     \
  }                                                              \
  template <class TilesVisitor>                                  \
  void TilesJsonVisit(TilesVisitor& visit, const Type& record) { \
    TILES_JSON_FOR_EACH(TILES_JSON_VISIT_FIELD, __VA_ARGS__)     \
  }                                                              \
  static_assert(true, "")

// Declares the JSON names of an enumeration: each listed value under its own name.
#define TILES_JSON_ENUM(Type, ...)                                              \
  inline std::span<const tiles_json::EnumName<Type>> TilesJsonEnumNames(Type) { \
    using EnumType = Type;                                                      \
    static const tiles_json::EnumName<Type> names[] = {                         \
        TILES_JSON_FOR_EACH(TILES_JSON_ENUM_ENTRY, __VA_ARGS__)};               \
    return names;                                                               \
  }                                                                             \
  static_assert(true, "")
