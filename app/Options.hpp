// Command-line options of the game executable.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct Options {
  bool headless = false;
  long frames = 0;  // 0: run until quit (with --screenshot: kScreenshotFrames)
  bool help = false;
  bool version = false;  // --version: print the version and exit
  std::string script;    // --script FILE: a journey to play through the game
  std::string walk;      // --walk FILE: walk every screen, write the map of buttons to FILE
  std::string dataDir;
  int windowWidth = 540;  // --window WxH (window points, or pixels when offscreen)
  int windowHeight = 960;
  bool windowGiven = false;  // --window was given: the remembered window size is not used
  bool fullscreen = false;
  bool gpu = false;        // --gpu: draw with the graphics card (software drawing by default)
  std::string screenshot;  // --screenshot FILE.png: write the last frame there
  std::string scene;       // --scene NAME: open this screen first
  std::string play;        // --play SONG: a run of this catalogue song (id or store id)
  std::string song;        // --song ID: the game screen for this catalogue song
  // --difficulty NAME: the band to play (the song's own by default), spelled as the game names
  // it whatever case it was given in.
  std::string difficulty;
  bool autoplay = false;   // --autoplay: the board plays itself with perfect presses
  bool tutorial = false;   // --tutorial: the run is the guided tutorial
  bool listen = false;     // --listen: listening mode, the song plays itself unscored
  std::string contentDir;  // --content DIR: the content pack folder

  // ---- Developer runs (`--play FILE.mid --audio FILE ... --bot NAME --seconds N`): a level of
  // any note file, played by a test player, ending with one JSON line of results.
  struct DevRun {
    std::string audio;         // --audio FILE.mp3|.wav: the song audio of --play FILE.mid
    std::vector<float> clip;   // --clip 0,30,60: segment start times (s)
    std::vector<float> speed;  // --speed 1,1.2,1.4: segment speed factors
    float distance = 0.0f;     // --distance N: board units per second (0: the default)
    float leadInMs = -1.0f;    // --lead-in MS: time before the first tile (<0: default)
    std::string bot;           // --bot perfect|early|late|sloppy
    int missAt = 0;            // --miss-at N: the test player leaves its Nth press undone
    double seconds = 0.0;      // --seconds N: stop after N seconds of play
    int loops = 0;             // --loops N: stop once N loops of the level are done
    bool realtime = false;     // --realtime: the real clock and the silent real-time sound
    bool seeded = false;       // --seed N given
    std::uint32_t seed = 0;
  } dev;
  std::string contentUrl;  // --content-url URL: an HTTP server with the pack's files
  std::string musicDir;    // --music-dir DIR: the player's own music (default: the XDG one)
  bool listMusic = false;  // --list-music: print the own-music songs and their state, then exit
  bool noAds = false;      // --no-ads: hide the banner and the full-screen ads
  bool untilHome = false;  // --until-home: stop once the start-up reached the home screen
  int latencyProbe = 0;    // --latency-probe N: time N injected presses, print them, quit
  bool offline = false;    // --offline: as on a machine with no network connection
  // --clock YYYY-MM-DDTHH:MM:SS: the game's clock starts at this UTC time and runs on from
  // there (for journeys that move the date); 0 when not given.
  std::int64_t clockUtcTicks = 0;
  // --server-url URL, --server-app-id ID, --server-key KEY: the game server for this run (each
  // missing one from the settings store; off when none names a server).
  std::string serverUrl;
  std::string serverAppId;
  std::string serverKey;
  std::string error;  // set when the command line could not be read
  // Arguments this parser does not know; the game refuses them.
  std::vector<std::string> rest;
};

// A screenshot without --frames is taken on this frame: one second into the run, when the
// board has laid itself out and the first tiles are on it.
inline constexpr long kScreenshotFrames = 60;
// Sides accepted by --window.
inline constexpr int kMinWindowSide = 64;
inline constexpr int kMaxWindowSide = 16384;

// Reads argv; the first fault stops the reading and is described in `error`.
Options ParseOptions(int argc, char** argv);
// The text printed by --help.
std::string HelpText();
