// Command-line parsing for the game executable.
#include "app/Options.hpp"

#include <charconv>
#include <cstring>
#include <string_view>

#include "startup/ConfigSongDataItem.hpp"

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
    } else if (arg == "--scene") {
      const char* v = value("--scene");
      if (v == nullptr) break;
      options.scene = v;
    } else if (ParseDevRunOption(
                   arg, [&]() { return value(arg.c_str()); }, options.dev, options.error)) {
      if (!options.error.empty()) break;
    } else {
      options.rest.push_back(arg);
    }
    if (!options.error.empty()) break;
  }
  return options;
}

// ---- developer runs

namespace {

// "1,1.2,1.4": one or more real numbers, each finite.
bool ParseNumberList(const char* text, std::vector<float>& out) {
  out.clear();
  std::string_view rest(text);
  while (true) {
    const auto comma = rest.find(',');
    float number = 0.0f;
    if (!ConfigSongDataItem::TryParseFloat(rest.substr(0, comma), number)) return false;
    out.push_back(number);
    if (comma == std::string_view::npos) return true;
    rest.remove_prefix(comma + 1);
  }
}

bool ParseReal(const char* text, double& out) {
  float value = 0.0f;
  if (!ConfigSongDataItem::TryParseFloat(text, value)) return false;
  out = value;
  return true;
}

}  // namespace

bool ParseDevRunOption(const std::string& arg, const std::function<const char*()>& value,
                       Options::DevRun& dev, std::string& error) {
  static const char* const kFlags[] = {"--audio", "--clip",    "--speed", "--distance", "--lead-in",
                                       "--bot",   "--seconds", "--seed",  "--loops"};
  if (arg == "--realtime") {
    dev.realtime = true;
    return true;
  }
  bool known = false;
  for (const char* flag : kFlags) known = known || arg == flag;
  if (!known) return false;
  const char* v = value();
  if (v == nullptr) return true;  // the caller has set the error
  double number = 0.0;
  if (arg == "--audio") {
    dev.audio = v;
    if (dev.audio.empty()) error = "--audio needs a file name";
  } else if (arg == "--clip" || arg == "--speed") {
    std::vector<float>& list = arg == "--clip" ? dev.clip : dev.speed;
    if (!ParseNumberList(v, list)) error = arg + " needs numbers such as 0,30,60";
  } else if (arg == "--distance") {
    if (!ParseReal(v, number) || number <= 0.0) error = "--distance needs a positive number";
    dev.distance = static_cast<float>(number);
  } else if (arg == "--lead-in") {
    if (!ParseReal(v, number) || number < 0.0) error = "--lead-in needs milliseconds (0 or more)";
    dev.leadInMs = static_cast<float>(number);
  } else if (arg == "--bot") {
    dev.bot = v;
    if (dev.bot != "perfect" && dev.bot != "early" && dev.bot != "late" && dev.bot != "sloppy") {
      error = "--bot needs perfect, early, late or sloppy";
    }
  } else if (arg == "--seconds") {
    if (!ParseReal(v, number) || number <= 0.0) error = "--seconds needs a positive number";
    dev.seconds = number;
  } else if (arg == "--loops") {
    long loops = 0;
    if (!ParseLong(v, loops) || loops < 1 || loops > 1000) {
      error = "--loops needs a whole number from 1 to 1000";
    }
    dev.loops = static_cast<int>(loops);
  } else if (arg == "--seed") {
    long seed = 0;
    if (!ParseLong(v, seed) || seed > 0xffffffffL) {
      error = "--seed needs a whole number from 0 to 4294967295";
    }
    dev.seed = static_cast<std::uint32_t>(seed);
    dev.seeded = true;
  }
  return true;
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
         "  --screenshot FILE  write the last frame to FILE (PNG); steps 1/60 s per frame and\n"
         "                     draws offscreen with --headless or when there is no display\n"
         "                     (--frames N: the frame to capture, default 1)\n"
         "  --help             show this text\n"
         "\n"
         "Developer runs (one JSON line of results on stdout at the end):\n"
         "  --play FILE.mid --audio FILE.mp3|.wav   a level of any note file and its song\n"
         "  --clip 0,30,60     segment start times in seconds (default: three equal parts)\n"
         "  --speed 1,1.2,1.4  segment speed factors (default: 1 each)\n"
         "  --distance N       board units per second (default 1000)\n"
         "  --lead-in MS       time before the first tile (default 1000)\n"
         "  --bot NAME         the test player: perfect, early, late or sloppy\n"
         "  --seconds N        stop after N seconds of play (a lost run stops it too)\n"
         "  --loops N          stop once N loops of the level are done\n"
         "  --realtime         headless on the real clock, the song on its silent real-time\n"
         "                     output (otherwise headless runs step the song with the game)\n"
         "  --seed N           the board's random choices repeat from run to run\n";
}
