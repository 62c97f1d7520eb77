// Reads back the events the analytics service wrote to its local file.
#pragma once

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "host/analytics/AnalyticsEvent.hpp"
#include "host/analytics/AnalyticsService.hpp"

namespace analytics_test {

// Parses the service's local file line by line into events and turns them into plain names and
// text that tests can compare. A missing file gives an empty list.
inline std::vector<host::AnalyticsEvent> ReadEvents(
    const std::filesystem::path& path = host::AnalyticsService::FilePath()) {
  std::vector<host::AnalyticsEvent> events;
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    host::AnalyticsEvent e;
    std::string error;
    // A line that does not parse is skipped without a word, so tests must compare counts or names
    // to notice a lost event.
    if (host::AnalyticsEvent::FromJsonLine(line, e, &error)) events.push_back(std::move(e));
  }
  return events;
}

inline std::vector<std::string> Names(const std::vector<host::AnalyticsEvent>& events) {
  std::vector<std::string> names;
  for (const auto& e : events) names.push_back(e.name);
  return names;
}

// "key=value;..." of an event's parameters, in key order.
inline std::string Params(const host::AnalyticsEvent& e) {
  std::ostringstream out;
  bool first = true;
  for (const auto& [key, value] : e.parameters) {
    if (!first) out << ';';
    first = false;
    out << key << '=';
    // The visitor prints whichever type the value holds, with the stream's default formatting.
    std::visit([&out](const auto& v) { out << v; }, value);
  }
  return out.str();
}

}  // namespace analytics_test
