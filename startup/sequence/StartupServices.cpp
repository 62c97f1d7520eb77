// The hooks' fallback: a missing one is named once in the log.
#include "startup/sequence/StartupServices.hpp"

#include "host/core/Log.hpp"

void StartupServices::Call(const std::function<void()>& hook, const char* name) {
  if (hook) {
    hook();
    return;
  }
  Missing(name);
}

void StartupServices::Missing(const char* name) {
  if (reported_.insert(name).second) {
    host::Log::Info(std::string("Start-up: no ") + name + " in this build; skipped");
  }
}
