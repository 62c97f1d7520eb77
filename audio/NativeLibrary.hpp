// Opens a shared library by name at run time and looks its C functions up on first use.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace audio_detail {

class NativeLibrary {
 public:
  // `name` is the library's base name ("LowLatencyPlayer" opens libLowLatencyPlayer.so); a path
  // or a file name ("libm.so.6") is opened as given.
  explicit NativeLibrary(std::string name) : name_(std::move(name)) {}
  NativeLibrary(const NativeLibrary&) = delete;
  NativeLibrary& operator=(const NativeLibrary&) = delete;

  // The function, or null (with one warning per library or per missing name).
  template <class Fn>
  Fn* Get(const char* symbol) {
    return reinterpret_cast<Fn*>(Find(symbol));
  }
  // Looks a name up without warning when it is missing (for optional additions).
  void* FindQuietly(const char* symbol);
  bool Available();

 private:
  void* Find(const char* symbol);
  bool Open();

  std::string name_;
  void* handle_ = nullptr;
  bool tried_ = false;
  // Looked up by the caller's text as it is: the game asks every frame, and a key made for
  // each lookup would allocate.
  struct NameHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const noexcept {
      return std::hash<std::string_view>{}(text);
    }
  };
  std::unordered_map<std::string, void*, NameHash, std::equal_to<>> symbols_;  // null: missing
};

}  // namespace audio_detail
