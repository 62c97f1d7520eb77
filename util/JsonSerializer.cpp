// Parsing and printing for the shared JSON serializer.
#include "util/JsonSerializer.hpp"

namespace {

// Depth of the deepest array/object of the text, counted outside strings, stopping early once
// past `limit`. The parser itself is not recursive, but everything that walks the result is.
int NestingDepth(std::string_view text, int limit) {
  int depth = 0;
  int deepest = 0;
  bool inString = false;
  bool escaped = false;
  for (const char c : text) {
    if (inString) {
      if (escaped) {
        escaped = false;
      } else if (c == '\\') {
        escaped = true;
      } else if (c == '"') {
        inString = false;
      }
      continue;
    }
    switch (c) {
      case '"':
        inString = true;
        break;
      case '[':
      case '{':
        if (++depth > deepest) {
          deepest = depth;
          if (deepest > limit) return deepest;
        }
        break;
      case ']':
      case '}':
        if (depth > 0) --depth;
        break;
      default:
        break;
    }
  }
  return deepest;
}

}  // namespace

std::optional<JsonSerializer::Json> JsonSerializer::Parse(std::string_view text,
                                                          std::string* error) {
  if (NestingDepth(text, kMaxDepth) > kMaxDepth) {
    if (error != nullptr) *error = "JSON nested deeper than " + std::to_string(kMaxDepth);
    return std::nullopt;
  }
  try {
    return Json::parse(text.begin(), text.end());
  } catch (const std::exception& e) {
    if (error != nullptr) *error = e.what();
    return std::nullopt;
  }
}

std::string JsonSerializer::Dump(const Json& value) {
  return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

std::string JsonSerializer::DumpPretty(const Json& value) {
  return value.dump(2, ' ', false, Json::error_handler_t::replace);
}
