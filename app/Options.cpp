// Command-line parsing for the game executable.
#include "app/Options.hpp"

#include <charconv>
#include <cstring>
#include <string_view>

namespace {

bool ParseLong(const char* text, long& out) {
  const char* end = text + std::strlen(text);
  auto [ptr, ec] = std::from_chars(text, end, out);
  return ec == std::errc() && ptr == end && out >= 0;
}

// "540x960": both sides from 64 to 16384 pixels.
bool ParseSize(const std::string& text, int& w, int& h) {
  const auto x = text.find_first_of("xX");
  if (x == std::string::npos) return false;
  long a = 0;
  long b = 0;
  if (!ParseLong(text.substr(0, x).c_str(), a) || !ParseLong(text.substr(x + 1).c_str(), b))
    return false;
  if (a < 64 || b < 64 || a > 16384 || b > 16384) return false;
  w = static_cast<int>(a);
  h = static_cast<int>(b);
  return true;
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
    } else if (arg == "--window") {
      const char* v = value("--window");
      if (v == nullptr) break;
      if (!ParseSize(v, options.windowWidth, options.windowHeight)) {
        options.error = "--window needs a size such as 540x960";
      }
    } else if (arg == "--fullscreen") {
      options.fullscreen = true;
    } else if (arg == "--screenshot") {
      const char* v = value("--screenshot");
      if (v == nullptr) break;
      options.screenshot = v;
      if (options.screenshot.empty()) options.error = "--screenshot needs a file name";
    } else if (arg == "--play") {
      const char* v = value("--play");
      if (v == nullptr) break;
      options.play = v;
    } else if (arg == "--difficulty") {
      const char* v = value("--difficulty");
      if (v == nullptr) break;
      options.difficulty = v;
    } else if (arg == "--gpu") {
      options.gpu = true;
    } else if (arg == "--autoplay") {
      options.autoplay = true;
    } else if (arg == "--content") {
      const char* v = value("--content");
      if (v == nullptr) break;
      options.contentDir = v;
    } else if (arg == "--content-url") {
      const char* v = value("--content-url");
      if (v == nullptr) break;
      options.contentUrl = v;
      const std::string_view url = options.contentUrl;
      if (!url.starts_with("http://") && !url.starts_with("https://"))
        options.error = "--content-url needs an http:// or https:// address";
    } else if (arg == "--scene") {
      const char* v = value("--scene");
      if (v == nullptr) break;
      options.scene = v;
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
         "  --window WxH       window size in points (default 540x960; resizable)\n"
         "  --fullscreen       fill the screen\n"
         "  --scene NAME       open this screen first (e.g. Demo, the widget demonstration)\n"
         "  --play SONG        play a run of this song (catalogue id or store id, e.g. lullaby);\n"
         "                     lane keys D F J K, or click / touch the tiles\n"
         "  --difficulty NAME  the chart to play: SuperEasy, Easy, Normal, Advanced, SuperHard\n"
         "  --autoplay         with --play: the board presses every tile itself\n"
         "  --gpu              draw with the graphics card instead of in software\n"
         "  --content DIR      the content pack folder (default: the game's content/pack)\n"
         "  --content-url URL  fetch the songs' files from an HTTP server serving the pack's\n"
         "                     files instead of the pack folder (kept in the data folder)\n"
         "  --screenshot FILE  write the last frame to FILE (PNG); steps 1/60 s per frame and\n"
         "                     draws offscreen with --headless or when there is no display\n"
         "                     (--frames N: the frame to capture, default 1)\n"
         "  --help             show this text\n";
}
