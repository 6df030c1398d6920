#pragma once
// How an engine is set up: headless or windowed, frame time, folders, screen, and what the
// command line tells the systems (sound output, the device the game stands in for, the limits
// of web requests). Every value is typed and checked where it is read from outside (the
// game's command line); systems take them as they are.

#include "platform/core/SafeAreaInsets.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

/// Limits of web requests; one left unset keeps the web request system's default.
struct NetOptions {
  /// Seconds to wait for a connection; 0 waits without limit.
  std::optional<double> connectTimeoutSeconds;
  /// Seconds a whole request may take; 0 waits without limit.
  std::optional<double> timeoutSeconds;
  /// Largest response body, bytes.
  std::optional<std::size_t> maxResponseBytes;
};

struct EngineOptions {
  /// No window, no GL, no sound device; a fixed frame time so runs are reproducible.
  bool headless = true;
  /// Frame time of a headless run, seconds.
  double frameTime = 1.0 / 60.0;
  /// A window run at the fixed frame time (recorded or steady): like a headless run it must
  /// play back to the same end, so nothing in it may hang on how fast a thread is.
  bool fixedFrameTime = false;
  /// Physics step length, seconds.
  double fixedDeltaTime = 0.02;
  /// Persistent data and cache folders go below this when set (tests always set it);
  /// otherwise the XDG folders are used.
  std::string dataDir;
  /// Extra content folders, searched in this order before the built-in one.
  std::vector<std::string> contentDirs;
  /// Use the built-in content folder as the last place to search.
  bool builtInContent = true;
  /// Virtual screen of a headless run (a window's size when windowed), pixels.
  int screenWidth = 1280;
  int screenHeight = 720;

  /// Headless runs write their mix to this WAV file; empty: none.
  std::string audioOutFile;
  /// A headless run mixes its sound in memory (tests listen to it). Off, and with no WAV file
  /// to write, it opens no mixer at all: sounds keep their time and end as they would, unheard.
  bool headlessMix = true;
  /// Window runs open the sound device of this name; empty: the default device.
  std::string audioDevice;
  /// Couch mode: the desktop stands in for a TV box (CRITTERS_TV=1 switches it on too).
  bool televisionMode = false;
  /// A simulated notch; none: the safe area is the whole screen.
  std::optional<SafeAreaInsets> safeArea;
  /// Limits of web requests.
  NetOptions net;
  /// A language the player picked on the command line, by its system-language name
  /// ("German"): the localization service stores it as the player's choice when it starts.
  /// Empty: the stored choice (or the desktop's language) holds.
  std::string language;
};
