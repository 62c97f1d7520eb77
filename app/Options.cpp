// Command-line parsing for the game executable.
#include "app/Options.hpp"

#include <charconv>
#include <cstring>

namespace {

bool ParseLong(const char* text, long& out) {
  const char* end = text + std::strlen(text);
  auto [ptr, ec] = std::from_chars(text, end, out);
  return ec == std::errc() && ptr == end && out >= 0;
}

}  // namespace

Options ParseOptions(int argc, char** argv) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    auto value = [&](const char* name) -> const char* {
      if (i + 1 >= argc) {
        options.error = std::string(name) + " needs a value";
        return nullptr;
      }
      return argv[++i];
    };
    if (arg == "--help" || arg == "-h") {
      options.help = true;
    } else if (arg == "--headless") {
      options.headless = true;
    } else if (arg == "--frames") {
      const char* v = value("--frames");
      if (v == nullptr) break;
      if (!ParseLong(v, options.frames)) options.error = "--frames needs a whole number";
    } else if (arg == "--data-dir") {
      const char* v = value("--data-dir");
      if (v == nullptr) break;
      options.dataDir = v;
    } else {
      options.rest.push_back(arg);
    }
    if (!options.error.empty()) break;
  }
  return options;
}

std::string HelpText() {
  return "Usage: tiles [options]\n"
         "\n"
         "  --headless         run without a window (no drawing, no input devices)\n"
         "  --frames N         stop after N frames (headless runs step 1/60 s per frame)\n"
         "  --data-dir DIR     keep saves, caches and settings under DIR\n"
         "                     (default $XDG_DATA_HOME/tiles; TILES_DATA_DIR also sets it)\n"
         "  --help             show this text\n";
}
