// Command-line parsing for the game executable: one table row per flag.
#include "app/Options.hpp"

#include <array>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <string_view>

#include "player/DateTimeTicks.hpp"
#include "song/Types.hpp"
#include "startup/ConfigSongDataItem.hpp"

namespace {

// Accepts plain decimal digits and nothing around them. "12" gives 12, while "", "12a", " 12",
// "+3", "-3" and a number too large for a long return false. Callers must drop the out value after
// false, because "-3" is parsed and stored before its sign is refused.
bool ParseLong(std::string_view text, long& out) {
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, out);
  // from_chars stops quietly at the first character it cannot use, so "12a" reads as 12 with ptr
  // left on the 'a'; comparing ptr with end is what refuses it. An overflow shows up in ec.
  return !text.empty() && ec == std::errc() && ptr == end && out >= 0;
}

// "540x960": both sides within the window limits.
bool ParseSize(std::string_view text, int& w, int& h) {
  // For "540x960" the mark is found at index 3 and the halves are "540" and "960". A second mark,
  // as in "540x960x2", stays in the right half, where ParseLong refuses it.
  const auto x = text.find_first_of("xX");
  if (x == std::string_view::npos) return false;
  long a = 0;
  long b = 0;
  if (!ParseLong(text.substr(0, x), a) || !ParseLong(text.substr(x + 1), b)) return false;
  // The limits are tested while the sides are still longs, so the casts to int below cannot cut a
  // huge number down to one that looks valid. w and h are written after the last test, so a
  // refused size leaves the caller's values as they were.
  if (a < kMinWindowSide || b < kMinWindowSide || a > kMaxWindowSide || b > kMaxWindowSide)
    return false;
  w = static_cast<int>(a);
  h = static_cast<int>(b);
  return true;
}

// Compares two texts without regard to case, one byte at a time. The length test comes first
// because the loop indexes b by a's length.
bool SameLetters(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    // tolower is defined for unsigned char values and EOF; a plain char may be negative for a byte
    // above 127, hence the casts.
    if (std::tolower(static_cast<unsigned char>(a[i])) !=
        std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  }
  return true;
}

// The name must be longer than the ending, so ".png" by itself is refused while "a.PNG" passes.
// The size test also keeps the subtraction from wrapping below zero.
bool EndsWithPng(std::string_view name) {
  return name.size() > 4 && SameLetters(name.substr(name.size() - 4), ".png");
}

// Builds the list for the --difficulty error text by counting from 0 up to NUM_TYPE. This relies
// on the enum values running without gaps and on NUM_TYPE staying last.
std::string DifficultyNames() {
  std::string names;
  for (int i = 0; i < static_cast<int>(Difficulty::NUM_TYPE); ++i) {
    if (i > 0) names += ", ";
    names += ToString(static_cast<Difficulty>(i));
  }
  return names;
}

// "1,1.2,1.4": one or more real numbers, each finite.
bool ParseNumberList(std::string_view rest, std::vector<float>& out) {
  // Clearing first means a flag given twice replaces its list instead of adding to it. After a
  // failure the list holds the numbers read before the bad one.
  out.clear();
  while (true) {
    const auto comma = rest.find(',');
    float number = 0.0f;
    // With no comma left, the position is npos and substr yields the whole remainder. So
    // "1,1.2,1.4" is read as "1", then "1.2", then "1.4", and the npos test below ends the loop.
    if (!ConfigSongDataItem::TryParseFloat(rest.substr(0, comma), number)) return false;
    out.push_back(number);
    if (comma == std::string_view::npos) return true;
    rest.remove_prefix(comma + 1);
  }
}

// Reads through a float, so the double it hands out has float precision. On failure out is
// untouched.
bool ParseReal(std::string_view text, double& out) {
  float value = 0.0f;
  if (!ConfigSongDataItem::TryParseFloat(text, value)) return false;
  out = value;
  return true;
}

// One flag: its name, the name of its value in the help (empty: the flag takes none), its help
// lines, and what it does to the options (an error text, or empty when the value is taken).
struct Flag {
  // Written with its leading dashes, exactly as FindFlag compares it with the argument.
  std::string_view name;
  // Decides how ParseOptions reads the flag as well as what the help shows: an empty text makes
  // "--name=value" an error, any other text makes a value required.
  std::string_view value;
  // Line breaks in here are meaningful: HelpText splits at them and indents the lines that follow
  // the first.
  std::string_view help;
  // A plain function pointer, so the table's lambdas must not capture anything; what they need
  // comes in through the two parameters.
  std::string (*apply)(Options& options, std::string_view value);
};

// FindFlag, ParseOptions and HelpText all read this table, so a new flag takes one row plus its
// field in Options. The row order is the order of the help text.
constexpr std::array kFlags = {
    Flag{"--headless", "", "run without a window (no drawing, no input devices)",
         [](Options& o, std::string_view) -> std::string {
           o.headless = true;
           return {};
         }},
    Flag{"--frames", "N",
         "stop after N frames (headless runs step 1/60 s per frame); 0 or none:\n"
         "run until stopped (Ctrl+C, SIGTERM or closing the window)",
         [](Options& o, std::string_view v) -> std::string {
           // ParseLong writes straight into the option here; rows with an upper limit parse into a
           // local long first and narrow it after the check.
           if (!ParseLong(v, o.frames)) return "--frames needs a whole number of 0 or more";
           return {};
         }},
    Flag{"--data-dir", "DIR",
         "keep saves, caches and settings under DIR (made when missing; it must be a\n"
         "folder the game can write to). Default $XDG_DATA_HOME/tiles; TILES_DATA_DIR\n"
         "also sets it",
         [](Options& o, std::string_view v) -> std::string {
           // ParseOptions makes sure a value was given, but not that it has any characters:
           // "--data-dir=" arrives here as an empty text. The same test in other rows has the same
           // reason.
           if (v.empty()) return "--data-dir needs a folder name";
           o.dataDir = v;
           return {};
         }},
    Flag{"--window", "WxH",
         "window size in points (default: the last window's, else 90% of the\n"
         "screen's height; offscreen 540x960; resizable), each side 64 to 16384",
         [](Options& o, std::string_view v) -> std::string {
           // Records that a size was asked for, which the width and height alone cannot tell.
           o.windowGiven = true;
           if (!ParseSize(v, o.windowWidth, o.windowHeight)) {
             // The limits in this message follow the constants, while the help lines above spell
             // them out as text, so changing a constant means editing that text too.
             return "--window needs a size such as 540x960, each side from " +
                    std::to_string(kMinWindowSide) + " to " + std::to_string(kMaxWindowSide) +
                    " (got " + std::string(v) + ")";
           }
           return {};
         }},
    Flag{"--fullscreen", "", "fill the screen",
         [](Options& o, std::string_view) -> std::string {
           o.fullscreen = true;
           return {};
         }},
    Flag{"--scene", "NAME",
         "open this screen first (e.g. Demo, the widget demonstration; screens only,\n"
         "not pop-ups)",
         [](Options& o, std::string_view v) -> std::string {
           if (v.empty()) return "--scene needs a screen name";
           o.scene = v;
           return {};
         }},
    Flag{"--play", "SONG",
         "play a run of this song (catalogue id or store id, e.g. lullaby; or\n"
         "music:N / music:NAME, a song of --list-music by number or file name);\n"
         "lane keys D F J K, or click / touch the tiles",
         [](Options& o, std::string_view v) -> std::string {
           if (v.empty()) return "--play needs a song";
           o.play = v;
           return {};
         }},
    Flag{"--song", "ID",
         "open the game screen for this catalogue song (id or store id) as the\n"
         "song list does: the song loads, a life is taken, and a lost run offers a\n"
         "continue; with --bot and --seconds a developer run as with --play",
         [](Options& o, std::string_view v) -> std::string {
           if (v.empty()) return "--song needs a song id";
           o.song = v;
           return {};
         }},
    Flag{"--difficulty", "NAME",
         "the chart to play, in any case: SuperEasy, Easy, Normal, Advanced, SuperHard",
         [](Options& o, std::string_view v) -> std::string {
           // Matching ignores case, but ToString's own spelling is stored rather than the typed
           // one, so later code meets a single form of each name. The names in the help text are
           // written by hand and must follow the enum.
           for (int i = 0; i < static_cast<int>(Difficulty::NUM_TYPE); ++i) {
             const std::string name = ToString(static_cast<Difficulty>(i));
             if (SameLetters(v, name)) {
               o.difficulty = name;
               return {};
             }
           }
           return "unknown difficulty " + std::string(v) + "; difficulties: " + DifficultyNames();
         }},
    Flag{"--autoplay", "", "with --play: the board presses every tile itself",
         [](Options& o, std::string_view) -> std::string {
           o.autoplay = true;
           return {};
         }},
    Flag{"--tutorial", "", "with --play: the guided tutorial run (as the welcome screen starts it)",
         [](Options& o, std::string_view) -> std::string {
           o.tutorial = true;
           return {};
         }},
    Flag{"--listen", "", "with --play: listening mode (the song plays itself, nothing is scored)",
         [](Options& o, std::string_view) -> std::string {
           o.listen = true;
           return {};
         }},
    Flag{"--music-dir", "DIR",
         "the player's own music: .mp3 and .wav files under DIR (default: the\n"
         "desktop's music folder, XDG_MUSIC_DIR of user-dirs.dirs, else ~/Music)",
         [](Options& o, std::string_view v) -> std::string {
           if (v.empty()) return "--music-dir needs a folder name";
           o.musicDir = v;
           return {};
         }},
    Flag{"--list-music", "",
         "print the songs of the music folder (number, state, title, file) and exit;\n"
         "states: ready (level cached), new (analysed on first play), unplayable",
         [](Options& o, std::string_view) -> std::string {
           o.listMusic = true;
           return {};
         }},
    Flag{"--gpu", "", "draw with the graphics card instead of in software",
         [](Options& o, std::string_view) -> std::string {
           o.gpu = true;
           return {};
         }},
    Flag{"--no-ads", "", "no banner and no full-screen ads (reward videos stay: they pay)",
         [](Options& o, std::string_view) -> std::string {
           o.noAds = true;
           return {};
         }},
    Flag{"--content", "DIR", "the content pack folder (default: the game's content/pack)",
         [](Options& o, std::string_view v) -> std::string {
           if (v.empty()) return "--content needs a folder name";
           o.contentDir = v;
           return {};
         }},
    Flag{"--content-url", "URL",
         "fetch the configuration and the songs' files from an HTTP server serving\n"
         "the pack's files (http:// or https://) instead of the pack folder; kept in\n"
         "the data folder (the setting CONTENT_URL does the same for every start)",
         [](Options& o, std::string_view v) -> std::string {
           // The scheme is matched in lower case, and nothing is contacted while parsing. The
           // refused text is quoted back in the error.
           if (!v.starts_with("http://") && !v.starts_with("https://")) {
             return "--content-url needs an http:// or https:// address (got " + std::string(v) +
                    ")";
           }
           o.contentUrl = v;
           return {};
         }},
    Flag{"--server-url", "URL",
         "the game server (rankings, challenges, weekly rewards), e.g.\n"
         "http://127.0.0.1:1337/parse; off by default: the game plays offline",
         [](Options& o, std::string_view v) -> std::string {
           if (!v.starts_with("http://") && !v.starts_with("https://")) {
             return "--server-url needs an http:// or https:// address (got " + std::string(v) +
                    ")";
           }
           o.serverUrl = v;
           return {};
         }},
    Flag{"--server-app-id", "ID", "with --server-url: the server's application id",
         [](Options& o, std::string_view v) -> std::string {
           if (v.empty()) return "--server-app-id needs an id";
           o.serverAppId = v;
           return {};
         }},
    Flag{"--server-key", "KEY", "with --server-url: the server's REST key for clients",
         [](Options& o, std::string_view v) -> std::string {
           if (v.empty()) return "--server-key needs a key";
           o.serverKey = v;
           return {};
         }},
    Flag{"--screenshot", "FILE",
         "write the last frame to FILE, a .png in a folder that exists; steps\n"
         "1/60 s per frame and draws offscreen with --headless or without a display\n"
         "(--frames N: the frame to capture, default 60, one second in)",
         [](Options& o, std::string_view v) -> std::string {
           if (v.empty()) return "--screenshot needs a file name";
           // Looks at the name alone; whether the folder exists is not tested at this point.
           if (!EndsWithPng(v)) {
             return "--screenshot writes PNG only: name the file FILE.png (got " + std::string(v) +
                    ")";
           }
           o.screenshot = v;
           return {};
         }},
    Flag{"--latency-probe", "N",
         "with a window: press a key N times at random moments (--seed), each\n"
         "starting the song, and print how long until the song moved and until the\n"
         "frame that took the press was shown (p50, p99, worst; one JSON line)",
         [](Options& o, std::string_view v) -> std::string {
           long presses = 0;
           // The tests run left to right, so the range is checked once the text has proved to be a
           // number. The upper bound of 100000 also keeps the cast below within int.
           if (!ParseLong(v, presses) || presses < 1 || presses > 100000) {
             return "--latency-probe needs a number of presses from 1";
           }
           o.latencyProbe = static_cast<int>(presses);
           return {};
         }},
    Flag{"--until-home", "",
         "stop once the start-up has opened the home screen (or onboarding) and\n"
         "print how long it took from the process start",
         [](Options& o, std::string_view) -> std::string {
           o.untilHome = true;
           return {};
         }},
    // ---- developer runs: a test player, a time limit and one JSON result line
    Flag{"--audio", "FILE", "with --play FILE.mid: the song audio (.mp3 or .wav); a developer run",
         [](Options& o, std::string_view v) -> std::string {
           if (v.empty()) return "--audio needs a file name";
           o.dev.audio = v;
           return {};
         }},
    Flag{"--clip", "LIST",
         "segment start times in seconds, e.g. 0,30,60 (default for a\n"
         "note file: three equal parts)",
         [](Options& o, std::string_view v) -> std::string {
           // Fills the option directly: "0,30,60" becomes three start times, and a single number
           // is a valid list too.
           if (!ParseNumberList(v, o.dev.clip)) return "--clip needs numbers such as 0,30,60";
           return {};
         }},
    Flag{"--speed", "LIST", "segment speed factors, e.g. 1,1.2,1.4 (one per segment)",
         [](Options& o, std::string_view v) -> std::string {
           if (!ParseNumberList(v, o.dev.speed)) return "--speed needs numbers such as 1,1.2,1.4";
           return {};
         }},
    Flag{"--distance", "N", "board units per second (default for a note file: 1000)",
         [](Options& o, std::string_view v) -> std::string {
           double number = 0.0;
           // Zero is refused here because this is a speed, unlike --lead-in below, where 0 simply
           // means no wait.
           if (!ParseReal(v, number) || number <= 0.0) return "--distance needs a positive number";
           o.dev.distance = static_cast<float>(number);
           return {};
         }},
    Flag{"--lead-in", "MS", "time before the first tile (default for a note file: 1000)",
         [](Options& o, std::string_view v) -> std::string {
           double number = 0.0;
           if (!ParseReal(v, number) || number < 0.0) {
             return "--lead-in needs milliseconds (0 or more)";
           }
           o.dev.leadInMs = static_cast<float>(number);
           return {};
         }},
    Flag{"--bot", "NAME",
         "the test player: perfect, early, late or sloppy; prints one JSON line of\n"
         "results (score, awards, ratings, loops, how the run ended, the song's\n"
         "step with the board) when the run ends",
         [](Options& o, std::string_view v) -> std::string {
           // These names are matched exactly, so "Perfect" is refused, unlike --difficulty. A new
           // test player has to be added to this condition, the error text and the help lines.
           if (v != "perfect" && v != "early" && v != "late" && v != "sloppy") {
             return "--bot needs perfect, early, late or sloppy";
           }
           o.dev.bot = v;
           return {};
         }},
    Flag{"--miss-at", "N",
         "with --bot: the test player leaves its Nth press undone, so the run is\n"
         "lost there and goes on as a player's would (the continue offer, the\n"
         "result screen) instead of ending the game",
         [](Options& o, std::string_view v) -> std::string {
           long number = 0;
           // Presses are counted from 1, so 0 is an error rather than a way to say "none".
           if (!ParseLong(v, number) || number < 1 || number > 1000000) {
             return "--miss-at needs a press number from 1";
           }
           o.dev.missAt = static_cast<int>(number);
           return {};
         }},
    Flag{"--seconds", "N", "stop a developer run after N seconds of play (a lost run stops it)",
         [](Options& o, std::string_view v) -> std::string {
           // ParseReal runs first and stores into the option, and the second test then reads what
           // was stored.
           if (!ParseReal(v, o.dev.seconds) || o.dev.seconds <= 0.0) {
             return "--seconds needs a positive number";
           }
           return {};
         }},
    Flag{"--loops", "N", "stop a developer run once N loops of the level are done",
         [](Options& o, std::string_view v) -> std::string {
           long loops = 0;
           if (!ParseLong(v, loops) || loops < 1 || loops > 1000) {
             return "--loops needs a whole number from 1 to 1000";
           }
           o.dev.loops = static_cast<int>(loops);
           return {};
         }},
    Flag{"--realtime", "",
         "headless on the real clock, the song on its silent real-time output\n"
         "(otherwise headless runs step the song with the game's clock)",
         [](Options& o, std::string_view) -> std::string {
           o.dev.realtime = true;
           return {};
         }},
    Flag{"--seed", "N", "the board's random choices repeat from run to run",
         [](Options& o, std::string_view v) -> std::string {
           long seed = 0;
           // The bound is the largest 32-bit unsigned value and ParseLong has already refused
           // negatives, so the cast below keeps the number whole.
           if (!ParseLong(v, seed) || seed > 0xffffffffL) {
             return "--seed needs a whole number from 0 to 4294967295";
           }
           o.dev.seed = static_cast<std::uint32_t>(seed);
           // Kept apart from the seed because 0 is a valid seed: "--seed 0" must still count as
           // one being given.
           o.dev.seeded = true;
           return {};
         }},
    Flag{"--script", "FILE",
         "play a journey written in FILE through the game (wait-scene, click, key,\n"
         "type, wait, open, expect-scene, screenshot, quit; one step a line), then exit",
         [](Options& o, std::string_view v) -> std::string {
           o.script = v;
           return {};
         }},
    Flag{"--clock", "YYYY-MM-DDTHH:MM:SS",
         "the game's clock (quests, lives, rewards) starts at this UTC time and runs on\n"
         "from there, instead of the system clock's",
         [](Options& o, std::string_view v) -> std::string {
           int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
           char end = 0;
           const std::string text(v);
           // The final %c is there to catch leftovers. "2027-01-04T10:00:00" fills six fields and
           // passes, while the same text with a "Z" behind it fills seven and is refused. The
           // widths limit how many characters a field takes, but %2d still accepts a sign, which
           // is why hour, minute and second are also tested for being below zero.
           if (std::sscanf(text.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d%c", &year, &month, &day, &hour,
                           &minute, &second, &end) != 6 ||
               year < 2016 || year > 2054 || month < 1 || month > 12 || day < 1 || day > 31 ||
               hour > 23 || minute > 59 || second > 59 || hour < 0 || minute < 0 || second < 0) {
             return "--clock needs a UTC time such as 2027-01-04T10:00:00, from 2016 to 2054 "
                    "(got " +
                    text + ")";
           }
           // The text carries no time zone, so the six numbers are passed on unshifted.
           o.clockUtcTicks = DateTimeTicks::FromCivil(year, month, day, hour, minute, second);
           return {};
         }},
    Flag{"--walk", "FILE",
         "visit every screen and pop-up from the start, press every button, check\n"
         "each does something and Escape leads out; write the map to FILE, then exit",
         [](Options& o, std::string_view v) -> std::string {
           o.walk = v;
           return {};
         }},
    Flag{"--offline", "",
         "play as on a machine without a network connection: nothing is\n"
         "downloaded, the start-up takes its cached copies",
         [](Options& o, std::string_view) -> std::string {
           o.offline = true;
           return {};
         }},
    Flag{"--version", "", "print the game's version and exit",
         [](Options& o, std::string_view) -> std::string {
           o.version = true;
           return {};
         }},
    Flag{"--help", "", "show this text",
         [](Options& o, std::string_view) -> std::
                                              string {
                                                // Merely sets a mark; parsing goes on, so a bad flag
                                                // after --help still fills the error text.
                                                o.help = true;
                                                return {};
                                              }},
};

// Needs the full name in its exact case; abbreviations are not found. The result points into the
// static table, so it stays valid, and null means the argument is not a flag.
const Flag* FindFlag(std::string_view name) {
  // The short form is turned into the long one before the search, so it needs no row and does not
  // appear in the help.
  if (name == "-h") name = "--help";
  for (const Flag& flag : kFlags) {
    if (flag.name == name) return &flag;
  }
  return nullptr;
}

}  // namespace

// Walks the arguments from left to right, finds each flag's value and hands it to the row's apply.
// The first error ends the walk, so options set before it remain and later arguments are not read.
// Callers must look at error before using the rest.
Options ParseOptions(int argc, char** argv) {
  Options options;
  for (int i = 1; i < argc && options.error.empty(); ++i) {
    std::string_view arg = argv[i];
    // "--name=value" carries its value along (the way to give a value that starts with --).
    std::string_view inlineValue;
    // An empty inline value differs from none at all: "--frames=" must reach apply as an empty
    // text, not take the next argument as its value.
    bool hasInlineValue = false;
    if (arg.substr(0, 2) == "--") {
      // The cut is at the first '=', so a value may contain more of them: "--play=a=b" gives the
      // flag "--play" and the value "a=b".
      if (const auto eq = arg.find('='); eq != std::string_view::npos) {
        inlineValue = arg.substr(eq + 1);
        arg = arg.substr(0, eq);
        hasInlineValue = true;
      }
    }
    const Flag* flag = FindFlag(arg);
    if (flag == nullptr) {
      // Stores the untouched argument, because arg may have lost its "=value" part above. An
      // unknown flag is therefore not an error here; it is passed on in rest.
      options.rest.emplace_back(argv[i]);
      continue;
    }
    std::string_view value;
    if (flag->value.empty()) {
      if (hasInlineValue) options.error = std::string(flag->name) + " takes no value";
    } else if (hasInlineValue) {
      value = inlineValue;
    } else if (i + 1 >= argc || std::string_view(argv[i + 1]).substr(0, 2) == "--") {
      // The next flag is not taken as this one's value.
      options.error = std::string(flag->name) + " needs a value (" + std::string(flag->value) + ")";
      // Names the argument that stood where the value should be; when the flag is last on the line
      // there is nothing to name.
      if (i + 1 < argc) options.error += " before " + std::string(argv[i + 1]);
    } else {
      // Advancing i uses up the value, so the loop does not read it again as an argument. A single
      // dash is allowed through: "--frames -5" takes "-5", and ParseLong then refuses it.
      value = argv[++i];
    }
    // Skipped when the value itself was at fault, so that apply does not overwrite the message
    // with its own result.
    if (options.error.empty()) options.error = flag->apply(options, value);
  }
  // Tested after the loop because the two flags may come in either order.
  if (options.error.empty() && !options.song.empty() && !options.play.empty()) {
    options.error = "--song and --play each start a run; give one of them";
  }
  return options;
}

std::string HelpText() {
  // Width of the flag column. With the two spaces in front of it, help text begins after 21
  // characters, which is also the indent used for continued lines.
  constexpr std::size_t kColumn = 19;
  std::string text = "Usage: tiles [options]\n\n";
  for (const Flag& flag : kFlags) {
    std::string head(flag.name);
    if (!flag.value.empty()) head += " " + std::string(flag.value);
    // "--frames N" has 10 characters and gets 9 spaces. The size test matters because resize would
    // otherwise cut the end off a longer head.
    if (head.size() < kColumn) head.resize(kColumn, ' ');
    text += "  " + head;
    std::string_view help = flag.help;
    // The first piece of the help goes on the flag's own line, later pieces on indented lines. For
    // "a\nb" the first pass writes "a" and moves on to "b"; the second finds no break, writes "b"
    // and leaves.
    for (bool first = true;; first = false) {
      const auto nl = help.find('\n');
      if (!first) text += std::string(kColumn + 2, ' ');
      text += std::string(help.substr(0, nl)) + "\n";
      if (nl == std::string_view::npos) break;
      help = help.substr(nl + 1);
    }
  }
  // These codes are plain text here and nothing in this function sets them, so the wording has to
  // be kept in step with the code that exits.
  text +=
      "\nExit codes: 0 when the run ends (after --frames, on Ctrl+C or SIGTERM, or when the\n"
      "window closes); 1 when it cannot start or the screenshot cannot be written; 2 for a\n"
      "command line it cannot use; 3 when a --script journey or a --walk fails. Without a display "
      "and without "
      "--headless or --screenshot\n"
      "it says so and exits with 1.\n";
  return text;
}
