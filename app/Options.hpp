// Command-line options of the game executable.
#pragma once

#include <optional>
#include <string>
#include <vector>

struct Options {
  bool headless = false;
  long frames = 0;  // 0: run until quit
  bool help = false;
  std::string dataDir;
  int windowWidth = 540;  // --window WxH (window points, or pixels when offscreen)
  int windowHeight = 960;
  bool fullscreen = false;
  bool gpu = false;        // --gpu: draw with the graphics card (software drawing by default)
  std::string screenshot;  // --screenshot FILE.png: write the last frame there
  std::string scene;       // --scene NAME: open this screen first
  std::string play;        // --play SONG: a run of this catalogue song (id or store id)
  std::string difficulty;  // --difficulty NAME: the band to play (the song's own by default)
  bool autoplay = false;   // --autoplay: the board plays itself with perfect presses
  std::string contentDir;  // --content DIR: the content pack folder
  std::string contentUrl;  // --content-url URL: an HTTP server with the pack's files
  std::string error;       // set when the command line could not be read
  // Options this parser does not know, kept for the modules that do (window, scene, ...).
  std::vector<std::string> rest;
};

// Reads argv; unknown options stay in `rest` for later stages.
Options ParseOptions(int argc, char** argv);
// The text printed by --help.
std::string HelpText();
