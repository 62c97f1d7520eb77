// Opens a shared library by name at run time and looks its C functions up on first use.
#include "audio/NativeLibrary.hpp"

#include <dlfcn.h>
#include <unistd.h>

#include <filesystem>

#include "host/core/Log.hpp"

namespace audio_detail {

namespace {
std::filesystem::path ExecutableFolder() {
  std::error_code ec;
  const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::filesystem::path() : exe.parent_path();
}
}  // namespace

bool NativeLibrary::Open() {
  if (tried_) return handle_ != nullptr;
  tried_ = true;
  std::string errors;
  auto attempt = [&](const std::string& file) {
    handle_ = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle_ == nullptr) {
      const char* why = dlerror();
      errors += std::string(errors.empty() ? "" : "; ") + (why != nullptr ? why : file);
    }
    return handle_ != nullptr;
  };
  if (name_.find('/') != std::string::npos || name_.find(".so") != std::string::npos) {
    attempt(name_);
  } else {
    const std::string file = "lib" + name_ + ".so";
    // The loader's own search first, then next to the game, where the build puts it, then
    // where an install puts it (<prefix>/lib/tiles beside <prefix>/bin).
    if (!attempt(file) && !attempt((ExecutableFolder() / file).string())) {
      attempt((ExecutableFolder().parent_path() / "lib" / "tiles" / file).string());
    }
  }
  if (handle_ == nullptr) {
    host::Log::Warning("Native audio library " + name_ + " not found (" + errors +
                       "); the song stays silent");
  }
  return handle_ != nullptr;
}

bool NativeLibrary::Available() {
  return Open();
}

void* NativeLibrary::FindQuietly(const char* symbol) {
  if (!Open()) return nullptr;
  auto it = symbols_.find(std::string_view(symbol));
  if (it != symbols_.end()) return it->second;
  void* address = dlsym(handle_, symbol);
  symbols_.emplace(symbol, address);
  return address;
}

void* NativeLibrary::Find(const char* symbol) {
  if (!Open()) return nullptr;
  auto it = symbols_.find(std::string_view(symbol));
  if (it != symbols_.end()) return it->second;
  void* address = dlsym(handle_, symbol);
  if (address == nullptr) {
    host::Log::Warning("Native audio library " + name_ + " has no function " + symbol +
                       "; the call is skipped");
  }
  symbols_.emplace(symbol, address);
  return address;
}

}  // namespace audio_detail
