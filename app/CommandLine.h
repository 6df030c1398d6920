#pragma once
// The game's command line, read once into typed options. Every option has a range; a value
// outside it ends the program with status 2 and one line naming the option and what it
// takes ("critters: --frames: expected a whole number from 0 to 2147483647, got abc").

#include "platform/core/EngineOptions.h"
#include "platform/core/SafeAreaInsets.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct CommandLine {
  /// Run without a window, sound device or GL, at the fixed frame time.
  bool headless = false;
  /// Frames to run; unset: a window runs until it is closed, a headless run 600 frames, a run
  /// with untilEnd until the level ends (at most an hour of game time).
  std::optional<int> frames;
  /// Frame time of a headless run (and of a screenshot), seconds.
  double fixedDt = 1.0 / 60.0;
  /// Save game and caches below this folder; empty: the XDG folders.
  std::string dataDir;
  std::vector<std::string> contentDirs;
  /// Start scene; empty: scene 0 of the build list.
  std::string scene;
  /// Virtual screen of a headless run, or the window's size, pixels.
  int screenWidth = 1280;
  int screenHeight = 720;
  bool fullscreen = false;
  std::string audioOut;
  /// Draw `frames` frames in a window and write the last as PNG here.
  std::string screenshot;
  std::string trace;
  std::string replay;
  /// Write the player's input of this run as a replay here.
  std::string record;
  bool untilEnd = false;
  /// A window run at the fixed frame time (--steady).
  bool steady = false;
  /// Print the stored stars once the start scene is loaded, then quit (--print-stars).
  bool printStars = false;
  bool tv = false;
  std::optional<SafeAreaInsets> safeArea;
  /// The safe area as it was written, for messages.
  std::string safeAreaText;
  NetOptions net;
  int maxDepth = 0;
  std::size_t maxDocumentBytes = 0;
  std::size_t maxLineBytes = 0;
  bool listScenes = false;
  /// The language picked with --language, by its name in the translation table ("German");
  /// empty: the stored choice holds.
  std::string language;
  /// Let the game play itself through its menus and levels: runs the debug build
  /// configuration, the only one that allows automatic play.
  bool autoplay = false;
  /// Play every replay of every level of the build list headless, print a table of the
  /// results and fail when one no longer wins as its name claims.
  bool verifyReplays = false;
  /// Worker processes of --verify-replays; 0: one per core.
  int jobs = 0;
  /// Log every decision of the ads (where an interstitial or the banner shows, and why not).
  bool debugAds = false;

  /// Reads the arguments into `out`. Returns the exit status when the program ends here
  /// (0 after --help or --version, 2 after a line naming what is wrong), nothing to go on.
  static std::optional<int> Parse(int argc, char** argv, CommandLine& out);

  /// The engine's share of the options, for a run that is headless or not.
  EngineOptions ToEngineOptions(bool runHeadless) const;

  /// The language name of a code the game is translated to ("de" -> "German"); empty for
  /// any other code.
  static std::string LanguageForCode(std::string_view code);
};
