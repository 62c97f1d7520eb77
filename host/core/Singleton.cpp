// The teardown registry behind every singleton.
#include "host/core/Singleton.hpp"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "host/core/Engine.hpp"
#include "host/core/Platform.hpp"
#include "host/core/Settings.hpp"

namespace host {
namespace detail {
namespace {
std::vector<std::function<void()>>& Teardowns() {
  static std::vector<std::function<void()>> list;
  return list;
}
}  // namespace

void RegisterSingletonTeardown(std::function<void()> teardown) {
  Teardowns().push_back(std::move(teardown));
}

std::string DemangledName(const std::type_info& type) {
  int status = 0;
  std::unique_ptr<char, void (*)(void*)> name(
      abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), std::free);
  std::string text = status == 0 && name ? name.get() : type.name();
  // Keep the class name only: "ns::Thing" becomes "Thing".
  if (const auto pos = text.rfind("::"); pos != std::string::npos) text = text.substr(pos + 2);
  return text;
}

World& CurrentWorld() {
  return Engine::Get().world();
}

}  // namespace detail

void ResetProcessState() {
  // Scene objects first (component singletons live there), then plain singletons, newest first.
  Engine::Shutdown();
  auto& list = detail::Teardowns();
  while (!list.empty()) {
    auto teardown = std::move(list.back());
    list.pop_back();
    teardown();
  }
  Settings::Unload();
}

}  // namespace host
